/*
 * Checks an intrusive doubly linked list, whose links live inside its elements, by running the
 * same random operations on it and on a std::list and comparing size and order after each step.
 * Two smaller tests pin what destruction leaves in the elements and the assertions that stop
 * misuse.
 */
#include "base/Containers/listBidir.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

namespace
{
// The node sits after other data, so the list converts by a non-zero offset.
struct Item : public std::vector<int>, public TLinkBidir<0>
{
  int value = 0;
};
using ItemList = TListBidir<Item>;

std::vector<int> Values(ItemList &list)
{
  std::vector<int> values;
  for (Item *item = list.First(); item; item = list.Next(item)) values.push_back(item->value);
  return values;
}
} // namespace

TEST(TListBidir, MatchesStdListUnderRandomOperations)
{
  std::mt19937 random(11);
  std::vector<Item> items(64);
  for (size_t i = 0; i < items.size(); ++i) items[i].value = int(i);
  ItemList list;
  std::list<int> model;
  for (int step = 0; step < 20000; ++step)
  {
    Item &item = items[random() % items.size()];
    if (!item.IsInList())
    {
      // An empty model has to take this branch, since the other one divides by the model's size
      // and starts from a first element. Insert must append, as push_back does.
      if (model.empty() || random() % 2)
      {
        list.Insert(&item);
        model.push_back(item.value);
      }
      else
      {
        Item *before = list.First();
        auto at = model.begin();
        for (int k = int(random() % model.size()); k > 0; --k)
        {
          before = list.Next(before);
          ++at;
        }
        list.InsertBefore(&item, before);
        model.insert(at, item.value);
      }
    }
    else
    {
      list.Delete(&item);
      // remove drops every equal value; the values are the distinct indices 0 to 63, so exactly
      // one goes.
      model.remove(item.value);
    }
    ASSERT_EQ(list.Size(), int(model.size()));
    ASSERT_EQ(Values(list), std::vector<int>(model.begin(), model.end()));
  }
  list.Clear();
  EXPECT_EQ(list.First(), nullptr);
  for (Item &item : items) EXPECT_FALSE(item.IsInList());
}

TEST(TListBidir, DestroyingAListUnlinksItsElements)
{
  Item a, b;
  {
    ItemList list;
    list.Insert(&a);
    list.Insert(&b);
    EXPECT_TRUE(list.NotEnd(a.next));
    EXPECT_FALSE(list.NotEnd(b.next)) << "the last element's next is the sentinel";
  }
  EXPECT_FALSE(a.IsInList());
  EXPECT_EQ(b.next, nullptr);
  // Unlinking an element that is in no list has to do nothing.
  a.UnlinkIfLinked();
}

TEST(TListBidirDeathTest, InsertingALinkedElementStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        Item a;
        ItemList list;
        ItemList other;
        list.Insert(&a);
        other.Insert(&a);
      },
      testing::HasSubstr("Assertion failed '!element->Base::prev'"));
  // An element linked to itself would make a walk with Next go round for ever, so Next has to stop
  // on it.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        Item a;
        ItemList list;
        list.Insert(&a);
        a.next = &a;
        list.Next(&a);
      },
      testing::HasSubstr("Assertion failed 'item->Base::next!=const_cast<Type *>(item)'"));
}
