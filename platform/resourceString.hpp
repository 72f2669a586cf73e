#pragma once

#include <cstdint>

namespace Platform
{
// Copies the string-table text of an id into the buffer, at most size - 1 characters and
// a zero, and returns the number of characters copied; 0 (and an empty buffer) for an
// id the table does not hold. The module is the one whose table is read, null for the
// program's own; the native build has only the program's table.
int32_t LoadResourceString(void *module, uint32_t id, char *buffer, int32_t size);

// The program's string table as compiled from its source text, in ascending id order.
// Both builds carry it: the native build reads it, the Windows build's tests compare it
// with what the resources answer.
struct StringTableEntry
{
  uint32_t id;
  const char *text;
};
extern const StringTableEntry GStringTable[];
extern const int32_t GStringTableCount;
} // namespace Platform
