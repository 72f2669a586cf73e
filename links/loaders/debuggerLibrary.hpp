// The script debugger library ("Debvane.dll"): bound by its entry points, given the host's
// memory callbacks, and asked for one debugging session per script run. Loaded by full path
// only (the script runner gives the program's or the DLL folder's path).
#pragma once

#include <cstddef>
#include <cstdint>

using DebuggerAllocFn = void* (*)(size_t size, int32_t kind);
using DebuggerFreeFn = int32_t (*)(void* block, int32_t kind);

// The host's callbacks: kind 0 is the run-time library's heap, kinds 1 and 2 the object
// allocator. Release of another kind releases nothing and answers kind - 2; allocation of
// another kind gives null.
void* DebuggerAllocate(size_t size, int32_t kind);
int32_t DebuggerRelease(void* block, int32_t kind);

inline constexpr const char* DebuggerLibraryName = "Debvane.dll";

class DebuggerLibrary;

struct DebuggerSession {
  void* handle = nullptr;
  DebuggerLibrary* library = nullptr;
};

class DebuggerLibrary {
public:
  DebuggerLibrary() = default;
  ~DebuggerLibrary() { Unload(); }
  DebuggerLibrary(const DebuggerLibrary&) = delete;
  DebuggerLibrary& operator=(const DebuggerLibrary&) = delete;

  // Binds "SetupDebuggerMemoryManager", "InitDebugger", "DoneDebugger", "InitDebugger2"
  // and "DoneDebuggerMemoryManagment"; without any but "InitDebugger2" the library is freed
  // and the result is false. Then hands the library the host's callbacks.
  bool Load(const char* path);
  // "DoneDebuggerMemoryManagment", then the library is freed.
  void Unload();
  bool IsLoaded() const { return _module != nullptr; }

  // The handle "InitDebugger" gives (none when not loaded).
  DebuggerSession BeginSession();
  // "InitDebugger2" with the two values (none without it).
  DebuggerSession BeginSession(intptr_t first, intptr_t second);
  // "DoneDebugger" with the session's handle when there is one and the library is loaded.
  void EndSession(DebuggerSession& session);

private:
  using SetupFn = void (*)(DebuggerAllocFn, DebuggerFreeFn);
  using InitFn = void* (*)();
  using DoneFn = void (*)(void*);
  using Init2Fn = void* (*)(intptr_t, intptr_t);
  using DoneMemoryFn = void (*)();

  void* _module = nullptr;
  InitFn _init = nullptr;
  DoneFn _done = nullptr;
  Init2Fn _init2 = nullptr;
  DoneMemoryFn _doneMemory = nullptr;
};
