// Loading pictures from files: UNIPIC before the loader chain, the chain's order and a
// reader put in front of it, and pictures other programs wrote.
#include "fixtureBytes.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/rasterReaders.hpp"

#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int GCalls = 0;
RasterLoader GPrevious = nullptr;

Raster *CountingLoader(Platform::FileHandle file)
{
  ++GCalls;
  return GPrevious ? GPrevious(file) : nullptr;
}

// A reader as an image-loader plug-in would add: it knows files beginning "STUBPIC" and
// hands every other file to the reader it replaced.
Raster *StubLoader(Platform::FileHandle file)
{
  char magic[7] = {};
  if (Platform::ReadFileAt(file, 0, magic, 7) == 7 && std::memcmp(magic, "STUBPIC", 7) == 0)
  {
    Raster *picture = CreateRaster(1, 1, "I8", 1, 0);
    picture->Pixels()[0] = 77;
    return picture;
  }
  return GPrevious(file);
}

class LoaderChain : public ::testing::Test
{
protected:
  RasterLoader _saved = GRasterLoader;
  void TearDown() override
  {
    GRasterLoader = _saved;
    GPrevious = nullptr;
    GCalls = 0;
  }
  static std::string Write(const char *name, const Bytes &bytes)
  {
    std::string path = TempFileName(name);
    WriteWholeFile(path, bytes.Str());
    return path;
  }
};

TEST_F(LoaderChain, ReadsTwentyBytesForTheUnipicMagicBeforeAnyOtherReader)
{
  GPrevious = GRasterLoader;
  GRasterLoader = CountingLoader;
  Bytes twenty;
  twenty.Text("UNIPIC").U8(0).PadTo(20);
  EXPECT_FALSE(RasterPtr(LoadRasterFile(Write("twenty.pic", twenty).c_str())));
  EXPECT_EQ(GCalls, 0);  // read as UNIPIC (and refused: its sizes are 0)
  Bytes nineteen;
  nineteen.Text("UNIPIC").U8(0).PadTo(19);
  EXPECT_FALSE(RasterPtr(LoadRasterFile(Write("nineteen.pic", nineteen).c_str())));
  EXPECT_EQ(GCalls, 1);
}

TEST_F(LoaderChain, LetsAReaderInFrontPassOtherFilesOn)
{
  GPrevious = GRasterLoader;
  GRasterLoader = StubLoader;
  Bytes stub;
  stub.Text("STUBPIC");
  RasterPtr mine(LoadRasterFile(Write("stub.pic", stub).c_str()));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->Pixels()[0], 77);
  RasterPtr passed(LoadRasterFile(TestDataPath("images/pal8.pcx").c_str()));
  ASSERT_TRUE(passed);
  EXPECT_STREQ(passed->Format(), "P8|BGR888");
}

TEST_F(LoaderChain, RemembersTheFileNameAndAnswersNoneForAMissingFile)
{
  std::string missing = TempFileName("missing.tga");
  EXPECT_FALSE(RasterPtr(LoadRasterFile(missing.c_str())));
  EXPECT_EQ(CurrentRasterFileName(), missing);
}

struct Fixture
{
  const char *file;
  const char *format;
  const char *reference;  // ImageMagick's decoding: red, green, blue (and alpha) bytes
  int tolerance;          // ImageMagick's BMP reader widens by repeating the top bits,
                          // which lies at most 1 from the rounded value we take
};

// ImageMagick writes TGA rows top row first yet marks them as stored bottom-up, and reads
// them back in the order stored. A reader that honours the mark shows those files upside
// down, so their rows are compared with the reference's in reverse.
bool StoredUpsideDown(const char *file) { return std::strstr(file, ".tga") != nullptr; }

std::vector<uint8_t> ReadReference(const char *name)
{
  std::string bytes = ReadFileBytes(TestDataPath("images/") + name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(PicturesOfOtherPrograms, DecodeAsImageMagickDecodesThem)
{
  const Fixture fixtures[] = {
    {"rgb24.bmp", "RGB888", "truecolour.rgb", 0},
    {"pal8.bmp", "P8|?RGB8888", "palette.rgb", 0},
    {"pal8rle.bmp", "P8|?RGB8888", "palette.rgb", 0},
    {"rgb565.bmp", "RGB565", "rgb565.rgb", 1},
    {"argb32v5.bmp", "ARGB8888", "argb.rgba", 0},
    {"pal8.pcx", "P8|BGR888", "palette.rgb", 0},
    {"rgb24.tga", "RGB888", "truecolour.rgb", 0},
    {"rgb24rle.tga", "RGB888", "truecolour.rgb", 0},
    {"pal8.tga", "P8|BGR888", "palette.rgb", 0},
    {"grey8rle.tga", "I8", "grey.rgb", 0},
    {"argb32.tga", "ARGB8888", "argb.rgba", 0},
  };
  for (const Fixture &f : fixtures)
  {
    RasterPtr picture(LoadRasterFile((TestDataPath("images/") + f.file).c_str()));
    ASSERT_TRUE(picture) << f.file;
    EXPECT_STREQ(picture->Format(), f.format) << f.file;
    EXPECT_EQ(picture->width, 37);
    EXPECT_EQ(picture->height, 23);
    bool alpha = std::strcmp(f.format, "ARGB8888") == 0;
    RasterPtr converted(ConvertRaster(picture.get(), alpha ? "ARGB8888" : "RGB888", 1));
    ASSERT_TRUE(converted);
    std::vector<uint8_t> ours = RowBytes(*converted, alpha ? 4 : 3);
    std::vector<uint8_t> theirs = ReadReference(f.reference);
    ASSERT_EQ(ours.size(), theirs.size()) << f.file;
    int channels = alpha ? 4 : 3;
    int worst = 0;
    size_t row = size_t(37 * channels);
    for (size_t i = 0; i < ours.size(); i += channels)
      for (int c = 0; c < channels; ++c)
      {
        // Ours little-endian (blue first, alpha last); theirs red first, alpha last.
        int mine = ours[i + size_t(c < 3 ? 2 - c : 3)];
        size_t at = StoredUpsideDown(f.file) ? (22 - i / row) * row + i % row : i;
        int difference = std::abs(mine - int(theirs[at + size_t(c)]));
        if (difference > worst) worst = difference;
      }
    EXPECT_LE(worst, f.tolerance) << f.file;
  }
}
} // namespace
