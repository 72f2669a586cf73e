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
} // namespace Platform
