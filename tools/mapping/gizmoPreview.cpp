// The gizmo mapping preview's maths.
#include "tools/mapping/gizmoPreview.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// Converts between texture coordinates and window pixels, finds which part of the mapping
// rectangle lies under the mouse, and turns mouse moves into new bounds or a new view. Press has
// to come before Move: it fixes the region and the Alt mode that the following moves obey, and
// each move measures from the position left by the previous call. Regions are named after the from
// and to bounds rather than left and right, so a rectangle with reversed bounds can still be
// grabbed.
constexpr float NearPixels = 5;

bool Near(float a, float b) { return std::fabs(a - b) <= NearPixels; }
// Accepts the ends in either order and excludes both; with equal ends nothing lies between.
bool Between(float a, float b, float c) { return (b < c) ? (b < a && a < c) : (c < a && a < b); }
} // namespace

GizmoPreviewView GizmoPreviewView::Start(const GizmoBounds bounds, int32_t width, int32_t height)
{
  GizmoPreviewView view;
  // A size of at least 1 keeps ToUV from dividing by zero.
  view.width = width > 0 ? width : 1;
  view.height = height > 0 ? height : 1;
  view.centreU = (bounds[0] + bounds[1]) / 2;
  view.centreV = (bounds[2] + bounds[3]) / 2;
  float range = std::fabs(bounds[1] - bounds[0]);
  float zoom = 1.25f / range;
  // A range of 2 gives zoom 0.625, which puts the U bounds 250 pixels apart in a window 400 wide.
  // The finite test also catches a range so small that the division overflows.
  view.zoom = (range > 0 && std::isfinite(zoom)) ? zoom : 1.25f;
  return view;
}

void GizmoPreviewView::ToPixel(float u, float v, float &x, float &y) const
{
  // At zoom 1.25, centre 0.5 and width 400, u = 0.5 falls on pixel 200 and u = 1 on 325. ToUV
  // undoes exactly these steps, so the two must change together.
  x = width / 2.0f + (u - centreU) * zoom * width / 2.0f;
  y = height / 2.0f + (v - centreV) * zoom * height / 2.0f;
}

void GizmoPreviewView::ToUV(float x, float y, float &u, float &v) const
{
  u = centreU + (x - width / 2.0f) / (zoom * width / 2.0f);
  v = centreV + (y - height / 2.0f) / (zoom * height / 2.0f);
}

namespace
{
// Whole numbers in [low, high], kept within what an int64 holds.
GizmoSpan WholeIn(double low, double high)
{
  GizmoSpan span;
  constexpr double Limit = 9e15;
  // Also true when either end is not a number; the untouched span is then empty.
  if (!(low <= high)) return span;
  // The ends are rounded inwards: 0.3 to 2.7 gives 1 to 2.
  span.first = int64_t(std::ceil(std::fmax(low, -Limit)));
  span.last = int64_t(std::floor(std::fmin(high, Limit)));
  return span;
}

// The tiles from floor(min) to below ceil(max), within the shown [shownLow, shownHigh].
GizmoSpan Tiles(float a, float b, float shownLow, float shownHigh)
{
  // Bounds 0.2 and 2.5 give tiles 0 to 2. The 1 is taken off because tile i reaches to i + 1, so a
  // bound exactly on 3 does not touch tile 3.
  double low = std::floor(std::fmin(a, b)), high = std::ceil(std::fmax(a, b)) - 1;
  GizmoSpan all = WholeIn(low, high), shown = WholeIn(std::floor(double(shownLow)), std::ceil(double(shownHigh)) - 1);
  GizmoSpan span;
  // When the two ranges do not meet, first ends up above last, which counts as no tiles.
  span.first = std::max(all.first, shown.first);
  span.last = std::min(all.last, shown.last);
  return span;
}
} // namespace

void GizmoTiles(const GizmoPreviewView &view, const GizmoBounds bounds, GizmoSpan &u, GizmoSpan &v)
{
  float u0, v0, u1, v1;
  view.ToUV(0, 0, u0, v0);
  view.ToUV(float(view.width), float(view.height), u1, v1);
  u = Tiles(bounds[0], bounds[1], std::fmin(u0, u1), std::fmax(u0, u1));
  v = Tiles(bounds[2], bounds[3], std::fmin(v0, v1), std::fmax(v0, v1));
}

void GizmoGridLines(const GizmoPreviewView &view, GizmoSpan &u, GizmoSpan &v)
{
  float u0, v0, u1, v1;
  view.ToUV(0, 0, u0, v0);
  view.ToUV(float(view.width), float(view.height), u1, v1);
  u = WholeIn(std::fmin(u0, u1), std::fmax(u0, u1));
  v = WholeIn(std::fmin(v0, v1), std::fmax(v0, v1));
}

GizmoRegion GizmoRegionAt(float x, float y, float x0, float y0, float x1, float y1)
{
  // Once x is near the uFrom edge the answer is settled here, so uFrom wins when both vertical
  // edges are within reach. Corners are tested before edges because Between also accepts positions
  // close to a corner.
  if (Near(x, x0))
  {
    if (Near(y, y0)) return GizmoRegion::CornerUFromVFrom;
    if (Near(y, y1)) return GizmoRegion::CornerUFromVTo;
    return Between(y, y0, y1) ? GizmoRegion::EdgeUFrom : GizmoRegion::Outside;
  }
  if (Near(x, x1))
  {
    if (Near(y, y0)) return GizmoRegion::CornerUToVFrom;
    if (Near(y, y1)) return GizmoRegion::CornerUToVTo;
    return Between(y, y0, y1) ? GizmoRegion::EdgeUTo : GizmoRegion::Outside;
  }
  bool betweenX = Between(x, x0, x1);
  if (Near(y, y0) && betweenX) return GizmoRegion::EdgeVFrom;
  if (Near(y, y1) && betweenX) return GizmoRegion::EdgeVTo;
  return betweenX && Between(y, y0, y1) ? GizmoRegion::Inside : GizmoRegion::Outside;
}

GizmoCursor GizmoCursorOf(GizmoRegion region)
{
  switch (region)
  {
  case GizmoRegion::EdgeUFrom:
  case GizmoRegion::EdgeUTo: return GizmoCursor::SizeWestEast;
  case GizmoRegion::EdgeVFrom:
  case GizmoRegion::EdgeVTo: return GizmoCursor::SizeNorthSouth;
  case GizmoRegion::CornerUFromVFrom:
  case GizmoRegion::CornerUToVTo: return GizmoCursor::SizeNorthWestSouthEast;
  case GizmoRegion::CornerUFromVTo:
  case GizmoRegion::CornerUToVFrom: return GizmoCursor::SizeNorthEastSouthWest;
  case GizmoRegion::Inside: return GizmoCursor::SizeAll;
  default: return GizmoCursor::Cross;
  }
}

float GizmoSnap(float value)
{
  if (value - std::floor(value) < 0.05f) value = std::floor(value);
  // 1.97 becomes 2 here. A value already snapped down is whole, so this step leaves it alone.
  if (std::ceil(value) - value < 0.05f) value = std::ceil(value);
  return value;
}

void GizmoPreviewDrag::Press(const GizmoPreviewView &view, const GizmoBounds bounds, float x, float y, bool alt)
{
  _alt = alt;
  _lastX = x;
  _lastY = y;
  view.ToUV(x, y, _pressU, _pressV);
  float x0, y0, x1, y1;
  view.ToPixel(bounds[0], bounds[2], x0, y0);
  view.ToPixel(bounds[1], bounds[3], x1, y1);
  // The region is found only at the press; a drag that later crosses another edge keeps hold of
  // the first one.
  _region = GizmoRegionAt(x, y, x0, y0, x1, y1);
}

bool GizmoPreviewDrag::Move(GizmoPreviewView &view, GizmoBounds bounds, float x, float y, bool bothButtons, bool ctrl)
{
  float dx = x - _lastX, dy = y - _lastY;
  float lastU, lastV;
  // The previous position is converted before it is overwritten below, and with the view as it is
  // now.
  view.ToUV(_lastX, _lastY, lastU, lastV);
  _lastX = x;
  _lastY = y;
  if (_alt)
  {
    // The exponential keeps the zoom positive and lets equal moves up and down cancel out: 10
    // pixels up multiply it by about 1.105.
    if (bothButtons) view.zoom *= std::exp(-dy * 0.01f);
    else
    {
      view.centreU -= dx / (view.zoom * 100);
      view.centreV -= dy / (view.zoom * 100);
    }
    return false;
  }
  float u, v;
  view.ToUV(x, y, u, v);
  switch (_region)
  {
  // Both ends shift by the same amount, so the rectangle keeps its size; this move is not snapped.
  case GizmoRegion::Inside:
    bounds[0] += u - lastU;
    bounds[1] += u - lastU;
    bounds[2] += v - lastV;
    bounds[3] += v - lastV;
    return true;
  case GizmoRegion::Outside:
    // Starts a new rectangle with its from corner at the press point. Dragging left or up
    // therefore gives reversed bounds.
    bounds[0] = _pressU;
    bounds[2] = _pressV;
    bounds[1] = u;
    bounds[3] = v;
    return true;
  default: break;
  }
  if (!ctrl)
  {
    u = GizmoSnap(u);
    v = GizmoSnap(v);
  }
  switch (_region)
  {
  case GizmoRegion::EdgeUFrom: bounds[0] = u; break;
  case GizmoRegion::EdgeUTo: bounds[1] = u; break;
  case GizmoRegion::EdgeVFrom: bounds[2] = v; break;
  case GizmoRegion::EdgeVTo: bounds[3] = v; break;
  case GizmoRegion::CornerUFromVFrom: bounds[0] = u, bounds[2] = v; break;
  case GizmoRegion::CornerUFromVTo: bounds[0] = u, bounds[3] = v; break;
  case GizmoRegion::CornerUToVFrom: bounds[1] = u, bounds[2] = v; break;
  case GizmoRegion::CornerUToVTo: bounds[1] = u, bounds[3] = v; break;
  default: break;
  }
  return true;
}
