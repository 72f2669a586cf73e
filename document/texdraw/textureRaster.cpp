// The scan-line rasteriser of background images.
#include "document/texdraw/textureRaster.hpp"

#include "formats/lineStepper.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One side of the quadrilateral at one scan line: its column relative to the bounding box and the
// texture coordinates there. An x of -1 means no entry; DrawMappingTexture clamps real columns to
// 0 or more, so the two cannot be confused.
struct EdgeEntry
{
  int32_t x = -1, u = 0, v = 0;
};

struct EdgeRow
{
  EdgeEntry left, right;

  // Keeps the smaller x on the left whichever side arrives first, so the edges can be walked in
  // corner order. The four edges form a closed loop and each covers a half-open range of rows, so
  // a row that has a left entry has a right one too.
  void Add(const EdgeEntry &entry)
  {
    if (left.x < 0) left = entry;
    else if (entry.x < left.x) right = left, left = entry;
    else right = entry;
  }
};

// The line stepper's walk of a texture coordinate along a row, giving the coordinate
// wrapped into the image (a true modulo) without a division per texel: the same values as
// LineStepper followed by the modulo.
class WrappedStepper
{
public:
  // The size must be above 0, because Wrap divides by it; DrawMappingTexture has already turned
  // away images without an extent.
  void Init(int32_t end, int32_t start, int32_t steps, int32_t size)
  {
    int64_t last = end != start ? int64_t(end) - 1 : end;
    int64_t difference = last - start;
    _delta = difference < 0 ? -difference : difference;
    _direction = difference > 0 ? 1 : difference < 0 ? -1 : 0;
    _steps = steps;
    _accumulator = 0;
    _size = size;
    _wrapped = Wrap(start);
  }
  // Returns the current value and then advances, so the first call gives the wrapped start. From 0
  // to 8 in 4 steps, the delta is 7 and the values are 0, 0, 2, 4. With no steps the start is
  // returned, which also avoids a division by zero.
  int32_t Step()
  {
    int32_t value = int32_t(_wrapped);
    if (_steps <= 0) return value;
    _accumulator += _delta;
    if (_accumulator > _delta)
    {
      // Up to one texel per pixel the walk moves by one at a time.
      int64_t moves = _delta <= _steps ? 1 : (_accumulator - _delta + _steps - 1) / _steps;
      // Brings the accumulator back to at most _delta, which the next call relies on when it
      // counts its moves.
      _accumulator -= moves * _steps;
      int64_t next = _wrapped + moves * _direction;
      // The modulo is paid for only when the walk leaves the image.
      _wrapped = next >= 0 && next < _size ? next : Wrap(next);
    }
    return value;
  }

private:
  int64_t Wrap(int64_t value) const
  {
    // C++ remainders take the sign of the dividend: with a size of 8, -3 gives -3 and is lifted to
    // 5.
    int64_t wrapped = value % _size;
    return wrapped < 0 ? wrapped + _size : wrapped;
  }

  int64_t _accumulator = 0, _delta = 0, _wrapped = 0;
  int64_t _steps = 0, _direction = 0, _size = 1;
};

// Corners beyond this many pixels are not drawn: no bounding box this large fits any
// render memory, and the arithmetic below stays inside 32 bits.
constexpr float CornerLimit = 1e8f;
} // namespace

bool TextureFitsRenderMemory(int64_t width, int64_t height, int32_t renderMemoryKB)
{
  // The terms are added, not multiplied: one row buffer of 3 bytes a pixel serves the whole
  // drawing, and each scan line costs one EdgeRow of six 32-bit integers. At 1 KB, 200 x 17 needs
  // 1008 bytes and fits, while 200 x 18 needs 1032 and does not.
  return 3 * width + 24 * height <= int64_t(renderMemoryKB) * 1024;
}

uint32_t TexelDrawColour(uint32_t argb, bool showTransparent, bool grey)
{
  uint32_t colour = argb & 0xFFFFFF;
  if (showTransparent && (argb >> 24) == 0) colour = 0xFF00FF;
  // The mask drops the bit that the shift carries into the neighbouring channel. Grey comes after
  // the magenta, so a transparent texel ends up as 0xFF80FF.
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
    // The comparisons are negated so that a NaN corner is refused as well.
    if (!(std::fabs(x) < CornerLimit) || !(std::fabs(y) < CornerLimit)) return TextureDrawResult::NotDrawn;
    cx[i] = int32_t(std::floor(x + 0.5f)), cy[i] = int32_t(std::floor(y + 0.5f));
  }
  int32_t minX = *std::min_element(cx, cx + 4), minY = *std::min_element(cy, cy + 4);
  int32_t width = *std::max_element(cx, cx + 4) - minX + 1, height = *std::max_element(cy, cy + 4) - minY + 1;

  if (!TextureFitsRenderMemory(width, height, options.renderMemoryKB))
  {
    // The user is told once per mapping; the flag is cleared as soon as a drawing fits again, so a
    // later overflow is reported anew.
    if (mapping._tooLargeShown || mapping._fast) return TextureDrawResult::TooLarge;
    mapping._tooLargeShown = true;
    return TextureDrawResult::TooLargeTellUser;
  }
  mapping._tooLargeShown = false;

  std::vector<EdgeRow> rows(static_cast<size_t>(height));
  for (int i = 0; i < 4; ++i)
  {
    int a = i, b = (i + 1) & 3;
    // Edges are walked downwards. The row of the lower corner is left to the next edge, so a
    // shared corner is not entered twice, and horizontal edges add nothing.
    if (cy[b] < cy[a]) std::swap(a, b);
    int32_t steps = cy[b] - cy[a];
    if (steps <= 0) continue;
    LineStepper sx, su, sv;
    sx.Init(cx[b] - minX, cx[a] - minX, steps);
    su.Init(mapping._u[b], mapping._u[a], steps);
    sv.Init(mapping._v[b], mapping._v[a], steps);
    for (int32_t r = cy[a] - minY, end = cy[b] - minY; r < end; ++r)
    {
      EdgeEntry entry;
      entry.x = std::max(sx.Step(), 0);
      entry.u = su.Step(), entry.v = sv.Step();
      rows[size_t(r)].Add(entry);
    }
  }

  int32_t stepX = 1, stepY = 1;
  if (options.fastTextures || mapping._fast)
  {
    // Fast drawing takes coarser samples once the box outgrows the image by about a sixth: an
    // image 60 wide drawn 300 wide gives 300 / 70 + 1 = 5 device pixels per sample.
    stepX = width / std::max(image->width * 7 / 6, 1) + 1;
    stepY = height / std::max(image->height * 7 / 6, 1) + 1;
  }
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  target.GetClipBox(clipLeft, clipTop, clipRight, clipBottom);
  // The spare 4 bytes cover the padding of a 24-bit bitmap row to a multiple of four.
  std::vector<uint8_t> buffer(size_t(width) * 3 + 4);
  // Without show transparent and grey a texel's colour is its low three bytes.
  const bool plain = !mapping._showTransparent && !mapping._gray;
  // Images of 3 bytes a pixel carry no alpha, so it is forced to opaque; otherwise show
  // transparent could paint them magenta.
  const uint32_t opaque = image->BytesPerPixel() == 3 ? 0xFF000000u : 0;
  for (int32_t r = 0; r < height; r += stepY)
  {
    const EdgeRow &row = rows[size_t(r)];
    if (row.left.x < 0) continue;
    int32_t screenY = minY + r;
    if (screenY < clipTop || screenY >= clipBottom) continue;
    int32_t full = row.right.x - row.left.x;
    int32_t x = minX + row.left.x, span = full, cut = 0;
    // The right cut comes first, while x is still the unclipped start. With x = -20, span 100 and
    // a clip of 0 to 50, the span becomes 70, then cut is 20 and the span 50.
    if (x + span > clipRight) span = clipRight - x;
    if (x < clipLeft) cut = clipLeft - x, x = clipLeft, span -= cut;
    if (span <= 0) continue;
    // Sampling covers the unclipped row, so the image does not shift or rescale when the clip box
    // changes.
    int32_t samples = full / stepX;
    WrappedStepper su, sv;
    su.Init(row.right.u, row.left.u, samples, image->width);
    sv.Init(row.right.v, row.left.v, samples, image->height);
    const uint32_t *pixels = image->pixels.data();
    // This is the image's row length and hides the box width declared above.
    const size_t width = size_t(image->width);
    uint8_t *out = buffer.data();
    if (plain)
      for (int32_t k = 0; k < samples; ++k, out += 3)
      {
        int32_t column = su.Step();
        uint32_t colour = pixels[size_t(sv.Step()) * width + size_t(column)];
        out[0] = uint8_t(colour), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour >> 16);
      }
    else
      for (int32_t k = 0; k < samples; ++k, out += 3)
      {
        int32_t column = su.Step();
        uint32_t texel = pixels[size_t(sv.Step()) * width + size_t(column)] | opaque;
        uint32_t colour = TexelDrawColour(texel, mapping._showTransparent, mapping._gray);
        out[0] = uint8_t(colour), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour >> 16);
      }
    target.PutRow(TextureRow{x, screenY, span, stepY, cut / stepX, span / stepX, full, buffer.data()});
  }
  return TextureDrawResult::Drawn;
}
