// The model the drawing benchmarks draw: a UV sphere of about n triangles seen in
// perspective from 3 units away into 1024 x 768, shared by the native benchmark and the
// timed GDI harness that runs under Wine.
#pragma once

#include "document/drawing/c3dc.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <vector>

namespace DrawingFixture
{
constexpr int Width = 1024, Height = 768;
constexpr double Pi = 3.14159265358979323846;

// About `faces` triangles on a unit sphere, wound outwards.
inline void BuildSphere(ObjectData &level, int faces)
{
  int slices = int(std::sqrt(faces)), stacks = faces / (2 * slices);
  level.ReservePoints((stacks + 1) * slices);
  for (int i = 0; i <= stacks; ++i)
    for (int j = 0; j < slices; ++j)
    {
      double t = Pi * i / stacks, p = 2 * Pi * j / slices;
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

inline void SetView(C3DC &dc)
{
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = 700, m(2, 0) = 512, m(3, 0) = 1536;
  m(1, 1) = -700, m(2, 1) = 384, m(3, 1) = 1152;
  m(2, 2) = 1, m(3, 2) = 2;
  m(2, 3) = 1, m(3, 3) = 3;
  dc.SetProjection(m);
  dc.SetClipToBitmap(Width, Height);
  dc.SetCullMode(1);
}

// The reference: every point projected once, every face edge drawn, shared ones twice.
// Out of line, so that an instruction count (callgrind --toggle-collect) can single it out.
[[gnu::noinline]] inline void PlainLoop(const C3DC &dc, const ObjectData &level, ICanvas &canvas, std::vector<CanvasPoint> &screen)
{
  int32_t n = level.NPoints();
  screen.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i)
  {
    ProjPoint p;
    dc.Project(level.Point(i).Position(), p);
    screen[size_t(i)] = {DrawRound(p.x), DrawRound(p.y)};
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      CanvasPoint a = screen[size_t(face.vs[k].point)], b = screen[size_t(face.vs[(k + 1) % face.n].point)];
      canvas.Line(a.x, a.y, b.x, b.y);
    }
  }
}
} // namespace DrawingFixture
