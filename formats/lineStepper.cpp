// The integer line stepper.
#include "formats/lineStepper.hpp"

void LineStepper::Init(int32_t end, int32_t start, int32_t steps)
{
  _start = start;
  _end = end != start ? int32_t(int64_t(end) - 1) : end;
  _steps = steps;
  Reset();
}

void LineStepper::Reset()
{
  int64_t difference = int64_t(_end) - _start;
  _delta = int32_t(difference < 0 ? -difference : difference);
  _accumulator = 0;
  _current = _start;
  _direction = difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

int32_t LineStepper::Step()
{
  int32_t value = _current;
  if (_steps <= 0) return value;
  // One division does what subtracting the step count while the accumulator exceeds
  // delta would, without a loop as long as delta / steps.
  int64_t accumulator = int64_t(_accumulator) + _delta;
  if (accumulator > _delta)
  {
    int64_t moves = (accumulator - _delta + _steps - 1) / _steps;
    accumulator -= moves * _steps;
    _current = int32_t(int64_t(_current) + moves * _direction);
  }
  _accumulator = int32_t(accumulator);
  return value;
}
