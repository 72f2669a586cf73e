// The Touch Edges search that runs on every mouse move: FindTouchedEdges over 1e5 quads
// against a plain loop calling ClosestPointsOfLines for every edge ("loops", at most 2).
#include "tools/touchEdges.hpp"
#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
constexpr int32_t Side = 317;

// A grid of about 1e5 quads in the plane z = 0, one unit apart.
const ObjectData &Grid()
{
  static ObjectData level = [] {
    ObjectData grid;
    grid.ReservePoints((Side + 1) * (Side + 1));
    for (int32_t y = 0; y <= Side; ++y)
      for (int32_t x = 0; x <= Side; ++x) grid.Point(y * (Side + 1) + x).SetPosition(Vector3P(float(x), float(y), 0));
    grid.ReserveFaces(Side * Side);
    for (int32_t y = 0; y < Side; ++y)
      for (int32_t x = 0; x < Side; ++x)
      {
        FaceRecord &face = grid.Face(y * Side + x);
        int32_t p = y * (Side + 1) + x;
        face.n = 4;
        face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + Side + 2, face.vs[3].point = p + Side + 1;
      }
    grid.GetHidden()->Validate();
    return grid;
  }();
  return level;
}

// Every edge's line against the ray, the least the search must do.
float PlainLoop(const ObjectData &level, const ToolLine &ray)
{
  float best = 1e30f;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      const Vector3P &a = level.Point(face.vs[k].point).Position();
      const Vector3P &b = level.Point(face.vs[(k + 1) % face.n].point).Position();
      Vector3P q;
      best = std::min(best, ClosestPointsOfLines(ToolLine{a, b - a}, ray, nullptr, &q));
    }
  }
  return best;
}

template <class Work>
double Seconds(Work &&work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FindTouchedEdgesOnAGrid(benchmark::State &state)
{
  const ObjectData &level = Grid();
  ToolLine ray{Vector3P(150.3f, 150.5f, 10), Vector3P(0.01f, 0.02f, -1)};
  double fastestSearch = 1e9, fastestLoop = 1e9;
  for (auto _ : state)
  {
    Vector3P point;
    TouchList list;
    fastestSearch = std::min(fastestSearch, Seconds([&] { benchmark::DoNotOptimize(FindTouchedEdges(ray, level, point, &list)); }));
    state.PauseTiming();
    fastestLoop = std::min(fastestLoop, Seconds([&] { benchmark::DoNotOptimize(PlainLoop(level, ray)); }));
    state.ResumeTiming();
  }
  state.counters["loops"] = fastestSearch / fastestLoop;
  state.counters["faces"] = double(level.NFaces());
}
BENCHMARK(FindTouchedEdgesOnAGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
