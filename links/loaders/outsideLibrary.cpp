// The loader in use and the full-path rule.
#include "links/loaders/outsideLibrary.hpp"

#include <cctype>

namespace OutsideLibrary {

namespace {
// Forwards loading, lookup and release to the table given to SetOps, or to the system's while none
// is set. A path that Load refuses leaves its code in GRefusal, which LastError prefers until a
// full path clears it.
const Ops* GOps = nullptr;
uint32_t GRefusal = 0;
const Ops& Current() { return GOps ? *GOps : SystemOps(); }
} // namespace

void SetOps(const Ops* ops) { GOps = ops; }

bool IsFullPath(const char* path) {
  auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (!path || !path[0]) return false;
  if (slash(path[0]) && slash(path[1]) && path[2] && !slash(path[2])) return true;
  // "C:x" fails here, since it is relative to the drive's current folder.
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && slash(path[2]);
}

void* Load(const char* path) {
  if (!IsFullPath(path)) {
    GRefusal = ErrorBadPathName;
    return nullptr;
  }
  GRefusal = 0;
  return Current().load(path);
}

void* Find(void* module, const char* name) { return module ? Current().find(module, name) : nullptr; }

void Release(void* module) {
  if (module) Current().release(module);
}

uint32_t LastError() { return GRefusal ? GRefusal : Current().lastError(); }

} // namespace OutsideLibrary
