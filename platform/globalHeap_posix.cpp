/*
 * Hands out malloc blocks and refuses every resize, so growing means a new block.
 */
#include "platform/globalHeap.hpp"

#include <cstdlib>

void *Platform::GlobalHeapAlloc(size_t size)
{
  return std::malloc(size);
}

bool Platform::GlobalHeapResize(void *, size_t)
{
  return false;
}

void Platform::GlobalHeapFree(void *mem)
{
  std::free(mem);
}

bool Platform::HeapsAreSound()
{
  return true;
}
