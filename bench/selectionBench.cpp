// Picking and rectangle selection over a level of 1e5 faces seen by a 1024 x 768 view,
// against a plain loop over the same data (every point projected through the same
// matrix once, the least any region selection reads). Each figure is also given as a
// multiple of that loop ("loops") and as a share of the 50 ms an interactive click may
// take ("ofClick").
#include "document/selection/regionSelection.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr int32_t Columns = 400, Rows = 250; // 1e5 quads

const LODObject &Grid()
{
  static const LODObject model = [] {
    LODObject stack(0);
    ObjectData &level = *stack.Active();
    int32_t first = level.ReservePoints((Columns + 1) * (Rows + 1));
    for (int32_t r = 0; r <= Rows; ++r)
      for (int32_t c = 0; c <= Columns; ++c)
        level.Point(first + r * (Columns + 1) + c).SetPosition(Vector3P(c * 0.05f - 10, 0.3f * float((c * 7 + r * 3) % 5) / 5, r * 0.05f - 6));
    level.ReserveFaces(Columns * Rows);
    for (int32_t r = 0; r < Rows; ++r)
      for (int32_t c = 0; c < Columns; ++c)
      {
        FaceRecord &face = level.Face(r * Columns + c);
        int32_t p = r * (Columns + 1) + c;
        face.n = 4;
        face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + Columns + 2, face.vs[3].point = p + Columns + 1;
      }
    level.GetSelection()->Validate();
    level.GetHidden()->Validate();
    return stack;
  }();
  return model;
}

const ViewMatrices &View()
{
  static const ViewMatrices matrices = [] {
    ViewCamera camera;
    camera.width = 1024, camera.height = 768;
    ViewMatrices m;
    m.Update(camera);
    return m;
  }();
  return matrices;
}

// The plain loop: every point projected, the results summed so none is dropped.
float PlainLoop()
{
  const ObjectData &level = *Grid().Active();
  float sum = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    ScreenPoint s = View().Project(level.Point(i));
    sum += s.x + s.y;
  }
  return sum;
}

double PlainLoopSeconds()
{
  static const double seconds = [] {
    std::vector<double> times;
    for (int i = 0; i < 15; ++i)
    {
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(PlainLoop());
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }();
  return seconds;
}

void Report(benchmark::State &state, double seconds)
{
  double each = seconds / double(state.iterations());
  state.counters["loops"] = each / PlainLoopSeconds();
  state.counters["ofClick"] = each / 0.050;
}

template <class Work>
void Timed(benchmark::State &state, Work &&work)
{
  double seconds = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds);
}

void BM_PlainProjectionLoop(benchmark::State &state)
{
  Timed(state, [] { benchmark::DoNotOptimize(PlainLoop()); });
}
BENCHMARK(BM_PlainProjectionLoop)->Unit(benchmark::kMillisecond);

void BM_PickFace(benchmark::State &state)
{
  const ObjectData &level = *Grid().Active();
  Timed(state, [&] { benchmark::DoNotOptimize(PickFace(level, View().combined, 512, 400)); });
}
BENCHMARK(BM_PickFace)->Unit(benchmark::kMillisecond);

void BM_RectangleSelection(benchmark::State &state)
{
  const ObjectData &level = *Grid().Active();
  Selection sel(const_cast<ObjectData *>(&level));
  Timed(state, [&] {
    SelectPointsInRect(level, View().combined, ScreenRect{200, 150, 800, 600}, sel);
    CombineSelection(ToolSelectVertices, sel, level, false, true);
    benchmark::DoNotOptimize(sel.FaceCount());
  });
}
BENCHMARK(BM_RectangleSelection)->Unit(benchmark::kMillisecond);

void BM_RectangleSelectionWholeParts(benchmark::State &state)
{
  const ObjectData &level = *Grid().Active();
  Selection sel(const_cast<ObjectData *>(&level));
  Timed(state, [&] {
    SelectPointsInRect(level, View().combined, ScreenRect{500, 380, 520, 400}, sel);
    CombineSelection(ToolSelectObject, sel, level, false, false);
    benchmark::DoNotOptimize(sel.FaceCount());
  });
}
BENCHMARK(BM_RectangleSelectionWholeParts)->Unit(benchmark::kMillisecond);

// The snap cache is built once after every camera change and then asked at every move.
void BM_SnapCacheFill(benchmark::State &state)
{
  const ObjectData &level = *Grid().Active();
  Timed(state, [&] {
    SnapCache cache;
    cache.Fill(level, View().combined);
    Vector3P found;
    benchmark::DoNotOptimize(cache.Query(512, 400, found));
  });
}
BENCHMARK(BM_SnapCacheFill)->Unit(benchmark::kMillisecond);

void BM_SnapQuery(benchmark::State &state)
{
  SnapCache cache;
  cache.Fill(*Grid().Active(), View().combined);
  Vector3P found;
  cache.Query(0, 0, found);
  int32_t x = 0;
  Timed(state, [&] {
    x = (x + 37) % 1024;
    benchmark::DoNotOptimize(cache.Query(x, 384, found));
  });
}
BENCHMARK(BM_SnapQuery)->Unit(benchmark::kMicrosecond);
} // namespace
