// One redraw of the four views (Top, Front, Left, Projected) of a sphere of 1e5 faces
// through the document's drawing entry into a canvas that draws nothing, wireframe and
// shaded, against the plain loop (every point projected once and every face edge drawn,
// in each of the four views); and a click and a rectangle selection through the
// document's entry points, each a whole undoable step. The figures are also given as a
// share of their goals: 100 ms for the four views ("ofGoal"), 50 ms a click.
#include "bench/drawingFixture.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
using namespace DrawingFixture;
constexpr int32_t Faces = 100000;
// Each view takes a quarter of the window.
constexpr int32_t ViewWidth = Width / 2, ViewHeight = Height / 2;

struct Scene
{
  DocumentCore document;
  CComInt interp;
  NullCanvas canvas;
  std::array<std::unique_ptr<C3DC>, 4> views;

  Scene()
  {
    ObjectData &level = *document.GetModel()->Active();
    BuildSphere(level, Faces);
    level.GetSelection()->Validate();
    level.GetHidden()->Validate();
    level.GetLocked()->Validate();
    interp.Reset(document.GetModel());
    GComInt = &interp;
    const int32_t directions[4] = {ViewTop, ViewFront, ViewLeft, ViewProjected};
    for (size_t i = 0; i < 4; ++i)
    {
      ViewCamera camera;
      camera.width = ViewWidth, camera.height = ViewHeight;
      SetViewDirection(camera, directions[i]);
      Vector3P pin(0, 0, 0);
      CameraZoomToPoints(camera, level, false, pin);
      ViewMatrices m;
      m.Update(camera);
      views[i] = std::make_unique<C3DC>(&canvas);
      views[i]->SetProjection(m.combined);
      views[i]->SetClipToBitmap(ViewWidth, ViewHeight);
      views[i]->SetCullMode(camera.faceCulling ? 1 : 0);
    }
  }
};

Scene &GetScene()
{
  static Scene scene;
  return scene;
}

double PlainLoopSeconds()
{
  static const double seconds = [] {
    Scene &s = GetScene();
    const ObjectData &level = *s.document.GetModel()->Active();
    std::vector<CanvasPoint> screen;
    ICanvas *canvas = &s.canvas;
    benchmark::DoNotOptimize(canvas);
    std::vector<double> times;
    for (int i = 0; i < 15; ++i)
    {
      auto start = std::chrono::steady_clock::now();
      for (auto &view : s.views) PlainLoop(*view, level, *canvas, screen);
      benchmark::DoNotOptimize(screen.data());
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }();
  return seconds;
}

template <class Work>
void Timed(benchmark::State &state, double goal, Work &&work)
{
  double seconds = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double each = seconds / double(state.iterations());
  state.counters["loops"] = each / PlainLoopSeconds();
  state.counters["ofGoal"] = each / goal;
}

void BM_FourViewsPlainLoop(benchmark::State &state)
{
  Scene &s = GetScene();
  const ObjectData &level = *s.document.GetModel()->Active();
  std::vector<CanvasPoint> screen;
  ICanvas *canvas = &s.canvas;
  benchmark::DoNotOptimize(canvas);
  Timed(state, 0.100, [&] {
    for (auto &view : s.views) PlainLoop(*view, level, *canvas, screen);
    benchmark::DoNotOptimize(screen.data());
  });
}
BENCHMARK(BM_FourViewsPlainLoop)->Unit(benchmark::kMillisecond);

void BM_FourViewsDraw(benchmark::State &state)
{
  Scene &s = GetScene();
  int32_t mode = int32_t(state.range(0));
  Timed(state, 0.100, [&] {
    for (auto &view : s.views) benchmark::DoNotOptimize(s.document.Draw(*view, mode));
  });
  state.counters["faces"] = s.document.GetModel()->Active()->NFaces();
}
// 0 wireframe, 2 shaded with outlines.
BENCHMARK(BM_FourViewsDraw)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ClickFace(benchmark::State &state)
{
  Scene &s = GetScene();
  C3DC &view = *s.views[3];
  Timed(state, 0.050, [&] { s.document.SelectFaceAtPoint(view, ViewWidth / 2, ViewHeight / 2, false, false, false); });
  state.counters["selected"] = s.document.GetModel()->Active()->GetSelection()->NFaces();
}
BENCHMARK(BM_ClickFace)->Unit(benchmark::kMillisecond);

void BM_RectangleSelect(benchmark::State &state)
{
  Scene &s = GetScene();
  C3DC &view = *s.views[3];
  Timed(state, 0.050, [&] {
    s.document.SelectInRectangle(view, true, false, false, {ViewWidth / 4, ViewHeight / 4, 3 * ViewWidth / 4, 3 * ViewHeight / 4});
  });
  state.counters["selected"] = s.document.GetModel()->Active()->GetSelection()->NPoints();
}
BENCHMARK(BM_RectangleSelect)->Unit(benchmark::kMillisecond);
} // namespace
