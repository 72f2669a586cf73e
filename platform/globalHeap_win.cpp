#include "platform/globalHeap.hpp"

#include <malloc.h>
#include <windows.h>

void *Platform::GlobalHeapAlloc(size_t size)
{
  return GlobalAlloc(GMEM_FIXED, size);
}

bool Platform::GlobalHeapResize(void *mem, size_t size)
{
  // Without GMEM_MOVEABLE a fixed block is only ever resized where it stands.
  return GlobalReAlloc(mem, size, 0) == mem;
}

void Platform::GlobalHeapFree(void *mem)
{
  if (mem) GlobalFree(mem);
}

bool Platform::HeapsAreSound()
{
  return HeapValidate(GetProcessHeap(), 0, nullptr) && _heapchk() == _HEAPOK;
}
