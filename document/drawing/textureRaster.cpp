// The scan-line rasteriser of background images.
#include "document/drawing/textureRaster.hpp"

#include "formats/lineStepper.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Draws an image stretched over a four-cornered shape, one screen row at a time.
// DrawMappingTexture rounds the corners to pixels, enters the edges into one EdgeRow per row, then
// steps the texture coordinates from the row's left entry to its right one and hands the coloured
// samples to the target. All edges must be entered before a row is read, because its two ends come
// from different edges. The memory limit is checked before the row table is allocated.
struct EdgeEntry
{
  // x counts from the left border of the bounding box, so a real entry is 0 or more and -1 marks
  // an empty one.
  int32_t x = -1, u = 0, v = 0;
};

struct EdgeRow
{
  EdgeEntry left, right;

  // Keeps the two entries in order whichever edge comes first: x 12 followed by 5 leaves 5 on the
  // left and 12 on the right.
  void Add(const EdgeEntry &entry)
  {
    if (left.x < 0) left = entry;
    else if (entry.x < left.x) right = left, left = entry;
    else right = entry;
  }
};

// Corners beyond this many pixels are not drawn: no bounding box this large fits any
// render memory, and the arithmetic below stays inside 32 bits.
constexpr float CornerLimit = 1e8f;
} // namespace

bool TextureFitsRenderMemory(int64_t width, int64_t height, int32_t renderMemoryKB)
{
  // Three bytes for each pixel of one row buffer and 24 for each EdgeRow. A 1000 by 1000 box needs
  // 27000 bytes, which fits 27 KB but not 26.
  return 3 * width + 24 * height <= int64_t(renderMemoryKB) * 1024;
}

uint32_t TexelDrawColour(uint32_t argb, bool showTransparent, bool grey)
{
  uint32_t colour = argb & 0xFFFFFF;
  if (showTransparent && (argb >> 24) == 0) colour = 0xFF00FF;
  // Halves each channel and lifts it into the upper half; the mask drops the bit shifted in from
  // the neighbouring channel. 0xFF00FF becomes 0xFF80FF.
  if (grey) colour = ((colour >> 1) & 0x7F7F7F) | 0x808080;
  return colour;
}

TextureDrawResult DrawMappingTexture(CTextureMapping &mapping, ITextureRowTarget &target,
                                     const TextureDrawOptions &options)
{
  const TexImage *image = mapping._image.get();
  if (!image || image->width <= 0 || image->height <= 0) return TextureDrawResult::NotDrawn;
  int32_t cx[4], cy[4];
  for (int i = 0; i < 4; ++i)
  {
    float x = mapping._corners[i].x, y = mapping._corners[i].y;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(std::fabs(x) < CornerLimit) || !(std::fabs(y) < CornerLimit)) return TextureDrawResult::NotDrawn;
    cx[i] = int32_t(std::floor(x + 0.5f)), cy[i] = int32_t(std::floor(y + 0.5f));
  }
  int32_t minX = *std::min_element(cx, cx + 4), minY = *std::min_element(cy, cy + 4);
  int32_t width = *std::max_element(cx, cx + 4) - minX + 1, height = *std::max_element(cy, cy + 4) - minY + 1;

  if (!TextureFitsRenderMemory(width, height, options.renderMemoryKB))
  {
    // The user is told once; later calls stay quiet until the texture has fitted again. Fast mode
    // leaves the flag alone and never tells.
    if (mapping._tooLargeShown || mapping._fast) return TextureDrawResult::TooLarge;
    mapping._tooLargeShown = true;
    return TextureDrawResult::TooLargeTellUser;
  }
  mapping._tooLargeShown = false;

  std::vector<EdgeRow> rows(static_cast<size_t>(height));
  for (int i = 0; i < 4; ++i)
  {
    int a = i, b = (i + 1) & 3;
    // Edges are walked downwards, so the end with the smaller y comes first.
    if (cy[b] < cy[a]) std::swap(a, b);
    int32_t steps = cy[b] - cy[a];
    if (steps <= 0) continue;
    LineStepper sx, su, sv;
    sx.Init(cx[b] - minX, cx[a] - minX, steps);
    su.Init(mapping._u[b], mapping._u[a], steps);
    sv.Init(mapping._v[b], mapping._v[a], steps);
    // The bottom row is left out, so a corner between two descending edges is entered once: an
    // edge from row 2 to row 5 fills rows 2, 3 and 4.
    for (int32_t r = cy[a] - minY, end = cy[b] - minY; r < end; ++r)
    {
      EdgeEntry entry;
      // A negative x would look like an empty entry to EdgeRow::Add.
      entry.x = std::max(sx.Step(), 0);
      entry.u = su.Step(), entry.v = sv.Step();
      rows[size_t(r)].Add(entry);
    }
  }

  int32_t stepX = 1, stepY = 1;
  if (options.fastTextures || mapping._fast)
  {
    // Takes fewer samples when the shape is much wider than the image: 300 pixels for an image 60
    // wide give 300 / 70 + 1 = 5 pixels per sample.
    stepX = width / std::max(image->width * 7 / 6, 1) + 1;
    stepY = height / std::max(image->height * 7 / 6, 1) + 1;
  }
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  target.GetClipBox(clipLeft, clipTop, clipRight, clipBottom);
  std::vector<uint8_t> buffer(size_t(width) * 3 + 4);
  for (int32_t r = 0; r < height; r += stepY)
  {
    const EdgeRow &row = rows[size_t(r)];
    if (row.left.x < 0) continue;
    int32_t screenY = minY + r;
    if (screenY < clipTop || screenY >= clipBottom) continue;
    int32_t full = row.right.x - row.left.x;
    int32_t x = minX + row.left.x, span = full, cut = 0;
    if (x + span > clipRight) span = clipRight - x;
    // A row from -20 with 100 pixels and a clip box from 0 to 50 is first shortened to 70 on the
    // right, then loses 20 on the left, leaving 50 pixels at x 0.
    if (x < clipLeft) cut = clipLeft - x, x = clipLeft, span -= cut;
    if (span <= 0) continue;
    // Samples cover the unclipped row, so the image does not shift when part of it is clipped; the
    // target gets the cut as a sample offset.
    int32_t samples = full / stepX;
    LineStepper su, sv;
    su.Init(row.right.u, row.left.u, samples);
    sv.Init(row.right.v, row.left.v, samples);
    uint8_t *out = buffer.data();
    for (int32_t k = 0; k < samples; ++k, out += 3)
    {
      uint32_t colour = TexelDrawColour(image->Texel(su.Step(), sv.Step()), mapping._showTransparent, mapping._gray);
      out[0] = uint8_t(colour), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour >> 16);
    }
    target.PutRow(TextureRow{x, screenY, span, stepY, cut / stepX, span / stepX, full, buffer.data()});
  }
  return TextureDrawResult::Drawn;
}
