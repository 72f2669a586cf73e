// Sharp Edges (simple operation 22) with every point selected on grids of 1e3 to 1e5 quads:
// its growth (counter "exponent", the fitted power of the time in the face count, at most
// 1.2) and its time on 1e5 faces against a plain loop collecting the same edge pairs
// (counter "loops", at most 3). The operation ends by recalculating the normals of the
// level it made sharp, four per quad when every edge is sharp: counter "normals" gives that
// share of its time (measured in the operation's own state: the grid with its new sharp
// edges and its old normals), "edge_loops" the rest against the plain loop, and
// "normal_loops" the whole operation against a plain loop doing the same normal arithmetic
// (a corner's cross product into an array of four per face, then each normalised).
// Counter "faults": the minor page faults of one operation on 1e5 faces (memory touched for
// the first time, which on some virtual machines costs tens of microseconds a page).
// Counter "floor": the two plain loops together against the pair loop alone, the least any
// form of the operation can reach against the "loops" limit, since it must both collect
// the pairs and recalculate the normals.
#include "tools/simpleCommand.hpp"

#include "bench/plainNormals.hpp"

#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// A square grid of about n quads, every point selected.
LODObject Grid(int32_t n)
{
  int32_t side = int32_t(std::lround(std::sqrt(double(n))));
  LODObject model(0);
  ObjectData &grid = *model.Active();
  grid.ReservePoints((side + 1) * (side + 1));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) grid.Point(y * (side + 1) + x).SetPosition(Vector3P(float(x), float(y), 0));
  grid.ReserveFaces(side * side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
    {
      FaceRecord &face = grid.Face(y * side + x);
      int32_t p = y * (side + 1) + x;
      face.n = 4;
      face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + side + 2, face.vs[3].point = p + side + 1;
    }
  grid.GetSelection()->SelectAll();
  grid.GetHidden()->Validate();
  grid.GetLocked()->Validate();
  return model;
}

// The edges whose two points are selected, as pairs, and nothing else. The plain loops
// stay out of line, so that an instruction profiler (callgrind) counts them by name.
[[gnu::noinline]] size_t PlainLoop(const ObjectData &level)
{
  std::vector<std::pair<int32_t, int32_t>> pairs;
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0, prev = face.n - 1; j < face.n; prev = j++)
    {
      int32_t a = face.vs[prev].point, b = face.vs[j].point;
      if (sel.PointSelected(a) && sel.PointSelected(b)) pairs.emplace_back(std::min(a, b), std::max(a, b));
    }
  }
  return pairs.size();
}

template <class Work>
double Seconds(Work &&work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long MinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double FastestSharpEdges(const LODObject &start)
{
  double fastest = 1e9;
  for (int round = 0; round < 3; ++round)
  {
    LODObject model(start);
    CISimpleCommand command(CISimpleCommand::SharpEdges);
    fastest = std::min(fastest, Seconds([&] { benchmark::DoNotOptimize(command.Execute(&model)); }));
  }
  return fastest;
}

void SharpEdgesOnGrids(benchmark::State &state)
{
  const int32_t sizes[] = {1000, 10000, 100000};
  std::vector<LODObject> grids;
  for (int32_t n : sizes) grids.push_back(Grid(n));
  double times[3] = {}, loop = 1e9, normals = 1e9, plainNormals = 1e9;
  long faults = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 3; ++i) times[i] = FastestSharpEdges(grids[size_t(i)]);
    LODObject sharp(grids[2]);
    long before = MinorFaults();
    CISimpleCommand(CISimpleCommand::SharpEdges).Execute(&sharp);
    faults = MinorFaults() - before;
    const ObjectData &result = *sharp.Active();
    for (int round = 0; round < 3; ++round)
    {
      loop = std::min(loop, Seconds([&] { benchmark::DoNotOptimize(PlainLoop(*grids[2].Active())); }));
      plainNormals = std::min(plainNormals, Seconds([&] { benchmark::DoNotOptimize(PlainNormals(result)); }));
      // The operation's state when it recalculates: the new sharp edges, the old normals.
      LODObject model(grids[2]);
      ObjectData &level = *model.Active();
      level.AddSharpEdges(&result.GetSharpEdge(0), result.NSharpEdges());
      normals = std::min(normals, Seconds([&] { level.RecalcNormals(); }));
    }
  }
  // Least squares of log time against log faces.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < 3; ++i)
  {
    double x = std::log(double(grids[size_t(i)].Active()->NFaces())), y = std::log(times[i]);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  state.counters["exponent"] = (3 * sxy - sx * sy) / (3 * sxx - sx * sx);
  state.counters["loops"] = times[2] / loop;
  state.counters["ms_1e5"] = times[2] * 1e3;
  state.counters["normals"] = normals / times[2];
  state.counters["edge_loops"] = (times[2] - normals) / loop;
  state.counters["normal_loops"] = times[2] / plainNormals;
  state.counters["faults"] = double(faults);
  state.counters["floor"] = (loop + plainNormals) / loop;
}
BENCHMARK(SharpEdgesOnGrids)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
