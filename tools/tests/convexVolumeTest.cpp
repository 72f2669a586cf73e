// Convex volumes: a cube's corners become a closed box; turned and scaled boxes and
// octahedra with points inside become closed meshes with every point on the inner side
// of every face and one face per facet; a flat selection loses its points.
#include "tools/retopo/convexVolume.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Every directed edge of the level's faces has its reverse exactly once.
bool IsClosed(const ObjectData &level)
{
  // Counts each directed edge, so a doubled face shows as a count of 2 and a hole as an edge
  // without its reverse. A level without faces also passes, which is why the callers check the
  // face count as well.
  std::map<std::pair<int32_t, int32_t>, int32_t> edges;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    // The modulo joins the last corner back to the first, so a face of n corners gives n edges.
    for (int32_t k = 0; k < face.n; ++k) ++edges[{face.vs[k].point, face.vs[(k + 1) % face.n].point}];
  }
  for (const auto &[edge, count] : edges)
  {
    auto back = edges.find({edge.second, edge.first});
    if (count != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

// Every point lies on the side of each face's plane that the raw normal points to (the
// faces' normals point inwards), within the tolerance.
void ExpectInside(ObjectData &level, const std::vector<Vector3P> &points, float tolerance)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    Vector3P n;
    FaceT face(&level, f);
    face.CalculateNormal(n);
    const Vector3P &p0 = face.Position(0);
    // The dot product is the signed distance from the plane through corner 0, scaled by the
    // normal's length. A point of the face itself gives about 0, hence the tolerance.
    for (const Vector3P &p : points) EXPECT_GE(n.Dot(p - p0), -tolerance) << "face " << f;
  }
}

void SelectAll(ObjectData &level)
{
  for (int32_t p = 0; p < level.NPoints(); ++p) level.GetSelection()->SetPointWeight(p, 255);
}

TEST(ConvexVolume, TheEightCornersOfACubeBecomeEightPointsAndSixQuads)
{
  LODObject model;
  ObjectData &level = *model.Active();
  std::vector<Vector3P> corners;
  // The three low bits of i are the coordinates: i = 5 is binary 101 and gives (1, 0, 1).
  for (int32_t i = 0; i < 8; ++i) corners.push_back(Vector3P(float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1)));
  BuildLevel(level, {}, {});
  for (const Vector3P &c : corners) BuildLevel(level, {c}, {});
  // An unselected point stays.
  BuildLevel(level, {{5, 5, 5}}, {});
  // Points 0 to 7 are the corners. The stray point has index 8 and stays out of the selection.
  for (int32_t p = 0; p < 8; ++p) level.GetSelection()->SetPointWeight(p, 255);
  CreateConvexVolume(level);
  // Eight points of the volume and the one unselected point; the selected originals must not stay
  // beside them.
  EXPECT_EQ(level.NPoints(), 9);
  ASSERT_EQ(level.NFaces(), 6);
  for (int32_t f = 0; f < 6; ++f)
  {
    // Quads, not twelve triangles: triangles that lie in one plane have to be merged into one
    // face.
    EXPECT_EQ(level.Face(f).n, 4);
    EXPECT_TRUE(level.GetSelection()->FaceSelected(f));
  }
  EXPECT_TRUE(IsClosed(level));
  // The stray point was number 8. It comes first now because the eight selected points before it
  // were removed.
  EXPECT_EQ(level.Point(0).Position(), Vector3P(5, 5, 5));
  ExpectInside(level, corners, 1e-4f);
}

struct Solid
{
  const char *name;
  std::vector<Vector3P> corners;
  // Number of flat facets, which turning and scaling do not change.
  int32_t faces;
};

TEST(ConvexVolume, TurnedSolidsWithInnerPointsBecomeClosedMeshesWithOneFacePerFacet)
{
  const Solid solids[] = {
      {"box", {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}, 6},
      {"octahedron", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 8},
      {"prism", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 5},
  };
  std::mt19937 random(4806);
  // The axis components start at 0.1, so the axis cannot have length zero, and the scale starts at
  // 1, so no solid collapses into a plane.
  std::uniform_real_distribution<float> angle(0, 6.28318f), scale(1, 4), shift(-10, 10), unit(0.1f, 0.9f);
  for (const Solid &solid : solids)
    for (int32_t round = 0; round < 4; ++round)
    {
      Matrix3P turn;
      turn.SetRotationAxis(Vector3P(unit(random), unit(random), unit(random)).Normalized(), angle(random));
      Vector3P size(scale(random), scale(random), scale(random)), at(shift(random), shift(random), shift(random));
      // Scales, then turns, then shifts. The map is affine, so inner points stay inside and flat
      // facets stay flat up to rounding.
      auto place = [&](const Vector3P &p) { return turn * Vector3P(p.x * size.x, p.y * size.y, p.z * size.z) + at; };
      std::vector<Vector3P> points;
      for (const Vector3P &c : solid.corners) points.push_back(place(c));
      // Inner points: means of random corner pairs, pulled in.
      for (int32_t k = 0; k < 10; ++k)
      {
        const Vector3P &a = solid.corners[random() % solid.corners.size()];
        const Vector3P &b = solid.corners[random() % solid.corners.size()];
        // The midpoint is pulled towards the origin, which belongs to all three solids, so it
        // cannot leave them. In the prism the origin is on an edge, so some points land on the
        // boundary and still must not become corners.
        points.push_back(place((a + b) * (0.5f * unit(random))));
      }
      // Mixes corners and inner points, so the result cannot lean on the corners coming first.
      std::shuffle(points.begin(), points.end(), random);
      LODObject model;
      ObjectData &level = *model.Active();
      for (const Vector3P &p : points) BuildLevel(level, {p}, {});
      SelectAll(level);
      CreateConvexVolume(level);
      SCOPED_TRACE(std::string(solid.name) + " round " + std::to_string(round));
      EXPECT_EQ(level.NPoints(), int32_t(solid.corners.size()));
      EXPECT_EQ(level.NFaces(), solid.faces);
      EXPECT_TRUE(IsClosed(level));
      ExpectInside(level, points, 1e-4f);
    }
}

TEST(ConvexVolume, AFlatSelectionLosesItsPointsAndMakesNoVolume)
{
  LODObject model;
  ObjectData &level = *model.Active();
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, {3, 3, 3}}, {{0, 1, 2, 3}});
  // The centre point is selected too; point 5, off to the side, is not.
  for (int32_t p = 0; p < 5; ++p) level.GetSelection()->SetPointWeight(p, 255);
  CreateConvexVolume(level);
  EXPECT_EQ(level.NPoints(), 1);
  // The quad goes with its points, since a face cannot keep corners that were removed.
  EXPECT_EQ(level.NFaces(), 0);
  EXPECT_EQ(level.Point(0).Position(), Vector3P(3, 3, 3));
}

#if defined(__i386__) || defined(__x86_64__)
TEST(ConvexVolume, TheFloatingPointControlWordComesBackAsItWas)
{
  LODObject model;
  ObjectData &level = *model.Active();
  for (int32_t i = 0; i < 8; ++i) BuildLevel(level, {{float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1)}}, {});
  SelectAll(level);
  uint16_t saved, doubled, after;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  // Bits 8 and 9 of the x87 control word choose the precision, and 0x200 is double. Starting from
  // a setting other than the usual extended one shows that the caller's word is restored, not a
  // fixed default.
  doubled = uint16_t((saved & ~0x300) | 0x200);
  __asm__ volatile("fldcw %0" : : "m"(doubled));
  CreateConvexVolume(level);
  __asm__ volatile("fnstcw %0" : "=m"(after));
  // Restored before the checks, so the rest of the test program runs with its own setting.
  __asm__ volatile("fldcw %0" : : "m"(saved));
  EXPECT_EQ(after, doubled);
  EXPECT_EQ(level.NFaces(), 6);
}
#endif

TEST(ConvexVolume, NoSelectedPointChangesNothingAndTheCommandIsNotRecordable)
{
  LODObject model;
  ObjectData &level = *model.Active();
  StripLevel(level);
  std::string before = LevelText(level);
  CICreateConvexVolume command;
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);
  // Having nothing to do still counts as success.
  EXPECT_EQ(command.Execute(&model), 0);
  EXPECT_EQ(LevelText(level), before);
}
} // namespace
