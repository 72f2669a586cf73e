// The main frame's commands of the property tools.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "model/objectData.hpp"

#include "shell/tools/propCommands.hpp"

#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/vertexPropDlg.hpp"

#include "classlib/cmdUI.hpp"

namespace
{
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
