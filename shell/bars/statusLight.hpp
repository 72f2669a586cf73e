#pragma once
// The status light: a small window in the corner of the four-view splitter that shows the
// external viewer link's state as one of four pictures (idle, update requested, model
// being written, viewer not connected), cut from one strip of 32 x 32 cells and
// stretched over the window.

#include "classlib/controls.hpp"

#include <cstdint>

class CStatusLight : public CStatic
{
public:
  CStatusLight() = default;
  ~CStatusLight() override;
  VX_DECLARE_MESSAGES();

  static constexpr int32_t StateCount = 4;

  int32_t GetState() const { return _state; }
  // A new state is stored and painted at once; the same state again does nothing.
  // States outside 0 to 3 are the caller's to refuse.
  void SetState(int32_t state);

  void OnPaint();

private:
  int32_t _state = 0;
  HBITMAP _strip = nullptr;  // loaded on the first paint
};
