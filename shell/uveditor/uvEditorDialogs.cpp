// The UV editor's manual-transform and texture-lightness dialogs.
#include "shell/uveditor/uvEditorDialogs.hpp"

#include "base/Strings/leadingDecimal.hpp"
#include "shell/uveditor/uvEditorRes.h"

#include <commctrl.h>
#include <cmath>
#include <cstdio>

namespace
{
// Halves the difference between the two rectangles: a parent spanning x 100 to 500 and a window
// 200 wide give 300 - 100 = 200. Both rectangles are in screen coordinates, as SetWindowPos
// expects for a window that is not a child.
void CentreOn(HWND window, HWND parent)
{
  RECT p, w;
  ::GetWindowRect(parent, &p);
  ::GetWindowRect(window, &w);
  int x = (p.left + p.right) / 2 - (w.right - w.left) / 2, y = (p.top + p.bottom) / 2 - (w.bottom - w.top) / 2;
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetFloat(HWND dialog, int id, float value)
{
  // %g keeps six significant digits, so 0.1f shows as 0.1 rather than with the noise of its
  // conversion to double. A value that passes through the edit and back is rounded the same way.
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(value));
  ::SetDlgItemTextA(dialog, id, text);
}

float GetFloat(HWND dialog, int id)
{
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  double value = LeadingDecimal(text);
  // An infinite or NaN result becomes 0, so neither gets into the parameters and from there into
  // the UVs.
  return std::isfinite(value) ? float(value) : 0.0f;
}

// The position in this list is the centre number kept in UVManualTransform. Read limits it to 0 to
// 9 and EnableEdits tests for 9, "Other...", so a change in order or length must be made in those
// places too.
const char *const CentreNames[10] = {"Selection Center",       "Selection Left-Top", "Selection Top",
                                     "Selection Right-Top",    "Selection Right",    "Selection Right-Bottom",
                                     "Selection Bottom",       "Selection Left-Bottom", "Selection Left",
                                     "Other..."};
} // namespace

DlgUVManualTransform::DlgUVManualTransform(IDlgUVManualTransform *owner) : CDialog(IDD_UV_MANUAL_TRANSFORM), _owner(owner) {}

void DlgUVManualTransform::Open(CWnd *parent)
{
  if (!_hWnd)
  {
    // OnInitDialog runs inside Create and fills the controls from _values, so a reopened dialog
    // shows what it held when it was last closed.
    if (!Create(IDD_UV_MANUAL_TRANSFORM, parent)) return;
    CentreOn(_hWnd, parent->GetSafeHwnd());
  }
  ShowWindow(SW_SHOW);
}

BOOL DlgUVManualTransform::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(_hWnd, IDC_UVMT_CENTRE);
  for (const char *name : CentreNames) ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name));
  ::SendMessageA(combo, CB_SETCURSEL, WPARAM(_values.centre), 0);
  // The ids of the two radio groups interleave (1445 lies below the operations, 1451
  // above), so each button is set on its own.
  for (int op = 0; op < 3; ++op)
    ::CheckDlgButton(_hWnd, IDC_UVMT_OFFSET + op, op == _values.operation ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_UVMT_PIXELS, _values.units ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_UVMT_UV_UNITS, _values.units ? BST_UNCHECKED : BST_CHECKED);
  SetFloat(_hWnd, IDC_UVMT_U, _values.u);
  SetFloat(_hWnd, IDC_UVMT_V, _values.v);
  SetFloat(_hWnd, IDC_UVMT_ANGLE, _values.angle);
  SetFloat(_hWnd, IDC_UVMT_CENTRE_U, _values.centreU);
  SetFloat(_hWnd, IDC_UVMT_CENTRE_V, _values.centreV);
  // Must come last: EnableEdits works from Read, which looks at the controls and not at _values.
  EnableEdits();
  return TRUE;
}

UVManualTransform DlgUVManualTransform::Read() const
{
  UVManualTransform t;
  // The numbers follow the button ids, 1446 to 1448, so scale is 1448 - 1446 = 2. With neither
  // rotation nor scale checked the result is offset, 0.
  t.operation = ::IsDlgButtonChecked(_hWnd, IDC_UVMT_ROTATION) ? 1 : ::IsDlgButtonChecked(_hWnd, IDC_UVMT_SCALE) ? 2 : 0;
  t.u = GetFloat(_hWnd, IDC_UVMT_U);
  t.v = GetFloat(_hWnd, IDC_UVMT_V);
  t.angle = GetFloat(_hWnd, IDC_UVMT_ANGLE);
  int centre = int(::SendDlgItemMessageA(_hWnd, IDC_UVMT_CENTRE, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected; that falls back to entry 0, the selection's
  // centre.
  t.centre = centre >= 0 && centre < 10 ? centre : 0;
  t.centreU = GetFloat(_hWnd, IDC_UVMT_CENTRE_U);
  t.centreV = GetFloat(_hWnd, IDC_UVMT_CENTRE_V);
  t.units = ::IsDlgButtonChecked(_hWnd, IDC_UVMT_PIXELS) ? 1 : 0;
  return t;
}

void DlgUVManualTransform::EnableEdits() const
{
  // Disabling leaves the text in place, and Read takes disabled edits too, so an angle typed
  // earlier survives a switch to offset and back.
  UVManualTransform t = Read();
  bool rotation = t.operation == UVManualTransform::Rotation;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVMT_U), !rotation);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVMT_V), !rotation);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVMT_ANGLE), rotation);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVMT_CENTRE_U), t.centre == 9);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_UVMT_CENTRE_V), t.centre == 9);
}

BOOL DlgUVManualTransform::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id)
  {
  case IDC_UVMT_PREVIEW:
  case IDC_UVMT_APPLY:
    // _values is refreshed before the owner is called, and the same copy is passed on. Preview and
    // apply differ only in the flag, and the dialog stays open after both.
    _values = Read();
    if (_owner) _owner->ApplyManualTransform(_values, id == IDC_UVMT_PREVIEW);
    return TRUE;
  case IDC_UVMT_OFFSET:
  case IDC_UVMT_ROTATION:
  case IDC_UVMT_SCALE: EnableEdits(); break;
  case IDC_UVMT_CENTRE:
    // The combo box also reports opening, closing and focus changes under this id; only a new
    // selection can change which edits apply.
    if (code == CBN_SELCHANGE) EnableEdits();
    break;
  default: break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void DlgUVManualTransform::OnOK()
{
  // The controls must be read before DestroyWindow, since they vanish with the window. A modeless
  // dialog is ended by DestroyWindow, EndDialog being for modal ones.
  _values = Read();
  if (_owner) _owner->ApplyManualTransform(_values, false);
  DestroyWindow();
}

void DlgUVManualTransform::OnCancel()
{
  // Cancelling keeps the typed values for the next opening but does not pass them to the owner.
  // Transforms applied earlier stay applied.
  _values = Read();
  DestroyWindow();
}

// The owner is used without a null check throughout this dialog, so it must be valid and outlive
// the window.
DlgUVTextureProp::DlgUVTextureProp(IDlgUVTexturePropNotify *owner) : CDialog(IDD_UV_TEXTURE_PROP), _owner(owner) {}

void DlgUVTextureProp::Toggle(CWnd *parent)
{
  if (_hWnd)
  {
    DestroyWindow();
    return;
  }
  if (!Create(IDD_UV_TEXTURE_PROP, parent)) return;
  CentreOn(_hWnd, parent->GetSafeHwnd());
  ShowWindow(SW_SHOW);
}

// A vertical track bar has its minimum at the top, so positions are turned round: brightness 70
// goes to position 30. The values come from the owner each time, as the dialog keeps none.
void DlgUVTextureProp::ShowValues() const
{
  ::SendDlgItemMessageA(_hWnd, IDC_UVTP_BRIGHTNESS, TBM_SETPOS, TRUE, 100 - _owner->GetBrightness());
  ::SendDlgItemMessageA(_hWnd, IDC_UVTP_CONTRAST, TBM_SETPOS, TRUE, 100 - _owner->GetContrast());
  ::CheckDlgButton(_hWnd, IDC_UVTP_BLACK_ON_WHITE, _owner->IsBlackOnWhite() ? BST_CHECKED : BST_UNCHECKED);
}

BOOL DlgUVTextureProp::OnInitDialog()
{
  CDialog::OnInitDialog();
  for (int id : {IDC_UVTP_BRIGHTNESS, IDC_UVTP_CONTRAST})
  {
    ::SendDlgItemMessageA(_hWnd, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendDlgItemMessageA(_hWnd, id, TBM_SETTICFREQ, 50, 0);
  }
  // Follows the range setup because a track bar limits its position to the range it has at that
  // moment.
  ShowValues();
  return TRUE;
}

BOOL DlgUVTextureProp::OnCommand(WPARAM wParam, LPARAM lParam)
{
  switch (LOWORD(wParam))
  {
  case IDC_UVTP_RESET:
    _owner->ResetLightness();
    // The reset happens in the owner, so the controls have to be read back from it.
    ShowValues();
    return TRUE;
  case IDC_UVTP_BLACK_ON_WHITE:
    _owner->SetBlackOnWhite(::IsDlgButtonChecked(_hWnd, IDC_UVTP_BLACK_ON_WHITE) == BST_CHECKED);
    return TRUE;
  default: break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL DlgUVTextureProp::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // A track bar let go: its value (top = 100) becomes brightness or contrast.
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_ENDSCROLL && lParam)
  {
    HWND bar = reinterpret_cast<HWND>(lParam);
    // Undoes the reversal made in ShowValues: position 30 gives 70. Acting only on the end of the
    // scroll means one owner call per drag, not one per step.
    int value = 100 - int(::SendMessageA(bar, TBM_GETPOS, 0, 0));
    if (bar == ::GetDlgItem(_hWnd, IDC_UVTP_BRIGHTNESS))
      _owner->SetBrightness(value);
    else if (bar == ::GetDlgItem(_hWnd, IDC_UVTP_CONTRAST))
      _owner->SetContrast(value);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// Changes reached the owner as they were made, so closing has nothing to store or undo.
void DlgUVTextureProp::OnCancel() { DestroyWindow(); }
