#include "base/Containers/hashTable.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

namespace
{
struct Record
{
  uint32_t tag;
  unsigned char key[2];
  unsigned char pad[2];
  int32_t value;
};

Record Make(unsigned char k0, unsigned char k1, int32_t value)
{
  Record r{};
  r.key[0] = k0;
  r.key[1] = k1;
  r.value = value;
  return r;
}

// A table of 1001 buckets keyed by the two key bytes.
struct Table
{
  HashTable table;
  explicit Table(uint32_t flags) { EXPECT_EQ(HashTableInit(&table, 1001, sizeof(Record), 4, 2, flags), 0); }
  ~Table() { HashTableDestroy(&table); }
  int32_t Count()
  {
    HashTableStats stats;
    HashTableStatistics(&table, &stats);
    return stats.count;
  }
};

int32_t KeepOdd(void *record)
{
  return static_cast<Record *>(record)->value % 2;
}
} // namespace

TEST(HashTable, KeysAreBigEndianNumbersModuloTheBucketCount)
{
  Table t(0);
  const unsigned char k1001[2] = {0x03, 0xE9}, k1002[2] = {0x03, 0xEA}, k7[2] = {0, 7};
  EXPECT_EQ(HashTableBucket(&t.table, k1001), 0);
  EXPECT_EQ(HashTableBucket(&t.table, k1002), 1);
  EXPECT_EQ(HashTableBucket(&t.table, k7), 7);
}

TEST(HashTable, DuplicateKeysFollowTheFlags)
{
  Record first = Make(1, 2, 10), second = Make(1, 2, 20);
  {
    Table t(0);
    HashTableInsert(&t.table, &first);
    HashTableInsert(&t.table, &second);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(static_cast<Record *>(HashTableFind(&t.table, &first))->value, 20) << "new records go to the front";
    void *next = HashTableFindNextSame(&t.table, HashTableFind(&t.table, &first));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(static_cast<Record *>(next)->value, 10);
  }
  {
    Table t(HashTableAppend);
    HashTableInsert(&t.table, &first);
    HashTableInsert(&t.table, &second);
    EXPECT_EQ(static_cast<Record *>(HashTableFind(&t.table, &first))->value, 10);
  }
  {
    Table t(HashTableUnique);
    EXPECT_NE(HashTableInsert(&t.table, &first), nullptr);
    EXPECT_EQ(HashTableInsert(&t.table, &second), nullptr);
  }
  {
    Table t(HashTableReplace);
    void *stored = HashTableInsert(&t.table, &first);
    EXPECT_EQ(HashTableInsert(&t.table, &second), stored);
    EXPECT_EQ(t.Count(), 1);
    Record buffer = Make(1, 2, 0);
    EXPECT_EQ(HashTableFindCopy(&t.table, &buffer), stored);
    EXPECT_EQ(buffer.value, 20);
  }
}

TEST(HashTable, DeleteByKeyRemovesFirstEveryOrLast)
{
  Record records[3] = {Make(5, 5, 1), Make(5, 5, 2), Make(5, 5, 3)};
  struct Case
  {
    uint32_t flags;
    int left;
    int32_t gone;
  } cases[] = {{HashTableAppend, 2, 1},
               {HashTableAppend | HashTableDeleteAll, 0, 0},
               {HashTableAppend | HashTableDeleteAll | HashTableDeleteLast, 2, 3},
               {HashTableAppend | HashTableDeleteLast, 2, 1}};
  for (const Case &c : cases)
  {
    Table t(c.flags);
    for (Record &r : records) HashTableInsert(&t.table, &r);
    EXPECT_EQ(HashTableDeleteKey(&t.table, records[0].key), 0) << c.flags;
    EXPECT_EQ(t.Count(), c.left) << c.flags;
    if (c.gone)
    {
      bool present = false;
      for (void *r = HashTableNext(&t.table, nullptr); r; r = HashTableNext(&t.table, r))
        present |= static_cast<Record *>(r)->value == c.gone;
      EXPECT_FALSE(present) << c.flags;
    }
    EXPECT_EQ(HashTableDeleteKey(&t.table, Make(9, 9, 0).key), -1);
  }
}

TEST(HashTable, TheCallbackKeepsRecordsExceptOnClear)
{
  Table t(0);
  t.table._callback = KeepOdd;
  Record odd = Make(1, 1, 3), even = Make(2, 2, 4);
  HashTableInsert(&t.table, &odd);
  void *stored = HashTableInsert(&t.table, &even);
  EXPECT_EQ(HashTableDeleteKey(&t.table, odd.key), -1);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(HashTableDeleteRecord(&t.table, HashTableFind(&t.table, &odd), 0), -1);
  EXPECT_EQ(HashTableDeleteRecord(&t.table, HashTableFind(&t.table, &odd), 1), 0) << "bit 0 skips the callback";
  EXPECT_EQ(HashTableDeleteRecord(&t.table, stored, 0), 0);
  HashTableInsert(&t.table, &odd);
  HashTableClear(&t.table);
  EXPECT_EQ(t.Count(), 0) << "clearing removes kept records too";
  EXPECT_EQ(HashTableDeleteRecord(&t.table, &odd, 1), -1) << "a record not in the table is refused";
}

TEST(HashTable, RecycledNodesServeTheNextInsert)
{
  Table t(HashTableRecycle);
  Record a = Make(1, 0, 1), b = Make(2, 0, 2);
  void *first = HashTableInsert(&t.table, &a);
  EXPECT_EQ(HashTableDeleteKey(&t.table, a.key), 0);
  EXPECT_EQ(HashTableInsert(&t.table, &b), first);
  HashTableDeleteKey(&t.table, b.key);
  HashTableFreeNodes(&t.table);
  EXPECT_EQ(t.table._freeList, nullptr);
}

TEST(HashTable, StoresPointersToCallerRecords)
{
  Table t(HashTablePointers | HashTableReplace);
  Record a = Make(1, 0, 1), b = Make(1, 0, 2);
  EXPECT_EQ(HashTableInsert(&t.table, &a), &a);
  EXPECT_EQ(HashTableInsert(&t.table, &b), &b) << "replace swaps the stored pointer";
  EXPECT_EQ(HashTableFind(&t.table, &a), &b);
}

TEST(HashTable, MatchesAMultimapAndCountsItsChains)
{
  std::mt19937 random(8);
  Table t(HashTableRecycle);
  std::multimap<int, int> model;
  for (int i = 0; i < 20000; ++i)
  {
    int key = int(random() % 3000);
    Record r = Make(uint8_t(key >> 8), uint8_t(key), i);
    if (random() % 3)
    {
      HashTableInsert(&t.table, &r);
      model.emplace(key, i);
    }
    else
    {
      bool present = model.count(key) > 0;
      ASSERT_EQ(HashTableDeleteKey(&t.table, r.key), present ? 0 : -1);
      if (present)
      {
        // The front of the chain is the latest insert of the key.
        auto range = model.equal_range(key);
        auto latest = range.first;
        for (auto it = range.first; it != range.second; ++it)
          if (it->second > latest->second) latest = it;
        model.erase(latest);
      }
    }
  }
  HashTableStats stats;
  int32_t percent = HashTableStatistics(&t.table, &stats);
  EXPECT_EQ(stats.count, int32_t(model.size()));
  int walked = 0;
  for (void *r = HashTableNext(&t.table, nullptr); r; r = HashTableNext(&t.table, r)) ++walked;
  EXPECT_EQ(walked, int(model.size()));
  EXPECT_EQ(percent, (1001 - stats.emptyBuckets) * 100 / 1001);
  EXPECT_EQ(stats.perBucket, stats.count / 1001);
  EXPECT_GE(stats.longestChain, stats.shortestChain);

  Table empty(0);
  HashTableStatistics(&empty.table, &stats);
  EXPECT_EQ(stats.shortestChain, 0);
  EXPECT_EQ(stats.perUsedBucket, 0);
  EXPECT_EQ(stats.emptyBuckets, 1001);
}

TEST(HashTable, InitRefusesImpossibleShapes)
{
  HashTable table;
  EXPECT_EQ(HashTableInit(&table, 0, 8, 0, 4, 0), -1);
  EXPECT_EQ(HashTableInit(&table, 11, 8, 6, 4, 0), -1) << "the key must lie inside the record";
}
