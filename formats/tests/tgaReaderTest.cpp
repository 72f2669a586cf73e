// The TGA reader over files written from the format's field tables.
#include "fixtureBytes.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterReaders.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drives DecodeTga with TGA files assembled in memory, so each test controls every header field it
// cares about. A test fills in TgaFields, TgaFile lays out header, identification, colour map and
// pixels in file order, and DecodeTgaBytes decodes the result into an owning pointer that is empty
// when the reader refuses. The checks then compare format names, palette bytes and rows, some of
// them after ConvertRaster. Tests also fill TgaFields by position, so the order of its fields must
// stay as it is.
struct TgaFields
{
  uint8_t type = 2;
  uint8_t bits = 24;
  uint16_t width = 2, height = 2;
  uint8_t descriptor = 0;  // bit 5: rows stored top-down
  uint8_t mapType = 0;
  uint16_t mapFirst = 0, mapLength = 0;
  uint8_t mapBits = 0;
};

// Map and pixels go in exactly as given and are not matched against the fields, which lets a test
// write a file whose header claims more than it holds. Only the identification's length is
// derived, and it has one byte, so it must stay below 256.
Bytes TgaFile(const TgaFields &f, const Bytes &id, const Bytes &map, const Bytes &pixels)
{
  Bytes file;
  // These two lines make the 18 header bytes the reader expects: 8 up to the map's entry size,
  // then 4 of origin, which the reader does not look at, 4 of size, the depth and the descriptor.
  file.U8(uint32_t(id.Size())).U8(f.mapType).U8(f.type).U16(f.mapFirst).U16(f.mapLength).U8(f.mapBits);
  file.U16(0).U16(0).U16(f.width).U16(f.height).U8(f.bits).U8(f.descriptor);
  return file.Raw(id).Raw(map).Raw(pixels);
}

RasterPtr DecodeTgaBytes(const Bytes &file) { return RasterPtr(DecodeTga(file.Data(), file.Size())); }

// Two rows of two 24-bit pixels, the size TgaFields has by default. All twelve bytes differ, so a
// swapped row, pixel or channel shows.
Bytes FourPixels()
{
  Bytes pixels;
  return pixels.Raw({1, 2, 3, 4, 5, 6}).Raw({7, 8, 9, 10, 11, 12});
}

TEST(TgaReader, PutsBottomUpRowsInReverse)
{
  RasterPtr bottomUp = DecodeTgaBytes(TgaFile({}, {}, {}, FourPixels()));
  ASSERT_TRUE(bottomUp);
  EXPECT_STREQ(bottomUp->Format(), "RGB888");
  // Two pixels of 3 bytes with no padding after the row.
  EXPECT_EQ(bottomUp->pitch, 6);
  // Descriptor 0 means bottom-up: the first stored row, 1 to 6, lands in the last row of the
  // picture.
  EXPECT_EQ(RowBytes(*bottomUp, 3), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  TgaFields topDown;
  topDown.descriptor = 0x20;
  RasterPtr inOrder = DecodeTgaBytes(TgaFile(topDown, {}, {}, FourPixels()));
  ASSERT_TRUE(inOrder);
  EXPECT_EQ(RowBytes(*inOrder, 3), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// The pixels start at 18 + 12 + 2 x 3 = byte 36. A true-colour picture makes no use of the map,
// but its bytes still have to be stepped over.
TEST(TgaReader, SkipsTheIdentificationAndAnUnusedColourMap)
{
  Bytes id;
  id.Text("made by hand");
  TgaFields fields;
  fields.descriptor = 0x20;
  fields.mapType = 1;
  fields.mapLength = 2;
  fields.mapBits = 24;
  Bytes map;
  // A filler that occurs nowhere in the pixels, so map bytes read as pixels would show.
  map.Fill(6, 0xEE);
  RasterPtr picture = DecodeTgaBytes(TgaFile(fields, id, map, FourPixels()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(RowBytes(*picture, 3), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(TgaReader, HonoursTheColourMapsFirstIndexLengthAndEntrySize)
{
  // An 8-bit colour-mapped picture of 2 x 1, top-down, whose map holds 3 entries of 24 bits
  // starting at index 2.
  TgaFields fields{1, 8, 2, 1, 0x20, 1, 2, 3, 24};
  Bytes map;
  map.Raw({0x30, 0x20, 0x10, 0x31, 0x21, 0x11, 0x32, 0x22, 0x12});  // blue, green, red
  Bytes pixels;
  pixels.Raw({2, 4});
  RasterPtr picture = DecodeTgaBytes(TgaFile(fields, {}, map, pixels));
  ASSERT_TRUE(picture);
  EXPECT_STREQ(picture->Format(), "P8|BGR888");
  EXPECT_EQ(picture->paletteSize, 768);
  // Indices stay as the file has them; the map's first index moves the palette entries and not the
  // pixels.
  EXPECT_EQ(RowBytes(*picture, 1), (std::vector<uint8_t>{2, 4}));
  const uint8_t *palette = picture->Palette();
  // Entries 2 to 4 of 3 bytes each take bytes 6 to 14, turned from blue, green, red into red,
  // green, blue.
  EXPECT_EQ((std::vector<uint8_t>(palette + 6, palette + 15)),
            (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22, 0x32}));
  // Entries 1 and 5 lie just outside the map and stay zero, because the palette is cleared before
  // the copy.
  EXPECT_EQ(palette[3], 0);
  EXPECT_EQ(palette[15], 0);

  // 32-bit entries keep their alpha; 16-bit entries widen to 24 bits, each 5-bit channel
  // v to (v x 255 + 15) / 31.
  fields.mapBits = 32;
  Bytes map32;
  map32.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  RasterPtr alpha = DecodeTgaBytes(TgaFile(fields, {}, map32, pixels));
  ASSERT_TRUE(alpha);
  EXPECT_STREQ(alpha->Format(), "P8|ARGB8888");
  EXPECT_EQ(alpha->paletteSize, 1024);
  // Entry 2 is the first one in the map, and its fourth byte is the alpha, here 4.
  EXPECT_EQ(alpha->Palette()[4 * 2 + 3], 4);
  fields.mapBits = 16;
  Bytes map16;
  // Full red, full green and a blue of 1, which widens to (1 x 255 + 15) / 31 = 8.
  map16.U16(0x7C00).U16(0x03E0).U16(0x0001);
  RasterPtr widened = DecodeTgaBytes(TgaFile(fields, {}, map16, pixels));
  ASSERT_TRUE(widened);
  EXPECT_EQ((std::vector<uint8_t>(widened->Palette() + 6, widened->Palette() + 15)),
            (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 8}));
}

TEST(TgaReader, DecodesRunLengthPacketsAcrossRows)
{
  // Three pixels a row, so the run of four has to carry one pixel over into the next stored row.
  // The descriptor is 0, so that next row is the upper one.
  TgaFields fields{10, 24, 3, 2};
  Bytes packets;
  packets.Raw({0x83, 1, 2, 3})               // four pixels of (1, 2, 3): the bottom row and one more
    .Raw({0x01, 4, 5, 6, 7, 8, 9});          // two raw pixels
  RasterPtr picture = DecodeTgaBytes(TgaFile(fields, {}, {}, packets));
  ASSERT_TRUE(picture);
  EXPECT_EQ(RowBytes(*picture, 3),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  // Grey run-length, top-down.
  TgaFields grey{11, 8, 4, 1, 0x20};
  Bytes greyPackets;
  // 0x81 repeats the one byte 50 twice; 0x01 takes the two bytes 60 and 61 as they are.
  greyPackets.Raw({0x81, 50, 0x01, 60, 61});
  RasterPtr greyPicture = DecodeTgaBytes(TgaFile(grey, {}, {}, greyPackets));
  ASSERT_TRUE(greyPicture);
  EXPECT_STREQ(greyPicture->Format(), "I8");
  EXPECT_EQ(RowBytes(*greyPicture, 1), (std::vector<uint8_t>{50, 50, 60, 61}));
}

TEST(TgaReader, NamesTheFormatByDepth)
{
  struct Case
  {
    uint8_t type, bits;
    const char *format;
  } cases[] = {{3, 8, "I8"},         {2, 8, "I8"},         {2, 15, "RGB555"},   {2, 16, "RGB555"},
               {3, 16, "AI88"},       {11, 16, "AI88"},      {2, 24, "RGB888"},   {2, 32, "ARGB8888"}};
  for (const Case &c : cases)
  {
    TgaFields fields;
    fields.type = c.type;
    fields.bits = c.bits;
    Bytes pixels;
    // Enough for four pixels of 4 bytes; smaller depths leave bytes over, which the reader
    // accepts. For the run-length case the first 3 is a raw packet of four pixels, and the next 8
    // bytes fill the picture.
    pixels.Fill(16, 3);
    RasterPtr picture = DecodeTgaBytes(TgaFile(fields, {}, {}, pixels));
    ASSERT_TRUE(picture) << int(c.bits);
    EXPECT_STREQ(picture->Format(), c.format);
  }
}

// 16-bit grey files hold grey in the first byte of a pixel and alpha in the second.
TEST(TgaReader, SixteenBitGreyHoldsGreyAndAlpha)
{
  TgaFields stored{3, 16, 3, 1, 0x20};
  Bytes pixels;
  pixels.Raw({200, 255, 100, 128, 100, 128});
  TgaFields runLength{11, 16, 3, 1, 0x20};
  Bytes packets;
  packets.Raw({0x00, 200, 255})  // one raw pixel
    .Raw({0x81, 100, 128});      // a run of two
  // The stored and the run-length file describe the same three pixels, so both must pass the same
  // checks.
  for (const Bytes &file : {TgaFile(stored, {}, {}, pixels), TgaFile(runLength, {}, {}, packets)})
  {
    RasterPtr picture = DecodeTgaBytes(file);
    ASSERT_TRUE(picture);
    EXPECT_STREQ(picture->Format(), "AI88");
    EXPECT_EQ(RowBytes(*picture, 2), (std::vector<uint8_t>{200, 255, 100, 128, 100, 128}));
    RasterPtr argb(ConvertRaster(picture.get(), "ARGB8888", 1));
    ASSERT_TRUE(argb);
    // Blue, green, red, alpha per pixel.
    EXPECT_EQ(RowBytes(*argb, 4), (std::vector<uint8_t>{200, 200, 200, 255, 100, 100, 100, 128, 100, 100, 100, 128}));
    // Without alpha the picture shows its grey.
    RasterPtr rgb(ConvertRaster(picture.get(), "RGB888", 1));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(RowBytes(*rgb, 3), (std::vector<uint8_t>{200, 200, 200, 100, 100, 100, 100, 100, 100}));
  }
}

// Every 5-bit value of a 5-5-5 file widens to the nearest 8-bit value, 31 to 255.
TEST(TgaReader, FiveBitChannelsWidenToTheNearestEightBitValue)
{
  TgaFields fields{2, 16, 32, 1, 0x20};
  Bytes pixels;
  // Green falls while red and blue rise, so a green taken from the wrong bits does not pass.
  for (uint32_t v = 0; v < 32; ++v) pixels.U16(v << 10 | (31 - v) << 5 | v);
  RasterPtr picture = DecodeTgaBytes(TgaFile(fields, {}, {}, pixels));
  ASSERT_TRUE(picture);
  EXPECT_STREQ(picture->Format(), "RGB555");
  RasterPtr rgb(ConvertRaster(picture.get(), "RGB888", 1));
  ASSERT_TRUE(rgb);
  std::vector<uint8_t> expected;
  for (uint32_t v = 0; v < 32; ++v)
  {
    // Worked out in floating point, apart from the reader's and converter's integer arithmetic: 3
    // gives 24.68 and so 25. No value falls halfway, as 31 is odd.
    auto exact = [](uint32_t five) { return uint8_t(std::lround(five * 255.0 / 31.0)); };
    expected.insert(expected.end(), {exact(v), exact(31 - v), exact(v)});
  }
  EXPECT_EQ(RowBytes(*rgb, 3), expected);
}

// Each case starts from a 2 x 2 picture of 24 bits, which needs 12 pixel bytes, and spoils one
// thing. The run-length case passes the reader's first size check, since one packet of 4 bytes
// could fill four pixels, and fails while unpacking: the second packet has 1 byte left where it
// needs 3.
TEST(TgaReader, RefusesWhatItCannotHold)
{
  struct Case
  {
    const char *what;
    TgaFields fields;
    size_t pixelBytes;
  } cases[] = {
    {"a byte short", {}, 11},
    {"no image", {0}, 12},
    {"compressed by another scheme", {32}, 12},
    {"12 bits", {2, 12}, 12},
    {"width 0", {2, 24, 0, 2}, 12},
    {"height 0", {2, 24, 2, 0}, 12},
    {"colour-mapped without a map", {1, 8}, 12},
    {"colour-mapped 16-bit indices", {1, 16, 2, 2, 0, 1, 0, 1, 24}, 12},
    {"map entries of 8 bits", {1, 8, 2, 2, 0, 1, 0, 1, 8}, 12},
    {"unknown map type", {2, 24, 2, 2, 0, 2}, 12},
    {"run-length stops early", {10}, 6},
  };
  for (const Case &c : cases)
  {
    Bytes map;
    // Entry sizes round up to whole bytes as in the reader, so a case with a map is refused for
    // its named reason and not for a map that is too short.
    if (c.fields.mapType == 1) map.Fill(size_t(c.fields.mapLength) * ((c.fields.mapBits + 7) / 8), 0);
    Bytes pixels;
    pixels.Fill(c.pixelBytes, 0);
    EXPECT_FALSE(DecodeTgaBytes(TgaFile(c.fields, {}, map, pixels))) << c.what;
  }
  // A size below the 18 header bytes is refused before the data pointer is read.
  EXPECT_FALSE(RasterPtr(DecodeTga(nullptr, 0)));
}
} // namespace
