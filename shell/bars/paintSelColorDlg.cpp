// The paint-selection colour tool window and its weight slider.
#include "shell/bars/paintSelColorDlg.hpp"

#include "shell/res/resource.h"

#include "classlib/dc.hpp"

#include <algorithm>
#include <cmath>

// Edits four brush values that live with the owner, through the pointers in PaintBrushValues.
// OnInitDialog sets the sliders from them, and OnHScroll writes them back as a slider moves. The
// painted weight slider joins in by posting its parent the same WM_HSCROLL message a trackbar
// sends, so one handler serves all four. A timer meanwhile gives the activation back to the owner.
VX_MESSAGES(CColorSlider, CWnd, Msg::Paint(&CColorSlider::OnPaint),
            Msg::Mouse(WM_LBUTTONDOWN, &CColorSlider::OnLButtonDown), Msg::Mouse(WM_MOUSEMOVE, &CColorSlider::OnMouse))

void CColorSlider::SetValue(float value)
{
  _value = value;
  if (_hWnd)
    Invalidate(TRUE);
}

float CColorSlider::ValueAt(int32_t x, int32_t width)
{
  // A width of 10 would divide by zero and a smaller one would reverse the scale. At width 110, x
  // = 55 gives 0.5, and x = 2 in the left margin is clamped to 0.
  if (width <= 10)
    return 0;
  return std::clamp(float(x - 5) / float(width - 10), 0.0f, 1.0f);
}

uint32_t CColorSlider::ColumnColour(int32_t k, int32_t c)
{
  // Column k starts at pixel 10k, so this is 255 times its share of c. With c = 100, column 0 is
  // pure blue and column 5 has v = 127, giving 0x0080007F. The last column starts before c and so
  // stays short of full red.
  int32_t v = c > 0 ? 2550 * k / c : 0;
  v = std::clamp(v, 0, 255);
  return uint32_t(v) | uint32_t(255 - v) << 16;
}

void CColorSlider::OnPaint()
{
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  int32_t width = client.right, height = client.bottom;
  int32_t c = width - 10;
  // The inverse of ValueAt: with c = 100 a value of 0.5 puts the mark at 55, drawn over pixels 54
  // to 56.
  int32_t mark = int32_t(_value * float(c)) + 5;
  auto drawMark = [&] {
    RECT line = {mark - 1, 1, mark + 2, std::max(1, height - 1)};
    ::FillRect(paint._hDC, &line, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  };
  bool marked = false;
  for (int32_t k = 0, x = 0; x < c; ++k, x += 10)
  {
    HBRUSH brush = ::CreateSolidBrush(ColumnColour(k, c));
    RECT column = {x, 0, x + 10, height};
    ::FillRect(paint._hDC, &column, brush);
    ::DeleteObject(brush);
    // The mark goes on once the columns under it are painted.
    if (!marked && x > mark)
    {
      drawMark();
      marked = true;
    }
  }
  // Near the right end no column starts beyond the mark: with c = 100 and value 1 the mark is at
  // 105 and the last column starts at 90. It is then drawn after the loop.
  if (!marked)
    drawMark();
}

// A press counts as a drag step, so the value jumps to the click before the mouse moves.
void CColorSlider::OnLButtonDown(UINT flags, POINT point) { OnMouse(flags | MK_LBUTTON, point); }

void CColorSlider::OnMouse(UINT flags, POINT point)
{
  if (!(flags & MK_LBUTTON))
    return;
  RECT client;
  GetClientRect(&client);
  _value = ValueAt(point.x, client.right);
  Invalidate(FALSE);
  // The slider's handle goes in lParam, as with a trackbar, because OnHScroll tells the sliders
  // apart by it. _value is already stored when the message arrives.
  if (HWND parent = ::GetParent(_hWnd))
    ::PostMessageA(parent, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), reinterpret_cast<LPARAM>(_hWnd));
}

// ---------------------------------------------------------------------------------------

VX_MESSAGES(CPaintSelColorDlg, CDialog, Msg::HScroll(&CPaintSelColorDlg::OnHScroll),
            Msg::Timer(&CPaintSelColorDlg::OnTimer))

CPaintSelColorDlg::CPaintSelColorDlg(PaintBrushValues values, CWnd *owner)
  : CDialog(IDD_PAINT_SEL_COLOR, owner), _values(values), _owner(owner)
{
}

bool CPaintSelColorDlg::Open()
{
  if (_hWnd)
    return true;
  if (!Create(IDD_PAINT_SEL_COLOR, _owner))
    return false;
  ShowWindow(SW_SHOW);
  return true;
}

BOOL CPaintSelColorDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _weightSlider.SubclassDlgItem(IDC_PAINT_WEIGHT, this);
  auto setup = [this](int id, int maximum, float position) {
    HWND bar = ::GetDlgItem(_hWnd, id);
    ::SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, maximum));
    ::SendMessageA(bar, TBM_SETPOS, TRUE, LPARAM(std::lround(position)));
  };
  // The slider shows the width of the rim, not the total radius: total 30 with solid 20 gives 10.
  // Strength is kept as a fraction, in steps of 1/20, so 0.5 is position 10.
  setup(IDC_PAINT_SMOOTH, 100, *_values.totalRadius - *_values.solidRadius);
  setup(IDC_PAINT_SOLID, 100, *_values.solidRadius);
  setup(IDC_PAINT_STRENGTH, 20, *_values.strength * 20);
  _weightSlider.SetValue(*_values.weight);
  SetTimer(FocusTimer, 1000);
  return TRUE;
}

int CPaintSelColorDlg::GetTrackPos(int id) const
{
  return int(::SendMessageA(::GetDlgItem(_hWnd, id), TBM_GETPOS, 0, 0));
}

void CPaintSelColorDlg::OnHScroll(UINT, UINT, CWnd *scrollBar)
{
  HWND from = scrollBar ? scrollBar->_hWnd : nullptr;
  if (from == _weightSlider._hWnd)
    *_values.weight = _weightSlider.GetValue();
  else if (from == ::GetDlgItem(_hWnd, IDC_PAINT_SOLID) || from == ::GetDlgItem(_hWnd, IDC_PAINT_SMOOTH) ||
           from == ::GetDlgItem(_hWnd, IDC_PAINT_STRENGTH))
  {
    // The three are written together, as the total depends on two sliders: solid 20 and smooth 10
    // give 30. Moving the solid slider keeps the rim's width and moves the total.
    int solid = GetTrackPos(IDC_PAINT_SOLID);
    *_values.solidRadius = float(solid);
    *_values.totalRadius = float(GetTrackPos(IDC_PAINT_SMOOTH) + solid);
    *_values.strength = float(GetTrackPos(IDC_PAINT_STRENGTH)) / 20.0f;
  }
  Default();
}

void CPaintSelColorDlg::OnTimer(UINT_PTR id)
{
  if (id != FocusTimer || ::GetActiveWindow() != _hWnd || !_owner)
    return;
  // The tool window hands the activation back once the mouse has left it.
  DWORD position = ::GetMessagePos();
  // The casts to short keep the sign, since screen coordinates are negative on a monitor left of
  // or above the primary one.
  POINT at = {short(LOWORD(position)), short(HIWORD(position))};
  HWND under = ::WindowFromPoint(at);
  if (under != _hWnd && (!under || ::GetParent(under) != _hWnd))
    ::SetActiveWindow(_owner->_hWnd);
}

void CPaintSelColorDlg::OnCancel()
{
  KillTimer(FocusTimer);
  CDialog::OnCancel();
}
