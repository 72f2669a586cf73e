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
