// The model drawing of a UV sphere into a canvas that draws nothing (projection,
// clipping, edge de-duplication and face sorting alone) against a plain loop that
// projects every point once and draws every face edge, shared edges twice.
#include "document/drawing/modelDrawing.hpp"
#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// About `faces` triangles on a unit sphere, wound outwards.
void BuildSphere(ObjectData &level, int faces)
{
  int slices = int(std::sqrt(faces)), stacks = faces / (2 * slices);
  level.ReservePoints((stacks + 1) * slices);
  for (int i = 0; i <= stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      double t = M_PI * i / stacks, p = 2 * M_PI * j / slices;
      level.Point(i * slices + j) = PointRecord(Vector3P(float(std::sin(t) * std::cos(p)), float(std::cos(t)), float(std::sin(t) * std::sin(p))));
    }
  level.AddNormal(Vector3P(0, 0, -1));
  int f = level.ReserveFaces(2 * stacks * slices);
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      int a = i * slices + j, b = i * slices + (j + 1) % slices, c = a + slices, d = b + slices;
      int tri[2][3] = {{a, c, b}, {b, c, d}};
      for (auto &t : tri)
      {
        FaceRecord &face = level.Face(f++);
        face.n = 3;
        for (int k = 0; k < 3; ++k) face.vs[k].point = t[k];
      }
    }
}

// A perspective view of the sphere from 3 units away into 1024 x 768.
void SetView(C3DC &dc)
{
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = 700, m(2, 0) = 512, m(3, 0) = 1536;
  m(1, 1) = -700, m(2, 1) = 384, m(3, 1) = 1152;
  m(2, 2) = 1, m(3, 2) = 2;
  m(2, 3) = 1, m(3, 3) = 3;
  dc.SetProjection(m);
  dc.SetClipToBitmap(1024, 768);
  dc.SetCullMode(1);
}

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
    int32_t n = fx.level.NPoints();
    screen.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
    {
      ProjPoint p;
      fx.dc.Project(fx.level.Point(i).Position(), p);
      screen[size_t(i)] = {DrawRound(p.x), DrawRound(p.y)};
    }
    for (int32_t f = 0; f < fx.level.NFaces(); ++f)
    {
      const FaceRecord &face = fx.level.Face(f);
      for (int32_t k = 0; k < face.n; ++k)
      {
        CanvasPoint a = screen[size_t(face.vs[k].point)], b = screen[size_t(face.vs[(k + 1) % face.n].point)];
        canvas->Line(a.x, a.y, b.x, b.y);
      }
    }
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
