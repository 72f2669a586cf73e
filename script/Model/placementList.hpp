#pragma once
// The placement lists that `importQzFXT` reads: plain text records of two words and
// fifteen numbers, each placing one proxy in a mesh level.

#include <cstddef>
#include <cstdint>

class ObjectData;

namespace PlacementList
{
// Reads records from the text as whitespace-separated fields (line ends are whitespace
// too): a first word (not used), a second word whose text after its first two
// characters names the proxy, and the numbers f1 to f15. Each record adds a proxy at
// (f1, f3, f2) / 1000 with aside (f4, f10, f7), up (f6, f12, f9) and dir (f5, f11, f8):
// the file's Y and Z axes exchanged, millimetres made metres. Reading stops at the end
// of the text and at the first record that lacks a field; the records before it stay.
// A record whose second word is shorter than two characters names no proxy: it is
// skipped, with a line in the log. The number of proxies added.
int32_t Import(ObjectData &level, const char *data, size_t size);
} // namespace PlacementList
