// The mesh checks and repairs on crafted quads and triangles: planarity, tangent frames,
// affine mapping, isolated points and degenerate faces.
#include "geometry/checks/meshChecks.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using MeshFixtures::Face;
using MeshFixtures::Point;

namespace
{
struct Corner
{
  float x, y, z, u, v;
};

// One face over new points, with its coordinates in the active set.
int32_t MappedFace(ObjectData &level, std::initializer_list<Corner> corners)
{
  int32_t f = level.NewFace();
  FaceT face(&level, f);
  face.SetN(int32_t(corners.size()));
  int32_t k = 0;
  for (const Corner &c : corners)
  {
    face.SetPoint(k, Point(level, c.x, c.y, c.z));
    face.SetUV(k++, c.u, c.v);
  }
  return f;
}

std::vector<int32_t> FlaggedFaces(const ObjectData &level)
{
  std::vector<int32_t> out;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (level.GetSelection()->FaceSelected(f)) out.push_back(f);
  return out;
}

std::vector<int32_t> SelectedPoints(const ObjectData &level)
{
  std::vector<int32_t> out;
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (level.GetSelection()->PointSelected(p)) out.push_back(p);
  return out;
}

// The unit square in z = 0 mapped in planar projection (u = x, v = y), with corner 2
// lifted and its coordinates moved as given.
int32_t Square(ObjectData &level, float lift = 0, float du = 0, float dv = 0)
{
  return MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, lift, 1 + du, 1 + dv}, {0, 1, 0, 0, 1}});
}

using Check = void (*)(ObjectData &);
const Check FaceChecks[] = {CheckFaces, CheckSTVectors, CheckMapping, SelectDegeneratedFaces};
} // namespace

TEST(MeshChecks, LevelWithoutFacesFlagsNothingAndEveryPointIsIsolated)
{
  for (Check check : FaceChecks)
  {
    ObjectData level;
    Point(level, 0, 0, 0);
    Point(level, 1, 0, 0);
    check(level);
    EXPECT_TRUE(FlaggedFaces(level).empty());
    EXPECT_TRUE(SelectedPoints(level).empty());
  }
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  SelectIsolatedPoints(level);
  EXPECT_EQ(SelectedPoints(level), (std::vector<int32_t>{0, 1}));
}

TEST(MeshChecks, PlanarityFlagsLiftedQuadsAndShortFacesOnly)
{
  struct Case
  {
    const char *what;
    float lift;
    bool flagged;
  } cases[] = {
      {"flat square: c = 1", 0, false},
      {"lift 0.05: c = 0.9988", 0.05f, false},
      {"lift 0.1: c = 0.995", 0.1f, true},
      {"lift 0.5", 0.5f, true},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Square(level, c.lift);
    CheckFaces(level);
    EXPECT_EQ(level.GetSelection()->FaceSelected(0), c.flagged) << c.what;
    EXPECT_EQ(SelectedPoints(level).size(), c.flagged ? 4u : 0u) << c.what;
  }

  // A triangle selected before the check ends unselected; a line is flagged.
  ObjectData level;
  MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 3, 0, 1}});
  int32_t line = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}});
  level.GetSelection()->SetFaceFlag(0, 1);
  CheckFaces(level);
  EXPECT_EQ(FlaggedFaces(level), (std::vector<int32_t>{line}));
}

TEST(MeshChecks, AffineMappingPassesAndDistortedUOrVIsFlagged)
{
  struct Case
  {
    const char *what;
    float lift, du, dv;
    bool flagged;
  } cases[] = {
      {"planar projection", 0, 0, 0, false},
      {"planar projection of a lifted corner", 0.3f, 0, 0, false},
      {"one corner's u shifted", 0, 0.3f, 0, true},
      {"u affine, v not", 0, 0, 0.3f, true},
      {"shift inside the tolerance", 0, 0.001f, 0, false},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    Square(level, c.lift, c.du, c.dv);
    CheckMapping(level);
    EXPECT_EQ(level.GetSelection()->FaceSelected(0), c.flagged) << c.what;
  }

  // A triangle has an affine mapping whatever its coordinates.
  ObjectData level;
  MappedFace(level, {{0, 0, 0, 5, 0}, {1, 0, 0, 1, 9}, {0, 1, 0, 0, 1}});
  level.GetSelection()->SetFaceFlag(0, 1);
  CheckMapping(level);
  EXPECT_TRUE(FlaggedFaces(level).empty());
}

TEST(MeshChecks, TangentFrameIsOrthonormalInThePlaneWithSOnTheSideOfGrowingU)
{
  Vector3P n(0, 0, 1), s, t;
  // u grows along x and v along y, with v's axis skewed towards x.
  ASSERT_TRUE(ComputeTangentFrame({0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0, 0}, {1, 0}, {0, 1}, n, s, t));
  EXPECT_NEAR(s.Size(), 1, 1e-3);
  EXPECT_NEAR(t.Size(), 1, 1e-3);
  EXPECT_NEAR(s.Dot(t), 0, 1e-3);
  EXPECT_NEAR(s.z, 0, 1e-6);
  EXPECT_NEAR(t.z, 0, 1e-6);
  EXPECT_GT(s.x, 0);
  EXPECT_GT(t.y, 0);
  // The frame is symmetric about the bisector of the directions in which u and v grow
  // alone: along the edges to the corners (1, 0) and (0, 1).
  Vector3P uDir(1, 0, 0);
  Vector3P vDir = Vector3P(0.5f, 1, 0).Normalized();
  Vector3P g = (uDir + vDir).Normalized();
  EXPECT_NEAR(s.Dot(g), t.Dot(g), 1e-3);

  // A mapping that gives every corner one (u, v) spans nothing.
  EXPECT_FALSE(ComputeTangentFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, n, s, t));
  // A bisector along the normal has no part in the plane.
  EXPECT_FALSE(ComputeTangentFrame({0, 0, 0}, {1, 1, 0}, {1, -1, 0}, {0, 0}, {1, 0}, {0, 1}, Vector3P(1, 0, 0), s, t));
}

TEST(MeshChecks, TextureSpaceFlagsCollapsedMappingsAndSurvivesBadNormalIndices)
{
  ObjectData level;
  level.AddNormal(Vector3P(0, 0, 1));
  int32_t good = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}});
  int32_t collapsed = MappedFace(level, {{0, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0.5f, 0.5f}, {0, 1, 0, 0.5f, 0.5f}});
  int32_t quad = Square(level);
  // One corner of this quad repeats the (u, v) of its neighbours: that corner fails.
  int32_t badCorner = Square(level, 0, -1, 0);
  // Normal indices as a damaged file may carry them: the face's own normal stands in.
  int32_t farNormal = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}});
  level.Face(farNormal).vs[0].normal = 1000000;
  int32_t negativeNormal = Square(level);
  level.Face(negativeNormal).vs[0].normal = -7;
  int32_t line = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}});
  level.GetSelection()->SetFaceFlag(good, 1);
  CheckSTVectors(level);
  EXPECT_EQ(FlaggedFaces(level), (std::vector<int32_t>{collapsed, badCorner, line}));
  (void)quad;
}

TEST(MeshChecks, DegenerateQuadsAreSelectedRepairedToTrianglesOrDeleted)
{
  ObjectData level;
  int32_t good = Square(level);
  // Corners 1 and 2 coincide: adjacent, so the repair drops corner 2.
  int32_t adjacent = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0.00005f, 0, 1, 0}, {0, 1, 0, 0, 1}});
  // Corners 0 and 2 coincide: opposite, nothing to repair.
  int32_t opposite = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 0, 1, 1}, {0, 1, 0, 0, 1}});
  int32_t sliver = MappedFace(level, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 0, 1}});
  SelectDegeneratedFaces(level);
  EXPECT_EQ(FlaggedFaces(level), (std::vector<int32_t>{adjacent, opposite, sliver}));

  int32_t kept = level.NPoints();
  RepairFaces(level);
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(level.NPoints(), kept);
  EXPECT_EQ(level.Face(good).n, 4);
  FaceT repaired(&level, 1);
  ASSERT_EQ(repaired.N(), 3);
  EXPECT_EQ(repaired.GetPoint(0), 4);
  EXPECT_EQ(repaired.GetPoint(1), 5);
  EXPECT_EQ(repaired.GetPoint(2), 7);
  // The coordinates went with the vertices.
  EXPECT_EQ(repaired.GetUV(2).v, 1.0f);
  SelectDegeneratedFaces(level);
  EXPECT_TRUE(FlaggedFaces(level).empty());
}

TEST(MeshChecks, IsolatedPointsAreThoseNoFaceUsesHiddenOrNot)
{
  ObjectData level;
  Square(level);
  int32_t loose = Point(level, 5, 5, 5);
  MappedFace(level, {{0, 0, 2, 0, 0}, {1, 0, 2, 1, 0}, {0, 1, 2, 0, 1}});
  level.GetHidden()->SetFaceFlag(1, 1);
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetPointWeight(0, 100);
  SelectIsolatedPoints(level);
  EXPECT_EQ(SelectedPoints(level), (std::vector<int32_t>{loose}));
  EXPECT_EQ(level.GetSelection()->PointWeight(loose), 255);
  EXPECT_TRUE(FlaggedFaces(level).empty());
}
