// The integer line stepper.
#include "formats/lineStepper.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Checks a stepper that spreads the way from a start to an end over a fixed number of calls, in
// whole numbers. Walk sets up a fresh stepper, collects what its calls return and can hand back
// _current, the value the next call would give. The fixed cases compare such lists with worked
// values, and the last test runs the subtracting loop beside the stepper on random input.
std::vector<int32_t> Walk(int32_t end, int32_t start, int32_t steps, int32_t calls, int32_t *after = nullptr)
{
  LineStepper stepper;
  stepper.Init(end, start, steps);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < calls; ++i) values.push_back(stepper.Step());
  if (after) *after = stepper._current;
  return values;
}

TEST(LineStepper, AdvancesByDeltaInNearEvenSteps)
{
  int32_t after = 0;
  EXPECT_EQ(Walk(5, 0, 4, 4, &after), (std::vector<int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(after, 3);
  // The delta is 9 - 1 - 0 = 8, twice the four steps, so after a first call without a move the
  // value rises by 2 per call.
  EXPECT_EQ(Walk(9, 0, 4, 4, &after), (std::vector<int32_t>{0, 0, 2, 4}));
  EXPECT_EQ(after, 6);
  EXPECT_EQ(Walk(3, 0, 8, 8), (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 2, 2}));
}

TEST(LineStepper, FallsFromAHigherStart)
{
  LineStepper stepper;
  stepper.Init(0, 10, 4);
  // The end drops by one on a falling walk too, which lengthens it: 10 - (-1) is 11, where a rise
  // from 0 to 10 has a delta of 9.
  EXPECT_EQ(stepper._end, -1);
  EXPECT_EQ(stepper._delta, 11);
  EXPECT_EQ(stepper._direction, -1);
  std::vector<int32_t> values;
  for (int i = 0; i < 4; ++i) values.push_back(stepper.Step());
  EXPECT_EQ(values, (std::vector<int32_t>{10, 10, 7, 4}));
}

TEST(LineStepper, StaysAtItsStartWhenStartAndEndAgreeOrNoStepIsLeft)
{
  EXPECT_EQ(Walk(7, 7, 3, 3), (std::vector<int32_t>{7, 7, 7}));
  // Zero or negative step counts never loop: every call gives the start.
  EXPECT_EQ(Walk(100, 5, 0, 3), (std::vector<int32_t>{5, 5, 5}));
  EXPECT_EQ(Walk(100, 5, -4, 3), (std::vector<int32_t>{5, 5, 5}));
}

TEST(LineStepper, ResetStartsTheWalkAgain)
{
  LineStepper stepper;
  stepper.Init(9, 0, 4);
  stepper.Step();
  stepper.Step();
  // Without the reset the next value would be 2, not the start again.
  stepper.Reset();
  EXPECT_EQ(stepper.Step(), 0);
  EXPECT_EQ(stepper.Step(), 0);
  EXPECT_EQ(stepper.Step(), 2);
}
// The stepper moves by a division where the rule subtracts the step count in a loop: on
// random walks both give the same values.
TEST(LineStepper, TheDivisionGivesWhatTheLoopOfTheRuleGives)
{
  std::mt19937 random(116);
  std::uniform_int_distribution<int32_t> value(-300, 300), count(1, 40);
  for (int32_t round = 0; round < 2000; ++round)
  {
    int32_t end = value(random), start = value(random), steps = count(random);
    LineStepper stepper;
    stepper.Init(end, start, steps);
    int32_t last = end != start ? end - 1 : end;
    // An end one above the start gives last == start, so delta and direction are 0 and the walk
    // stays put.
    int32_t delta = std::abs(last - start), direction = last > start ? 1 : last < start ? -1 : 0;
    int32_t accumulator = 0, current = start;
    for (int32_t i = 0; i < steps; ++i)
    {
      accumulator += delta;
      int32_t expected = current;
      while (accumulator > delta) accumulator -= steps, current += direction;
      ASSERT_EQ(stepper.Step(), expected) << end << " " << start << " " << steps << " call " << i;
    }
    ASSERT_EQ(stepper._current, current) << end << " " << start << " " << steps;
  }
}
} // namespace
