// Dialogs: modal and modeless running, the OK and Cancel defaults, placement, self-cancel
// on deactivation and the anchored layout of resizable dialogs.
#include "classlib/dialog.hpp"

#include <algorithm>

#include "classlib/dataExchange.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/thread.hpp"

namespace
{
// The window a modal dialog belongs to: the top-level window of the parent given, else
// the active window of the thread, else the thread's main window; disabled windows and
// hidden ones do not own a dialog.
HWND ModalOwner(HWND parent)
{
  // The parent given may be a child such as a control, and only a top-level window can own a
  // dialog, hence GA_ROOT.
  HWND owner = parent ? ::GetAncestor(parent, GA_ROOT) : ::GetActiveWindow();
  // A visible main window replaces a null or hidden candidate; without one the candidate is
  // returned as it is, so the result may still be null.
  if (!owner || !::IsWindowVisible(owner))
  {
    CWinThread *thread = CWinThread::GetCurrent();
    HWND main = thread && thread->_mainWnd ? thread->_mainWnd->_hWnd : nullptr;
    if (main && ::IsWindowVisible(main))
      owner = main;
  }
  return owner;
}

// Centres the dialog over its owner (over the screen's work area without a visible one),
// kept on the work area of the owner's monitor.
void CentreOverOwner(HWND dialog)
{
  RECT window;
  ::GetWindowRect(dialog, &window);
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT area = monitor.rcWork;
  // The work area stands in for the owner's rectangle when the owner is absent, hidden or
  // minimised, since a minimised window's rectangle doesn't show where the user last saw it.
  RECT over = area;
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
    ::GetWindowRect(owner, &over);
  int width = window.right - window.left, height = window.bottom - window.top;
  // An owner spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
  int x = over.left + ((over.right - over.left) - width) / 2;
  int y = over.top + ((over.bottom - over.top) - height) / 2;
  // The lower bound is applied last, so a dialog larger than the work area keeps its left and top
  // edges, and with them its caption, on screen. In an area from 0 to 1920, a width of 300 turns x
  // = 1800 into 1620.
  x = std::max(int(area.left), std::min(x, int(area.right) - width));
  y = std::max(int(area.top), std::min(y, int(area.bottom) - height));
  ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

VX_MESSAGES(CDialog, CWnd, MessageEntry{})

CDialog::CDialog(UINT templateId, CWnd *parent) : _parent(parent), _templateId(templateId) {}

CDialog::CDialog(const DLGTEMPLATE *memoryTemplate, UINT answerId, CWnd *parent)
  : _parent(parent), _templateId(answerId), _memoryTemplate(memoryTemplate)
{
}

INT_PTR CDialog::DoModal()
{
  if (GScriptedAnswers)
  {
    INT_PTR answer = 0;
    if (GScriptedAnswers->TakeDialog(_templateId, answer))
      return answer;
    if (!GScriptedAnswers->_showUnscriptedDialogs)
      return 0;
  }
  HWND parent = ModalOwner(_parent ? _parent->_hWnd : nullptr);
  // Set before RunDialog, because WM_INITDIALOG and EndDialog read the flag while the dialog is
  // still running.
  _modal = true;
  _ending = false;
  INT_PTR result = RunDialog(_memoryTemplate ? nullptr : MAKEINTRESOURCEA(_templateId), _memoryTemplate, parent, true);
  _modal = false;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd *parent)
{
  _templateId = templateId;
  // DoModal prefers a memory template over the id, so an old one must not outlive the switch to a
  // resource.
  _memoryTemplate = nullptr;
  _parent = parent;
  _modal = false;
  _ending = false;
  return RunDialog(MAKEINTRESOURCEA(templateId), nullptr, parent ? parent->_hWnd : nullptr, false) != 0;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE *memoryTemplate, CWnd *parent)
{
  _memoryTemplate = memoryTemplate;
  _parent = parent;
  _modal = false;
  _ending = false;
  return RunDialog(nullptr, memoryTemplate, parent ? parent->_hWnd : nullptr, false) != 0;
}

void CDialog::EndDialog(INT_PTR result)
{
  if (!_hWnd)
    return;
  // Set before the window closes: closing deactivates it, and WM_ACTIVATE must not then post a
  // cancel.
  _ending = true;
  if (_modal)
    ::EndDialog(_hWnd, result);
  else
    DestroyWindow();
}

BOOL CDialog::UpdateData(BOOL save)
{
  CDataExchange dx(this, save != FALSE);
  DoDataExchange(&dx);
  return !dx._failed;
}

void CDialog::DoDataExchange(CDataExchange *) {}

void CDialog::SetInitialPosition(int x, int y)
{
  _position = {x, y};
  _hasPosition = true;
  if (_hWnd)
    ::SetWindowPos(_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::AddAnchor(int controlId, UINT anchor)
{
  Anchored entry{controlId, anchor, {}};
  // Before the window exists the start rectangle stays empty and WM_INITDIALOG measures it. An
  // anchor added later, for example in OnInitDialog, comes after that loop and is measured here.
  if (_hWnd)
  {
    HWND control = ::GetDlgItem(_hWnd, controlId);
    ::GetWindowRect(control, &entry.start);
    ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&entry.start), 2);
  }
  _anchors.push_back(entry);
}

BOOL CDialog::OnInitDialog()
{
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK()
{
  // A field that fails the exchange keeps the dialog open.
  if (UpdateData(TRUE))
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // The message map goes first, so a derived dialog's own handler for IDOK or IDCANCEL replaces
  // the defaults below.
  if (CWnd::OnCommand(wParam, lParam))
    return TRUE;
  UINT code = HIWORD(wParam);
  // Lets through button clicks, and commands without a control (lParam 0) from a menu (code 0) or
  // an accelerator (code 1). Other notifications, such as EN_CHANGE from an edit control whose id
  // equals IDOK, must not close the dialog.
  if (code != BN_CLICKED && !(lParam == 0 && code <= 1))
    return FALSE;
  switch (LOWORD(wParam))
  {
  case IDOK:
    OnOK();
    return TRUE;
  case IDCANCEL:
    OnCancel();
    return TRUE;
  default:
    return FALSE;
  }
}

void CDialog::LayOut(int cx, int cy)
{
  // The start size is zero until WM_INITDIALOG records it, so a WM_SIZE sent during creation moves
  // nothing.
  if (_anchors.empty() || _startClient.cx == 0)
    return;
  // Measured from the start size, not the previous one, so repeated sizing adds up no drift. From
  // 400 to 500 wide dx is 100: a control at 300 to 380 goes to 400 to 480 with kMoveX, or to 300
  // to 480 with kGrowX.
  int dx = cx - _startClient.cx;
  int dy = cy - _startClient.cy;
  // All controls move in one step, so none is drawn over another half-way.
  HDWP positions = ::BeginDeferWindowPos(int(_anchors.size()));
  for (const Anchored &entry : _anchors)
  {
    HWND control = ::GetDlgItem(_hWnd, entry.id);
    if (!control || !positions)
      continue;
    RECT r = entry.start;
    if (entry.anchor & kMoveX)
      ::OffsetRect(&r, dx, 0);
    if (entry.anchor & kMoveY)
      ::OffsetRect(&r, 0, dy);
    if (entry.anchor & kGrowX)
      r.right += dx;
    if (entry.anchor & kGrowY)
      r.bottom += dy;
    // The handle returned may differ from the one passed in and must replace it. Null means the
    // batch failed: the remaining controls are skipped and EndDeferWindowPos is not called.
    positions = ::DeferWindowPos(positions, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (positions)
    ::EndDeferWindowPos(positions);
  ::InvalidateRect(_hWnd, nullptr, TRUE);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  switch (message)
  {
  case WM_INITDIALOG:
  {
    // A modal dialog opens over the window it belongs to, unless the caller placed it;
    // OnInitDialog may still place it elsewhere.
    if (_hasPosition)
      ::SetWindowPos(_hWnd, nullptr, _position.x, _position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else if (_modal && !(::GetWindowLongPtrA(_hWnd, GWL_STYLE) & WS_CHILD))
      CentreOverOwner(_hWnd);
    RECT client;
    ::GetClientRect(_hWnd, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its size.
    _startClient = {client.right, client.bottom};
    for (Anchored &entry : _anchors)
    {
      ::GetWindowRect(::GetDlgItem(_hWnd, entry.id), &entry.start);
      ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&entry.start), 2);
    }
    // A minimum the caller set in either direction is kept. The default is the whole window with
    // its frame, because ptMinTrackSize limits the window and not its client area.
    if (!_anchors.empty() && _minSize.cx == 0 && _minSize.cy == 0)
    {
      RECT window;
      ::GetWindowRect(_hWnd, &window);
      _minSize = {window.right - window.left, window.bottom - window.top};
    }
    *result = OnInitDialog();
    return TRUE;
  }
  case WM_GETMINMAXINFO:
    if (_minSize.cx || _minSize.cy)
    {
      auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
      info->ptMinTrackSize = {_minSize.cx, _minSize.cy};
      *result = 0;
      return TRUE;
    }
    break;
  case WM_SIZE:
    // A minimised window has no useful client size, and laying out for it would collapse the
    // growing controls.
    if (wParam != SIZE_MINIMIZED)
      LayOut(short(LOWORD(lParam)), short(HIWORD(lParam)));
    break;
  case WM_ACTIVATE:
    // Posted, not called: the window taking the activation is still being switched to.
    if (_cancelOnDeactivate && LOWORD(wParam) == WA_INACTIVE && !_ending)
      PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    break;
  default:
    break;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
