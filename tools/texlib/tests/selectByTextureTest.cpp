// Selecting faces by texture through the interpreter: case ignored, the empty name for
// untextured faces, exactly the faces' points, the record with a long name, replay.
#include "document/selection/selectByTexture.hpp"
#include "document/selection/selectionCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Runs the command that selects faces by texture name through the interpreter, and checks its
// result, its undo, its stored record and its replay. Each test starts from the same strip of four
// faces, in which faces 0 and 2 share a texture spelled in different case and face 1 has none.
// Selections are compared as text, points before the bar and faces after it.
class SelectByTextureTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterSelectionCommands();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    level.Face(0).texture.SetText("data\\wall.paa");
    level.Face(2).texture.SetText("DATA\\Wall.PAA");
    level.Face(3).texture.SetText("data\\floor.paa");
    // This start differs from every expected result, so a command that did nothing would fail.
    SetSel(*level.GetSelection(), "##########.", "...#");
    // Building the level may mark the model, so the flag is cleared last.
    model.ClearDirty();
    interp.Reset(&model);
  }
  std::string Current() { return SelText(*model.Active()->GetSelection(), *model.Active()); }
};
} // namespace

TEST_F(SelectByTextureTest, FacesOfTheTextureIgnoringCaseAndExactlyTheirPoints)
{
  struct Case
  {
    // Face f uses points 2f to 2f + 3, so faces 0 and 2 together give points 0 to 7. A name that
    // no face carries clears the selection and still succeeds.
    const char *name, *expect;
  } cases[] = {
      {"Data\\WALL.paa", "########...|#.#."},
      {"", "..####.....|.#.."},
      {" Unmapped", "...........|...."},
  };
  for (const Case &c : cases)
  {
    interp.Reset(&model);
    model.ClearDirty();
    EXPECT_EQ(Action("Select by texture", {new CISelectByTexture(c.name)}), 0);
    EXPECT_EQ(Current(), c.expect) << c.name;
    EXPECT_FALSE(model.IsDirty()) << "the library's selection is no change of the model";
    EXPECT_EQ(interp.Undo(), 0);
    // Undo restores the start, which the next case relies on.
    EXPECT_EQ(Current(), "##########.|...#");
  }
}

TEST_F(SelectByTextureTest, TheRecordIsTheNameAndALongNameReadsBackCut)
{
  std::string longName(300, 'w');
  std::ostringstream out(std::ios::binary);
  CISelectByTexture(longName.c_str()).Save(out);
  // Save writes the full name and a zero, without a type id; only reading cuts it to 255
  // characters.
  EXPECT_EQ(out.str(), longName + std::string(1, '\0'));
  std::istringstream in(out.str() + std::string("next", 4), std::ios::binary);
  std::unique_ptr<CICommand> read(GetCommandFactory()->Find(CISelectByTexture::TypeId)(in));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CISelectByTexture *>(read.get())->GetName(), std::string(255, 'w'));
  EXPECT_TRUE(read->MarksModelChanged()) << "a command read from a stream marks the model changed";
  char next[5] = {};
  in.read(next, 4);
  EXPECT_STREQ(next, "next") << "the rest of the long name is skipped to its zero";
  // A name that ends without its zero gives no command.
  std::istringstream cut(std::string("abc"), std::ios::binary);
  EXPECT_EQ(CISelectByTexture::CreateFromStream(cut), nullptr);
}

TEST_F(SelectByTextureTest, ARecordedSelectionReplaysToTheSameSelection)
{
  // The copy is taken before the selection, because the replay has to begin from the old state.
  LODObject start(model);
  std::ostringstream record(std::ios::binary);
  // The id goes in front by hand, since Save leaves it out.
  record.write(Le32(CISelectByTexture::TypeId).data(), 4);
  CISelectByTexture("data\\floor.paa").Save(record);
  ASSERT_EQ(Action("Select by texture", {new CISelectByTexture("data\\floor.paa")}), 0);
  ExpectReplay(start, record.str(), ModelBytes(model));
}
