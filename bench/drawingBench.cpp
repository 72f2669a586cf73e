// The model drawing of a UV sphere into a canvas that draws nothing (projection,
// clipping, edge de-duplication and face sorting alone) against a plain loop that
// projects every point once and draws every face edge, shared edges twice.
#include "bench/drawingFixture.hpp"
#include "document/drawing/modelDrawing.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace DrawingFixture;

struct Fixture
{
  ObjectData level;
  NullCanvas canvas;
  C3DC dc{&canvas};
  ProxyCache cache;
  ModelDrawing drawing{&cache};
  explicit Fixture(int faces)
  {
    BuildSphere(level, faces);
    SetView(dc);
  }
};

void BM_PlainLoop(benchmark::State &state)
{
  Fixture fx(int(state.range(0)));
  std::vector<CanvasPoint> screen;
  // Through the interface, as the drawing calls it: the compiler may not drop the lines.
  ICanvas *canvas = &fx.canvas;
  benchmark::DoNotOptimize(canvas);
  for (auto _ : state)
  {
    PlainLoop(fx.dc, fx.level, *canvas, screen);
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["faces"] = fx.level.NFaces();
}

void BM_Wireframe(benchmark::State &state)
{
  Fixture fx(int(state.range(0)));
  for (auto _ : state) fx.drawing.Draw(fx.dc, fx.level, 1.0f, 1.0f, 0);
  state.counters["faces"] = fx.level.NFaces();
}

void BM_Shaded(benchmark::State &state)
{
  Fixture fx(int(state.range(0)));
  for (auto _ : state) fx.drawing.Draw(fx.dc, fx.level, 1.0f, 1.0f, 2);
  state.counters["faces"] = fx.level.NFaces();
  state.counters["drawn"] = fx.drawing.GetSortList().Size();
}
} // namespace

BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wireframe)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shaded)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
