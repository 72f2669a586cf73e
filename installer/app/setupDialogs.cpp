// The disc prompt and the result dialog.
#include "installer/app/setupDialogs.hpp"

#include "classlib/dataExchange.hpp"
#include "installer/app/res/setupResource.h"
#include "installer/app/setupWindowText.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupUi.hpp"

// The disc prompt.

VX_MESSAGES(CInsertCdRomDlg, CDialog,
  Msg::Timer(&CInsertCdRomDlg::OnTimer),
  Msg::Destroy(&CInsertCdRomDlg::OnDestroy))

CInsertCdRomDlg::CInsertCdRomDlg(CSetupObject &setup, const CCdRom &disc, WString &root, CWnd *parent)
  : CDialog(IDD_SETUP_INSERT_CDROM, parent), _setup(setup), _disc(disc), _root(root)
{
  SetWide();
  _message.SetWide();
}

BOOL CInsertCdRomDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // The poll starts with the window, before its initialisation; the first look at the
  // drives is 2 s after the prompt opened.
  if (message == WM_INITDIALOG) _timerId = SetTimer(1, kPollPeriodMs);
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CInsertCdRomDlg::DoDataExchange(CDataExchange *dx) { DDX_Control(dx, IDC_INSERT_CDROM_TEXT, _message); }

BOOL CInsertCdRomDlg::OnInitDialog()
{
  // Must come first: the lines below need _message bound to its control by DoDataExchange.
  CDialog::OnInitDialog();
  // Runs before the label is added, so a "$" or "%0" within a volume label is not taken for a
  // placeholder.
  LocalizeWindowTexts(_hWnd);
  // The localised sentence, then the disc's label in quotes and a full stop.
  const std::wstring text = _message.GetWindowTextWide() + L" \"" + WideOf(_disc._volumeLabel) + L"\".";
  // For example, the sentence Insert the disc and the label GAME1 give: Insert the disc "GAME1".
  _message.SetWindowText(text.c_str());
  return TRUE;
}

void CInsertCdRomDlg::OnTimer(UINT_PTR)
{
  Default();
  // Until the disc is found the prompt stays open and the next tick looks again.
  if (FindCdDrive(_disc, _setup._testVolumeLabel, _root)) EndDialog(IDOK);
}

void CInsertCdRomDlg::OnDestroy()
{
  // Zero means that no timer was started or that it is already stopped.
  if (_timerId) KillTimer(_timerId);
  _timerId = 0;
}

// The result dialog.

namespace
{
// The position in this table ties a box to the finish action of the same index; the ids do not run
// in order, so they cannot be computed from it.
const int kActionBoxes[CSetupObject::MaxFinishActions] = {
  IDC_RESULT_ACTION0, IDC_RESULT_ACTION1, IDC_RESULT_ACTION2, IDC_RESULT_ACTION3, IDC_RESULT_ACTION4,
  IDC_RESULT_ACTION5, IDC_RESULT_ACTION6, IDC_RESULT_ACTION7, IDC_RESULT_ACTION8, IDC_RESULT_ACTION9};

// Pixels between the last shown box (or the message) and the OK button, and below it.
constexpr int kGap = 7;
} // namespace

CResultOK::CResultOK(CSetupObject &setup) : CDialog(IDD_SETUP_RESULT_OK), _setup(setup) { SetWide(); }

// The index is not checked: it must be below MaxFinishActions.
int CResultOK::ActionBoxId(size_t index) { return kActionBoxes[index]; }

BOOL CResultOK::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Done before the boxes get their labels, so the script's labels are not searched for
  // placeholders.
  LocalizeWindowTexts(_hWnd);
  // Every box starts hidden and unticked, so one that gets no action reads as 0 in OnOK.
  for (int id : kActionBoxes)
  {
    HWND box = ::GetDlgItem(_hWnd, id);
    ::SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    ::ShowWindow(box, SW_HIDE);
    ::EnableWindow(box, FALSE);
  }
  // GetWindowRect gives screen coordinates; the rectangle is mapped as two points into the
  // dialog's client area, where MoveWindow places its controls.
  auto bottomOf = [this](int id) -> int {
    RECT rect = {};
    ::GetWindowRect(::GetDlgItem(_hWnd, id), &rect);
    ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&rect), 2);
    return int(rect.bottom);
  };
  // With no box shown, OK follows the message directly.
  int lastBottom = bottomOf(IDC_RESULT_MESSAGE);
  // The second bound keeps i inside kActionBoxes when there are more actions than boxes.
  for (size_t i = 0; i < _setup._finishActions.size() && i < CSetupObject::MaxFinishActions; ++i)
  {
    const WString &line = _setup._finishActions[i];
    const SetupFinishAction action = SetupFinishAction::Parse(line);
    // A skipped action keeps its index: if only 0 and 2 are shown, box 2 stays at its template
    // position and the place of box 1 is left blank.
    if (line.size() <= 6 || !action.shown) continue;
    HWND box = ::GetDlgItem(_hWnd, kActionBoxes[i]);
    ::SetWindowTextW(box, WideOf(action.label));
    ::SendMessageW(box, BM_SETCHECK, action.ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    ::ShowWindow(box, SW_SHOW);
    ::EnableWindow(box, TRUE);
    // The maximum makes the result independent of the order in which the template places the
    // boxes.
    lastBottom = std::max(lastBottom, bottomOf(kActionBoxes[i]));
  }
  // OK goes below the last box shown and the dialog ends below OK.
  HWND ok = ::GetDlgItem(_hWnd, IDOK);
  RECT button = {};
  ::GetWindowRect(ok, &button);
  ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&button), 2);
  const int top = lastBottom + kGap, height = button.bottom - button.top;
  ::MoveWindow(ok, button.left, top, button.right - button.left, height, TRUE);
  RECT window = {}, client = {};
  ::GetWindowRect(_hWnd, &window);
  ::GetClientRect(_hWnd, &client);
  // Title bar and borders, since SetWindowPos takes the outer height. With lastBottom 200, a
  // button 23 high and a frame of 30, OK starts at 207 and the window becomes 207 + 23 + 7 + 30 =
  // 267 high.
  const int frame = (window.bottom - window.top) - client.bottom;
  ::SetWindowPos(_hWnd, nullptr, 0, 0, window.right - window.left, top + height + kGap + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CResultOK::OnOK()
{
  // Ticks are stored under the action's own index, skipped actions included; actions beyond the
  // last box get no entry written.
  for (size_t i = 0; i < _setup._finishActions.size() && i < CSetupObject::MaxFinishActions; ++i)
    _setup._finishActionChecked[i] = ::IsDlgButtonChecked(_hWnd, kActionBoxes[i]) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}
