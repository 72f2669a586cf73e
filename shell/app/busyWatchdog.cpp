// The busy watchdog thread and its progress window.
#include "shell/app/busyWatchdog.hpp"

#include "shell/res/resource.h"

#include "classlib/thread.hpp"
#include "base/Strings/cString.hpp"

#include <cmath>

VX_MESSAGES(DlgInProgress, CDialog,
  Msg::Command(IDC_PROGRESS_STOP, &DlgInProgress::OnStop),
  Msg::Timer(&DlgInProgress::OnTimer),
  Msg::DrawItem(&DlgInProgress::OnDrawItem))

namespace
{
constexpr UINT_PTR RefreshTimer = 1;

COLORREF Blend(COLORREF base, COLORREF wave, int t)
{
  auto channel = [t](int b, int w) { return b + (w - b) * t / 255; };
  return RGB(channel(GetRValue(base), GetRValue(wave)), channel(GetGValue(base), GetGValue(wave)),
             channel(GetBValue(base), GetBValue(wave)));
}
} // namespace

BOOL DlgInProgress::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The window belongs to the watchdog thread, whose pump the timer also wakes; the
  // system's timer, since no test clock drives this thread.
  ::SetTimer(_hWnd, RefreshTimer, 100, nullptr);
  return TRUE;
}

void DlgInProgress::SetProgress(float progress)
{
  if (std::fabs(progress - _shownProgress) > 0.01f)
  {
    ::InvalidateRect(::GetDlgItem(_hWnd, IDC_PROGRESS_BAR), nullptr, FALSE);
    _shownProgress = progress;
  }
  _noProgress = false;
  _progress = progress;
}

void DlgInProgress::SetText(const char *text) { ::SetDlgItemTextA(_hWnd, IDC_PROGRESS_MESSAGE, text); }

bool DlgInProgress::IsStopRequested()
{
  if (!_stopOffered)
  {
    ::EnableWindow(::GetDlgItem(_hWnd, IDC_PROGRESS_STOP), TRUE);
    _stopOffered = true;
    return false;
  }
  return _stopPressed;
}

void DlgInProgress::WithdrawStop()
{
  if (!_stopOffered)
    return;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_PROGRESS_STOP), FALSE);
  _stopOffered = false;
  // A press answered by the operation, or made once it could no longer stop, is over; a
  // later part that allows stopping offers Stop afresh.
  _stopPressed = false;
}

void DlgInProgress::PumpMessages()
{
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
  {
    if (msg.message == WM_QUIT)
    {
      // Not this thread's to end: put it back for whoever runs the loop.
      ::PostQuitMessage(int(msg.wParam));
      return;
    }
    if (::IsDialogMessageA(_hWnd, &msg))
      continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  ::WaitMessage();
}

void DlgInProgress::KeepAboveFrame()
{
  if (!_frame || !::IsWindowVisible(_frame))
    return;
  // Above the frame already when the frame is found below the window.
  bool above = false;
  for (HWND below = ::GetWindow(_hWnd, GW_HWNDNEXT); below && !above; below = ::GetWindow(below, GW_HWNDNEXT))
    above = below == _frame;
  const bool frameActive = ::GetForegroundWindow() == _frame;
  if (above && !frameActive)
    return;
  // Straight over the frame: under the window that stands above the frame, or at the top
  // when only topmost windows do. While the frame is the active window the window goes to
  // the top on every tick, even when it already stands above the frame: the display may
  // carry out the frame's last raise later than the window's own.
  HWND after = frameActive ? nullptr : ::GetWindow(_frame, GW_HWNDPREV);
  if (after && (::GetWindowLongA(after, GWL_EXSTYLE) & WS_EX_TOPMOST))
    after = nullptr;
  ::SetWindowPos(_hWnd, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void DlgInProgress::OnStop()
{
  _stopPressed = true;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_PROGRESS_STOP), FALSE);
}

void DlgInProgress::OnCancel() { OnStop(); }

void DlgInProgress::OnTimer(UINT_PTR id)
{
  if (id != RefreshTimer)
    return;
  KeepAboveFrame();
  int32_t seconds = 0;
  if (!_noProgress && _estimate.Update(_progress, uint32_t(::GetMessageTime()), seconds))
  {
    uint32_t stringId;
    int32_t value;
    RemainingTimeEstimate::TextFor(seconds, stringId, value);
    CString format, text;
    format.LoadString(stringId);
    text.Format(format, value);
    ::SetDlgItemTextA(_hWnd, IDC_PROGRESS_REMAINING, text);
  }
  ::InvalidateRect(::GetDlgItem(_hWnd, IDC_PROGRESS_BAR), nullptr, FALSE);
}

void DlgInProgress::OnDrawItem(int id, DRAWITEMSTRUCT *item)
{
  if (id != IDC_PROGRESS_BAR)
    return;
  HDC dc = item->hDC;
  RECT rect = item->rcItem;
  ::DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
  ::InflateRect(&rect, -2, -2);
  int width = rect.right - rect.left;
  if (width <= 0)
    return;
  COLORREF base = _noProgress ? ::GetSysColor(COLOR_BTNFACE) : ::GetSysColor(COLOR_HIGHLIGHT);
  COLORREF wave = _noProgress ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW);
  float fraction = _noProgress ? 1.0f : std::fmin(std::fmax(_progress, 0.0f), 1.0f);
  int filled = int(std::lround(double(width) * fraction));
  double tick = double(::GetTickCount()) / 5000.0;
  int cells = width / 8 > 0 ? width / 8 : 1;
  for (int n = 0; n <= filled / 8; ++n)
  {
    int left = rect.left + 8 * n;
    int blockWidth = 5;
    if (n == filled / 8)
    {
      if (filled % 8 == 0)
        break;
      if (filled % 8 < 5)
        blockWidth = filled % 8;
    }
    double s = std::sin(2.0 * 3.14159265358979323846 * (double(n) / cells + tick));
    int t = int(255.0 * std::pow(s, 8));
    HBRUSH brush = ::CreateSolidBrush(Blend(base, wave, t));
    RECT block = {left, rect.top, left + blockWidth, rect.bottom};
    ::FillRect(dc, &block, brush);
    ::DeleteObject(brush);
    // The gap behind the block shows the button face.
    RECT gap = {left + blockWidth, rect.top, left + 8 < rect.left + filled ? left + 8 : rect.left + filled, rect.bottom};
    if (gap.right > gap.left)
      ::FillRect(dc, &gap, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  RECT rest = {rect.left + filled, rect.top, rect.right, rect.bottom};
  if (rest.right > rest.left)
    ::FillRect(dc, &rest, ::GetSysColorBrush(COLOR_BTNFACE));
}

bool BusyWatchdog::Start(HWND mainWindow, const std::atomic<int32_t> *activity, VxProgressBarFunctions *progress)
{
  _mainWindow = mainWindow;
  _activity = activity;
  _progress = progress;
  _stop = false;
  _ended = false;
  // In force before the thread runs: an operation begun right after start-up (the viewer
  // start posted at creation) links its bar here, not into the default object the window
  // never reads.
  SetProgressFunctions(_progress);
  _wake = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  _thread = BeginThread(&BusyWatchdog::Run, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!_thread)
    return false;
  _thread->_autoDelete = false;
  _thread->ResumeThread();
  return true;
}

void BusyWatchdog::Stop()
{
  _stop = true;
  if (_wake)
    ::SetEvent(_wake);
  if (_thread)
  {
    while (!_ended.load())
      ::WaitForSingleObject(_thread->_thread, 1000);
    ::WaitForSingleObject(_thread->_thread, INFINITE);
    delete _thread;
    _thread = nullptr;
  }
  if (_wake)
    ::CloseHandle(_wake);
  _wake = nullptr;
}

unsigned BusyWatchdog::Run(void *self)
{
  auto *watchdog = static_cast<BusyWatchdog *>(self);
  watchdog->Watch();
  watchdog->_ended = true;
  return 0;
}

void BusyWatchdog::Watch()
{
  int32_t seen = _activity->load();
  while (!_stop.load())
  {
    // The period's sleep; a stop request ends it at once, so shutdown does not wait.
    ::WaitForSingleObject(_wake, PeriodMs);
    if (_stop.load())
      break;
    if (_activity->load() == seen)
    {
      DlgInProgress window;
      window._frame = _mainWindow;
      if (window.Create(DlgInProgress::TemplateId, nullptr))
      {
        RECT main, own;
        if (!::GetWindowRect(_mainWindow, &main))
          ::GetWindowRect(::GetDesktopWindow(), &main);
        ::GetWindowRect(window._hWnd, &own);
        int x = main.left + ((main.right - main.left) - (own.right - own.left)) / 2;
        int y = main.top + ((main.bottom - main.top) - (own.bottom - own.top)) / 3;
        ::SetWindowPos(window._hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ::SetWindowPos(window._hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        _shownProgress = NoPassYet;
        _shown = window._hWnd;
        ++_showCount;
        while (_activity->load() == seen && !_stop.load())
        {
          window.PumpMessages();
          _progress->Lock();
          int32_t shown = IdleAnimation;
          if (!_progress->FirstBar())
          {
            window._noProgress = true;
          }
          else
          {
            shown = _progress->ProgressThousandths();
            window.SetProgress(float(shown) * 0.001f);
          }
          // Stop stays offered only while the operation may still be stopped: the
          // permission ends before the part that must run to its end.
          if (_progress->FirstBar() && _progress->_stopAllowed)
          {
            if (window.IsStopRequested())
              _progress->RequestStop();
          }
          else
            window.WithdrawStop();
          if (_progress->_messageChanged)
          {
            window.SetText(_progress->_message.c_str());
            _progress->_messageChanged = false;
          }
          _progress->Unlock();
          _shownProgress = shown;
          ++_passes;
        }
        _shown = nullptr;
        window.DestroyWindow();
        CWnd::DeleteTempMap();
      }
    }
    seen = _activity->load();
    _progress->Lock();
    if (!_progress->FirstBar())
    {
      _progress->_message.clear();
      _progress->_messageChanged = false;
    }
    _progress->Unlock();
  }
}
