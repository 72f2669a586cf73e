/*
 * Checks how a stack of detail levels keeps its order, its active index and its point data through
 * insertion, deletion, lookup, centring, copying and merging. StackOf builds a stack from
 * resolutions in whatever order they are listed, and Resolutions reads them back by index, so one
 * comparison covers the whole order. A level given to InsertLevel passes to the stack; a test
 * deletes it only when the insertion was refused or the level was detached.
 */
#include "levelBuilder.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The list must hold at least one value, since the first is read unconditionally for the level the
// constructor makes.
LODObject StackOf(std::initializer_list<float> resolutions)
{
  LODObject stack(*resolutions.begin());
  for (auto it = resolutions.begin() + 1; it != resolutions.end(); ++it) stack.InsertLevel(new ObjectData, *it);
  return stack;
}

std::vector<float> Resolutions(const LODObject &stack)
{
  std::vector<float> out;
  for (int32_t i = 0; i < stack.NLevels(); ++i) out.push_back(stack.Resolution(i));
  return out;
}
} // namespace

TEST(LODObject, ANewStackHoldsOneCleanLevel)
{
  LODObject stack(2.5f);
  EXPECT_EQ(stack.NLevels(), 1);
  EXPECT_EQ(stack.Resolution(0), 2.5f);
  EXPECT_EQ(stack.ActiveIndex(), 0);
  EXPECT_FALSE(stack.IsDirty());
}

TEST(LODObject, InsertionKeepsOrderAndPutsEqualsAfter)
{
  LODObject stack = StackOf({2.0f, 1.0f});
  ObjectData *second = new ObjectData;
  // The new 1 goes behind the 1 already at index 0, so the answer is 1 and the old 2 moves to
  // index 2.
  EXPECT_EQ(stack.InsertLevel(second, 1.0f), 1);
  EXPECT_EQ(stack.Level(1), second);
  EXPECT_EQ(Resolutions(stack), (std::vector<float>{1, 1, 2}));
  EXPECT_TRUE(stack.IsDirty());
}

TEST(LODObject, TheThirtyThirdLevelIsRefused)
{
  LODObject stack(0);
  // The constructor's level counts too, so 31 insertions fill the stack to 32.
  for (int32_t i = 1; i < 32; ++i) ASSERT_GE(stack.InsertLevel(new ObjectData, float(i)), 0);
  ObjectData extra;
  EXPECT_EQ(stack.AddLevel(extra, 100), -1);
  ObjectData *owned = new ObjectData;
  // A refused level still belongs to the caller, hence the delete below.
  EXPECT_EQ(stack.InsertLevel(owned, 100), -1);
  delete owned;
  EXPECT_EQ(stack.NLevels(), 32);
}

TEST(LODObject, InsertionKeepsTheActiveLevelOrMakesTheNewOneActive)
{
  LODObject below = StackOf({1, 2, 3});
  below.SetActive(2);
  // 0.5 goes in at index 0, so the active index moves from 2 to 3 to stay on resolution 3.
  below.InsertLevel(new ObjectData, 0.5f);
  EXPECT_EQ(below.ActiveIndex(), 3);
  EXPECT_EQ(below.Resolution(below.ActiveIndex()), 3.0f);

  LODObject at = StackOf({1, 2, 3});
  at.SetActive(2);
  // 2.5 lands on the active index itself; the index stays 2 and now means the new level.
  EXPECT_EQ(at.InsertLevel(new ObjectData, 2.5f), 2);
  EXPECT_EQ(at.ActiveIndex(), 2);
  EXPECT_EQ(at.Resolution(2), 2.5f);
}

TEST(LODObject, DeletionRefusesTheLastLevelAndMovesTheActiveDown)
{
  LODObject one(0);
  EXPECT_FALSE(one.DeleteLevel(0));
  EXPECT_EQ(one.DetachLevel(0), nullptr);

  LODObject stack = StackOf({1, 2, 3});
  stack.SetActive(2);
  EXPECT_TRUE(stack.DeleteLevel(2));
  EXPECT_EQ(stack.ActiveIndex(), 1);

  LODObject first = StackOf({1, 2});
  EXPECT_TRUE(first.DeleteLevel(0));
  // Index 0 cannot move down, so it stays and now means the former second level.
  EXPECT_EQ(first.ActiveIndex(), 0);
  EXPECT_EQ(first.Resolution(0), 2.0f);

  LODObject detach = StackOf({1, 2, 3});
  ObjectData *level = detach.Level(1);
  ObjectData *taken = detach.DetachLevel(1);
  EXPECT_EQ(taken, level);
  delete taken;
  EXPECT_EQ(Resolutions(detach), (std::vector<float>{1, 3}));
  EXPECT_FALSE(detach.SetActive(2));
}

TEST(LODObject, ChangingAResolutionKeepsTheActiveLevel)
{
  LODObject stack = StackOf({1, 2, 3});
  stack.SetActive(2);
  ObjectData *active = stack.Active();
  // Resolution 1 becomes 2.5 and moves behind 2, so the answer is its new index, 1.
  EXPECT_EQ(stack.ChangeResolution(0, 2.5f), 1);
  EXPECT_EQ(Resolutions(stack), (std::vector<float>{2, 2.5f, 3}));
  EXPECT_EQ(stack.Active(), active);
  EXPECT_EQ(stack.ActiveIndex(), 2);

  stack.SetActive(0);
  active = stack.Active();
  // 2.1 finds the nearest level, 2, which is the active one; as 10 it moves to the end and the
  // active index follows from 0 to 2.
  EXPECT_TRUE(stack.ChangeResolutionOf(2.1f, 10));
  EXPECT_EQ(stack.Active(), active);
  EXPECT_EQ(stack.ActiveIndex(), 2);
}

TEST(LODObject, LookupsFollowTheirTieRules)
{
  LODObject stack = StackOf({1000, 1, 3});
  // Being 0.5 off passes at 1000 while 0.002 off fails at 1, so the tolerance grows with the
  // resolution.
  EXPECT_EQ(stack.FindLevelExact(1000.5f), 2);
  EXPECT_EQ(stack.FindLevelExact(1.002f), -1);
  EXPECT_EQ(stack.FindLevel(2.0f), 0) << "a tie keeps the lower index";
  LODObject twins = StackOf({5, 5});
  EXPECT_EQ(twins.FindLevelExact(5), 1) << "an exact tie goes to the higher index";
  LODObject zero = StackOf({0.0001f});
  EXPECT_EQ(zero.FindLevelExact(0), -1);
}

TEST(LODObject, CenterAllMovesPointsAndPhases)
{
  LODObject stack(0);
  ObjectData &level = *stack.Level(0);
  AddPoint(level, 2, 0, 0);
  AddPoint(level, 4, 2, -2);
  AnimationPhase phase(&level);
  phase.Validate();
  // The phase puts point 0 on the centre, so it must end at the origin although the point itself
  // does not.
  phase[0] = Vector3P(3, 1, -1);
  level.AddAnimation(phase);
  Vector3P centre = stack.CenterAll();
  EXPECT_EQ(centre, Vector3P(3, 1, -1));
  EXPECT_EQ(level.Point(0).Position(), Vector3P(-1, -1, 1));
  EXPECT_EQ((*level.GetAnimation(0))[0], Vector3P(0, 0, 0));
  LODObject empty(0);
  EXPECT_EQ(empty.CenterAll(), Vector3P(0, 0, 0));
}

TEST(LODObject, ACopyIsIndependentAndClean)
{
  LODObject stack = StackOf({1, 2});
  AddPoint(*stack.Level(0), 1, 1, 1);
  stack.SetActive(1);
  LODObject copy(stack);
  EXPECT_FALSE(copy.IsDirty());
  EXPECT_EQ(copy.ActiveIndex(), 1);
  EXPECT_NE(copy.Level(0), stack.Level(0));
  copy.Level(0)->Point(0).SetPosition(Vector3P(5, 5, 5));
  EXPECT_EQ(stack.Level(0)->Point(0).Position(), Vector3P(1, 1, 1));
  LODObject assigned(7);
  assigned = stack;
  EXPECT_EQ(Resolutions(assigned), (std::vector<float>{1, 2}));
}

TEST(LODObject, MergeCreatesMissingLevelsAndMergesMatches)
{
  LODObject target(1);
  AddPoint(*target.Level(0), 0, 0, 0);
  LODObject source = StackOf({1, 5000});
  AddPoint(*source.Level(0), 1, 1, 1);
  // The added source level brings one point, so two points in target level 1 show that the
  // target's own point was copied there first.
  AddPoint(*source.Level(1), 2, 2, 2);
  ASSERT_TRUE(target.Merge(source, true, nullptr, true));
  ASSERT_EQ(Resolutions(target), (std::vector<float>{1, 5000}));
  EXPECT_EQ(target.Level(0)->NPoints(), 2);
  EXPECT_EQ(target.Level(1)->NPoints(), 2) << "a copy of the nearest level, then the source merged in";
}
