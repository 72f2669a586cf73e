#pragma once
// A lookup index over one of the state's name tables: the reader looks a name up at
// every word it reads, and the tables' own buckets hold up to sixteen names each.

#include "base/Containers/hashMap.hpp"

#include <cstring>
#include <vector>

// The hash of a lower-case name as the string maps compute it, for the lookups that take
// it ready-made: the reader computes it once while it reads a word.
inline uint32_t HashName(const char *key)
{
  uint32_t hash = 0;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(key); *c; ++c) hash = hash * 33 + *c;
  return hash;
}

// An entry of a name table: the item lives elsewhere and never moves, so that what reads
// it may keep its address while the table grows.
template <class Item>
struct StableSlot
{
  Item *_item = nullptr;
  const char *GetKey() const { return _item->GetKey(); }
};

// Open addressing over the names' hashes, pointing at the items. The index is made on
// the first lookup after Invalidate, which every change of the table must call.
template <class Item>
class NameIndex
{
  struct Slot
  {
    uint32_t _hash;
    const Item *_item;
  };
  std::vector<Slot> _slots;
  uint32_t _mask = 0;
  int32_t _shift = 28;
  bool _stale = true;

  // The first slot of a hash: its top bits after a multiplicative mix, since the low bits
  // of short names' hashes cluster.
  uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> _shift; }

public:
  void Invalidate() { _stale = true; }

  // The table's item with the key, whose hash is HashName(key); null when absent.
  const Item *Find(const MapStringToClass<StableSlot<Item>> &table, const char *key, uint32_t hash)
  {
    if (_stale) Build(table);
    for (uint32_t i = Home(hash);; i = (i + 1) & _mask)
    {
      const Slot &slot = _slots[i];
      if (!slot._item) return nullptr;
      if (slot._hash == hash && std::strcmp(slot._item->GetKey(), key) == 0) return slot._item;
    }
  }

private:
  void Build(const MapStringToClass<StableSlot<Item>> &table)
  {
    // At most half full, so that a probe always meets an empty slot soon.
    uint32_t size = 16;
    for (_shift = 28; size < 2 * uint32_t(table.NItems()); --_shift) size *= 2;
    _slots.assign(size, Slot{0, nullptr});
    _mask = size - 1;
    table.ForEach([&](const StableSlot<Item> &entry) {
      uint32_t hash = HashName(entry.GetKey());
      uint32_t i = Home(hash);
      while (_slots[i]._item) i = (i + 1) & _mask;
      _slots[i] = Slot{hash, entry._item};
    });
    _stale = false;
  }
};
