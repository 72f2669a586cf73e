// Splitting and holes on a single face: the halves' points and coordinates, the hole's
// ring and the faces around it, and the command's record with the loader's range checks.
#include "tools/retopo/splitHole.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include "model/binaryStream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace
{
// A selected 2 x 2 quad in z = 0 with coordinates (0, 0) to (1, 1) at its corners.
void SelectedQuad(ObjectData &level)
{
  // Corners wind counter-clockwise seen from +z, so the face looks up, which ExpectFacingUp relies
  // on. Each corner's coordinates are half its x and y, so those of a point on an edge follow from
  // its position: (2, 1, 0) must get (1, 0.5).
  BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}});
  FaceT face(&level, 0);
  face.SetUV(0, 0, 0);
  face.SetUV(1, 1, 0);
  face.SetUV(2, 1, 1);
  face.SetUV(3, 0, 1);
  // A texture and a flag bit other than the defaults show what each operation hands on: a split
  // copies both to its halves, a hole passes on the flags but leaves the texture empty.
  level.Face(0).texture.SetBanked(RString("brick.paa"));
  level.Face(0).flags = 0x40;
  // SplitHole takes no face index; the selection is what names the face to work on.
  level.GetSelection()->SetFaceFlagRaw(0, 1);
}

// Point indices in vertex order, so a comparison fixes the winding and the starting vertex as well
// as the set of points.
std::vector<int32_t> Points(const ObjectData &level, int32_t f)
{
  const FaceRecord &face = level.Face(f);
  std::vector<int32_t> out;
  for (int32_t k = 0; k < face.n; ++k) out.push_back(face.vs[k].point);
  return out;
}

void ExpectPoint(const ObjectData &level, int32_t p, const Vector3P &at)
{
  EXPECT_NEAR(level.Point(p).x, at.x, 1e-6f) << "point " << p;
  EXPECT_NEAR(level.Point(p).y, at.y, 1e-6f) << "point " << p;
  EXPECT_NEAR(level.Point(p).z, at.z, 1e-6f) << "point " << p;
}

// k is a slot in the face, not a point index: coordinates belong to face vertices, so two faces
// sharing a point are checked separately.
void ExpectUV(ObjectData &level, int32_t f, int32_t k, float u, float v)
{
  FaceT face(&level, f);
  EXPECT_FLOAT_EQ(face.GetU(k), u) << "face " << f << " vertex " << k;
  EXPECT_FLOAT_EQ(face.GetV(k), v) << "face " << f << " vertex " << k;
}

SplitHoleParams Params(int32_t points, int32_t direction, SplitHoleMode mode)
{
  SplitHoleParams p;
  p.points = points;
  p.direction = direction;
  p.mode = mode;
  return p;
}

TEST(SplitHole, QuadDirectionOneCutsBetweenTheMiddlesOfEdgesOneToTwoAndThreeToZero)
{
  LODObject model;
  ObjectData &level = *model.Active();
  SelectedQuad(level);
  // Edge 1-2 runs from (2, 0) to (2, 2) and edge 3-0 from (0, 2) to (0, 0), so their middles are
  // (2, 1) and (0, 1). The new points come after the four corners, as 4 and 5 in that order.
  SplitHole(level, Params(3, 1, SplitHoleMode::Split));
  ASSERT_EQ(level.NFaces(), 2);
  ASSERT_EQ(level.NPoints(), 6);
  ExpectPoint(level, 4, {2, 1, 0});
  ExpectPoint(level, 5, {0, 1, 0});
  // Face 0 keeps its slot with corners 0 and 1, and the appended face takes 2 and 3. The cut runs
  // 4 to 5 in one half and 5 to 4 in the other, which keeps both wound like the quad.
  EXPECT_EQ(Points(level, 0), (std::vector<int32_t>{0, 1, 4, 5}));
  EXPECT_EQ(Points(level, 1), (std::vector<int32_t>{5, 4, 2, 3}));
  ExpectUV(level, 0, 0, 0, 0);
  ExpectUV(level, 0, 1, 1, 0);
  ExpectUV(level, 0, 2, 1, 0.5f);
  ExpectUV(level, 0, 3, 0, 0.5f);
  ExpectUV(level, 1, 0, 0, 0.5f);
  ExpectUV(level, 1, 1, 1, 0.5f);
  ExpectUV(level, 1, 2, 1, 1);
  ExpectUV(level, 1, 3, 0, 1);
  for (int32_t f = 0; f < 2; ++f)
  {
    EXPECT_STREQ(level.Face(f).texture.GetRString().Data(), "brick.paa");
    EXPECT_EQ(level.Face(f).flags, 0x40u);
    // Neither half stays selected, although the quad was.
    EXPECT_FALSE(level.GetSelection()->FaceSelected(f));
  }
  // The halves cover the 2 x 2 quad with no gap or overlap.
  EXPECT_NEAR(AreaOfFaces(level), 4.0, 1e-5);
}

TEST(SplitHole, TriangleDirectionTwoCutsFromTheMiddleOfEdgeTwoToZeroToVertexOne)
{
  LODObject model;
  ObjectData &level = *model.Active();
  BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  FaceT face(&level, 0);
  // Only the ends of edge 2-0 need coordinates here, because the one new point lies on that edge:
  // halfway from (0, 1) to (0, 0) is (0, 0.5).
  face.SetUV(0, 0, 0);
  face.SetUV(2, 0, 1);
  level.GetSelection()->SetFaceFlagRaw(0, 1);
  SplitHole(level, Params(3, 2, SplitHoleMode::Split));
  ASSERT_EQ(level.NFaces(), 2);
  ExpectPoint(level, 3, {0, 1, 0});
  // Both halves hold vertex 1, where the cut ends. The new point is slot 0 of face 0 but slot 2 of
  // face 1, hence the different slots in the coordinate checks below.
  EXPECT_EQ(Points(level, 0), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(Points(level, 1), (std::vector<int32_t>{0, 1, 3}));
  ExpectUV(level, 0, 0, 0, 0.5f);
  ExpectUV(level, 1, 2, 0, 0.5f);
  EXPECT_NEAR(AreaOfFaces(level), 2.0, 1e-5);
}

// The faces around a hole wind as the face did.
void ExpectFacingUp(ObjectData &level)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    Vector3P n;
    FaceT(&level, f).CalculateRawNormal(n);
    // Only the sign matters, so the raw normal will do. The comparison is strict, so a face
    // without area fails too.
    EXPECT_GT(n.z, 0) << "face " << f;
  }
}

TEST(SplitHole, HoleOfThreeInAQuadAddsThreeQuadsOverThreeOfItsEdges)
{
  LODObject model;
  ObjectData &level = *model.Active();
  SelectedQuad(level);
  SplitHole(level, Params(3, 0, SplitHoleMode::Hole));
  // Four corners and three ring points. The quad itself does not remain as a fourth face: the
  // three faces around the hole are all there is.
  ASSERT_EQ(level.NPoints(), 7);
  ASSERT_EQ(level.NFaces(), 3);
  // The ring lies around the centre at 0.2 of the nearest corner's distance.
  for (int32_t p = 4; p < 7; ++p)
  {
    // The centre is (1, 1, 0) and every corner is sqrt(2) away, so the ring's radius is about
    // 0.283.
    EXPECT_NEAR(level.Point(p).Distance(Vector3P(1, 1, 0)), 0.2f * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(level.Point(p).z, 0, 1e-6f);
  }
  std::set<std::pair<int32_t, int32_t>> edges;
  for (int32_t f = 0; f < 3; ++f)
  {
    const FaceRecord &face = level.Face(f);
    ASSERT_EQ(face.n, 4);
    EXPECT_EQ(face.flags, 0x40u);
    EXPECT_TRUE(face.texture.GetRString().IsEmpty());
    // The outer edge is vertices 3 and 0, two neighbouring corners of the quad.
    ASSERT_LT(face.vs[0].point, 4);
    // Points below 4 are the quad's corners; the ring points are 4 to 6.
    ASSERT_LT(face.vs[3].point, 4);
    // Going from vertex 3 to vertex 0 follows the quad's own direction along its edge. The modulo
    // covers the closing edge: (3 + 1) % 4 is 0.
    EXPECT_EQ((face.vs[3].point + 1) % 4, face.vs[0].point);
    // The set drops repeats, so two faces built over the same edge would leave fewer than three
    // entries.
    edges.insert({face.vs[3].point, face.vs[0].point});
  }
  EXPECT_EQ(edges.size(), 3u) << "three different edges; the fourth stays open";
  ExpectFacingUp(level);
}

TEST(SplitHole, HoleOfSixInAQuadJoinsRingEdgesToTheBestAlignedCorners)
{
  LODObject model;
  ObjectData &level = *model.Active();
  SelectedQuad(level);
  SplitHole(level, Params(6, 0, SplitHoleMode::Hole));
  ASSERT_EQ(level.NPoints(), 10);
  ASSERT_EQ(level.NFaces(), 6);
  int32_t triangles = 0;
  // The comparison adds 1 for each triangle. Six ring edges over four outer edges give four quads,
  // and the two ring edges left over each join a single corner.
  for (int32_t f = 0; f < 6; ++f) triangles += level.Face(f).n == 3;
  EXPECT_EQ(triangles, 2) << "four corners over six ring edges: two ring edges share a corner";
  ExpectFacingUp(level);
  // The faces fill the quad outside the hexagon.
  double hexagon = 6 * 0.5 * std::pow(0.2 * std::sqrt(2.0), 2) * std::sin(3.14159265358979 / 3);
  // The radius squared is 0.08, so the hexagon covers 6 * 0.5 * 0.08 * sin 60, about 0.208, and
  // the faces about 3.792.
  EXPECT_NEAR(AreaOfFaces(level), 4.0 - hexagon, 1e-4);
}

TEST(SplitHole, HoleInATiltedFaceStaysInItsPlane)
{
  LODObject model;
  ObjectData &level = *model.Active();
  // The four points form a parallelogram and so lie in one plane: points 0 and 2 have the same sum
  // as points 1 and 3, (2, 3, 1).
  BuildLevel(level, {{0, 0, 0}, {2, 0, 2}, {2, 3, 1}, {0, 3, -1}}, {{0, 1, 2, 3}});
  level.GetSelection()->SetFaceFlagRaw(0, 1);
  Vector3P normal;
  // Taken before the hole is made, since face 0 is a different face afterwards.
  FaceT(&level, 0).CalculateNormal(normal);
  SplitHole(level, Params(5, 0, SplitHoleMode::Hole));
  // Point 0 lies in the face's plane, so the offset from it has no part along the normal for a
  // point that stayed in the plane.
  for (int32_t p = 4; p < 9; ++p) EXPECT_NEAR((level.Point(p) - level.Point(0)).Dot(normal), 0, 1e-5f);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    Vector3P n;
    FaceT(&level, f).CalculateRawNormal(n);
    EXPECT_GT(n.Dot(normal), 0) << "face " << f;
  }
}

TEST(SplitHole, RecordIsThreeIntegersAndTheLoaderRefusesValuesOutOfRange)
{
  CISplitHole command(Params(7, 2, SplitHoleMode::Hole));
  EXPECT_EQ(command.GetMacroTypeId(), 30);
  std::ostringstream out;
  command.Save(out);
  // Points 7, direction 2 and mode 1, low byte first. The length of 12 must be given, as the
  // literal would otherwise end at its first zero byte.
  EXPECT_EQ(out.str(), std::string("\x07\0\0\0\x02\0\0\0\x01\0\0\0", 12));
  std::istringstream in(out.str());
  std::unique_ptr<CICommand> back(CISplitHole::CreateFromStream(in));
  ASSERT_NE(back, nullptr);
  const SplitHoleParams &p = static_cast<CISplitHole &>(*back).GetParams();
  EXPECT_EQ(p.points, 7);
  EXPECT_EQ(p.direction, 2);
  EXPECT_EQ(p.mode, SplitHoleMode::Hole);

  // Rows are points, direction and mode. Each row puts one field just outside its range, below or
  // above, so a refusal can be traced to that field.
  const int32_t bad[][3] = {{2, 0, 0}, {101, 0, 0}, {3, 3, 0}, {3, -1, 0}, {3, 0, 2}, {3, 0, -1}};
  for (const auto &values : bad)
  {
    std::ostringstream record;
    // The cast writes -1 as four FF bytes, the same bits the signed value has.
    for (int32_t v : values) ModelIo::PutU32(record, uint32_t(v));
    std::istringstream damaged(record.str());
    EXPECT_EQ(std::unique_ptr<CICommand>(CISplitHole::CreateFromStream(damaged)), nullptr)
        << values[0] << " " << values[1] << " " << values[2];
  }
  // Ten of the twelve bytes: the record ends in the middle of the mode.
  std::istringstream shortRecord(out.str().substr(0, 10));
  EXPECT_EQ(std::unique_ptr<CICommand>(CISplitHole::CreateFromStream(shortRecord)), nullptr);
}
} // namespace
