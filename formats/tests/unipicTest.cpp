// UNIPIC files: the header, packed and stored records, and records that do not hold
// together.
#include "fixtureBytes.hpp"
#include "formats/lzw.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/unipic.hpp"

#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

namespace
{
// Checks that a raster survives being packed into a UNIPIC file and read back, and that damaged
// files are refused. A picture's whole record, header and pixels in one block, is the unit
// compared: RecordOf copies it out, StoredFile wraps it in a file by hand, and EncodeUnipic makes
// the files that may be packed. Refusal tests start from good bytes and change little, so that the
// named fault is what the decoder meets. The last test takes the same record through saving to
// disk and loading.
RasterPtr Gradient(int32_t width, int32_t height)
{
  RasterPtr picture(CreateRaster(width, height, "ARGB8888", 1, 0));
  for (int32_t i = 0; i < width * height; ++i)
  {
    // Opaque, with the column in green and the row in blue, so neighbouring pixels differ while
    // the bytes still repeat enough to pack.
    uint32_t v = 0xFF000000u | uint32_t(i % width) << 8 | uint32_t(i / width);
    std::memcpy(picture->Pixels() + 4 * i, &v, 4);
  }
  return picture;
}

// Reads RecordSize bytes from the raster's own address, so the picture must be one unbroken block.
// The result is a copy and outlives the picture.
std::vector<uint8_t> RecordOf(const Raster &picture)
{
  const auto *p = reinterpret_cast<const uint8_t *>(&picture);
  return std::vector<uint8_t>(p, p + picture.RecordSize());
}

RasterPtr Decode(const std::vector<uint8_t> &file) { return RasterPtr(DecodeUnipic(file.data(), file.size())); }

// A file holding the record bytes as they are.
Bytes StoredFile(const std::vector<uint8_t> &record, int16_t version = 256)
{
  // The header takes 20 bytes: the name and a zero, the packed flag at 7, the version at 8, a zero
  // at 10, the record's size at 12 and the stored size at 16. Unpacked, both sizes are the same.
  Bytes file;
  file.Text("UNIPIC").U8(0).U8(0).U16(uint16_t(version)).U16(0).U32(uint32_t(record.size()));
  file.U32(uint32_t(record.size()));
  for (uint8_t b : record) file.U8(b);
  return file;
}

TEST(Unipic, PacksARecordThatShrinksAndReadsItBack)
{
  RasterPtr picture = Gradient(16, 8);
  // A tag other than the usual value shows that the whole record comes back and not just the
  // pixels.
  picture->tag = 5;
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodeUnipic(picture.get(), &file));
  size_t record = picture->RecordSize();
  // Seven bytes take in the zero after the name; the packed flag follows it.
  EXPECT_EQ(std::memcmp(file.data(), "UNIPIC\0", 7), 0);
  EXPECT_EQ(file[7], 1);
  EXPECT_EQ(file[8] | file[9] << 8, 256);
  EXPECT_EQ(file[10] | file[11], 0);
  EXPECT_EQ(LittleU32(std::string(file.begin(), file.end()), 12), record);
  // The stored size counts only what comes after the 20 header bytes.
  EXPECT_EQ(LittleU32(std::string(file.begin(), file.end()), 16), file.size() - 20);
  EXPECT_LT(file.size() - 20, record);
  RasterPtr back = Decode(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordOf(*back), RecordOf(*picture));
}

TEST(Unipic, StoresARecordThatWouldNotShrink)
{
  RasterPtr picture(CreateRaster(32, 32, "ARGB8888", 1, 0));
  // Random bytes give the packer no repeats to use. The fixed seed makes the same picture on every
  // run.
  std::mt19937 random(11);
  for (int32_t i = 0; i < picture->size; ++i) picture->Pixels()[i] = uint8_t(random());
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodeUnipic(picture.get(), &file));
  // Flag 0 marks a record kept as it is, so the file is exactly 20 bytes longer than the record.
  EXPECT_EQ(file[7], 0);
  EXPECT_EQ(file.size(), 20 + picture->RecordSize());
  EXPECT_EQ(LittleU32(std::string(file.begin(), file.end()), 16), picture->RecordSize());
  RasterPtr back = Decode(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordOf(*back), RecordOf(*picture));
}

// Version 256 is the one the encoder writes. A lower one is still read, and the next higher one is
// refused.
TEST(Unipic, RefusesALaterVersion)
{
  std::vector<uint8_t> record = RecordOf(*Gradient(2, 2));
  EXPECT_TRUE(Decode(StoredFile(record, 256).Vector()));
  EXPECT_TRUE(Decode(StoredFile(record, 1).Vector()));
  EXPECT_FALSE(Decode(StoredFile(record, 257).Vector()));
}

TEST(Unipic, RefusesRecordsThatDoNotHoldTogether)
{
  const std::vector<uint8_t> good = RecordOf(*Gradient(4, 3));  // offset 40, size 48
  // Overwrites one 32-bit field in a copy of the good record, so each case breaks a single field.
  // By offset: 0 width, 4 height, 8 pitch, 12 offset of the pixels, 16 their size, 20 the
  // palette's size.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> r = good;
    std::memcpy(r.data() + at, &value, 4);
    return r;
  };
  // The numbers miss narrowly. The good record is 40 + 48 = 88 bytes, so a size of 52 runs 4 past
  // its end; 4 rows of 16 bytes need 64 where 48 are there; and a pitch of 15 is one less than
  // four pixels need.
  struct Case
  {
    const char *what;
    std::vector<uint8_t> record;
  } cases[] = {
    {"pixels past the record", with(16, 52)},
    {"offset not 32 + the name", with(12, 44)},
    {"rows past the pixels", with(4, 4)},
    {"rows narrower than the pixels", with(8, 15)},
    {"negative width", with(0, 0xFFFFFFFF)},
    {"palette past the record", with(20, 4)},
    {"name without its end", std::vector<uint8_t>(good.begin(), good.begin() + 32)},
  };
  for (Case &c : cases)
  {
    // The record is cut at 32 bytes and the name's four remaining bytes are filled with letters,
    // so no ending zero is left inside it.
    if (std::string(c.what) == "name without its end") std::memset(c.record.data() + 28, 'A', 4);
    EXPECT_FALSE(Decode(StoredFile(c.record).Vector())) << c.what;
  }
}

// A record of no pixels may claim a side of two thousand million: it holds together, and
// converting it, or showing it, walks none of its empty rows.
TEST(Unipic, AnEmptyPictureOfAVastSideConvertsWithoutWalkingRows)
{
  for (bool tall : {true, false})
  {
    RasterPtr empty(CreateRaster(0, 0, "ARGB8888", 1, 0));
    ASSERT_TRUE(empty);
    // The sides are changed after the raster is made, so no memory is asked for them. In the wide
    // case the pitch is 4 x 0x1FFFFFFF = 0x7FFFFFFC, which still fits a signed 32-bit number.
    empty->width = tall ? 0 : 0x1FFFFFFF;
    empty->height = tall ? INT32_MAX : 0;
    empty->pitch = tall ? 0 : 0x7FFFFFFC;
    RasterPtr picture = Decode(StoredFile(RecordOf(*empty)).Vector());
    ASSERT_TRUE(picture) << (tall ? "tall" : "wide");
    RasterPtr converted(ConvertRaster(picture.get(), "RGB888", 1));
    if (tall)
    {
      ASSERT_TRUE(converted);
      EXPECT_EQ(converted->width, 0);
      EXPECT_EQ(converted->height, INT32_MAX);
      EXPECT_EQ(converted->size, 0);
      RasterPtr halved(ConvertRaster(picture.get(), "I8", 2));
      ASSERT_TRUE(halved);
      // Halving rounds down: 2147483647 becomes 1073741823.
      EXPECT_EQ(halved->height, INT32_MAX / 2);
    }
    for (bool alpha : {true, false})
    {
      std::unique_ptr<uint8_t, FreeRaster> dib(RasterToDIB(picture.get(), alpha, 1, 0));
      ASSERT_TRUE(dib) << (tall ? "tall" : "wide");
      // A DIB header has its width at byte 4 and its height at byte 8, so its first 12 bytes are
      // enough.
      EXPECT_EQ(LittleU32(std::string(dib.get(), dib.get() + 12), 4), uint32_t(picture->width));
      EXPECT_EQ(LittleU32(std::string(dib.get(), dib.get() + 12), 8), uint32_t(picture->height));
    }
  }
}

TEST(Unipic, RefusesPackedStreamsThatDoNotGiveTheRecord)
{
  RasterPtr picture = Gradient(16, 8);
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodeUnipic(picture.get(), &file));
  // The cases below are about the packed stream, so the test stops here if the encoder stored the
  // record instead.
  ASSERT_EQ(file[7], 1);
  auto setU32 = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
    std::memcpy(f.data() + at, &v, 4);
    return f;
  };
  uint32_t record = uint32_t(picture->RecordSize());
  EXPECT_FALSE(Decode(setU32(file, 12, record + 1))) << "unpacks to less than the record";
  EXPECT_FALSE(Decode(setU32(file, 16, uint32_t(file.size())))) << "stored size past the file";
  EXPECT_FALSE(Decode(setU32(file, 12, 0x7FFFFFFF))) << "a claim no stream of this size can honour";
  std::vector<uint8_t> cut(file.begin(), file.end() - 3);
  // The stored size is lowered to match the shortened file. Otherwise the check for a size past
  // the file would refuse it before the stream is unpacked.
  EXPECT_FALSE(Decode(setU32(cut, 16, uint32_t(cut.size() - 20)))) << "the stream stops early";
  // One byte less than the header.
  EXPECT_FALSE(Decode(std::vector<uint8_t>(file.begin(), file.begin() + 19)));
}

TEST(Unipic, SavesBesideTheTargetAndReplacesIt)
{
  std::string path = TempFileName("picture.pic");
  // Something already stands at the target, so the save has to replace it and not just create it.
  WriteWholeFile(path, "an older file");
  RasterPtr picture = Gradient(24, 24);
  ASSERT_TRUE(SaveUnipicFile(path.c_str(), picture.get()));
  RasterPtr back(LoadRasterFile(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordOf(*back), RecordOf(*picture));
  // A picture that cannot be written leaves the file as it was.
  picture->pitch = 1;
  EXPECT_FALSE(SaveUnipicFile(path.c_str(), picture.get()));
  RasterPtr still(LoadRasterFile(path.c_str()));
  ASSERT_TRUE(still);
  // 24 pixels of 4 bytes: the earlier picture is still there, not the one with its pitch set to 1.
  EXPECT_EQ(still->pitch, 96);
  // Saves the picture read back, which is sound, so only the folder can be the reason for the
  // refusal.
  EXPECT_FALSE(SaveUnipicFile(TempFileName("no/such/folder/x.pic").c_str(), back.get()));
}
} // namespace
