// Binding the script debugger and its memory callbacks.
#include "links/loaders/debuggerLibrary.hpp"

#include "links/loaders/outsideLibrary.hpp"

#include <cstdlib>
#include <new>

// Binds the script debugger at run time and routes its memory requests to the host. Load looks up
// the entries and hands over the two callbacks before a session can begin; sessions then go
// through the stored pointers, and Unload ends the library's memory management before freeing it.
// A block must be released with the kind it was allocated with.
void* DebuggerAllocate(size_t size, int32_t kind) {
  if (kind == 0) return std::malloc(size ? size : 1);
  if (kind == 1 || kind == 2) return ::operator new(size ? size : 1, std::nothrow);
  return nullptr;
}

int32_t DebuggerRelease(void* block, int32_t kind) {
  if (kind == 0) {
    std::free(block);
    return 0;
  }
  if (kind == 1 || kind == 2) {
    ::operator delete(block);
    return 0;
  }
  // Kind 2 was handled above, so an unknown kind gets a nonzero answer: kind 5 gives 3.
  return kind - 2;
}

bool DebuggerLibrary::Load(const char* path) {
  Unload();
  void* module = OutsideLibrary::Load(path);
  if (!module) return false;
  auto setup = OutsideLibrary::FindAs<SetupFn>(module, "SetupDebuggerMemoryManager");
  _init = OutsideLibrary::FindAs<InitFn>(module, "InitDebugger");
  _done = OutsideLibrary::FindAs<DoneFn>(module, "DoneDebugger");
  _init2 = OutsideLibrary::FindAs<Init2Fn>(module, "InitDebugger2");
  _doneMemory = OutsideLibrary::FindAs<DoneMemoryFn>(module, "DoneDebuggerMemoryManagment");
  // _init2 is optional and left out of this test; the two-value BeginSession checks it itself.
  if (!setup || !_init || !_done || !_doneMemory) {
    OutsideLibrary::Release(module);
    _init = nullptr;
    _done = nullptr;
    _init2 = nullptr;
    _doneMemory = nullptr;
    return false;
  }
  _module = module;
  setup(&DebuggerAllocate, &DebuggerRelease);
  return true;
}

void DebuggerLibrary::Unload() {
  if (!_module) return;
  // Must run while the module is still loaded, since the code it calls lives there.
  _doneMemory();
  OutsideLibrary::Release(_module);
  _module = nullptr;
}

DebuggerSession DebuggerLibrary::BeginSession() {
  DebuggerSession session;
  session.library = this;
  if (_module) session.handle = _init();
  return session;
}

DebuggerSession DebuggerLibrary::BeginSession(intptr_t first, intptr_t second) {
  DebuggerSession session;
  session.library = this;
  if (_module && _init2) session.handle = _init2(first, second);
  return session;
}

void DebuggerLibrary::EndSession(DebuggerSession& session) {
  if (session.handle && _module) _done(session.handle);
  // Cleared even when nothing was called, so a second EndSession does nothing.
  session.handle = nullptr;
}
