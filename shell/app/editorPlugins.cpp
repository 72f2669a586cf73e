// The editor's general plug-ins: loading, the services they are given, the document's
// adapters and the context-menu items.
// The document's header first: the model's headers must come before the Windows headers.
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include "shell/app/editorPlugins.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"

#include "document/commands/comInt.hpp"
#include "links/rocheck/winROCheck_win.hpp"
#include "links/scc/msSccProject.hpp"

// Connects the loaded plug-ins with the open document and the main frame. A plug-in's requests
// arrive at EditorPluginServices, which passes them to the editor's globals and answers false,
// null or an empty text where the document, frame or options do not exist. A model change is built
// on a copy, wrapped in a CIPluginModel and run through GComInt, so the plug-in has to call
// BeginAction first. Document events travel the other way, through adapters that hold references
// into the plug-in set and therefore have to be dropped before it.
CIPluginModel::CIPluginModel(std::unique_ptr<LODObject> model) : _model(std::move(model)) { _recordable = false; }

CIPluginModel::~CIPluginModel() = default;

int32_t CIPluginModel::Execute(LODObject *model)
{
  // The held model is copied, not moved out, so the command still has it when the history executes
  // it again. -1 reports that nothing was changed.
  if (!model || !_model)
    return -1;
  *model = *_model;
  return 0;
}

namespace
{
LODObject *DocumentModel() { return GDocument ? GDocument->GetModel() : nullptr; }

// Runs the model a plug-in made in the action open, then shows it.
bool PutPluginModel(std::unique_ptr<LODObject> model)
{
  if (!GComInt || !GDocument)
    return false;
  // The command takes the model over. Any result but 0 is a refusal, and the views are then left
  // as they are.
  if (GComInt->Execute(new CIPluginModel(std::move(model))) != 0)
    return false;
  GDocument->RefreshAll();
  return true;
}
} // namespace

void EditorPluginServices::ShowInViewer(const ObjectData *level)
{
  if (!level || !GMainFrame)
    return;
  // The viewer port takes a whole model, so the level is copied into a temporary one; the
  // document's model plays no part.
  LODObject model(1.0f);
  *model.Active() = *level;
  const float center[3] = {0, 0, 0};
  GMainFrame->_viewerControl.Port().Update(model, "", center, -1, 1000);
}

// Redraw reports success as 0, which becomes true here; without a frame the answer is false.
bool EditorPluginServices::RedrawViewer() { return GMainFrame && GMainFrame->_viewerControl._viewer.Redraw() == 0; }

void EditorPluginServices::RequestViewerUpdate()
{
  if (GDocument)
    GDocument->RequestViewerUpdate();
}

SccFunctions *EditorPluginServices::GetSccProject() { return theApp.GetSccProject(); }

const char *EditorPluginServices::GetTexturePath() { return GOptions ? GOptions->GetString(OptTexturePath) : ""; }

bool EditorPluginServices::IsViewerConnected() { return GMainFrame && GMainFrame->_viewerControl.IsConnected(); }

Viewer::IExternalViewer *EditorPluginServices::GetExternalViewer()
{
  // Points at a member of the main frame, so it is valid only as long as the frame lives.
  return GMainFrame ? &GMainFrame->_viewerControl._viewer : nullptr;
}

void EditorPluginServices::ShowOptions()
{
  if (GMainFrame)
    GMainFrame->OpenOptions();
}

void *EditorPluginServices::AddSubMenu(int32_t position, const char *text)
{
  return GMainFrame ? GMainFrame->AddPluginPopupMenu(position, text) : nullptr;
}

bool EditorPluginServices::AddMenuCommand(int32_t position, const char *text, IPluginMenuCommand *command)
{
  return GMainFrame && GMainFrame->InsertPluginCommand(position, text, command);
}

bool EditorPluginServices::AddMenuCommandTo(void *menu, const char *text, IPluginMenuCommand *command)
{
  return GMainFrame && GMainFrame->AppendPluginCommand(command, static_cast<HMENU>(menu), text);
}

bool EditorPluginServices::AddPopupMenuCommand(void *menu, const char *text, IPluginMenuCommand *command)
{
  return theApp._plugins.AppendPluginPopupItem(menu, text, command);
}

void EditorPluginServices::SelectFacesByMaterial(const char *name, bool refreshOnly)
{
  LODObject *model = DocumentModel();
  ObjectData *level = model ? model->Active() : nullptr;
  if (!level)
    return;
  // With refreshOnly set the selection stays untouched and only the views are redrawn.
  if (!refreshOnly)
  {
    Selection *selection = level->GetSelection();
    // Clearing first is what deselects the faces of other materials, since the loop only ever sets
    // flags.
    selection->Clear();
    for (int32_t i = 0; i < level->NFaces(); ++i)
      if (FaceT(level, i).GetMaterial().EqualNoCase(name ? name : ""))
        selection->SetFaceFlag(i, 1);
    // Has to follow the loop, because the point selection is derived from the finished face flags.
    selection->SelectPointsFromFaces();
  }
  // GDocument needs no test here: a level was found, and DocumentModel gives null without a
  // document.
  GDocument->RefreshViews();
}

int32_t EditorPluginServices::CheckReadOnly(const char *path, int32_t flags, void *window)
{
  // The cast relies on the application's guard being a WinROCheck, the type that carries the
  // window handle.
  auto *guard = static_cast<WinROCheck *>(theApp.GetReadOnlyGuard());
  // The guard is shared, so a window given by the plug-in replaces its own for this one check and
  // is put back afterwards. A null window leaves the guard's own in use.
  HWND kept = guard->_window;
  if (window)
    guard->_window = static_cast<HWND>(window);
  int32_t result = guard->Check(path, flags);
  guard->_window = kept;
  return result;
}

LODObject *EditorPluginServices::GetLODObject() { return DocumentModel(); }

ObjectData *EditorPluginServices::GetActiveObjectData()
{
  LODObject *model = DocumentModel();
  return model ? model->Active() : nullptr;
}

bool EditorPluginServices::SetLODObject(const LODObject *model)
{
  if (!model || !DocumentModel())
    return false;
  // A copy first: the plug-in may hand back the document's own model.
  return PutPluginModel(std::make_unique<LODObject>(*model));
}

bool EditorPluginServices::SetActiveObjectData(const ObjectData *level)
{
  LODObject *current = DocumentModel();
  if (!level || !current || !current->Active())
    return false;
  // The whole model is copied so that the other levels survive: with three levels and the second
  // active, the first and third come through unchanged. The document's model is not touched until
  // the command runs.
  auto made = std::make_unique<LODObject>(*current);
  *made->Active() = *level;
  return PutPluginModel(std::move(made));
}

bool EditorPluginServices::ReplaceSelection(const ObjectData *object, const Selection *selection)
{
  LODObject *current = DocumentModel();
  if (!current || !current->Active())
    return false;
  // Both parts are optional: without an object the selected elements are only deleted, without a
  // selection the object is only merged in.
  auto made = std::make_unique<LODObject>(*current);
  ObjectData *level = made->Active();
  if (selection)
  {
    // The plug-in's selection is const and may belong to another object, so a copy is tied to the
    // new level before it is used for deleting.
    Selection removed(*selection);
    removed.SetOwner(level);
    level->SelectionDelete(&removed);
  }
  // Merging comes after the deletion, because the selection describes the level as it was before
  // anything was added.
  if (object)
    level->Merge(*object);
  return PutPluginModel(std::move(made));
}

bool EditorPluginServices::BeginAction(const char *name)
{
  // Both interpreter calls report success as 0. If the action cannot be opened, the empty command
  // is not run.
  if (!GComInt || GComInt->BeginAction(name ? name : "") != 0)
    return false;
  return GComInt->Execute(new CIFakeEmpty) == 0;
}

const char *EditorPluginServices::GetConfigString(int32_t id) { return GOptions ? GOptions->GetString(id) : ""; }

// One plug-in as the document sees it.
class EditorPlugins::DocumentAdapter final : public IDocumentPlugin
{
public:
  // Only a reference is kept, so the adapter must not outlive the plug-in; Unload sees to that
  // order.
  explicit DocumentAdapter(IPluginGeneralPluginSide &plugin) : _plugin(plugin) {}
  bool CanReplaceDocument() override { return _plugin.CanReplaceDocument(); }
  // The plug-ins' interface has no slot for a new model.
  void OnDocumentNew() override {}
  void OnDocumentLoaded(const char *path) override { _plugin.OnDocumentLoaded(path); }
  void OnDocumentSaved(const char *path) override { _plugin.OnDocumentSaved(path); }
  int32_t ListDependencies(const char *path, const LODObject &model, const char **names) override
  {
    return _plugin.ListDependencies(path, &model, names);
  }
  void OnGetLatestVersion() override { _plugin.OnGetLatestVersion(); }

private:
  IPluginGeneralPluginSide &_plugin;
};

EditorPlugins::EditorPlugins() = default;

EditorPlugins::~EditorPlugins() { Unload(); }

void EditorPlugins::LoadGeneralPlugins(const char *folder)
{
  // Dropping the earlier set first makes a repeated load replace the plug-ins instead of adding to
  // them.
  Unload();
  _set.LoadFolder(folder, &_services);
  // Entries without a plug-in object get no adapter, the same test that ForEach makes.
  for (const auto &side : _set.Plugins())
    if (side->Plugin())
      _adapters.push_back(std::make_unique<DocumentAdapter>(*side->Plugin()));
}

void EditorPlugins::Unload()
{
  // The order matters. The document's list holds plain pointers to the adapters, and the adapters
  // hold references to the plug-ins, so the list is emptied first, then the adapters go, and the
  // plug-ins last.
  if (GDocument)
    GDocument->_services.plugins.clear();
  _adapters.clear();
  _set.Clear();
}

std::vector<IDocumentPlugin *> EditorPlugins::DocumentPlugins() const
{
  // The pointers are not owned by the caller; they are good until the next Unload, which
  // LoadGeneralPlugins also runs.
  std::vector<IDocumentPlugin *> plugins;
  for (const auto &adapter : _adapters)
    plugins.push_back(adapter.get());
  return plugins;
}

namespace
{
class WinPluginMenus final : public IPluginMenus
{
public:
  // A null text appends a separator, for which the platform ignores the id and the text.
  void Append(void *menu, uint32_t id, const char *text) override
  {
    ::AppendMenuA(static_cast<HMENU>(menu), text ? MF_STRING : MF_SEPARATOR, id, text);
  }
  // Items are addressed by command id, not by position, so items inserted before them do not
  // matter.
  void Enable(void *menu, uint32_t id, bool enable) override
  {
    ::EnableMenuItem(static_cast<HMENU>(menu), id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  }
  void Check(void *menu, uint32_t id, bool check) override
  {
    ::CheckMenuItem(static_cast<HMENU>(menu), id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
  }
};
} // namespace

IPluginMenus &EditorPlugins::Menus()
{
  // The object has no state, so one instance serves every caller and the returned reference stays
  // valid.
  static WinPluginMenus menus;
  return menus;
}

void EditorPlugins::CollectPluginPopupItems(int32_t menuKind, void *menu, void *window)
{
  _set.CollectPluginPopupItems(menuKind, menu, window);
}

bool EditorPlugins::AppendPluginPopupItem(void *menu, const char *text, IPluginMenuCommand *command)
{
  // A null menu is refused before the set is asked, so no item is registered for it.
  return menu && _set.AppendPluginPopupItem(Menus(), menu, text, command);
}

bool EditorPlugins::RunPluginPopupCommand(uint32_t id) { return _set.RunPluginPopupCommand(id); }
