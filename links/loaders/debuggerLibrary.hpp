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

// What a session of the debugger library offers a script run: the handle "InitDebugger"
// gives is the library's object with these operations (slot order fixed, no virtual
// destructor; the library frees it in "DoneDebugger"). Every call comes on the script's
// thread while the script waits. An answer is the run mode the script goes on in: 0 run,
// 1 stop at the next statement, 2 step over, 3 step on in the same text, 4 stop the
// script, 5 step out; anything else runs on.
class IDebuggerSession {
public:
  // The names to watch, one per index from 0; null past the last.
  virtual const char* GetWatch(int32_t index) = 0;
  // The script stopped before a statement at the line (1 the first) of the file.
  virtual int32_t OnStop(const char* file, int32_t line) = 0;
  // A watched variable was assigned; its value as the script shows it.
  virtual int32_t OnWatch(const char* name, const char* value, int32_t line) = 0;
  // A message or an error of the script.
  virtual void OnMessage(const char* text) = 0;

protected:
  ~IDebuggerSession() = default;
};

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
