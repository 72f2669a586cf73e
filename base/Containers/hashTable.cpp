#include "base/Containers/hashTable.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
const unsigned char *KeyOf(const HashTable *table, const void *record)
{
  return static_cast<const unsigned char *>(record) + table->_keyOffset;
}

bool KeysEqual(const HashTable *table, const void *a, const void *b)
{
  return std::memcmp(a, b, size_t(table->_keyLength)) == 0;
}

bool Keeps(const HashTable *table, void *record)
{
  return table->_callback && table->_callback(static_cast<char *>(record) + table->_callbackOffset) != 0;
}

// The link that points to the node holding the stored record, or null.
HashTableNode **LinkOf(const HashTable *table, const void *stored)
{
  HashTableNode **link = &table->_buckets[HashTableBucket(table, KeyOf(table, stored))];
  for (; *link; link = &(*link)->_next)
    if ((*link)->_record == stored) return link;
  return nullptr;
}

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
  if (bucketCount <= 0 || recordSize <= 0 || keyLength <= 0 || keyOffset < 0 || keyOffset + keyLength > recordSize)
    return -1;
  table->_bucketCount = bucketCount;
  table->_recordSize = recordSize;
  table->_keyOffset = keyOffset;
  table->_keyLength = keyLength;
  table->_flags = flags;
  table->_freeList = nullptr;
  table->_callback = nullptr;
  table->_callbackOffset = 0;
  table->_buckets = static_cast<HashTableNode **>(std::calloc(size_t(bucketCount), sizeof(HashTableNode *)));
  return table->_buckets ? 0 : -1;
}

int32_t HashTableBucket(const HashTable *table, const void *key)
{
  uint64_t size = uint64_t(table->_bucketCount);
  uint64_t h = 0;
  const unsigned char *bytes = static_cast<const unsigned char *>(key);
  for (int32_t i = 0; i < table->_keyLength; ++i)
  {
    h = (h << 8) | bytes[i];
    if (h > size) h %= size;
    if (h == size) h = 0;
  }
  return int32_t(h);
}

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

void *HashTableFindCopy(const HashTable *table, void *recordBuffer)
{
  void *stored = HashTableFind(table, recordBuffer);
  if (stored) std::memcpy(recordBuffer, stored, size_t(table->_recordSize));
  return stored;
}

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
      if (pointers)
        (*link)->_record = const_cast<void *>(record);
      else
        std::memmove((*link)->_record, record, size_t(table->_recordSize));
      return (*link)->_record;
    }
  }
  HashTableNode *node = table->_freeList;
  if (node)
    table->_freeList = node->_next;
  else
  {
    size_t size = sizeof(HashTableNode) + (pointers ? 0 : size_t(table->_recordSize));
    node = static_cast<HashTableNode *>(std::malloc(size));
    if (!node) return nullptr;
  }
  if (pointers)
    node->_record = const_cast<void *>(record);
  else
  {
    node->_record = node + 1;
    std::memcpy(node->_record, record, size_t(table->_recordSize));
  }
  HashTableNode **link = &table->_buckets[HashTableBucket(table, KeyOf(table, record))];
  if (table->_flags & HashTableAppend)
    while (*link) link = &(*link)->_next;
  node->_next = *link;
  *link = node;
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
    HashTableNode **last = nullptr;
    for (; *link; link = &(*link)->_next)
      if (KeysEqual(table, KeyOf(table, (*link)->_record), key)) last = link;
    if (!last || Keeps(table, (*last)->_record)) return -1;
    Unlink(table, last);
    return 0;
  }
  // HashTableDeleteLast alone asks for no special walk: the first record goes.
  bool all = mode == HashTableDeleteAll;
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
    if (!all) break;
  }
  return result;
}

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
  HashTableClear(table);
  HashTableFreeNodes(table);
  std::free(table->_buckets);
  table->_buckets = nullptr;
}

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
