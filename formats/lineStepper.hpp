// An integer interpolator in the manner of Bresenham's line algorithm, for rasterising
// textured faces: it walks a value from a start towards an end in a number of steps.
#pragma once

#include <cstdint>

struct LineStepper
{
  int32_t _start = 0;
  int32_t _end = 0;          // the end given to Init, minus one when it differs from the start
  int32_t _steps = 0;
  int32_t _delta = 0;        // |end - start|
  int32_t _accumulator = 0;
  int32_t _direction = 0;    // +1 rising, -1 falling, 0 constant
  int32_t _current = 0;

  void Init(int32_t end, int32_t start, int32_t steps);
  void Reset();
  // Gives the current value, then adds delta to the accumulator and moves the current
  // value one unit in the direction per step count it exceeds delta by (rounded up), so
  // over `steps` calls it advances by delta in near-even increments. A stepper of zero or
  // fewer steps stays at its start.
  int32_t Step();
};
