// The transform dialog's values kept per kind, the preview countdown, the proxy-level
// slider's scale.
#include "tools/transformValues.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(TransformValues, EachKindKeepsItsOwnValuesStartingFromItsDefaults)
{
  // These are references to the stored values, so a change made through them is seen by later
  // calls.
  TransformKindValues &move = LastTransformValues(TransformMove);
  TransformKindValues &scale = LastTransformValues(TransformScale);
  EXPECT_EQ(scale.x, 1);
  EXPECT_EQ(scale.z, 1);
  EXPECT_TRUE(scale.selectedOnly);
  EXPECT_EQ(LastTransformValues(TransformRotate).y, 0);
  // The stored values outlive the test, so the copy is put back at the end; otherwise other tests
  // would find x at 4.
  TransformKindValues kept = move;
  move.x = 4;
  EXPECT_EQ(LastTransformValues(TransformMove).x, 4);
  EXPECT_EQ(LastTransformValues(TransformRotate).x, 0) << "the kinds do not share values";

  TransformParams params;
  params.commandId = TransformMove;
  ApplyKindValues(move, params);
  EXPECT_EQ(params.x, 4);
  EXPECT_TRUE(params.selectedOnly);
  params.allLods = true;
  EXPECT_TRUE(KindValuesOf(params).allLods);
  move = kept;
}

TEST(TransformValues, APreviewFollowsAtTheSecondTickAfterTheLastEdit)
{
  PreviewCountdown countdown;
  EXPECT_FALSE(countdown.Tick()) << "nothing edited yet";
  // An edit arms the countdown for two ticks. The second edit comes after one tick, so two more
  // are needed before Tick returns true.
  countdown.Edited();
  EXPECT_FALSE(countdown.Tick());
  countdown.Edited(); // typing again starts over
  EXPECT_FALSE(countdown.Tick());
  EXPECT_TRUE(countdown.Tick());
  countdown.Finished();
  EXPECT_FALSE(countdown.Tick());
  EXPECT_EQ(countdown.GetState(), PreviewCountdown::Done);
}

TEST(ProxyLevelScale, ALevelOfOnePutsTheSliderAtZeroAndTheEndsAreKept)
{
  EXPECT_EQ(ProxyLevelSliderPosition(1), 0);
  // The position is 100 times the natural logarithm of the level, held between -600 and 600. Zero
  // and NaN have no usable logarithm and go to the lower end.
  EXPECT_EQ(ProxyLevelSliderPosition(std::exp(1.5f)), 150);
  EXPECT_EQ(ProxyLevelSliderPosition(1e30f), 600);
  EXPECT_EQ(ProxyLevelSliderPosition(0), -600);
  EXPECT_EQ(ProxyLevelSliderPosition(std::nanf("")), -600);
  EXPECT_FLOAT_EQ(ProxyLevelOfSlider(0), 1);
  EXPECT_NEAR(ProxyLevelOfSlider(600), 403.4288f, 1e-3f);
  EXPECT_NEAR(ProxyLevelOfSlider(-600), 0.0024788f, 1e-6f);
  // The trip through a float level can land slightly beside the whole number, so the position must
  // be rounded, not cut off: 332.99 has to give 333.
  for (int32_t p : {-600, -1, 0, 1, 333, 600}) EXPECT_EQ(ProxyLevelSliderPosition(ProxyLevelOfSlider(p)), p);
}
