#pragma once
// The splash window of the start-up: one of two pictures in a bordered popup centred on
// the desktop. The application makes it at the start of its initialisation and the main
// frame's next tick (or the application's exit) destroys it.

#include "classlib/window.hpp"

#include <cstdint>

class CSplashWin : public CWnd
{
  VX_DECLARE_MESSAGES();

public:
  CSplashWin() = default;
  ~CSplashWin() override;

  // The picture by bit 8 of the millisecond tick: set gives bitmap 216, clear 222.
  static uint32_t PictureFor(uint32_t tick) { return (tick & 0x100) ? 216u : 222u; }

  // Shows the window and paints it at once; false when the picture or the window could
  // not be made.
  bool Create();
  uint32_t GetPicture() const { return _picture; }

  void OnPaint();

private:
  HBITMAP _bitmap = nullptr;
  uint32_t _picture = 0;
};
