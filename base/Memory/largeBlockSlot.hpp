#pragma once
// How the memory service picks the slot of a new large block among the free ones.

#include <cstddef>
#include <cstdint>

// The position in freeSlots (freeCount slots, the most recently freed last) of the slot a
// block of need bytes takes: the slot whose kept pages cover need most closely, else the
// one with the most kept pages; among equals the most recently freed. Matching sizes
// matters more than recency: a model copied after another was freed then lands on the
// pages the freed one left instead of faulting in fresh ones, which on some virtual
// machines costs tens of microseconds a page. -1 when no slot is free.
inline int32_t ChooseLargeBlockSlot(const size_t *committed, const int32_t *freeSlots, int32_t freeCount, size_t need)
{
  int32_t best = -1;
  size_t bestKept = 0;
  for (int32_t i = freeCount - 1; i >= 0; --i)
  {
    size_t kept = committed[freeSlots[i]];
    bool better = best < 0 || (kept >= need ? bestKept < need || kept < bestKept : bestKept < need && kept > bestKept);
    if (better)
    {
      best = i;
      bestKept = kept;
    }
  }
  return best;
}
