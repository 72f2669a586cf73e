// What the UV editor view paints, without the painting: the tiles of the repeated
// background over a clip rectangle, each tile's source rectangle in the bitmap, the
// stretch mode, which polygons touch the clip rectangle, and the default picture.
#pragma once

#include "tools/uv/uvView.hpp"

#include <cstdint>
#include <vector>

// One tile's part inside the clip rectangle and the bitmap pixels it shows.
struct UVTilePart
{
  // The tile's origin in the window.
  int32_t tileX = 0, tileY = 0;
  // The tile cut to the clip rectangle (window pixels) and its source (bitmap pixels: left
  // and top by floor, right and bottom by ceil).
  UVRect dest, source;
};

// The tiles over the clip rectangle by rows: tile origins are (round(offU Wz) + i Wz,
// round(offV Hz) + j Hz), starting at the largest origin not right of clip.left and not below
// clip.top. Empty when Wz or Hz is 0.
std::vector<std::vector<UVTilePart>> UVTileRows(const UVViewState &view, const UVRect &clip);

// HALFTONE when the texture is enlarged both ways (W / Wz < 1 and H / Hz < 1).
bool UVUseHalftone(const UVViewState &view);

// Whether the segment touches the rectangle: an end inside it, or a crossing of a side.
bool UVEdgeTouches(const UVRect &rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Whether any edge of the record's polygon (window points, rounded) touches the rectangle.
bool UVPolygonTouches(const UVViewState &view, const UVFaceRecord &record, const UVRect &rect);

// The default background: 512 x 512, 256 nested one-pixel squares from grey 64 at the border
// to 191 in the middle; the grey of pixel (x, y).
constexpr int32_t UVDefaultPictureSize = 512;
inline uint8_t UVDefaultPictureGrey(int32_t x, int32_t y)
{
  int32_t k = x;
  if (y < k) k = y;
  if (511 - x < k) k = 511 - x;
  if (511 - y < k) k = 511 - y;
  return uint8_t(k / 2 + 64);
}
