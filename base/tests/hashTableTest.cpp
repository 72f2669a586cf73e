/*
 * Tests a chained hash table with fixed-size records, then an LRU cache and an event schedule
 * built on top of it. Small fixtures initialise a structure in the constructor and destroy it in
 * the destructor, so each block starts empty. A callback in the table can veto a removal by
 * returning nonzero, but some operations override it, and several tests pin down which. Random
 * runs with fixed seeds compare the table and the cache with simple models made from standard
 * containers.
 */
#include "base/Containers/hashTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace
{
// The key sits at offset 4 and is 2 bytes long, which the Table fixture passes to HashTableInit.
// Moving a field means changing those numbers too.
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
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
  // used in a constructor.
  explicit Table(uint32_t flags) { EXPECT_EQ(HashTableInit(&table, 1001, sizeof(Record), 4, 2, flags), 0); }
  ~Table() { HashTableDestroy(&table); }
  int32_t Count()
  {
    HashTableStats stats;
    HashTableStatistics(&table, &stats);
    return stats.count;
  }
};

// Used as the table's callback: an odd value gives nonzero and keeps the record, an even value
// gives 0 and lets it go.
int32_t KeepOdd(void *record)
{
  return static_cast<Record *>(record)->value % 2;
}
} // namespace

TEST(HashTable, KeysAreBigEndianNumbersModuloTheBucketCount)
{
  Table t(0);
  // 0x03E9 is 1001, which leaves 0 modulo 1001, and 0x03EA is 1002, which leaves 1.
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
    // The search goes on from a record already found, so the older duplicate behind the front one
    // can be reached.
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
    // Replace overwrites the stored record in place: the address and the count stay the same and
    // only the contents change.
    EXPECT_EQ(HashTableInsert(&t.table, &second), stored);
    EXPECT_EQ(t.Count(), 1);
    // Only the key matters on the way in. FindCopy fills the same buffer with the stored record,
    // so value turns from 0 into 20.
    Record buffer = Make(1, 2, 0);
    EXPECT_EQ(HashTableFindCopy(&t.table, &buffer), stored);
    EXPECT_EQ(buffer.value, 20);
  }
}

TEST(HashTable, DeleteByKeyRemovesFirstEveryOrLast)
{
  // With append the chain order is 1, 2, 3. Delete-last takes effect only together with
  // delete-all, where it removes just record 3; on its own the first record still goes.
  Record records[3] = {Make(5, 5, 1), Make(5, 5, 2), Make(5, 5, 3)};
  struct Case
  {
    uint32_t flags;
    int left;
    // The value that must no longer be present, or 0 to skip that check when nothing is left.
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
      // A null record starts the walk, and null comes back after the last one.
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
  // The callback sees the stored value 3 and refuses, so the delete reports -1, the same result as
  // for a missing key.
  EXPECT_EQ(HashTableDeleteKey(&t.table, odd.key), -1);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(HashTableDeleteRecord(&t.table, HashTableFind(&t.table, &odd), 0), -1);
  EXPECT_EQ(HashTableDeleteRecord(&t.table, HashTableFind(&t.table, &odd), 1), 0) << "bit 0 skips the callback";
  EXPECT_EQ(HashTableDeleteRecord(&t.table, stored, 0), 0);
  HashTableInsert(&t.table, &odd);
  HashTableClear(&t.table);
  EXPECT_EQ(t.Count(), 0) << "clearing removes kept records too";
  // The table holds copies, so the address of the local record never belonged to it, even though
  // its key was stored earlier.
  EXPECT_EQ(HashTableDeleteRecord(&t.table, &odd, 1), -1) << "a record not in the table is refused";
}

TEST(HashTable, RecycledNodesServeTheNextInsert)
{
  Table t(HashTableRecycle);
  Record a = Make(1, 0, 1), b = Make(2, 0, 2);
  void *first = HashTableInsert(&t.table, &a);
  EXPECT_EQ(HashTableDeleteKey(&t.table, a.key), 0);
  // The node freed by the delete is handed out again, so the address matches although the key
  // differs.
  EXPECT_EQ(HashTableInsert(&t.table, &b), first);
  HashTableDeleteKey(&t.table, b.key);
  // The second delete has just put the node back on the free list, so there is something to
  // release here.
  HashTableFreeNodes(&t.table);
  EXPECT_EQ(t.table._freeList, nullptr);
}

TEST(HashTable, StoresPointersToCallerRecords)
{
  // In pointer mode the table keeps the caller's addresses and copies nothing, so a record must
  // stay valid while the table refers to it.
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
    // With 3000 keys over 1001 buckets, different keys share chains: 5, 1006 and 2007 all fall
    // into bucket 5. The high byte goes first, to match the table's big-endian reading.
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
        // The stored value is the loop counter, so the largest value for a key marks its latest
        // insert.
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
  // The return value is the share of used buckets in percent, rounded down.
  EXPECT_EQ(percent, (1001 - stats.emptyBuckets) * 100 / 1001);
  EXPECT_EQ(stats.perBucket, stats.count / 1001);
  EXPECT_GE(stats.longestChain, stats.shortestChain);

  Table empty(0);
  HashTableStatistics(&empty.table, &stats);
  EXPECT_EQ(stats.shortestChain, 0);
  // With no used bucket the average is 0, so the division by their number has to be avoided.
  EXPECT_EQ(stats.perUsedBucket, 0);
  EXPECT_EQ(stats.emptyBuckets, 1001);
}

TEST(HashTable, InitRefusesImpossibleShapes)
{
  HashTable table;
  EXPECT_EQ(HashTableInit(&table, 0, 8, 0, 4, 0), -1);
  // A key at offset 6 with length 4 would end at byte 10 of an 8-byte record. The next two cases
  // would overflow a 32-bit sum, so the bounds check must not rely on adding offset and length in
  // 32 bits.
  EXPECT_EQ(HashTableInit(&table, 11, 8, 6, 4, 0), -1) << "the key must lie inside the record";
  EXPECT_EQ(HashTableInit(&table, 11, 8, 4, INT32_MAX, 0), -1) << "offset + length past the 32-bit range";
  EXPECT_EQ(HashTableInit(&table, 11, 8, INT32_MAX, 4, 0), -1);
}

// Without delete-all, a veto on record 3 ends the delete with -1 and leaves all three. With
// delete-all, 3 is passed over, 2 is removed and 1 is kept for being odd, so two remain and the
// call succeeds.
TEST(HashTable, AVetoOnTheFirstRecordKeepsEveryRecordOfTheKey)
{
  // Front linking: the stored order is 3 (odd, kept by the callback), 2, 1.
  struct Case
  {
    uint32_t flags;
    int32_t result;
    int left;
  } cases[] = {{0, -1, 3}, {HashTableDeleteLast, -1, 3}, {HashTableDeleteAll, 0, 2}};
  for (const Case &c : cases)
  {
    Table t(c.flags);
    t.table._callback = KeepOdd;
    for (int32_t v = 1; v <= 3; ++v)
    {
      Record r = Make(7, 7, v);
      HashTableInsert(&t.table, &r);
    }
    EXPECT_EQ(HashTableDeleteKey(&t.table, Make(7, 7, 0).key), c.result) << c.flags;
    EXPECT_EQ(t.Count(), c.left) << c.flags << ": only delete-all passes over a kept record";
    EXPECT_EQ(static_cast<Record *>(HashTableFindKey(&t.table, Make(7, 7, 0).key))->value, 3) << c.flags;
  }
}

namespace
{
struct Image
{
  int32_t id; // the key
  int32_t data;
};

// The callback receives nothing but the record, so the log is reached through this global. A test
// must point it at its own vector before an eviction can happen; the vector is declared ahead of
// the cache and so outlives it.
std::vector<int32_t> *GEvicted;

int32_t RecordEviction(void *record)
{
  GEvicted->push_back(static_cast<Image *>(record)->id);
  return 1; // asks to keep it: a full cache removes its oldest record anyway
}

struct Cache
{
  HashTableLru cache;
  explicit Cache(int32_t max) { EXPECT_EQ(HashTableLruInit(&cache, 101, sizeof(Image), 0, 4, max), 0); }
  ~Cache() { HashTableLruDestroy(&cache); }
  // Looks an id up and stores it on a miss; returns 1 for a hit and 0 for a miss. hit starts at -1
  // so that a lookup that never sets it is noticed, and data is derived from the id so that a
  // mixed-up record shows.
  int32_t Touch(int32_t id)
  {
    Image image{id, id * 10};
    int32_t hit = -1;
    Image *stored = static_cast<Image *>(HashTableLruLookup(&cache, &image, &hit));
    EXPECT_NE(stored, nullptr);
    EXPECT_EQ(stored->id, id);
    EXPECT_EQ(stored->data, id * 10);
    return hit;
  }
};
} // namespace

TEST(HashTableLru, AMissOnAFullCacheRemovesTheLeastRecentlyUsed)
{
  std::vector<int32_t> evicted;
  GEvicted = &evicted;
  Cache c(3);
  c.cache._table._callback = RecordEviction;
  EXPECT_EQ(c.Touch(1), 0);
  EXPECT_EQ(c.Touch(2), 0);
  EXPECT_EQ(c.Touch(3), 0);
  EXPECT_EQ(c.Touch(1), 1) << "a hit moves 1 to the front; 2 is now the oldest";
  EXPECT_TRUE(evicted.empty());
  // The order from newest to oldest is 1, 3, 2 before this miss, so 2 goes and 4, 1, 3 remain.
  // Touching 3 and then 1 gives 1, 3, 4, and the miss on 2 then removes 4.
  EXPECT_EQ(c.Touch(4), 0);
  EXPECT_EQ(evicted, std::vector<int32_t>({2})) << "the callback sees the caller's record, past the link words";
  EXPECT_EQ(c.cache._entryCount, 3) << "the cache never holds more than its maximum";
  EXPECT_EQ(c.Touch(3), 1);
  EXPECT_EQ(c.Touch(1), 1);
  EXPECT_EQ(c.Touch(2), 0);
  EXPECT_EQ(evicted, std::vector<int32_t>({2, 4}));
  HashTableLruClear(&c.cache);
  EXPECT_EQ(c.cache._entryCount, 0);
  EXPECT_EQ(c.Touch(3), 0) << "clearing empties the table";
}

TEST(HashTableLru, MatchesAModelCacheOverRandomUse)
{
  std::vector<int32_t> evicted;
  GEvicted = &evicted;
  Cache c(16);
  c.cache._table._callback = RecordEviction;
  std::vector<int32_t> model; // most recent first
  std::mt19937 random(3);
  for (int i = 0; i < 5000; ++i)
  {
    // 40 ids compete for 16 places, so hits and evictions both occur often.
    int32_t id = int32_t(random() % 40);
    auto at = std::find(model.begin(), model.end(), id);
    bool present = at != model.end();
    size_t evictions = evicted.size();
    ASSERT_EQ(c.Touch(id), present ? 1 : 0) << i;
    if (present)
      model.erase(at);
    else if (model.size() == 16)
    {
      ASSERT_EQ(evicted.size(), evictions + 1) << i;
      EXPECT_EQ(evicted.back(), model.back()) << "the least recently used goes";
      model.pop_back();
    }
    else
      ASSERT_EQ(evicted.size(), evictions) << "nothing goes while there is room";
    // A hit and a miss both end with the id in front, so the back of the model is the next to be
    // evicted.
    model.insert(model.begin(), id);
  }
  int32_t walked = 0;
  // Each node starts with two link pointers, the second leading to the next older node, and the
  // record follows them. The walk must give the same order as the model.
  for (void *p = c.cache._newest; p; p = static_cast<void **>(p)[1])
    EXPECT_EQ(static_cast<Image *>(static_cast<void *>(static_cast<char *>(p) + 2 * sizeof(void *)))->id,
              model[size_t(walked++)]);
  EXPECT_EQ(walked, 16);
}

// A level's size comes from the rounded size of the level before: 15 / 4 = 3, then 3 / 4 = 0. The
// last case reaches 2 to the power 32, which needs a 64-bit result.
TEST(HashTableLru, ImageBytesSumQuarteringLevels)
{
  EXPECT_EQ(HashTableLruImageBytes(256, 256, 1), 65536);
  EXPECT_EQ(HashTableLruImageBytes(256, 256, 3), 65536 + 16384 + 4096);
  EXPECT_EQ(HashTableLruImageBytes(3, 5, 4), 15 + 3 + 0 + 0) << "each level is a quarter, rounded down";
  EXPECT_EQ(HashTableLruImageBytes(64, 64, 0), 0);
  EXPECT_EQ(HashTableLruImageBytes(65536, 65536, 1), int64_t(1) << 32);
}

namespace
{
struct Schedule
{
  HashTableSchedule schedule;
  Schedule() { EXPECT_EQ(HashTableScheduleInit(&schedule, 11, sizeof(int32_t)), 0); }
  ~Schedule() { HashTableScheduleDestroy(&schedule); }
  uint32_t Add(uint32_t time, uint32_t period, int32_t repeat, int32_t payload)
  {
    // The address of a parameter is passed, which is gone once Add returns, so the schedule has to
    // copy the payload.
    return HashTableScheduleAdd(&schedule, time, period, repeat, &payload);
  }
  // Polls at now and finishes every due event; the payloads in the order they came.
  std::vector<int32_t> Run(uint32_t now)
  {
    std::vector<int32_t> seen;
    while (HashTableEvent *event = HashTableSchedulePoll(&schedule, now))
    {
      // The payload is read before the finish, which may remove the event. Without the finish, the
      // next poll would return the same event and the loop would never end.
      seen.push_back(*static_cast<int32_t *>(HashTableEventPayload(event)));
      HashTableScheduleFinish(&schedule, event);
    }
    return seen;
  }
};

int32_t KeepAll(void *)
{
  return 1;
}
} // namespace

// An id leads back to its bucket as (id - 1) modulo 11. On a little-endian machine time 5 is read
// as 0x05000000, which falls into bucket 3, so the three ids are 4, 15 and 26. As ids start at 1,
// 0 is free to mean that nothing was added.
TEST(HashTableSchedule, IdsNameTheirBucketAndCancelFindsThem)
{
  Schedule s;
  // The time's bytes in memory, read as a big-endian number modulo 11.
  uint32_t time = 5;
  int32_t bucket = HashTableBucket(&s.schedule._table, &time);
  uint32_t first = s.Add(5, 0, 1, 1);
  EXPECT_EQ(first, uint32_t(bucket) + 1) << "an empty bucket gives its index + 1";
  uint32_t second = s.Add(5, 0, 1, 2);
  EXPECT_EQ(second, 11 + first) << "else the bucket count plus the id of the bucket's newest event";
  uint32_t third = s.Add(5, 0, 1, 3);
  EXPECT_EQ(third, 11 + second);
  EXPECT_EQ(s.Add(5, 0, 0, 4), 0u) << "a repeat count of 0 adds nothing";

  EXPECT_EQ(HashTableScheduleCancel(&s.schedule, second), 0);
  EXPECT_EQ(HashTableScheduleCancel(&s.schedule, second), -1);
  EXPECT_EQ(HashTableScheduleCancel(&s.schedule, 0), -1);
  s.schedule._table._callback = KeepAll;
  EXPECT_EQ(HashTableScheduleCancel(&s.schedule, third), -1) << "the callback may keep a cancelled event";
  // The veto is lifted again so that the run below is tested without a callback.
  s.schedule._table._callback = nullptr;
  EXPECT_EQ(s.Run(5), std::vector<int32_t>({1, 3})) << "equal times come in the order they were added";
}

TEST(HashTableSchedule, PollingReturnsDueEventsInTimeOrderAndRepeats)
{
  // The second start puts a long gap before the first poll, so the same events are also reached
  // from far behind.
  for (uint32_t start : {0u, 1000000u})
  {
    Schedule s;
    s.Add(start + 30, 0, 1, 30);
    s.Add(start + 10, 0, 1, 10);
    s.Add(start + 20, 7, 3, 20); // due at 20, 27 and 34
    s.Add(start + 10, 0, 1, 11);
    EXPECT_TRUE(s.Run(start + 9).empty());
    // A wide span walks the whole table, a narrow one each due time: both in time order.
    EXPECT_EQ(s.Run(start + 27), std::vector<int32_t>({10, 11, 20, 20})) << start;
    // The event of period 7 has come at 20 and 27 and is next due at 34, so nothing falls between
    // 27 and 29.
    EXPECT_EQ(s.Run(start + 29), std::vector<int32_t>()) << start;
    s.Add(start + 5, 0, 1, 5); // a time polled already is still found
    // The late event at 5 comes ahead of the one at 30, because due time decides and not the order
    // of adding.
    EXPECT_EQ(s.Run(start + 33), std::vector<int32_t>({5, 30})) << start;
    EXPECT_EQ(s.Run(start + 100), std::vector<int32_t>({20})) << "the third and last time";
    HashTableStats stats;
    HashTableStatistics(&s.schedule._table, &stats);
    // Finished events leave the table and the last repeat adds no successor, so nothing stays
    // behind.
    EXPECT_EQ(stats.count, 0);
  }
}

TEST(HashTableSchedule, FinishingKeepsNoVetoedEventAndAPolledEventStaysUntilFinished)
{
  Schedule s;
  s.Add(3, 2, 2, 1);
  HashTableEvent *event = HashTableSchedulePoll(&s.schedule, 3);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(HashTableSchedulePoll(&s.schedule, 3), event) << "an unfinished event is answered again";
  // Set before the finish to show that finishing removes the event although the callback asks to
  // keep it.
  s.schedule._table._callback = KeepAll;
  // Finishing the first of two times adds a new event and returns its id. The old pointer must not
  // be used afterwards, so the next poll fetches the successor.
  uint32_t repeat = HashTableScheduleFinish(&s.schedule, event);
  EXPECT_NE(repeat, 0u);
  event = HashTableSchedulePoll(&s.schedule, 10);
  ASSERT_NE(event, nullptr);
  // The next time is counted from the event's own time, 3 + 2 = 5, and not from the moment of the
  // poll, which is 10.
  EXPECT_EQ(event->_time, 5u);
  EXPECT_EQ(event->_repeatCount, 1);
  EXPECT_EQ(event->_id, repeat);
  EXPECT_EQ(HashTableScheduleFinish(&s.schedule, event), 0u) << "the last time adds no repeat";
  EXPECT_EQ(HashTableSchedulePoll(&s.schedule, 10), nullptr);
}
