// Random sequences of test commands: undo to every step and redo to the end reproduce
// the model byte for byte, with trimming, snapshots and merging in play.
#include "document/tests/comIntFixture.hpp"

#include <random>

namespace
{
class HistoryProperty : public ComIntTest
{
protected:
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

  // A random command that succeeds on the model as it is now.
  CICommand *RandomCommand(std::mt19937 &random)
  {
    auto pick = [&](int n) { return int32_t(random() % uint32_t(n)); };
    auto value = [&] { return float(pick(2001) - 1000) / 8; };
    switch (pick(7))
    {
    case 0:
    {
      std::vector<float> values;
      for (int i = 0, n = 1 + pick(4); i < n; ++i)
        for (int k = 0; k < 3; ++k) values.push_back(value());
      return new CITestCommand(CITestCommand::AddPoints, 0, std::move(values));
    }
    case 1:
      return new CITestCommand(CITestCommand::MovePoints, 0, {value(), value(), value()});
    case 2:
      return new CITestCommand(CITestCommand::SetProperty, pick(100), {}, "p" + std::to_string(pick(3)));
    case 3:
      return new CITestCommand(CITestCommand::SetPropertyMerging, pick(100), {}, "p" + std::to_string(pick(3)));
    case 4:
      if (model.NLevels() < LODObject::MaxLevels)
        return new CITestCommand(CITestCommand::AddLevel, 0, {float(pick(1000))});
      [[fallthrough]];
    case 5:
      if (model.NLevels() > 1) return new CITestCommand(CITestCommand::DeleteLevel, pick(model.NLevels()), {});
      [[fallthrough]];
    default:
      return new CITestCommand(CITestCommand::SetActive, pick(model.NLevels()), {});
    }
  }
};

TEST_F(HistoryProperty, UndoToEveryStepAndRedoToTheEndReproduceTheModel)
{
  for (uint32_t seed = 1; seed <= 12; ++seed)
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
        auto *command = static_cast<CITestCommand *>(RandomCommand(random));
        // Now and then a slow command, so that later actions keep snapshots.
        if (random() % 8 == 0) command->SetDelay(&clock, 5000);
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
      interp.GoToStep(step);
      ExpectPositionInvariants("after a step back");
      ASSERT_EQ(interp.GetStepCount(), step);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " step " << step;
    }
    for (int32_t step = 1; step <= last; ++step)
    {
      ASSERT_EQ(interp.Redo(), 0);
      ExpectPositionInvariants("after a redo");
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " redo to " << step;
    }
    for (int32_t step = last - 1; step >= 0; --step)
    {
      ASSERT_EQ(interp.Undo(), 0);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " undo to " << step;
    }
    interp.GoToStep(last);
    ASSERT_EQ(ModelBytes(model), expected[size_t(last)]) << "seed " << seed;
    // Random jumps.
    for (int j = 0; j < 10; ++j)
    {
      int32_t step = int32_t(random() % uint32_t(last + 1));
      interp.GoToStep(step);
      ASSERT_EQ(ModelBytes(model), expected[size_t(step)]) << "seed " << seed << " jump to " << step;
    }
  }
}
} // namespace
