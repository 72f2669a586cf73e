// The crash filter of a script run.
#include "shell/script/scriptCrashFilter_win.hpp"

#include <dbghelp.h>

#include <cstring>

namespace
{
using MiniDumpWriter = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Process-wide for the run: the dump's path, the writer and the attached debugger's
// notice.
char GDumpPath[MAX_PATH + 32] = {};
MiniDumpWriter GWriter = nullptr;
ScriptCrashGuard::Notice GNotice = nullptr;
void *GNoticeContext = nullptr;

// The debug-help library from the system folder only, never by its bare name, which
// would search the current folder first.
MiniDumpWriter FindWriter()
{
  static bool looked = false;
  static MiniDumpWriter writer = nullptr;
  if (looked) return writer;
  looked = true;
  char path[MAX_PATH] = {};
  UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + 14 >= MAX_PATH) return nullptr;
  std::strcat(path, "\\DbgHelp.dll");
  if (HMODULE library = ::LoadLibraryA(path))
    writer = reinterpret_cast<MiniDumpWriter>(reinterpret_cast<void (*)()>(::GetProcAddress(library, "MiniDumpWriteDump")));
  return writer;
}

LONG WINAPI ScriptMiniDumpFilter(EXCEPTION_POINTERS *exception)
{
  HANDLE file = ::CreateFileA(GDumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE)
  {
    if (GWriter)
    {
      MINIDUMP_EXCEPTION_INFORMATION information = {::GetCurrentThreadId(), exception, FALSE};
      GWriter(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpWithFullMemory, &information, nullptr,
              nullptr);
    }
    ::CloseHandle(file);
  }
  // The attached debugger shows the fault; its session cannot go on past it, so the
  // process ends, with the fault's code: a crash never ends as a success.
  if (GNotice)
  {
    GNotice(GNoticeContext, ScriptCrashGuard::NoticeText);
    ::ExitProcess(exception && exception->ExceptionRecord ? UINT(exception->ExceptionRecord->ExceptionCode) : 1u);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

std::string ScriptCrashGuard::DumpPath(const std::string &scriptPath)
{
  size_t slash = scriptPath.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : scriptPath.substr(0, slash + 1)) + DumpName;
}

ScriptCrashGuard::ScriptCrashGuard(const std::string &scriptPath, Notice debuggerNotice, void *context)
{
  GWriter = FindWriter();
  std::string dump = DumpPath(scriptPath);
  // A path too long for the slot writes no dump.
  GDumpPath[0] = 0;
  if (dump.size() < sizeof GDumpPath)
    std::memcpy(GDumpPath, dump.c_str(), dump.size() + 1);
  GNotice = debuggerNotice;
  GNoticeContext = context;
  _previous = ::SetUnhandledExceptionFilter(ScriptMiniDumpFilter);
}

ScriptCrashGuard::~ScriptCrashGuard()
{
  ::SetUnhandledExceptionFilter(_previous);
  GNotice = nullptr;
  GNoticeContext = nullptr;
}
