#pragma once
// The animation lock table: for up to 32 keys at once, one float weight per animation
// phase. The animation list bar keeps one, keyed by the index of the active level (as a
// float); a weight of 1 locks its phase, fractions lock it in part (Time Range). The
// point transforms copy the weights of the active level's slot into themselves.
//
// Slots are taken least recently used first: every Find and AddSlot stamps its slot with
// the next value of a clock, a free slot has stamp 0. Keys compare exactly.

#include <cstdint>
#include <vector>

class CLockAnims
{
public:
  static constexpr int32_t SlotCount = 32;

  // The first slot in use whose key equals the key, stamped as just used; -1 when none.
  int32_t Find(float key);
  // Takes the least recently used slot (free ones first, the lowest index among equal
  // stamps), gives it the key and n zero weights; its earlier content is dropped. It does
  // not look for a slot of the key: callers free that one first.
  int32_t AddSlot(float key, int32_t n);
  void FreeSlot(int32_t slot);
  // Weight i of the slot; ignored (0 read) outside the slot's count or for a slot < 0.
  void SetValue(int32_t i, int32_t slot, float weight);
  float GetValue(int32_t slot, int32_t i) const;
  // The key's slot (a use, as Find) to n weights: the first ones kept, new ones 0. A key
  // without a slot, or a slot of n weights already, is left as it is.
  void ResizeSlot(float key, int32_t n);
  // Removes weight i of the key's slot (the later ones move down) when i is below its
  // count.
  void DeletePoint(float key, int32_t i);
  // The same under the name the tools' lock table gives it.
  void DeleteEntry(float key, int32_t i) { DeletePoint(key, i); }
  // Every slot free, the clock at 0.
  void Clear();

  // The weights of a slot (none for a slot < 0 or a free one).
  const std::vector<float> *Weights(int32_t slot) const;
  float GetKey(int32_t slot) const { return _slots[slot].key; }
  uint32_t GetStamp(int32_t slot) const { return _slots[slot].stamp; }

private:
  struct Slot
  {
    float key = 0;
    uint32_t stamp = 0;
    std::vector<float> weights;
  };
  Slot _slots[SlotCount];
  uint32_t _clock = 0;
};
