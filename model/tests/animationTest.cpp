/*
 * Checks how a level's animation phases are retimed, mirrored, thinned, softened and shifted: a
 * test builds a small level, runs an operation and reads the phases back. LevelWithPhases and
 * AddPhase build the input, and Times and Markers turn the phase list into vectors that compare in
 * one step. Points have to exist before phases, because AddPhase fills as many positions as the
 * level then has points. Where a phase with a negative time is present it stands for the rest
 * pose, which the operation must leave alone. Some tests also set a current phase and check its
 * index or the level's own points, which show its positions.
 */
#include "levelBuilder.hpp"
#include "model/animation.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Appends a phase at the time whose positions are those the function gives each point.
template <class Positions>
void AddPhase(ObjectData &level, float time, Positions positions)
{
  AnimationPhase phase(&level);
  // Has to come before the loop, which writes by index one position for each point of the level.
  phase.Validate();
  phase.SetTime(time);
  for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = positions(i);
  // A failed ASSERT_TRUE leaves this function, not the test that called it.
  ASSERT_TRUE(level.AddAnimation(phase)) << "phase at " << time;
}

// A level of n points whose phases, at the given times, put every point at x = the
// phase's list index (so a phase can be recognised after it moved in the list).
ObjectData LevelWithPhases(std::initializer_list<float> times, int32_t nPoints = 1)
{
  ObjectData level;
  for (int32_t i = 0; i < nPoints; ++i) AddPoint(level, 0, 0, 0);
  int32_t index = 0;
  for (float time : times)
  {
    // The times {-0.5, 0, 0.5} give x = 0, 1 and 2, whatever the times are.
    float x = float(index++);
    AddPhase(level, time, [x](int32_t) { return Vector3P(x, 0, 0); });
  }
  return level;
}

// The times in list order, unsorted, so a comparison also checks the order an operation left
// behind.
std::vector<float> Times(const ObjectData &level)
{
  std::vector<float> times;
  for (int32_t i = 0; i < level.NAnimations(); ++i) times.push_back(level.GetAnimation(i)->GetTime());
  return times;
}

// The original list index of each phase, read back from its marker position.
std::vector<int> Markers(const ObjectData &level)
{
  // Reads point 0, so the level needs at least one point; the cast drops a fraction, so markers
  // have to be whole numbers.
  std::vector<int> markers;
  for (int32_t i = 0; i < level.NAnimations(); ++i) markers.push_back(int((*level.GetAnimation(i))[0].x));
  return markers;
}

void SelectPoint(ObjectData &level, int32_t point, uint8_t weight = 255)
{
  level.GetSelection()->SetPointWeight(point, weight);
}
} // namespace

// The four phases from 0 on get k / 4, or k / 3 when the last is to end at 1, so the third reads
// 0.5 or 2 / 3. Of the uneven times 3, 7, 8 and 9 just the order matters, and the phase at -0.5 is
// not counted.
TEST(AnimationTime, AutoTimeSpreadsThePhasesOverOneWithoutTheRestPose)
{
  ObjectData level = LevelWithPhases({-0.5f, 3, 7, 8, 9});
  level.AutoTime(false);
  EXPECT_EQ(Times(level), (std::vector<float>{-0.5f, 0, 0.25f, 0.5f, 0.75f}));
  level.AutoTime(true);
  EXPECT_EQ(Times(level), (std::vector<float>{-0.5f, 0, 1.0f / 3, 2.0f / 3, 1}));
}

// Dividing by the count less one would be 0 / 0 here; the expected time is 0.
TEST(AnimationTime, AutoTimeEndingAtOneOnASinglePhaseStartsItAtZero)
{
  ObjectData level = LevelWithPhases({0.4f});
  level.AutoTime(true);
  EXPECT_EQ(Times(level), std::vector<float>{0});
}

// The result fits t becoming 0.75 - t, the last time less its own: 0.25 goes to 0.5. Without the
// sort the markers would still read 0 to 3, beside falling times.
TEST(AnimationTime, MirrorReversesTheOrderAndSorts)
{
  ObjectData level = LevelWithPhases({0, 0.25f, 0.5f, 0.75f});
  level.MirrorAnimation();
  EXPECT_EQ(Times(level), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(Markers(level), (std::vector<int>{3, 2, 1, 0})) << "the former last phase is now at 0, the first at 0.75";
}

TEST(AnimationTime, MirrorLeavesTheRestPoseWhereItIs)
{
  ObjectData level = LevelWithPhases({-0.5f, 0, 0.5f});
  level.MirrorAnimation();
  EXPECT_EQ(Times(level), (std::vector<float>{-0.5f, 0, 0.5f}));
  EXPECT_EQ(Markers(level), (std::vector<int>{0, 2, 1}));
}

// Indices 2 and 4 go, and 6 in the longer list, so six and seven phases both end as four, and with
// seven the last one is lost.
TEST(AnimationTime, HalfRateKeepsTheFirstTwoThenEverySecondPhase)
{
  ObjectData six = LevelWithPhases({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  six.HalfRateAnimation();
  EXPECT_EQ(Markers(six), (std::vector<int>{0, 1, 3, 5}));
  ObjectData seven = LevelWithPhases({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  seven.HalfRateAnimation();
  EXPECT_EQ(Markers(seven), (std::vector<int>{0, 1, 3, 5}));
}

// The current phase is an index into the list, so deletions before it must lower it: phases 2 and
// 4 go, and 5 becomes 5 - 2 = 3. When the current phase itself goes, the index becomes -1, no
// phase.
TEST(AnimationTime, HalfRateKeepsTheCurrentPhaseValid)
{
  ObjectData level = LevelWithPhases({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  level.UseAnimation(5);
  level.HalfRateAnimation();
  EXPECT_EQ(level.CurrentAnimation(), 3) << "the last phase moved from index 5 to 3";
  ObjectData other = LevelWithPhases({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  other.UseAnimation(2);
  other.HalfRateAnimation();
  EXPECT_EQ(other.CurrentAnimation(), -1) << "the current phase was deleted";
}

// The point has full weight, so the markers stay for want of a phase to pull toward.
TEST(AnimationSoften, TowardCurrentWithoutACurrentPhaseChangesNothing)
{
  ObjectData level = LevelWithPhases({0, 0.5f});
  SelectPoint(level, 0);
  level.SoftenAnimation(0, 0, 0, true, 1, false, false);
  EXPECT_EQ(Markers(level), (std::vector<int>{0, 1}));
}

// The first three arguments say how much of x, y and z to keep: 1 keeps y, 0 lets x and z go to
// the mean, 6 / 5 = 1.2 and 20 / 5 = 4. The rest pose adds nothing to the sum, or x would be 16 /
// 5, but it does count in the divisor.
TEST(AnimationSoften, TowardTheMeanDividesByEveryPhase)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0, 0, 0);
  AddPhase(level, -0.5f, [](int32_t) { return Vector3P(10, 10, 10); });
  float xs[4] = {0, 1, 2, 3};
  // Capturing k by reference works because AddPhase calls the function before the loop moves on.
  for (int k = 0; k < 4; ++k) AddPhase(level, 0.25f * k, [&](int32_t) { return Vector3P(xs[k], xs[k], 5); });
  SelectPoint(level, 0);
  level.SoftenAnimation(0, 1, 0, false, 1, false, false);
  // The sum 6 of the four phases in the animation over all five phases.
  for (int k = 1; k <= 4; ++k)
  {
    const AnimationPhase &phase = *level.GetAnimation(k);
    EXPECT_FLOAT_EQ(phase[0].x, 1.2f) << "phase " << k;
    EXPECT_EQ(phase[0].y, xs[k - 1]) << "Y is kept whole";
    EXPECT_FLOAT_EQ(phase[0].z, 4.0f);
    EXPECT_EQ(phase[1].x, xs[k - 1]) << "an unselected point stays";
  }
  EXPECT_EQ((*level.GetAnimation(0))[0], Vector3P(10, 10, 10)) << "the rest pose stays";
}

// The factor is 1 - distance / 0.5, and x becomes x * (1 - factor): 4 * 0.5 = 2, 8 * 1 = 8, 12 *
// 0.5 = 6. Markers here reads softened positions, not list indices.
TEST(AnimationSoften, FalloffAndCyclicDistanceTowardTheCurrentPhase)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  float xs[4] = {0, 4, 8, 12};
  for (int k = 0; k < 4; ++k) AddPhase(level, 0.25f * k, [&](int32_t) { return Vector3P(xs[k], 0, 0); });
  level.UseAnimation(0);
  SelectPoint(level, 0);
  level.SoftenAnimation(0, 0, 0, true, 0.5f, true, true);
  // Distances 0, 0.25, 0.5 and 0.75 (cyclic: 0.25); factors 1, 0.5, 0, 0.5 pull toward 0.
  EXPECT_EQ(Markers(level), (std::vector<int>{0, 2, 8, 6}));
  EXPECT_EQ(level.CurrentAnimation(), 0);
  EXPECT_EQ(level.Point(0).x, 0);
}

// The weight 51 is 51 / 255 = 0.2 of a full member, so x goes a fifth of the way from 4 toward 0,
// to 3.2.
TEST(AnimationSoften, AHalfWeightMovesHalfWay)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPhase(level, 0, [](int32_t) { return Vector3P(0, 0, 0); });
  AddPhase(level, 0.5f, [](int32_t) { return Vector3P(4, 0, 0); });
  level.UseAnimation(0);
  SelectPoint(level, 0, 51);
  level.SoftenAnimation(0, 0, 0, true, 1, false, false);
  EXPECT_FLOAT_EQ((*level.GetAnimation(1))[0].x, 4 * (1 - 0.2f));
}

// The centre moves from x = 0.5 to 2.5 and from z = 0 to -1 between times 0 and 1. An unknown name
// and a null name give the zero vector.
TEST(AnimationStep, MeasuresTheCentreOverTheWholeAnimation)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0, 0, 0);
  for (float t : {0.0f, 0.5f, 1.0f})
    AddPhase(level, t, [t](int32_t i) { return Vector3P(2 * t + float(i), 0, -t); });
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetPointSelected(1, true);
  // Stores the current selection under the name, so the points have to be selected before this
  // call.
  level.SaveNamedSel("feet");
  EXPECT_EQ(level.ComputeAnimationStep("feet"), Vector3P(2, 0, -1));
  EXPECT_EQ(level.ComputeAnimationStep("hands"), VZeroP);
  EXPECT_EQ(level.ComputeAnimationStep(nullptr), VZeroP);
}

// The centre moves 3 along z in half a unit of time, so the step for a whole unit is 3 / 0.5 = 6.
TEST(AnimationStep, ShortAnimationsMeasureBetweenZeroAndHalf)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPhase(level, 0, [](int32_t) { return Vector3P(0, 0, 0); });
  AddPhase(level, 0.5f, [](int32_t) { return Vector3P(0, 0, 3); });
  level.GetSelection()->SetPointSelected(0, true);
  level.SaveNamedSel("s");
  EXPECT_EQ(level.ComputeAnimationStep("s"), Vector3P(0, 0, 6));
}

TEST(AnimationStep, NoMotionCanBeMeasuredOverOnePhase)
{
  ObjectData single = LevelWithPhases({0.2f});
  single.GetSelection()->SetPointSelected(0, true);
  single.SaveNamedSel("s");
  EXPECT_EQ(single.ComputeAnimationStep("s"), VZeroP);
  // Phases at 0.3 and 1: the phases nearest 0 and 0.5 are one, and the last is not far
  // enough from it to measure over; a step of 0 / 0 would be no number.
  ObjectData pair = LevelWithPhases({0.3f, 1});
  pair.GetSelection()->SetPointSelected(0, true);
  pair.SaveNamedSel("s");
  EXPECT_EQ(pair.ComputeAnimationStep("s"), VZeroP);
  // The markers do move, from x = 0 to 2, so the zero step comes from the selection having no
  // points to take a centre of.
  ObjectData empty = LevelWithPhases({0, 0.5f, 1});
  empty.SaveNamedSel("s");
  EXPECT_EQ(empty.ComputeAnimationStep("s"), VZeroP) << "a selection of no point";
}

// The phase at 0.5 starts at x = 2 and ends at 2 - 0.5 * 2 = 1, with z = 0 - 0.5 * 4 = -2. The
// markers rise by 1 per half unit, just what the step takes away, so the three animated phases all
// end at x = 1.
TEST(AnimationStep, RemoveTakesTimeTimesStepFromEveryAnimatedPhase)
{
  ObjectData level = LevelWithPhases({-0.5f, 0, 0.5f, 1}, 2);
  level.UseAnimation(2);
  level.RemoveAnimationStep(Vector3P(2, 0, 4));
  EXPECT_EQ((*level.GetAnimation(0))[1], Vector3P(0, 0, 0)) << "the rest pose stays";
  EXPECT_EQ((*level.GetAnimation(1))[1], Vector3P(1, 0, 0));
  EXPECT_EQ((*level.GetAnimation(2))[1], Vector3P(1, 0, -2));
  EXPECT_EQ((*level.GetAnimation(3))[0], Vector3P(1, 0, -4));
  EXPECT_EQ(level.CurrentAnimation(), 2);
  EXPECT_EQ(level.Point(1).Position(), Vector3P(1, 0, -2)) << "the current phase is shown again";
}

// One offset, from the phase nearest 0, moves the animated phases alike: x drops by 3, so the last
// phase's point 0 goes from 5 to 2. Centred on its own centre, 5.5, it would read -0.5. The second
// call takes 4 from z in the same way, and y stays.
TEST(AnimationCentre, MovesTheSelectionCentreNearZeroOntoTheAxis)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0, 0, 0);
  AddPhase(level, -0.5f, [](int32_t) { return Vector3P(7, 7, 7); });
  AddPhase(level, 0.1f, [](int32_t i) { return Vector3P(2 + 2 * float(i), 1, 4); });
  AddPhase(level, 0.6f, [](int32_t i) { return Vector3P(5 + float(i), 2, 6); });
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetPointSelected(1, true);
  level.SaveNamedSel("body");
  level.UseAnimation(1);
  // Centre in the phase nearest 0: (3, 1, 4).
  level.NormalizeCenter(true, false, "body");
  EXPECT_EQ((*level.GetAnimation(1))[1], Vector3P(1, 1, 4));
  EXPECT_EQ((*level.GetAnimation(2))[0], Vector3P(2, 2, 6));
  EXPECT_EQ((*level.GetAnimation(0))[0], Vector3P(7, 7, 7));
  level.NormalizeCenter(false, true, "body");
  EXPECT_EQ((*level.GetAnimation(2))[0], Vector3P(2, 2, 2));
  EXPECT_EQ(level.CurrentAnimation(), 1);
  EXPECT_EQ(level.Point(1).Position(), Vector3P(1, 1, 0));
}

// An empty selection and an unknown name both give no centre to move; a level without phases keeps
// its points too.
TEST(AnimationCentre, NothingMovesWithoutASelectedPoint)
{
  ObjectData level = LevelWithPhases({0, 0.5f});
  level.SaveNamedSel("none");
  level.UseAnimation(1);
  level.NormalizeCenter(true, true, "none");
  level.NormalizeCenter(true, true, "missing");
  EXPECT_EQ(Markers(level), (std::vector<int>{0, 1}));
  EXPECT_EQ(level.CurrentAnimation(), 1) << "the current phase is restored on every path";
  ObjectData bare;
  AddPoint(bare, 1, 2, 3);
  bare.NormalizeCenter(true, true, "none");
  EXPECT_EQ(bare.Point(0).Position(), Vector3P(1, 2, 3));
}
