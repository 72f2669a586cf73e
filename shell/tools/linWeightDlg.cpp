// The linear weight dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/doc/morphek2Doc.hpp"
#include "model/objectData.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/tools/linWeightDlg.hpp"
#include "shell/tools/propCommands.hpp"

#include <cmath>

// Gives a fixed set of points weights along a screen direction and applies each choice at once.
// OnInitDialog projects the points of the copied selection once; a button or a dragged line then
// sets _dx and _dy and calls Apply. Apply starts from the same copy each time, so a new direction
// replaces the last ramp and does not build on it. The outline in the view is drawn from a posted
// message, after the view has repainted.
VX_MESSAGES(CLinWeightDlg, CDialog,
  Msg::CommandRange(IDC_LINWEIGHT_LEFT_RIGHT, IDC_LINWEIGHT_BOTTOM_TOP, &CLinWeightDlg::OnDirection),
  Msg::Mouse(WM_LBUTTONDOWN, &CLinWeightDlg::OnLButtonDown),
  Msg::Mouse(WM_MOUSEMOVE, &CLinWeightDlg::OnMouseMove),
  Msg::Mouse(WM_LBUTTONUP, &CLinWeightDlg::OnLButtonUp),
  Msg::Message(CLinWeightDlg::DrawBoundsLater, &CLinWeightDlg::OnDrawBoundsLater))

namespace
{
struct Direction
{
  UINT id;
  float dx, dy;
};
// Screen y grows downwards, so top to bottom is +1. With (1, 0) the leftmost point gets weight 1
// and the rightmost 0.
constexpr Direction Directions[] = {{IDC_LINWEIGHT_LEFT_RIGHT, 1, 0},
                                    {IDC_LINWEIGHT_RIGHT_LEFT, -1, 0},
                                    {IDC_LINWEIGHT_TOP_BOTTOM, 0, 1},
                                    {IDC_LINWEIGHT_BOTTOM_TOP, 0, -1}};
} // namespace

// The level must have a selection, as it is copied here, and must outlive the dialog, which keeps
// a reference to it. The camera is a copy, so later view changes do not move the points.
CLinWeightDlg::CLinWeightDlg(const G3dMatrix &camera, ObjectData &level, CWnd *parent)
  : CDialog(TemplateId, parent), _camera(camera), _level(level), _copy(*level.GetSelection())
{
}

BOOL CLinWeightDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _points = ProjectRampPoints(_level, _copy, _camera);
  PostMessage(DrawBoundsLater);
  return TRUE;
}

void CLinWeightDlg::OnDirection(UINT id)
{
  for (const Direction &direction : Directions)
    if (direction.id == id)
    {
      _dx = direction.dx;
      _dy = direction.dy;
      Apply();
    }
}

void CLinWeightDlg::OnLButtonDown(UINT, POINT point)
{
  // The frame is turned from screen to client coordinates, in which the mouse point is given; the
  // 2 stands for the rectangle's two corners.
  RECT frame;
  HWND control = ::GetDlgItem(_hWnd, IDC_LINWEIGHT_FRAME);
  ::GetWindowRect(control, &frame);
  ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&frame), 2);
  if (!::PtInRect(&frame, point)) return;
  ::SetCapture(_hWnd);
  _dragging = true;
  // Start and end coincide at first, so the first move has a matching line to take away.
  _start = _last = point;
  DrawRubberLine(_last);
}

void CLinWeightDlg::OnMouseMove(UINT, POINT point)
{
  if (!_dragging) return;
  // The old line must be drawn again with the same end before _last changes, or the XOR would
  // leave it on the screen.
  DrawRubberLine(_last);
  _last = point;
  DrawRubberLine(_last);
}

void CLinWeightDlg::OnLButtonUp(UINT, POINT point)
{
  if (!_dragging) return;
  DrawRubberLine(_last);
  _dragging = false;
  ::ReleaseCapture();
  // A click without movement gives no direction, and its length of 0 must not reach the division
  // below.
  if (point.x == _start.x && point.y == _start.y) return;
  // A dragged direction belongs to none of the four buttons.
  for (const Direction &direction : Directions)
    ::CheckDlgButton(_hWnd, int(direction.id), BST_UNCHECKED);
  // From (10, 10) to (40, 50) the difference is (30, 40) and the length 50, so the direction is
  // (0.6, 0.8).
  float dx = float(point.x - _start.x), dy = float(point.y - _start.y), length = std::sqrt(dx * dx + dy * dy);
  _dx = dx / length;
  _dy = dy / length;
  Apply();
}

void CLinWeightDlg::Apply()
{
  Selection ramp(&_level);
  ApplyLinearRamp(_points, _dx, _dy, _copy, ramp);
  RunMakeSelection(ramp);
  if (GDocument)
    GDocument->RefreshViews();
  PostMessage(DrawBoundsLater);
}

LRESULT CLinWeightDlg::OnDrawBoundsLater(WPARAM, LPARAM)
{
  // The view paints what the change left to paint first, so the rectangle drawn after
  // it stays.
  if (CMorphek2View *view = CMorphek2View::GetActiveView())
    ::UpdateWindow(view->_hWnd);
  DrawBounds();
  return 0;
}

void CLinWeightDlg::DrawBounds() const
{
  // The outline goes straight onto the view's window and is not stored there, so the view's next
  // repaint wipes it.
  float bounds[4];
  CMorphek2View *view = CMorphek2View::GetActiveView();
  if (!view || !RampBounds(_points, bounds)) return;
  HDC dc = ::GetDC(view->_hWnd);
  HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  ::Rectangle(dc, int(std::lround(bounds[0])), int(std::lround(bounds[1])), int(std::lround(bounds[2])) + 1,
              int(std::lround(bounds[3])) + 1);
  ::SelectObject(dc, brush);
  ::SelectObject(dc, pen);
  ::ReleaseDC(view->_hWnd, dc);
}

void CLinWeightDlg::DrawRubberLine(POINT end) const
{
  HDC dc = ::GetDC(_hWnd);
  // XOR with white inverts the pixels, and inverting them twice restores them.
  int mode = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  ::MoveToEx(dc, _start.x, _start.y, nullptr);
  ::LineTo(dc, end.x, end.y);
  ::SelectObject(dc, pen);
  ::SetROP2(dc, mode);
  ::ReleaseDC(_hWnd, dc);
}
