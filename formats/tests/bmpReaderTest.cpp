// The BMP reader over files written from the format's field tables.
#include "fixtureBytes.hpp"
#include "formats/rasterReaders.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct BmpFields
{
  int32_t width = 3, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  uint32_t colours = 0;
  uint32_t dataOffset = 0;  // 0: right after the headers, palette or masks
};

// A file header and information header, then the palette or masks, then the pixels.
Bytes BmpFile(const BmpFields &f, const Bytes &between, const Bytes &pixels)
{
  uint32_t offset = f.dataOffset ? f.dataOffset : uint32_t(14 + f.headerSize + between.Size());
  Bytes file;
  file.Text("BM").U32(uint32_t(offset + pixels.Size())).U32(0).U32(offset);
  file.U32(f.headerSize).U32(uint32_t(f.width)).U32(uint32_t(f.height)).U16(1).U16(f.bits).U32(f.compression);
  file.U32(uint32_t(pixels.Size())).U32(2835).U32(2835).U32(f.colours).U32(0);
  file.PadTo(14 + f.headerSize).Raw(between).PadTo(offset).Raw(pixels);
  return file;
}

RasterPtr Decode(const Bytes &file) { return RasterPtr(DecodeBmp(file.Data(), file.Size())); }

Bytes Palette256()
{
  Bytes palette;
  for (uint32_t i = 0; i < 256; ++i) palette.U8(i).U8(255 - i).U8(i / 2).U8(0);
  return palette;
}

TEST(BmpReader, ReadsTrueColourRowsBottomUp)
{
  // Rows of 9 bytes padded to 12; the file's first row is the picture's last.
  Bytes pixels;
  pixels.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}).Raw({11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0});
  RasterPtr picture = Decode(BmpFile({}, {}, pixels));
  ASSERT_TRUE(picture);
  EXPECT_STREQ(picture->Format(), "RGB888");
  EXPECT_EQ(picture->pitch, 12);
  EXPECT_EQ(RowBytes(*picture, 3), (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(BmpReader, FindsThePixelsThroughTheDataOffset)
{
  BmpFields fields;
  fields.bits = 8;
  fields.width = 4;
  fields.height = 1;
  Bytes pixels;
  pixels.Raw({9, 8, 7, 6});
  // A gap after the palette: the header's offset says where the pixels are.
  fields.dataOffset = 14 + 40 + 1024 + 16;
  RasterPtr picture = Decode(BmpFile(fields, Palette256(), pixels));
  ASSERT_TRUE(picture);
  EXPECT_STREQ(picture->Format(), "P8|?RGB8888");
  EXPECT_EQ(picture->paletteSize, 1024);
  EXPECT_EQ(RowBytes(*picture, 1), (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(picture->Palette()[4 * 3 + 1], 252);
  // An offset of 0 is not plausible: the pixels follow the palette.
  Bytes zeroOffset = BmpFile({4, 1, 8}, Palette256(), pixels);
  zeroOffset.Vector()[10] = zeroOffset.Vector()[11] = 0;
  ASSERT_TRUE(Decode(zeroOffset));
  EXPECT_EQ(RowBytes(*Decode(zeroOffset), 1), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(BmpReader, TakesAShortPaletteByItsCount)
{
  BmpFields fields{2, 1, 8};
  fields.colours = 2;
  Bytes palette;
  palette.Raw({1, 2, 3, 0, 4, 5, 6, 0});
  Bytes pixels;
  pixels.Raw({1, 0, 0, 0});
  RasterPtr picture = Decode(BmpFile(fields, palette, pixels));
  ASSERT_TRUE(picture);
  EXPECT_EQ(RowBytes(*picture, 1), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(picture->Palette()[4], 4);
  EXPECT_EQ(picture->Palette()[8], 0);  // entries past the count are black
}

TEST(BmpReader, DecodesRunLengthWithClippedWrites)
{
  BmpFields fields{4, 3, 8, 1};
  Bytes stream;
  stream.Raw({2, 5})                 // two 5s on the bottom row
    .Raw({0, 3, 1, 2, 3, 0})        // three literals, padded; the third falls off the row
    .Raw({0, 0})                    // next row up
    .Raw({1, 7})
    .Raw({0, 2, 1, 1})              // one right, one up
    .Raw({5, 9})                    // five 9s, cut at the row's end
    .Raw({0, 2, 0, 200})            // far above the picture
    .Raw({3, 4})
    .Raw({0, 1});
  RasterPtr picture = Decode(BmpFile(fields, Palette256(), stream));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pitch, 4);
  EXPECT_EQ(RowBytes(*picture, 1), (std::vector<uint8_t>{0, 0, 9, 9, 7, 0, 0, 0, 5, 5, 1, 2}));
}

TEST(BmpReader, RefusesARunLengthStreamThatStopsEarly)
{
  BmpFields fields{4, 3, 8, 1};
  Bytes stream;
  stream.Raw({2, 5, 0, 0, 1});
  EXPECT_FALSE(Decode(BmpFile(fields, Palette256(), stream)));
  // Filling every row is an end too.
  Bytes full;
  full.Raw({4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0});
  EXPECT_TRUE(Decode(BmpFile(fields, Palette256(), full)));
}

TEST(BmpReader, NamesSixteenAndThirtyTwoBitFormatsByTheirMasks)
{
  struct Case
  {
    uint16_t bits;
    uint32_t compression, red, green, blue;
    const char *format;
  } cases[] = {
    {16, 0, 0, 0, 0, "RGB555"},
    {16, 3, 0x7C00, 0x3E0, 0x1F, "RGB555"},
    {16, 3, 0xF800, 0x7E0, 0x1F, "RGB565"},
    {16, 3, 0xF800, 0x3F0, 0x1F, nullptr},
    {16, 3, 0x1F, 0x7E0, 0xF800, nullptr},
    {32, 0, 0, 0, 0, "?RGB8888"},
    {32, 3, 0xFF0000, 0xFF00, 0xFF, "?RGB8888"},
    {32, 3, 0xFF, 0xFF00, 0xFF0000, nullptr},
  };
  for (const Case &c : cases)
  {
    BmpFields fields{2, 2, c.bits, c.compression};
    Bytes masks;
    if (c.compression == 3) masks.U32(c.red).U32(c.green).U32(c.blue);
    Bytes pixels;
    pixels.Fill(size_t(c.bits == 16 ? 4 : 8) * 2, 0x5A);
    RasterPtr picture = Decode(BmpFile(fields, masks, pixels));
    if (!c.format)
    {
      EXPECT_FALSE(picture) << c.bits << " bits, green mask " << c.green;
      continue;
    }
    ASSERT_TRUE(picture) << c.format;
    EXPECT_STREQ(picture->Format(), c.format);
    EXPECT_EQ(picture->Pixels()[0], 0x5A);
  }
}

// Headers of 56 bytes and more hold the colour masks and then the alpha mask.
TEST(BmpReader, HonoursTheAlphaMaskOfALargerHeader)
{
  struct Case
  {
    const char *what;
    uint32_t headerSize, alphaMask;
    uint8_t alpha;  // of the first pixel; the others have 0
    const char *format;
  } cases[] = {
    {"a 124-byte header with an alpha mask", 124, 0xFF000000, 0x80, "ARGB8888"},
    {"a 56-byte header with an alpha mask", 56, 0xFF000000, 0x01, "ARGB8888"},
    {"an alpha mask over pixels all of alpha 0", 108, 0xFF000000, 0, "?RGB8888"},
    {"no alpha mask", 108, 0, 0x80, "?RGB8888"},
    {"a 40-byte header, masks after it", 40, 0xFF000000, 0x80, "?RGB8888"},
  };
  for (const Case &c : cases)
  {
    BmpFields fields{2, 1, 32, 3, c.headerSize};
    Bytes masks;
    masks.U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(c.alphaMask);
    Bytes pixels;
    pixels.Raw({10, 20, 30, c.alpha, 40, 50, 60, 0});
    Bytes file = BmpFile(fields, c.headerSize == 40 ? masks : Bytes(), pixels);
    if (c.headerSize > 40) std::copy(masks.Data(), masks.Data() + 16, file.Vector().begin() + 54);
    RasterPtr picture = Decode(file);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_STREQ(picture->Format(), c.format) << c.what;
    EXPECT_EQ(RowBytes(*picture, 4), (std::vector<uint8_t>{10, 20, 30, c.alpha, 40, 50, 60, 0})) << c.what;
  }
}

TEST(BmpReader, RefusesWhatItCannotHold)
{
  Bytes pixels;
  pixels.Fill(24, 1);
  struct Case
  {
    const char *what;
    BmpFields fields;
    size_t cut;  // bytes dropped from the end
  } cases[] = {
    {"height 0", {3, 0}, 0},
    {"negative height", {3, -2}, 0},
    {"width 0", {0, 2}, 0},
    {"4 bits", {3, 2, 4}, 0},
    {"compression 2", {3, 2, 8, 2}, 0},
    {"run-length of 24 bits", {3, 2, 24, 1}, 0},
    {"core header", {3, 2, 24, 0, 12}, 0},
    {"a byte short", {3, 2}, 1},
    {"no pixels", {3, 2}, 24},
    {"huge run-length claim", {60000, 60000, 8, 1}, 0},
  };
  for (const Case &c : cases)
  {
    Bytes file = BmpFile(c.fields, c.fields.bits == 8 ? Palette256() : Bytes(), pixels);
    file.Vector().resize(file.Size() - c.cut);
    EXPECT_FALSE(Decode(file)) << c.what;
  }
  EXPECT_FALSE(RasterPtr(DecodeBmp(reinterpret_cast<const uint8_t *>("BM"), 2)));
  EXPECT_FALSE(IsBmpFile(reinterpret_cast<const uint8_t *>("B"), 1));
}
} // namespace
