// The mesh topology tools on generated levels of about 1e3, 1e4 and 1e5 faces (grids
// with holes, spheres made of cubes), each against the plain transcription at the smallest size, and the
// convex hull against qhull (Debian's libqhull, when installed) on the same points: in a
// ball, and on the surfaces of shapes like models' (sphere, capped cylinder, subdivided box,
// torus, terrain).
#include "base/Common/progressBar.hpp"
#include "geometry/tests/hullShapes.hpp"
#include "geometry/tests/literalTopology.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/sharpEdges.hpp"
#include "model/faceT.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef VX_HAVE_QHULL
extern "C"
{
#include <libqhull_r/libqhull_r.h>
}
#endif

namespace
{
int32_t AddPoint(ObjectData &level, float x, float y, float z)
{
  int32_t i = level.ReservePoints(1);
  level.Point(i) = PointRecord(Vector3P(x, y, z));
  return i;
}

void AddFace(ObjectData &level, std::initializer_list<int32_t> points)
{
  FaceRecord &face = level.Face(level.NewFace());
  face.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) face.vs[k++].point = p;
}

// An n x n grid of quads bent along a quarter circle.
void Grid(ObjectData &level, int32_t n)
{
  int32_t o = level.NPoints();
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x)
    {
      float a = 1.5707963f * float(x) / float(n);
      AddPoint(level, std::cos(a) * 10, std::sin(a) * 10, float(y) * 15.7f / float(n));
    }
  auto at = [&](int32_t x, int32_t y) { return o + y * (n + 1) + x; };
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) AddFace(level, {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x + 1, y)});
}

// A sphere made of a cube whose six sides are divided into n x n quads and pushed out to
// radius 1: closed, convex, every point shared by at most four faces. Raw normals point
// inside, as the model winds closed solids. With sharpCube, the edges of the cube are
// sharp.
void CubeSphere(ObjectData &level, int32_t n, Vector3P centre = {0, 0, 0}, bool sharpCube = false)
{
  std::map<std::array<int32_t, 3>, int32_t> index;
  auto point = [&](std::array<int32_t, 3> c) {
    auto [at, inserted] = index.try_emplace(c, 0);
    if (inserted)
    {
      Vector3P v{float(c[0]), float(c[1]), float(c[2])};
      v.Normalize();
      at->second = AddPoint(level, centre.x + v.x, centre.y + v.y, centre.z + v.z);
    }
    return at->second;
  };
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t side : {-n, n})
    {
      int32_t b = (a + 1) % 3, c = (a + 2) % 3;
      auto at = [&](int32_t u, int32_t v) {
        std::array<int32_t, 3> q{};
        q[a] = side, q[b] = u, q[c] = v;
        return point(q);
      };
      for (int32_t u = -n; u < n; u += 2)
        for (int32_t v = -n; v < n; v += 2)
        {
          int32_t p0 = at(u, v), p1 = at(u + 2, v), p2 = at(u + 2, v + 2), p3 = at(u, v + 2);
          // (p0, p1, p2, p3) turns about +axis a: inside is against the side's sign.
          if (side > 0)
            AddFace(level, {p3, p2, p1, p0});
          else
            AddFace(level, {p0, p1, p2, p3});
          if (sharpCube)
          {
            if (u == -n) level.AddSharpEdge(p0, p3);
            if (v == -n) level.AddSharpEdge(p0, p1);
            if (u + 2 == n) level.AddSharpEdge(p1, p2);
            if (v + 2 == n) level.AddSharpEdge(p3, p2);
          }
        }
    }
}

int32_t SidesFor(int32_t faces) { return std::max(1, int32_t(std::lround(std::sqrt(faces / 6.0)))); }
int32_t GridFor(int32_t faces) { return std::max(2, int32_t(std::lround(std::sqrt(double(faces))))); }

// Runs the tool on a fresh copy of the level in each iteration; the copy is not timed.
void Run(benchmark::State &state, const ObjectData &level, const std::function<void(ObjectData &)> &tool)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    auto copy = std::make_unique<ObjectData>(level);
    state.ResumeTiming();
    tool(*copy);
    benchmark::DoNotOptimize(copy->NFaces());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = level.NFaces();
}

// Fixtures, built once per size.
const ObjectData &HoledGrid(int32_t faces)
{
  static std::map<int32_t, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[faces];
  if (!level)
  {
    level = std::make_unique<ObjectData>();
    Grid(*level, GridFor(faces));
    // Every seventh quad away from the rim goes: small holes all over.
    int32_t n = GridFor(faces);
    for (int32_t f = level->NFaces() - 1; f >= 0; --f)
      if (f % 7 == 3 && f % n != 0 && f % n != n - 1 && f / n != 0 && f / n != n - 1) level->DeleteFace(f);
  }
  return *level;
}

const ObjectData &SphereLevel(int32_t faces, bool allSelected)
{
  static std::map<std::pair<int32_t, bool>, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[{faces, allSelected}];
  if (!level)
  {
    level = std::make_unique<ObjectData>();
    CubeSphere(*level, SidesFor(faces));
    if (allSelected) level->GetSelection()->SelectAll();
  }
  return *level;
}

const ObjectData &Spheres(int32_t faces)
{
  static std::map<int32_t, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[faces];
  if (!level)
  {
    level = std::make_unique<ObjectData>();
    for (int32_t k = 0; k < 8; ++k) CubeSphere(*level, SidesFor(faces / 8), Vector3P(float(k) * 3, 0, 0));
  }
  return *level;
}

// A sphere whose cube edges are sharp, normals recomputed: six smoothing groups.
const ObjectData &GroupedSphere(int32_t faces)
{
  static std::map<int32_t, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[faces];
  if (!level)
  {
    level = std::make_unique<ObjectData>();
    CubeSphere(*level, SidesFor(faces), Vector3P(0, 0, 0), true);
    level->RecalcNormals();
    level->GetSelection()->SelectAll();
  }
  return *level;
}

std::vector<Vector3P> BallPoints(int32_t count)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1, 1);
  std::vector<Vector3P> points;
  while (int32_t(points.size()) < count)
  {
    Vector3P p(coordinate(random), coordinate(random), coordinate(random));
    if (p.SquareSize() <= 1) points.push_back(p);
  }
  return points;
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

void CheckClosedBench(benchmark::State &state) { Run(state, HoledGrid(int32_t(state.range(0))), CheckClosed); }
BENCHMARK(CheckClosedBench) SIZES;
void CheckClosedLiteral(benchmark::State &state) { Run(state, HoledGrid(int32_t(state.range(0))), Literal::CheckClosed); }
BENCHMARK(CheckClosedLiteral)->Arg(1000)->Unit(benchmark::kMillisecond);

void CreateComponentsBench(benchmark::State &state)
{
  Run(state, Spheres(int32_t(state.range(0))), [](ObjectData &l) { CreateComponents(l); });
}
BENCHMARK(CreateComponentsBench) SIZES;
void CreateComponentsLiteral(benchmark::State &state)
{
  Run(state, Spheres(int32_t(state.range(0))), [](ObjectData &l) { Literal::CreateComponents(l); });
}
BENCHMARK(CreateComponentsLiteral)->Arg(1000)->Unit(benchmark::kMillisecond);

void SelectDoubleFacesBench(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), false), [](ObjectData &l) { SelectDoubleFaces(l); });
}
BENCHMARK(SelectDoubleFacesBench) SIZES;

void CloseTopologyBench(benchmark::State &state) { Run(state, HoledGrid(int32_t(state.range(0))), CloseTopology); }
BENCHMARK(CloseTopologyBench) SIZES;
void CloseTopologyLiteral(benchmark::State &state) { Run(state, HoledGrid(int32_t(state.range(0))), Literal::CloseTopology); }
BENCHMARK(CloseTopologyLiteral)->Arg(1000)->Unit(benchmark::kMillisecond);

void CheckSelectionConvexBench(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), true), CheckSelectionConvex);
}
BENCHMARK(CheckSelectionConvexBench) SIZES;
void CheckSelectionConvexLiteral(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), true), Literal::CheckSelectionConvex);
}
BENCHMARK(CheckSelectionConvexLiteral)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void CheckConvexComponentsBench(benchmark::State &state) { Run(state, Spheres(int32_t(state.range(0))), CheckConvexComponents); }
BENCHMARK(CheckConvexComponentsBench) SIZES;

void CheckConvexityBench(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), false), [](ObjectData &l) { CheckConvexity(l, false); });
}
BENCHMARK(CheckConvexityBench) SIZES;

void AutoSharpEdgesBench(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), true), [](ObjectData &l) { AutoSharpEdges(l, 0.01f); });
}
BENCHMARK(AutoSharpEdgesBench) SIZES;
void AutoSharpEdgesLiteral(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), true), [](ObjectData &l) { Literal::AutoSharpEdges(l, 0.01f); });
}
BENCHMARK(AutoSharpEdgesLiteral)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void MakeSharpEdgesBench(benchmark::State &state)
{
  Run(state, SphereLevel(int32_t(state.range(0)), true), MakeSharpEdges);
}
BENCHMARK(MakeSharpEdgesBench) SIZES;

void GetSmoothGroupsBench(benchmark::State &state)
{
  AutoArray<uint32_t> groups;
  Run(state, GroupedSphere(int32_t(state.range(0))), [&](ObjectData &l) { GetSmoothGroups(l, groups); });
}
BENCHMARK(GetSmoothGroupsBench) SIZES;
void GetSmoothGroupsLiteral(benchmark::State &state)
{
  AutoArray<uint32_t> groups;
  Run(state, GroupedSphere(int32_t(state.range(0))), [&](ObjectData &l) { Literal::GetSmoothGroups(l, groups); });
}
BENCHMARK(GetSmoothGroupsLiteral)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Faces that share points, at 1e3, 1e4 and 1e5 faces: a fan of n triangles around one
// pole (a cylinder's cap), and n quads stacked on the same four points (every second one
// turned over): there each quad neighbours every quad turned the other way, so a face
// graph of every pair would hold n^2 / 2 entries. The counter "exponent" is the slope of
// log time over log n (1 for linear growth, 2 for the square). Kind 2 is the fan raised
// to a cone with every spoke sharp (a flat-shaded cone): the pole has n sharp edges.
ObjectData SharedPointLevel(int32_t n, int64_t kind)
{
  ObjectData level;
  if (kind != 1)
  {
    int32_t pole = AddPoint(level, 0, 0, kind == 2 ? 1.0f : 0.0f);
    for (int32_t k = 0; k < n; ++k)
    {
      float a = 6.2831853f * float(k) / float(n);
      AddPoint(level, std::cos(a), std::sin(a), 0);
    }
    for (int32_t k = 0; k < n; ++k) AddFace(level, {pole, 1 + k, 1 + (k + 1) % n});
    if (kind == 2)
    {
      std::vector<SharpEdge> spokes;
      for (int32_t k = 0; k < n; ++k) spokes.push_back(SharpEdge{pole, 1 + k});
      level.AddSharpEdges(spokes.data(), n);
    }
    return level;
  }
  for (int32_t k = 0; k < 4; ++k) AddPoint(level, float(k % 2), float(k / 2), 0);
  for (int32_t k = 0; k < n; ++k)
  {
    if (k % 2)
      AddFace(level, {3, 2, 1, 0});
    else
      AddFace(level, {0, 1, 2, 3});
  }
  return level;
}

void SharedPointGrowth(benchmark::State &state, const std::function<void(ObjectData &)> &tool, int32_t largest = 100000)
{
  int64_t kind = state.range(0);
  std::vector<double> logN, logT;
  for (auto _ : state)
  {
    logN.clear(), logT.clear();
    for (int32_t n = 1000; n <= largest; n *= 10)
    {
      ObjectData level = SharedPointLevel(n, kind);
      double least = 1e300;
      for (int run = 0; run < 3; ++run)
      {
        ObjectData copy(level);
        auto start = std::chrono::steady_clock::now();
        tool(copy);
        least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      logN.push_back(std::log(double(n)));
      logT.push_back(std::log(std::max(least, 1e-9)));
      state.counters["ms_" + std::to_string(n)] = least * 1e3;
    }
  }
  double mx = 0, my = 0;
  for (size_t i = 0; i < logN.size(); ++i) mx += logN[i], my += logT[i];
  mx /= double(logN.size()), my /= double(logT.size());
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < logN.size(); ++i) sxy += (logN[i] - mx) * (logT[i] - my), sxx += (logN[i] - mx) * (logN[i] - mx);
  state.counters["exponent"] = sxy / sxx;
  state.SetLabel(kind == 0 ? "fan around one pole" : kind == 1 ? "quads on four points" : "cone with sharp spokes");
}

void SmoothGroupsOnSharedPoints(benchmark::State &state)
{
  AutoArray<uint32_t> groups;
  SharedPointGrowth(state, [&](ObjectData &l) { GetSmoothGroups(l, groups); });
}
BENCHMARK(SmoothGroupsOnSharedPoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
void NormalsOnSharedPoints(benchmark::State &state)
{
  SharedPointGrowth(state, [](ObjectData &l) { l.RecalcNormals(); });
}
BENCHMARK(NormalsOnSharedPoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
void SharpEdgesOnSharedPoints(benchmark::State &state)
{
  SharedPointGrowth(state, [](ObjectData &l) {
    l.GetSelection()->SelectAll();
    AutoSharpEdges(l, 0.5f);
  });
}
BENCHMARK(SharpEdgesOnSharedPoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The tables over the same levels: the sharp-edge table of the cone (its pole lists n
// spokes, a list as long as the level) and the face graph of the fan and the cone (a
// face graph of the stacked quads lists n^2 / 2 pairs and is refused at 1e5).
void SharpEdgeTableOnSharedPoints(benchmark::State &state)
{
  SharedPointGrowth(state, [](ObjectData &l) {
    CEdges table;
    benchmark::DoNotOptimize(l.GetSharpEdges(table));
  });
}
BENCHMARK(SharpEdgeTableOnSharedPoints)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
// The table as it was made before: one layer of the point count per entry of the longest
// list, each edge added after a search of its list. At 1e5 spokes it would ask for 40 GB,
// so it stops at 1e4.
void SharpEdgeTableLiteral(benchmark::State &state)
{
  SharedPointGrowth(
      state,
      [](ObjectData &l) {
        std::vector<std::vector<int32_t>> layers;
        size_t n = size_t(l.NPoints());
        for (int32_t i = 0; i < l.NSharpEdges(); ++i)
        {
          const SharpEdge &edge = l.GetSharpEdge(i);
          if (uint32_t(edge.a) >= uint32_t(n)) continue;
          size_t j = 0;
          for (; j < layers.size(); ++j)
          {
            int32_t &entry = layers[j][size_t(edge.a)];
            if (entry == edge.b) break;
            if (entry < 0)
            {
              entry = edge.b;
              if (j + 1 < layers.size()) layers[j + 1][size_t(edge.a)] = -1;
              break;
            }
          }
          if (j == layers.size())
          {
            layers.emplace_back(n, -1);
            layers.back()[size_t(edge.a)] = edge.b;
          }
        }
        benchmark::DoNotOptimize(layers.data());
      },
      10000);
}
BENCHMARK(SharpEdgeTableLiteral)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
void FaceGraphOnSharedPoints(benchmark::State &state)
{
  SharedPointGrowth(state, [](ObjectData &l) {
    CEdges graph, sharp;
    l.GetSharpEdges(sharp);
    benchmark::DoNotOptimize(l.BuildFaceGraph(graph, sharp, [](const ObjectData &, int32_t) { return true; }));
  });
}
BENCHMARK(FaceGraphOnSharedPoints)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The importers' conversions on the same levels: masks of one bit for every third face and
// none for the rest, and normals as the level has them (none: every edge differs).
void SmoothGroupsToSharpEdgesOnSharedPoints(benchmark::State &state)
{
  AutoArray<uint32_t> groups;
  for (int32_t f = 0; f < 100000; ++f) groups.Add(f % 3 == 0 ? 1u : 0u);
  SharedPointGrowth(state, [&](ObjectData &l) { SmoothGroupsToSharpEdges(l, groups); });
}
BENCHMARK(SmoothGroupsToSharpEdgesOnSharedPoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
void SharpEdgesFromNormalsOnSharedPoints(benchmark::State &state) { SharedPointGrowth(state, SharpEdgesFromNormals); }
BENCHMARK(SharpEdgesFromNormalsOnSharedPoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void SmoothGroupsToSharpEdgesBench(benchmark::State &state)
{
  const ObjectData &level = GroupedSphere(int32_t(state.range(0)));
  AutoArray<uint32_t> groups;
  for (int32_t f = 0; f < level.NFaces(); ++f) groups.Add(1u << (f % 3));
  Run(state, level, [&](ObjectData &l) { SmoothGroupsToSharpEdges(l, groups); });
}
BENCHMARK(SmoothGroupsToSharpEdgesBench) SIZES;

void SharpEdgesFromNormalsBench(benchmark::State &state)
{
  Run(state, GroupedSphere(int32_t(state.range(0))), SharpEdgesFromNormals);
}
BENCHMARK(SharpEdgesFromNormalsBench) SIZES;

void SelectedFacesSmoothingBench(benchmark::State &state)
{
  const ObjectData &level = SphereLevel(int32_t(state.range(0)), true);
  std::vector<uint32_t> masks;
  for (int32_t f = 0; f < level.NFaces(); ++f) masks.push_back(1u << (f % 3));
  Run(state, level, [&](ObjectData &l) { SelectedFacesSmoothingToSharpEdges(masks, l); });
}
BENCHMARK(SelectedFacesSmoothingBench) SIZES;

// The hull of points in a ball, all selected, no faces.
const ObjectData &BallLevel(int32_t count)
{
  static std::map<int32_t, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[count];
  if (!level)
  {
    level = std::make_unique<ObjectData>();
    for (const Vector3P &p : BallPoints(count)) AddPoint(*level, p.x, p.y, p.z);
    level->GetSelection()->SelectAll();
  }
  return *level;
}

void ConvexHullBench(benchmark::State &state)
{
  const ObjectData &level = BallLevel(int32_t(state.range(0)));
  int32_t kept = 0, faces = 0;
  Run(state, level, [&](ObjectData &l) {
    ConvexHull(l);
    kept = l.NPoints(), faces = l.NFaces();
  });
  state.counters["hullPoints"] = kept;
  state.counters["hullFaces"] = faces;
}
BENCHMARK(ConvexHullBench)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
void ConvexHullLiteral(benchmark::State &state)
{
  Run(state, BallLevel(int32_t(state.range(0))), Literal::ConvexHull);
}
BENCHMARK(ConvexHullLiteral)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
void ConvexHullSmall(benchmark::State &state) { Run(state, BallLevel(int32_t(state.range(0))), ConvexHull); }
BENCHMARK(ConvexHullSmall)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

#ifdef VX_HAVE_QHULL
// One triangulated hull of the points by qhull; the number of its facets, -1 on failure.
int32_t QhullFacets(const std::vector<coordT> &coordinates)
{
  qhT context;
  qhT *qh = &context;
  QHULL_LIB_CHECK
  qh_zero(qh, nullptr);
  char options[] = "qhull Qt";
  // qhull takes the array as non-const but only reads it.
  int exitCode = qh_new_qhull(qh, 3, int(coordinates.size() / 3), const_cast<coordT *>(coordinates.data()), False,
                              options, nullptr, nullptr);
  int32_t facets = exitCode == 0 ? int32_t(qh->num_facets) : -1;
  qh_freeqhull(qh, !qh_ALL);
  int curlong, totlong;
  qh_memfreeshort(qh, &curlong, &totlong);
  return facets;
}

std::vector<coordT> Coordinates(const std::vector<Vector3P> &points)
{
  std::vector<coordT> coordinates;
  coordinates.reserve(points.size() * 3);
  for (const Vector3P &p : points) coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
  return coordinates;
}
#endif

void QhullPeer(benchmark::State &state)
{
#ifdef VX_HAVE_QHULL
  std::vector<coordT> coordinates = Coordinates(BallPoints(int32_t(state.range(0))));
  int32_t facets = 0;
  for (auto _ : state) facets = QhullFacets(coordinates);
  state.counters["hullFaces"] = facets;
#else
  state.SkipWithError("qhull (libqhull-dev) is not installed: the peer did not run");
#endif
}
BENCHMARK(QhullPeer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Both sides take the best of a few runs where one run is short enough to be mostly
// noise, so neither is judged by a cold first run the other is spared.
int32_t RunsFor(size_t points) { return points <= 20000 ? 5 : 1; }

// Our hull and qhull on the same points in the same run: the time is ours (the counter
// ms, the best of our runs), the counter qhullRatio says how many times qhull's best it
// is (0 when qhull is not installed).
void ShapedHullBench(benchmark::State &state, std::vector<Vector3P> (*shape)(int32_t))
{
  std::vector<Vector3P> points = shape(int32_t(state.range(0)));
  ObjectData level;
  HullShapes::Fill(level, points);
  int32_t kept = 0, faces = 0;
  uint64_t digest = 0;
  double ours = 1e30;
  for (auto _ : state)
    for (int32_t run = 0; run < RunsFor(points.size()); ++run)
    {
      state.PauseTiming();
      auto copy = std::make_unique<ObjectData>(level);
      state.ResumeTiming();
      auto start = std::chrono::steady_clock::now();
      ConvexHull(*copy);
      ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      kept = copy->NPoints(), faces = copy->NFaces();
      digest = HullShapes::Digest(*copy);
    }
  state.counters["ms"] = ours * 1e3;
  state.counters["points"] = double(points.size());
  state.counters["hullPoints"] = kept;
  state.counters["hullFaces"] = faces;
  // Equal digests: the same hull, to compare runs of different builds.
  state.counters["digest"] = double(digest);
#ifdef VX_HAVE_QHULL
  std::vector<coordT> coordinates = Coordinates(points);
  // The best of a few runs: qhull is fast enough that one run is mostly noise.
  double best = 1e30;
  int32_t facets = 0;
  for (int32_t run = 0; run < 5; ++run)
  {
    auto start = std::chrono::steady_clock::now();
    facets = QhullFacets(coordinates);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["qhullMs"] = best * 1e3;
  state.counters["qhullFacets"] = facets;
  state.counters["qhullRatio"] = best > 0 ? ours / best : 0;
#else
  state.counters["qhullRatio"] = 0;
#endif
}

// The hull's first pass alone, the removal of points between two others: a progress
// object stops the call as the pass reaches its last point, so the time is that pass's
// (less one point). The counter removed says how many points it took away, the digest
// which.
void ShapedRunsBench(benchmark::State &state, std::vector<Vector3P> (*shape)(int32_t))
{
  std::vector<Vector3P> points = shape(int32_t(state.range(0)));
  ObjectData level;
  HullShapes::Fill(level, points);
  int32_t removed = 0;
  uint64_t digest = 0;
  double took = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto copy = std::make_unique<ObjectData>(level);
    HullShapes::StopAtLastRun stop(int64_t(points.size()));
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    ConvexHull(*copy);
    took += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    removed = int32_t(points.size()) - copy->NPoints();
    digest = HullShapes::Digest(*copy);
  }
  state.counters["points"] = double(points.size());
  state.counters["removed"] = removed;
  state.counters["digest"] = double(digest);
  state.counters["ms"] = took / double(state.iterations()) * 1e3;
}
// One row per model-shaped set and size, named bench/shape/size.
[[maybe_unused]] const bool GShapedRegistered = [] {
  using Bench = void (*)(benchmark::State &, std::vector<Vector3P> (*)(int32_t));
  for (auto [name, bench] : {std::pair<const char *, Bench>{"ShapedHullBench", ShapedHullBench},
                             std::pair<const char *, Bench>{"ShapedRunsBench", ShapedRunsBench}})
    for (const HullShapes::Shape &shape : HullShapes::Shapes())
      benchmark::RegisterBenchmark((std::string(name) + "/" + shape.name).c_str(), bench, shape.make)
          ->Arg(1000)
          ->Arg(10000)
          ->Arg(100000)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  return true;
}();
} // namespace
