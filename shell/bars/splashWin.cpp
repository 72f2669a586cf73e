// The splash window: its picture, its place and its painting.
#include "shell/bars/splashWin.hpp"

#include "shell/res/resource.h"

#include "classlib/dc.hpp"
#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"

// Shows a start-up picture in a popup window of its own. Create picks the picture from the clock,
// loads it, sizes the window from it and forces the first paint; OnPaint copies the same bitmap
// again whenever Windows asks. The object owns the bitmap until it is destroyed or loads another.
VX_MESSAGES(CSplashWin, CWnd, Msg::Paint(&CSplashWin::OnPaint))

CSplashWin::~CSplashWin()
{
  if (_bitmap)
    ::DeleteObject(_bitmap);
}

bool CSplashWin::Create()
{
  if (_hWnd)
    return true;
  _picture = PictureFor(GTimerClock->GetTickCount());
  if (_bitmap)
    ::DeleteObject(_bitmap);
  _bitmap = LoadBitmapResource(_picture);
  BITMAP info = {};
  if (!_bitmap || !::GetObjectA(_bitmap, sizeof info, &info))
    return false;
  // The picture plus one pixel of border on each side, centred on the desktop.
  int width = info.bmWidth + 2, height = info.bmHeight + 2;
  // On a screen 1024 wide, a picture 400 wide starts at 512 - 200 = 312.
  int left = ::GetSystemMetrics(SM_CXSCREEN) / 2 - info.bmWidth / 2;
  int top = ::GetSystemMetrics(SM_CYSCREEN) / 2 - info.bmHeight / 2;
  RECT rect = {left, top, left + width, top + height};
  const char *windowClass = RegisterWndClass(0, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  if (!CreateEx(0, windowClass, "Morphek2", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_SYSMENU, rect, nullptr, 0))
    return false;
  if (HICON icon = LoadIconResource(IDR_MAINFRAME))
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  UpdateWindow();
  return true;
}

void CSplashWin::OnPaint()
{
  CPaintDC paint(this);
  BITMAP info = {};
  if (!_bitmap || !::GetObjectA(_bitmap, sizeof info, &info))
    return;
  HDC picture = ::CreateCompatibleDC(paint._hDC);
  // The old bitmap is put back before the DC goes, since a bitmap still selected into a DC cannot
  // be deleted later.
  HGDIOBJ old = ::SelectObject(picture, _bitmap);
  ::BitBlt(paint._hDC, 0, 0, info.bmWidth, info.bmHeight, picture, 0, 0, SRCCOPY);
  ::SelectObject(picture, old);
  ::DeleteDC(picture);
}
