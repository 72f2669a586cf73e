// The axes and circles of the transform frame.
#include "document/drawing/frameAxes.hpp"

#include "document/drawing/c3dc.hpp"

#include <cmath>

namespace
{
constexpr CanvasPen ShownPens[3] = {{CanvasPen::Solid, 1, CanvasRgb(150, 0, 0)},
                                    {CanvasPen::Solid, 1, CanvasRgb(0, 150, 0)},
                                    {CanvasPen::Solid, 1, CanvasRgb(0, 0, 150)}};
// While the frame is edited X and Y take each other's bright colour.
constexpr CanvasPen EditedPens[3] = {{CanvasPen::Solid, 2, CanvasRgb(0, 255, 0)},
                                     {CanvasPen::Solid, 2, CanvasRgb(255, 0, 0)},
                                     {CanvasPen::Solid, 2, CanvasRgb(0, 0, 255)}};
constexpr int32_t CircleSegments = 40;

// A point with value a on the axis, u on the next axis and v on the one after.
Vector3P OnAxis(int32_t axis, float a, float u, float v)
{
  return axis == 0 ? Vector3P(a, u, v) : axis == 1 ? Vector3P(v, a, u) : Vector3P(u, v, a);
}

void Segment(C3DC &dc, const Vector3P &a, const Vector3P &b)
{
  dc.MoveTo3D(a);
  dc.LineTo3D(b);
}

// A circle of the radius about the axis, at the height along it.
void Circle(C3DC &dc, int32_t axis, float radius, float height)
{
  const double pi = 3.14159265358979323846;
  dc.MoveTo3D(OnAxis(axis, height, radius, 0));
  for (int32_t k = 1; k <= CircleSegments; ++k)
  {
    double a = 2 * pi * k / CircleSegments;
    dc.LineTo3D(OnAxis(axis, height, float(radius * std::cos(a)), float(radius * std::sin(a))));
  }
}
} // namespace

const CanvasPen &AxisPen(int32_t axis, int32_t frameMode)
{
  const CanvasPen *pens = frameMode == 2 ? EditedPens : ShownPens;
  return pens[uint32_t(axis) % 3];
}

void DrawFrameAxes(C3DC &dc, const G3dMatrix &frame, const G3dMatrix *preview, const FrameAxesStyle &style)
{
  G3dMatrix saved = dc.GetProjection(), m = saved;
  if (preview) g3dMatrixMultiply(*preview, m, m);
  g3dMatrixMultiply(frame, m, m);
  dc.SetProjection(m);
  for (int32_t axis = 0; axis < 3; ++axis)
  {
    dc.SelectPen(AxisPen(axis, style.frameMode));
    Segment(dc, OnAxis(axis, -1, -0.1f, 0), OnAxis(axis, -1, 0.1f, 0));
    Segment(dc, OnAxis(axis, -1, 0, -0.1f), OnAxis(axis, -1, 0, 0.1f));
    Segment(dc, OnAxis(axis, -1, 0, 0), OnAxis(axis, 1, 0, 0));
    Vector3P tip = OnAxis(axis, 1, 0, 0);
    if (axis < 2)
    {
      // The X and Y heads lie in the XY plane.
      Vector3P side(axis == 1 ? 0.1f : 0, axis == 0 ? 0.1f : 0, 0);
      Segment(dc, OnAxis(axis, 0.9f, 0, 0) + side, tip);
      Segment(dc, OnAxis(axis, 0.9f, 0, 0) - side, tip);
    }
    else
      for (Vector3P side : {Vector3P(0.1f, 0, 0), Vector3P(-0.1f, 0, 0), Vector3P(0, 0.1f, 0), Vector3P(0, -0.1f, 0)})
        Segment(dc, Vector3P(side.x, side.y, 0.9f), tip);
  }
  if (style.localAxis)
    for (int32_t axis = 0; axis < 3; ++axis)
    {
      dc.SelectPen(AxisPen(axis, style.frameMode));
      Circle(dc, axis, 0.5f, 0);
    }
  else if (style.gizmoMappingType <= 1)
  {
    dc.SelectPen(AxisPen(2, style.frameMode));
    for (float z : {-1.0f, 0.0f, 1.0f}) Circle(dc, 2, 1, z);
  }
  else
    for (int32_t axis = 0; axis < 3; ++axis)
    {
      dc.SelectPen(AxisPen(axis, style.frameMode));
      Circle(dc, axis, 1, 0);
    }
  dc.SetProjection(saved);
}
