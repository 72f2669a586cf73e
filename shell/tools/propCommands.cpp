// The main frame's commands of the property tools.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "model/objectData.hpp"
#include "tools/weights/spaceWarp.hpp"

#include "shell/tools/propCommands.hpp"

#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/spaceWarpDlg.hpp"
#include "shell/tools/vertexPropDlg.hpp"
#include "shell/tools/weightsDlg.hpp"

#include "base/Strings/stringRes.hpp"

#include "classlib/cmdUI.hpp"

namespace
{
constexpr int32_t SpaceWarpActionId = 10075;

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
  dialog._level = nullptr;
  if (GComInt && GComInt->BeginAction(GStringRes.Get(SpaceWarpActionId)) == 0)
    GComInt->Execute(new CIElasticSel(dialog._settings));
  GDocument->RefreshViews();
  GDocument->UpdateBars(0);
}

void RunWeightsCommand()
{
  if (!GDocument || !GDocument->GetModel() || !GDocument->GetModel()->Active()) return;
  RunWeightsDialog(*GDocument->GetModel()->Active());
  GDocument->RefreshViews();
  GDocument->UpdateBars(1);
}

void InstallPropertyTools() { GetEditingTools().weights.run = RunWeightsDialog; }
