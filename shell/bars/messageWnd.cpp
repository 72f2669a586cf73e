// The transient message window: its text, its timing and its sliding height.
#include "shell/bars/messageWnd.hpp"

#include "shell/res/resource.h"

#include "classlib/testSeams.hpp"

#include <algorithm>

// Runs a dialog whose height follows a clock. ShowMessage makes the window if needed and restarts
// the timing; each tick then asks HeightAt for the height, until -1 ends the run and destroys the
// window.
VX_MESSAGES(CMessageWnd, CDialog, Msg::Timer(&CMessageWnd::OnTimer))

CMessageWnd::CMessageWnd() : CDialog(IDD_MESSAGE) {}

CMessageWnd::~CMessageWnd() = default;

int32_t CMessageWnd::HeightAt(int32_t elapsed, int32_t duration, int32_t fullHeight)
{
  // The nearer end of the run decides, so opening and closing mirror each other. With duration
  // 5000 and full height 100, 250 ms gives 50 and 4900 ms gives 20; at 5000 it is 0, after that
  // -1.
  int32_t shown = std::min(elapsed, duration - elapsed);
  if (shown < 0)
    return -1;
  shown = std::min<int32_t>(shown, SlideMs);
  return int32_t(int64_t(shown) * fullHeight / SlideMs);
}

void CMessageWnd::ShowMessage(const char *text)
{
  _text = text ? text : "";
  if (!_hWnd && !Create(IDD_MESSAGE, nullptr))
    return;
  ::SetDlgItemTextA(_hWnd, IDC_MESSAGE_TEXT, _text.c_str());
  Restart();
}

void CMessageWnd::Restart()
{
  _start = GTimerClock->GetTickCount();
  _duration = DurationMs;
}

BOOL CMessageWnd::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Its title names it; it has no caption bar to show it.
  SetWindowText("Message");
  SetTimer(AnimationTimer, 10);
  Restart();
  // The template's size must be read before the window is collapsed to height 0, as every later
  // height is scaled from it.
  RECT window;
  GetWindowRect(&window);
  _fullWidth = window.right - window.left;
  _fullHeight = window.bottom - window.top;
  ::SetWindowPos(_hWnd, nullptr, 0, 0, _fullWidth, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(_hWnd, SW_SHOWNOACTIVATE);
  return FALSE;
}

void CMessageWnd::OnCancel()
{
  KillTimer(AnimationTimer);
  CDialog::OnCancel();
}

void CMessageWnd::OnTimer(UINT_PTR id)
{
  if (id != AnimationTimer)
    return;
  // The difference stays right when the tick count wraps past 32 bits.
  int32_t elapsed = int32_t(GTimerClock->GetTickCount() - _start);
  int32_t height = HeightAt(elapsed, int32_t(_duration), _fullHeight);
  if (height < 0)
  {
    KillTimer(AnimationTimer);
    DestroyWindow();
    return;
  }
  ::SetWindowPos(_hWnd, nullptr, 0, 0, _fullWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
