#include "base/Memory/memFunctions.hpp"

#include "base/Common/serviceObject.hpp"

#include <cstdlib>

namespace
{
constinit ServiceDefault<MemFunctions> GDefaultMem;
}

constinit MemFunctions *GMemFunctions = &GDefaultMem.object;

MemFunctions *DefaultMemFunctions()
{
  return &GDefaultMem.object;
}

void *MemFunctions::NewDebug(size_t size, int32_t, int32_t) { return std::malloc(size); }
void *MemFunctions::New(size_t size) { return std::malloc(size); }
void MemFunctions::DeleteDebug(void *mem, int32_t, int32_t) { std::free(mem); }
void MemFunctions::Delete(void *mem) { std::free(mem); }
void *MemFunctions::ReallocDebug(void *mem, size_t size, int32_t, int32_t) { return std::realloc(mem, size); }
void *MemFunctions::Realloc(void *mem, size_t size) { return std::realloc(mem, size); }
int32_t MemFunctions::TryResize(void *, size_t) { return 0; }
void *MemFunctions::NewTagged(size_t size, int32_t) { return std::malloc(size); }
void MemFunctions::DeleteTagged(void *mem, int32_t) { std::free(mem); }
int32_t MemFunctions::PageSize() { return 8192; }

int32_t MemFunctions::HeapUsed() { return 0; }
int32_t MemFunctions::HeapCommitted() { return 0; }
int32_t MemFunctions::HeapReserved() { return HeapCommitted(); }
int32_t MemFunctions::FreeBlockCount() { return 0; }
int32_t MemFunctions::CheckIntegrity() { return 1; }
int32_t MemFunctions::IsHeapValid() { return 1; }
void MemFunctions::CleanUp() {}
bool MemFunctions::CanReleaseMemory() { return true; }
bool MemFunctions::IsOutOfMemory() { return false; }
void MemFunctions::Report() {}
