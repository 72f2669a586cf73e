#include "model/edges.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> List(const CEdges &table, int i)
{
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
  table.SetEdge(1, 0);
  EXPECT_EQ(table.LayerCount(), 3);
}

TEST(CEdges, SetEdgeListsANeighbourOnceAndIgnoresItemsOutside)
{
  CEdges table(5);
  table.SetEdge(2, 7);
  table.SetEdge(2, 7);
  EXPECT_EQ(List(table, 2), (std::vector<int>{7}));
  table.SetEdge(5, 1);
  table.SetEdge(-1, 1);
  EXPECT_EQ(table.LayerCount(), 1);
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
  EXPECT_FALSE(set.Has(2, 7));
  EXPECT_FALSE(set.Has(0, 0));
  EXPECT_FALSE(set.Empty());
}
