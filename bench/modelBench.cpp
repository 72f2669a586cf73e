// Mesh level operations on large levels against plain references: joining near points
// against a one-pass hash-grid weld, deleting a selection against one compaction pass
// over standard vectors, normal recalculation against a plain per-point sum, and joining
// triangles into quads against the all-pairs walk.
#include "model/faceT.hpp"
#include "model/tests/squarizeAllPairs.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
// A grid of side x side points in the plane z = 0, each point doubled by a twin 0.001
// away when twins is set, with two triangles per grid square.
void BuildGrid(ObjectData &level, int side, bool twins, bool faces)
{
  std::mt19937 random(1);
  std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
  int copies = twins ? 2 : 1;
  level.ReservePoints(side * side * copies);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < copies; ++c)
      {
        float dz = c ? jitter(random) : 0;
        level.Point((y * side + x) * copies + c) = PointRecord(Vector3P(float(x), float(y), dz));
      }
  if (!faces) return;
  level.AddNormal(Vector3P(0, 0, 1));
  int first = level.ReserveFaces(2 * (side - 1) * (side - 1));
  int f = first;
  auto at = [&](int x, int y) { return (y * side + x) * copies; };
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x)
    {
      int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
      int tri[2][3] = {{a, b, c}, {a, c, d}};
      for (auto &t : tri)
      {
        FaceRecord &face = level.Face(f++);
        face.n = 3;
        for (int k = 0; k < 3; ++k) face.vs[k].point = t[k];
      }
    }
}

struct CellKey
{
  int64_t x, y, z;
  bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash
{
  size_t operator()(const CellKey &k) const
  {
    return size_t((uint64_t(k.x) * 73856093u) ^ (uint64_t(k.y) * 19349663u) ^ (uint64_t(k.z) * 83492791u));
  }
};

// One pass: each point looks at the 27 cells around it and joins the first point it
// finds within the distance; otherwise it takes its cell.
int HashGridWeld(const std::vector<Vector3P> &points, float distance, std::vector<int> &map)
{
  std::unordered_map<CellKey, int, CellHash> cells;
  cells.reserve(points.size());
  map.assign(points.size(), -1);
  float d2 = distance * distance;
  int joined = 0;
  for (int i = 0; i < int(points.size()); ++i)
  {
    const Vector3P &p = points[i];
    CellKey key{int64_t(std::floor(p.x / distance)), int64_t(std::floor(p.y / distance)),
                int64_t(std::floor(p.z / distance))};
    int found = -1;
    for (int dx = -1; dx <= 1 && found < 0; ++dx)
      for (int dy = -1; dy <= 1 && found < 0; ++dy)
        for (int dz = -1; dz <= 1 && found < 0; ++dz)
        {
          auto it = cells.find(CellKey{key.x + dx, key.y + dy, key.z + dz});
          if (it != cells.end() && (points[it->second] - p).SquareSize() < d2) found = it->second;
        }
    if (found >= 0)
    {
      map[i] = found;
      ++joined;
    }
    else
    {
      cells.emplace(key, i);
      map[i] = i;
    }
  }
  return joined;
}
} // namespace

static void BM_MergePoints(benchmark::State &state)
{
  int side = int(state.range(0));
  ObjectData source;
  BuildGrid(source, side, true, false);
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(source);
    state.ResumeTiming();
    level.MergePoints(false, nullptr, 0.01);
    benchmark::DoNotOptimize(level.NPoints());
  }
  state.SetItemsProcessed(state.iterations() * source.NPoints());
}
BENCHMARK(BM_MergePoints)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_HashGridWeld(benchmark::State &state)
{
  int side = int(state.range(0));
  ObjectData source;
  BuildGrid(source, side, true, false);
  std::vector<Vector3P> points;
  for (int i = 0; i < source.NPoints(); ++i) points.push_back(source.Point(i).Position());
  std::vector<int> map;
  for (auto _ : state) benchmark::DoNotOptimize(HashGridWeld(points, 0.01f, map));
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_HashGridWeld)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SelectionDelete(benchmark::State &state)
{
  int side = int(state.range(0));
  ObjectData source;
  BuildGrid(source, side, false, true);
  for (int i = 0; i < source.NPoints(); i += 10) source.GetSelection()->SetPointSelected(i, true);
  source.SaveNamedSel("a");
  source.SaveNamedSel("b");
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(source);
    state.ResumeTiming();
    level.SelectionDelete();
    benchmark::DoNotOptimize(level.NPoints());
  }
  state.SetItemsProcessed(state.iterations() * source.NPoints());
}
BENCHMARK(BM_SelectionDelete)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same deletion as one compaction pass over plain vectors of points and faces.
static void BM_CompactVectors(benchmark::State &state)
{
  int side = int(state.range(0));
  ObjectData source;
  BuildGrid(source, side, false, true);
  struct Tri
  {
    int p[3];
  };
  std::vector<PointRecord> points0;
  std::vector<Tri> faces0;
  for (int i = 0; i < source.NPoints(); ++i) points0.push_back(source.Point(i));
  for (int f = 0; f < source.NFaces(); ++f)
    faces0.push_back(Tri{{source.Face(f).vs[0].point, source.Face(f).vs[1].point, source.Face(f).vs[2].point}});
  for (auto _ : state)
  {
    state.PauseTiming();
    std::vector<PointRecord> points(points0);
    std::vector<Tri> faces(faces0);
    state.ResumeTiming();
    std::vector<int> map(points.size());
    int kept = 0;
    for (int i = 0; i < int(points.size()); ++i)
    {
      map[i] = i % 10 == 0 ? -1 : kept;
      if (map[i] >= 0) points[kept++] = points[i];
    }
    points.resize(kept);
    int keptFaces = 0;
    for (const Tri &t : faces)
    {
      if (map[t.p[0]] < 0 || map[t.p[1]] < 0 || map[t.p[2]] < 0) continue;
      faces[keptFaces++] = Tri{{map[t.p[0]], map[t.p[1]], map[t.p[2]]}};
    }
    faces.resize(keptFaces);
    benchmark::DoNotOptimize(faces.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(points0.size()));
}
BENCHMARK(BM_CompactVectors)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RecalcNormals(benchmark::State &state)
{
  ObjectData level;
  BuildGrid(level, int(state.range(0)), false, true);
  for (int i = 0; i < level.NPoints(); ++i) level.Point(i).z = std::sin(level.Point(i).x * 0.1f);
  for (auto _ : state)
  {
    level.RecalcNormals();
    benchmark::DoNotOptimize(level.NNormals());
  }
  state.SetItemsProcessed(state.iterations() * level.NFaces());
}
BENCHMARK(BM_RecalcNormals)->Arg(225)->Unit(benchmark::kMillisecond);

// Smooth normals as a plain sum of the face normals around each point.
static void BM_PerPointNormalSum(benchmark::State &state)
{
  ObjectData level;
  BuildGrid(level, int(state.range(0)), false, true);
  for (int i = 0; i < level.NPoints(); ++i) level.Point(i).z = std::sin(level.Point(i).x * 0.1f);
  std::vector<Vector3P> normals;
  for (auto _ : state)
  {
    normals.assign(level.NPoints(), Vector3P(0, 0, 0));
    for (int f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      const Vector3P &a = level.Point(face.vs[0].point), &b = level.Point(face.vs[1].point),
                     &c = level.Point(face.vs[2].point);
      Vector3P n = (b - a).CrossProduct(c - a);
      for (int k = 0; k < 3; ++k) normals[face.vs[k].point] += n;
    }
    for (Vector3P &n : normals) n.Normalize();
    benchmark::DoNotOptimize(normals.data());
  }
  state.SetItemsProcessed(state.iterations() * level.NFaces());
}
BENCHMARK(BM_PerPointNormalSum)->Arg(225)->Unit(benchmark::kMillisecond);

// A flat grid of about `faces` triangles, all selected, with one UV set and two named
// selections, its faces in random order: every triangle has a partner somewhere in the
// level, as after a triangulation that was shuffled by later edits.
static ObjectData &SquarizeFixture(int faces)
{
  static std::unordered_map<int, std::unique_ptr<ObjectData>> cache;
  auto &level = cache[faces];
  if (level) return *level;
  level = std::make_unique<ObjectData>();
  int side = 1 + int(std::lround(std::sqrt(faces / 2.0)));
  BuildGrid(*level, side, false, true);
  std::vector<FaceRecord> order;
  for (int f = 0; f < level->NFaces(); ++f) order.push_back(level->Face(f));
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  UVSet *set = level->GetUVSet(0) ? level->GetUVSet(0) : level->AddUVSet(0);
  for (int f = 0; f < level->NFaces(); ++f)
  {
    level->Face(f) = order[size_t(f)];
    for (int k = 0; k < 3; ++k)
    {
      const PointRecord &p = level->Point(order[size_t(f)].vs[k].point);
      set->SetUV(k, f, UVPair{p.x / float(side), p.y / float(side)});
    }
  }
  level->GetSelection()->SelectAll();
  level->SaveNamedSel("a");
  level->SaveNamedSel("b");
  return *level;
}

template <void (*Join)(ObjectData &)>
static void RunSquarize(benchmark::State &state)
{
  const ObjectData &source = SquarizeFixture(int(state.range(0)));
  for (auto _ : state)
  {
    state.PauseTiming();
    ObjectData level(source);
    state.ResumeTiming();
    Join(level);
    benchmark::DoNotOptimize(level.NFaces());
  }
  state.counters["faces"] = source.NFaces();
}

static void Squarize(ObjectData &level) { level.Squarize(); }
static void BM_Squarize(benchmark::State &state) { RunSquarize<Squarize>(state); }
BENCHMARK(BM_Squarize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The reference takes seconds at 1e5 faces: timed at the two smaller sizes only.
static void BM_SquarizeAllPairs(benchmark::State &state) { RunSquarize<SquarizeAllPairs>(state); }
BENCHMARK(BM_SquarizeAllPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
