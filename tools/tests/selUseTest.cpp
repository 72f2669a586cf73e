// Using a named selection through the interpreter: replace and add, the missing name, the
// record and its replay, merging with the selection before.
#include "tools/selUse.hpp"
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Each test starts with point 4 selected and two named selections that share nothing: left holds
// points 0 and 1 and face 0, tri holds points 7 to 10 and face 3.
class SelUseTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterToolCommands();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    Selection named(&level);
    SetSel(named, "##.........", "#...");
    level.SaveNamedSel("left", &named);
    SetSel(named, ".......####", "...#");
    level.SaveNamedSel("tri", &named);
    SetSel(*level.GetSelection(), "....#......", "");
    model.ClearDirty();
    // The interpreter starts on the finished level, so undo and rollback come back to point 4
    // selected.
    interp.Reset(&model);
  }
  std::string Current() { return SelText(*model.Active()->GetSelection(), *model.Active()); }
};
} // namespace

TEST_F(SelUseTest, ReplaceThenAddInOneActionAndTheModelStaysUnchanged)
{
  // The replacing use drops point 4, then the adding one joins tri to left; both commands form one
  // step, so a single undo restores point 4.
  EXPECT_EQ(Action("Select using \"left\"", {new CISelUse("left", false), new CISelUse("tri", true)}), 0);
  EXPECT_EQ(Current(), "##.....####|#..#");
  EXPECT_FALSE(model.IsDirty()) << "a selection is no change of the model";
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Current(), "....#......|....");
}

TEST_F(SelUseTest, AMissingNameFailsAndRollsTheActionBack)
{
  // The first command has already replaced the selection when the second fails; getting point 4
  // back shows that the whole action is undone, not just the failing command.
  EXPECT_EQ(Action("use", {new CISelUse("left", false), new CISelUse("nothing", true)}), 1);
  EXPECT_EQ(Current(), "....#......|....");
}

TEST_F(SelUseTest, RecordReadsBackAndAReadCommandMarksTheModelChanged)
{
  std::ostringstream out(std::ios::binary);
  CISelUse("tri", true).Save(out);
  // The explicit length 4 keeps the zero byte, which a plain literal would lose. Save writes only
  // the mode and the name; the type number 12 goes in front when a record is read.
  EXPECT_EQ(out.str(), Le32(1) + std::string("tri\0", 4));

  std::istringstream in(Le32(12) + Le32(0) + std::string("left\0", 5), std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  auto &use = static_cast<CISelUse &>(*read);
  EXPECT_EQ(use.GetName(), "left");
  EXPECT_FALSE(use.Adds());
  EXPECT_TRUE(use.MarksModelChanged());
  EXPECT_FALSE(CISelUse("left", false).MarksModelChanged());

  // A long name is cut at 255 characters and the next record still reads.
  std::string longName(300, 'n');
  // The reader has to consume the 45 characters past the cut and the zero byte too, or the second
  // record would start inside the first name.
  std::istringstream two(Le32(12) + Le32(1) + longName + '\0' + Le32(12) + Le32(0) + std::string("x\0", 2),
                         std::ios::binary);
  std::unique_ptr<CICommand> first(CreateCommandFromStream(two)), second(CreateCommandFromStream(two));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<CISelUse &>(*first).GetName(), std::string(255, 'n'));
  EXPECT_EQ(static_cast<CISelUse &>(*second).GetName(), "x");

  std::istringstream cut(Le32(12) + Le32(0) + "left", std::ios::binary);
  EXPECT_EQ(CreateCommandFromStream(cut), nullptr) << "a name without its zero byte is a damaged record";
}

TEST_F(SelUseTest, ASubtractingRecordReplaysAsASubtraction)
{
  // Adding left gives points 0, 1 and 4 with face 0; as left does not contain point 4, subtracting
  // it leaves exactly the starting selection.
  Action("subtract", {new CISelUse("left", CISelUse::Add), new CISelUse("left", CISelUse::Subtract)});
  EXPECT_EQ(Current(), "....#......|....") << "added, then taken away again";
  CISelUse subtracting("left", CISelUse::Subtract), previousUse("b", CISelUse::Replace);
  EXPECT_FALSE(subtracting.CanMergeWith(&previousUse));
  std::ostringstream out(std::ios::binary);
  subtracting.Save(out);
  EXPECT_EQ(out.str(), Le32(2) + std::string("left\0", 5));
  std::istringstream in(Le32(12) + out.str(), std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CISelUse &>(*read).GetMode(), CISelUse::Subtract) << "not read back as an addition";
}

TEST_F(SelUseTest, ReplayGivesTheSameSelection)
{
  LODObject start(model);
  std::string bytes = Le32(12) + Le32(0) + std::string("tri\0", 4) + Le32(12) + Le32(1) + std::string("left\0", 5);
  Action("expected", {new CISelUse("tri", false), new CISelUse("left", true)});
  std::string expected = ModelBytes(model);
  model.Active()->GetSelection()->Clear();
  ExpectReplay(start, bytes, expected);
}

TEST_F(SelUseTest, OnlyAReplacingUseMergesWithTheSelectionBefore)
{
  // Replacing b by a gives a whether or not b ran, so the earlier use can go; adding a to b gives
  // both, so it must stay.
  CISelUse replacing("a", false), adding("a", true);
  CISelUse previousUse("b", false);
  EXPECT_TRUE(replacing.CanMergeWith(&previousUse));
  EXPECT_FALSE(adding.CanMergeWith(&previousUse));
  CITestCommand other(CITestCommand::AddPoints, 0, {1, 2, 3});
  EXPECT_FALSE(replacing.CanMergeWith(&other));
  EXPECT_FALSE(replacing.CanMergeWith(nullptr));
}
