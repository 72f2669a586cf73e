// The colour-group popup.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/colourGroups.hpp"
#include "model/objectData.hpp"

#include "shell/tools/colorizeDlg.hpp"

#include "classlib/commonDialogs.hpp"

VX_MESSAGES(CColorizeDlg, CDialog,
  Msg::CommandRange(IDC_COLORIZE_GROUP0, IDC_COLORIZE_GROUP0 + ColourGroupCount - 1, &CColorizeDlg::OnGroup),
  Msg::DrawItem(&CColorizeDlg::OnDrawItem))

CColorizeDlg::CColorizeDlg(ColourGroupPalette &palette, CWnd *parent) : CDialog(TemplateId, parent), _palette(palette)
{
}

BOOL CColorizeDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The main window stays usable while the popup is up.
  if (_parent) ::EnableWindow(_parent->_hWnd, TRUE);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::SetWindowPos(_hWnd, nullptr, cursor.x, cursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  _picking = false;
  SetCancelOnDeactivate(true);
  return TRUE;
}

void CColorizeDlg::OnDrawItem(int id, DRAWITEMSTRUCT *item)
{
  int group = id - IDC_COLORIZE_GROUP0;
  if (group < 0 || group >= ColourGroupCount) return;
  RECT box = item->rcItem;
  HBRUSH brush = ::CreateSolidBrush(_palette.Pen(group));
  ::FillRect(item->hDC, &box, brush);
  ::DeleteObject(brush);
  if (!(item->itemState & ODS_SELECTED)) ::DrawEdge(item->hDC, &box, EDGE_RAISED, BF_RECT);
}

void CColorizeDlg::OnGroup(UINT id)
{
  int group = int(id) - IDC_COLORIZE_GROUP0;
  if (::GetKeyState(VK_CONTROL) < 0)
  {
    _picking = true;
    SetCancelOnDeactivate(false);
    CColorDialog dialog(_palette.Pen(group), TemplateId, this);
    INT_PTR answer = dialog.DoModal();
    SetCancelOnDeactivate(true);
    _picking = false;
    if (answer != IDOK) return;
    _palette.SetGroupColour(group, dialog.GetColor());
    ::InvalidateRect(::GetDlgItem(_hWnd, int(id)), nullptr, TRUE);
  }
  _picking = true;
  SetCancelOnDeactivate(false);
  EndDialog(group);
}

void CColorizeDlg::OnCancel()
{
  if (!_picking) EndDialog(-1);
}

void RunColorizeCommand(CWnd *owner)
{
  if (!GDocument || !GDocument->GetModel()) return;
  CColorizeDlg popup(GDocument->_colourGroups, owner);
  auto group = int32_t(popup.DoModal());
  ObjectData *level = GDocument->GetModel()->Active();
  if (group < 0 || !level) return;
  level->SetColorGroup(group);
  GDocument->RefreshViews();
  // The change is direct, so no change notice brings the UV editor's outline colours
  // up to date: it is rebound here.
  if (GDocument->_services.host)
    GDocument->_services.host->RefreshUVEditor(GDocument);
}
