// The system's loader on Windows.
#include "links/loaders/outsideLibrary.hpp"

#include <windows.h>

namespace OutsideLibrary {

namespace {
// Wraps the Windows loader calls for the table. LOAD_WITH_ALTERED_SEARCH_PATH needs a full path,
// which Load checks first; the error belongs to the calling thread, and its later calls may
// overwrite it.
void* LoadSystem(const char* path) { return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH); }
void* FindSystem(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void ReleaseSystem(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
uint32_t LastErrorSystem() { return GetLastError(); }
const Ops GSystem{LoadSystem, FindSystem, ReleaseSystem, LastErrorSystem};
} // namespace

const Ops& SystemOps() { return GSystem; }

} // namespace OutsideLibrary
