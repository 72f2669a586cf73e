/*
 * Checks how a Selection combines, resizes, saves and loads point weights from 0 to 255 and face
 * flags, then how an ObjectData level stores selections by name and edits its current one. Each
 * test builds its own level, so no state passes between tests and they can run in any order. A
 * Selection is constructed from a pointer to its level and takes its point and face counts from
 * there. The level-wide tests instead change the selection returned by GetSelection() and observe
 * the result through the level or that same object.
 */
#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
// Points lie on the x axis at 0, 1, 2 and so on, and the faces are identical triangles over points
// 0, 1 and 2. Those indices do not depend on the points argument, so a test that follows faces to
// their points needs at least three points.
ObjectData LevelWith(int points, int faces)
{
  ObjectData level;
  for (int i = 0; i < points; ++i) AddPoint(level, float(i), 0, 0);
  for (int f = 0; f < faces; ++f) AddFace(level, {0, 1, 2});
  return level;
}

// Weights go to points 0, 1, 2 in list order; points past the end of the list are left as they
// were. The cast to uint8_t wraps, so values must stay within 0 to 255.
void SetWeights(Selection &sel, std::initializer_list<int> weights)
{
  int i = 0;
  for (int w : weights) sel.SetPointWeight(i++, uint8_t(w));
}
} // namespace

TEST(Selection, ANewSelectionHasTheOwnersSizeAndNothingSelected)
{
  ObjectData level = LevelWith(5, 2);
  Selection sel(&level);
  EXPECT_EQ(sel.PointCount(), 5);
  EXPECT_EQ(sel.FaceCount(), 2);
  EXPECT_TRUE(sel.IsEmpty());
}

TEST(Selection, SetOperationsWorkOnWeights)
{
  ObjectData level = LevelWith(1, 2);
  struct Case
  {
    const char *name;
    Selection &(Selection::*op)(const Selection &);
    int weight;
    // Expected flags of faces 0 and 1, where the left side starts as {0, 1} and the right side as
    // {1, 1}. The weights start at 100 and 200: the sum 300 stops at 255, the difference stops at
    // 0, and the other two give the smaller and the larger weight, not a bitwise result.
    int flags[2];
  } cases[] = {
    {"union", &Selection::operator+=, 255, {1, 1}},
    {"subtract", &Selection::operator-=, 0, {0, 0}},
    {"intersect", &Selection::operator&=, 100, {0, 1}},
    {"maximum", &Selection::operator|=, 200, {1, 1}},
  };
  for (const Case &c : cases)
  {
    // Fresh operands for each case, because the operators change their left side.
    Selection a(&level), b(&level);
    a.SetPointWeight(0, 100);
    b.SetPointWeight(0, 200);
    a.SetFaceFlag(1, 1);
    b.SetFaceFlag(0, 1);
    b.SetFaceFlag(1, 1);
    (a.*c.op)(b);
    EXPECT_EQ(a.PointWeight(0), c.weight) << c.name;
    EXPECT_EQ(a.FaceFlag(0), c.flags[0]) << c.name;
    EXPECT_EQ(a.FaceFlag(1), c.flags[1]) << c.name;
  }
}

TEST(Selection, ASelectionOfASmallerLevelCountsAsZeroBeyondItsEnd)
{
  ObjectData big = LevelWith(6, 3), small = LevelWith(3, 1);
  Selection a(&big), b(&small);
  a.SelectAll();
  b.SelectAll();
  a &= b;
  EXPECT_EQ(a.NPoints(), 3) << "points the other selection lacks are not in it";
  EXPECT_EQ(a.NFaces(), 1);
  // The intersection cleared points 3 to 5, so everything is selected again before subtracting.
  // Removing points 0 to 2 then leaves 3 to 5.
  a.SelectAll();
  a -= b;
  EXPECT_EQ(a.NPoints(), 3);
  EXPECT_EQ(a.PointWeight(5), 255);
}

TEST(Selection, UsingASelectionOfAnotherLevelKeepsTheCurrentOneSized)
{
  ObjectData big = LevelWith(6, 3), small = LevelWith(3, 1);
  Selection other(&big);
  other.SelectAll();
  small.UseSelection(0, other);
  EXPECT_EQ(small.GetSelection()->GetOwner(), &small);
  EXPECT_EQ(small.GetSelection()->PointCount(), 3);
  EXPECT_EQ(small.GetSelection()->FaceCount(), 1);
  EXPECT_EQ(small.CountSelectedPoints(), 3);
}

TEST(Selection, InvertComplementsWeightsAndFlags)
{
  ObjectData level = LevelWith(3, 2);
  Selection sel(&level);
  SetWeights(sel, {0, 255, 55});
  sel.SetFaceFlag(1, 1);
  sel.Invert();
  EXPECT_EQ(sel.PointWeight(0), 255);
  EXPECT_EQ(sel.PointWeight(1), 0);
  EXPECT_EQ(sel.PointWeight(2), 200);
  EXPECT_EQ(sel.FaceFlag(0), 1);
  EXPECT_EQ(sel.FaceFlag(1), 0);
}

TEST(Selection, SaveNegatesWeightsAndLoadRestoresThem)
{
  ObjectData level = LevelWith(4, 1);
  Selection sel(&level);
  SetWeights(sel, {0, 1, 128, 255});
  sel.SetFaceFlag(0, 1);
  std::ostringstream out;
  sel.Save(out);
  // Negation is modulo 256: 1 becomes 255, 128 stays 128 and 255 becomes 1, with the face flag
  // following unchanged. The explicit length is needed because the first byte is zero and would
  // otherwise end the string.
  EXPECT_EQ(out.str(), std::string("\x00\xff\x80\x01\x01", 5));

  Selection loaded(&level);
  std::istringstream in(out.str() + "xy");
  EXPECT_TRUE(loaded.Load(4, in, 1, 2));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.PointWeight(i), sel.PointWeight(i));
  EXPECT_EQ(loaded.FaceFlag(0), 1);
}

TEST(Selection, ALoadedSelectionLargerThanTheLevelIsCutAtTheNextValidation)
{
  ObjectData level = LevelWith(8, 0);
  Selection sel(&level);
  std::istringstream in(std::string(10, '\x01'));
  EXPECT_TRUE(sel.Load(10, in, 0, 0));
  // The loaded count stands until Validate() trims it to the level's 8 points.
  EXPECT_EQ(sel.PointCount(), 10);
  sel.Validate();
  EXPECT_EQ(sel.PointCount(), 8);
  std::istringstream shortStream(std::string(3, '\x01'));
  EXPECT_FALSE(sel.Load(10, shortStream, 0, 0)) << "a stream that ends early fails the load";
}

TEST(Selection, WeightedCenterDividesByTheNumberOfSelectedPoints)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 2, 0, 0);
  Selection sel(&level);
  SetWeights(sel, {255, 51});
  Vector3P centre;
  sel.WeightedCenter(centre);
  // The weighted sum is 2 * 51 / 255 = 0.4, and dividing by the 2 selected points gives 0.2.
  // Dividing by the total weight of 1.2 would give about 0.33.
  EXPECT_FLOAT_EQ(centre.x, 0.2f);
  EXPECT_EQ(centre.y, 0);
}

TEST(NamedSelections, SaveReplacesAnExistingNameAndRefusesAFullTable)
{
  ObjectData level = LevelWith(2, 0);
  level.GetSelection()->SetPointSelected(0, true);
  EXPECT_TRUE(level.SaveNamedSel("a"));
  level.GetSelection()->SetPointSelected(1, true);
  EXPECT_FALSE(level.SaveNamedSel("a")) << "replacing answers false";
  EXPECT_EQ(level.GetNamedSelByName("a")->NPoints(), 2);
  EXPECT_TRUE(level.SaveNamedSel("A")) << "names compare with case";
  EXPECT_EQ(level.FindNamedSel("A"), 1);
  // Slots 0 and 1 are taken, so each number becomes the name of the selection in the slot of that
  // index. This is why deleting "7" below frees slot 7.
  for (int i = 2; i < ObjectData::MaxNamedSel; ++i) ASSERT_TRUE(level.SaveNamedSel(std::to_string(i).c_str()));
  EXPECT_FALSE(level.SaveNamedSel("full"));
  EXPECT_EQ(level.FindNamedSel("full"), -1);
  EXPECT_TRUE(level.DeleteNamedSel("7"));
  EXPECT_TRUE(level.SaveNamedSel("late"));
  EXPECT_EQ(level.FindNamedSel("late"), 7) << "a new selection takes the lowest free slot";
}

TEST(NamedSelections, LookupsOutsideTheTableAnswerNull)
{
  ObjectData level;
  EXPECT_EQ(level.NamedSelName(2048), nullptr);
  EXPECT_EQ(level.NamedSelName(-1), nullptr);
  EXPECT_EQ(level.NamedSelName(0), nullptr);
  EXPECT_FALSE(level.UseNamedSel("x", 0));
  EXPECT_FALSE(level.DeleteNamedSel("x"));
  EXPECT_FALSE(level.RenameNamedSel("x", "y"));
  level.SaveNamedSel("x");
  level.SaveNamedSel("y");
  // Renaming to a name already in use is refused and leaves both entries in place.
  EXPECT_FALSE(level.RenameNamedSel("x", "y"));
  EXPECT_TRUE(level.RenameNamedSel("x", "z"));
  EXPECT_STREQ(level.NamedSelName(0), "z");
  // Both entries were saved while nothing was selected, so they count as empty and slot 0 is
  // freed.
  level.DeleteEmptyNamedSelections();
  EXPECT_EQ(level.NamedSelName(0), nullptr);
}

TEST(LevelSelection, SelectFacesFromPointsOfTheLevelAlsoDeselects)
{
  ObjectData level = LevelWith(3, 1);
  Selection &sel = *level.GetSelection();
  sel.SetFaceFlag(0, 1);
  sel.SetPointSelected(0, true);
  sel.SetPointSelected(1, true);
  // Only two of the triangle's three points are selected. Working on a copy leaves the level's own
  // flag set for the second half of the test, where the level's version must clear it.
  Selection copy(sel);
  copy.SelectFacesFromPoints();
  EXPECT_EQ(copy.FaceFlag(0), 1) << "the selection's own operation never deselects";
  level.SelectFacesFromPoints();
  EXPECT_EQ(sel.FaceFlag(0), 0);
}

TEST(LevelSelection, SingleSelectedFaceNeedsExactlyOne)
{
  ObjectData level = LevelWith(3, 8);
  EXPECT_EQ(level.SingleSelectedFace(), -1);
  level.GetSelection()->SetFaceFlag(3, 1);
  EXPECT_EQ(level.SingleSelectedFace(), 3);
  level.GetSelection()->SetFaceFlag(7, 1);
  EXPECT_EQ(level.SingleSelectedFace(), -1);
  EXPECT_EQ(level.CountSelectedFaces(), 2);
}

// Face 0 is selected and face 1 is not. Point 3 belongs only to face 1 and loses its weight,
// points 0 and 1 gain full weight from face 0, and point 4 is in neither face.
TEST(LevelSelection, SelectOnlyPointsOfFacesKeepsLoosePoints)
{
  ObjectData level = LevelWith(5, 0);
  AddFace(level, {0, 1, 2});
  AddFace(level, {2, 3, 0});
  Selection &sel = *level.GetSelection();
  sel.SetFaceFlag(0, 1);
  sel.SetPointSelected(3, true);
  sel.SetPointSelected(4, true);
  level.SelectOnlyPointsOfFaces();
  EXPECT_EQ(sel.PointWeight(0), 255);
  EXPECT_EQ(sel.PointWeight(1), 255);
  EXPECT_EQ(sel.PointWeight(3), 0);
  EXPECT_EQ(sel.PointWeight(4), 255) << "a point of no face keeps its weight";
}

TEST(LevelSelection, SelectConnectedFillsALongChainWithoutRecursion)
{
  ObjectData level;
  const int n = 200000;
  level.ReservePoints(n + 1);
  // Only even points list neighbours, so getting from point 1 to point 2 depends on the entry
  // stored at 2: the fill must follow edges against their stored direction. At 200000 points, one
  // nested call per step could exhaust the stack.
  CEdges table(n + 1);
  // A chain that runs in both directions: i lists i + 1 for even i, i + 1 lists i for odd.
  for (int i = 0; i + 1 < n; ++i)
    if (i % 2)
      table.SetEdge(i + 1, i);
    else
      table.SetEdge(i, i + 1);
  // One entry per point, including the lone point n; the start point is marked and selected before
  // the call.
  std::vector<uint8_t> visited(n + 1);
  visited[0] = 1;
  level.GetSelection()->SetPointSelected(0, true);
  level.SelectConnected(visited.data(), table, 0, true);
  EXPECT_EQ(level.CountSelectedPoints(), n) << "the chain's last point is reached, the lone point is not";
  EXPECT_FALSE(level.GetSelection()->PointSelected(n));
}
