// A script debugger of our own for the tests: takes the host's memory callbacks, allocates a
// block of each kind 0, 1 and 2 per session and frees it when the session ends, and at the
// end of its memory management checks that every block went back through the same kind.
//
// Its session is the debugger's side of a script run: it names the variables to watch and
// logs every stop with its line, every watched assignment with its value and every message.
//
//   VX_DEBVANE_LOG  a file every call appends a line to: "setup", "init", "init2|a|b",
//                   "done|balanced" or "done|unbalanced", "doneMemory|open=N" (blocks not
//                   freed) and "free|kind|answer" for every release; "stop|file|line",
//                   "watch|name|value|line", "message|text"
//   VX_DEBVANE_WATCH   the names to watch, ";" between them
//   VX_DEBVANE_ANSWER  the run mode it answers at every stop and watch (default 0, run on)
//   VX_DEBVANE_HOLD    a name N: at the first stop the event "N.stopped" is set and the
//                      stop waits (60 s at most) for the event "N.go" before it answers
#include "links/loaders/debuggerLibrary.hpp"
#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using AllocFn = void* (*)(size_t, int32_t);
using FreeFn = int32_t (*)(void*, int32_t);

AllocFn GAlloc = nullptr;
FreeFn GFree = nullptr;
int GOpen = 0;

void Log(const std::string& line) { StubLog("VX_DEBVANE_LOG", line); }

class Session final : public IDebuggerSession {
public:
  void* blocks[3] = {};

  Session() {
    std::string names = StubEnv("VX_DEBVANE_WATCH");
    for (size_t at = 0; at <= names.size();) {
      size_t end = names.find(';', at);
      if (end == std::string::npos) end = names.size();
      if (end > at) _watches.push_back(names.substr(at, end - at));
      at = end + 1;
    }
    std::string answer = StubEnv("VX_DEBVANE_ANSWER");
    _answer = answer.empty() ? 0 : std::atoi(answer.c_str());
    _hold = StubEnv("VX_DEBVANE_HOLD");
  }
  const char* GetWatch(int32_t index) override {
    return index >= 0 && size_t(index) < _watches.size() ? _watches[size_t(index)].c_str() : nullptr;
  }
  int32_t OnStop(const char* file, int32_t line) override {
    Log("stop|" + std::string(file ? file : "") + "|" + std::to_string(line));
    if (!_hold.empty()) {
      HANDLE stopped = OpenEventA(EVENT_MODIFY_STATE, FALSE, (_hold + ".stopped").c_str());
      HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, (_hold + ".go").c_str());
      _hold.clear();
      if (stopped) SetEvent(stopped);
      if (go) WaitForSingleObject(go, 60000);
      for (HANDLE h : {stopped, go})
        if (h) CloseHandle(h);
    }
    return _answer;
  }
  int32_t OnWatch(const char* name, const char* value, int32_t line) override {
    Log("watch|" + std::string(name ? name : "") + "|" + std::string(value ? value : "") + "|" + std::to_string(line));
    return _answer;
  }
  void OnMessage(const char* text) override { Log("message|" + std::string(text ? text : "")); }

private:
  std::vector<std::string> _watches;
  int32_t _answer = 0;
  std::string _hold;
};

Session* Open() {
  if (!GAlloc) return nullptr;
  void* memory = GAlloc(sizeof(Session), 0);
  if (!memory) return nullptr;
  auto* session = new (memory) Session;
  ++GOpen;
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
  return static_cast<IDebuggerSession*>(Open());
}

extern "C" __declspec(dllexport) void* InitDebugger2(intptr_t a, intptr_t b) {
  Log("init2|" + std::to_string(a) + "|" + std::to_string(b));
  return static_cast<IDebuggerSession*>(Open());
}

extern "C" __declspec(dllexport) void DoneDebugger(void* handle) {
  // The handle is the session's interface, as the host sees it.
  auto* session = static_cast<Session*>(static_cast<IDebuggerSession*>(handle));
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
  session->~Session();
  GFree(session, 0);
  --GOpen;
  Log(balanced ? "done|balanced" : "done|unbalanced");
}

extern "C" __declspec(dllexport) void DoneDebuggerMemoryManagment() {
  Log("doneMemory|open=" + std::to_string(GOpen));
  GAlloc = nullptr;
  GFree = nullptr;
}
