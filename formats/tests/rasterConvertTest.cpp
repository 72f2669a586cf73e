// Making pictures, converting them between formats and showing them as bitmaps.
#include "fixtureBytes.hpp"
#include "formats/rasterConvert.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A picture whose pixel (x, y) is the value of the function, stored little-endian.
template <typename F>
RasterPtr Make(int32_t width, int32_t height, const char *format, int32_t bytes, F value, int32_t palette = 0)
{
  // Alignment 1 leaves no padding, so the pitch is exactly width * bytes. The caller must pass the
  // byte count that belongs to the format, since nothing here compares the two.
  RasterPtr picture(CreateRaster(width, height, format, 1, palette));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
    {
      uint32_t v = value(x, y);
      // On a little-endian machine the lowest bytes of v are the ones copied, so a 3-byte pixel
      // 0x00RRGGBB is laid down as BB, GG, RR and the top byte is dropped.
      std::memcpy(picture->Pixels() + size_t(y) * picture->pitch + size_t(x) * bytes, &v, size_t(bytes));
    }
  return picture;
}

// Reads back what Make stored. Starting from 0 matters for pixels under 4 bytes: the bytes not
// copied stay 0, so an RGB888 pixel compares directly with 0x00RRGGBB.
uint32_t PixelAt(const Raster &picture, int32_t x, int32_t y, int32_t bytes)
{
  uint32_t v = 0;
  std::memcpy(&v, picture.Pixels() + size_t(y) * picture.pitch + size_t(x) * bytes, size_t(bytes));
  return v;
}

TEST(CreateRaster, FillsTheHeaderAndAlignsRows)
{
  struct Case
  {
    // Three pixels of 3 bytes make 9, rounded up to 12 for alignment 4; alignments 1, 0 and -2 all
    // leave 9. Four pixels make 12, which alignment 8 raises to 16. A width of 0 is accepted and
    // gives a pitch of 0.
    int32_t width, alignment, pitch;
  } cases[] = {{3, 4, 12}, {3, 1, 9}, {3, 0, 9}, {3, -2, 9}, {4, 8, 16}, {0, 4, 0}};
  for (const Case &c : cases)
  {
    RasterPtr picture(CreateRaster(c.width, 5, "RGB888", c.alignment, 768));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pitch, c.pitch) << c.width << " aligned to " << c.alignment;
    EXPECT_EQ(picture->size, c.pitch * 5);
    EXPECT_EQ(picture->offset, 32 + 6);
    EXPECT_EQ(picture->paletteSize, 768);
    EXPECT_EQ(picture->mipCount, 0);
    EXPECT_EQ(picture->tag, -1);
    EXPECT_STREQ(picture->Format(), "RGB888");
  }
  EXPECT_FALSE(RasterPtr(CreateRaster(4, 4, "RGB88", 1, 0)));
  EXPECT_FALSE(RasterPtr(CreateRaster(-1, 4, "I8", 1, 0)));
  EXPECT_FALSE(RasterPtr(CreateRaster(4, 4, "I8", 1, -1)));
  // 65536 * 65536 * 4 is 2^34 bytes, more than a 32-bit size can count, so the request must be
  // refused and not wrap round to a small allocation.
  EXPECT_FALSE(RasterPtr(CreateRaster(65536, 65536, "ARGB8888", 1, 0)));
}

TEST(CreateRaster, SumsTheMipChain)
{
  // A count of 0 leaves the number of levels to the function: 256, 128 and so on down to 1 makes
  // 9.
  RasterPtr square(CreateRasterMips(256, 256, "ARGB8888", 0, 0));
  ASSERT_TRUE(square);
  EXPECT_EQ(square->mipCount, 9);
  int32_t expected = 0;
  // Each level has a quarter of the bytes of the one before, from 262144 down to 4, which adds up
  // to 349524. The pitch checked below is that of the largest level alone.
  for (int32_t i = 0, level = 256 * 256 * 4; i < 9; ++i, level /= 4) expected += level;
  EXPECT_EQ(square->size, expected);
  EXPECT_EQ(square->pitch, 1024);
  // 6 x 4 halves once evenly; a larger count asked for is kept.
  EXPECT_EQ(RasterPtr(CreateRasterMips(6, 4, "I8", 1, 0))->mipCount, 2);
  EXPECT_EQ(RasterPtr(CreateRasterMips(6, 4, "I8", 5, 0))->mipCount, 5);
}

TEST(ConvertRaster, TakesEveryFactorthPixelWithoutAveraging)
{
  // Each pixel holds its own position, x in the second byte and y in the lowest, so the output
  // shows which source pixel was taken. Both stay below 256, so neither spills into the other.
  RasterPtr source = Make(100, 100, "RGB888", 3, [](int32_t x, int32_t y) { return uint32_t(x << 8 | y); });
  source->tag = 42;
  RasterPtr out(ConvertRaster(source.get(), "ARGB8888", 3));
  ASSERT_TRUE(out);
  // 100 / 3 rounds down to 33. The last column taken is 32 * 3 = 96, and source column 99 is left
  // out.
  EXPECT_EQ(out->width, 33);
  EXPECT_EQ(out->height, 33);
  EXPECT_EQ(out->pitch, 33 * 4);
  EXPECT_EQ(out->tag, 42);
  // Output pixel (5, 8) must be source pixel (15, 24) exactly; an average over the 3 x 3 block
  // would give (16, 25). The alpha the source lacks is filled with 0xFF.
  for (int32_t y = 0; y < 33; y += 8)
    for (int32_t x = 0; x < 33; x += 5) EXPECT_EQ(PixelAt(*out, x, y, 4), 0xFF000000u | uint32_t(3 * x << 8 | 3 * y));
  EXPECT_FALSE(RasterPtr(ConvertRaster(source.get(), "ARGB8888", 0)));
  EXPECT_FALSE(RasterPtr(ConvertRaster(source.get(), "P8|BGR888", 1)));
  EXPECT_FALSE(RasterPtr(ConvertRaster(source.get(), "ARGB88", 1)));
}

TEST(ConvertRaster, ConvertsPalettesWhenBothSidesHaveOne)
{
  // The indices run from 0 to 7, and pixel (1, 1) holds index 1 + 4 * 1 = 5, the entry examined
  // below.
  RasterPtr source = Make(4, 2, "P8|BGR888", 1, [](int32_t x, int32_t y) { return uint32_t(x + 4 * y); }, 768);
  for (int32_t i = 0; i < 256; ++i)
  {
    uint8_t *entry = source->Palette() + 3 * i;
    entry[0] = uint8_t(i);        // red
    entry[1] = uint8_t(255 - i);  // green
    entry[2] = 7;                 // blue
  }
  RasterPtr out(ConvertRaster(source.get(), "P8|?RGB8888", 1));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->paletteSize, 1024);
  // Only the 256 entries change, from 3 to 4 bytes each; the indices must come through byte for
  // byte.
  EXPECT_EQ(RowBytes(*out, 1), RowBytes(*source, 1));
  uint32_t entry5;
  std::memcpy(&entry5, out->Palette() + 4 * 5, 4);
  // Entry 5 was red 5, green 250 and blue 7. Red moves from the lowest byte to the third, and the
  // missing alpha becomes 0xFF.
  EXPECT_EQ(entry5, 0xFF05FA07u);
  // The destination must name its entry format; expanding through the palette needs none.
  EXPECT_FALSE(RasterPtr(ConvertRaster(source.get(), "P8", 1)));
  RasterPtr expanded(ConvertRaster(source.get(), "RGB888", 1));
  ASSERT_TRUE(expanded);
  EXPECT_EQ(PixelAt(*expanded, 1, 1, 3), 0x05FA07u);
}

TEST(ConvertRaster, RefusesAPictureWhoseRowsDoNotFit)
{
  RasterPtr source(CreateRaster(4, 4, "RGB888", 1, 0));
  source->pitch = 11;  // narrower than four pixels
  EXPECT_FALSE(RasterPtr(ConvertRaster(source.get(), "RGB888", 1)));
  EXPECT_FALSE(RasterPtr(ConvertRaster(nullptr, "RGB888", 1)));
}

// The members add up to 40 bytes with no padding between them, matching the header that starts a
// Windows bitmap block, so it can be filled by a plain copy.
struct DibHeader
{
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bits;
  uint32_t compression, rest[5];
};

DibHeader HeaderOf(const uint8_t *block)
{
  DibHeader h;
  std::memcpy(&h, block, sizeof(h));
  return h;
}

TEST(RasterToDIB, ScalesToTheLimitByAWholeFactor)
{
  RasterPtr source = Make(100, 50, "RGB888", 3, [](int32_t x, int32_t y) { return uint32_t(x << 8 | y); });
  // The block is no Raster. The cast only lets RasterPtr own and release it, so it must be read
  // through the byte pointer and never through Raster's members.
  RasterPtr bitmap(reinterpret_cast<Raster *>(RasterToDIB(source.get(), true, 40, 40)));
  ASSERT_TRUE(bitmap);
  const auto *block = reinterpret_cast<const uint8_t *>(bitmap.get());
  DibHeader h = HeaderOf(block);
  EXPECT_EQ(h.size, 40u);
  // Factor 2 would leave 50 columns, over the limit of 40, so the factor is 3. Sizes round up
  // here, unlike in ConvertRaster: 100 / 3 gives 34 and 50 / 3 gives 17, whose last column and row
  // come from source column 99 and row 48.
  EXPECT_EQ(h.width, 34);
  EXPECT_EQ(h.height, 17);
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bits, 24);  // no alpha in the picture
  EXPECT_EQ(h.compression, 0u);
  for (uint32_t r : h.rest) EXPECT_EQ(r, 0u);
  // Rows of 102 bytes padded to 104, bottom row first: stored row 0 is picture row 16.
  const uint8_t *rows = block + 40;
  uint32_t first = rows[0] | rows[1] << 8 | rows[2] << 16;
  EXPECT_EQ(first, uint32_t(0 << 8 | 48));
  // The last of the 17 stored rows is the picture's top row; its pixel 33 comes from source pixel
  // (99, 0).
  const uint8_t *top = rows + 16 * 104;
  uint32_t topRight = top[33 * 3] | top[33 * 3 + 1] << 8 | top[33 * 3 + 2] << 16;
  EXPECT_EQ(topRight, uint32_t(99 << 8 | 0));
  EXPECT_EQ(rows[102], 0);
  EXPECT_EQ(rows[103], 0);
}

TEST(RasterToDIB, ShowsAlphaOverACheckerboard)
{
  // Left half transparent, right half opaque white; 32 x 16 pixels, factor 1.
  RasterPtr source =
    Make(32, 16, "ARGB8888", 4, [](int32_t x, int32_t) { return x < 16 ? 0x00FFFFFFu : 0xFFFFFFFFu; });
  // With 0 as the last argument the 1 acts as the factor and not as a limit: the picture stays 32
  // pixels wide, 128 bytes a row.
  RasterPtr bitmap(reinterpret_cast<Raster *>(RasterToDIB(source.get(), true, 1, 0)));
  ASSERT_TRUE(bitmap);
  const auto *block = reinterpret_cast<const uint8_t *>(bitmap.get());
  EXPECT_EQ(HeaderOf(block).bits, 32);
  const uint8_t *rows = block + 44;  // 4 spare bytes after the header
  auto at = [&](int32_t x, int32_t storedRow) { return rows + size_t(storedRow) * 128 + size_t(x) * 4; };
  // The left half is fully transparent, so only the board shows there: 64 where the row and column
  // numbers of the cell are both even or both odd, 128 otherwise.
  EXPECT_EQ(at(0, 0)[0], 64);   // cell (0, 0): parities agree
  EXPECT_EQ(at(8, 0)[1], 128);  // cell (0, 1)
  EXPECT_EQ(at(3, 9)[2], 128);  // cell (1, 0)
  EXPECT_EQ(at(9, 9)[0], 64);   // cell (1, 1)
  EXPECT_EQ(at(0, 0)[3], 0);    // alpha kept
  // Blending leaves opaque white at 254, one short of full, while its alpha stays 255.
  EXPECT_EQ(at(20, 5)[0], 254);
  EXPECT_EQ(at(20, 5)[3], 255);
  // Without asking for alpha the same picture is 24 bits of plain colour.
  RasterPtr plain(reinterpret_cast<Raster *>(RasterToDIB(source.get(), false, 1, 0)));
  const auto *plainBlock = reinterpret_cast<const uint8_t *>(plain.get());
  EXPECT_EQ(HeaderOf(plainBlock).bits, 24);
  // The first pixel is transparent white, yet its colour comes out whole because alpha is ignored.
  // In this 24-bit form the rows follow the 40-byte header directly, without the 4 spare bytes.
  EXPECT_EQ(plainBlock[40], 255);
}
} // namespace
