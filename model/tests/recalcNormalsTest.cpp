/*
 * Checks how RecalcNormals rebuilds a level's normal table and the indices its face vertices hold
 * into it. Most tests build the same two-triangle square, change a flag, an edge or an index, make
 * the call, and then look at the size of the table, at which vertices share an index and at the
 * vectors behind the indices. Sharing is compared by index and direction by value, because two
 * equal vectors could still be stored separately. Flags and sharp edges have to be set before the
 * call that reads them.
 */
#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace
{
// Goes through the index stored in the vertex, so a test need not know which slot of the table
// RecalcNormals chose.
Vector3P NormalOf(const ObjectData &level, int face, int vertex)
{
  return level.Normal(level.Face(face).vs[vertex].normal);
}

void ExpectNear(const Vector3P &a, const Vector3P &b, const char *what)
{
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Two triangles in the plane z = 0 sharing the edge 1-2, both wound counter-clockwise.
void MakePair(ObjectData &level)
{
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddPoint(level, 1, 1, 0);
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 3, 2});
}
} // namespace

TEST(RecalcNormals, ACoplanarPairSharesOneNormalPerSharedPoint)
{
  ObjectData level;
  MakePair(level);
  level.RecalcNormals();
  EXPECT_EQ(level.NNormals(), 4);
  // The faces are {0, 1, 2} and {1, 3, 2}, so point 1 is corner 1 of the first and corner 0 of the
  // second, while point 2 is corner 2 of both.
  EXPECT_EQ(level.Face(0).vs[1].normal, level.Face(1).vs[0].normal);
  EXPECT_EQ(level.Face(0).vs[2].normal, level.Face(1).vs[2].normal);
  // The order in which indices are given decides the saved bytes: face by face, vertex
  // by vertex, a shared point taking its index where it is met first.
  EXPECT_EQ(level.Face(0).vs[0].normal, 0);
  EXPECT_EQ(level.Face(0).vs[1].normal, 1);
  EXPECT_EQ(level.Face(0).vs[2].normal, 2);
  EXPECT_EQ(level.Face(1).vs[1].normal, 3);
  for (int k = 0; k < 4; ++k) ExpectNear(level.Normal(k), Vector3P(0, 0, 1), "every normal is the face normal");
}

TEST(RecalcNormals, ASharpEdgeSplitsTheNormals)
{
  ObjectData level;
  MakePair(level);
  level.AddSharpEdge(2, 1);
  level.RecalcNormals();
  // The sharp edge runs through points 1 and 2, so both need a normal per face: 4 + 2 = 6.
  EXPECT_EQ(level.NNormals(), 6);
  EXPECT_NE(level.Face(0).vs[1].normal, level.Face(1).vs[0].normal);
}

TEST(RecalcNormals, InconsistentWindingDoesNotShare)
{
  ObjectData level;
  MakePair(level);
  // Turns the second face into {1, 2, 3}. It now runs along the edge from 1 to 2 just as the first
  // face does, and its own normal flips to (0, 0, -1).
  level.Face(1).vs[1].point = 2;
  level.Face(1).vs[2].point = 3;
  level.RecalcNormals();
  EXPECT_EQ(level.NNormals(), 6);
}

TEST(RecalcNormals, ACubeHasEightDiagonalNormals)
{
  ObjectData level;
  MakeCube(level);
  level.RecalcNormals();
  ASSERT_EQ(level.NNormals(), 8);
  std::set<int> used;
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k)
    {
      const FaceVertex &v = level.Face(f).vs[k];
      // Collecting the indices shows that the 24 corners really use eight normals; the table size
      // alone would also pass with unused entries.
      used.insert(v.normal);
      const Vector3P &p = level.Point(v.point);
      float s = 1 / std::sqrt(3.0f);
      // Maps corner coordinates 0 and 1 to -1 and 1 and scales to unit length: the point (1, 0, 1)
      // expects (s, -s, s).
      ExpectNear(level.Normal(v.normal), Vector3P((p.x * 2 - 1) * s, (p.y * 2 - 1) * s, (p.z * 2 - 1) * s),
                 "points outward along the diagonal");
    }
  EXPECT_EQ(used.size(), 8u);
}

TEST(RecalcNormals, AFlatFaceHasOneNormalOfItsOwn)
{
  ObjectData level;
  MakePair(level);
  level.Face(1).flags = FaceNormalFlat;
  level.RecalcNormals();
  EXPECT_EQ(level.NNormals(), 4) << "three for the smooth face, one for the flat one";
  int flat = level.Face(1).vs[0].normal;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(level.Face(1).vs[k].normal, flat);
  EXPECT_NE(level.Face(0).vs[1].normal, flat);
}

TEST(RecalcNormals, MidpointAndOriginModes)
{
  ObjectData level;
  MakePair(level);
  level.Face(0).flags = FaceNormalToMidpoint;
  level.Face(1).flags = FaceNormalFromOrigin;
  level.RecalcNormals();
  EXPECT_EQ(level.NNormals(), 6);
  float s = 1 / std::sqrt(2.0f);
  ExpectNear(NormalOf(level, 0, 0), Vector3P(s, s, 0), "towards the midpoint of (1,0) and (0,1)");
  ExpectNear(NormalOf(level, 1, 1), Vector3P(s, s, 0), "point (1,1) seen from the origin");
}

TEST(RecalcNormals, AKeptNormalStaysAndIsShared)
{
  ObjectData level;
  MakePair(level);
  level.Point(1).flags = PointKeepNormal;
  int kept = level.AddNormal(Vector3P(1, 0, 0));
  // Both corners must name the kept normal beforehand. The checks afterwards compare the two
  // corners and the vector, not the number in kept, so the normal may move to another slot.
  level.Face(0).vs[1].normal = kept;
  level.Face(1).vs[0].normal = kept;
  level.RecalcNormals();
  EXPECT_EQ(level.Face(0).vs[1].normal, level.Face(1).vs[0].normal);
  EXPECT_EQ(NormalOf(level, 0, 1), Vector3P(1, 0, 0));
}

TEST(RecalcNormals, ACancellingContributionGetsANormalOfItsOwn)
{
  ObjectData level;
  MakePair(level);
  // The second face is the same triangle as a neighbour with reversed contributions.
  level.Face(1).flags = FaceNormalReversed;
  // At points 1 and 2 the contributions (0, 0, 1) and (0, 0, -1) add up to zero, which has no
  // direction to normalise, so the two faces cannot share there.
  level.RecalcNormals();
  EXPECT_NE(level.Face(0).vs[1].normal, level.Face(1).vs[0].normal);
  ExpectNear(NormalOf(level, 1, 0), Vector3P(0, 0, -1), "the reversed face keeps its own direction");
  ExpectNear(NormalOf(level, 0, 1), Vector3P(0, 0, 1), "");
}

TEST(RecalcNormals, ADegenerateTriangleTakesNoPart)
{
  ObjectData level;
  MakePair(level);
  AddFace(level, {0, 0, 1});
  // Index 99 lies beyond the table. The call has to overwrite it with 0, since a skipped face
  // would otherwise keep an index to nothing.
  level.Face(2).vs[2].normal = 99;
  level.RecalcNormals();
  EXPECT_EQ(level.NNormals(), 4);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(level.Face(2).vs[k].normal, 0);
}

TEST(RecalcNormals, ALevelOfUnusableFacesStillHoldsTheNormalItsVerticesName)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddFace(level, {0, 0, 1});
  level.RecalcNormals();
  // The degenerate face's vertices name index 0, so the table needs an entry there even though no
  // face yields a direction.
  ASSERT_EQ(level.NNormals(), 1);
  EXPECT_EQ(level.Normal(0), Vector3P(0, 1, 0));
  ObjectData empty;
  empty.RecalcNormals();
  EXPECT_EQ(empty.NNormals(), 0) << "a level without faces has no normals";
}

TEST(RecalcNormals, AnAngleWeightedPointWeighsCornersByTheirAngle)
{
  ObjectData level;
  MakePair(level);
  level.Point(1).flags = PointAngleWeighted;
  FaceT face(&level, 0);
  Vector3P corner;
  // The length of the result is the weight: a unit normal along z times the corner's angle in
  // radians, here pi / 4.
  face.CalculateNormalAtVertex(corner, 1);
  EXPECT_NEAR(corner.z, std::numbers::pi_v<float> / 4, 1e-5f) << "45 degrees at (1, 0) of the first triangle";
  level.RecalcNormals();
  // The second triangle also has 45 degrees at this point, so the weights add up to pi / 2; the
  // stored normal is scaled back to length 1.
  ExpectNear(NormalOf(level, 0, 1), Vector3P(0, 0, 1), "");
}
