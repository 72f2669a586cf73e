/*
 * Exercises FaceT, which either works on a face record inside a level or, detached, carries its
 * own copy of the points, normals and coordinates of the level's UV sets. The tests build small
 * levels, edit them through FaceT and read the result from the level's records and sets. Copying
 * an attached face yields a detached one, and its data reaches a level again only through calls
 * such as CopyFaceToIndex or CopyFaceTo. Further tests cover the slot table behind detached faces,
 * repair of bad faces, geometry, neighbours and use from several threads.
 */
#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
std::vector<int> Points(const FaceT &face)
{
  std::vector<int> points;
  for (int i = 0; i < face.N(); ++i) points.push_back(face.GetPoint(i));
  return points;
}

} // namespace

TEST(DetachedFace, UVSetIdsProbeLinearlyFromTheirHomeSlot)
{
  DetachedFace face;
  face.Init();
  // An id's home is its value modulo 11, and a taken slot passes it on to the next. 3, 14 and 25
  // all start at 3 and end in 3, 4 and 5; 36 starts there too, meets the free slot 6 and is
  // reported as absent.
  EXPECT_EQ(face.ClaimSlot(3), 3);
  EXPECT_EQ(face.ClaimSlot(14), 4) << "14 mod 11 is 3, taken";
  EXPECT_EQ(face.ClaimSlot(25), 5);
  EXPECT_EQ(face.FindSlot(14), 4);
  EXPECT_EQ(face.FindSlot(36), -1);
  // In C++ -4 % 11 is -4, which cannot index a slot; the expected home is -4 + 11 = 7.
  EXPECT_EQ(face.ClaimSlot(-4), 7) << "a negative id from a file still gets a slot";
}

TEST(DetachedFace, TheTwelfthIdReplacesTheOneInItsHomeSlot)
{
  DetachedFace face;
  face.Init();
  // Fills all eleven slots, id i in slot i. 13 then finds none free and takes its home, 13 mod 11
  // = 2, so id 2 is lost.
  for (int id = 0; id < 11; ++id) face.ClaimSlot(id);
  EXPECT_EQ(face.ClaimSlot(13), 2);
  EXPECT_EQ(face.FindSlot(2), -1);
}

TEST(FaceT, ADetachedCopyKeepsEverySetAndWritesThemBack)
{
  ObjectData level;
  for (int i = 0; i < 3; ++i) AddPoint(level, float(i), 0, 0);
  AddFace(level, {0, 1, 2});
  level.AddUVSet(2);
  FaceT attached(&level, 0);
  // Adding set 2 left set 0 active, so this pair goes to set 0; the next one goes to set 2, made
  // active in between.
  attached.SetUV(1, 0.25f, 0.5f);
  level.SetActiveUVSet(2);
  attached.SetUV(1, 7, 8);

  FaceT copy(attached);
  EXPECT_TRUE(copy.IsDetached());
  EXPECT_EQ(copy.GetU(1), 0.25f) << "a detached face reads the set of id 0";
  // Both sets are zeroed in the level, so the pairs read at the end can only come from the copy.
  attached.SetUV(1, 0, 0);
  level.SetActiveUVSet(0);
  attached.SetUV(1, 0, 0);
  copy.CopyFaceToIndex(0);
  EXPECT_EQ(level.GetUVSet(0)->GetUV(1, 0), (UVPair{0.25f, 0.5f}));
  EXPECT_EQ(level.GetUVSet(2)->GetUV(1, 0), (UVPair{7, 8}));
}

TEST(FaceT, VertexDataCarriesAnyNumberOfSets)
{
  ObjectData level;
  for (int i = 0; i < 3; ++i) AddPoint(level, float(i), 0, 0);
  AddFace(level, {0, 1, 2});
  // With set 0 this makes 40 sets, far more than the eleven slots of a detached face; the face
  // below is attached and not bound by them.
  for (int id = 1; id < 40; ++id) level.AddUVSet(id)->SetUV(2, 0, UVPair{float(id), 0});
  FaceT face(&level, 0);
  VertexData data;
  face.GetVertexData(2, data);
  EXPECT_EQ(data.uvs.Size(), 40);
  // The destination comes first: vertex 0 becomes a copy of vertex 2.
  face.CopyVertex(0, 2);
  for (int id = 1; id < 40; ++id) ASSERT_EQ(level.GetUVSet(id)->GetUV(0, 0).u, float(id));
  EXPECT_EQ(face.GetPoint(0), 2);
}

// A face of a level swaps two vertices in place: points, normals and the pairs of every
// set change places, a set too short for the face grows to it, and a detached copy of the
// face swapped the general way ends the same.
TEST(FaceT, SwappingVerticesMovesEverySetsPairs)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddPoint(level, float(i), float(i % 2), 0);
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {3, 2, 1, 0});
  for (int j = 0; j < 4; ++j) level.GetUVSet(0)->SetUV(j, 1, UVPair{float(j), float(10 + j)});
  level.Face(1).vs[0].normal = 5;
  level.Face(1).vs[2].normal = 7;
  level.AddUVSet(3)->SetUV(2, 0, UVPair{1, 1}); // covers the first face only
  // Each face owns four pairs, so four pairs end with face 0 and face 1 would start at pair 4. The
  // swap must lengthen the set to 8 before it can write there.
  level.GetUVSet(3)->Coords().Resize(4);
  level.AddUVSet(2); // empty

  FaceT face(&level, 1);
  // Taken before the swap, so both faces start equal and the detached one can serve as the
  // reference.
  FaceT detached(face);
  ASSERT_TRUE(detached.IsDetached());
  face.SwapVertices(0, 2);
  detached.SwapVertices(0, 2);

  // Face 1 lists {3, 2, 1, 0}, and the swap of vertices 0 and 2 makes it {1, 2, 3, 0}.
  EXPECT_EQ(face.GetPoint(0), 1);
  EXPECT_EQ(face.GetPoint(2), 3);
  EXPECT_EQ(face.GetNormal(0), 7);
  EXPECT_EQ(face.GetNormal(2), 5);
  EXPECT_EQ(level.GetUVSet(0)->GetUV(0, 1), (UVPair{2, 12}));
  EXPECT_EQ(level.GetUVSet(0)->GetUV(2, 1), (UVPair{0, 10}));
  EXPECT_EQ(level.GetUVSet(0)->GetUV(1, 1), (UVPair{1, 11}));
  EXPECT_EQ(level.GetUVSet(3)->Size(), 8) << "written pairs reach every face";
  EXPECT_EQ(level.GetUVSet(2)->Size(), 8);
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_EQ(detached.GetPoint(j), face.GetPoint(j)) << j;
    EXPECT_EQ(detached.GetNormal(j), face.GetNormal(j)) << j;
    VertexData data;
    detached.GetVertexData(j, data);
    // Sets 0, 3 and 2: a set that was empty when the copy was made is carried as well.
    EXPECT_EQ(data.uvs.Size(), 3);
    for (const VertexUV &uv : data.uvs) EXPECT_EQ((UVPair{uv.u, uv.v}), level.GetUVSet(uv.id)->GetUV(j, 1)) << j << " set " << uv.id;
  }
}

TEST(FaceT, SetFlagsMaskedReplacesTheMaskedField)
{
  ObjectData level;
  AddFace(level, {0, 0, 0}, 0x1000);
  FaceT face(&level, 0);
  // The first argument is the mask, the second the new bits. 0x1000 lies outside the mask and
  // survives, giving 0x201000.
  face.SetFlagsMasked(0x3000A7, 0x200000);
  EXPECT_EQ(face.GetFlags(), 0x201000u);
}

TEST(FaceT, NamesAreBankedAndReleasedWithTheRecord)
{
  ObjectData level;
  AddFace(level, {0, 0, 0});
  FaceT face(&level, 0);
  face.SetTexture(RString("data\\wall.paa"));
  {
    // The copy shares the stored text and is destroyed at the end of this scope; the name in the
    // level must outlive it.
    FaceT copy(face);
    EXPECT_EQ(copy.GetTexture().GetRef(), face.GetTexture().GetRef());
  }
  EXPECT_STREQ(level.Face(0).texture.Data(), "data\\wall.paa");
}

TEST(FaceT, CheckDegenerateRepairsAQuadOnly)
{
  ObjectData level;
  AddUnitSquare(level);
  AddFace(level, {0, 1, 1, 3});
  AddFace(level, {0, 1, 1, 3});
  AddFace(level, {0, 1, 1});
  FaceT repaired(&level, 0), kept(&level, 1), triangle(&level, 2);
  // With true, the quad drops its repeated point and passes as a triangle. With false it is only
  // judged, and stays a quad. A triangle has no vertex to spare, so it fails either way.
  EXPECT_TRUE(repaired.CheckDegenerate(true, 0.0001f));
  EXPECT_EQ(Points(repaired), (std::vector<int>{0, 1, 3}));
  EXPECT_FALSE(kept.CheckDegenerate(false, 0.0001f));
  EXPECT_EQ(kept.N(), 4);
  EXPECT_FALSE(triangle.CheckDegenerate(true, 0.0001f));
  EXPECT_FALSE(triangle.CheckDegenerate(false, -1));
}

TEST(FaceT, RemoveRepeatedPointsShiftsOnlyThePointIndices)
{
  ObjectData level;
  level.ReservePoints(8);
  AddFace(level, {5, 6, 6, 7});
  FaceT face(&level, 0);
  for (int i = 0; i < 4; ++i)
  {
    face.SetNormal(i, 10 + i);
    face.SetUV(i, float(i), 0);
  }
  // Point 7 moves from vertex 3 to vertex 2, while normals and coordinates stay in their slots:
  // vertex 2 keeps normal 12 and u 2, and does not take 13 and 3.
  EXPECT_TRUE(face.RemoveRepeatedPoints());
  EXPECT_EQ(Points(face), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(face.GetNormal(2), 12);
  EXPECT_EQ(face.GetU(2), 2);
  AddFace(level, {5, 6, 5, 7});
  // Point 5 repeats at opposite corners, not at neighbouring vertices, and that is not repaired.
  FaceT crossing(&level, 1);
  EXPECT_FALSE(crossing.RemoveRepeatedPoints());
}

TEST(FaceT, AreaAndPerimeter)
{
  ObjectData level;
  AddUnitSquare(level);
  AddFace(level, {0, 1, 3});
  AddFace(level, {0, 1, 2, 3});
  EXPECT_NEAR(FaceT(&level, 0).CalculateArea(), 0.5f, 1e-6f);
  EXPECT_NEAR(FaceT(&level, 1).CalculateArea(), 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(FaceT(&level, 1).Perimeter(), 4.0f, 1e-5f);
  EXPECT_TRUE(FaceT(&level, 1).IsPlanar());
  // Lifts one corner out of the plane through the other three.
  level.Point(2).z = 1;
  EXPECT_FALSE(FaceT(&level, 1).IsPlanar());
}

TEST(FaceT, RelationOfTwoFacesInFrontOfEachOther)
{
  ObjectData level;
  // Two faces of a convex box seen from inside: each lies in front of the other's plane.
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddPoint(level, 0, 0, 1);
  AddPoint(level, 1, 0, 1);
  AddPoint(level, 0, 1, 1);
  AddFace(level, {0, 1, 2}); // z = 0, normal +z
  AddFace(level, {3, 5, 4}); // z = 1, normal -z
  FaceT a(&level, 0), b(&level, 1);
  EXPECT_EQ(a.Relation(b), 4);
  EXPECT_TRUE(a.IsFaceInFront(b));
  AddFace(level, {3, 4, 5}); // z = 1, normal +z: a lies behind it
  FaceT c(&level, 2);
  // c lies in front of a, but a lies behind c, so the relation drops from 4, where each is in
  // front of the other, to 1.
  EXPECT_EQ(c.SideOfFace(a), 0);
  EXPECT_EQ(a.Relation(c), 1);
}

TEST(FaceT, FixQuadOrderUntanglesASelfCrossingQuad)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddFace(level, {0, 1, 2, 3});
  FaceT face(&level, 0);
  // In the order given, two sides run along diagonals and the perimeter is 2 + 2 * 1.414, about
  // 4.83. Untangled it is 4, and a second call must keep it so.
  face.FixQuadOrder();
  EXPECT_NEAR(face.Perimeter(), 4.0f, 1e-5f);
  FaceT again(&level, 0);
  again.FixQuadOrder();
  EXPECT_NEAR(again.Perimeter(), 4.0f, 1e-5f) << "whatever the toggle's state";
}

TEST(FaceT, OrientToNeighboursFollowsTheMajority)
{
  ObjectData level;
  MakeCube(level);
  FaceT face(&level, 1);
  // Only this face is turned, so its neighbours still agree with each other and outvote it.
  face.Reverse();
  face.OrientToNeighbours();
  Vector3P normal;
  face.CalculateNormal(normal);
  EXPECT_NEAR(normal.z, 1, 1e-5f);
}

TEST(FaceT, AlignNeighbourUVsShiftsByWholeRepeats)
{
  ObjectData level;
  AddUnitSquare(level);
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 3});
  FaceT a(&level, 0), b(&level, 1);
  float au[] = {0, 1, 1}, av[] = {0, 0, 1};
  // The faces share points 0 and 2, which have (0, 0) and (1, 1) in a but (2, -1) and (3, 0) in b.
  // One shift of (-2, +1) fits both ends and takes b's third vertex from (2, 0) to (0, 1).
  float bu[] = {2, 3, 2}, bv[] = {-1, 0, 0};
  for (int i = 0; i < 3; ++i) a.SetUV(i, au[i], av[i]), b.SetUV(i, bu[i], bv[i]);
  EXPECT_FALSE(a.HasMatchingUVsOnSharedEdge(b));
  EXPECT_TRUE(a.AlignNeighbourUVs(b));
  EXPECT_TRUE(a.HasMatchingUVsOnSharedEdge(b));
  EXPECT_EQ(b.GetUV(2), (UVPair{0, 1}));
  // Point 0 now needs no shift in u and point 2 needs -0.5, so no single shift fits both.
  b.SetU(1, 1.5f);
  EXPECT_FALSE(a.AlignNeighbourUVs(b)) << "the two ends disagree";
}

TEST(FacePool, ThreadsBuildDetachedFacesAtTheSameTime)
{
  // One level per thread: the threads share no level, only what the faces use outside their
  // levels.
  ObjectData levels[4];
  for (ObjectData &level : levels)
  {
    MakeCube(level);
    level.AddUVSet(3);
  }
  std::vector<std::thread> threads;
  for (ObjectData &level : levels)
    threads.emplace_back([&level] {
      for (int round = 0; round < 2000; ++round)
      {
        FaceT a(&level, round % 6);
        // One detached face comes from an attached face and one from a detached face; both are
        // released at the end of each round.
        FaceT copy(a);
        FaceT other(copy);
        other.FixQuadOrder();
        other.SetTexture(RString("t"));
      }
    });
  for (auto &thread : threads) thread.join();
  SUCCEED();
}

// A file may store any id for a UV set, negative ones and -1 among them: such sets keep
// their coordinates through a detached face, in either direction, under their own ids.
TEST(FaceT, SetsOfNegativeIdsFollowEveryFaceOperation)
{
  const int32_t ids[] = {0, -1, -300, 14};
  auto makeLevel = [&](ObjectData &level) {
    for (int i = 0; i < 4; ++i) AddPoint(level, float(i), float(i % 2), 0);
    AddFace(level, {0, 1, 2});
    AddFace(level, {1, 2, 3});
    // u names the set and v the vertex, so a misplaced pair tells where it came from.
    for (int32_t id : ids)
      for (int j = 0; j < 3; ++j) level.UVSetOfId(id)->SetUV(j, 0, UVPair{float(id), float(j)});
  };
  ObjectData level;
  makeLevel(level);
  ASSERT_EQ(level.NUVSets(), 4);
  ASSERT_EQ(level.GetUVSet(-1)->GetUV(2, 0), (UVPair{-1, 2}));

  FaceT attached(&level, 0);
  FaceT copy(attached);
  ASSERT_TRUE(copy.IsDetached());
  VertexData data;
  copy.GetVertexData(2, data);
  EXPECT_EQ(data.uvs.Size(), 4) << "every set of the level is in the detached face";
  EXPECT_EQ(copy.VertexDataSize(), FaceT::DetachedVertexDataSize);
  EXPECT_EQ(FaceT(&level, 0).VertexDataSize(), 12 * 5);

  struct Case
  {
    const char *how;
    // A plain function pointer, which only lambdas without captures convert to, so each route gets
    // all it needs as arguments. Each one must end with the data in face 1 of the target.
    void (*copyInto)(const FaceT &detached, ObjectData &target);
  };
  const Case cases[] = {
      {"CopyFaceToIndex", [](const FaceT &detached, ObjectData &) {
         FaceT into(detached);
         into.CopyFaceToIndex(1);
       }},
      {"CopyFaceTo an attached face", [](const FaceT &detached, ObjectData &target) {
         FaceT to(&target, 1);
         detached.CopyFaceTo(to);
       }},
      {"CopyVertexTo each vertex", [](const FaceT &detached, ObjectData &target) {
         FaceT to(&target, 1);
         for (int j = 0; j < 3; ++j) detached.CopyVertexTo(to, j, j);
       }},
      {"SwapVertices twice, then CopyFaceTo", [](const FaceT &detached, ObjectData &target) {
         FaceT turned(detached);
         // The two swaps cancel out, so the pairs must arrive as they started unless a swap loses
         // or renames a set.
         turned.SwapVertices(0, 2);
         turned.SwapVertices(2, 0);
         FaceT to(&target, 1);
         turned.CopyFaceTo(to);
       }},
  };
  for (const Case &c : cases)
  {
    for (bool sameLevel : {true, false})
    {
      ObjectData other;
      for (int i = 0; i < 4; ++i) AddPoint(other, 0, 0, 0);
      AddFace(other, {0, 1, 2});
      AddFace(other, {1, 2, 3});
      ObjectData &target = sameLevel ? level : other;
      FaceT detached;
      // Ties the face to the target before the data goes in; CopyFaceToIndex has no level argument
      // and writes to the level the face belongs to.
      detached.InitDetached(&target);
      copy.CopyFaceTo(detached);
      c.copyInto(detached, target);
      for (int32_t id : ids)
      {
        const UVSet *set = target.GetUVSet(id);
        ASSERT_NE(set, nullptr) << c.how << ": set " << id << (sameLevel ? "" : " in another level");
        for (int j = 0; j < 3; ++j)
          EXPECT_EQ(set->GetUV(j, 1), (UVPair{float(id), float(j)})) << c.how << ": set " << id << " vertex " << j;
      }
      // Catches a negative id that was changed on the way and made an extra set.
      EXPECT_EQ(target.NUVSets(), 4) << c.how << ": no set made under another id";
    }
  }
}

// A triangle (a, b, c) turns to (b, c, a); a quad turns its first three vertices the
// same way and keeps the fourth; each vertex takes its normal and coordinates along.
TEST(FaceT, RotateTriangleLeftTurnsTheFirstThreeVertices)
{
  for (int n : {3, 4})
  {
    ObjectData level;
    for (int i = 0; i < 4; ++i) AddPoint(level, float(i), float(i % 2), 0);
    int f = n == 3 ? AddFace(level, {0, 1, 2}) : AddFace(level, {0, 1, 2, 3});
    FaceT face(&level, f);
    for (int j = 0; j < n; ++j)
    {
      face.SetNormal(j, 10 + j);
      face.SetUV(j, float(j), 0);
    }
    face.RotateTriangleLeft();
    // Vertex j starts with point j, normal 10 + j and u j, so this one list also predicts the
    // normals and coordinates after the turn.
    std::vector<int> expected = n == 3 ? std::vector<int>{1, 2, 0} : std::vector<int>{1, 2, 0, 3};
    EXPECT_EQ(Points(face), expected) << n << " vertices";
    for (int j = 0; j < n; ++j)
    {
      EXPECT_EQ(face.GetNormal(j), 10 + expected[size_t(j)]) << n << " vertices, vertex " << j;
      EXPECT_EQ(face.GetU(j), float(expected[size_t(j)])) << n << " vertices, vertex " << j;
    }
  }
}
