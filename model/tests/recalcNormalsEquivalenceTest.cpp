// The normals recalculation sizes its arrays once; these cases hold it to the former
// algorithm, which grew them by steps and kept its tables as layered adjacency lists, on
// random levels: the same face graph, the same normal indices and the same normal bytes.
#include "levelBuilder.hpp"

#include "base/tests/support/processMemoryLimit.hpp"

#include "model/edges.hpp"
#include "platform/pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
bool IsSmoothMode(uint32_t flags)
{
  uint32_t mode = flags & FaceNormalModeMask;
  return mode != FaceNormalToMidpoint && mode != FaceNormalFromOrigin && mode != FaceNormalFlat;
}

bool IsSmoothFace(const ObjectData &level, int32_t face)
{
  const FaceRecord &record = level.Face(face);
  return record.n >= 3 && IsSmoothMode(record.flags);
}

bool EvenFaces(const ObjectData &, int32_t face) { return face % 2 == 0; }

// The former face graph: the faces of a point in a layered table.
void FormerFaceGraph(const ObjectData &level, CEdges &graph, const CEdges &sharp, ObjectData::FaceFilter filter)
{
  int32_t nFaces = level.NFaces();
  CEdges facesOfPoint(level.NPoints());
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!filter(level, f)) continue;
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k) facesOfPoint.SetEdge(face.vs[k].point, f);
  }
  graph.SetVertices(nFaces);
  for (int32_t j = 0; j < nFaces; ++j)
  {
    const FaceRecord &face = level.Face(j);
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t c = face.vs[k].point, d = face.vs[(k + 1) % face.n].point;
      for (int32_t layer = 0;; ++layer)
      {
        int32_t a = facesOfPoint.GetEdge(c, layer);
        if (a < 0) break;
        if (a == j) continue;
        const FaceRecord &other = level.Face(a);
        int32_t at = 0;
        while (at < other.n && other.vs[at].point != c) ++at;
        int32_t b = other.vs[(at + other.n - 1) % other.n].point;
        if (b == d && !sharp.IsEdge(b, c) && !sharp.IsEdge(c, b)) graph.SetEdge(j, a);
      }
    }
  }
}

struct Normals
{
  std::vector<Vector3P> normals;
  std::vector<int32_t> index; // four per face
};

// The former recalculation, into arrays of its own: normals appended one by one, the
// points recorded per face in a layered table.
Normals FormerNormals(const ObjectData &level)
{
  ObjectData &mutableLevel = const_cast<ObjectData &>(level);
  int32_t nPoints = level.NPoints(), nFaces = level.NFaces();
  Normals out;
  out.index.assign(size_t(nFaces) * 4, 0);
  auto idx = [&](int32_t f, int32_t k) -> int32_t & { return out.index[size_t(f) * 4 + size_t(k)]; };
  auto add = [&](const Vector3P &v) {
    out.normals.push_back(v);
    return int32_t(out.normals.size() - 1);
  };
  std::vector<Vector3P> saved(static_cast<size_t>(nPoints));
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      const FaceVertex &v = face.vs[k];
      if (uint32_t(v.point) < uint32_t(nPoints) && (level.Point(v.point).flags & PointKeepNormal) &&
          uint32_t(v.normal) < uint32_t(level.NNormals()))
        saved[size_t(v.point)] = level.Normal(v.normal);
    }
  }
  CEdges sharp;
  level.GetSharpEdges(sharp);
  CEdges graph;
  FormerFaceGraph(level, graph, sharp, IsSmoothFace);
  CEdges recorded(std::max(nPoints, nFaces));
  std::vector<int32_t> keptIndex(size_t(nPoints), -1);
  std::vector<int32_t> pending;
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceT face(&mutableLevel, f);
    const FaceRecord &rec = level.Face(f);
    if (!IsFaceUsableForNormals(face))
    {
      for (int32_t k = 0; k < 4; ++k) idx(f, k) = 0;
      continue;
    }
    uint32_t mode = rec.flags & FaceNormalModeMask;
    if (mode == FaceNormalToMidpoint)
    {
      for (int32_t k = 0; k < rec.n; ++k)
      {
        const Vector3P &prev = face.Position((k + rec.n - 1) % rec.n), &next = face.Position((k + 1) % rec.n);
        idx(f, k) = add((prev + next) * 0.5f - face.Position(k));
      }
      continue;
    }
    if (mode == FaceNormalFromOrigin)
    {
      for (int32_t k = 0; k < rec.n; ++k) idx(f, k) = add(face.Position(k).Normalized());
      continue;
    }
    if (mode == FaceNormalFlat)
    {
      Vector3P normal;
      face.CalculateNormal(normal);
      int32_t index = add(normal);
      for (int32_t k = 0; k < rec.n; ++k) idx(f, k) = index;
      continue;
    }
    for (int32_t k = 0; k < rec.n; ++k)
    {
      int32_t p = rec.vs[k].point;
      if (level.Point(p).flags & PointKeepNormal)
      {
        if (keptIndex[size_t(p)] < 0) keptIndex[size_t(p)] = add(Vector3P(0, 0, 0));
        idx(f, k) = keptIndex[size_t(p)];
        continue;
      }
      if (recorded.IsEdge(p, f)) continue;
      int32_t g = add(Vector3P(0, 0, 0));
      recorded.SetEdge(f, p);
      idx(f, k) = g;
      pending.assign(1, f);
      while (!pending.empty())
      {
        int32_t from = pending.back();
        pending.pop_back();
        for (int32_t layer = 0;; ++layer)
        {
          int32_t n = graph.GetEdge(from, layer);
          if (n < 0) break;
          const FaceRecord &next = level.Face(n);
          int32_t at = 0;
          while (at < next.n && next.vs[at].point != p) ++at;
          if (at == next.n || recorded.IsEdge(p, n)) continue;
          recorded.SetEdge(n, p);
          idx(n, at) = g;
          pending.push_back(n);
        }
      }
    }
  }
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceT face(&mutableLevel, f);
    const FaceRecord &rec = level.Face(f);
    if (!IsFaceUsableForNormals(face) || !IsSmoothMode(rec.flags)) continue;
    bool negate = (rec.flags & FaceNormalModeMask) == FaceNormalReversed;
    int32_t own = -1;
    for (int32_t j = 0; j < rec.n; ++j)
    {
      int32_t k = idx(f, j), p = rec.vs[j].point;
      if (level.Point(p).flags & PointKeepNormal)
      {
        out.normals[size_t(k)] = saved[size_t(p)];
        continue;
      }
      Vector3P c;
      face.CalculateNormalAtVertex(c, j);
      for (int32_t axis = 0; axis < 3; ++axis)
        if (c[axis] == FLT_MAX) c[axis] = 0;
      if (negate) c = -c;
      Vector3P normal = out.normals[size_t(k)];
      if (!(normal == Vector3P(0, 0, 0)) && (normal + c).SquareSize() < 1e-12f)
      {
        if (own < 0) own = add(c);
        idx(f, j) = own;
        continue;
      }
      out.normals[size_t(k)] = normal + c;
    }
  }
  for (Vector3P &normal : out.normals) normal.Normalize();
  if (out.normals.empty() && nFaces > 0) add(Vector3P(0, 1, 0));
  return out;
}

// A bumpy grid of quads and triangles whose points, flags and windings vary: shared and
// sharp edges, faces turned the other way, repeated and collapsed corners, every normal
// mode, kept and angle-weighted points, flat stretches where contributions cancel.
void RandomLevel(ObjectData &level, std::mt19937 &random)
{
  auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
  int32_t side = 2 + int32_t(pick(9));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x)
    {
      float z = pick(3) == 0 ? 0.0f : float(int32_t(pick(5)) - 2) * 0.5f;
      uint32_t flags = 0;
      if (pick(8) == 0) flags |= PointKeepNormal;
      if (pick(6) == 0) flags |= PointAngleWeighted;
      AddPoint(level, float(x), float(y), z, flags);
    }
  const uint32_t modes[] = {0, 0, 0, FaceNormalReversed, FaceNormalToMidpoint, FaceNormalFromOrigin, FaceNormalFlat};
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
    {
      int32_t p = y * (side + 1) + x;
      int32_t quad[4] = {p, p + 1, p + side + 2, p + side + 1};
      if (pick(4) == 0) std::reverse(quad, quad + 4);
      if (pick(12) == 0) quad[2] = quad[0]; // a corner twice
      uint32_t flags = modes[pick(7)];
      if (pick(3) == 0)
      {
        AddFace(level, {quad[0], quad[1], quad[2]}, flags);
        AddFace(level, {quad[0], quad[2], quad[3]}, modes[pick(7)]);
      }
      else
        AddFace(level, {quad[0], quad[1], quad[2], quad[3]}, flags);
      if (pick(10) == 0) AddFace(level, {quad[1], quad[0], quad[2]}); // folded back on its neighbour
      if (pick(25) == 0) AddFace(level, {quad[0], quad[1]});           // a line
    }
  for (int32_t i = 0, n = int32_t(pick(uint32_t(side * side))); i < n; ++i)
  {
    int32_t p = int32_t(pick(uint32_t(level.NPoints())));
    int32_t q = pick(2) ? p + 1 : p + side + 1;
    if (q < level.NPoints()) level.AddSharpEdge(p, q);
  }
}

// Every normal byte and every vertex's index as the former algorithm gives them.
void ExpectFormerNormals(ObjectData &level, int round)
{
  // A second run starts from normals already there: kept points carry theirs over.
  for (int pass = 0; pass < 2; ++pass)
  {
    Normals former = FormerNormals(level);
    level.RecalcNormals();
    ASSERT_EQ(level.NNormals(), int32_t(former.normals.size())) << "round " << round << " pass " << pass;
    for (int32_t i = 0; i < level.NNormals(); ++i)
      ASSERT_EQ(std::memcmp(&level.Normal(i), &former.normals[size_t(i)], sizeof(Vector3P)), 0)
        << "round " << round << " pass " << pass << " normal " << i;
    for (int32_t f = 0; f < level.NFaces(); ++f)
      for (int32_t k = 0; k < 4; ++k)
        ASSERT_EQ(level.Face(f).vs[k].normal, former.index[size_t(f) * 4 + size_t(k)])
          << "round " << round << " pass " << pass << " face " << f << " vertex " << k;
  }
}

// Faces crowded on few points the way real levels crowd them: quads stacked on the same
// four points both ways round, a fan of triangles around one pole with a closed or open
// rim, pages of triangles on one edge (three and more faces on an edge), faces with a
// point twice, lines and single points among them, sharp edges and every normal mode.
void CrowdedLevel(ObjectData &level, std::mt19937 &random)
{
  auto pick = [&](uint32_t n) { return int32_t(random() % n); };
  int32_t rim = 3 + pick(12);
  uint32_t kept = pick(3) == 0 ? PointKeepNormal : 0;
  int32_t pole = AddPoint(level, 0, 0, pick(2) ? 1.0f : 0.0f, kept);
  for (int32_t k = 0; k < rim; ++k)
  {
    float a = 6.2831853f * float(k) / float(rim);
    AddPoint(level, std::cos(a), std::sin(a), float(pick(3)) * 0.25f, pick(8) == 0 ? PointKeepNormal : (pick(5) == 0 ? PointAngleWeighted : 0));
  }
  int32_t below = AddPoint(level, 0, 0, -1);
  const uint32_t modes[] = {0, 0, 0, 0, FaceNormalReversed, FaceNormalToMidpoint, FaceNormalFromOrigin, FaceNormalFlat};
  auto mode = [&] { return modes[pick(8)]; };
  int32_t faces = 20 + pick(120);
  bool open = pick(2) == 0;
  for (int32_t f = 0; f < faces; ++f)
  {
    int32_t k = pick(uint32_t(rim)), next = 1 + (k + 1) % rim;
    if (open && k == rim - 1) next = 1 + k; // the rim left open: a line to itself
    switch (pick(9))
    {
    case 0: AddFace(level, {1, 2, 3, 4 % (rim + 1)}, mode()); break;               // stacked
    case 1: AddFace(level, {4 % (rim + 1), 3, 2, 1}, mode()); break;               // stacked, turned over
    case 2: AddFace(level, {pole, 1 + k, next}, mode()); break;                    // the fan
    case 3: AddFace(level, {next, 1 + k, pole}, mode()); break;                    // the fan turned over
    case 4: AddFace(level, {below, next, 1 + k}, mode()); break;                   // the other cap
    case 5: AddFace(level, {pole, 1 + k, next, 1 + k}, mode()); break;             // a point twice
    case 6: AddFace(level, {pole, 1 + k, pole}, mode()); break;                    // collapsed
    case 7: AddFace(level, {1 + k, pole}, mode()); break;                          // a line
    default: AddFace(level, {1 + pick(uint32_t(rim)), 1 + k, next, pole}, mode()); // pages on 1 + k, next
    }
  }
  if (pick(4) == 0) AddFace(level, {pole});
  for (int32_t i = pick(6); i > 0; --i)
  {
    int32_t a = pick(uint32_t(rim + 1)), b = pick(2) ? pole : 1 + pick(uint32_t(rim));
    level.AddSharpEdge(a, b);
  }
}

void ExpectSameGraph(const CEdges &a, const CEdges &b, int32_t n, int round)
{
  for (int32_t i = 0; i < n; ++i)
    for (int32_t layer = 0;; ++layer)
    {
      ASSERT_EQ(a.GetEdge(i, layer), b.GetEdge(i, layer)) << "round " << round << " face " << i << " entry " << layer;
      if (a.GetEdge(i, layer) < 0) break;
    }
}
} // namespace

TEST(RecalcNormalsEquivalence, TheFaceGraphListsTheFormerNeighboursInOrder)
{
  std::mt19937 random(46);
  for (int round = 0; round < 200; ++round)
  {
    ObjectData level;
    RandomLevel(level, random);
    CEdges sharp;
    level.GetSharpEdges(sharp);
    for (ObjectData::FaceFilter filter : {IsSmoothFace, EvenFaces})
    {
      CEdges ours, former;
      EXPECT_TRUE(level.BuildFaceGraph(ours, sharp, filter));
      FormerFaceGraph(level, former, sharp, filter);
      ExpectSameGraph(ours, former, level.NFaces(), round);
    }
  }
}

// Many faces on few points, both ways round, some with a corner twice: every edge is
// shared by dozens of faces, so the neighbours come from long lists of one point.
TEST(RecalcNormalsEquivalence, FacesCrowdedOnFewPointsListTheFormerNeighboursInOrder)
{
  std::mt19937 random(89);
  for (int round = 0; round < 150; ++round)
  {
    ObjectData level;
    int32_t points = 3 + int32_t(random() % 4);
    for (int32_t i = 0; i < points; ++i) AddPoint(level, float(random() % 3), float(random() % 3), float(random() % 2), 0);
    for (int32_t f = 0, n = 10 + int32_t(random() % 80); f < n; ++f)
    {
      int32_t a = int32_t(random() % uint32_t(points)), b = int32_t(random() % uint32_t(points)),
              c = int32_t(random() % uint32_t(points)), d = int32_t(random() % uint32_t(points));
      if (random() % 2)
        AddFace(level, {a, b, c});
      else
        AddFace(level, {a, b, c, d});
    }
    if (random() % 2) level.AddSharpEdge(0, 1);
    CEdges sharp;
    level.GetSharpEdges(sharp);
    for (ObjectData::FaceFilter filter : {IsSmoothFace, EvenFaces})
    {
      CEdges ours, former;
      EXPECT_TRUE(level.BuildFaceGraph(ours, sharp, filter));
      FormerFaceGraph(level, former, sharp, filter);
      ExpectSameGraph(ours, former, level.NFaces(), round);
    }
    Normals before = FormerNormals(level);
    level.RecalcNormals();
    ASSERT_EQ(level.NNormals(), int32_t(before.normals.size())) << "round " << round;
  }
}

TEST(RecalcNormalsEquivalence, IndicesAndNormalBytesMatchTheFormerAlgorithm)
{
  std::mt19937 random(4646);
  for (int round = 0; round < 300; ++round)
  {
    ObjectData level;
    RandomLevel(level, random);
    ExpectFormerNormals(level, round);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(RecalcNormalsEquivalence, CrowdedFacesTakeTheFormerIndicesAndNormalBytes)
{
  std::mt19937 random(8906);
  for (int round = 0; round < 400; ++round)
  {
    ObjectData level;
    CrowdedLevel(level, random);
    CEdges sharp;
    level.GetSharpEdges(sharp);
    CEdges ours, former;
    EXPECT_TRUE(level.BuildFaceGraph(ours, sharp, IsSmoothFace));
    FormerFaceGraph(level, former, sharp, IsSmoothFace);
    ExpectSameGraph(ours, former, level.NFaces(), round);
    ExpectFormerNormals(level, round);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Hundreds of quads on the same four points, half of them turned over, with triangles
// on one of their edges, then with that edge sharp: each quad neighbours two hundred
// others over every edge.
TEST(RecalcNormalsEquivalence, StackedQuadsTakeTheFormerIndicesAndNormalBytes)
{
  ObjectData level;
  AddUnitSquare(level);
  AddPoint(level, 0.5f, 0.5f, 1);
  for (int32_t f = 0; f < 400; ++f)
  {
    if (f % 2)
      AddFace(level, {3, 2, 1, 0});
    else if (f % 7 == 0)
      AddFace(level, {0, 1, 4});
    else
      AddFace(level, {0, 1, 2, 3});
  }
  ExpectFormerNormals(level, 0);
  level.AddSharpEdge(0, 1);
  ExpectFormerNormals(level, 1);
}

namespace
{
bool AllFaces(const ObjectData &, int32_t) { return true; }

// n quads on the same four points; with turned, every second one is turned over.
void StackedQuads(ObjectData &level, int32_t n, bool turned)
{
  AddUnitSquare(level);
  for (int32_t f = 0; f < n; ++f)
  {
    if (turned && f % 2)
      AddFace(level, {3, 2, 1, 0});
    else
      AddFace(level, {0, 1, 2, 3});
  }
}

// Restores the system's own view of its free memory however the test ends.
struct MemoryCeiling
{
  explicit MemoryCeiling(uint64_t bytes) { Platform::SetAvailableMemoryCeiling(bytes); }
  ~MemoryCeiling() { Platform::SetAvailableMemoryCeiling(0); }
};
} // namespace

// 1e5 quads on one edge, half turned over: each lists the 5e4 others, 20 GB of lists.
// Counted first, the graph is refused before any of it is made, so that the test ends.
TEST(FaceGraphMemory, FacesStackedOnOneEdgeAreRefusedBeforeAnythingIsMade)
{
  ObjectData level;
  StackedQuads(level, 100000, true);
  CEdges graph, none;
  EXPECT_FALSE(level.BuildFaceGraph(graph, none, AllFaces, uint64_t(64) << 20));
  EXPECT_EQ(graph.Size(), 0);
  EXPECT_EQ(graph.LayerCount(), 0);
  {
    // Without a limit of its own the graph may take half of the memory at hand.
    MemoryCeiling ceiling(uint64_t(256) << 20);
    EXPECT_EQ(ObjectData::FaceGraphMemoryLimit(), uint64_t(128) << 20);
    EXPECT_FALSE(level.BuildFaceGraph(graph, none, AllFaces));
    EXPECT_EQ(graph.Size(), 0);
  }
  // Fewer of them fit, and list what the former graph listed.
  ObjectData fewer;
  StackedQuads(fewer, 300, true);
  CEdges ours, former;
  EXPECT_TRUE(fewer.BuildFaceGraph(ours, none, AllFaces, uint64_t(1) << 20));
  FormerFaceGraph(fewer, former, none, AllFaces);
  ExpectSameGraph(ours, former, fewer.NFaces(), 0);
  EXPECT_EQ(ours.GetEdge(0, 149), 299);
}

// A limit of the process's own (a lowered address space, a job's process memory) counts
// as much as the system's free memory: 2e4 quads on one edge, half turned over, list
// 800 MB, and in a process held to 256 MB more than it uses their graph is refused,
// however much the machine has free. In a child, since the limit cannot be lifted.
TEST(FaceGraphMemoryDeathTest, AProcessLimitBelowTheFreeMemoryRefusesTheGraph)
{
  if (!ProcessMemoryLimitsAreReported()) GTEST_SKIP() << "the system reports no process memory limit back";
  ObjectData level;
  StackedQuads(level, 20000, true);
  auto limitedChild = [&level] {
    if (!LimitProcessMemory(uint64_t(256) << 20)) std::_Exit(2);
    uint64_t available = Platform::AvailableMemory();
    // The memory at hand is what the limit leaves, and never the 0 of a system that
    // cannot tell.
    if (available == 0 || available > (uint64_t(256) << 20)) std::_Exit(3);
    CEdges graph;
    CEdges none;
    std::_Exit(level.BuildFaceGraph(graph, none, AllFaces) ? 4 : 0);
  };
  EXPECT_EXIT(limitedChild(), testing::ExitedWithCode(0), "");
}

// Quads stacked the same way round share their edges but none runs one back: the bound
// of faces at both ends is far past the limit, the count of those that run an edge back
// is 0, and the graph (with no entry) is made.
TEST(FaceGraphMemory, OnlyFacesThatRunAnEdgeBackCountAgainstTheLimit)
{
  ObjectData level;
  StackedQuads(level, 3000, false);
  CEdges graph, none;
  EXPECT_TRUE(level.BuildFaceGraph(graph, none, AllFaces, uint64_t(1) << 20));
  EXPECT_EQ(graph.Size(), 3000);
  for (int32_t f = 0; f < 3000; ++f) ASSERT_EQ(graph.GetEdge(f, 0), -1);
}

// A cube's faces each have four neighbours, one over each edge: the count allows a layer
// per face, the second layer fails, and the caller hears of it with no graph left.
TEST(FaceGraphMemory, ALayerThatCannotBeHadFailsTheGraph)
{
  ObjectData level;
  MakeCube(level);
  CEdges none;
  uint64_t oneLayer = uint64_t(level.NFaces()) * sizeof(int32_t);
  {
    CEdges graph;
    EXPECT_FALSE(level.BuildFaceGraph(graph, none, AllFaces, oneLayer));
    EXPECT_EQ(graph.Size(), 0);
    EXPECT_EQ(graph.LayerCount(), 0);
  }
  {
    // The table's own limit holds too, and is its own again afterwards.
    CEdges graph;
    graph.LimitMemory(oneLayer);
    EXPECT_FALSE(level.BuildFaceGraph(graph, none, AllFaces));
    EXPECT_EQ(graph.MemoryLimit(), oneLayer);
    graph.LimitMemory(0);
    EXPECT_TRUE(level.BuildFaceGraph(graph, none, AllFaces, 4 * oneLayer));
    EXPECT_EQ(graph.MemoryLimit(), 0u);
    CEdges former;
    FormerFaceGraph(level, former, none, AllFaces);
    ExpectSameGraph(graph, former, level.NFaces(), 0);
    EXPECT_EQ(graph.LayerCount(), 4);
  }
}
