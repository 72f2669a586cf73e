/*
 * Exercises texture coordinate sets on small levels whose faces all use vertex 0, since only the
 * number of faces matters here. A face owns four slots in a set, so sizes are checked in multiples
 * of four. The tests cover growth on first write, the level's handling of ids and of the active
 * set, and the shifting of slots when faces are deleted or compacted.
 */
#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(UVSets, ASetGrowsWhenItIsFirstWritten)
{
  ObjectData level;
  for (int i = 0; i < 3; ++i) AddFace(level, {0, 0, 0});
  EXPECT_EQ(level.GetActiveUVSet()->Size(), 0);
  FaceT face(&level, 1);
  EXPECT_EQ(face.GetU(2), 0);
  face.SetU(2, 0.5f);
  // Writing slot 1 * 4 + 2 = 6 sizes the set for all three faces, 3 * 4 = 12, not just up to the
  // slot written.
  EXPECT_EQ(level.GetActiveUVSet()->Size(), 12);
  EXPECT_EQ(face.GetU(2), 0.5f);
}

TEST(UVSets, AddRefusesAnIdInUseAndFindsTheFirstFreeId)
{
  ObjectData level;
  EXPECT_NE(level.AddUVSet(2), nullptr);
  EXPECT_EQ(level.AddUVSet(2), nullptr);
  // Ids 0 and 2 are taken, so the search gives 1 and then 3.
  EXPECT_EQ(level.AddUVSet(-1)->GetId(), 1);
  EXPECT_EQ(level.AddUVSet(-1)->GetId(), 3);
  EXPECT_EQ(level.GetActiveUVSet()->GetId(), 0) << "a new set does not become active";
}

TEST(UVSets, DeletingTheActiveSetActivatesSetZero)
{
  ObjectData level;
  level.AddUVSet(5);
  EXPECT_TRUE(level.SetActiveUVSet(5));
  EXPECT_FALSE(level.SetActiveUVSet(6));
  EXPECT_TRUE(level.DeleteUVSet(5));
  EXPECT_EQ(level.GetActiveUVSet()->GetId(), 0);
  EXPECT_FALSE(level.DeleteUVSet(0));
  EXPECT_FALSE(level.DeleteUVSet(5));
  EXPECT_EQ(level.NUVSets(), 1);
}

TEST(UVSets, CompactKeepsTheUnselectedFacesInOrder)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddFace(level, {0, 0, 0});
  UVSet &set = *level.GetActiveUVSet();
  for (int f = 0; f < 4; ++f)
    for (int j = 0; j < 4; ++j) set.SetUV(j, f, UVPair{float(f), float(j)});
  Selection sel(&level);
  sel.SetFaceFlag(1, 1);
  sel.SetFaceFlag(3, 1);
  set.Compact(sel);
  ASSERT_EQ(set.Size(), 8);
  EXPECT_EQ(set.GetUV(3, 0), (UVPair{0, 3}));
  // Faces 0 and 2 survive, so the old face 2 is now face 1 and its u still reads 2.
  EXPECT_EQ(set.GetUV(2, 1), (UVPair{2, 2}));
}

TEST(UVSets, DeleteFaceMovesTheLaterFacesDown)
{
  ObjectData level;
  AddFace(level, {0, 0, 0});
  AddFace(level, {0, 0, 0});
  UVSet &set = *level.GetActiveUVSet();
  set.SetUV(1, 1, UVPair{7, 8});
  set.DeleteFace(0);
  ASSERT_EQ(set.Size(), 4);
  EXPECT_EQ(set.GetUV(1, 0), (UVPair{7, 8}));
}

TEST(UVSets, SortOrdersByIdAndKeepsTheActiveSet)
{
  ObjectData level;
  level.AddUVSet(7);
  level.AddUVSet(3);
  level.SetActiveUVSet(7);
  UVSet *active = level.GetActiveUVSet();
  level.SortUVSets();
  std::vector<int> ids;
  for (int i = 0; i < level.NUVSets(); ++i) ids.push_back(level.GetUVSetAt(i)->GetId());
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 7}));
  // Compared by address: the same object must stay active although its position changes.
  EXPECT_EQ(level.GetActiveUVSet(), active);
}

TEST(UVSets, CompactingAShortSetKeepsWhatItHolds)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddFace(level, {0, 0, 0});
  UVSet &set = *level.GetActiveUVSet();
  UVSet &unused = *level.AddUVSet(1);
  set.SetUV(0, 1, UVPair{1, 1});
  set.Coords().Resize(8); // written before faces 2 and 3 were added
  Selection sel(&level);
  sel.SetFaceFlag(0, 1);
  sel.SetFaceFlag(3, 1);
  set.Compact(sel);
  unused.Compact(sel);
  // The set holds faces 0 and 1 only. Face 0 is dropped, face 1 moves into its place, and the flag
  // on face 3 lies past the end.
  EXPECT_EQ(set.GetUV(0, 0), (UVPair{1, 1}));
  EXPECT_EQ(set.GetUV(0, 1), (UVPair{0, 0}));
  EXPECT_EQ(unused.Size(), 0) << "a set never written is not filled with zeros";
}
