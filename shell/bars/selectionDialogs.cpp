// The name editor and the selection chooser of the named selections.
// The model's headers first: they must come before the Windows headers.
#include "model/lodObject.hpp"

#include "shell/bars/selectionDialogs.hpp"

#include "shell/res/resource.h"

#include "classlib/application.hpp"

#include <set>
#include <string>

// Fills two modal dialogs with the names of named selections and hands the picked or typed name
// back in _name. The caller sets the input fields before DoModal, OnInitDialog reads them while
// the window is being set up, and OnOK writes _name just before it ends the dialog with IDOK. The
// name editor gathers names from the other levels of the model and fits its combo box to its
// window, while the chooser lists a single level and keeps OK disabled until an item is selected.
VX_MESSAGES(CSelectionNameDlg, CDialog,
  Msg::Control(CBN_DBLCLK, IDC_SELECTION_NAME, &CSelectionNameDlg::OnListDoubleClick))

CSelectionNameDlg::CSelectionNameDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CSelectionNameDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(_hWnd, IDC_SELECTION_NAME);
  // A name that occurs on several levels is offered once: insert reports false for a repeat.
  std::set<std::string> offered;
  if (_model)
    for (int32_t i = 0; i < _model->NLevels(); ++i)
    {
      const ObjectData *level = _model->Level(i);
      if (level == _level || !(_model->Resolution(i) < 999))
        continue;
      for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
        if (const char *name = level->NamedSelName(slot); name && offered.insert(name).second)
          ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name));
    }
  ::SetWindowTextA(combo, _name);
  // The main window stays usable: a click there ends the editor.
  if (CWinApp *app = GetApp(); app && app->_mainWnd)
    app->_mainWnd->EnableWindow(TRUE);
  SetCancelOnDeactivate(true);
  ::SetWindowPos(_hWnd, nullptr, _position.x, _position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT rect;
  ::GetWindowRect(_hWnd, &rect);
  // Cuts the window to the monitor's work area and fits the combo to what remains. A rectangle on
  // no monitor gives null and keeps its size and place.
  if (HMONITOR monitor = ::MonitorFromRect(&rect, MONITOR_DEFAULTTONULL))
  {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ::GetMonitorInfoA(monitor, &info);
    RECT clipped;
    ::IntersectRect(&clipped, &rect, &info.rcWork);
    ::SetWindowPos(_hWnd, nullptr, clipped.left, clipped.top, clipped.right - clipped.left,
                   clipped.bottom - clipped.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    ::GetClientRect(_hWnd, &client);
    ::SetWindowPos(combo, nullptr, 0, 0, client.right, client.bottom + 120, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SetFocus(combo);
  ::SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  // FALSE keeps the focus set above; TRUE would let the dialog manager set it to its default
  // control.
  return FALSE;
}

void CSelectionNameDlg::OnOK()
{
  char text[512] = {};
  ::GetDlgItemTextA(_hWnd, IDC_SELECTION_NAME, text, sizeof text);
  _name = text;
  EndDialog(IDOK);
}

void CSelectionNameDlg::OnListDoubleClick() { OnOK(); }

VX_MESSAGES(CSelectSelectionDlg, CDialog,
  Msg::Control(LBN_SELCHANGE, IDC_SELECT_SELECTION_LIST, &CSelectSelectionDlg::OnSelectionChange),
  Msg::Control(LBN_DBLCLK, IDC_SELECT_SELECTION_LIST, &CSelectSelectionDlg::OnOK))

CSelectSelectionDlg::CSelectSelectionDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CSelectSelectionDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(_hWnd, IDC_SELECT_SELECTION_LIST);
  if (_level)
    for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
      if (const char *name = _level->NamedSelName(slot))
        ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name));
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), FALSE);
  return TRUE;
}

void CSelectSelectionDlg::OnSelectionChange()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_SELECT_SELECTION_LIST);
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), ::SendMessageA(list, LB_GETCURSEL, 0, 0) >= 0);
}

// A double-click in the list ends here too, so the selection is checked again; without one the
// dialog stays open.
void CSelectSelectionDlg::OnOK()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_SELECT_SELECTION_LIST);
  int chosen = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (chosen < 0)
    return;
  char text[512] = {};
  // The length leaves out the terminating null, so up to 511 characters fit; a longer name is not
  // copied and _name comes out empty.
  if (::SendMessageA(list, LB_GETTEXTLEN, WPARAM(chosen), 0) < LRESULT(sizeof text))
    ::SendMessageA(list, LB_GETTEXT, WPARAM(chosen), LPARAM(text));
  _name = text;
  EndDialog(IDOK);
}
