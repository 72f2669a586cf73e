// The retopology tools: the convex volume of 50 to 500 random points in a cube against
// qhull on the same points (Debian's libqhull, when installed), with the fitted growth
// (counter "exponent" of the time in the point count); carving with a 10-face tool across
// grids of 1e3 to 1e5 faces against a plain pass over the faces' boxes for each tool face
// (counter "passes": the carve's time in such passes, "growth": the share of the level's
// one growth when the first cut appends, "roomy_passes": the carve of a level that has
// room for what it appends, "cut_passes": the same tool carving a patch of 10 x 10 or 11 x 11
// quads cut alike, in passes of this size: the cutting itself, which no scan of the level avoids), with its fitted
// growth.
#include "tools/retopo/carving.hpp"
#include "tools/retopo/convexVolume.hpp"

#include "bench/benchTiming.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#ifdef VX_HAVE_QHULL
extern "C"
{
#include <libqhull_r/libqhull_r.h>
}
#endif

namespace
{
// The exponent k of n^k from the median times of a run at two sizes whose ratio is given.
void SetGrowth(benchmark::State &state, const std::function<double()> &small, const std::function<double()> &large,
               double ratio)
{
  std::vector<double> smallTimes, largeTimes;
  for (auto _ : state)
  {
    smallTimes.push_back(small());
    largeTimes.push_back(large());
  }
  state.counters["exponent"] = std::log(Median(largeTimes) / Median(smallTimes)) / std::log(ratio);
}

std::vector<Vector3P> CubePoints(int32_t n)
{
  std::mt19937 random(48 + n);
  std::uniform_real_distribution<float> at(-1, 1);
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < n; ++i) points.emplace_back(at(random), at(random), at(random));
  return points;
}

LODObject SelectedCloud(int32_t n)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  std::vector<Vector3P> points = CubePoints(n);
  level.ReservePoints(n);
  for (int32_t i = 0; i < n; ++i) level.Point(i).SetPosition(points[i]);
  for (int32_t i = 0; i < n; ++i) level.GetSelection()->SetPointWeight(i, 255);
  return model;
}

double VolumeSeconds(const LODObject &cloud)
{
  LODObject work(cloud);
  return Seconds([&] { CreateConvexVolume(*work.Active()); });
}

void BM_ConvexVolume(benchmark::State &state)
{
  LODObject cloud = SelectedCloud(int32_t(state.range(0)));
  for (auto _ : state)
  {
    state.PauseTiming();
    LODObject work(cloud);
    state.ResumeTiming();
    CreateConvexVolume(*work.Active());
    benchmark::DoNotOptimize(work.Active()->NFaces());
  }
}
BENCHMARK(BM_ConvexVolume)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// The growth from 50 to 400 points, as the exponent k of n^k.
void BM_ConvexGrowth(benchmark::State &state)
{
  LODObject small = SelectedCloud(50), large = SelectedCloud(400);
  SetGrowth(state, [&] { return VolumeSeconds(small); }, [&] { return VolumeSeconds(large); }, 8);
}
BENCHMARK(BM_ConvexGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QhullConvex(benchmark::State &state)
{
#ifdef VX_HAVE_QHULL
  std::vector<Vector3P> points = CubePoints(int32_t(state.range(0)));
  std::vector<coordT> coordinates;
  for (const Vector3P &p : points) coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
  for (auto _ : state)
  {
    qhT context;
    qhT *qh = &context;
    qh_zero(qh, nullptr);
    char options[] = "qhull";
    int exitCode = qh_new_qhull(qh, 3, int(points.size()), coordinates.data(), False, options, nullptr, nullptr);
    benchmark::DoNotOptimize(exitCode);
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
  }
#else
  state.SkipWithError("qhull (libqhull-dev) is not installed: the peer did not run");
#endif
}
BENCHMARK(BM_QhullConvex)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

// A grid of side x side unit quads in z = 0 and 10 selected upright tool quads across the
// middle of it.
LODObject CarveGridOfSide(int32_t side)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  int32_t p = level.ReservePoints((side + 1) * (side + 1));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) level.Point(p++).SetPosition(Vector3P(float(x), float(y), 0));
  int32_t f = level.ReserveFaces(side * side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
    {
      FaceRecord &face = level.Face(f++);
      face.n = 4;
      int32_t a = y * (side + 1) + x;
      face.vs[0].point = a;
      face.vs[1].point = a + 1;
      face.vs[2].point = a + side + 2;
      face.vs[3].point = a + side + 1;
    }
  float middle = float(side) / 2;
  for (int32_t t = 0; t < 10; ++t)
  {
    float x = middle + 0.37f * float(t) + 0.13f;
    int32_t q = level.ReservePoints(4);
    level.Point(q).SetPosition(Vector3P(x, middle - 0.6f, -1));
    level.Point(q + 1).SetPosition(Vector3P(x, middle + 0.6f, -1));
    level.Point(q + 2).SetPosition(Vector3P(x, middle + 0.6f, 1));
    level.Point(q + 3).SetPosition(Vector3P(x, middle - 0.6f, 1));
    int32_t g = level.NewFace();
    FaceRecord &face = level.Face(g);
    face.n = 4;
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = q + k;
    level.GetSelection()->SetFaceFlagRaw(g, 1);
  }
  return model;
}

LODObject CarveGrid(int32_t n)
{
  return CarveGridOfSide(int32_t(std::sqrt(double(n))));
}

double CarveSeconds(const LODObject &grid)
{
  LODObject work(grid);
  return Seconds([&] { Carve(*work.Active()); });
}

// The plain pass: for each tool face, every face's box from its points.
double BoxPassSeconds(const LODObject &grid)
{
  const ObjectData &level = *grid.Active();
  float sink = 0;
  double seconds = Seconds([&] {
    for (int32_t t = 0; t < 10; ++t)
      for (int32_t f = 0; f < level.NFaces(); ++f)
      {
        const FaceRecord &face = level.Face(f);
        Vector3P lo = level.Point(face.vs[0].point), hi = lo;
        for (int32_t k = 1; k < face.n; ++k) level.Point(face.vs[k].point).CheckMinMax(lo, hi);
        sink += lo.x + hi.y;
      }
  });
  benchmark::DoNotOptimize(sink);
  return seconds;
}

// The first cut appends to a level whose arrays are full: the level grows once (large
// arrays where they stand, small ones into new memory). Counter "growth": that alone (one
// face and one point appended to a copy of the grid), in plain passes, a share of "passes".
void BM_Carve(benchmark::State &state)
{
  int32_t side = int32_t(std::sqrt(double(state.range(0))));
  LODObject grid = CarveGridOfSide(side);
  // The tool stands at the middle of the grid: a patch whose middle falls on the same
  // fraction of a quad (a side of the same parity) is cut the same way, and on a 10 x 10
  // or 11 x 11 grid little more than the cutting remains.
  const LODObject patch = CarveGridOfSide(10 + side % 2);
  std::vector<double> passes, growth, roomyPasses, cutPasses;
  for (auto _ : state)
  {
    state.PauseTiming();
    double pass = BoxPassSeconds(grid);
    {
      LODObject grown(grid);
      ObjectData &level = *grown.Active();
      growth.push_back(Seconds([&] {
                         level.NewFace();
                         level.NewPoint();
                       }) /
                       pass);
    }
    // The same level with room for what the cut appends: carving without the growth.
    LODObject roomy(grid);
    {
      ObjectData &level = *roomy.Active();
      level.ReserveCapacity(level.NPoints() + 1000, level.NFaces() + 1000);
    }
    roomyPasses.push_back(Seconds([&] { Carve(*roomy.Active()); }) / pass);
    cutPasses.push_back(CarveSeconds(patch) / pass);
    LODObject work(grid);
    state.ResumeTiming();
    double carve = Seconds([&] { Carve(*work.Active()); });
    state.SetIterationTime(carve);
    passes.push_back(carve / pass);
  }
  state.counters["passes"] = Median(passes);
  state.counters["growth"] = Median(growth);
  state.counters["roomy_passes"] = Median(roomyPasses);
  state.counters["cut_passes"] = Median(cutPasses);
}
BENCHMARK(BM_Carve)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The growth from 1e3 to 1e5 faces, as the exponent k of n^k.
void BM_CarveGrowth(benchmark::State &state)
{
  LODObject small = CarveGrid(1000), large = CarveGrid(100000);
  SetGrowth(state, [&] { return CarveSeconds(small); }, [&] { return CarveSeconds(large); }, 100);
}
BENCHMARK(BM_CarveGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
