// Pixel-format names and the conversion plan between formats.
#include "formats/pixelFormat.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(PixelFormatName, IsAcceptedOrRefusedByItsRules)
{
  const char *valid[] = {"I8", "A8", "RGB555", "RGB565", "RGB888", "?RGB8888", "ARGB8888", "P8|BGR888",
                         "P8|?RGB8888", "P4", "IA44", "AP88|ARGB8888", "????????11111111"};
  for (const char *name : valid) EXPECT_TRUE(IsValidRasterFormat(name)) << name;
  const char *refused[] = {"", "RGB88", "A9", "A0", "PP88", "rgb888", "X8", "ARGB8888|BGR888", "P8|", "P8|P8",
                           "P8|BGR88", "A8R8", "ARGBARGB88888888", "?????????111111111", "RGB8888", "8", "R"};
  for (const char *name : refused) EXPECT_FALSE(IsValidRasterFormat(name)) << name;
  EXPECT_FALSE(IsValidRasterFormat(nullptr));
}

TEST(PixelFormatName, PutsTheFirstLetterInTheTopBits)
{
  RasterFormat argb, rgb565, palette;
  ASSERT_TRUE(ParseRasterFormat("ARGB8888", &argb));
  EXPECT_EQ(argb.pixel.bytes, 4);
  EXPECT_EQ(argb.pixel.Find('A')->shift, 24);
  EXPECT_EQ(argb.pixel.Find('B')->shift, 0);
  ASSERT_TRUE(ParseRasterFormat("RGB565", &rgb565));
  EXPECT_EQ(rgb565.pixel.bytes, 2);
  EXPECT_EQ(rgb565.pixel.Find('G')->shift, 5);
  EXPECT_EQ(rgb565.pixel.Find('G')->bits, 6);
  // Without "|" a palette entry is "BGR888": blue in the top byte.
  ASSERT_TRUE(ParseRasterFormat("P8", &palette));
  EXPECT_FALSE(palette.paletteNamed);
  EXPECT_EQ(palette.palette.bytes, 3);
  EXPECT_EQ(palette.palette.Find('B')->shift, 16);
}

struct PlanCase
{
  const char *from;
  const char *to;
  uint32_t pixel;
  uint32_t expected;
};

TEST(PixelConversion, MatchesComponentsByTheRules)
{
  const PlanCase cases[] = {
    {"I8", "ARGB8888", 200, 0xC8C8C8C8},            // grey fills every component
    {"RGB565", "RGB888", 0xF800, 0xFF0000},         // 5 bits 31 widen to 255
    {"RGB555", "RGB888", 16u << 10, 0x840000},      // 5 bits 16 widen to (16 x 255 + 15) / 31 = 132
    {"RGB555", "RGB888", 1u << 10, 0x080000},       // 5 bits 1 widen to 8
    {"RGB555", "RGB888", 30u << 10, 0xF70000},      // 5 bits 30 widen to 247
    {"RGB565", "RGB888", 1u << 5, 0x000400},        // 6 bits 1 widen to 4
    {"AI88", "ARGB8888", 0x80C8, 0x80C8C8C8},       // grey with alpha: the grey fills the colours
    {"AI88", "RGB888", 0x80C8, 0xC8C8C8},           // and alpha beside grey is dropped
    {"RGB888", "ARGB8888", 0x123456, 0xFF123456},   // missing alpha is 255
    {"A8", "ARGB8888", 0x80, 0x80FFFFFF},           // alpha alone: white
    {"ARGB8888", "RGB565", 0x80FF8040, 0xFC08},     // narrowing keeps top bits
    {"?RGB8888", "ARGB8888", 0x00123456, 0xFF123456},  // unused bits are not alpha
    {"ARGB8888", "?RGB8888", 0x00123456, 0xFF123456},  // "?" bits are 1
    {"RGB888", "I8", 0x102030, 0x10},               // the first colour fills grey
    {"RGB888", "A8", 0x405060, 0x40},               // colour into alpha without grey
    {"I8", "A8", 77, 77},                           // grey fills alpha
    {"ARGB8888", "I8", 0x01020304, 0x02},           // alpha dropped beside colour
    {"A8", "I8", 99, 99},                           // alpha alone goes as grey
    {"IA88", "RGB888", 0x1122, 0x111111},           // grey wins the colours over alpha
    {"RGB888", "IA88", 0xAABBCC, 0xAAFF},           // colour fills grey, alpha unfilled
  };
  for (const PlanCase &c : cases)
  {
    RasterFormat from, to;
    ASSERT_TRUE(ParseRasterFormat(c.from, &from)) << c.from;
    ASSERT_TRUE(ParseRasterFormat(c.to, &to)) << c.to;
    PixelConverter converter;
    ASSERT_TRUE(converter.Init(from, to.pixel, nullptr, 0));
    EXPECT_EQ(converter.Convert(c.pixel), c.expected) << c.from << " -> " << c.to;
  }
}

TEST(PixelConversion, ExpandsPaletteIndicesThroughTheirEntries)
{
  // Entries of "BGR888" are stored red, green, blue; index 2 lies past a 2-entry palette.
  const uint8_t palette[6] = {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0};
  RasterFormat from, to;
  ASSERT_TRUE(ParseRasterFormat("P8|BGR888", &from));
  ASSERT_TRUE(ParseRasterFormat("ARGB8888", &to));
  PixelConverter converter;
  ASSERT_TRUE(converter.Init(from, to.pixel, palette, sizeof(palette)));
  EXPECT_EQ(converter.Convert(0), 0xFF102030u);
  EXPECT_EQ(converter.Convert(1), 0xFFA0B0C0u);
  EXPECT_EQ(converter.Convert(2), 0xFF000000u);
}

TEST(PixelConversion, RefusesAPaletteIndexTheSourceLacks)
{
  RasterFormat from, to;
  ASSERT_TRUE(ParseRasterFormat("RGB888", &from));
  ASSERT_TRUE(ParseRasterFormat("P8|BGR888", &to));
  PixelConverter converter;
  EXPECT_FALSE(converter.Init(from, to.pixel, nullptr, 0));
}
} // namespace
