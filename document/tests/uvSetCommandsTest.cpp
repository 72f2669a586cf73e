// The UV-set commands through the interpreter: adding at the first free id, exchanging
// ids, the refused deletion of set 0, a run of activations as one step, no recording.
#include "document/handlers/uvSetCommands.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/uvSet.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Runs the UV-set commands through the interpreter on a level with the sets 0, 1 and 3, where the
// gap at 2 is the first free id. After each action the sets are read back as one line of ids with
// a star at the active one, next to the return code and the step count. Undo has to lead back to
// the state at the last Reset, so sets added directly are followed by a Reset where steps matter.
class UVSetCommandsTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    level.AddUVSet(1);
    level.AddUVSet(3);
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
  // Sorts the level's sets in place first, so the text does not depend on the order of insertion.
  // Each id is followed by a space, also the last: "0 1 2* 3 ".
  std::string Ids()
  {
    std::string text;
    Level().SortUVSets();
    for (int32_t i = 0; i < Level().NUVSets(); ++i)
    {
      const UVSet *set = Level().GetUVSetAt(i);
      text += std::to_string(set->GetId()) + (set == Level().GetActiveUVSet() ? "* " : " ");
    }
    return text;
  }
};
} // namespace

TEST_F(UVSetCommandsTest, AddTakesTheFirstFreeIdAndActivatesIt)
{
  EXPECT_EQ(Action("Add new UVSet", {new CIAddUVSet()}), 0);
  EXPECT_EQ(Ids(), "0 1 2* 3 ");
  EXPECT_EQ(Action("add 3", {new CIAddUVSet(3)}), 0) << "a set already there is only activated";
  EXPECT_EQ(Ids(), "0 1 2 3* ");
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(interp.Undo(), 0);
  // Each Undo takes back one action, the second one also removing set 2 and making 0 active again.
  EXPECT_EQ(Ids(), "0* 1 3 ");
}

TEST_F(UVSetCommandsTest, ChangingToAnIdInUseExchangesTheTwoAndKeepsTheirCoordinates)
{
  Level().GetUVSet(3)->SetUV(0, 0, UVPair{0.25f, 0.5f});
  ASSERT_EQ(Action("Select UVSet 1 ", {new CISetActiveUVSet(1)}), 0);
  // The active set 1 becomes 3 and stays active, and the former 3 becomes 1. The coordinates
  // written to the old set 3 are therefore found under id 1.
  EXPECT_EQ(Action("Change UVSet ID: 1->3", {new CIChangeUVSetID(3)}), 0);
  EXPECT_EQ(Ids(), "0 1 3* ");
  UVPair moved;
  Level().GetUVSet(1)->GetUV(moved, 0, 0);
  EXPECT_EQ(moved.u, 0.25f);
  EXPECT_EQ(moved.v, 0.5f);
  EXPECT_EQ(Action("same", {new CIChangeUVSetID(3)}), 0);
  EXPECT_EQ(Ids(), "0 1 3* ");
  // A negative id is refused, while an id equal to the current one succeeds without a change and a
  // free one such as 7 just renumbers.
  EXPECT_EQ(Action("below 0", {new CIChangeUVSetID(-1)}), -1);
  EXPECT_EQ(Action("new", {new CIChangeUVSetID(7)}), 0);
  EXPECT_EQ(Ids(), "0 1 7* ");
}

TEST_F(UVSetCommandsTest, DeletingSetZeroFailsAndLeavesNoStep)
{
  int32_t steps = interp.GetStepCount();
  EXPECT_EQ(Action("Delete UVSet 0", {new CIDeleteUVSet(0)}), -1);
  EXPECT_EQ(interp.GetStepCount(), steps);
  EXPECT_EQ(Ids(), "0* 1 3 ");
  ASSERT_EQ(Action("Select UVSet 3 ", {new CISetActiveUVSet(3)}), 0);
  // Deleting the active set makes set 0 active.
  EXPECT_EQ(Action("Delete UVSet 3", {new CIDeleteUVSet(3)}), 0);
  EXPECT_EQ(Ids(), "0* 1 ");
}

TEST_F(UVSetCommandsTest, ARunOfActivationsLeavesOneStepAndAMissingSetKeepsThePrevious)
{
  Level().AddUVSet(2);
  Level().AddUVSet(5);
  interp.Reset(&model);
  // Consecutive activations merge into a single step, so one Undo goes from set 1 straight back to
  // 0 and not through 5 and 2.
  for (int32_t id : {2, 5, 1}) ASSERT_EQ(Action("Select UVSet", {new CISetActiveUVSet(id)}), 0);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(Ids(), "0 1* 2 3 5 ");
  EXPECT_EQ(Action("Select UVSet 9", {new CISetActiveUVSet(9)}), -1);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(Ids(), "0 1* 2 3 5 ") << "the failing activation keeps the step before";
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Ids(), "0* 1 2 3 5 ");
}

TEST_F(UVSetCommandsTest, NoneCanBeRecorded)
{
  CIAddUVSet add;
  CIDeleteUVSet del(1);
  CISetActiveUVSet activate(1);
  CIChangeUVSetID change(2);
  // The casts give the list one element type, which the loop needs to deduce it.
  for (const CICommand *command : {static_cast<const CICommand *>(&add), static_cast<const CICommand *>(&del),
                                   static_cast<const CICommand *>(&activate), static_cast<const CICommand *>(&change)})
    EXPECT_FALSE(command->IsRecordable());
  EXPECT_EQ(activate.GetMacroTypeId(), 43);
  interp.SetRecordStream(std::make_unique<std::ostringstream>());
  // Refused with -1 while a record stream is set.
  EXPECT_EQ(Action("Add new UVSet", {new CIAddUVSet()}), -1);
  interp.StopRecording();
}
