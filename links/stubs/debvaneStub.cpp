// A script debugger of our own for the tests: takes the host's memory callbacks, allocates a
// block of each kind 0, 1 and 2 per session and frees it when the session ends, and at the
// end of its memory management checks that every block went back through the same kind.
//
//   VX_DEBVANE_LOG  a file every call appends a line to: "setup", "init", "init2|a|b",
//                   "done|balanced" or "done|unbalanced", "doneMemory|open=N" (blocks not
//                   freed) and "free|kind|answer" for every release
#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using AllocFn = void* (*)(size_t, int32_t);
using FreeFn = int32_t (*)(void*, int32_t);

AllocFn GAlloc = nullptr;
FreeFn GFree = nullptr;
int GOpen = 0;

struct Session {
  void* blocks[3] = {};
};

void Log(const std::string& line) { StubLog("VX_DEBVANE_LOG", line); }

Session* Open() {
  if (!GAlloc) return nullptr;
  auto* session = static_cast<Session*>(GAlloc(sizeof(Session), 0));
  if (!session) return nullptr;
  ++GOpen;
  *session = Session{};
  for (int32_t kind = 0; kind < 3; ++kind)
    if ((session->blocks[kind] = GAlloc(size_t(16 + kind), kind)) != nullptr) ++GOpen;
  return session;
}

} // namespace

extern "C" __declspec(dllexport) void SetupDebuggerMemoryManager(AllocFn allocate, FreeFn release) {
  Log("setup");
  GAlloc = allocate;
  GFree = release;
}

extern "C" __declspec(dllexport) void* InitDebugger() {
  Log("init");
  return Open();
}

extern "C" __declspec(dllexport) void* InitDebugger2(intptr_t a, intptr_t b) {
  Log("init2|" + std::to_string(a) + "|" + std::to_string(b));
  return Open();
}

extern "C" __declspec(dllexport) void DoneDebugger(void* handle) {
  auto* session = static_cast<Session*>(handle);
  bool balanced = true;
  for (int32_t kind = 0; kind < 3; ++kind)
    if (session->blocks[kind]) {
      int32_t answer = GFree(session->blocks[kind], kind);
      Log("free|" + std::to_string(kind) + "|" + std::to_string(answer));
      balanced = balanced && answer == 0;
      --GOpen;
    }
  // A kind the host does not know is answered, and nothing is released.
  int32_t unknown = GFree(nullptr, 7);
  Log("free|7|" + std::to_string(unknown));
  GFree(session, 0);
  --GOpen;
  Log(balanced ? "done|balanced" : "done|unbalanced");
}

extern "C" __declspec(dllexport) void DoneDebuggerMemoryManagment() {
  Log("doneMemory|open=" + std::to_string(GOpen));
  GAlloc = nullptr;
  GFree = nullptr;
}
