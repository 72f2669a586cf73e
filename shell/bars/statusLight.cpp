// The status light: one cell of the state strip, stretched over the window.
#include "shell/bars/statusLight.hpp"

#include "shell/res/resource.h"

#include "classlib/dc.hpp"
#include "classlib/resources.hpp"

// Keeps a state number and paints the matching cell of a bitmap strip. SetState stores the number
// and repaints; OnPaint loads the strip when needed and keeps it for the destructor to free.
VX_MESSAGES(CStatusLight, CStatic, Msg::Paint(&CStatusLight::OnPaint))

CStatusLight::~CStatusLight()
{
  if (_strip)
    ::DeleteObject(_strip);
}

void CStatusLight::SetState(int32_t state)
{
  if (state == _state)
    return;
  _state = state;
  // Without a window the state is just stored, and the first paint shows it.
  if (_hWnd)
  {
    ::InvalidateRect(_hWnd, nullptr, TRUE);
    UpdateWindow();
  }
}

void CStatusLight::OnPaint()
{
  CPaintDC paint(this);
  // A failed load is tried again at the next paint.
  if (!_strip)
    _strip = LoadBitmapResource(IDB_STATUS_LIGHT);
  RECT client;
  GetClientRect(&client);
  if (!_strip)
  {
    ::FillRect(paint._hDC, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return;
  }
  HDC cells = ::CreateCompatibleDC(paint._hDC);
  HGDIOBJ old = ::SelectObject(cells, _strip);
  ::SetStretchBltMode(paint._hDC, HALFTONE);
  ::SetBrushOrgEx(paint._hDC, 0, 0, nullptr);
  ::StretchBlt(paint._hDC, 0, 0, client.right, client.bottom, cells, _state * 32, 0, 32, 32, SRCCOPY);
  ::SelectObject(cells, old);
  ::DeleteDC(cells);
}
