// Random sequences of test commands: undo to every step and redo to the end reproduce
// the model byte for byte, with trimming, snapshots and merging in play.
#include "document/tests/historyProperty.hpp"

namespace
{
class TestCommandHistory : public HistoryProperty
{
protected:
  CICommand *RandomCommand(std::mt19937 &random) override
  {
    auto pick = [&](int n) { return Pick(random, n); };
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

// Now and then a slow command, so that later actions keep snapshots.
void MakeSlow(CICommand *command, ManualClock &clock) { static_cast<CITestCommand *>(command)->SetDelay(&clock, 5000); }

TEST_F(TestCommandHistory, UndoToEveryStepAndRedoToTheEndReproduceTheModel)
{
  for (uint32_t seed = 1; seed <= 12; ++seed) CheckRandomHistory(seed, MakeSlow);
}
} // namespace
