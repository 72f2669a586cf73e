/*
 * Checks the tools that look at how faces share points and edges: finding open edges, splitting a
 * level into connected components and finding faces over the same points. CheckClosed and
 * SelectDoubleFaces answer by replacing a selection with the points they found, so several tests
 * plant a face flag first and then require that no face is left selected. CreateComponents instead
 * stores its answer in numbered named selections and leaves the current selection alone.
 */
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/faceAdjacency.hpp"

#include <gtest/gtest.h>

using namespace MeshFixtures;

namespace
{
void ExpectSelectedPoints(const ObjectData &level, std::vector<int32_t> expected)
{
  EXPECT_EQ(SelectedPointList(level), expected);
  EXPECT_EQ(level.CountSelectedFaces(), 0);
}

// Turns the face over by reversing its n used vertices; it then runs each of its edges the other
// way.
void Reverse(FaceRecord &face) { std::reverse(face.vs, face.vs + face.n); }
} // namespace

TEST(CheckClosed, AClosedCubeHasNoOpenEdgeAndAMissingFaceOpensItsRim)
{
  ObjectData level;
  Box(level);
  // A leftover flag that CheckClosed must clear, as ExpectSelectedPoints also requires that no
  // face is selected.
  level.GetSelection()->SetFaceFlag(2, 1);
  CheckClosed(level);
  ExpectSelectedPoints(level, {});
  level.DeleteFace(1); // the top, z = 1
  CheckClosed(level);
  // Each edge of the top is now run only by its side face, with no run back to balance it.
  ExpectSelectedPoints(level, {4, 5, 6, 7});
}

TEST(CheckClosed, AFlippedFaceOpensEveryEdgeItSharesThoughNoFaceIsMissing)
{
  ObjectData level;
  Box(level);
  // The bottom now runs its four edges the same way as the side faces do, so each counts two runs
  // one way and none back.
  Reverse(level.Face(0)); // the bottom: 0, 1, 2, 3
  CheckClosed(level);
  ExpectSelectedPoints(level, {0, 1, 2, 3});
}

TEST(CheckClosed, AnEdgeRunTwiceOneWayAndOnceTheOtherIsOpen)
{
  ObjectData level;
  for (int32_t i = 0; i < 5; ++i) Point(level, float(i), float(i * i % 3), 0);
  Face(level, {0, 1, 2});
  Face(level, {0, 1, 3});
  // Edge 0 - 1 is run forward by the first two faces and back by this one, which leaves one
  // forward run unmatched.
  Face(level, {1, 0, 4});
  CheckClosed(level);
  std::vector<int32_t> points = SelectedPointList(level);
  EXPECT_TRUE(std::count(points.begin(), points.end(), 0) && std::count(points.begin(), points.end(), 1));
}

TEST(CheckClosed, FacesOfTwoOrFewerVerticesAndRepeatedPointsAreBalanced)
{
  ObjectData level;
  for (int32_t i = 0; i < 3; ++i) Point(level, float(i), 0, 0);
  Face(level, {0, 1});
  Face(level, {2});
  Face(level, {});
  // The closed outline runs 0 to 1, 1 to 0, 0 to 1 and 1 to 0, two each way. The face {0, 1}
  // balances likewise with one each way.
  Face(level, {0, 1, 0, 1});
  CheckClosed(level);
  ExpectSelectedPoints(level, {});
}

// Two boxes that share no point, and one point without faces, make three components of 8, 8 and 1
// points for each test to start from.
class Components : public ::testing::Test
{
protected:
  ObjectData level;
  void SetUp() override
  {
    Box(level);                   // points 0 .. 7, faces 0 .. 5
    Box(level, {3, 0, 0});        // points 8 .. 15, faces 6 .. 11
    Point(level, 9, 9, 9);        // point 16, used by no face
  }
  const NamedSelection *Named(const char *name) { return level.GetNamedSelByName(name); }
};

TEST_F(Components, TwoBoxesAndALonePointInTheOrderOfTheirLowestPoint)
{
  // This weight and the flag below give the current selection something to lose; the copy is
  // compared after the components are made.
  level.GetSelection()->SetPointWeight(3, 77);
  level.GetSelection()->SetFaceFlag(9, 1);
  Selection before(*level.GetSelection());
  CreateComponents(level);
  const NamedSelection *a = Named("Component01"), *b = Named("Component02"), *c = Named("Component03");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Named("Component04"), nullptr);
  for (int32_t i = 0; i < 17; ++i)
  {
    // Numbers start at 1 and follow the lowest point of each component: 0, 8 and 16.
    EXPECT_EQ(a->PointWeight(i), i < 8 ? 255 : 0);
    EXPECT_EQ(b->PointWeight(i), i >= 8 && i < 16 ? 255 : 0);
    EXPECT_EQ(c->PointWeight(i), i == 16 ? 255 : 0);
  }
  for (int32_t f = 0; f < 12; ++f)
  {
    EXPECT_EQ(a->FaceFlag(f), f < 6 ? 1 : 0);
    EXPECT_EQ(b->FaceFlag(f), f >= 6 ? 1 : 0);
    EXPECT_EQ(c->FaceFlag(f), 0) << "the lone point is a point selection without faces";
  }
  ExpectSameSelection(*level.GetSelection(), before, "the current selection is left as it was");
}

TEST_F(Components, AnExcludedComponentTakesNoNumberAndTheOthersMoveDown)
{
  Selection exclude(&level);
  for (int32_t i = 0; i < 8; ++i) exclude.SetPointWeight(i, 255);
  for (int32_t f = 0; f < 6; ++f) exclude.SetFaceFlag(f, 1);
  // This point belongs to the second box and is excluded only in part, so the box still gets a
  // selection, with 255 - 200 = 55 at point 9.
  exclude.SetPointWeight(9, 200);
  CreateComponents(level, &exclude);
  const NamedSelection *a = Named("Component01"), *b = Named("Component02");
  ASSERT_TRUE(a && b);
  // The first box is excluded whole, so the second box becomes number 1 and the lone point number
  // 2.
  EXPECT_EQ(Named("Component03"), nullptr);
  EXPECT_EQ(a->PointWeight(8), 255);
  EXPECT_EQ(a->PointWeight(9), 55) << "the excluded weight is subtracted";
  EXPECT_EQ(b->PointWeight(16), 255);
}

TEST_F(Components, ComponentAndCcSelectionsAreReplacedButOtherCasesStay)
{
  // The level has only three components, so Component07 can not be written anew and must be gone
  // afterwards. The lower-case component01 shows that letter case counts.
  for (const char *name : {"Component_top", "cc_door", "component01", "Component07"}) level.SaveNamedSel(name);
  CreateComponents(level);
  EXPECT_EQ(Named("Component_top"), nullptr);
  EXPECT_EQ(Named("cc_door"), nullptr);
  EXPECT_EQ(Named("Component07"), nullptr);
  EXPECT_NE(Named("component01"), nullptr);
  RemoveComponents(level);
  EXPECT_EQ(Named("Component01"), nullptr);
  EXPECT_NE(Named("component01"), nullptr);
}

TEST(ComponentNames, TheHundredthComponentIsComponent100)
{
  ObjectData level;
  // Each lone point is a component of its own, so component k holds point k - 1 and number 100
  // holds point 99. The two-digit padding simply grows to three digits.
  for (int32_t i = 0; i < 101; ++i) Point(level, float(i), 0, 0);
  CreateComponents(level);
  EXPECT_NE(level.GetNamedSelByName("Component99"), nullptr);
  ASSERT_NE(level.GetNamedSelByName("Component100"), nullptr);
  EXPECT_EQ(level.GetNamedSelByName("Component100")->PointWeight(99), 255);
  EXPECT_NE(level.GetNamedSelByName("Component101"), nullptr);
}

TEST(ComponentNames, ComponentsPastTheLastFreeSlotAreNotStored)
{
  ObjectData level;
  for (int32_t i = 0; i < ObjectData::MaxNamedSel + 5; ++i) Point(level, float(i), 0, 0);
  // This selection takes one slot, so only MaxNamedSel - 1 of the MaxNamedSel + 5 components find
  // room.
  level.SaveNamedSel("keep");
  CreateComponents(level);
  char last[32];
  ComponentName(last, ObjectData::MaxNamedSel - 1);
  EXPECT_NE(level.GetNamedSelByName(last), nullptr);
  ComponentName(last, ObjectData::MaxNamedSel);
  EXPECT_EQ(level.GetNamedSelByName(last), nullptr);
}

struct DoubleCase
{
  // Also becomes the suffix of the test's name, so it must be unique and made of letters and
  // digits.
  const char *name;
  std::vector<std::vector<int32_t>> faces;
  std::vector<int32_t> expected;
};

class DoubleFaces : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(DoubleFaces, SelectsThePointsOfFacesThatRepeatAPointSet)
{
  ObjectData level;
  for (int32_t i = 0; i < 12; ++i) Point(level, float(i), float(i % 3), float(i % 5));
  for (const auto &points : GetParam().faces)
  {
    // The points come from a vector, so the face is made empty and its count and vertices are
    // filled in by hand.
    int32_t f = Face(level, {});
    level.Face(f).n = int32_t(points.size());
    for (size_t k = 0; k < points.size(); ++k) level.Face(f).vs[k].point = points[k];
  }
  level.GetSelection()->SetFaceFlag(0, 1);
  SelectDoubleFaces(level);
  EXPECT_EQ(SelectedPointList(level), GetParam().expected);
  EXPECT_EQ(level.CountSelectedFaces(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleFaces,
    ::testing::Values(DoubleCase{"rotated", {{3, 7, 9}, {9, 3, 7}}, {3, 7, 9}},
                      DoubleCase{"reversed", {{3, 7, 9}, {7, 3, 9}}, {3, 7, 9}},
                      DoubleCase{"triangleAndQuad", {{3, 7, 9}, {3, 7, 9, 10}}, {}},
                      DoubleCase{"distinct", {{1, 2, 3}, {2, 3, 4}}, {}},
                      DoubleCase{"lines", {{1, 2}, {2, 1}, {1, 2, 3}}, {1, 2}},
                      DoubleCase{"threeCopies", {{5, 6, 7, 8}, {8, 7, 6, 5}, {6, 7, 8, 5}}, {5, 6, 7, 8}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DoubleFacesInASelection, OnlyFlaggedFacesAreExaminedAndTheResultReplacesTheSelection)
{
  ObjectData level;
  for (int32_t i = 0; i < 4; ++i) Point(level, float(i), 0, float(i & 1));
  Face(level, {0, 1, 2});
  Face(level, {2, 1, 0});
  Selection faces(&level);
  faces.SetFaceFlag(0, 1);
  // Point 3 belongs to neither face; its weight must vanish too, as the selection serves as both
  // input and result.
  faces.SetPointWeight(3, 255);
  SelectDoubleFaces(level, &faces);
  EXPECT_TRUE(faces.IsEmpty()) << "one flagged face repeats nothing; its flags are cleared";
  // The first call emptied the selection, so both flags have to be set again.
  faces.SetFaceFlag(0, 1);
  faces.SetFaceFlag(1, 1);
  SelectDoubleFaces(level, &faces);
  // The faces repeat points 0, 1 and 2, and the flags that chose them are gone from the result.
  EXPECT_EQ(faces.NPoints(), 3);
  EXPECT_EQ(faces.NFaces(), 0);
}
