// What the environment editor shows of a record the viewer wrote, and the presets' bytes.
#include "links/viewer/viewerEnvironment.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace Viewer;

TEST(ViewerEnvironment, DisplayOfARecord)
{
  // The shown numbers are thousandths rounded to nearest: 0.3456 gives 346, and the third value
  // shows its natural logarithm, so exp(-5) gives -5000. Ambient 0.5 times 255 is 127.5 and rounds
  // to 128.
  EnvironmentValues v;
  v.overcast = 0.3456f;
  v.fog = 1.0f;
  v.third = std::exp(-5.0f);
  v.timeOfDay = 13 * 3600 + 25 * 60 + 7;
  v.ambient[0] = 1.0f;
  v.ambient[1] = 0.5f;
  v.diffuse[2] = 2.0f;  // 510 cut to 8 bits
  EnvironmentDisplay d = DisplayOf(v);
  EXPECT_EQ(d.overcast, 346);
  EXPECT_EQ(d.fog, 1000);
  EXPECT_TRUE(d.thirdOn);
  EXPECT_EQ(d.third, -5000);
  EXPECT_EQ(d.hours, 13);
  EXPECT_EQ(d.minutes, 25);
  EXPECT_EQ(d.seconds, 7);
  EXPECT_EQ(d.timeScroll, v.timeOfDay / 4);
  EXPECT_EQ(d.colourText, "[255, 128,   0]        [  0,   0, 254]");
}

TEST(ViewerEnvironment, ANegativeThirdValueIsOffAndOddFloatsStayBounded)
{
  EnvironmentValues v;
  // Any negative third value means off, while 0 further down still counts as on.
  v.third = -1;
  EXPECT_FALSE(DisplayOf(v).thirdOn);
  v.overcast = std::numeric_limits<float>::quiet_NaN();
  // A thousand times 1e30 does not fit 32 bits, so the display stops at the largest integer;
  // not-a-number shows as 0.
  v.fog = 1e30f;
  v.third = 0;
  v.ambient[0] = -std::numeric_limits<float>::infinity();
  EnvironmentDisplay d = DisplayOf(v);
  EXPECT_EQ(d.overcast, 0);
  EXPECT_EQ(d.fog, INT32_MAX);
  EXPECT_TRUE(d.thirdOn);
  EXPECT_EQ(d.third, INT32_MIN) << "ln 0 is minus infinity";
  EXPECT_EQ(d.ambient[0], 0);
}

TEST(ViewerEnvironment, TimeScrollChanges)
{
  struct Case
  {
    int32_t code, thumb, time, change;
  };
  // The result is a change to add, not a new time. Code 5 takes the thumb in units of four
  // seconds: 50 * 4 - 100 = 100. Code 7 goes to the day's end: 86400 - 100 = 86300.
  for (const Case &c : {Case{0, 0, 100, -60}, Case{1, 0, 100, 60}, Case{2, 0, 100, -3600}, Case{3, 0, 100, 3600},
                        Case{5, 50, 100, 100}, Case{6, 0, 100, -100}, Case{7, 0, 100, 86300}, Case{4, 0, 100, 0}})
    EXPECT_EQ(TimeScrollChange(c.code, c.thumb, c.time), c.change) << "code " << c.code;
}

TEST(ViewerEnvironment, PresetBytes)
{
  EnvironmentValues v;
  v.overcast = 0.5f;
  v.fog = 0.25f;
  v.third = -1;
  v.timeOfDay = 3600;
  v.ambient[0] = 1;
  uint8_t bytes[PresetSize];
  PackPreset(bytes, v);
  // Only the first 16 bytes are held against this table, four for each of the four values set
  // above; the ambient colour has no place in them.
  const uint8_t expected[16] = {0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0xBF, 0x10, 0x0E, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  EnvironmentValues back = UnpackPreset(bytes);
  EXPECT_EQ(back.overcast, 0.5f);
  EXPECT_EQ(back.timeOfDay, 3600);
  EXPECT_EQ(back.ambient[0], 0.0f) << "a preset holds only the four values";
}
} // namespace
