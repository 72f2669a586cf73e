// The main frame's commands of the property tools.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/objectData.hpp"
#include "tools/weights/spaceWarp.hpp"

#include "shell/tools/propCommands.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/linWeightDlg.hpp"
#include "shell/tools/spaceWarpDlg.hpp"
#include "shell/tools/vertexPropDlg.hpp"
#include "shell/tools/weightsDlg.hpp"

#include "base/Strings/stringRes.hpp"

#include "classlib/cmdUI.hpp"

namespace
{
constexpr int32_t SpaceWarpActionId = 10075;
constexpr const char *SelectionActionName = "Make Selection";

// Gives the active level only when there is something to edit: no document, no model, no active
// level or an empty current selection all give null. The property commands and the menu update
// share this test, so an item is enabled exactly when its command would open a dialog.
ObjectData *SelectedLevel()
{
  if (!GDocument || !GDocument->GetModel()) return nullptr;
  ObjectData *level = GDocument->GetModel()->Active();
  return level && !level->GetSelection()->IsEmpty() ? level : nullptr;
}
} // namespace

void RunFacePropertiesCommand(CWnd *owner)
{
  ObjectData *level = SelectedLevel();
  if (!level) return;
  CFaceProp dialog(*level, owner);
  dialog.DoModal();
  // DoModal's result is not looked at, so the views and bars are brought up to date after Cancel
  // too.
  GDocument->RefreshViews();
  GDocument->UpdateBars(0);
}

void RunVertexPropertiesCommand(CWnd *owner)
{
  ObjectData *level = SelectedLevel();
  if (!level) return;
  CVertexProp dialog(*level, owner);
  dialog.DoModal();
  GDocument->RefreshViews();
  GDocument->UpdateBars(0);
}

void UpdateSelectionCommand(CCmdUI *ui) { ui->Enable(SelectedLevel() != nullptr); }

void RunSpaceWarpCommand(CWnd *)
{
  if (!GDocument || !GDocument->GetModel()) return;
  CSpaceWarpDlg &dialog = GetSpaceWarpDialog();
  dialog._level = GDocument->GetModel()->Active();
  dialog.DoModal();
  // The dialog outlives this call, so its level pointer is cleared as soon as it closes and cannot
  // point at a level that is deleted later.
  dialog._level = nullptr;
  RunInAction(GStringRes.Get(SpaceWarpActionId), new CIElasticSel(dialog._settings));
  GDocument->RefreshViews();
  GDocument->UpdateBars(0);
}

void RunWeightsCommand()
{
  // The dialog takes the level by reference, so it must exist here; an empty selection, unlike in
  // the property commands, does not stop it.
  if (!GDocument || !GDocument->GetModel() || !GDocument->GetModel()->Active()) return;
  RunWeightsDialog(*GDocument->GetModel()->Active());
  GDocument->RefreshViews();
  GDocument->UpdateBars(1);
}

bool RunInAction(const char *name, CICommand *command)
{
  // Both BeginAction and Execute report success as 0. Without an interpreter the second test is
  // skipped and the command is freed in the same way.
  if (!GComInt || GComInt->BeginAction(name) != 0)
  {
    delete command;
    return false;
  }
  return GComInt->Execute(command) == 0;
}

void RunMakeSelection(const Selection &selection) { RunInAction(SelectionActionName, new CISelect(selection)); }

void InstallPropertyTools()
{
  IEditingTools &tools = GetEditingTools();
  tools.weights.run = RunWeightsDialog;
  // GMainFrame is read when the tool runs and not here, so the entry can be filled before the main
  // frame exists.
  tools.linearDeform.run = [](const G3dMatrix &camera, ObjectData &level) {
    CLinWeightDlg dialog(camera, level, GMainFrame);
    dialog.DoModal();
  };
}
