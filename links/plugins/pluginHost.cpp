// Loading general plug-ins, their list, and their context-menu and main-menu items.
#include "links/plugins/pluginHost.hpp"

#include "base/Debugging/diag.hpp"
#include "links/loaders/outsideLibrary.hpp"
#include "platform/fileIo.hpp"

#include <cstring>

// The old library goes first, so a failed load leaves nothing loaded. The members are set only
// once the entry point has given an interface; each failure after the library is loaded frees it
// again.
bool PluginGeneralAppSide::Load(const char* path) {
  Unload();
  DiagLog("(Plugins) Loading %s", path ? path : "");
  void* module = OutsideLibrary::Load(path);
  if (!module) {
    DiagLog("(Plugins) LoadLibrary failed: error code %d", int(OutsideLibrary::LastError()));
    return false;
  }
  auto entry = OutsideLibrary::FindAs<PluginMainFn>(module, PluginEntryName);
  if (!entry) {
    DiagLog("(Plugins) Invalid module. Missing link to InitPluginModule function (%d)",
            int(OutsideLibrary::LastError()));
    OutsideLibrary::Release(module);
    return false;
  }
  IPluginGeneralPluginSide* plugin = entry(_services);
  if (!plugin) {
    DiagLog("(Plugins) Unable to get plugin's interface. Init failed");
    OutsideLibrary::Release(module);
    return false;
  }
  _module = module;
  _plugin = plugin;
  DiagLog("(Plugins) Plugin successfully loaded");
  return true;
}

// The plug-in's Release runs before its library is freed, because its code lives there. Both
// members are cleared, so a second call doesn't release the plug-in twice.
void PluginGeneralAppSide::Unload(bool release) {
  if (_plugin && release) _plugin->Release();
  _plugin = nullptr;
  OutsideLibrary::Release(_module);
  _module = nullptr;
}

namespace {
// Case is folded by setting bit 0x20, so "A.DLL" passes. The length must exceed 4, which leaves
// out a file named just ".dll".
void CollectDll(void* context, const char* name, bool isFolder) {
  size_t length = std::strlen(name);
  if (!isFolder && length > 4 && (name[length - 4] == '.') &&
      (name[length - 3] | 0x20) == 'd' && (name[length - 2] | 0x20) == 'l' && (name[length - 1] | 0x20) == 'l')
    static_cast<std::vector<std::string>*>(context)->push_back(name);
}
} // namespace

void PluginSet::LoadFolder(const char* folder, IPluginGeneralAppSide* services) {
  std::string base = folder ? folder : "";
  if (base.empty()) return;
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  std::vector<std::string> names;
  Platform::ListFolder(base.c_str(), &CollectDll, &names);
  // Loading starts after the listing is complete. A library that fails is dropped and the next one
  // is tried.
  for (const std::string& name : names) {
    auto side = std::make_unique<PluginGeneralAppSide>(services);
    if (side->Load((base + name).c_str())) _plugins.push_back(std::move(side));
  }
}

void PluginSet::Clear() {
  // The references go before the libraries, since releasing a command runs code inside its
  // plug-in.
  _popup.clear();
  _plugins.clear();
}

IVuzPluginSide* PluginSet::GetPluginMaterialEditor() const {
  for (const auto& side : _plugins)
    if (IVuzPluginSide* editor = side->Plugin() ? side->Plugin()->GetMaterialEditor(0) : nullptr) return editor;
  return nullptr;
}

void PluginSet::CollectPluginPopupItems(int32_t menuKind, void* menu, void* window) {
  // Drops the commands of the previous menu, so ids start at 100 again.
  _popup.clear();
  for (const auto& side : _plugins)
    if (side->Plugin()) side->Plugin()->OnPopupMenu(menuKind, menu, window);
}

namespace {
// The update object of one menu item.
class PopupMenuUpdate final : public IPluginMenuCommandUpdate {
public:
  PopupMenuUpdate(IPluginMenus& menus, void* menu, uint32_t id) : _menus(menus), _menu(menu), _id(id) {}
  void Enable(bool enable) override { _menus.Enable(_menu, _id, enable); }
  void SetCheck(bool check) override { _menus.Check(_menu, _id, check); }

private:
  IPluginMenus& _menus;
  void* _menu;
  uint32_t _id;
};
} // namespace

// The id comes from the list's length before the command is added: 100 for the first, 101 for the
// second. An item without text takes an id too. The update object lives only for this call, so a
// command must not keep it.
bool PluginSet::AppendPluginPopupItem(IPluginMenus& menus, void* menu, const char* text, IPluginMenuCommand* command) {
  if (!command) return false;
  uint32_t id = FirstPluginPopupId + uint32_t(_popup.size());
  menus.Append(menu, id, text);
  _popup.emplace_back(command);
  PopupMenuUpdate update(menus, menu, id);
  command->Update(&update);
  return true;
}

bool PluginSet::RunPluginPopupCommand(uint32_t id) {
  std::vector<PluginCommandRef> popup;
  // The swap empties the list even for an unknown id, and the local copy keeps the command alive
  // while Execute runs, even if that fills the list anew.
  popup.swap(_popup);
  if (id < FirstPluginPopupId || id - FirstPluginPopupId >= popup.size()) return false;
  popup[id - FirstPluginPopupId]->Execute();
  return true;
}

bool PluginCommandTable::Append(IPluginMenus& menus, void* menu, const char* text, IPluginMenuCommand* command) {
  if (!command || !text) {
    // Separators take no entry, so an id minus 33850 stays the index of its command.
    menus.Append(menu, 0, nullptr);
    return true;
  }
  // Index 23493 is the last one accepted, which gives id 57343.
  if (_commands.size() > LastPluginCommandIndex) return false;
  uint32_t id = FirstPluginCommandId + uint32_t(_commands.size());
  _commands.emplace_back(command);
  menus.Append(menu, id, text);
  return true;
}

// Returns a counted copy, not a reference into the table, so a command that appends others while
// it runs stays valid when the vector moves. An unknown id gives an empty reference.
PluginCommandRef PluginCommandTable::At(uint32_t id) const {
  if (!InRange(id) || id - FirstPluginCommandId >= _commands.size()) return PluginCommandRef();
  return _commands[id - FirstPluginCommandId];
}

bool PluginCommandTable::Execute(uint32_t id) {
  PluginCommandRef held = At(id);
  if (!held.Get()) return false;
  held->Execute();
  return true;
}

bool PluginCommandTable::Update(uint32_t id, IPluginMenuCommandUpdate* update) {
  PluginCommandRef held = At(id);
  if (!held.Get() || !update) return false;
  held->Update(update);
  return true;
}
