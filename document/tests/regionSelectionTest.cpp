// Region selection: points in a rectangle, the face under a click, growth to connected
// parts, the combination by keys, and the one undoable step each makes.
#include "document/selection/regionSelection.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/proxy.hpp"

namespace
{
// Model (x, y, z) to pixels (10 x, 10 y) at depth z + 1, w = 1: an orthographic view.
G3dMatrix TenPixelsAUnit()
{
  G3dMatrix m;
  g3dMatrixScale(m, 10, 10, 1);
  // This term shifts the depth by one, so the points at z = 0 lie at depth 1, in front of the
  // camera.
  m(3, 2) = 1;
  return m;
}

std::string InRect(const ObjectData &level, ScreenRect rect)
{
  // A Selection wants an owner that is not const, hence the cast; the level itself is passed on to
  // SelectPointsInRect as const.
  Selection sel(const_cast<ObjectData *>(&level));
  SelectPointsInRect(level, TenPixelsAUnit(), rect, sel);
  return SelText(sel, level);
}

TEST(RegionSelection, TheRectangleSelectsCandidatePointsInsideInEitherCornerOrder)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  // The rectangle spans x from 5 to 25 and y from -5 to 15. The points at x = 10 and 20 are
  // inside, which are 2 to 5; those at 0 and 30 are out. Faces are left to CombineSelection.
  EXPECT_EQ(InRect(level, {5, -5, 25, 15}), "..####.....|....");
  EXPECT_EQ(InRect(level, {25, 15, 5, -5}), "..####.....|....") << "drawn from bottom right to top left";
  EXPECT_EQ(InRect(level, {10, 0, 20, 10}), "..####.....|....") << "the edges count as inside";
  SetSel(*level.GetHidden(), "...#.......", "");
  EXPECT_EQ(InRect(level, {5, -5, 25, 15}), "..#.##.....|....") << "a hidden point takes no part";
  Selection shown(&level);
  SetSel(shown, "....#......", "");
  level.SaveNamedSel(ShownProxiesName, &shown);
  // Point 3 is still hidden from the check before, so both it and point 4 are missing here.
  EXPECT_EQ(InRect(level, {5, -5, 25, 15}), "..#..#.....|....") << "nor does a point of a shown proxy";
}

TEST(RegionSelection, PointsBehindTheCameraAreNotInTheRectangle)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{1, 1, 0}, {1, 1, -3}}, {});
  // Both points fall on the pixel (10, 10), but the second has depth -3 + 1 = -2.
  EXPECT_EQ(InRect(level, {0, 0, 20, 20}), "#.|");
}

// One row of the table: the tool, the keys and the selection expected, written as SelText gives
// it. The name becomes the test's name through CaseName.
struct CombineCase
{
  const char *name;
  int32_t tool;
  bool ctrl, shift;
  const char *expect;
};

// Current selection: points 0-3 and face 0; new: the points 2-5 of a rectangle.
const CombineCase CombineCases[] = {
    {"vertices replace", ToolSelectVertices, false, false, "..####.....|.#.."},
    {"pin tool selects like vertices", ToolMovePin, false, false, "..####.....|.#.."},
    {"shift intersects", ToolSelectVertices, false, true, "..##.......|...."},
    {"ctrl adds", ToolSelectVertices, true, false, "######.....|##.."},
    {"ctrl shift subtracts and drops torn faces", ToolSelectVertices, true, true, "##.........|...."},
    {"faces tool adds every touched face", ToolSelectFaces, false, false, "..####.....|###."},
    {"object tool grows to whole parts", ToolSelectObject, false, false, "########...|###."},
};

// The class adds nothing of its own; it ties the test below to the rows of the table.
class CombineTable : public testing::TestWithParam<CombineCase>
{
};

TEST_P(CombineTable, MergesTheNewSelectionByToolAndKeys)
{
  const CombineCase &c = GetParam();
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), "####.......", "#...");
  Selection sel(&level);
  SetSel(sel, "..####.....", "");
  // Shift comes before ctrl here, the reverse of their order in CombineCase and in
  // FaceClickSelection.
  CombineSelection(c.tool, sel, level, c.shift, c.ctrl);
  // Faces follow from the points: points 2 to 5 are all the corners of face 1, and with ctrl the
  // points 0 to 5 cover faces 0 and 1. With ctrl and shift face 0 loses its corners 2 and 3 and
  // goes too.
  EXPECT_EQ(SelText(sel, level), c.expect);
  EXPECT_EQ(SelText(*level.GetSelection(), level), "####.......|#...") << "the level's selection is not touched";
}

INSTANTIATE_TEST_SUITE_P(Keys, CombineTable, testing::ValuesIn(CombineCases), CaseName());

TEST(RegionSelection, CtrlAddsAFaceWhosePointsTheResultNowHolds)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), "..##.......", "");
  Selection sel(&level);
  SetSel(sel, "....##.....", "");
  CombineSelection(ToolSelectVertices, sel, level, false, true);
  // Neither selection holds a whole face, but together they have points 2, 3, 4 and 5, the corners
  // of face 1.
  EXPECT_EQ(SelText(sel, level), "..####.....|.#..");
}

// Two quads over the same square: face 0 at depth z = 2, face 1 nearer at z = 1, and a
// triangle off to the side.
void OverlapLevel(ObjectData &level)
{
  // In the view of TenPixelsAUnit both quads cover the pixels from 0 to 10 in x and y, so only
  // depth tells them apart; the triangle starts at x = 30.
  BuildLevel(level,
             {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {3, 0, 0},
              {4, 0, 0}, {3, 1, 0}},
             {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}});
}

TEST(RegionSelection, AClickPicksTheNearestVisibleFace)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  OverlapLevel(level);
  G3dMatrix m = TenPixelsAUnit();
  EXPECT_EQ(PickFace(level, m, 5, 5), 1);
  EXPECT_EQ(PickFace(level, m, 9, 2), 1) << "in the second triangle of the quad";
  EXPECT_EQ(PickFace(level, m, 32, 2), 2);
  // Between the quads, which end at x = 10, and the triangle there is no face, and the result is
  // -1.
  EXPECT_EQ(PickFace(level, m, 20, 5), -1);
  SetSel(*level.GetHidden(), "", ".#.");
  // With the nearer quad hidden, the click goes through to the one behind it.
  EXPECT_EQ(PickFace(level, m, 5, 5), 0) << "a hidden face is not hit";
}

// One row of the click table; face is the index of the face that was hit, or -1 for a click beside
// all of them.
struct ClickCase
{
  const char *name;
  int32_t face;
  bool ctrl, shift;
  const char *expect;
};

// The strip with face 3 (the triangle) selected before the click.
const ClickCase ClickCases[] = {
    {"plain click selects the face", 1, false, false, "..####.....|.#.."},
    {"ctrl keeps the selected faces", 1, true, false, "..####..###|.#.#"},
    {"ctrl shift deselects the face", 3, true, true, "...........|...."},
    {"shift grows to the whole part", 0, false, true, "########...|###."},
    {"a click on nothing selects nothing", -1, false, false, "...........|...."},
};

class ClickTable : public testing::TestWithParam<ClickCase>
{
};

TEST_P(ClickTable, BuildsTheSelectionOfAFaceClick)
{
  const ClickCase &c = GetParam();
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  // The triangle is selected beforehand, so each row shows whether the click keeps, replaces or
  // removes what was there.
  SetSel(*level.GetSelection(), "........###", "...#");
  Selection sel(&level);
  FaceClickSelection(level, c.face, c.ctrl, c.shift, sel);
  EXPECT_EQ(SelText(sel, level), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClickTable, testing::ValuesIn(ClickCases), CaseName());

// These tests go through the interpreter, unlike the ones above that call the selection functions
// directly. The model is cut down to a single strip level, and the interpreter is reset after it
// is built so that an undo returns to the strip with nothing selected.
class RegionSelectionSteps : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    model.LODObjectEmpty();
    model.InsertLevel(new ObjectData, 0);
    StripLevel(*model.Active());
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
};

TEST_F(RegionSelectionSteps, ARectangleSelectionIsOneUndoableStep)
{
  ASSERT_TRUE(ApplyRectangleSelection(interp, "Make Selection", Level(), TenPixelsAUnit(), {5, -5, 25, 15},
                                      ToolSelectVertices, false, false));
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "..####.....|.#..");
  // The view is given the action's title once, for the single step.
  EXPECT_EQ(view.texts, std::vector<std::string>{"Make Selection"});
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "...........|....");
}

TEST_F(RegionSelectionSteps, AClickOnEmptySpaceClearsTheSelectionAsOneStep)
{
  SetSel(*Level().GetSelection(), "##.........", "");
  // The selection was set directly; without the reset the undo below would return to the state
  // without it.
  interp.Reset(&model);
  // A rectangle of no size, far from the strip, which ends at pixel 60. It holds nothing, but
  // there is a selection to clear, so a step is made.
  ASSERT_TRUE(ApplyRectangleSelection(interp, "Make Selection", Level(), TenPixelsAUnit(), {100, 100, 100, 100},
                                      ToolSelectVertices, false, false));
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "...........|....");
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "##.........|....");
}

TEST_F(RegionSelectionSteps, NothingInsideAndNothingSelectedMakesNoStep)
{
  // Nothing is inside and nothing was selected, so the result would change nothing, and no title
  // reaches the view.
  EXPECT_FALSE(ApplyRectangleSelection(interp, "Make Selection", Level(), TenPixelsAUnit(), {100, 100, 120, 120},
                                       ToolSelectVertices, false, false));
  EXPECT_TRUE(view.texts.empty());
}

TEST_F(RegionSelectionSteps, ALockedInterpreterTakesNoSelection)
{
  // While actions are locked both ways of selecting return false and leave the selection alone;
  // they differ only in whether the user gets a message.
  interp.LockActions();
  EXPECT_FALSE(ApplyRectangleSelection(interp, "Make Selection", Level(), TenPixelsAUnit(), {5, -5, 25, 15},
                                       ToolSelectVertices, false, false));
  EXPECT_TRUE(messages.messages.empty()) << "the rectangle tells the user nothing";
  EXPECT_FALSE(ApplyFaceClick(interp, "Make Selection", Level(), TenPixelsAUnit(), 5, 5, false, false));
  EXPECT_EQ(messages.messages.size(), 1u) << "the click does";
  interp.UnlockActions();
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "...........|....");
}

TEST_F(RegionSelectionSteps, AFaceClickSelectsTheFaceUnderTheCursor)
{
  // Pixel (15, 5) is the model point (1.5, 0.5), inside face 1, which spans x from 1 to 2.
  ASSERT_TRUE(ApplyFaceClick(interp, "Make Selection", Level(), TenPixelsAUnit(), 15, 5, false, false));
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "..####.....|.#..");
  EXPECT_EQ(view.texts, std::vector<std::string>{"Make Selection"});
}
} // namespace
