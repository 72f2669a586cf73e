// The view's Create commands: the primitive dialog of the kind, then one undoable step that
// builds the primitive at the pin, turned to face the view; and the view's Bevel.
// The model's and the view's headers come before the Windows headers, whose macros (near,
// far) they would meet otherwise.
#include "tools/shape/shapeCommands.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/tools/createPrimDlg.hpp"

#include "base/Strings/stringRes.hpp"

namespace
{
constexpr int CreatePrimitiveActionId = 10022;
}

void CMorphek2View::OnCreatePrimitive(UINT id)
{
  int32_t kind = PrimitiveKindOfCommand(id);
  if (kind == 0) return;
  CCreatePrimDlg dialog(UINT(kind), this);
  if (dialog.DoModal() != IDOK) return;
  UpdateMatrices();
  G3dMatrix placement;
  PrimitivePlacement(_matrices.world, GetPin(), _view.azimuth, _view.elevation, placement);
  if (!GComInt || GComInt->BeginAction(GStringRes.Get(CreatePrimitiveActionId)) != 0) return;
  GComInt->Execute(new CICreatePrim(dialog._params, placement));
  if (CMorphek2Doc *document = GetDoc()) document->RefreshViews(this);
  InvalidateModel();
}

void CMorphek2View::OnBevel()
{
  CMorphek2Doc *document = GetDoc();
  if (!document) return;
  // Without a lock the bevel may move along every axis.
  int32_t lock = _view.axisLock ? _view.axisLock : 7;
  document->Bevel((lock & 1) != 0, (lock & 2) != 0, (lock & 4) != 0, this);
  InvalidateModel();
}
