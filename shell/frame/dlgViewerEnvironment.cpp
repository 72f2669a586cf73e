// The viewer environment editor.
#include "shell/frame/dlgViewerEnvironment.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/res/viewerEnvironment.h"

#include "links/viewer/viewerEnvironment.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/imageList.hpp"
#include "classlib/messageMap.hpp"
#include "classlib/resources.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Viewer;

// EN_CHANGE comes from the program's own writes as well as from typing, so Refresh and the sliders
// also reach the edit handlers; TakeEdit sorts these out by the focus. The presets need two
// entries, one for picking from the list and one for typing a name.
VX_MESSAGES(CDlgViewerEnvironment, CDialog,
  Msg::Timer(&CDlgViewerEnvironment::OnTimer),
  Msg::HScroll(&CDlgViewerEnvironment::OnHScroll),
  Msg::DrawItem(&CDlgViewerEnvironment::OnDrawItem),
  Msg::Control(BN_CLICKED, IDC_VENV_THIRD_ON, &CDlgViewerEnvironment::OnThirdOn),
  Msg::Control(EN_CHANGE, IDC_VENV_OVERCAST_EDIT, &CDlgViewerEnvironment::OnOvercastEdit),
  Msg::Control(EN_CHANGE, IDC_VENV_FOG_EDIT, &CDlgViewerEnvironment::OnFogEdit),
  Msg::Control(EN_CHANGE, IDC_VENV_THIRD_EDIT, &CDlgViewerEnvironment::OnThirdEdit),
  Msg::Notify(DTN_DATETIMECHANGE, IDC_VENV_TIME_PICKER, &CDlgViewerEnvironment::OnTimePicked),
  Msg::Control(CBN_SELCHANGE, IDC_VENV_PRESETS, &CDlgViewerEnvironment::OnPresetChosen),
  Msg::Control(CBN_EDITCHANGE, IDC_VENV_PRESETS, &CDlgViewerEnvironment::OnPresetTyped),
  Msg::Control(BN_CLICKED, IDC_VENV_SAVE, &CDlgViewerEnvironment::OnSavePreset),
  Msg::Control(BN_CLICKED, IDC_VENV_DELETE, &CDlgViewerEnvironment::OnDeletePreset))

namespace
{
// The picker shows a time of day; a record's time past a day or below zero is shown
// within one.
SYSTEMTIME PickerTime(int32_t seconds)
{
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -30 gives 86370, shown as 23:59:30, and 90000 gives 3600, shown as 01:00:00.
  int64_t t = ((int64_t(seconds) % 86400) + 86400) % 86400;
  // The date part is filled from the local clock because the picker takes only a complete, valid
  // date and time; the time fields are then replaced.
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  time.wHour = WORD(t / 3600);
  time.wMinute = WORD(t / 60 % 60);
  time.wSecond = WORD(t % 60);
  time.wMilliseconds = 0;
  return time;
}
} // namespace

CDlgViewerEnvironment::CDlgViewerEnvironment() : CDialog(IDD_VIEWER_ENVIRONMENT) {}

// Shows the one modeless window, creating it at need; a second call brings it to the front with
// the new viewer. The viewer is not owned and must live as long as the dialog can still use it, as
// the timer does every second.
bool CDlgViewerEnvironment::Open(Viewer::IExternalViewer &viewer, CWnd *owner)
{
  // Set before Create because OnInitDialog already calls Refresh, which does nothing without a
  // viewer.
  _viewer = &viewer;
  if (!_hWnd)
  {
    // The sliders and the time picker are common controls; their window classes must be registered
    // before the template is created.
    EnsureCommonControls();
    if (!Create(IDD_VIEWER_ENVIRONMENT, owner)) return false;
  }
  ShowWindow(SW_SHOW);
  ::SetWindowPos(_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

BOOL CDlgViewerEnvironment::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Drops the values of an earlier opening before the first Refresh, which would otherwise hold
  // the viewer to the time kept in them.
  _values = EnvironmentValues{};
  SetTimer(RefreshTimer, 1000);
  // Both sliders run from 0 to 1000 for values from 0 to 1, which gives steps of a thousandth.
  for (int id : {IDC_VENV_OVERCAST, IDC_VENV_FOG})
  {
    ::SendDlgItemMessageA(_hWnd, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000));
    ::SendDlgItemMessageA(_hWnd, id, TBM_SETTICFREQ, 200, 0);
  }
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_THIRD, TBM_SETRANGEMIN, FALSE, -9000);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_THIRD, TBM_SETRANGEMAX, TRUE, -4000);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_THIRD, TBM_SETTICFREQ, 1000, 0);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_THIRD, TBM_SETPOS, TRUE, 1000);
  ::SetScrollRange(::GetDlgItem(_hWnd, IDC_VENV_TIME_SCROLL), SB_CTL, 0, 21600, TRUE);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_PRESETS, CB_SETCURSEL, WPARAM(-1), 0);
  Refresh();
  FillPresets();
  return TRUE;
}

// Left empty so that Enter, which arrives as OK, does not close the window while a number is being
// typed.
void CDlgViewerEnvironment::OnOK() {}

// A modeless dialog must be destroyed, as EndDialog would only hide it. Open then creates it anew.
void CDlgViewerEnvironment::OnCancel()
{
  KillTimer(RefreshTimer);
  DestroyWindow();
}

void CDlgViewerEnvironment::OnTimer(UINT_PTR id)
{
  if (id == RefreshTimer) Refresh();
}

bool CDlgViewerEnvironment::HasFocus(int id) const { return ::GetFocus() == ::GetDlgItem(_hWnd, id); }

int CDlgViewerEnvironment::TrackPos(int id) const { return int(::SendDlgItemMessageA(_hWnd, id, TBM_GETPOS, 0, 0)); }

void CDlgViewerEnvironment::SetEditNumber(int id, int32_t value)
{
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  ::SetDlgItemTextA(_hWnd, id, text);
}

// Reads the viewer's values into _values and shows them, once a second and after each change of
// time. A non-zero _values.timeOfDay from before is a time to hold; zero means that the viewer's
// own time is taken over. The first pass that reads a non-zero time therefore sets the time that
// later passes hold.
void CDlgViewerEnvironment::Refresh()
{
  if (!_hWnd || !_viewer) return;
  int32_t remembered = _values.timeOfDay;
  if (_viewer->GetEnvironment(_values) != Ok) return;
  // The viewer takes a difference, not a time: with 36000 held and 36005 reported, -5 is sent. The
  // held time then goes back into _values, so the display and the next pass use it and not the one
  // just read.
  if (remembered != 0)
  {
    // The viewer's clock is held where the dialog shows it.
    _viewer->SetEnvironmentInt(ItemTimeChange, int32_t(int64_t(remembered) - _values.timeOfDay));
    _values.timeOfDay = remembered;
  }
  EnvironmentDisplay shown = DisplayOf(_values);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_OVERCAST, TBM_SETPOS, TRUE, shown.overcast);
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_FOG, TBM_SETPOS, TRUE, shown.fog);
  // While the third value is off, its slider and edit keep their last position, which OnThirdOn
  // reads when the box is checked again.
  if (shown.thirdOn) ::SendDlgItemMessageA(_hWnd, IDC_VENV_THIRD, TBM_SETPOS, TRUE, shown.third);
  ::CheckDlgButton(_hWnd, IDC_VENV_THIRD_ON, shown.thirdOn ? BST_CHECKED : BST_UNCHECKED);
  // An edit with the focus is not overwritten, or the refresh each second would wipe out what the
  // user is typing.
  if (!HasFocus(IDC_VENV_OVERCAST_EDIT)) SetEditNumber(IDC_VENV_OVERCAST_EDIT, shown.overcast);
  if (!HasFocus(IDC_VENV_FOG_EDIT)) SetEditNumber(IDC_VENV_FOG_EDIT, shown.fog);
  if (shown.thirdOn && !HasFocus(IDC_VENV_THIRD_EDIT)) SetEditNumber(IDC_VENV_THIRD_EDIT, shown.third);
  HWND picker = ::GetDlgItem(_hWnd, IDC_VENV_TIME_PICKER);
  // The focus may be in a child window of the picker, so both are checked before its time is
  // replaced.
  if (::GetFocus() != picker && !::IsChild(picker, ::GetFocus()))
  {
    SYSTEMTIME time = PickerTime(_values.timeOfDay);
    ::SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
  }
  ::SetScrollPos(::GetDlgItem(_hWnd, IDC_VENV_TIME_SCROLL), SB_CTL, shown.timeScroll, TRUE);
  ::InvalidateRect(::GetDlgItem(_hWnd, IDC_VENV_COLOURS), nullptr, FALSE);
  ::SetDlgItemTextA(_hWnd, IDC_VENV_COLOUR_TEXT, shown.colourText.c_str());
}

void CDlgViewerEnvironment::OnHScroll(UINT code, UINT position, CWnd *bar)
{
  // Scrolling without a control behind it has no value to change and is ignored.
  if (!bar || !_viewer) return;
  switch (::GetDlgCtrlID(bar->_hWnd))
  {
  case IDC_VENV_OVERCAST:
  case IDC_VENV_FOG:
  {
    bool overcast = ::GetDlgCtrlID(bar->_hWnd) == IDC_VENV_OVERCAST;
    int pos = TrackPos(overcast ? IDC_VENV_OVERCAST : IDC_VENV_FOG);
    // The slider counts thousandths, so position 250 is sent as 0.25. The same number goes into
    // _values, which the swatches and a saved preset are made from.
    float value = float(pos) / 1000.0f;
    (overcast ? _values.overcast : _values.fog) = value;
    _viewer->SetEnvironmentFloat(overcast ? ItemOvercast : ItemFog, value);
    // This write raises EN_CHANGE, which TakeEdit drops unless the edit has the focus, so the
    // value is not sent a second time.
    SetEditNumber(overcast ? IDC_VENV_OVERCAST_EDIT : IDC_VENV_FOG_EDIT, pos);
    break;
  }
  case IDC_VENV_THIRD:
  {
    int pos = TrackPos(IDC_VENV_THIRD);
    // The third slider is logarithmic: its position is a thousand times the natural logarithm of
    // the value. Position -5000 gives exp(-5), about 0.0067.
    _values.third = std::exp(float(pos) / 1000.0f);
    _viewer->SetEnvironmentFloat(ItemThird, _values.third);
    SetEditNumber(IDC_VENV_THIRD_EDIT, pos);
    break;
  }
  case IDC_VENV_TIME_SCROLL:
  {
    // The scroll bar's thumb position comes with the message in 16 bits; the range fits.
    int32_t change = TimeScrollChange(int32_t(code), int32_t(position), _values.timeOfDay);
    if (change != 0) SendTimeChange(change);
    break;
  }
  default: break;
  }
}

// Moves the viewer's time by a number of seconds; callers have checked _viewer. If the viewer
// refuses, the held time stays as it was.
void CDlgViewerEnvironment::SendTimeChange(int32_t change)
{
  if (_viewer->SetEnvironmentInt(ItemTimeChange, change) != Ok) return;
  // Zero releases the held time. Otherwise Refresh would take the change for drift and send the
  // opposite difference; now it takes over the new time and holds that.
  _values.timeOfDay = 0;
  Refresh();
}

void CDlgViewerEnvironment::OnTimePicked(NMHDR *, LRESULT *result)
{
  *result = 0;
  SYSTEMTIME time{};
  if (!_viewer ||
      ::SendDlgItemMessageA(_hWnd, IDC_VENV_TIME_PICKER, DTM_GETSYSTEMTIME, 0, LPARAM(&time)) != GDT_VALID)
    return;
  // The picked time is turned into a difference from the held one: 10:30:00 is 37800, so with
  // 36000 held, 1800 is sent.
  int32_t seconds = int32_t(time.wHour) * 3600 + int32_t(time.wMinute) * 60 + int32_t(time.wSecond);
  SendTimeChange(int32_t(int64_t(seconds) - _values.timeOfDay));
}

void CDlgViewerEnvironment::OnDrawItem(int id, DRAWITEMSTRUCT *item)
{
  if (id != IDC_VENV_COLOURS || !item) return;
  EnvironmentDisplay shown = DisplayOf(_values);
  RECT left = item->rcItem, right = item->rcItem;
  // Splits the control at its middle, with the ambient colour on the left and the diffuse one on
  // the right. Both halves share the edge, so no gap is left between them.
  left.right = right.left = (item->rcItem.left + item->rcItem.right) / 2;
  auto fill = [&](const RECT &r, const uint8_t *rgb) {
    HBRUSH brush = ::CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2]));
    ::FillRect(item->hDC, &r, brush);
    ::DeleteObject(brush);
  };
  fill(left, shown.ambient);
  fill(right, shown.diffuse);
}

// Checking the box takes the value from the slider's position; clearing it sends -1. The
// exponential is never negative, so a slider value cannot be mistaken for off.
void CDlgViewerEnvironment::OnThirdOn()
{
  if (!_viewer) return;
  if (::IsDlgButtonChecked(_hWnd, IDC_VENV_THIRD_ON) == BST_CHECKED)
    _values.third = std::exp(float(TrackPos(IDC_VENV_THIRD)) / 1000.0f);
  else
    _values.third = -1.0f;
  _viewer->SetEnvironmentFloat(ItemThird, _values.third);
}

void CDlgViewerEnvironment::TakeEdit(int editId, int barId, EnvironmentItem item)
{
  // Only what the user types counts; the refresh writes the edits too.
  if (!_viewer || !HasFocus(editId)) return;
  char text[51] = {};
  ::GetDlgItemTextA(_hWnd, editId, text, sizeof text);
  int n = 0;
  // Text that is not yet a number, such as a lone minus sign while typing, changes neither the
  // viewer nor the slider.
  if (!ParseIntField(text, n)) return;
  // Uses the same scales as the sliders: 250 in the overcast or fog edit means 0.25, and -5000 in
  // the third means exp(-5).
  float value = item == ItemThird ? std::exp(float(n) * 0.001f) : float(n) * 0.001f;
  (item == ItemOvercast ? _values.overcast : item == ItemFog ? _values.fog : _values.third) = value;
  _viewer->SetEnvironmentFloat(item, value);
  ::SendDlgItemMessageA(_hWnd, barId, TBM_SETPOS, TRUE, n);
}

void CDlgViewerEnvironment::OnOvercastEdit() { TakeEdit(IDC_VENV_OVERCAST_EDIT, IDC_VENV_OVERCAST, ItemOvercast); }

void CDlgViewerEnvironment::OnFogEdit() { TakeEdit(IDC_VENV_FOG_EDIT, IDC_VENV_FOG, ItemFog); }

void CDlgViewerEnvironment::OnThirdEdit() { TakeEdit(IDC_VENV_THIRD_EDIT, IDC_VENV_THIRD, ItemThird); }

CString CDlgViewerEnvironment::PresetName() const
{
  char text[256] = {};
  ::GetDlgItemTextA(_hWnd, IDC_VENV_PRESETS, text, sizeof text);
  return CString(text);
}

// Sends a stored preset to the viewer and does nothing for an empty or unknown name, so it can be
// called on each keystroke. The controls are not updated here; they follow at the next timer tick.
void CDlgViewerEnvironment::ApplyPreset(const char *name)
{
  std::vector<uint8_t> bytes;
  // A value of another size is no preset of ours: it is left alone.
  if (!_viewer || !*name || !theApp.GetProfileBinary(PresetSection, name, bytes) || bytes.size() != PresetSize)
    return;
  // The held time is released so that the next Refresh takes the time the viewer then reports, and
  // does not force the old one back over the preset.
  if (_viewer->SetEnvironment(UnpackPreset(bytes.data())) == Ok) _values.timeOfDay = 0;
}

void CDlgViewerEnvironment::OnPresetChosen()
{
  int index = int(::SendDlgItemMessageA(_hWnd, IDC_VENV_PRESETS, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  // The name is read from the list because the combo box's edit still shows the previous text when
  // CBN_SELCHANGE arrives. Names that would not fit the buffer are passed over.
  char name[256] = {};
  if (::SendDlgItemMessageA(_hWnd, IDC_VENV_PRESETS, CB_GETLBTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof name)) return;
  ::SendDlgItemMessageA(_hWnd, IDC_VENV_PRESETS, CB_GETLBTEXT, WPARAM(index), LPARAM(name));
  ApplyPreset(name);
}

// Runs at every change of the typed text, so a preset is applied as soon as the text equals its
// stored name.
void CDlgViewerEnvironment::OnPresetTyped() { ApplyPreset(PresetName()); }

// Rebuilds the list from the binary values of the preset section. Resetting the combo box also
// clears its edit, so a caller that wants to keep the name must set it again, as OnSavePreset
// does.
void CDlgViewerEnvironment::FillPresets()
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_VENV_PRESETS);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (HKEY key = theApp._profile.GetSectionKey(PresetSection))
  {
    char name[256];
    for (DWORD i = 0;; ++i)
    {
      // The call overwrites length with the size of the name it found, so the full buffer size
      // must be given again on each round.
      DWORD length = sizeof name, type = 0;
      LONG status = ::RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      // Nameless values, values of other types and names too long for the buffer are skipped, and
      // the enumeration goes on with the next index.
      if (status == ERROR_SUCCESS && type == REG_BINARY && length > 0)
        ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name));
    }
    ::RegCloseKey(key);
  }
  // With no presets stored, a name is proposed so that Save works at once.
  if (::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 0) ::SetWindowTextA(combo, "Startup");
}

void CDlgViewerEnvironment::OnSavePreset()
{
  CString name = PresetName();
  if (name.IsEmpty())
  {
    ShowMessageBox("You must specify name of new preset.", MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    return;
  }
  uint8_t bytes[PresetSize];
  // Saves the values the dialog holds, including the held time, and not a fresh reading from the
  // viewer.
  PackPreset(bytes, _values);
  theApp.WriteProfileBinary(PresetSection, name, bytes, PresetSize);
  FillPresets();
  ::SetDlgItemTextA(_hWnd, IDC_VENV_PRESETS, name);
}

void CDlgViewerEnvironment::OnDeletePreset()
{
  CString name = PresetName();
  // The empty name is tested first, so the question is asked only when there is a name to delete.
  if (name.IsEmpty() ||
      ShowMessageBox("Do you wish to delete selected preset?", MB_YESNO | MB_ICONQUESTION, nullptr, _hWnd) != IDYES)
    return;
  theApp.WriteProfileString(PresetSection, name, nullptr);
  FillPresets();
}
