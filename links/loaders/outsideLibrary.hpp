// Loading the outside libraries (plug-ins, image loaders, the texture converter, the
// debugger, a renderer driver) by full path only, so that no library is ever picked up from
// the current folder or the search path. Tests replace the system's loader with a table of
// fake libraries.
#pragma once

#include <cstdint>

namespace OutsideLibrary {

struct Ops {
  void* (*load)(const char* fullPath);
  void* (*find)(void* module, const char* name);
  void (*release)(void* module);
  uint32_t (*lastError)();
};

// The system's loader: the library's own folder first for what it needs (none on Linux:
// every load fails with error 126).
const Ops& SystemOps();
// Null puts the system's loader back.
void SetOps(const Ops* ops);

// "X:\..." or "\\server\...".
bool IsFullPath(const char* path);

inline constexpr uint32_t ErrorModNotFound = 126;
inline constexpr uint32_t ErrorBadPathName = 161;

// Null for a relative path (LastError then gives ErrorBadPathName) or a library that does
// not load.
void* Load(const char* path);
void* Find(void* module, const char* name);
void Release(void* module);
uint32_t LastError();

template <class F>
F FindAs(void* module, const char* name) {
  return reinterpret_cast<F>(Find(module, name));
}

} // namespace OutsideLibrary
