#pragma once
// Random histories: actions of random commands, then undo to every step, redo to the end
// and random jumps must reproduce the model byte for byte. A test names the commands (and
// may disturb process-wide state before each replay, which a command must not depend on).

#include "document/tests/comIntFixture.hpp"

#include <random>
#include <string>
#include <vector>

class HistoryProperty : public ComIntTest
{
protected:
  // A random command that succeeds on the model as it is now.
  virtual CICommand *RandomCommand(std::mt19937 &random) = 0;
  // Runs before every undo, redo and jump.
  virtual void BeforeReplay(std::mt19937 &) {}

  static int32_t Pick(std::mt19937 &random, int n) { return int32_t(random() % uint32_t(n)); }

  // The step count against the markers up to the current position, and the depth.
  void ExpectPositionInvariants(const char *where)
  {
    int32_t markers = 0, upToCurrent = -1;
    for (const CICommand *c = interp.FirstCommand(); c; c = c->Next())
    {
      if (c->IsActionMarker()) ++markers;
      if (c == interp.GetCurrent()) upToCurrent = markers;
    }
    if (upToCurrent < 0) upToCurrent = 0; // at the head, before every command
    int32_t step = interp.GetStepCount();
    if (interp.GetCurrent()->IsActionMarker())
      EXPECT_TRUE(step == upToCurrent || step == upToCurrent - 1) << where;
    else
      EXPECT_EQ(step, upToCurrent) << where;
    EXPECT_LE(markers, interp.GetUndoDepth()) << where;
  }

  // One random history from the model as it is; slowCommand, when given, makes every
  // eighth command slow, so that later actions keep snapshots.
  void CheckRandomHistory(uint32_t seed, void (*slowCommand)(CICommand *, ManualClock &) = nullptr)
  {
    std::mt19937 random(seed);
    interp.Reset(&model);
    // expected[s]: the saved model at step s.
    std::vector<std::string> expected{ModelBytes(model)};
    int actions = 5 + int(random() % 30);
    for (int a = 0; a < actions; ++a)
    {
      int32_t before = interp.GetStepCount();
      ASSERT_EQ(interp.BeginAction("random"), 0);
      if (interp.GetStepCount() == before) expected.erase(expected.begin());
      for (int c = 0, n = 1 + int(random() % 4); c < n; ++c)
      {
        CICommand *command = RandomCommand(random);
        if (slowCommand && random() % 8 == 0) slowCommand(command, clock);
        ASSERT_EQ(interp.Execute(command), 0) << "seed " << seed;
      }
      ExpectPositionInvariants("after an action");
      int32_t step = interp.GetStepCount();
      expected.resize(size_t(step) + 1);
      expected[size_t(step)] = ModelBytes(model);
    }
    int32_t last = interp.GetStepCount();
    ASSERT_EQ(size_t(last) + 1, expected.size());

    for (int32_t step = last; step >= 0; --step)
    {
      BeforeReplay(random);
      interp.GoToStep(step);
      ExpectPositionInvariants("after a step back");
      ASSERT_EQ(interp.GetStepCount(), step);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " step " << step;
    }
    for (int32_t step = 1; step <= last; ++step)
    {
      BeforeReplay(random);
      ASSERT_EQ(interp.Redo(), 0);
      ExpectPositionInvariants("after a redo");
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " redo to " << step;
    }
    for (int32_t step = last - 1; step >= 0; --step)
    {
      BeforeReplay(random);
      ASSERT_EQ(interp.Undo(), 0);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " undo to " << step;
    }
    BeforeReplay(random);
    interp.GoToStep(last);
    ASSERT_EQ(ModelBytes(model), expected[size_t(last)]) << "seed " << seed;
    for (int j = 0; j < 10; ++j)
    {
      int32_t step = int32_t(random() % uint32_t(last + 1));
      BeforeReplay(random);
      interp.GoToStep(step);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " jump to " << step;
    }
  }
};
