#pragma once

#include <cstddef>

// The platform's global heap, apart from the memory service: for the few arrays that
// must work whatever memory service a program installs (the performance log's slots,
// the map file's symbols, which are read while the program may be crashing).
namespace Platform
{
// A fixed block, or null.
void *GlobalHeapAlloc(size_t size);
// Resizes a block in place; false when it cannot (the block is then unchanged).
bool GlobalHeapResize(void *mem, size_t size);
void GlobalHeapFree(void *mem);

// Whether the process heap and the C runtime's heap are sound, checked block by block
// (slow; for tests of code that might write into freed memory). Always true on Linux,
// where the sanitizer checks every access instead.
bool HeapsAreSound();
} // namespace Platform
