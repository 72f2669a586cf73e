// The PCX reader over files written from the format's field tables.
#include "fixtureBytes.hpp"
#include "formats/rasterReaders.hpp"

#include <gtest/gtest.h>

namespace
{
struct PcxFields
{
  uint16_t xmin = 10, ymin = 20, xmax = 12, ymax = 21;  // 3 x 2
  uint16_t bytesPerLine = 4;
  uint8_t bits = 8, planes = 1;
};

Bytes PcxFile(const PcxFields &f, const Bytes &data, bool mark = true)
{
  Bytes file;
  file.U8(0x0A).U8(5).U8(1).U8(f.bits).U16(f.xmin).U16(f.ymin).U16(f.xmax).U16(f.ymax).U16(72).U16(72);
  file.PadTo(65).U8(f.planes).U16(f.bytesPerLine).U16(1).PadTo(128).Raw(data);
  if (mark) file.U8(12);
  for (uint32_t i = 0; i < 256; ++i) file.U8(i).U8(i ^ 0xFF).U8(3);
  return file;
}

RasterPtr DecodePcxBytes(const Bytes &file) { return RasterPtr(DecodePcx(file.Data(), file.Size())); }

// Every pixel byte with the rows' padding.
std::vector<uint8_t> Pixels(const Raster &picture)
{
  return std::vector<uint8_t>(picture.Pixels(), picture.Pixels() + picture.size);
}

TEST(PcxReader, DecodesRunsIntoRowsOfBytesPerLine)
{
  Bytes data;
  data.Raw({0xC3, 7, 1}).Raw({5, 0xC2, 200, 0});  // a value of 192 or more is always a run
  RasterPtr picture = DecodePcxBytes(PcxFile({}, data));
  ASSERT_TRUE(picture);
  EXPECT_STREQ(picture->Format(), "P8|BGR888");
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->pitch, 4);
  EXPECT_EQ(picture->paletteSize, 768);
  EXPECT_EQ(Pixels(*picture), (std::vector<uint8_t>{7, 7, 7, 1, 5, 200, 200, 0}));
  // The palette is the file's red, green, blue triplets as they stand.
  EXPECT_EQ(picture->Palette()[3 * 10], 10);
  EXPECT_EQ(picture->Palette()[3 * 10 + 1], 10 ^ 0xFF);
}

TEST(PcxReader, CutsARunAtThePicturesEnd)
{
  Bytes data;
  data.Raw({0xC6, 9, 0xFF, 4});  // a run over both rows, then 63 more bytes of 4
  RasterPtr picture = DecodePcxBytes(PcxFile({}, data));
  ASSERT_TRUE(picture);
  EXPECT_EQ(Pixels(*picture), (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 4, 4}));
}

TEST(PcxReader, RefusesWhatItCannotHold)
{
  Bytes enough;
  enough.Fill(8, 1);
  Bytes shortData;
  shortData.Fill(7, 1);
  struct Case
  {
    const char *what;
    PcxFields fields;
    const Bytes &data;
    bool mark;
  } cases[] = {
    {"data a byte short", {}, shortData, true},
    {"no palette mark", {}, enough, false},
    {"three planes", {10, 20, 12, 21, 4, 8, 3}, enough, true},
    {"four bits", {10, 20, 12, 21, 4, 4, 1}, enough, true},
    {"xmax below xmin", {10, 20, 9, 21}, enough, true},
    {"bytes per line below the width", {10, 20, 12, 21, 2}, enough, true},
  };
  for (const Case &c : cases) EXPECT_FALSE(DecodePcxBytes(PcxFile(c.fields, c.data, c.mark))) << c.what;
  // Shorter than a header and a palette with its mark.
  Bytes tiny;
  tiny.U8(0x0A).U8(5).PadTo(128 + 768);
  EXPECT_FALSE(DecodePcxBytes(tiny));
  EXPECT_FALSE(IsPcxFile(tiny.Data(), 1));
}
} // namespace
