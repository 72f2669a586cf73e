// The guide lines of a view: snapping, drawing and placing.
#include "tools/guideLines.hpp"

#include <cstdlib>

namespace
{
// The index of the position nearest to v (the lowest of equals) and its distance.
int32_t Nearest(const int32_t (&positions)[GuideLines::Count], int32_t v, int32_t &distance)
{
  // Starting from a real position means there is always an answer; how near it must be is left to
  // the caller.
  int32_t best = 0;
  distance = std::abs(positions[0] - v);
  for (int32_t i = 1; i < GuideLines::Count; ++i)
  {
    int32_t d = std::abs(positions[i] - v);
    if (d < distance)
      best = i, distance = d;
  }
  return best;
}
} // namespace

int32_t GuideLines::Snap(CanvasPoint &point, int32_t *horizontal, int32_t *vertical) const
{
  int32_t result = 0, distance = 0;
  int32_t v = Nearest(_x, point.x, distance);
  // The comparison is strict: with a line at 100 and a snap distance of 2, 99 and 101 snap but 98
  // and 102 stay. The two axes are tested independently, so a point near a crossing snaps to both
  // lines.
  if (distance < _snapDistance)
    point.x = _x[v], result |= Vertical;
  else
    v = -1;
  int32_t h = Nearest(_y, point.y, distance);
  if (distance < _snapDistance)
    point.y = _y[h], result |= Horizontal;
  else
    h = -1;
  if (horizontal)
    *horizontal = h;
  if (vertical)
    *vertical = v;
  return result;
}

void GuideLines::Draw(ICanvas &canvas, int32_t clipRight, int32_t clipBottom) const
{
  CanvasPen previous = canvas.SelectPen(_pen);
  for (int32_t i = 0; i < Count; ++i)
  {
    if (_y[i] != 0)
      canvas.Line(0, _y[i], clipRight, _y[i]);
    if (_x[i] != 0)
      canvas.Line(_x[i], 0, _x[i], clipBottom);
  }
  canvas.SelectPen(previous);
}

void GuideLines::Set(int32_t value, int32_t index, int32_t flags)
{
  if (index < 0 || index >= Count)
    return;
  // Clamped before the flags are read, so both axes store the same value when both bits are set,
  // and Draw needs to test only for 0.
  if (value < 0)
    value = 0;
  if (flags & Horizontal)
    _y[index] = value;
  if (flags & Vertical)
    _x[index] = value;
}

void GuideLines::CopyPositions(const GuideLines &other)
{
  // Snap depends on both the reach and the positions, so after the copy both records snap a point
  // alike.
  _snapDistance = other._snapDistance;
  for (int32_t i = 0; i < Count; ++i)
    _x[i] = other._x[i], _y[i] = other._y[i];
}
