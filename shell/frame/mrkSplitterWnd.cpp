// The four-view splitter: empty windows for scroll bars, the status light as size box.
#include "shell/frame/mrkSplitterWnd.hpp"

BOOL CMrkSplitterWnd::CreateScrollBarCtrl(DWORD style, UINT id)
{
  if (style & SBS_SIZEBOX)
  {
    if (!_statusLight._hWnd)
      _statusLight.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, this, id);
    return TRUE;
  }
  HWND strip = ::CreateWindowExA(0, "STATIC", "", style | WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, _hWnd,
                                 reinterpret_cast<HMENU>(UINT_PTR(id)), ::GetModuleHandleA(nullptr), nullptr);
  return strip != nullptr;
}
