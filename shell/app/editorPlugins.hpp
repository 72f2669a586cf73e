#pragma once
// The editor's general plug-ins: loaded at start-up (step 13) from the DLL folder of
// option 1001, served through EditorPluginServices (the editor's IPluginGeneralAppSide),
// told of the document's events through one IDocumentPlugin adapter each, and asked for
// items while a side bar builds its context menu. The frame adds their main-menu commands
// (shell/frame/mainFramePlugins.cpp); the material editor of the first plug-in that has
// one goes to the frame's bridge (shell/frame/pigmoraPlugin.hpp).
//
// A plug-in changes the model through SetLODObject, SetActiveObjectData and
// ReplaceSelection after BeginAction. The history rebuilds the model by running its
// commands again, so each change is kept as a command holding the model it made
// (CIPluginModel) next to the empty CIFakeEmpty that BeginAction runs: undo goes back to
// before the change in one step, and redo and later undos keep it.
#include "document/commands/command.hpp"
#include "document/doc/docServices.hpp"
#include "links/plugins/pluginHost.hpp"

#include <memory>
#include <vector>

// The empty command of a plug-in's action: not recordable, changes nothing.
class CIFakeEmpty final : public CICommand
{
public:
  CIFakeEmpty() { _recordable = false; }
  int32_t Execute(LODObject *) override { return 0; }
};

// A model a plug-in made, put in place of the document's model when executed.
class CIPluginModel final : public CICommand
{
public:
  explicit CIPluginModel(std::unique_ptr<LODObject> model);
  ~CIPluginModel() override;
  int32_t Execute(LODObject *model) override;

private:
  std::unique_ptr<LODObject> _model;
};

// The services the editor gives every plug-in; the active document and the main frame.
class EditorPluginServices final : public IPluginGeneralAppSide
{
public:
  void ShowInViewer(const ObjectData *level) override;
  bool RedrawViewer() override;
  void RequestViewerUpdate() override;
  SccFunctions *GetSccProject() override;
  const char *GetTexturePath() override;
  bool IsViewerConnected() override;
  Viewer::IExternalViewer *GetExternalViewer() override;
  void ShowOptions() override;
  void *AddSubMenu(int32_t position, const char *text) override;
  bool AddMenuCommand(int32_t position, const char *text, IPluginMenuCommand *command) override;
  bool AddMenuCommandTo(void *menu, const char *text, IPluginMenuCommand *command) override;
  bool AddPopupMenuCommand(void *menu, const char *text, IPluginMenuCommand *command) override;
  // Every face of the active level whose material is the name (ASCII case ignored) is
  // selected, every other one not, and the points follow; refresh only changes nothing.
  // The views are refreshed in both cases.
  void SelectFacesByMaterial(const char *name, bool refreshOnly) override;
  int32_t CheckReadOnly(const char *path, int32_t flags, void *window) override;
  LODObject *GetLODObject() override;
  ObjectData *GetActiveObjectData() override;
  // The three changes run as a CIPluginModel in the action open; false when there is no
  // model or the interpreter refuses (the model is then unchanged).
  bool SetLODObject(const LODObject *model) override;
  bool SetActiveObjectData(const ObjectData *level) override;
  bool ReplaceSelection(const ObjectData *object, const Selection *selection) override;
  // Opens the action under the name (taken as plain text) and runs a CIFakeEmpty in it.
  bool BeginAction(const char *name) override;
  bool IsFullEditor() override { return true; }
  const char *GetConfigString(int32_t id) override;
};

// The plug-ins of the run in load order.
class EditorPlugins
{
public:
  EditorPlugins();
  ~EditorPlugins();

  // Every "*.dll" of the folder (step 13); the document learns the ones kept.
  void LoadGeneralPlugins(const char *folder);
  // Each plug-in's Release, then its library is freed.
  void Unload();

  const PluginSet &Set() const { return _set; }
  IPluginGeneralAppSide &Services() { return _services; }
  IVuzPluginSide *GetPluginMaterialEditor() const { return _set.GetPluginMaterialEditor(); }
  std::vector<IDocumentPlugin *> DocumentPlugins() const;
  // Calls the function on every plug-in in load order until it answers false; false then.
  template <class Call> bool ForEach(Call call) const
  {
    for (const auto &side : _set.Plugins())
      if (side->Plugin() && !call(*side->Plugin()))
        return false;
    return true;
  }

  // The menus of the platform, for the frame's commands and the popup items.
  static IPluginMenus &Menus();
  // A bar's context menu (a menu handle): the plug-ins' items from id 100 on.
  void CollectPluginPopupItems(int32_t menuKind, void *menu, void *window);
  bool AppendPluginPopupItem(void *menu, const char *text, IPluginMenuCommand *command);
  // The chosen id (0: none) runs a plug-in's item when it is one (true); the items are
  // forgotten in every case.
  bool RunPluginPopupCommand(uint32_t id);

private:
  class DocumentAdapter;
  EditorPluginServices _services;
  PluginSet _set;
  std::vector<std::unique_ptr<DocumentAdapter>> _adapters;
};
