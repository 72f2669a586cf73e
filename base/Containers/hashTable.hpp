#pragma once

#include <cstdint>

// Hash table of fixed-size records keyed by a run of bytes inside each record. It copies
// records into its own nodes or, with HashTablePointers, stores pointers to records the
// caller owns; chains are linked per bucket and nodes can be recycled through a free
// list. Memory comes from the C heap; allocation failures are answered, not fatal.

enum : uint32_t
{
  HashTableAppend = 0x01,     // link new records at the end of their chain, not the front
  HashTableUnique = 0x02,     // inserting a key that is present fails
  HashTableReplace = 0x04,    // inserting a key that is present overwrites the stored record
  HashTableDeleteAll = 0x08,  // delete by key removes every record with the key
  HashTableDeleteLast = 0x20, // with HashTableDeleteAll: only the last record with the key
  HashTablePointers = 0x40,   // nodes hold pointers to caller-owned records
  HashTableRecycle = 0x80,    // removed nodes wait on a free list for the next insert
};

// Asked before a record leaves the table (at the record's address plus the callback
// offset); a non-zero answer keeps it, where the removal allows a veto.
using HashTableCallback = int32_t (*)(void *record);

struct HashTableNode
{
  void *_record; // the record: right after the node, or the caller's
  HashTableNode *_next;
};

struct HashTable
{
  int32_t _bucketCount = 0;
  int32_t _recordSize = 0;
  int32_t _keyOffset = 0;
  int32_t _keyLength = 0;
  uint32_t _flags = 0;
  HashTableNode **_buckets = nullptr;
  HashTableNode *_freeList = nullptr;
  HashTableCallback _callback = nullptr;
  int32_t _callbackOffset = 0;
};

struct HashTableStats
{
  int32_t count;         // records
  int32_t longestChain;
  int32_t shortestChain; // of the used buckets; 0 when none is used
  int32_t emptyBuckets;
  int32_t perBucket;     // count / buckets
  int32_t perUsedBucket; // count / used buckets, 0 when none is used
  int32_t usedPercent;   // used buckets × 100 / buckets
};

// 0, or -1 when the arguments do not describe a table or the buckets cannot be allocated.
int32_t HashTableInit(HashTable *table, int32_t bucketCount, int32_t recordSize, int32_t keyOffset,
                      int32_t keyLength, uint32_t flags);
// The bucket of a key: its bytes read as a big-endian number modulo the bucket count.
int32_t HashTableBucket(const HashTable *table, const void *key);
// The stored record, or null when a unique key is present or memory ran out.
void *HashTableInsert(HashTable *table, const void *record);
void *HashTableFindKey(const HashTable *table, const void *key);
void *HashTableFind(const HashTable *table, const void *record);
// Finds by the key inside the buffer and copies the stored record into it.
void *HashTableFindCopy(const HashTable *table, void *recordBuffer);
// The next record after a stored one in its chain with an equal key, or null.
void *HashTableFindNextSame(const HashTable *table, const void *stored);
// The record after a stored one (null: the first record), null at the end.
void *HashTableNext(const HashTable *table, const void *stored);
// 0 when a record was removed, -1 when none matched or the callback kept them.
int32_t HashTableDeleteKey(HashTable *table, const void *key);
// Removes a stored record; bit 0 of skipCallback skips the callback. 0, or -1 when the
// record is not in the table or the callback kept it.
int32_t HashTableDeleteRecord(HashTable *table, const void *stored, int32_t skipCallback);
// Removes every record; the callback is told but cannot keep them.
void HashTableClear(HashTable *table);
// Gives the recycled nodes back to the heap.
void HashTableFreeNodes(HashTable *table);
void HashTableDestroy(HashTable *table);
// Fills the statistics and returns the percentage of used buckets.
int32_t HashTableStatistics(const HashTable *table, HashTableStats *stats);

// ---------------------------------------------------------------------------------------
// A least-recently-used cache on the table: at most a given number of records, and a
// lookup that misses makes room by removing the record used longest ago. Each stored
// record carries two link words of the use list in front of the caller's record; the
// callback offset skips them, so the callback sees the caller's record. Removed nodes are
// recycled, since a cache churns.
struct HashTableLru
{
  HashTable _table;
  int32_t _maxEntries = 0;
  int32_t _entryCount = 0;
  void *_newest = nullptr; // front of the use list (stored records, links included)
  void *_oldest = nullptr; // back of the use list: the next to go
};

// recordSize, keyOffset and keyLength describe the caller's record; maxEntries is at
// least 1. 0, or -1 when the shape is impossible or memory ran out.
int32_t HashTableLruInit(HashTableLru *cache, int32_t bucketCount, int32_t recordSize, int32_t keyOffset,
                         int32_t keyLength, int32_t maxEntries);
// Looks up the key inside the record. A hit moves the stored record to the front of the
// use list; a miss stores a copy of the record at the front, after removing the least
// recently used record when the cache is full (the callback is told, but cannot keep
// it). Returns the stored copy of the caller's record, null when memory ran out; *hit
// (when given) tells which happened.
void *HashTableLruLookup(HashTableLru *cache, const void *record, int32_t *hit);
// Removes every record (the callback is told) and sets the entry count to 0.
void HashTableLruClear(HashTableLru *cache);
void HashTableLruDestroy(HashTableLru *cache);
// Bytes of count images, the first of width x height bytes and each further one a
// quarter of the one before (integer division): the size of a chain of mip levels.
int64_t HashTableLruImageBytes(int32_t width, int32_t height, int32_t count);

// ---------------------------------------------------------------------------------------
// A schedule of timed events on the table, keyed by the due time. An event that repeats
// comes back period ticks after each time it is finished, until its repeat count is used
// up. Times are unsigned tick counts compared as they stand.
struct HashTableEvent
{
  uint32_t _time;      // due time, the key
  uint32_t _period;    // ticks until a repeat is due
  int32_t _repeatCount; // times the event is still to happen, this one included
  uint32_t _id;        // answer of HashTableScheduleAdd, for cancelling
  // The payload follows.
};

struct HashTableSchedule
{
  HashTable _table;
  int32_t _payloadSize = 0;
  // Every due time before this one has been polled with no event left.
  int64_t _nextTime = 0;
};

// 0, or -1 when the shape is impossible or memory ran out.
int32_t HashTableScheduleInit(HashTableSchedule *schedule, int32_t bucketCount, int32_t payloadSize);
// Stores an event with a copy of the payload (payloadSize bytes) and returns its id, never
// 0: the bucket of the time + 1 when that bucket is empty, else the bucket count plus the
// id of the bucket's newest event, so that every id names its bucket. A repeat count
// below 1 adds nothing and returns 0; so does a heap that ran out.
uint32_t HashTableScheduleAdd(HashTableSchedule *schedule, uint32_t time, uint32_t period, int32_t repeatCount,
                              const void *payload);
// Removes the event with that id; the callback may keep it. 0, or -1 when there is no such
// event or the callback kept it.
int32_t HashTableScheduleCancel(HashTableSchedule *schedule, uint32_t id);
// The due event with the earliest time not after now (the earliest added among equal
// times), or null when none is due. The event stays in the schedule, and is answered
// again, until HashTableScheduleFinish or HashTableScheduleCancel takes it out. Polling
// looks at each due time since the last poll when there are fewer of them than buckets,
// and walks the whole table otherwise; an event added for a time already polled is still
// found.
HashTableEvent *HashTableSchedulePoll(HashTableSchedule *schedule, uint32_t now);
// Takes a polled event out: one with a repeat count of 2 or more is first added again at
// time + period with the count - 1. The callback is told, but cannot keep the event.
// Returns the id of the repeat, or 0 when there is none.
uint32_t HashTableScheduleFinish(HashTableSchedule *schedule, HashTableEvent *event);
void HashTableScheduleDestroy(HashTableSchedule *schedule);

inline void *HashTableEventPayload(HashTableEvent *event)
{
  return event + 1;
}
