// The host side of the general plug-ins: loading one library, the list of loaded plug-ins,
// the items they add to the bars' context menus (ids 100 and up) and the commands they add to
// the main menu (ids 33850 and up). The menus themselves are the caller's, reached through
// IPluginMenus, so that the rules are the same natively and in the editor.
#pragma once

#include "links/plugins/pluginContract.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One plug-in library and the interface it gave; unloads when destroyed.
class PluginGeneralAppSide {
public:
  // services: what the plug-in is handed as its IPluginGeneralAppSide (the host's).
  explicit PluginGeneralAppSide(IPluginGeneralAppSide* services) : _services(services) {}
  ~PluginGeneralAppSide() { Unload(); }
  PluginGeneralAppSide(const PluginGeneralAppSide&) = delete;
  PluginGeneralAppSide& operator=(const PluginGeneralAppSide&) = delete;

  // Loads the library from its full path, calls "MorphekPluginMain" and keeps the answer;
  // logs each step with "(Plugins) ". False (nothing left loaded) on any failure.
  bool Load(const char* path);
  // The plug-in's Release when it has one and release is true, then the library is freed.
  // The material editor host only frees the library, as its plug-in expects.
  void Unload(bool release = true);

  IPluginGeneralPluginSide* Plugin() const { return _plugin; }
  void SetMainWindow(void* window) { _mainWindow = window; }
  void* MainWindow() const { return _mainWindow; }

private:
  IPluginGeneralAppSide* _services;
  IPluginGeneralPluginSide* _plugin = nullptr;
  void* _module = nullptr;
  void* _mainWindow = nullptr;
};

// The menu operations the plug-in items need.
class IPluginMenus {
public:
  // text null: a separator.
  virtual void Append(void* menu, uint32_t id, const char* text) = 0;
  virtual void Enable(void* menu, uint32_t id, bool enable) = 0;
  virtual void Check(void* menu, uint32_t id, bool check) = 0;

protected:
  ~IPluginMenus() = default;
};

// A counted reference to a plug-in's command.
class PluginCommandRef {
public:
  PluginCommandRef() = default;
  explicit PluginCommandRef(IPluginMenuCommand* command) : _command(command) {
    if (_command) _command->AddRef();
  }
  PluginCommandRef(const PluginCommandRef& other) : PluginCommandRef(other._command) {}
  PluginCommandRef& operator=(PluginCommandRef other) {
    std::swap(_command, other._command);
    return *this;
  }
  ~PluginCommandRef() {
    if (_command) _command->Release();
  }
  IPluginMenuCommand* operator->() const { return _command; }
  IPluginMenuCommand* Get() const { return _command; }

private:
  IPluginMenuCommand* _command = nullptr;
};

inline constexpr uint32_t FirstPluginPopupId = 100;
inline constexpr uint32_t FirstPluginCommandId = 33850;
inline constexpr uint32_t LastPluginCommandRangeId = 57344;
inline constexpr uint32_t LastPluginCommandIndex = 23493;

// The loaded plug-ins in load order, and the context-menu items they add while one menu is
// open.
class PluginSet {
public:
  // Every "*.dll" of the folder, in the order the listing gives: each library is loaded
  // with the services; those that give an interface are kept.
  void LoadFolder(const char* folder, IPluginGeneralAppSide* services);
  void Add(std::unique_ptr<PluginGeneralAppSide> plugin) { _plugins.push_back(std::move(plugin)); }
  void Clear();

  const std::vector<std::unique_ptr<PluginGeneralAppSide>>& Plugins() const { return _plugins; }
  // The first plug-in's material editor, in load order; null when none has one.
  IVuzPluginSide* GetPluginMaterialEditor() const;

  // The context-menu protocol of a bar: empty the item list, then every plug-in's
  // OnPopupMenu.
  void CollectPluginPopupItems(int32_t menuKind, void* menu, void* window);
  // A text item (or a separator without text) with id 100 + the list's length; the
  // command's Update greys or checks it at once. False without a command.
  bool AppendPluginPopupItem(IPluginMenus& menus, void* menu, const char* text, IPluginMenuCommand* command);
  // Runs the command of an id 100 .. 100 + length - 1; the list is emptied in every case.
  bool RunPluginPopupCommand(uint32_t id);
  size_t PopupItemCount() const { return _popup.size(); }

private:
  std::vector<std::unique_ptr<PluginGeneralAppSide>> _plugins;
  std::vector<PluginCommandRef> _popup;
};

// The main frame's plug-in commands: entry i has the id 33850 + i; only appended.
class PluginCommandTable {
public:
  // Command and text: a string item with the next id (false and nothing added past index
  // 23493). Otherwise a separator, and no reference is kept. True when something was added.
  bool Append(IPluginMenus& menus, void* menu, const char* text, IPluginMenuCommand* command);
  // Ids outside the table do nothing (false). The command is held during its own call.
  bool Execute(uint32_t id);
  bool Update(uint32_t id, IPluginMenuCommandUpdate* update);
  size_t Count() const { return _commands.size(); }
  static bool InRange(uint32_t id) { return id >= FirstPluginCommandId && id <= LastPluginCommandRangeId; }

private:
  PluginCommandRef At(uint32_t id) const;
  std::vector<PluginCommandRef> _commands;
};
