/*
 * Checks CEdges, a directed table with a neighbour list per item, and PairSet, a set of pairs that
 * is filled, sealed and then asked. Most tests edit a table, read a list back entry by entry and
 * compare it with a plain vector. Small cases pin down growth, clearing, removal and resizing, and
 * a random run holds every list against a model after each step. The rest deal with long lists,
 * the memory limit and the size estimate.
 */
#include "model/edges.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
std::vector<int> List(const CEdges &table, int i)
{
  // The first negative entry ends the list, so a gap left by a removal shows up as a list cut
  // short.
  std::vector<int> list;
  for (int j = 0; table.GetEdge(i, j) >= 0; ++j) list.push_back(table.GetEdge(i, j));
  return list;
}
} // namespace

TEST(CEdges, ANewNeighbourAddsALayerOnlyWhenAnItemNeedsOne)
{
  CEdges table(4);
  table.SetEdge(0, 1);
  table.SetEdge(0, 2);
  table.SetEdge(0, 3);
  EXPECT_EQ(table.LayerCount(), 3);
  EXPECT_EQ(List(table, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(table.GetEdge(0, 3), -1);
  EXPECT_EQ(table.GetEdge(1, 0), -1) << "item 1 has no neighbours";
  // Item 1 takes its first entry in layer 0, which item 0 already made: the longest list sets the
  // number of layers, not the sum of the lists.
  table.SetEdge(1, 0);
  EXPECT_EQ(table.LayerCount(), 3);
}

TEST(CEdges, SetEdgeListsANeighbourOnceAndIgnoresItemsOutside)
{
  CEdges table(5);
  table.SetEdge(2, 7);
  table.SetEdge(2, 7);
  EXPECT_EQ(List(table, 2), (std::vector<int>{7}));
  // Items run from 0 to 4, so 5 and -1 lie just past either end. Neighbours have no such bound: 7
  // was accepted above.
  table.SetEdge(5, 1);
  table.SetEdge(-1, 1);
  EXPECT_EQ(table.LayerCount(), 1);
  // IsEdge(a, b) asks whether a is in the list of b, the reverse of SetEdge's order: SetEdge(2, 7)
  // makes IsEdge(7, 2) true.
  EXPECT_FALSE(table.IsEdge(1, 5));
  EXPECT_TRUE(table.IsEdge(7, 2));
  EXPECT_FALSE(table.IsEdge(2, 7)) << "the table is directed";
}

TEST(CEdges, ClearLeavesDeeperLayersUnreachable)
{
  CEdges table(3);
  table.SetEdge(0, 1);
  table.SetEdge(0, 2);
  table.SetEdge(0, 3);
  table.Clear();
  EXPECT_EQ(List(table, 0), std::vector<int>{});
  table.SetEdge(0, 9);
  EXPECT_EQ(List(table, 0), std::vector<int>{9}) << "the stale entries behind it do not extend the list";
}

TEST(CEdges, RemoveEdgeClosesTheListFromEitherSide)
{
  for (bool reversed : {false, true})
  {
    CEdges table(4);
    table.SetEdge(0, 1);
    table.SetEdge(0, 3);
    // 3 sits in the middle, so its removal must close a gap and keep the order: {1, 3, 2} becomes
    // {1, 2}.
    table.SetEdge(0, 2);
    if (reversed)
      table.RemoveEdge(0, 3);
    else
      table.RemoveEdge(3, 0);
    EXPECT_EQ(List(table, 0), (std::vector<int>{1, 2})) << "reversed " << reversed;
    table.RemoveEdge(1, 2);
    EXPECT_EQ(List(table, 0), (std::vector<int>{1, 2})) << "an absent edge changes nothing";
  }
}

TEST(CEdges, SetVerticesWithAnotherSizeFreesTheLayers)
{
  CEdges table(3);
  table.SetEdge(1, 2);
  table.SetEdge(1, 0);
  table.SetVertices(3);
  EXPECT_EQ(table.LayerCount(), 2) << "the same size only clears";
  EXPECT_EQ(table.GetEdge(1, 0), -1);
  // A layer has one entry per item, so layers made for 3 items cannot serve 6.
  table.SetVertices(6);
  EXPECT_EQ(table.LayerCount(), 0);
  EXPECT_EQ(table.Size(), 6);
}

TEST(PairSet, APairIsFoundEitherWayRoundOnceSealed)
{
  PairSet set;
  EXPECT_FALSE(set.Has(0, 1));
  set.Add(5, 2), set.Add(2, 5), set.Add(0, 7), set.Add(3, 3), set.Add(-1, 4);
  set.Seal();
  EXPECT_TRUE(set.Has(2, 5));
  EXPECT_TRUE(set.Has(5, 2));
  EXPECT_TRUE(set.Has(7, 0));
  EXPECT_TRUE(set.Has(3, 3));
  EXPECT_TRUE(set.Has(4, -1));
  // 2 and 7 both occur, but in different pairs.
  EXPECT_FALSE(set.Has(2, 7));
  EXPECT_FALSE(set.Has(0, 0));
  EXPECT_FALSE(set.Empty());
}

// The lists as plain vectors: what every operation must leave, lists past the layers
// included.
TEST(CEdges, LongListsBehaveAsTheListsOfTheLayersDo)
{
  std::mt19937 random(89);
  for (int round = 0; round < 40; ++round)
  {
    const int n = 5;
    CEdges table(n);
    std::vector<std::vector<int>> lists(n);
    for (int step = 0; step < 600; ++step)
    {
      // 0 to 11 set and 12 to 14 append, though for a neighbour already listed those three fall
      // through to removal with 15 to 18. 19 clears only one time in eight, which leaves the lists
      // time to grow.
      int i = int(random() % n), k = int(random() % 40), what = int(random() % 20);
      std::vector<int> &list = lists[size_t(i)];
      bool listed = std::find(list.begin(), list.end(), k) != list.end();
      if (what < 12)
      {
        EXPECT_TRUE(table.SetEdge(i, k));
        if (!listed) list.push_back(k);
      }
      else if (what < 15 && !listed)
      {
        // AppendEdge is told the current length, so the test calls it only for a neighbour not yet
        // listed.
        EXPECT_TRUE(table.AppendEdge(i, k, int32_t(list.size())));
        list.push_back(k);
      }
      else if (what < 19)
      {
        // RemoveEdge (a, b) takes a from the list of b, else b from the list of a.
        int other = int(random() % n);
        // Drawn below n, so it can be an item as well as a neighbour. Only one of the two lists
        // changes, even when each holds the other.
        std::vector<int> &ofOther = lists[size_t(other)];
        auto inOther = std::find(ofOther.begin(), ofOther.end(), i);
        table.RemoveEdge(i, other);
        if (inOther != ofOther.end())
          ofOther.erase(std::remove(ofOther.begin(), ofOther.end(), i), ofOther.end());
        else
          list.erase(std::remove(list.begin(), list.end(), other), list.end());
      }
      else if (random() % 8 == 0)
      {
        table.Clear();
        for (auto &each : lists) each.clear();
      }
      for (int row = 0; row < n; ++row)
      {
        ASSERT_EQ(List(table, row), lists[size_t(row)]) << "round " << round << " step " << step << " row " << row;
        for (int probe : {0, 7, 39})
          EXPECT_EQ(table.IsEdge(probe, row), std::count(lists[size_t(row)].begin(), lists[size_t(row)].end(), probe) > 0);
      }
    }
    EXPECT_LE(table.LayerCount(), CEdges::DenseLayers);
  }
}

TEST(CEdges, APoleWithManyNeighboursCostsItsEntriesNotALayerEach)
{
  const int32_t n = 100000;
  CEdges table(n);
  // Far less than a layer of n entries per neighbour (40 GB here) would need.
  table.LimitMemory(uint64_t(16) << 20);
  for (int32_t k = 1; k < n; ++k) ASSERT_TRUE(table.AppendEdge(0, k, k - 1));
  EXPECT_EQ(table.LayerCount(), CEdges::DenseLayers);
  // Entry i holds i + 1, so the last neighbour, n - 1, is at n - 2 and the next index is the end.
  EXPECT_EQ(table.GetEdge(0, n - 2), n - 1);
  EXPECT_EQ(table.GetEdge(0, n - 1), -1);
  EXPECT_EQ(table.GetEdge(1, CEdges::DenseLayers), -1) << "a short list does not reach the long lists";
  EXPECT_TRUE(table.IsEdge(n - 1, 0));
  EXPECT_TRUE(table.SetEdge(0, 5)) << "already listed";
  EXPECT_EQ(table.GetEdge(0, n - 1), -1);
}

TEST(CEdges, GrowthPastTheMemoryLimitFailsAndLeavesTheListsAsTheyWere)
{
  CEdges table(1000);
  // Room for exactly one layer of 1000 entries.
  table.LimitMemory(1000 * sizeof(int32_t));
  EXPECT_TRUE(table.SetEdge(3, 1));
  EXPECT_FALSE(table.SetEdge(3, 2)) << "a second layer does not fit";
  EXPECT_FALSE(table.AppendEdge(3, 2, 1));
  EXPECT_EQ(List(table, 3), std::vector<int>{1});
  EXPECT_EQ(table.LayerCount(), 1);
  EXPECT_TRUE(table.SetEdge(4, 2)) << "the layer there has room";

  CEdges wide(4);
  for (int32_t k = 0; k < CEdges::DenseLayers; ++k) ASSERT_TRUE(wide.SetEdge(0, k + 10));
  // All dense layers for 4 items fit with 16 bytes to spare, so it is the long list that fails and
  // not a layer.
  wide.LimitMemory(uint64_t(CEdges::DenseLayers) * 4 * sizeof(int32_t) + 4 * sizeof(int32_t));
  EXPECT_FALSE(wide.SetEdge(0, 99)) << "the long list does not fit beside the layers";
  EXPECT_EQ(wide.GetEdge(0, CEdges::DenseLayers), -1);
  // Zero lifts the limit. The failed call left nothing behind: 99 now lands right after the last
  // layer.
  wide.LimitMemory(0);
  EXPECT_TRUE(wide.SetEdge(0, 99));
  EXPECT_EQ(wide.GetEdge(0, CEdges::DenseLayers), 99);
}

TEST(CEdges, TheMemoryOfListsIsTheirLayersAndWhatRunsPastThem)
{
  EXPECT_EQ(CEdges::BytesFor(10, {0, 0}), 0u);
  EXPECT_EQ(CEdges::BytesFor(10, {3, 1}), 3u * 10 * sizeof(int32_t));
  uint64_t layers = uint64_t(CEdges::DenseLayers) * 10 * sizeof(int32_t);
  // The 100 entries past the layers cost more than their own 400 bytes but less than 800; the list
  // of 1 adds nothing.
  EXPECT_GT(CEdges::BytesFor(10, {CEdges::DenseLayers + 100, 1}), layers + 100 * sizeof(int32_t));
  EXPECT_LT(CEdges::BytesFor(10, {CEdges::DenseLayers + 100, 1}), layers + 200 * sizeof(int32_t));
}
