// The view's tiles, culling and stretch mode.
#include "tools/uv/uvPaint.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The largest origin o + i step not above limit.
int64_t FloorOrigin(int64_t origin, int64_t step, int64_t limit)
{
  int64_t i = (limit - origin) / step;
  // Integer division rounds towards zero, which is one step too high for a negative distance that
  // is not a multiple. With origin 100, step 64 and limit 0, -100 / 64 is -1 with remainder -36,
  // so i becomes -2 and the result -28.
  if ((limit - origin) % step < 0) --i;
  return origin + i * step;
}
} // namespace

std::vector<std::vector<UVTilePart>> UVTileRows(const UVViewState &view, const UVRect &clip)
{
  std::vector<std::vector<UVTilePart>> rows;
  int64_t wz = view.Wz(), hz = view.Hz();
  // A tile size of zero would divide by zero in FloorOrigin and keep the loops below from
  // advancing.
  if (wz <= 0 || hz <= 0 || clip.right <= clip.left || clip.bottom <= clip.top) return rows;
  int64_t ox = std::llround(double(view.offU * float(wz))), oy = std::llround(double(view.offV * float(hz)));
  int64_t firstX = FloorOrigin(ox, wz, clip.left), firstY = FloorOrigin(oy, hz, clip.top);
  double sx = double(view.texW) / double(wz), sy = double(view.texH) / double(hz);
  for (int64_t ty = firstY; ty < clip.bottom; ty += hz)
  {
    std::vector<UVTilePart> row;
    for (int64_t tx = firstX; tx < clip.right; tx += wz)
    {
      UVTilePart part;
      part.tileX = int32_t(tx);
      part.tileY = int32_t(ty);
      part.dest = {int32_t(std::max<int64_t>(tx, clip.left)), int32_t(std::max<int64_t>(ty, clip.top)),
                   int32_t(std::min<int64_t>(tx + wz, clip.right)), int32_t(std::min<int64_t>(ty + hz, clip.bottom))};
      // Rounding outwards keeps bitmap pixels that are only partly visible. At double size (sx =
      // 0.5), window offsets 3 to 8 in the tile take source pixels 1 to 4.
      part.source = {int32_t(std::floor(double(part.dest.left - tx) * sx)), int32_t(std::floor(double(part.dest.top - ty) * sy)),
                     int32_t(std::ceil(double(part.dest.right - tx) * sx)), int32_t(std::ceil(double(part.dest.bottom - ty) * sy))};
      row.push_back(part);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool UVUseHalftone(const UVViewState &view)
{
  return double(view.texW) / view.Wz() < 1 && double(view.texH) / view.Hz() < 1;
}

// Narrows the part t0..t1 of the segment lying within both axes' ranges; an empty part means a
// miss. For a 10 x 10 box at the origin, (-5, 5) to (15, 5) keeps 0.25 to 0.7 and touches.
bool UVEdgeTouches(const UVRect &r, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (r.Contains(x1, y1) || r.Contains(x2, y2)) return true;
  // Liang-Barsky against the closed box of R's pixels.
  double lo[2] = {double(r.left), double(r.top)}, hi[2] = {double(r.right - 1), double(r.bottom - 1)};
  if (hi[0] < lo[0] || hi[1] < lo[1]) return false;
  double p0[2] = {double(x1), double(y1)}, d[2] = {double(x2) - x1, double(y2) - y1};
  double t0 = 0, t1 = 1;
  for (int32_t a = 0; a < 2; ++a)
  {
    // A segment parallel to this axis's sides has no crossing to divide for; it is either between
    // them all along or outside.
    if (d[a] == 0)
    {
      if (p0[a] < lo[a] || p0[a] > hi[a]) return false;
      continue;
    }
    double ta = (lo[a] - p0[a]) / d[a], tb = (hi[a] - p0[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Looks at edges only, so a rectangle lying wholly inside the polygon gives false.
bool UVPolygonTouches(const UVViewState &view, const UVFaceRecord &record, const UVRect &rect)
{
  int32_t n = std::min(record.n, 4);
  int32_t x[4], y[4];
  for (int32_t k = 0; k < n; ++k) view.ToPixel({record.uv[k][0], record.uv[k][1]}, x[k], y[k]);
  for (int32_t k = 0; k < n; ++k)
  {
    int32_t j = (k + 1) % n;
    if (UVEdgeTouches(rect, x[k], y[k], x[j], y[j])) return true;
  }
  return false;
}
