#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Strings/asciiCase.hpp"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>

// Key policy of a string-keyed map, case-sensitive: hash × 33 + byte over the unsigned
// bytes of the key, keys compared byte by byte. An element's key is its GetKey ().
template <class Type>
struct MapClassTraits
{
  static const char *GetKey(const Type &item) { return item.GetKey(); }
  static uint32_t CalculateHashValue(const char *key)
  {
    uint32_t hash = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(key); *c; ++c) hash = hash * 33 + *c;
    return hash;
  }
  static int32_t CmpKey(const char *a, const char *b) { return std::strcmp(a, b); }
};

// The same with ASCII letters folded to lower case, in the hash and in the comparison.
template <class Type>
struct MapClassTraitsNoCase
{
  static const char *GetKey(const Type &item) { return item.GetKey(); }
  static uint32_t CalculateHashValue(const char *key)
  {
    uint32_t hash = 0;
    for (const char *c = key; *c; ++c) hash = hash * 33 + static_cast<unsigned char>(ToLowerAscii(*c));
    return hash;
  }
  static int32_t CmpKey(const char *a, const char *b) { return CompareNoCaseAscii(a, b); }
};

// An element that keeps the hash of its key in a member `hash`: the map fills it when it
// stores the element, compares it before the key, and rebuilds without hashing again.
template <class Type>
concept HashKeepingElement = requires(Type &item) {
  { item.hash } -> std::same_as<uint32_t &>;
};

// Hash map of elements keyed by a text, over a table of array buckets. The table exists
// only while the map holds elements; it starts at 15 buckets and grows to 31, 63, 127 ...
// when the elements would pass 16 per bucket. Lookups that miss answer a fixed "not
// found" slot, tested with IsNull.
template <class Type, class Container = AutoArray<Type>, class Traits = MapClassTraits<Type>>
class MapStringToClass
{
protected:
  static constexpr int32_t InitialTableSize = 15;
  static constexpr int32_t ElementsPerBucket = 16;

  Container *_hashTable = nullptr;
  int32_t _tableSize = InitialTableSize;
  int32_t _count = 0;

public:
  constexpr MapStringToClass() = default;
  MapStringToClass(const MapStringToClass &) = delete;
  MapStringToClass &operator=(const MapStringToClass &) = delete;
  ~MapStringToClass() { Clear(); }

  int32_t NItems() const { return _count; }
  int32_t NTables() const { return _hashTable ? _tableSize : 0; }
  int32_t GetTableSize() const { return _tableSize; }
  Container &GetTable(int32_t i) { return _hashTable[i]; }
  const Container &GetTable(int32_t i) const { return _hashTable[i]; }

  static const Type &Null()
  {
    static const Type null{};
    return null;
  }
  static bool IsNull(const Type &item) { return &item == &Null(); }
  static bool NotNull(const Type &item) { return &item != &Null(); }

  // The element with the key, or the "not found" slot.
  const Type &Get(const char *key) const { return Find(key, Traits::CalculateHashValue(key)); }
  Type &Get(const char *key)
  {
    return const_cast<Type &>(static_cast<const MapStringToClass *>(this)->Get(key));
  }
  // The same for a key whose hash (Traits::CalculateHashValue) the caller has.
  const Type &Find(const char *key, uint32_t hash) const
  {
    if (_count <= 0) return Null();
    DiagAssert(_hashTable);
    const Container &bucket = _hashTable[BucketOfHash(hash)];
    for (int32_t i = 0; i < bucket.Size(); ++i)
      if (SameKey(bucket[i], key, hash)) return bucket[i];
    return Null();
  }
  Type &Find(const char *key, uint32_t hash)
  {
    return const_cast<Type &>(static_cast<const MapStringToClass *>(this)->Find(key, hash));
  }

  // Stores a copy of the element, in place of a stored element with an equal key;
  // returns the bucket.
  int32_t Add(const Type &item)
  {
    const char *key = Traits::GetKey(item);
    uint32_t hash = Traits::CalculateHashValue(key);
    Type &stored = Find(key, hash);
    if (NotNull(stored))
    {
      stored = item;
      KeepHash(stored, hash);
      return BucketOfHash(hash);
    }
    int32_t index;
    AddAbsent(item, hash, index);
    return index;
  }

  // Adds an element whose key the caller has just looked up in vain, without looking
  // again; returns the stored element and its bucket.
  Type &AddAbsent(const Type &item, int32_t &index)
  {
    return AddAbsent(item, Traits::CalculateHashValue(Traits::GetKey(item)), index);
  }
  // The same with the hash of the element's key.
  Type &AddAbsent(const Type &item, uint32_t hash, int32_t &index)
  {
    if (_count + 1 > ElementsPerBucket * _tableSize) Rebuild(GrownSize(_count + 1));
    if (!_hashTable) AllocTable();
    index = BucketOfHash(hash);
    Container &bucket = _hashTable[index];
    GrowBucket(bucket);
    bucket.Add(item);
    ++_count;
    Type &stored = bucket[bucket.Size() - 1];
    KeepHash(stored, hash);
    return stored;
  }

  // Removes the element with the key; true when there was one.
  bool Remove(const char *key)
  {
    uint32_t hash = Traits::CalculateHashValue(key);
    return RemoveIf(hash, [key, hash](const Type &item) { return SameKey(item, key, hash); });
  }

  // Drops every element and the table; the size is back to 15 also when a Reserve grew
  // it before anything was stored.
  void Clear()
  {
    FreeTable();
    _tableSize = InitialTableSize;
    _count = 0;
  }

  // Grows the table for n elements as adding the n-th element would.
  void Reserve(int32_t n)
  {
    if (n > ElementsPerBucket * _tableSize) Rebuild(GrownSize(n));
  }

  // Trims every bucket's capacity to its count.
  void Compact()
  {
    for (int32_t i = 0; i < NTables(); ++i) _hashTable[i].Compact();
  }

  template <class Function>
  void ForEach(Function function) const
  {
    for (int32_t t = 0; t < NTables(); ++t)
      for (const Type &item : _hashTable[t]) function(item);
  }

protected:
  int32_t BucketOf(const char *key) const { return BucketOfHash(Traits::CalculateHashValue(key)); }
  int32_t BucketOfHash(uint32_t hash) const { return int32_t(hash % uint32_t(_tableSize)); }

  static bool SameKey(const Type &item, const char *key, uint32_t hash)
  {
    if constexpr (HashKeepingElement<Type>)
      if (item.hash != hash) return false;
    return Traits::CmpKey(Traits::GetKey(item), key) == 0;
  }
  static void KeepHash([[maybe_unused]] Type &item, [[maybe_unused]] uint32_t hash)
  {
    if constexpr (HashKeepingElement<Type>) item.hash = hash;
  }
  static uint32_t HashOf(const Type &item)
  {
    if constexpr (HashKeepingElement<Type>)
      return item.hash;
    else
      return Traits::CalculateHashValue(Traits::GetKey(item));
  }

  // Removes the first element of the hash's bucket that matches; true when there was one.
  template <class Match>
  bool RemoveIf(uint32_t hash, Match &&match)
  {
    if (_count <= 0) return false;
    DiagAssert(_hashTable);
    Container &bucket = _hashTable[BucketOfHash(hash)];
    for (int32_t i = 0; i < bucket.Size(); ++i)
    {
      if (!match(bucket[i])) continue;
      bucket.Delete(i);
      --_count;
      DiagAssert(_count >= 0);
      if (_count == 0) FreeTable();
      return true;
    }
    return false;
  }

  int32_t GrownSize(int32_t n) const
  {
    int64_t size = _tableSize;
    do size = (size + 1) * 2 - 1;
    while (int64_t(n) > ElementsPerBucket * size);
    DiagAssert(size <= INT32_MAX);
    return int32_t(size);
  }

  void AllocTable()
  {
    DiagAssert(_tableSize > 0);
    _hashTable = static_cast<Container *>(MemServiceNew(sizeof(Container) * size_t(_tableSize)));
    for (int32_t i = 0; i < _tableSize; ++i) ::new (static_cast<void *>(_hashTable + i)) Container();
  }

  void FreeTable()
  {
    if (!_hashTable) return;
    Container *table = _hashTable;
    int32_t size = _tableSize;
    _hashTable = nullptr;
    _tableSize = InitialTableSize;
    for (int32_t i = 0; i < size; ++i) table[i].~Container();
    GMemFunctions->Delete(table);
  }

  // Buckets grow by doubling, from their capacity or from 1, to room for one more.
  static void GrowBucket(Container &bucket)
  {
    if (bucket.MaxSize() >= bucket.Size() + 1) return;
    int32_t capacity = bucket.MaxSize() > 0 ? bucket.MaxSize() : 1;
    while (capacity < bucket.Size() + 1) capacity *= 2;
    bucket.Realloc(capacity);
  }

  // Moves every element, bucket by bucket, into a table of the new size.
  void Rebuild(int32_t size)
  {
    if (!_hashTable)
    {
      _tableSize = size;
      return;
    }
    Container *old = _hashTable;
    int32_t oldSize = _tableSize;
    _tableSize = size;
    AllocTable();
    for (int32_t t = 0; t < oldSize; ++t)
    {
      for (Type &item : old[t])
      {
        Container &bucket = _hashTable[BucketOfHash(HashOf(item))];
        GrowBucket(bucket);
        bucket.Add(std::move(item));
      }
      old[t].~Container();
    }
    GMemFunctions->Delete(old);
  }
};
