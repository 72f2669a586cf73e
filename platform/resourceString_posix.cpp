/*
 * Finds an id in the built-in string table by binary search, which needs the ascending id order,
 * and copies its text into the caller's buffer.
 */
#include "platform/resourceString.hpp"

#include <algorithm>
#include <cstring>

int32_t Platform::LoadResourceString(void *, uint32_t id, char *buffer, int32_t size)
{
  if (size <= 0) return 0;
  const StringTableEntry *end = GStringTable + GStringTableCount;
  const StringTableEntry *entry =
      std::lower_bound(GStringTable, end, id, [](const StringTableEntry &e, uint32_t key) { return e.id < key; });
  if (entry == end || entry->id != id)
  {
    buffer[0] = 0;
    return 0;
  }
  // Cut as the Windows loader cuts: what fits before the zero.
  size_t length = std::min(std::strlen(entry->text), size_t(size - 1));
  // With size 4, "Hello" is cut to "Hel" plus the zero.
  std::memcpy(buffer, entry->text, length);
  buffer[length] = 0;
  return int32_t(length);
}
