// The background image rasteriser on a recording row target: against a per-pixel oracle
// built on screen-to-texture, the wrap of negative texture coordinates, transparent
// texels, the render memory limit and its message, fast mode, clipping.
#include "document/texdraw/textureRaster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// A frame of device pixels that rows are stretched into as StretchDIBits does (nearest
// source column); unset pixels are -1.
class FrameTarget : public ITextureRowTarget
{
public:
  FrameTarget(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), -1) {}
  void GetClipBox(int32_t &left, int32_t &top, int32_t &right, int32_t &bottom) const override
  {
    left = clipLeft, top = clipTop, right = clipRight, bottom = clipBottom;
  }
  void PutRow(const TextureRow &row) override
  {
    ++rowsPut;
    for (int32_t dy = 0; dy < row.height; ++dy)
      for (int32_t dx = 0; dx < row.width; ++dx)
      {
        int32_t x = row.x + dx, y = row.y + dy;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        int32_t source = row.sourceX + int32_t(int64_t(dx) * row.sourceWidth / row.width);
        const uint8_t *p = row.bgr + 3 * source;
        pixels[size_t(y) * size_t(width) + size_t(x)] = p[0] | p[1] << 8 | p[2] << 16;
      }
  }
  int32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

  int32_t width, height;
  int32_t clipLeft = -100000, clipTop = -100000, clipRight = 100000, clipBottom = 100000;
  std::vector<int32_t> pixels;
  int32_t rowsPut = 0;
};

// An opaque image whose texels tell their column (blue, green) and row (red).
std::unique_ptr<TexImage> CoordinateImage(int32_t w, int32_t h)
{
  auto image = std::make_unique<TexImage>();
  image->width = w, image->height = h;
  image->pixels.resize(size_t(w) * size_t(h));
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) image->pixels[size_t(r) * size_t(w) + size_t(c)] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(c);
  return image;
}

// A mapping of the image on the quadrilateral with those corners.
void Place(CTextureMapping &m, std::unique_ptr<TexImage> image, const float x[4], const float y[4])
{
  m.SetImage(std::move(image));
  for (int i = 0; i < 4; ++i) m.SetCorner(i, x[i], y[i]);
}

int32_t WrapDistance(int32_t a, int32_t b, int32_t size)
{
  int32_t d = std::abs(a - b) % size;
  return std::min(d, size - d);
}

struct Quad
{
  const char *name;
  float x[4], y[4];
};
} // namespace

TEST(TextureRaster, EveryDrawnPixelShowsTheTexelScreenToTextureGivesWithinOneOrRarelyTwo)
{
  const Quad quads[] = {
      {"axis-aligned", {10, 110, 110, 10}, {20, 20, 70, 70}},
      {"turned parallelogram", {40, 120, 90, 10}, {10, 40, 130, 100}},
      {"sheared", {5, 85, 125, 45}, {5, 5, 60, 60}},
      {"mirrored winding", {110, 10, 10, 110}, {20, 20, 70, 70}},
  };
  for (const Quad &quad : quads)
  {
    CTextureMapping m;
    // Texels larger than pixels, as background images are shown.
    Place(m, CoordinateImage(40, 20), quad.x, quad.y);
    FrameTarget frame(200, 200);
    ASSERT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::Drawn) << quad.name;
    int32_t drawn = 0, offByTwo = 0;
    for (int32_t y = 0; y < frame.height; ++y)
      for (int32_t x = 0; x < frame.width; ++x)
      {
        int32_t pixel = frame.At(x, y);
        if (pixel < 0) continue;
        ++drawn;
        // Some point of the pixel's square maps within one texel of what was drawn.
        int32_t column = pixel & 0xFFFF, row = pixel >> 16, best = 1000;
        for (float dx : {0.0f, -0.5f, 0.5f})
          for (float dy : {0.0f, -0.5f, 0.5f})
          {
            float u, v;
            ASSERT_TRUE(m.MapPoint(float(x) + dx, float(y) + dy, u, v));
            best = std::min(best, std::max(WrapDistance(column, int32_t(std::floor(u * 40)), 40),
                                           WrapDistance(row, int32_t(std::floor(v * 20)), 20)));
          }
        ASSERT_LE(best, 2) << quad.name << " at " << x << "," << y;
        offByTwo += best == 2;
      }
    // The edge and row steppers each end one value short of a rising end and one past a
    // falling one, so where both add up on a turned quadrilateral a pixel shows the texel
    // after the next (about 1.7 % of the pixels here, none on the others).
    EXPECT_LE(offByTwo * 40, drawn) << quad.name << ": " << offByTwo << " of " << drawn;
    EXPECT_GT(drawn, 3000) << quad.name;
  }
}

TEST(TextureRaster, OneRowPerScanLineAndNothingOutsideTheQuadrilateral)
{
  CTextureMapping m;
  const float x[4] = {10, 50, 50, 10}, y[4] = {10, 10, 30, 30};
  Place(m, CoordinateImage(16, 16), x, y);
  FrameTarget frame(64, 64);
  ASSERT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::Drawn);
  EXPECT_EQ(frame.rowsPut, 20) << "rows 10 to 29: the edges stop before the lower corner's row";
  for (int32_t yy = 0; yy < 64; ++yy)
    for (int32_t xx = 0; xx < 64; ++xx)
    {
      bool inside = xx >= 10 && xx < 50 && yy >= 10 && yy < 30;
      EXPECT_EQ(frame.At(xx, yy) >= 0, inside) << xx << "," << yy;
    }
}

TEST(TextureRaster, NegativeTextureCoordinatesWrapToTheLastTexel)
{
  for (int32_t size : {3, 16, 100})
  {
    auto image = CoordinateImage(size, size);
    TexImage &ref = *image;
    EXPECT_EQ(ref.Texel(-1, -1) & 0xFFFFFF, uint32_t(size - 1) << 16 | uint32_t(size - 1)) << size;
    EXPECT_EQ(ref.Texel(-size - 1, 2 * size) & 0xFFFFFF, uint32_t(size - 1)) << size;
  }
}

TEST(TextureRaster, TransparentTexelsShowTheCheckerOrMagentaAndGreyLightens)
{
  TexImage image;
  image.width = 16, image.height = 16;
  image.pixels.assign(256, 0x00FF0000u);
  BlendOverChecker(image);
  EXPECT_EQ(image.Texel(0, 0), 0x00707070u) << "grey 112 where bits 3 of row and column agree";
  EXPECT_EQ(image.Texel(8, 0), 0x00808080u) << "grey 128 where they differ";
  EXPECT_EQ(image.Texel(8, 8), 0x00707070u);
  EXPECT_EQ(TexelDrawColour(image.Texel(0, 0), false, false), 0x707070u);
  // An opaque texel keeps its colour but for the lowest step: (255 x 255 + 112) >> 8.
  TexImage opaque;
  opaque.width = opaque.height = 1;
  opaque.pixels.assign(1, 0xFFFFFF00u);
  BlendOverChecker(opaque);
  EXPECT_EQ(opaque.Texel(0, 0), 0xFFFEFE00u);
  EXPECT_EQ(TexelDrawColour(image.Texel(0, 0), true, false), 0xFF00FFu);
  EXPECT_EQ(TexelDrawColour(0x01707070u, true, false), 0x707070u);
  EXPECT_EQ(TexelDrawColour(0xFF000000u, false, true), 0x808080u);
  EXPECT_EQ(TexelDrawColour(0xFFFFFFFFu, false, true), 0xFFFFFFu);
}

TEST(TextureRaster, TheRenderMemoryLimitRefusesExactlyAboveItAndTellsOnce)
{
  // 3 x width + 24 x height against 1024 x 1024 bytes (never equal: 2^20 is not a
  // multiple of 3, so 1048575 is the largest that fits).
  EXPECT_TRUE(TextureFitsRenderMemory(349509, 2, 1024));
  EXPECT_FALSE(TextureFitsRenderMemory(349510, 2, 1024));
  EXPECT_TRUE(TextureFitsRenderMemory(1024, 1024, 1024));

  CTextureMapping m;
  const float x[4] = {0, 349508, 349508, 0}, y[4] = {0, 0, 1, 1};
  Place(m, CoordinateImage(4, 4), x, y);
  FrameTarget frame(8, 8);
  frame.clipRight = 8, frame.clipBottom = 8;
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::Drawn) << "a box of 349509 x 2 fits";
  m.SetCorner(1, 349509, 0);
  m.SetCorner(2, 349509, 1);
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::TooLargeTellUser);
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::TooLarge) << "the message is shown once";
  m.SetCorner(1, 40, 0);
  m.SetCorner(2, 40, 1);
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::Drawn);
  m._fast = true;
  m.SetCorner(1, 349509, 0);
  m.SetCorner(2, 349509, 1);
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::TooLarge) << "never while drawn fast";
  TextureDrawOptions bigger;
  bigger.renderMemoryKB = 2048;
  EXPECT_EQ(DrawMappingTexture(m, frame, bigger), TextureDrawResult::Drawn);
}

TEST(TextureRaster, FastModeSamplesAboutSevenSixthsOfTheImage)
{
  CTextureMapping m;
  const float x[4] = {0, 140, 140, 0}, y[4] = {0, 0, 140, 140};
  Place(m, CoordinateImage(12, 12), x, y);
  struct Rows : FrameTarget
  {
    using FrameTarget::FrameTarget;
    void PutRow(const TextureRow &row) override
    {
      heights.push_back(row.height);
      sources.push_back(row.sourceWidth);
      FrameTarget::PutRow(row);
    }
    std::vector<int32_t> heights, sources;
  } frame(160, 160);
  TextureDrawOptions fast;
  fast.fastTextures = true;
  ASSERT_EQ(DrawMappingTexture(m, frame, fast), TextureDrawResult::Drawn);
  // Box 141 x 141, 12 x 7 / 6 = 14: steps 141 / 14 + 1 = 11.
  ASSERT_EQ(frame.heights.size(), 13u);
  EXPECT_EQ(frame.heights[0], 11);
  EXPECT_EQ(frame.sources[0], 140 / 11);
  EXPECT_GE(frame.At(139, 139), 0) << "the stretched rows cover the quadrilateral";
}

TEST(TextureRaster, RowsAreClippedAndTheCutIsTakenFromTheSource)
{
  CTextureMapping m;
  const float x[4] = {0, 100, 100, 0}, y[4] = {0, 0, 10, 10};
  Place(m, CoordinateImage(100, 10), x, y);
  FrameTarget frame(100, 10);
  frame.clipLeft = 30, frame.clipRight = 60, frame.clipTop = 2, frame.clipBottom = 5;
  ASSERT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::Drawn);
  EXPECT_EQ(frame.rowsPut, 3);
  EXPECT_LT(frame.At(29, 3), 0);
  EXPECT_LT(frame.At(60, 3), 0);
  EXPECT_LE(std::abs((frame.At(30, 3) & 0xFFFF) - 30), 1) << "the column cut off starts the row";
  EXPECT_LE(std::abs((frame.At(59, 3) & 0xFFFF) - 59), 1);
}

TEST(TextureRaster, NothingIsDrawnWithoutPixels)
{
  CTextureMapping m;
  m.SetImageSize(64, 64);
  FrameTarget frame(8, 8);
  EXPECT_EQ(DrawMappingTexture(m, frame, {}), TextureDrawResult::NotDrawn);
  EXPECT_EQ(frame.rowsPut, 0);
}
