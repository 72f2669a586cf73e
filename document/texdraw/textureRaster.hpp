// Drawing a background image: the textured quadrilateral of a CTextureMapping, scan line
// by scan line, into a target that takes one row of 24-bit pixels at a time (on Windows a
// StretchDIBits call per row, GdiTextureRowTarget). The edge table and the row buffer
// live only during one drawing.
#pragma once

#include "document/view/textureMapping.hpp"

#include <cstdint>

// One row of a drawing: the pixels (blue, green, red; the header of the row has rowWidth
// pixels) from sourceX, sourceWidth of them, stretched onto width x height device pixels
// from (x, y).
struct TextureRow
{
  int32_t x, y, width, height;
  int32_t sourceX, sourceWidth;
  int32_t rowWidth;
  const uint8_t *bgr;
};

class ITextureRowTarget
{
public:
  virtual ~ITextureRowTarget() = default;
  // The clip box in device pixels; right and bottom lie outside it.
  virtual void GetClipBox(int32_t &left, int32_t &top, int32_t &right, int32_t &bottom) const = 0;
  virtual void PutRow(const TextureRow &row) = 0;
};

struct TextureDrawOptions
{
  // Option 1021 "Texture render memory(KB)".
  int32_t renderMemoryKB = 1024;
  // Option 1036 "Fast Textures".
  bool fastTextures = false;
};

enum class TextureDrawResult
{
  Drawn,
  // No pixels, or corners that are not finite.
  NotDrawn,
  // Larger than the render memory allows; the message was shown before or the mapping is
  // drawn fast.
  TooLarge,
  // Larger than the render memory allows, and the caller shows "Background texture is
  // too large to display. " (string 260) now; the mapping remembers that it was shown.
  TooLargeTellUser,
};

// Whether a bounding box of width x height pixels fits the render memory: 3 bytes a column
// and 24 a row, at most renderMemoryKB x 1024 bytes.
bool TextureFitsRenderMemory(int64_t width, int64_t height, int32_t renderMemoryKB);

// The colour a texel is drawn with (0xRRGGBB): with show transparent a texel of alpha 0 is
// magenta; with grey each channel c becomes (c >> 1) | 0x80.
uint32_t TexelDrawColour(uint32_t argb, bool showTransparent, bool grey);

// Draws the mapping's committed corners (a pending drag is not shown) with its image.
TextureDrawResult DrawMappingTexture(CTextureMapping &mapping, ITextureRowTarget &target,
                                     const TextureDrawOptions &options);
