/*
 * Compares a B-tree with a std::set that serves as its model: both receive the same keys and must
 * agree on refused duplicates, order, ranks and lower-bound searches. The random generators have
 * fixed seeds, so each run sees the same keys. Small integer trees pin down the split of a full
 * leaf and the answers of an empty tree, and a struct with its own operator< shows that equality
 * follows from that order alone.
 */
#include "base/BTree/bTree.hpp"
#include "base/Strings/rString.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace
{
// A name compared without regard to ASCII case, with a byte of data.
struct NameItem
{
  uint8_t value = 0;
  RString name;
  // Two items count as equal when neither is less than the other, so value plays no part in
  // finding or refusing an item.
  bool operator<(const NameItem &other) const { return CompareNoCaseAscii(name, other.name) < 0; }
};

// Inserts n random keys below range into the tree and the model; every insert must
// answer as the set does.
void FillRandom(BTree<uint32_t> &tree, std::set<uint32_t> &model, std::mt19937 &random, int n, uint32_t range)
{
  for (int i = 0; i < n; ++i)
  {
    uint32_t key = random() % range;
    // A failed ASSERT_EQ returns from this helper only; the calling test goes on with whatever was
    // inserted so far.
    ASSERT_EQ(tree.Insert(key), model.insert(key).second);
  }
}
} // namespace

TEST(BTree, The80thInsertSplitsTheRootLeaf)
{
  BTree<int> tree;
  for (int i = 0; i < 79; ++i) ASSERT_TRUE(tree.Insert(i * 2));
  EXPECT_TRUE(tree.GetRoot()->_leaf);
  EXPECT_EQ(tree.GetRoot()->_keyCount, 79);
  ASSERT_TRUE(tree.Insert(1000));
  const BTreeNode<int> *root = tree.GetRoot();
  ASSERT_FALSE(root->_leaf);
  ASSERT_EQ(root->_keyCount, 1);
  // The sorted items are 0, 2, 4 and so on up to 156, then 1000. Index 39 holds 78; the 39 items
  // below it go left and the 40 above it go right.
  EXPECT_EQ(root->_items[0], 39 * 2) << "the 40th smallest item moves up";
  EXPECT_EQ(root->_children[0]->_keyCount, 39);
  EXPECT_EQ(root->_children[1]->_keyCount, 40);
  EXPECT_EQ(root->_size, 80);
  // _keyCount counts one node's own items, while _size counts its whole subtree: 39 + 40 + 1 = 80.
  EXPECT_EQ(root->_children[0]->_size + root->_children[1]->_size + 1, 80);
}

TEST(BTree, AnEqualItemIsRefused)
{
  BTree<int> tree;
  for (int i = 0; i < 500; ++i) tree.Insert(i);
  for (int i = 0; i < 500; i += 7) EXPECT_FALSE(tree.Insert(i));
  EXPECT_EQ(tree.Size(), 500);
}

TEST(BTree, RanksAndFindsMatchASortedSet)
{
  std::mt19937 random(77);
  BTree<uint32_t> tree;
  std::set<uint32_t> model;
  FillRandom(tree, model, random, 100000, 400000);
  ASSERT_EQ(tree.Size(), int32_t(model.size()));
  std::vector<uint32_t> sorted(model.begin(), model.end());
  for (size_t r = 0; r < sorted.size(); ++r)
  {
    uint32_t *item = tree.ItemAtRank(int32_t(r));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(*item, sorted[r]) << "rank " << r;
  }
  EXPECT_EQ(tree.ItemAtRank(-1), nullptr);
  EXPECT_EQ(tree.ItemAtRank(tree.Size()), nullptr) << "a rank past the items gives null";
  for (int i = 0; i < 20000; ++i)
  {
    uint32_t key = random() % 400000;
    uint32_t *found = tree.Find(key);
    ASSERT_EQ(found != nullptr, model.count(key) == 1);
    if (found) { ASSERT_EQ(*found, key); }
  }
}

TEST(BTree, WalksEveryItemOnceInOrderAndSeeksLikeLowerBound)
{
  std::mt19937 random(3);
  BTree<uint32_t> tree;
  std::set<uint32_t> model;
  FillRandom(tree, model, random, 50000, 1000000);
  BTreeIterator<uint32_t> walk(tree);
  std::vector<uint32_t> walked;
  while (uint32_t *item = walk.Next()) walked.push_back(*item);
  EXPECT_EQ(walked, std::vector<uint32_t>(model.begin(), model.end()));
  EXPECT_EQ(walk.Next(), nullptr);

  // Keys that are stored (some of them in inner nodes) and keys that are not.
  std::vector<uint32_t> keys(model.begin(), model.end());
  for (int i = 0; i < 3000; ++i)
  {
    // Odd rounds take a stored key. Even rounds take any number up to 1000000, which is one above
    // the largest key that can be stored.
    uint32_t key = i % 2 ? keys[random() % keys.size()] : uint32_t(random() % 1000001);
    walk.Seek(key);
    auto expected = model.lower_bound(key);
    // Taking three items after each seek shows that the walk also continues correctly from where
    // it landed, and GetRank must match the item just returned.
    for (int step = 0; step < 3; ++step, ++expected)
    {
      uint32_t *item = walk.Next();
      if (expected == model.end())
      {
        ASSERT_EQ(item, nullptr);
        break;
      }
      ASSERT_NE(item, nullptr) << key;
      ASSERT_EQ(*item, *expected) << "seek " << key << " step " << step;
      ASSERT_EQ(walk.GetRank(), int32_t(std::distance(model.begin(), expected)));
    }
  }
  // The loop body runs at most once because of the break; the condition skips it when the root is
  // a leaf and has no children.
  for (const BTreeNode<uint32_t> *root = tree.GetRoot(); !root->_leaf;)
  {
    // Every item of the root is a key found in an inner node.
    for (int i = 0; i < root->_keyCount; ++i)
    {
      walk.Seek(root->_items[i]);
      uint32_t *item = walk.Next();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(*item, root->_items[i]);
    }
    break;
  }
  walk.Seek(2000000);
  EXPECT_EQ(walk.Next(), nullptr);
}

TEST(BTree, NamesThatDifferOnlyInCaseAreOneKey)
{
  BTree<NameItem> names;
  EXPECT_TRUE(names.Insert({1, RString("Wood")}));
  EXPECT_FALSE(names.Insert({2, RString("WOOD")}));
  NameItem key{0, RString("wOOd")};
  NameItem *found = names.Find(key);
  ASSERT_NE(found, nullptr);
  // The refused insert must leave the first item whole, with its value 1 and its spelling "Wood".
  EXPECT_EQ(found->value, 1);
  EXPECT_STREQ(found->name, "Wood");
}

TEST(BTree, AnEmptyTreeHasNothing)
{
  BTree<int> tree;
  EXPECT_EQ(tree.Size(), 0);
  EXPECT_EQ(tree.Find(1), nullptr);
  EXPECT_EQ(tree.ItemAtRank(0), nullptr);
  BTreeIterator<int> walk(tree);
  EXPECT_EQ(walk.Next(), nullptr);
  walk.Seek(5);
  EXPECT_EQ(walk.Next(), nullptr);
}
