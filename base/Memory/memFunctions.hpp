#pragma once

#include <cstddef>
#include <cstdint>

// The memory service: growable arrays and pool allocators get their blocks here. The
// default object (memFunctions.cpp) grows its large blocks in place; a program may
// install its own object through GMemFunctions before the first allocation, never later.
class MemFunctions
{
public:
  constexpr MemFunctions() = default;

  virtual void *NewDebug(size_t size, int32_t file, int32_t line);
  virtual void *New(size_t size);
  virtual void DeleteDebug(void *mem, int32_t file, int32_t line);
  virtual void Delete(void *mem);
  virtual void *ReallocDebug(void *mem, size_t size, int32_t file, int32_t line);
  virtual void *Realloc(void *mem, size_t size);
  // Non-zero when the block was resized in place; zero leaves it as it was.
  virtual int32_t TryResize(void *mem, size_t size);
  virtual void *NewTagged(size_t size, int32_t tag);
  virtual void DeleteTagged(void *mem, int32_t tag);
  virtual int32_t PageSize();

  // Heap statistics and maintenance hooks for a program's own allocator; the defaults
  // describe the C heap, of which nothing is known.
  virtual int32_t HeapUsed();
  virtual int32_t HeapCommitted();
  virtual int32_t HeapReserved();
  virtual int32_t FreeBlockCount();
  virtual int32_t CheckIntegrity();
  virtual int32_t IsHeapValid();
  virtual void CleanUp();
  virtual bool CanReleaseMemory();
  virtual bool IsOutOfMemory();
  virtual void Report();

  MemFunctions(const MemFunctions &) = delete;
  MemFunctions &operator=(const MemFunctions &) = delete;
};

extern constinit MemFunctions *GMemFunctions;
MemFunctions *DefaultMemFunctions();
