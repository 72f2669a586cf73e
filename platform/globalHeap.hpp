#pragma once

#include <cstddef>

// The platform's global heap, used by the few arrays that must not touch the memory
// service (the map file's symbols, which are read while the program may be crashing).
namespace Platform
{
// A fixed block, or null.
void *GlobalHeapAlloc(size_t size);
// Resizes a block in place; false when it cannot (the block is then unchanged).
bool GlobalHeapResize(void *mem, size_t size);
void GlobalHeapFree(void *mem);
} // namespace Platform
