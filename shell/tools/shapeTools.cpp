// The shape tools as the document's and the views' items reach them.
// The model's and the document's headers come before the Windows headers, whose macros
// (near, far) they would meet otherwise.
#include "tools/shape/shapeCommands.hpp"
#include "tools/shape/unwrap.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/tools/bevelDlg.hpp"
#include "shell/tools/createPrimDlg.hpp"
#include "shell/tools/flattenPointsDlg.hpp"
#include "shell/tools/shapeTools.hpp"

#include "shell/frame/mainFrame.hpp"

namespace
{
CWnd *DialogParent() { return GMainFrame; }

CICommand *RunPrimitiveDialog(int32_t kind, const G3dMatrix &placement)
{
  CCreatePrimDlg dialog(UINT(kind), DialogParent());
  if (dialog.DoModal() != IDOK) return nullptr;
  return new CICreatePrim(dialog._params, placement);
}

CICommand *RunBevelDialog(ObjectData &level, bool x, bool y, bool z)
{
  CBevelDlg dialog(&level, DialogParent());
  dialog._params.axisX = x, dialog._params.axisY = y, dialog._params.axisZ = z;
  dialog._showPreview = [] {
    if (!GDocument) return;
    GDocument->RefreshViews(nullptr, 1);
    // The views draw the previewed level now: the level is put back right after.
    if (GMainFrame) ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  if (dialog.DoModal() != IDOK) return nullptr;
  return new CIBevel(dialog._params);
}

CICommand *RunFlattenDialog(DocumentCore &document)
{
  const ObjectData *level = document.GetModel() ? document.GetModel()->Active() : nullptr;
  if (!level) return nullptr;
  CFlattenPointsDlg dialog(level, DialogParent());
  dialog._centerToPin = document._usePin ? 1 : 0;
  if (dialog.DoModal() != IDOK) return nullptr;
  const G3dMatrix *inverseCamera = nullptr;
  if (CMorphek2View *view = CMorphek2View::GetActiveView())
  {
    view->UpdateMatrices();
    inverseCamera = &view->_matrices.inverse;
  }
  const float *pin = document._pin;
  return FlattenPointsCommand(dialog, *level, Vector3P(pin[0], pin[1], pin[2]), inverseCamera);
}
} // namespace

void InstallShapeTools()
{
  IEditingTools &tools = GetEditingTools();
  tools.primitive.run = RunPrimitiveDialog;
  tools.extrude.run = [](int32_t segments, bool shape) -> CICommand * {
    if (shape) return new CIShape(segments);
    return new CIExtrude(segments);
  };
  tools.bevel.run = RunBevelDialog;
  tools.flattenPoints.run = RunFlattenDialog;
  tools.unwrap.run = [](const ObjectData &level, const float pin[3]) -> CICommand * {
    return new CISarvikSkinner(FindNearestFaceGroup(level, Vector3P(pin[0], pin[1], pin[2])));
  };
  // Between turns the views draw the island at once (hint 1), the selection showing it.
  CISarvikSkinner::SetIslandShown([](LODObject *model) {
    if (GDocument && GDocument->GetModel() == model) GDocument->RefreshViews(nullptr, 1);
  });
}
