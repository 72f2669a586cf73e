// The quicksort of "sortBy" (declared in stringCommands.hpp). Its order of comparisons is
// part of what a script sees: a comparison that counts or stops sees exactly the pairs
// this sort asks for, on both builds.
#include <utility>

namespace StringCommands
{
namespace Detail
{
// Ranges of at most this many elements are finished by the selection below.
inline constexpr int64_t ShortRange = 8;
inline constexpr int32_t MaxPending = 30;

template <class Item, class Compare>
void ShortSort(Item *items, int64_t lo, int64_t hi, Compare &compare)
{
  for (; hi > lo; --hi)
  {
    int64_t largest = lo;
    for (int64_t i = lo + 1; i <= hi; ++i)
      if (compare(items[i], items[largest]) > 0) largest = i;
    std::swap(items[largest], items[hi]);
  }
}
} // namespace Detail

template <class Item, class Compare>
void QuickSort(Item *items, int64_t count, Compare &&compare)
{
  if (count < 2) return;
  int64_t pendingLo[Detail::MaxPending];
  int64_t pendingHi[Detail::MaxPending];
  int32_t pending = 0;
  int64_t lo = 0;
  int64_t hi = count - 1;
  for (;;)
  {
    int64_t size = hi - lo + 1;
    if (size <= Detail::ShortRange)
    {
      Detail::ShortSort(items, lo, hi, compare);
    }
    else
    {
      std::swap(items[lo + size / 2], items[lo]);
      int64_t up = lo;
      int64_t down = hi + 1;
      for (;;)
      {
        do ++up;
        while (up <= hi && compare(items[up], items[lo]) <= 0);
        do --down;
        while (down > lo && compare(items[down], items[lo]) >= 0);
        if (down < up) break;
        std::swap(items[up], items[down]);
      }
      std::swap(items[lo], items[down]);
      // The smaller part next, the larger kept. The larger part is at least half, so
      // the kept ranges never nest deeper than the bits of the count; a range that
      // found no room all the same is finished here.
      bool lowerLarger = down - 1 - lo >= hi - up;
      int64_t keepLo = lowerLarger ? lo : up;
      int64_t keepHi = lowerLarger ? down - 1 : hi;
      if (keepLo < keepHi)
      {
        if (pending < Detail::MaxPending)
        {
          pendingLo[pending] = keepLo;
          pendingHi[pending] = keepHi;
          ++pending;
        }
        else
        {
          QuickSort(items + keepLo, keepHi - keepLo + 1, compare);
        }
      }
      if (lowerLarger ? up < hi : lo + 1 < down)
      {
        if (lowerLarger) lo = up;
        else hi = down - 1;
        continue;
      }
    }
    if (pending == 0) return;
    --pending;
    lo = pendingLo[pending];
    hi = pendingHi[pending];
  }
}
} // namespace StringCommands
