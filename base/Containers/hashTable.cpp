/*
 * Keeps fixed-size records, or pointers to them, in chained buckets, and builds a
 * least-recently-used cache and a timed event schedule on the same table. Key bytes pick a bucket,
 * whose chain of nodes is then searched; removals pass through one unlink step that frees the node
 * or puts it on a free list for the next insertion. An optional callback is told of removals and
 * may veto some of them. The cache puts two link words before each record, and the schedule uses
 * the event time as key. Initialise each structure before other calls; destroying it releases
 * nodes and buckets.
 */
#include "base/Containers/hashTable.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace
{
const unsigned char *KeyOf(const HashTable *table, const void *record)
{
  return static_cast<const unsigned char *>(record) + table->_keyOffset;
}

// Keys are raw bytes: a zero byte does not end them, and any padding inside the key range counts
// in the comparison.
bool KeysEqual(const HashTable *table, const void *a, const void *b)
{
  return std::memcmp(a, b, size_t(table->_keyLength)) == 0;
}

// True when a callback is set and answers nonzero, meaning the record should stay. The callback
// offset lets it see a record without a private header in front, as the cache needs.
bool Keeps(const HashTable *table, void *record)
{
  return table->_callback && table->_callback(static_cast<char *>(record) + table->_callbackOffset) != 0;
}

// The link that points to the node holding the stored record, or null.
HashTableNode **LinkOf(const HashTable *table, const void *stored)
{
  // The bucket comes from the record's own key, so the record must still be readable and its key
  // unchanged since insertion; with another key the wrong chain would be searched. The match
  // itself is by address, which tells duplicates apart.
  HashTableNode **link = &table->_buckets[HashTableBucket(table, KeyOf(table, stored))];
  for (; *link; link = &(*link)->_next)
    if ((*link)->_record == stored) return link;
  return nullptr;
}

// Writing through the link removes a chain's head and an inner node alike. Afterwards the link
// already points to the following node, so a loop that goes on from it must not advance.
void Unlink(HashTable *table, HashTableNode **link)
{
  HashTableNode *node = *link;
  *link = node->_next;
  if (table->_flags & HashTableRecycle)
  {
    node->_next = table->_freeList;
    table->_freeList = node;
  }
  else
  {
    std::free(node);
  }
}
} // namespace

int32_t HashTableInit(HashTable *table, int32_t bucketCount, int32_t recordSize, int32_t keyOffset,
                      int32_t keyLength, uint32_t flags)
{
  // Bad arguments are refused before the table is touched. With recordSize 8 and keyOffset 4, a
  // keyLength of 4 passes and 5 fails.
  if (bucketCount <= 0 || recordSize <= 0 || keyLength <= 0 || keyOffset < 0 ||
      keyLength > recordSize - keyOffset) // not keyOffset + keyLength: that sum can overflow
    return -1;
  table->_bucketCount = bucketCount;
  table->_recordSize = recordSize;
  table->_keyOffset = keyOffset;
  table->_keyLength = keyLength;
  table->_flags = flags;
  table->_freeList = nullptr;
  // Init resets the callback and its offset, so both have to be set after this call.
  table->_callback = nullptr;
  table->_callbackOffset = 0;
  table->_buckets = static_cast<HashTableNode **>(std::calloc(size_t(bucketCount), sizeof(HashTableNode *)));
  return table->_buckets ? 0 : -1;
}

// Reads the key as one big number, first byte highest, modulo the bucket count. With 10 buckets
// and key bytes 1, 2: h is 1, then 258, which reduces to 8.
int32_t HashTableBucket(const HashTable *table, const void *key)
{
  uint64_t size = uint64_t(table->_bucketCount);
  uint64_t h = 0;
  const unsigned char *bytes = static_cast<const unsigned char *>(key);
  for (int32_t i = 0; i < table->_keyLength; ++i)
  {
    h = (h << 8) | bytes[i];
    // After each byte h is below size, so the next shift stays under 2^39 and cannot overflow 64
    // bits. The equality test covers what the strict comparison leaves: with one bucket, a byte of
    // 1 gives h equal to size and becomes 0.
    if (h > size) h %= size;
    if (h == size) h = 0;
  }
  return int32_t(h);
}

// Takes the bare key bytes, not a record, and returns the first match in chain order; which
// duplicate that is depends on whether insertions go to the front or the end.
void *HashTableFindKey(const HashTable *table, const void *key)
{
  for (HashTableNode *node = table->_buckets[HashTableBucket(table, key)]; node; node = node->_next)
    if (KeysEqual(table, KeyOf(table, node->_record), key)) return node->_record;
  return nullptr;
}

void *HashTableFind(const HashTable *table, const void *record)
{
  return HashTableFindKey(table, KeyOf(table, record));
}

// The buffer must have room for a whole record and hold the key at its usual offset. A miss leaves
// it unchanged.
void *HashTableFindCopy(const HashTable *table, void *recordBuffer)
{
  void *stored = HashTableFind(table, recordBuffer);
  if (stored) std::memcpy(recordBuffer, stored, size_t(table->_recordSize));
  return stored;
}

namespace
{
// Takes a node (the free list first, else the heap) and links it into the chain of the
// key; null when the heap fails. The caller fills the record.
HashTableNode *NewNode(HashTable *table, const void *key)
{
  HashTableNode *node = table->_freeList;
  if (node)
    table->_freeList = node->_next;
  else
  {
    // A pointer table's node has no room for a record behind it, as the caller sets the record
    // pointer to its own memory.
    size_t size = sizeof(HashTableNode) + (table->_flags & HashTablePointers ? 0 : size_t(table->_recordSize));
    node = static_cast<HashTableNode *>(std::malloc(size));
    if (!node) return nullptr;
  }
  // For pointer tables this address is just past the node and must be replaced before the node is
  // used.
  node->_record = node + 1;
  HashTableNode **link = &table->_buckets[HashTableBucket(table, key)];
  if (table->_flags & HashTableAppend)
    while (*link) link = &(*link)->_next;
  node->_next = *link;
  *link = node;
  return node;
}

// Removes a stored record whatever the callback answers; the callback is still told.
void RemoveTold(HashTable *table, void *stored)
{
  // The callback is told while the record is still linked and readable; the deletion then skips it
  // so that it is not told twice.
  Keeps(table, stored);
  HashTableDeleteRecord(table, stored, 1);
}
} // namespace

// Null means either a duplicate in a unique table or a failed allocation. Without the unique or
// replace flag, records with equal keys are stored side by side; with both flags, unique wins.
void *HashTableInsert(HashTable *table, const void *record)
{
  bool pointers = (table->_flags & HashTablePointers) != 0;
  if (table->_flags & (HashTableUnique | HashTableReplace))
  {
    HashTableNode **link = &table->_buckets[HashTableBucket(table, KeyOf(table, record))];
    for (; *link; link = &(*link)->_next)
      if (KeysEqual(table, KeyOf(table, (*link)->_record), KeyOf(table, record))) break;
    if (*link)
    {
      if (table->_flags & HashTableUnique) return nullptr;
      // Replacing keeps the node and its place in the chain and does not tell the callback. The
      // copy tolerates overlap, so the stored record itself may be passed in.
      if (pointers)
        (*link)->_record = const_cast<void *>(record);
      else
        std::memmove((*link)->_record, record, size_t(table->_recordSize));
      return (*link)->_record;
    }
  }
  HashTableNode *node = NewNode(table, KeyOf(table, record));
  if (!node) return nullptr;
  if (pointers)
    node->_record = const_cast<void *>(record);
  else
    std::memcpy(node->_record, record, size_t(table->_recordSize));
  return node->_record;
}

void *HashTableFindNextSame(const HashTable *table, const void *stored)
{
  HashTableNode **link = LinkOf(table, stored);
  if (!link) return nullptr;
  for (HashTableNode *node = (*link)->_next; node; node = node->_next)
    if (KeysEqual(table, KeyOf(table, node->_record), KeyOf(table, stored))) return node->_record;
  return nullptr;
}

// Start with null and pass each answer back to visit the whole table. The record passed must still
// be stored, so fetch the next one before removing it.
void *HashTableNext(const HashTable *table, const void *stored)
{
  int32_t bucket = 0;
  if (stored)
  {
    HashTableNode **link = LinkOf(table, stored);
    if (!link) return nullptr;
    if ((*link)->_next) return (*link)->_next->_record;
    bucket = HashTableBucket(table, KeyOf(table, stored)) + 1;
  }
  for (; bucket < table->_bucketCount; ++bucket)
    if (table->_buckets[bucket]) return table->_buckets[bucket]->_record;
  return nullptr;
}

int32_t HashTableDeleteKey(HashTable *table, const void *key)
{
  HashTableNode **link = &table->_buckets[HashTableBucket(table, key)];
  uint32_t mode = table->_flags & (HashTableDeleteAll | HashTableDeleteLast);
  if (mode == (HashTableDeleteAll | HashTableDeleteLast))
  {
    // Remembers the link rather than the node, since unlinking needs the place that points to it.
    // Nothing is removed during the walk, so the link stays valid.
    HashTableNode **last = nullptr;
    for (; *link; link = &(*link)->_next)
      if (KeysEqual(table, KeyOf(table, (*link)->_record), key)) last = link;
    if (!last || Keeps(table, (*last)->_record)) return -1;
    Unlink(table, last);
    return 0;
  }
  // HashTableDeleteLast alone asks for no special walk: the first record goes.
  if (mode != HashTableDeleteAll)
  {
    // Only the first record with the key is a candidate: a veto keeps it and removes
    // nothing, rather than passing the removal on to a later record of the same key.
    for (; *link; link = &(*link)->_next)
      if (KeysEqual(table, KeyOf(table, (*link)->_record), key))
      {
        if (Keeps(table, (*link)->_record)) return -1;
        Unlink(table, link);
        return 0;
      }
    return -1;
  }
  // Vetoed records stay and the walk goes on past them; the result is 0 once at least one record
  // was removed.
  int32_t result = -1;
  while (*link)
  {
    if (!KeysEqual(table, KeyOf(table, (*link)->_record), key) || Keeps(table, (*link)->_record))
    {
      link = &(*link)->_next;
      continue;
    }
    Unlink(table, link);
    result = 0;
  }
  return result;
}

// Bit 0 of skipCallback bypasses the callback and with it the veto.
int32_t HashTableDeleteRecord(HashTable *table, const void *stored, int32_t skipCallback)
{
  HashTableNode **link = LinkOf(table, stored);
  if (!link) return -1;
  if (!(skipCallback & 1) && Keeps(table, (*link)->_record)) return -1;
  Unlink(table, link);
  return 0;
}

void HashTableClear(HashTable *table)
{
  for (int32_t bucket = 0; bucket < table->_bucketCount; ++bucket)
    while (table->_buckets[bucket])
    {
      // The answer is ignored: a veto cannot keep a record through a clear. The bucket array
      // stays, so the table can be filled again.
      Keeps(table, table->_buckets[bucket]->_record);
      Unlink(table, &table->_buckets[bucket]);
    }
}

void HashTableFreeNodes(HashTable *table)
{
  while (HashTableNode *node = table->_freeList)
  {
    table->_freeList = node->_next;
    std::free(node);
  }
}

void HashTableDestroy(HashTable *table)
{
  if (!table->_buckets) return;
  // Clearing comes first because in a recycling table it moves the nodes to the free list, which
  // the next call empties. The null bucket pointer makes a second destroy do nothing.
  HashTableClear(table);
  HashTableFreeNodes(table);
  std::free(table->_buckets);
  table->_buckets = nullptr;
}

// Chains of 3, 0, 1 and 0 give count 4, two empty buckets, longest 3, shortest 1, 1 per bucket, 2
// per used bucket and 50 percent used. The shortest chain leaves empty buckets out.
int32_t HashTableStatistics(const HashTable *table, HashTableStats *stats)
{
  *stats = {};
  int32_t used = 0;
  for (int32_t bucket = 0; bucket < table->_bucketCount; ++bucket)
  {
    int32_t chain = 0;
    for (HashTableNode *node = table->_buckets[bucket]; node; node = node->_next) ++chain;
    stats->count += chain;
    if (chain == 0)
    {
      ++stats->emptyBuckets;
      continue;
    }
    if (chain > stats->longestChain) stats->longestChain = chain;
    if (used == 0 || chain < stats->shortestChain) stats->shortestChain = chain;
    ++used;
  }
  stats->perBucket = stats->count / table->_bucketCount;
  stats->perUsedBucket = used ? stats->count / used : 0;
  stats->usedPercent = used * 100 / table->_bucketCount;
  return stats->usedPercent;
}

// ---------------------------------------------------------------------------------------

namespace
{
constexpr int32_t LruLinks = int32_t(2 * sizeof(void *));

// Word 0 of a stored cache record: the next more recently used one; word 1: the next
// less recently used one.
void *&Newer(void *stored)
{
  return static_cast<void **>(stored)[0];
}
void *&Older(void *stored)
{
  return static_cast<void **>(stored)[1];
}

// A missing neighbour means the record is at an end of the list, so the cache's end pointer is
// changed instead. The record's own links are left stale.
void LruUnlink(HashTableLru *cache, void *stored)
{
  (Newer(stored) ? Older(Newer(stored)) : cache->_newest) = Older(stored);
  (Older(stored) ? Newer(Older(stored)) : cache->_oldest) = Newer(stored);
}

void LruLinkFront(HashTableLru *cache, void *stored)
{
  Newer(stored) = nullptr;
  Older(stored) = cache->_newest;
  (cache->_newest ? Newer(cache->_newest) : cache->_oldest) = stored;
  cache->_newest = stored;
}
} // namespace

int32_t HashTableLruInit(HashTableLru *cache, int32_t bucketCount, int32_t recordSize, int32_t keyOffset,
                         int32_t keyLength, int32_t maxEntries)
{
  if (maxEntries < 1 || recordSize <= 0 || recordSize > INT32_MAX - LruLinks || keyOffset < 0 || keyOffset > recordSize)
    return -1;
  // The table's sizes and offsets include the two link words. Recycling lets the node of an
  // evicted record serve the one that displaces it.
  if (HashTableInit(&cache->_table, bucketCount, recordSize + LruLinks, keyOffset + LruLinks, keyLength,
                    HashTableRecycle) != 0)
    return -1;
  // The callback gets the caller's record, past the link words. This must follow the table's init,
  // which sets the offset to 0.
  cache->_table._callbackOffset = LruLinks;
  cache->_maxEntries = maxEntries;
  cache->_entryCount = 0;
  cache->_newest = cache->_oldest = nullptr;
  return 0;
}

void *HashTableLruLookup(HashTableLru *cache, const void *record, int32_t *hit)
{
  HashTable *table = &cache->_table;
  // The caller's record has no link words, so their size is taken off again: with 8-byte pointers,
  // a key at 4 is stored at 20, and 20 - 16 gives 4.
  const unsigned char *key = static_cast<const unsigned char *>(record) + (table->_keyOffset - LruLinks);
  if (void *stored = HashTableFindKey(table, key))
  {
    if (hit) *hit = 1;
    // A hit becomes the newest entry, and the stored contents stay as they are; the caller's
    // record serves just as the key.
    LruUnlink(cache, stored);
    LruLinkFront(cache, stored);
    return static_cast<char *>(stored) + LruLinks;
  }
  if (hit) *hit = 0;
  // Room is made before the new record comes in, so the cache never holds more than its
  // maximum.
  if (cache->_entryCount >= cache->_maxEntries)
  {
    void *oldest = cache->_oldest;
    // The list links live inside the record, so it leaves the list before its node is given up.
    // The removal ignores a veto, which would otherwise leave a table entry outside the list.
    LruUnlink(cache, oldest);
    RemoveTold(table, oldest);
    --cache->_entryCount;
  }
  HashTableNode *node = NewNode(table, key);
  // Reached only when nothing was evicted, since an eviction leaves a node on the free list.
  if (!node) return nullptr;
  char *stored = static_cast<char *>(node->_record);
  std::memcpy(stored + LruLinks, record, size_t(table->_recordSize - LruLinks));
  LruLinkFront(cache, stored);
  ++cache->_entryCount;
  return stored + LruLinks;
}

void HashTableLruClear(HashTableLru *cache)
{
  HashTableClear(&cache->_table);
  cache->_entryCount = 0;
  cache->_newest = cache->_oldest = nullptr;
}

void HashTableLruDestroy(HashTableLru *cache)
{
  HashTableDestroy(&cache->_table);
  cache->_entryCount = 0;
  cache->_newest = cache->_oldest = nullptr;
}

// Sums width × height over count levels, each a quarter of the one before, rounded down: 16 × 16
// with 3 levels gives 256 + 64 + 16 = 336. A count of 0 or less gives 0.
int64_t HashTableLruImageBytes(int32_t width, int32_t height, int32_t count)
{
  int64_t total = 0;
  for (int64_t bytes = int64_t(width) * height; count > 0; --count, bytes /= 4) total += bytes;
  return total;
}

// ---------------------------------------------------------------------------------------

int32_t HashTableScheduleInit(HashTableSchedule *schedule, int32_t bucketCount, int32_t payloadSize)
{
  constexpr int32_t header = int32_t(sizeof(HashTableEvent));
  if (payloadSize < 0 || payloadSize > INT32_MAX - header) return -1;
  // New events go to the front of their chain: the first event of a bucket is the newest
  // and carries the bucket's largest id, which keeps ids unique.
  if (HashTableInit(&schedule->_table, bucketCount, header + payloadSize, int32_t(offsetof(HashTableEvent, _time)),
                    int32_t(sizeof(uint32_t)), 0) != 0)
    return -1;
  schedule->_payloadSize = payloadSize;
  schedule->_nextTime = 0;
  return 0;
}

uint32_t HashTableScheduleAdd(HashTableSchedule *schedule, uint32_t time, uint32_t period, int32_t repeatCount,
                              const void *payload)
{
  if (repeatCount < 1) return 0;
  HashTable *table = &schedule->_table;
  int32_t bucket = HashTableBucket(table, &time);
  HashTableNode *first = table->_buckets[bucket];
  // Ids in a bucket step by the bucket count, so the id alone leads back to the bucket. With 8
  // buckets, bucket 3 hands out 4, 12, 20, and (20 - 1) % 8 is 3. Once a bucket is empty its ids
  // start over, so an id may return after its event is gone.
  uint32_t id = first ? uint32_t(table->_bucketCount) + static_cast<HashTableEvent *>(first->_record)->_id
                      : uint32_t(bucket) + 1;
  HashTableNode *node = NewNode(table, &time);
  if (!node) return 0;
  HashTableEvent *event = static_cast<HashTableEvent *>(node->_record);
  *event = {time, period, repeatCount, id};
  if (schedule->_payloadSize) std::memcpy(HashTableEventPayload(event), payload, size_t(schedule->_payloadSize));
  // A time that polling has passed already is looked at again.
  if (int64_t(time) < schedule->_nextTime) schedule->_nextTime = time;
  return id;
}

// Returns -1 for an unknown id and also when the callback vetoes the removal.
int32_t HashTableScheduleCancel(HashTableSchedule *schedule, uint32_t id)
{
  if (id == 0) return -1;
  HashTable *table = &schedule->_table;
  int32_t bucket = int32_t((id - 1) % uint32_t(table->_bucketCount));
  for (HashTableNode *node = table->_buckets[bucket]; node; node = node->_next)
    if (static_cast<HashTableEvent *>(node->_record)->_id == id) return HashTableDeleteRecord(table, node->_record, 0);
  return -1;
}

// Returns the earliest due event, or null, and leaves it stored: the next poll answers it again
// until it is finished or cancelled.
HashTableEvent *HashTableSchedulePoll(HashTableSchedule *schedule, uint32_t now)
{
  HashTable *table = &schedule->_table;
  // Held in 64 bits because after a poll at the largest 32-bit time the next time is one beyond
  // it.
  int64_t from = schedule->_nextTime;
  if (from > int64_t(now)) return nullptr;
  // Among events of one time the chain holds the newest first, so the last one met is
  // the earliest added.
  HashTableEvent *found = nullptr;
  // Probes one chain per time when the span has fewer times than there are buckets, else scans the
  // whole table. With 16 buckets, next time 100 and now 104, five chains are probed.
  if (int64_t(now) - from + 1 < table->_bucketCount)
  {
    for (int64_t t = from; t <= int64_t(now) && !found; ++t)
    {
      uint32_t time = uint32_t(t);
      for (HashTableNode *node = table->_buckets[HashTableBucket(table, &time)]; node; node = node->_next)
      {
        HashTableEvent *event = static_cast<HashTableEvent *>(node->_record);
        if (event->_time == time) found = event;
      }
    }
  }
  else
  {
    for (void *r = HashTableNext(table, nullptr); r; r = HashTableNext(table, r))
    {
      HashTableEvent *event = static_cast<HashTableEvent *>(r);
      // Events of one time share a chain, so accepting an equal time lets the last one met win, as
      // in the other branch.
      if (int64_t(event->_time) >= from && event->_time <= now && (!found || event->_time <= found->_time))
        found = event;
    }
  }
  // Times before the answer hold no event now; the answer's own time is looked at again
  // until its events are gone.
  schedule->_nextTime = found ? int64_t(found->_time) : int64_t(now) + 1;
  return found;
}

uint32_t HashTableScheduleFinish(HashTableSchedule *schedule, HashTableEvent *event)
{
  uint32_t repeat = 0;
  // The count includes the current event: 3 leads to follow-ups with 2 and 1, then none. The
  // follow-up is added before the removal because its payload is copied out of this event, which
  // is gone afterwards.
  if (event->_repeatCount >= 2)
    repeat = HashTableScheduleAdd(schedule, event->_time + event->_period, event->_period, event->_repeatCount - 1,
                                  HashTableEventPayload(event));
  RemoveTold(&schedule->_table, event);
  // 0 means that no follow-up was stored, either because this was the last repeat or because its
  // allocation failed.
  return repeat;
}

void HashTableScheduleDestroy(HashTableSchedule *schedule)
{
  HashTableDestroy(&schedule->_table);
}
