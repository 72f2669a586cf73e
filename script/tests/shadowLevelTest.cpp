// Shadow level welding: closed meshes only made sharp, open seams welded by facing, flat
// double-sided plates detached, and the bucketed passes against the pairwise ones.
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/ObjectTools/shadowLevel.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

#include <random>

namespace
{
// A face over the level's existing points.
int32_t FaceOver(ObjectData &level, std::initializer_list<int32_t> points)
{
  // The points must already exist, and there may be at most four, as a face has four places. Just
  // the point index of a corner is written.
  int32_t f = level.ReserveFaces(1);
  FaceRecord &face = level.Face(f);
  face.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) face.vs[k++].point = p;
  return f;
}

int32_t PointAt(ObjectData &level, float x, float y, float z)
{
  int32_t p = level.ReservePoints(1);
  level.Point(p).SetPosition(Vector3P(x, y, z));
  return p;
}

// A unit cube of 6 quads over 8 shared points, wound outwards.
void Cube(ObjectData &level)
{
  int32_t p[8];
  // Bits 0, 1 and 2 of the index are x, y and z: p[5], binary 101, lies at (1, 0, 1). Corners
  // joined by an edge differ in one bit.
  for (int i = 0; i < 8; ++i) p[i] = PointAt(level, float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
  FaceOver(level, {p[0], p[1], p[3], p[2]});
  FaceOver(level, {p[4], p[6], p[7], p[5]});
  FaceOver(level, {p[0], p[4], p[5], p[1]});
  FaceOver(level, {p[2], p[3], p[7], p[6]});
  FaceOver(level, {p[0], p[2], p[6], p[4]});
  FaceOver(level, {p[1], p[5], p[7], p[3]});
}

bool SharesPoint(const ObjectData &level, int32_t f, int32_t g)
{
  // Compares point indexes, not positions: two points at the same place do not count as shared.
  for (int32_t i = 0; i < level.Face(f).n; ++i)
    for (int32_t j = 0; j < level.Face(g).n; ++j)
      if (level.Face(f).vs[i].point == level.Face(g).vs[j].point) return true;
  return false;
}

// The same level: points, faces and sharp edges alike.
void ExpectSameLevel(const ObjectData &a, const ObjectData &b, int round)
{
  // The counts are checked first because the loops below index both levels by the counts of a. A
  // failed ASSERT leaves just this function, so the caller has to look for the failure itself.
  ASSERT_EQ(a.NPoints(), b.NPoints()) << "round " << round;
  ASSERT_EQ(a.NFaces(), b.NFaces()) << "round " << round;
  for (int32_t p = 0; p < a.NPoints(); ++p)
    ASSERT_EQ(a.Point(p).Position(), b.Point(p).Position()) << "round " << round << " point " << p;
  // Every place of a face, also those past its count, which the file form writes.
  for (int32_t f = 0; f < a.NFaces(); ++f)
  {
    ASSERT_EQ(a.Face(f).n, b.Face(f).n) << "round " << round << " face " << f;
    for (int32_t k = 0; k < 4; ++k)
      ASSERT_EQ(a.Face(f).vs[k].point, b.Face(f).vs[k].point) << "round " << round << " face " << f;
  }
  ASSERT_EQ(a.NSharpEdges(), b.NSharpEdges()) << "round " << round;
  // Edges are compared by their place in the list, so both levels must also store them in the same
  // order.
  for (int32_t i = 0; i < a.NSharpEdges(); ++i) ASSERT_EQ(a.GetSharpEdge(i), b.GetSharpEdge(i)) << "round " << round;
}
} // namespace

TEST(WeldShadowLevel, AClosedMeshIsMadeSharpEverywhereAndNothingIsWelded)
{
  ObjectData level;
  Cube(level);
  // Each edge of the cube lies between two faces, so there is no open seam: the 12 edges become
  // sharp and the 8 points stay.
  WeldShadowLevel(level, false);
  EXPECT_EQ(level.NPoints(), 8);
  EXPECT_EQ(level.NSharpEdges(), 12);
  EXPECT_LT(level.FindNamedSel(ShadowWeldSelection), 0) << "the working selection is gone";
  EXPECT_TRUE(level.GetSelection()->IsEmpty()) << "the current selection holds the (no) open-edge points";
}

TEST(WeldShadowLevel, OpenSeamsWeldWhereFacingsAgreeOrOppose)
{
  struct Case
  {
    const char *name;
    Vector3P second[4];
    int32_t points;
  };
  // The first quad spans 0 to 1 in x and z at y 0. Each second quad has an edge at the same place,
  // x = 1, but with its own points. Of the 8 points at the start, welding the two pairs of the
  // seam leaves 6.
  const Case cases[] = {
      // Welded in the first pass: both face the same way.
      {"coplanar", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 6},
      // Welded only in the second pass: the second quad faces the other way.
      {"opposite", {{1, 0, 1}, {2, 0, 1}, {2, 0, 0}, {1, 0, 0}}, 6},
      // Neither: the facings are square to each other.
      {"folded", {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, 8},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    AddFace(level, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    AddFace(level, {c.second[0], c.second[1], c.second[2], c.second[3]});
    WeldShadowLevel(level, false);
    EXPECT_EQ(level.NPoints(), c.points) << c.name;
    EXPECT_EQ(level.NFaces(), 2) << c.name;
  }
}

TEST(WeldShadowLevel, ASelectionOfTheWorkingNameIsKept)
{
  ObjectData level;
  Cube(level);
  Selection mine(&level);
  mine.SetPointSelected(3, true);
  level.SaveNamedSel(ShadowWeldSelection, &mine);
  // The slot is remembered so that the selection must come back at its old index, not just with
  // its old content.
  int32_t slot = level.FindNamedSel(ShadowWeldSelection);
  WeldShadowLevel(level, false);
  ASSERT_EQ(level.FindNamedSel(ShadowWeldSelection), slot);
  const NamedSelection &kept = *level.GetNamedSelConst(slot);
  EXPECT_EQ(kept.NPoints(), 1);
  EXPECT_TRUE(kept.PointSelected(3));
  // Nothing may be left under this derived name either.
  EXPECT_EQ(level.FindNamedSel("temp_shadowLod_points.kept0"), -1);
}

TEST(DetachFlatPolygons, ADoubleSidedPlateSharingItsPointsBecomesTwoSides)
{
  ObjectData level;
  int32_t p[4] = {PointAt(level, 0, 0, 0), PointAt(level, 1, 0, 0), PointAt(level, 1, 0, 1), PointAt(level, 0, 0, 1)};
  // Both faces use the same four points in opposite order, so they cover one area and face away
  // from each other.
  int32_t top = FaceOver(level, {p[0], p[1], p[2], p[3]});
  int32_t bottom = FaceOver(level, {p[3], p[2], p[1], p[0]});
  Selection all(&level);
  all.SelectAll();
  level.UseSelection(0, all);
  EXPECT_TRUE(IsFoldEdge(level, p[0], p[1]));
  DetachFlatPolygons(level);
  // The 4 shared points become 4 for each side.
  EXPECT_EQ(level.NPoints(), 8);
  EXPECT_FALSE(SharesPoint(level, top, bottom));
}

TEST(IsFoldEdge, AtMostTwoFacesTurnedBackToBack)
{
  ObjectData level;
  Cube(level);
  EXPECT_FALSE(IsFoldEdge(level, 0, 1)) << "faces at a right angle";
  // Points 0 and 7 are opposite corners of the cube and no face has an edge between them; with no
  // face to object, the answer is true.
  EXPECT_TRUE(IsFoldEdge(level, 0, 7)) << "no face uses it";
  ObjectData open;
  AddQuad(open, 0, 0);
  EXPECT_TRUE(IsFoldEdge(open, 0, 1)) << "one face";
  // A third face along the edge.
  ObjectData fan;
  int32_t a = PointAt(fan, 0, 0, 0), b = PointAt(fan, 1, 0, 0);
  // The two triangles lie on the same place but run round it in opposite order. Their third
  // corners are separate points, so it is the facing that makes the fold, not shared corners.
  FaceOver(fan, {a, b, PointAt(fan, 0, 0, 1)});
  FaceOver(fan, {b, a, PointAt(fan, 0, 0, 1)});
  EXPECT_TRUE(IsFoldEdge(fan, a, b));
  // Three faces now use the edge, which is too many for a fold whatever their facing.
  FaceOver(fan, {a, b, PointAt(fan, 0, 1, 0)});
  EXPECT_FALSE(IsFoldEdge(fan, a, b));
}

TEST(WeldShadowLevel, TheBucketedPassesGiveThePairwiseLevelOn200RandomLevels)
{
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(117);
  RecordingAppFrame quiet;
  int32_t joined = 0;
  for (int round = 0; round < 200; ++round)
  {
    ObjectData level;
    int32_t n = 2 + int32_t(random() % 30);
    std::uniform_int_distribution<int> lattice(0, 3);
    std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
    for (int32_t i = 0; i < n; ++i)
    {
      // A coarse grid of 4 x 4 places at two heights makes quads often meet exactly. About one in
      // three is then shifted in x by at most 0.004, to give points that are close but not equal.
      float x = float(lattice(random)), z = float(lattice(random)), y = float(lattice(random) % 2);
      Vector3P o(x + (random() % 3 == 0 ? jitter(random) : 0), y, z);
      Vector3P u(1, 0, 0), v(0, 0, 1);
      switch (random() % 4)
      {
      // Swapping u and v keeps the same four corners but runs round them the other way.
      case 1: std::swap(u, v); break;             // facing down
      case 2: v = Vector3P(0, 1, 0); break;        // standing
      case 3: u = Vector3P(0, 0.1f, 1); break;     // tilted
      default: break;
      }
      AddFace(level, {o, o + u, o + u + v, o + v});
    }
    if (random() % 5 == 0) Cube(level);
    bool detach = random() % 4 == 0;
    // The copy has to be taken before the weld, which changes the level in place. The detach flag
    // is drawn once so that both ways get the same one.
    ObjectData literal(level);
    WeldShadowLevel(level, detach);
    WeldShadowLevelPairwise(literal, detach);
    ExpectSameLevel(level, literal, round);
    // Ends the test at the first level that differs.
    if (HasFatalFailure()) return;
    // The quads brought 4 * n points, so the difference counts those welded away. It is a low
    // estimate: the cube's 8 points and points added by detaching are taken off it.
    joined += 4 * n - level.NPoints();
  }
  EXPECT_GT(joined, 1000) << "the levels weld often enough to compare";
}
