// Texture lists, G3DFONT files and the mipmap step.
#include "links/loaders/g3dData.hpp"

#include "formats/unipic.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Covers three independent helpers: the parser and builder of texture lists, the G3DFONT reader
// and the mipmap step. The inputs are built in memory, the fonts by Font(), which joins glyph
// records with pictures encoded by Unipic(). The damaged fonts are cuts or edits of that one good
// file, so each refusal comes from a single change.
TEST(TextureList, LinesGiveIndexAndNameAndBadIndicesAreSkipped) {
  // "12x" fails because a blank must follow the digits, and "7" because it has no name. Blanks
  // before a name are skipped but those inside it stay, and the last line counts without a line
  // end.
  const std::string text = "0 stone.paa\r\n"
                           "3\t  wood planks.paa\n"
                           "-1 negative.paa\n"
                           "65536 toolarge.paa\n"
                           "99999999999999999999 overflow.paa\n"
                           "12x bad.paa\n"
                           "7\n"
                           "name only\n"
                           "\n"
                           "65535 last.paa";
  std::vector<TextureListLine> lines = ParseTextureList(text.data(), text.size());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].index, 0);
  EXPECT_EQ(lines[0].name, "stone.paa");
  EXPECT_EQ(lines[1].index, 3);
  EXPECT_EQ(lines[1].name, "wood planks.paa");
  EXPECT_EQ(lines[2].index, 65535);
  std::vector<uint32_t> ids = BuildTextureList(std::vector<TextureListLine>(lines.begin(), lines.begin() + 2),
                                               [](const std::string& name) { return uint32_t(name.size()); });
  EXPECT_EQ(ids, (std::vector<uint32_t>{9, 0, 0, 15}));
  EXPECT_TRUE(ParseTextureList("", 0).empty());
  EXPECT_TRUE(ParseTextureList("4", 1).empty()) << "a short file without a name";
}

TEST(TextureList, TheExtensionIsReplacedOrAppended) {
  EXPECT_EQ(ReplaceExtension("C:\\a\\font.fnt", ".lst"), "C:\\a\\font.lst");
  // The dot in the folder "a.b" must not be taken for the start of an extension.
  EXPECT_EQ(ReplaceExtension("C:\\a.b\\font", ".lst"), "C:\\a.b\\font.lst");
  EXPECT_EQ(ReplaceExtension("font.x.y", ".lst"), "font.x.lst");
}

namespace {

std::string Unipic(int32_t width, int32_t height, uint8_t fill) {
  Raster* r = CreateRaster(width, height, "ARGB8888", 1, 0);
  std::memset(r->Pixels(), fill, size_t(r->size));
  std::vector<uint8_t> file;
  EXPECT_TRUE(EncodeUnipic(r, &file));
  // The raster is a single block that is given back with free, not delete.
  std::free(r);
  return std::string(file.begin(), file.end());
}

// A font whose glyphs use three references: 0..99 the first, 100..199 the second, then
// the first again (a change, so a third picture).
std::string Font() {
  // Eight bytes of magic and 256 records of 20 bytes put the first picture at offset 5128.
  std::string bytes(G3dFontMagic, 8);
  for (uint32_t i = 0; i < 256; ++i) {
    float coords[4] = {float(i), 0.5f, float(i) + 1, 1.0f};
    uint32_t reference = i < 100 ? 11 : i < 200 ? 22 : 11;
    bytes.append(reinterpret_cast<const char*>(coords), 16);
    bytes.append(reinterpret_cast<const char*>(&reference), 4);
  }
  // The heights 8, 2 and 5 differ, so a test can tell which picture gave the font its height.
  return bytes + Unipic(4, 8, 1) + Unipic(2, 2, 2) + Unipic(3, 5, 3);
}

} // namespace

TEST(G3dFont, GlyphsShareTheRasterOfTheirReferenceRun) {
  std::string bytes = Font();
  G3dFontData font;
  ASSERT_TRUE(ParseG3dFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), font));
  ASSERT_EQ(font.rasters.size(), 3u);
  EXPECT_EQ(font.glyphs[0].raster, 0u);
  EXPECT_EQ(font.glyphs[99].raster, 0u);
  EXPECT_EQ(font.glyphs[100].raster, 1u);
  EXPECT_EQ(font.glyphs[255].raster, 2u);
  EXPECT_EQ(font.glyphs[7].left, 7.0f);
  EXPECT_EQ(font.height, 5) << "the last raster's height";
}

TEST(G3dFont, ShortOrDamagedFilesAreRefused) {
  std::string good = Font();
  G3dFontData font;
  auto parse = [&](const std::string& bytes) {
    return ParseG3dFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), font);
  };
  EXPECT_FALSE(parse(""));
  EXPECT_FALSE(parse(good.substr(0, 7)));
  EXPECT_FALSE(parse(good.substr(0, G3dFontHeaderSize - 1))) << "glyph records cut short";
  EXPECT_FALSE(parse(good.substr(0, G3dFontHeaderSize))) << "no pictures";
  EXPECT_FALSE(parse(good.substr(0, good.size() - 1))) << "the last picture cut short";
  std::string badMagic = good;
  badMagic[0] = 'X';
  EXPECT_FALSE(parse(badMagic));
  std::string hugeCount = good;
  // On a little-endian machine these are the lowest and highest bytes of one 32-bit value, which
  // becomes at least 0x7F0000FF. Adding an offset to such a value can overflow a signed 32-bit
  // sum, so the bounds check matters here.
  hugeCount[G3dFontHeaderSize + 16] = '\xFF';
  hugeCount[G3dFontHeaderSize + 19] = '\x7F';
  EXPECT_FALSE(parse(hugeCount)) << "a stored size past the file";
  // The same font object went through the refusals above, the one with a cut last picture
  // included, and ends without rasters.
  EXPECT_TRUE(font.rasters.empty());
}

TEST(MipmapStep, AveragesTwoByTwoBlocksAsAPlainAverageDoes) {
  const int32_t w = 6, h = 4;
  for (int32_t bpp = 1; bpp <= 4; ++bpp) {
    std::vector<uint8_t> source(size_t(w * h * bpp));
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> out(size_t((w / 2) * (h / 2) * bpp));
    ASSERT_TRUE(MipmapStep(source.data(), w, h, bpp, 0xF, true, out.data()));
    for (int32_t y = 0; y < h / 2; ++y)
      for (int32_t x = 0; x < w / 2; ++x)
        for (int32_t k = 0; k < bpp; ++k) {
          auto at = [&](int32_t sx, int32_t sy) { return int(source[size_t((sy * w + sx) * bpp + k)]); };
          // The sum is cut once, after adding. With one byte a pixel the first block holds 11, 48,
          // 233 and 14: 306 / 4 gives 76, while dividing each value first would give 75.
          int plain = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
          EXPECT_EQ(out[size_t((y * (w / 2) + x) * bpp + k)], plain) << bpp << " " << x << "," << y << " " << k;
        }
    ASSERT_TRUE(MipmapStep(source.data(), w, h, bpp, 0x1, false, out.data()));
    // Without averaging, output pixel 1 is source pixel 2, compared here in its first channel.
    EXPECT_EQ(out[size_t(bpp)], source[size_t(2 * bpp)]) << "every second pixel";
  }
  uint8_t one[4] = {1, 2, 3, 4}, out[4] = {};
  EXPECT_TRUE(MipmapStep(one, 1, 1, 4, 0xF, true, out)) << "a 1 x 1 picture stays";
  EXPECT_EQ(std::memcmp(one, out, 4), 0);
  EXPECT_FALSE(MipmapStep(one, 1, 1, 5, 0xF, true, out));
  EXPECT_FALSE(MipmapStep(one, 0, 1, 4, 0xF, true, out));
}
