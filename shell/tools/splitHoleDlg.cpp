// The Split / Hole face dialog.
#include "tools/retopo/splitHole.hpp"

#include "shell/tools/splitHoleDlg.hpp"

#include "classlib/dataExchange.hpp"

#include <algorithm>
#include <cstdio>

VX_MESSAGES(CSplitHoleDlg, CDialog, Msg::Notify(UDN_DELTAPOS, IDC_SPLIT_HOLE_SPIN, &CSplitHoleDlg::OnSpin))

CSplitHoleDlg::CSplitHoleDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CSplitHoleDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Radio(dx, IDC_SPLIT_HOLE_SPLIT, _mode);
  DDX_Radio(dx, IDC_SPLIT_HOLE_DIRECTION1, _direction);
  DDX_Text(dx, IDC_SPLIT_HOLE_POINTS, _points);
  DDV_MinMaxInt(dx, _points, SplitHoleParams::MinPoints, SplitHoleParams::MaxPoints);
}

void CSplitHoleDlg::OnSpin(NMHDR *header, LRESULT *result)
{
  auto *change = reinterpret_cast<NMUPDOWN *>(header);
  char text[32] = {};
  ::GetDlgItemTextA(_hWnd, IDC_SPLIT_HOLE_POINTS, text, sizeof text);
  // An edit that holds no number counts as 0, so that any step gives the smallest count.
  int points = 0;
  if (!ParseIntField(text, points)) points = 0;
  // Wide of the int range, the subtraction stays in 64 bits until the clamp.
  int64_t stepped = int64_t(points) - change->iDelta;
  points = int(std::clamp<int64_t>(stepped, SplitHoleParams::MinPoints, SplitHoleParams::MaxPoints));
  std::snprintf(text, sizeof text, "%d", points);
  ::SetDlgItemTextA(_hWnd, IDC_SPLIT_HOLE_POINTS, text);
  *result = 0;
}

CSplitHoleDlg &GetSplitHoleDialog()
{
  static CSplitHoleDlg dialog;
  return dialog;
}

CICommand *RunSplitHoleDialog()
{
  CSplitHoleDlg &dialog = GetSplitHoleDialog();
  if (dialog.DoModal() != IDOK)
    return nullptr;
  SplitHoleParams params;
  params.points = dialog._points;
  params.direction = dialog._direction;
  params.mode = dialog._mode == 1 ? SplitHoleMode::Hole : SplitHoleMode::Split;
  // A radio group left without a check gives -1: the defaults stand in.
  if (!params.IsValid())
    params = SplitHoleParams{};
  return new CISplitHole(params);
}
