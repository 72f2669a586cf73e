// Point snapping and the polyline buffer.
#include "document/drawing/polyline.hpp"

#include "model/objectData.hpp"

#include <cmath>

// Snaps screen positions to projected model points and keeps the one polyline of the process.
// Prepare stores the screen places and model indices of the eligible points, and Nearest searches
// that copy, so Prepare has to run again when the level, selection or matrix changes. The polyline
// functions share a fixed buffer in which each entry pairs a position with a model index, or -1
// for none. The drawing functions read that buffer and restore the canvas's pen and brush.
void CPointAttacher::Prepare(const ObjectData &level, const G3dMatrix &m)
{
  Clear();
  const Selection &sel = *level.GetSelection();
  // Selected faces alone restrict nothing: each drawn face joins the selection without
  // its points, and the next face must still find every point.
  bool useSelection = sel.NPoints() > 0;
  const Selection &hidden = *level.GetHidden();
  int32_t n = level.NPoints();
  auto visit = [&](auto &&keep) {
    for (int32_t i = 0; i < n; ++i)
    {
      // With points selected, only those can be snapped to; otherwise every point that is not
      // hidden can.
      if (useSelection ? !sel.PointSelected(i) : hidden.PointSelected(i)) continue;
      const PointRecord &p = level.Point(i);
      G3dVector v{p.x, p.y, p.z, 1}, o;
      g3dTransformVector4(m, v, o);
      float inv = 1 / o.w;
      float x = o.x * inv, y = o.y * inv, z = o.z * inv;
      // Far-off points cannot be the nearest to a click; keep the truncation defined.
      if (z > 0 && o.w > 0 && std::fabs(x) < 2e9f && std::fabs(y) < 2e9f) keep(i, CanvasPoint{int32_t(x), int32_t(y)});
    }
  };
  int32_t count = 0;
  // The first visit counts and the second fills, so the arrays are allocated at their exact size.
  // Both must apply the same filter, which is why they share it.
  visit([&](int32_t, CanvasPoint) { ++count; });
  if (count == 0) return;
  _points.reset(new CanvasPoint[size_t(count)]);
  _indices.reset(new int32_t[size_t(count)]);
  visit([&](int32_t i, CanvasPoint p) {
    _points[size_t(_count)] = p;
    _indices[size_t(_count++)] = i;
  });
}

int32_t CPointAttacher::Nearest(CanvasPoint &point) const
{
  if (_count == 0) return -1;
  int32_t best = 0;
  int64_t bestD = INT64_MAX;
  for (int32_t i = 0; i < _count; ++i)
  {
    int64_t dx = int64_t(_points[size_t(i)].x) - point.x, dy = int64_t(_points[size_t(i)].y) - point.y;
    int64_t d = dx * dx + dy * dy;
    // The strict comparison keeps the earlier point on a tie. There is no distance limit: any
    // prepared point, however far, can win.
    if (d < bestD) bestD = d, best = i;
  }
  // The caller's position moves onto the chosen point; when nothing was prepared it stays as it
  // was and -1 is returned.
  point = _points[size_t(best)];
  return _indices[size_t(best)];
}

namespace
{
struct PolylineBuffer
{
  CanvasPoint points[PolylineMax];
  int32_t indices[PolylineMax];
  int32_t count = 0;
} GPolyline;

void Remove(int32_t i)
{
  // Positions and indices shift together, as entry k of one belongs to entry k of the other.
  for (int32_t k = i; k + 1 < GPolyline.count; ++k)
    GPolyline.points[k] = GPolyline.points[k + 1], GPolyline.indices[k] = GPolyline.indices[k + 1];
  --GPolyline.count;
}
} // namespace

int32_t PolylineCount() { return GPolyline.count; }
const CanvasPoint *PolylinePoints() { return GPolyline.points; }
int32_t PolylineIndex(int32_t i) { return GPolyline.indices[i]; }
void PolylineClear() { GPolyline.count = 0; }

void PolylinePush(CanvasPoint point, int32_t index)
{
  // A full buffer is thinned until a pass removes nothing. If it is still full then, the new point
  // is dropped.
  if (GPolyline.count >= PolylineMax)
    while (PolylineThin()) {}
  if (GPolyline.count >= PolylineMax) return;
  GPolyline.points[GPolyline.count] = point;
  GPolyline.indices[GPolyline.count++] = index;
}

void PolylineSetLast(CanvasPoint point, int32_t index)
{
  if (GPolyline.count == 0) return;
  GPolyline.points[GPolyline.count - 1] = point;
  GPolyline.indices[GPolyline.count - 1] = index;
}

bool PolylineRepeats(int32_t a, int32_t b)
{
  if (uint32_t(a) >= uint32_t(GPolyline.count) || uint32_t(b) >= uint32_t(GPolyline.count)) return false;
  if (GPolyline.indices[a] != GPolyline.indices[b]) return false;
  // The same model point counts as a repeat wherever its two entries were placed on screen.
  if (GPolyline.indices[a] >= 0) return true;
  return GPolyline.points[a].x == GPolyline.points[b].x && GPolyline.points[a].y == GPolyline.points[b].y;
}

void PolylineDropRepeats()
{
  // Entries of no model point (-1: lasso vertices, clicks that snapped to nothing) repeat
  // only where they also share their position; else a lasso would lose all but two.
  while (GPolyline.count > 2 && PolylineRepeats(GPolyline.count - 1, GPolyline.count - 2))
    --GPolyline.count;
}

void PolylinePop()
{
  if (GPolyline.count <= 0) return;
  // Repeats at the end collapse first so that the removal is visible: A B C C becomes A B C and
  // then A B.
  PolylineDropRepeats();
  --GPolyline.count;
}

bool PolylineThin()
{
  bool removed = false;
  // After a removal the next triple starts at the end of the shortened one.
  for (int32_t i = 0; i + 2 < GPolyline.count;)
  {
    const CanvasPoint &a = GPolyline.points[i], &b = GPolyline.points[i + 1], &c = GPolyline.points[i + 2];
    double cx = double(c.x) - a.x, cy = double(c.y) - a.y;
    // Cross product over chord is the distance of b from the line a-c. For a (0, 0), b (5, 1) and
    // c (10, 0) that is 10 / 10 = 1, under the limit of 2, so b goes.
    double cross = std::fabs(cx * (double(b.y) - a.y) - cy * (double(b.x) - a.x));
    double chord = std::sqrt(cx * cx + cy * cy);
    // A zero chord: the distance is that from the shared end point.
    double dist = chord > 0 ? cross / chord : std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (dist < 2)
    {
      Remove(i + 1);
      removed = true;
      // Either way the next triple starts at c. A pass therefore never removes two neighbours, and
      // the first and last points always stay.
      i += 1;
    }
    else i += 2;
  }
  return removed;
}

void DrawPolyline(ICanvas &canvas, bool outline)
{
  if (GPolyline.count == 0) return;
  if (outline)
  {
    CanvasBrush oldBrush = canvas.SelectBrush({CanvasBrush::Null, 0});
    CanvasPen oldPen = canvas.SelectPen(PolylinePen);
    canvas.Polyline(GPolyline.points, GPolyline.count);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
  }
  else
  {
    // The closed shape is filled with black and has no border, giving the pixel value 0 that
    // ProxyMaskRegion accepts.
    CanvasBrush oldBrush = canvas.SelectBrush({CanvasBrush::Solid, 0});
    CanvasPen oldPen = canvas.SelectPen({CanvasPen::Null, 1, 0});
    canvas.Polygon(GPolyline.points, GPolyline.count);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
  }
}

void DrawStrip(ICanvas &canvas)
{
  if (GPolyline.count < 3)
  {
    DrawPolyline(canvas, true);
    return;
  }
  // Outlines in the red pen, the model showing through.
  CanvasBrush oldBrush = canvas.SelectBrush({CanvasBrush::Null, 0});
  CanvasPen oldPen = canvas.SelectPen(PolylinePen);
  CanvasPoint tri[3] = {GPolyline.points[0], GPolyline.points[1], {}};
  for (int32_t i = 2; i < GPolyline.count; ++i)
  {
    tri[2] = GPolyline.points[i];
    canvas.Polygon(tri, 3);
    // The new point replaces the older of the two kept ones, in turn slot 0 and slot 1: after (0,
    // 1, 2) come (2, 1, 3) and (2, 3, 4).
    tri[i % 2] = GPolyline.points[i];
  }
  canvas.SelectPen(oldPen);
  canvas.SelectBrush(oldBrush);
}

void DrawFan(ICanvas &canvas)
{
  if (GPolyline.count < 3)
  {
    DrawPolyline(canvas, true);
    return;
  }
  CanvasBrush oldBrush = canvas.SelectBrush({CanvasBrush::Null, 0});
  CanvasPen oldPen = canvas.SelectPen(PolylinePen);
  for (int32_t i = 2; i < GPolyline.count; ++i)
  {
    // Every triangle starts at the first point: five points give (0, 1, 2), (0, 2, 3) and (0, 3,
    // 4).
    CanvasPoint tri[3] = {GPolyline.points[0], GPolyline.points[i - 1], GPolyline.points[i]};
    canvas.Polygon(tri, 3);
  }
  canvas.SelectPen(oldPen);
  canvas.SelectBrush(oldBrush);
}
