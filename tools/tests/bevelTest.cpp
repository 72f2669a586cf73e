// The bevel on a cube: corners onto the offset planes, edge points onto the offset line,
// flat points along their normal, strength 0 and -20; the adjacency walk against the plain
// face scan on random levels; the record.
#include "tools/shape/bevel.hpp"
#include "tools/shape/primitive.hpp"
#include "tools/shape/shapeCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/tests/shapeHistory.hpp"

#include "base/tests/support/stoppingProgress.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <sstream>

namespace
{
// A cube from -1 to 1 of 2 x 2 x 2 segments: corners, edge middles and face centres.
ObjectData Cube()
{
  ObjectData level;
  PrimitiveParams p;
  p.kind = PrimitiveBox;
  p.segmentsX = p.segmentsY = p.segmentsZ = 2;
  // A size of 2 reaches from -1 to 1, and two segments put points at -1, 0 and 1 on each axis: 8
  // corners, 12 edge middles and 6 face centres.
  p.sizeX = p.sizeY = p.sizeZ = 2;
  G3dMatrix m;
  g3dMatrixIdentity(m);
  CreatePrimitive(level, p, m);
  return level;
}

// Returns the first point within 1e-5 of the place, or -1. Callers look in the unmoved copy and
// use the index on the bevelled level, which works because the bevel keeps the point order.
int32_t Find(const ObjectData &level, const Vector3P &at)
{
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if ((level.Point(i).Position() - at).Size() < 1e-5f) return i;
  return -1;
}

// The unit normal and offset of a face's plane as the bevel forms it.
void FacePlane(const ObjectData &level, int32_t f, Vector3P &n, float &d)
{
  const FaceRecord &face = level.Face(f);
  const Vector3P &p0 = level.Point(face.vs[0].point), &p1 = level.Point(face.vs[1].point),
                 &p2 = level.Point(face.vs[2].point);
  n = (p0 - p1).CrossProduct(p2 - p1);
  // Dividing by the normal's length makes d the offset of the unit plane, so n.Dot(p) + d is zero
  // on the face and a signed distance elsewhere.
  d = -n.Dot(p1) / n.Size();
  n.Normalize();
}

// The distance of the new position from every face plane around the point, shifted back.
void ExpectOnOffsetPlanes(const ObjectData &before, const ObjectData &after, int32_t point, float s)
{
  for (int32_t f = 0; f < before.NFaces(); ++f)
  {
    const FaceRecord &face = before.Face(f);
    bool uses = false;
    for (int32_t j = 0; j < face.n; ++j) uses |= face.vs[j].point == point;
    if (!uses) continue;
    Vector3P n;
    float d;
    FacePlane(before, f, n, d);
    // A positive strength puts the point on the side away from the normal, at the same distance
    // from each plane around it.
    EXPECT_NEAR(n.Dot(after.Point(point)) + d, -s, 1e-5) << "point " << point << " face " << f;
  }
}

TEST(Bevel, CornerMeetsTheThreeOffsetPlanesAndEdgePointsTheirLine)
{
  ObjectData level = Cube();
  ObjectData before(level);
  BevelLevel(level, 0.1f);
  int32_t corner = Find(before, {1, 1, 1}), edge = Find(before, {1, 1, 0});
  ASSERT_GE(corner, 0);
  ASSERT_GE(edge, 0);
  ExpectOnOffsetPlanes(before, level, corner, 0.1f);
  ExpectOnOffsetPlanes(before, level, edge, 0.1f);
  // The faces at the edge middle lie in two planes, x = 1 and y = 1, which leave z open; staying
  // at z = 0 shows that the point went the shortest way to the line.
  EXPECT_NEAR(level.Point(edge).z, 0, 1e-6) << "the nearest point of the offset line";
  Vector3P c = level.Point(corner);
  EXPECT_NEAR(std::abs(c.x), 0.9f, 1e-5);
  EXPECT_FLOAT_EQ(c.x, c.y);
  EXPECT_FLOAT_EQ(c.x, c.z);
}

TEST(Bevel, FlatPointsMoveAlongTheirAveragedNormal)
{
  ObjectData level = Cube();
  ObjectData before(level);
  before.RecalcNormals();
  BevelLevel(level, 0.25f);
  int32_t centre = Find(before, {0, 0, 1});
  ASSERT_GE(centre, 0);
  // Four coplanar faces meet at the centre: one plane, so the normal fallback.
  Vector3P moved = level.Point(centre) - before.Point(centre);
  EXPECT_NEAR(moved.Size(), 0.25f, 1e-6);
  EXPECT_NEAR(std::abs(moved.z), 0.25f, 1e-6);
}

TEST(Bevel, TheProgressAdvancesOncePerPoint)
{
  ObjectData level = Cube(), normalsOnly = Cube();
  // RecalcNormals refreshes the progress too, and the count for BevelLevel includes it, so its
  // share is measured on an equal cube and taken off. The inner block ends the first progress
  // before the second begins.
  int64_t ofNormals;
  {
    StoppingProgress progress;
    normalsOnly.RecalcNormals();
    ofNormals = progress.refreshes;
  }
  StoppingProgress progress;
  BevelLevel(level, 0.25f);
  EXPECT_EQ(progress.refreshes - ofNormals, 1 + level.NPoints()) << "the bar's start, then a step per point";
}

TEST(Bevel, StrengthZeroKeepsEveryPointAndMinusTwentyMovesAlongNormals)
{
  ObjectData level = Cube();
  ObjectData before(level);
  BevelLevel(level, 0);
  for (int32_t i = 0; i < level.NPoints(); ++i) EXPECT_EQ(level.Point(i).Position(), before.Point(i).Position()) << i;

  BevelLevel(level, -20);
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    Vector3P moved = level.Point(i) - before.Point(i);
    // Corners move by 20 like the rest. On its three offset planes a corner would have moved 20 *
    // sqrt(3), about 34.6, and an edge point about 28.3, so the length tells the cases apart.
    EXPECT_NEAR(moved.Size(), 20, 1e-4) << i << ": neither plane case accepts";
  }
}

TEST(Bevel, UnselectedPointsAndPointsOfNoSelectedFaceStay)
{
  ObjectData level = Cube();
  Selection &sel = *level.GetSelection();
  // The faces lose their flags while the points keep their weights, so this tests selected points
  // that have no selected face.
  for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, 0);
  ObjectData before(level);
  BevelLevel(level, 0.5f);
  for (int32_t i = 0; i < level.NPoints(); ++i) EXPECT_EQ(level.Point(i).Position(), before.Point(i).Position());
}

// The random level: points in a box, faces of 3 or 4 random distinct points, random selection.
ObjectData RandomLevel(std::mt19937 &random)
{
  ObjectData level;
  std::uniform_real_distribution<float> coord(-2, 2);
  // The coin gives 0 to 3: about a quarter of the faces are quads, and about three quarters of the
  // points and faces are selected. A quarter of the vertices fall on points 0 to 5, which gives
  // these many faces.
  std::uniform_int_distribution<int32_t> coin(0, 3);
  int32_t nPoints = 30;
  level.ReservePoints(nPoints);
  for (int32_t i = 0; i < nPoints; ++i) level.Point(i).SetPosition(Vector3P(coord(random), coord(random), coord(random)));
  std::uniform_int_distribution<int32_t> pick(0, nPoints - 1);
  for (int32_t f = 0; f < 80; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = coin(random) == 0 ? 4 : 3;
    for (int32_t j = 0; j < face.n; ++j)
      // Repeated points now and then: the first vertex that uses a point counts.
      face.vs[j].point = pick(random) % (coin(random) == 0 ? 6 : nPoints);
  }
  Selection &sel = *level.GetSelection();
  sel.Validate();
  for (int32_t i = 0; i < nPoints; ++i) sel.SetWeightRaw(i, coin(random) ? 255 : 0);
  for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, coin(random) ? 1 : 0);
  return level;
}

TEST(Bevel, AdjacencyListsAgreeWithThePlainFaceScan)
{
  std::mt19937 random(38);
  for (int round = 0; round < 30; ++round)
  {
    ObjectData level = RandomLevel(random);
    float s = std::uniform_real_distribution<float>(-1, 1)(random);
    ObjectData scanned(level);
    scanned.RecalcNormals();
    // The scan passes every face number for each point, so BevelPointPosition itself has to leave
    // out the faces that do not use the point.
    std::vector<int32_t> all(size_t(scanned.NFaces()));
    std::iota(all.begin(), all.end(), 0);
    // The results are collected aside while scanned stays unmoved, so each one is computed from
    // the original neighbours. BevelLevel must not let a moved point influence the next.
    std::vector<Vector3P> expected;
    for (int32_t i = 0; i < scanned.NPoints(); ++i)
      expected.push_back(scanned.GetSelection()->PointSelected(i)
                             ? BevelPointPosition(scanned, i, all.data(), int32_t(all.size()), s)
                             : scanned.Point(i).Position());
    BevelLevel(level, s);
    // The comparison is exact. Float results can depend on the order of the terms, so an adjacency
    // list that gave the faces in another order than the scan could miss by a last bit.
    for (int32_t i = 0; i < level.NPoints(); ++i)
      ASSERT_EQ(level.Point(i).Position(), expected[size_t(i)]) << "round " << round << " point " << i;
  }
}

TEST(BevelRecord, ElevenBytesRoundTripAndBadStrengthsAreRefused)
{
  BevelParams p;
  p.axisX = 1, p.axisY = 0, p.axisZ = 1;
  p.selectedAxisOnly = 0;
  p.strength = -0.375f;
  std::ostringstream out(std::ios::binary);
  p.SaveParams(out);
  ASSERT_EQ(out.str().size(), size_t(BevelParams::BlockSize));
  // Four zero bytes, the axis bytes 1, 0 and 1, then the strength with its low byte first: -0.375
  // is 0xBEC00000. The length argument keeps the zeros in the string.
  EXPECT_EQ(out.str(), std::string("\0\0\0\0\1\0\1\0\0\xc0\xbe", 11));
  BevelParams back;
  std::istringstream in(out.str(), std::ios::binary);
  ASSERT_TRUE(back.LoadParams(in));
  EXPECT_EQ(back.axisY, 0);
  EXPECT_EQ(back.selectedAxisOnly, 0);
  EXPECT_EQ(back.strength, -0.375f);
  // Saving writes such a strength unchecked; loading is where it is refused.
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
  {
    p.strength = bad;
    std::ostringstream o(std::ios::binary);
    p.SaveParams(o);
    std::istringstream i(o.str(), std::ios::binary);
    EXPECT_FALSE(back.LoadParams(i));
  }
  std::istringstream shortBlock(out.str().substr(0, 10), std::ios::binary);
  EXPECT_FALSE(back.LoadParams(shortBlock));
}

class BevelHistory : public ShapeHistory
{
protected:
  void SetUp() override
  {
    ShapeHistory::SetUp();
    UseLevel(new ObjectData(Cube()));
  }
};

TEST_F(BevelHistory, RecordsAndReplays)
{
  // Copied before the bevel, because the replay has to start from the unbevelled level and arrive
  // at the same bytes.
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  BevelParams p;
  p.strength = 0.2f;
  ASSERT_EQ(Action("Bevel", {new CIBevel(p)}), 0);
  std::string result = ModelBytes(model);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  ASSERT_EQ(bytes.size(), size_t(4 + 11));
  // 0x26 is 38, the type number with its low byte first; the 11 bytes of the parameter block
  // follow it.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x26\0\0\0", 4));
  ExpectReplay(start, bytes, result);
}
} // namespace
