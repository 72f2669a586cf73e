// The window side of the document's editing commands: the local axis popup, the proxy
// name dialog of Selection with Local Axis, the commands of a range, and the update
// handlers of the document's switches. The work is the core's.
#include "document/doc/morphek2Doc.hpp"

#include "document/doc/docIds.h"
#include "document/doc/menuState.hpp"
#include "document/doc/proxyNameDlg_win.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/menu.hpp"
#include "classlib/view.hpp"

#include <vector>

void CMorphek2Doc::OnLocalAxisPopup()
{
  CFrameWnd *frame = GetFirstFrame();
  CMenu menu;
  if (!frame || !menu.LoadPopupMenu(IDR_LOCAL_AXIS_POPUP, 0))
    return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, frame);
}

void CMorphek2Doc::OnSelectionWithLocalAxis()
{
  CProxyNameDlg dialog(GetFirstFrame());
  // The proxy places itself: its id is not asked for.
  dialog._disableId = true;
  if (dialog.DoModal() == IDOK)
    SelectionWithLocalAxis(dialog._name);
  else
    SelectionWithLocalAxis(nullptr);
}

void CMorphek2Doc::OnCreateProxy()
{
  CProxyNameDlg dialog(GetFirstFrame());
  // The proxy is numbered by itself: its id is not asked for.
  dialog._disableId = true;
  CreateProxy(dialog.DoModal() == IDOK ? static_cast<const char *>(dialog._name) : nullptr);
}

void CMorphek2Doc::OnMoveFaces(UINT id) { MoveFaces(int32_t(id)); }

void CMorphek2Doc::OnMerge() { MergeFile(false); }

void CMorphek2Doc::OnMergeAsSelection() { MergeFile(true); }

void CMorphek2Doc::OnTransform2D(UINT id) { Transform2D(int32_t(id)); }
void CMorphek2Doc::OnTransformPoints(UINT id) { TransformPoints(int32_t(id)); }

void CMorphek2Doc::OnTransformSwitch(UINT id) { Transform2DSwitch(int32_t(id)); }

void CMorphek2Doc::OnSimpleCommand(UINT id) { SimpleCommand(int32_t(id)); }

void CMorphek2Doc::OnSelectionStore(UINT id) { SelectionStore(int32_t(id)); }

void CMorphek2Doc::OnSelectionOperation(UINT id) { SelectionOperation(int32_t(id)); }

void CMorphek2Doc::OnSelectAll() { SelectionOperation(ID_EDIT_SELECT_ALL); }

void CMorphek2Doc::OnExtrude() { Extrude(false); }

void CMorphek2Doc::OnShape() { Extrude(true); }

void CMorphek2Doc::OnActivateUVSet(UINT id)
{
  if (!ActivateUVSet(int32_t(id) - ID_UVSET_ACTIVATE_FIRST)) ::MessageBeep(MB_ICONEXCLAMATION);
}

namespace
{
void Apply(CCmdUI *ui, const MenuItemRule &rule)
{
  if (rule.setsEnabled)
    ui->Enable(rule.enabled);
  if (rule.setsCheck)
    ui->SetCheck(rule.checked ? 1 : 0);
}
} // namespace

void CMorphek2Doc::OnUpdateUVSetEdit(CCmdUI *ui) { Apply(ui, UVSetEditRule(GetModel()->Active())); }

void CMorphek2Doc::OnUpdateFreezeAnimation(CCmdUI *ui) { Apply(ui, FreezeAnimationRule()); }

void CMorphek2Doc::OnAutoCenterZoom()
{
  // A copy: a view's zoom does not change the views, but the list is not ours.
  std::vector<CView *> views(GetViews().begin(), GetViews().end());
  for (CView *view : views)
    view->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_TO_DRAWING);
}

void CMorphek2Doc::OnUpdateDocumentSwitch(CCmdUI *ui)
{
  MenuFacts facts;
  facts.frameMode = _frameMode;
  facts.frameIsLocalAxis = _frameIsLocalAxis != 0;
  facts.usePin = _usePin != 0;
  facts.recordingTransform = _recordingTransform;
  facts.transformSwitches[0] = _transform2DFlags[0] != 0;
  facts.transformSwitches[1] = _transform2DFlags[1] != 0;
  MenuItemRule rule = DocumentUpdateRule(ui->_id, facts);
  if (rule.setsEnabled)
    ui->Enable(rule.enabled);
  if (rule.setsCheck)
    ui->SetCheck(rule.checked ? 1 : 0);
}
