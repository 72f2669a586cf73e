// The side bars' rules: snapping, proxy names, the previous frame, Time Range weights, the
// level dialog's choice, typed numbers, the measured values and the extrude segments. New
// selection names and level resolutions: document/tests/namedSelLodAnimCommandsTest.cpp.
#include "shell/bars/barRules.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The rules behind the side bars and their dialogs are checked as plain functions, called with
// literal values and without a window. The cases share no state, so they can run in any order.
// They concentrate on the edges: halfway values, wrapping and clamping, names that do not match,
// and text that is only partly a number or none at all.
TEST(BarRules, FloatingLengthsSnapToSixteenPixelsHalfUp)
{
  EXPECT_EQ(SnapBarLength(0), 0);
  EXPECT_EQ(SnapBarLength(7), 0);
  EXPECT_EQ(SnapBarLength(8), 16);
  // 161 is just past ten steps of 16 and falls back to 160, while 168 is exactly ten and a half
  // and goes up to 176.
  EXPECT_EQ(SnapBarLength(161), 160);
  EXPECT_EQ(SnapBarLength(168), 176);
}

TEST(BarRules, ProxyNamesWithAFolderAreShortenedInTheList)
{
  EXPECT_EQ(SelectionListText("proxy:\\data\\trees\\oak.001", "proxy:"), "proxy::...\\oak.001");
  // The shortened text begins with the prefix passed in, not with the name's own spelling, so
  // PROXY: comes out in lower case.
  EXPECT_EQ(SelectionListText("PROXY:data\\oak.001", "proxy:"), "proxy::...\\oak.001") << "the prefix's case";
  EXPECT_EQ(SelectionListText("proxy:oak.001", "proxy:"), "proxy:oak.001") << "no folder";
  EXPECT_EQ(SelectionListText("wheels\\left", "proxy:"), "wheels\\left") << "no proxy";
}

TEST(BarRules, AProxyIsOneTriangleNamedWithThePrefix)
{
  EXPECT_TRUE(IsProxySelection(1, 3, "Proxy:oak.01", "proxy:"));
  EXPECT_FALSE(IsProxySelection(1, 4, "proxy:oak.01", "proxy:"));
  EXPECT_FALSE(IsProxySelection(2, 3, "proxy:oak.01", "proxy:"));
  EXPECT_FALSE(IsProxySelection(1, 3, "oak.01", "proxy:"));

  std::string proxy;
  // The number starts at -1 so that the 0 expected for a name without one must really have been
  // written.
  int32_t number = -1;
  SplitProxyName("proxy:oak.07", "proxy:", 256, proxy, number);
  EXPECT_EQ(proxy, "oak");
  EXPECT_EQ(number, 7);
  SplitProxyName("proxy:\\data\\oak", "proxy:", 256, proxy, number);
  EXPECT_EQ(proxy, "\\data\\oak");
  EXPECT_EQ(number, 0) << "no number";
  // A size of 4 leaves three characters and the terminating zero, so abcdef becomes abc.
  SplitProxyName("proxy:abcdef.3", "proxy:", 4, proxy, number);
  EXPECT_EQ(proxy, "abc") << "cut to the buffer";
}

// The dialog's number is its leading digits: a sign or a blank in front is no number.
TEST(BarRules, TheProxyNumberIsTheLeadingDigits)
{
  // Reading stops at the first character that is no digit, so "12.5" gives 12, and a number too
  // large for 32 bits stays at INT32_MAX.
  const struct
  {
    const char *text;
    int32_t number;
  } cases[] = {{"7", 7}, {"07x", 7}, {"12.5", 12}, {" 5", 0}, {"-3", 0}, {"+3", 0}, {"", 0}, {"abc", 0},
               {"99999999999", INT32_MAX}};
  for (const auto &c : cases)
    EXPECT_EQ(ProxyNumberFromText(c.text), c.number) << "\"" << c.text << "\"";
}

TEST(BarRules, PreviousFrameWrapsAroundThePhases)
{
  EXPECT_EQ(PreviousFramePhase(0, -1, 4), 3);
  EXPECT_EQ(PreviousFramePhase(0, 5, 4), 1);
  // 2 - 9 is -7, more than one round below 0, and two rounds of 4 bring it to 1. A plain C++
  // remainder would be negative here.
  EXPECT_EQ(PreviousFramePhase(2, -9, 4), 1);
  EXPECT_EQ(PreviousFramePhase(2, 0, 4), -1) << "0 shows no previous frame";
}

TEST(BarRules, TimeRangeWeightsAroundTheFocusedPhase)
{
  // The focused phase is at 1.0 and the range is 0.5. The phase at 0.75 is 0.25 away and weighs 1
  // - 0.25 / 0.5 = 0.5, and the one at 0.5 lies on the edge and weighs 0. With looping, time 0
  // coincides with 1.0 and weighs 1. Without interpolation every phase nearer than the range
  // weighs 1.
  const std::vector<float> times = {0, 0.25f, 0.5f, 0.75f, 1.0f};
  struct Case
  {
    bool loop, interpolate;
    std::vector<float> expected;
  } cases[] = {
    {true, true, {1, 0.5f, 0, 0.5f, 1}},
    {false, true, {0, 0, 0, 0.5f, 1}},
    {true, false, {1, 1, 0, 1, 1}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TimeRangeWeights(times, 4, 0.5f, c.loop, c.interpolate), c.expected)
      << "loop " << c.loop << ", interpolate " << c.interpolate;
  EXPECT_EQ(TimeRangeWeights(times, 2, 0, true, true), (std::vector<float>{0, 0, 1, 0, 0}))
    << "a range of 0 holds only the focused phase";
  // By its distance of 0.5 in a range of 2 the first phase would weigh 0.75, yet it stays 0.
  EXPECT_EQ(TimeRangeWeights({-0.5f, 0, 1}, 1, 2, true, true), (std::vector<float>{0, 1, 0.5f}))
    << "a phase before 0 keeps 0 and is not part of the span";
}

TEST(BarRules, LevelDialogChoosesItsEntry)
{
  // Sorted as the list shows them: "<resolution>", "Edit", "Geometry", "ShadowVolume".
  const float marker = -9e10f;
  const std::vector<float> entries = {marker, 20000.0f, 1e13f, 10000.0f};
  // 10005 is the entry at 10000 plus the number 5, and LodEntryResolution adds them up again.
  LodChoice shadow = ChooseLodEntry(10005, entries);
  EXPECT_EQ(shadow.entry, 3);
  EXPECT_TRUE(shadow.numberEnabled);
  EXPECT_EQ(shadow.number, 5.0f);
  EXPECT_EQ(LodEntryResolution(shadow.entry, entries[3], shadow.number), 10005.0f);
  LodChoice geometry = ChooseLodEntry(1e13f, entries);
  EXPECT_EQ(geometry.entry, 2);
  EXPECT_FALSE(geometry.numberEnabled);
  // The geometry entry takes no number, so the 7 is ignored.
  EXPECT_EQ(LodEntryResolution(2, entries[2], 7), 1e13f);
  LodChoice number = ChooseLodEntry(0, entries);
  EXPECT_EQ(number.entry, 0) << "0 matches no entry";
  EXPECT_TRUE(number.numberEnabled);
  EXPECT_EQ(LodEntryResolution(0, marker, 3.5f), 3.5f);
  // 20001 also lies above 10000, but it belongs to the entry at 20000.
  EXPECT_EQ(ChooseLodEntry(20001, entries).entry, 1);
  EXPECT_TRUE(LodEntryTakesNumber(1, 20000.0f));
  EXPECT_FALSE(LodEntryTakesNumber(2, 1e13f));
}

TEST(BarRules, TypedNumbersReadTheirStart)
{
  float value = -1;
  bool relative = true;
  EXPECT_TRUE(ParsePinText("0.5*", value, relative));
  EXPECT_EQ(value, 0.5f);
  EXPECT_TRUE(relative);
  // The flag is still true from the text before, so this shows that a number without the star
  // clears it.
  EXPECT_TRUE(ParsePinText(" 3", value, relative));
  EXPECT_EQ(value, 3.0f);
  EXPECT_FALSE(relative);
  // The three failed readings below must leave this 9 alone. The C library's strtof would accept
  // "inf", so the rule is narrower than that.
  value = 9;
  EXPECT_FALSE(ParsePinText("abc", value, relative));
  EXPECT_FALSE(ParsePinText("", value, relative));
  EXPECT_FALSE(ParseBarNumber("inf", value)) << "only the decimal form";
  EXPECT_EQ(value, 9.0f);
  EXPECT_TRUE(ParseBarNumber("6.5kg", value));
  EXPECT_EQ(value, 6.5f);
}

TEST(BarRules, MeasuringFromThePin)
{
  const float pin[3] = {1, 1, 1};
  const float point[3] = {1, 1, 3};
  Measure m = MeasureFromPin(point, pin);
  EXPECT_EQ(m.distance, 2.0f);
  EXPECT_EQ(m.direction[2], 1.0f);
  // The difference (0, 0, 2) points along z, which is azimuth 90. The zenith is counted from the
  // horizontal plane, so it is 0 here and 90 straight up along y.
  EXPECT_NEAR(m.azimuth, 90.0f, 1e-4);
  EXPECT_NEAR(m.zenith, 0.0f, 1e-4);
  const float up[3] = {1, 2, 1};
  EXPECT_NEAR(MeasureFromPin(up, pin).zenith, 90.0f, 1e-4);
  Measure none = MeasureFromPin(pin, pin);
  EXPECT_EQ(none.distance, 0.0f);
  EXPECT_FALSE(std::isnan(none.azimuth)) << "no direction gives zeros, not NaN";
}

TEST(BarRules, ExtrudeSegmentsStepWithinOneAndNinetyNineAndReadAsTyped)
{
  // The step is subtracted: -1 raises the count and 1 lowers it, as 5 becoming 6 shows.
  EXPECT_EQ(StepSegments(99, -1), 99) << "up at 99";
  EXPECT_EQ(StepSegments(1, 1), 1) << "down at 1";
  EXPECT_EQ(StepSegments(5, -1), 6);
  EXPECT_EQ(StepSegments(SegmentsFromText("500"), -1), 99) << "the arrows bring a typed count back to 99";
  struct Case
  {
    const char *text;
    // Typed counts are not held to 99, so 150 stays. Text without a number gives 0, and very long
    // digits end at 1000.
    int32_t segments;
  } cases[] = {{"12", 12}, {"150", 150}, {"", 0}, {"0", 0}, {"x", 0}, {"1000", 1000}, {"123456789012", 1000}};
  for (const Case &c : cases) EXPECT_EQ(SegmentsFromText(c.text), c.segments) << "\"" << c.text << "\"";
}
