// The animation lock table.
#include "tools/lockAnims.hpp"

#include <cstddef>

int32_t CLockAnims::Find(float key)
{
  // The stamp test is needed because a free slot has key 0, which is also a valid key: without it,
  // looking up 0 could return a free slot.
  for (int32_t i = 0; i < SlotCount; ++i)
    if (_slots[i].stamp != 0 && _slots[i].key == key)
    {
      _slots[i].stamp = ++_clock;
      return i;
    }
  return -1;
}

int32_t CLockAnims::AddSlot(float key, int32_t n)
{
  // Stamps in use start at 1, so a free slot's 0 wins the search: with stamps 5, 0, 3, 0 slot 1 is
  // taken.
  int32_t oldest = 0;
  for (int32_t i = 1; i < SlotCount; ++i)
    if (_slots[i].stamp < _slots[oldest].stamp) oldest = i;
  Slot &slot = _slots[oldest];
  slot.key = key;
  slot.stamp = ++_clock;
  // Assigning replaces all the previous key's weights; a negative count gives an empty list.
  slot.weights.assign(std::size_t(n > 0 ? n : 0), 0.0f);
  return oldest;
}

void CLockAnims::FreeSlot(int32_t slot)
{
  if (slot < 0 || slot >= SlotCount) return;
  _slots[slot] = Slot();
}

void CLockAnims::SetValue(int32_t i, int32_t slot, float weight)
{
  if (slot < 0 || slot >= SlotCount) return;
  std::vector<float> &weights = _slots[slot].weights;
  if (i >= 0 && std::size_t(i) < weights.size()) weights[std::size_t(i)] = weight;
}

float CLockAnims::GetValue(int32_t slot, int32_t i) const
{
  if (slot < 0 || slot >= SlotCount) return 0;
  const std::vector<float> &weights = _slots[slot].weights;
  return i >= 0 && std::size_t(i) < weights.size() ? weights[std::size_t(i)] : 0.0f;
}

void CLockAnims::ResizeSlot(float key, int32_t n)
{
  // The lookup comes before the check of n, so even a refused negative count marks the slot as
  // used.
  int32_t slot = Find(key);
  if (slot < 0 || n < 0) return;
  std::vector<float> &weights = _slots[slot].weights;
  if (weights.size() != std::size_t(n)) weights.resize(std::size_t(n), 0.0f);
}

void CLockAnims::DeletePoint(float key, int32_t i)
{
  int32_t slot = Find(key);
  if (slot < 0) return;
  std::vector<float> &weights = _slots[slot].weights;
  if (i >= 0 && std::size_t(i) < weights.size()) weights.erase(weights.begin() + i);
}

void CLockAnims::Clear()
{
  for (Slot &slot : _slots) slot = Slot();
  // Restarting the clock is sound only because all stamps were just cleared; a surviving larger
  // stamp would make its slot look newer than later uses.
  _clock = 0;
}

const std::vector<float> *CLockAnims::Weights(int32_t slot) const
{
  if (slot < 0 || slot >= SlotCount || _slots[slot].stamp == 0) return nullptr;
  return &_slots[slot].weights;
}
