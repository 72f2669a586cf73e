// The editor's crash filter and the thread that writes its minidumps.
#include "shell/app/crashFilter_win.hpp"

#include "classlib/windowsHeader.hpp"

#include <dbghelp.h>

#include <cstdio>

namespace
{
using MiniDumpWriter = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
MiniDumpWriter GMiniDumpWriter = nullptr;

// A message box waits for the user: it may keep the dump thread still this long.
constexpr ULONGLONG UserWaitLimitMs = 60000;

enum DumpOutcome : LONG
{
  DumpPending,
  DumpsWritten,
  DumpFailed
};

// Everything the filter touches, made at installation: the filter itself allocates
// nothing and takes no lock.
struct CrashState
{
  HANDLE log = INVALID_HANDLE_VALUE;
  HANDLE thread = nullptr;
  HANDLE request = nullptr;
  HANDLE done = nullptr;
  DWORD dumpThreadId = 0;
  ULONGLONG stallLimitMs = 10000;
  char shortPath[MAX_PATH + 16] = {};
  char fullPath[MAX_PATH + 16] = {};
  // The fault handed to the dump thread.
  DWORD faultThreadId = 0;
  EXCEPTION_POINTERS *pointers = nullptr;
  // Set by the first fault; a later one (another thread, or the dump thread itself)
  // does not start a second dump.
  volatile LONG claimed = 0;
  // Moves whenever the dump writer reports progress; the dump being written grows too.
  volatile LONG progress = 0;
  HANDLE volatile dumpFile = INVALID_HANDLE_VALUE;
  volatile LONG askingUser = 0;
  volatile LONG outcome = DumpPending;
};
CrashState GCrash;

// A fixed buffer that text and numbers are appended to without allocating.
struct LineBuffer
{
  char text[MAX_PATH * 2 + 256];
  size_t length = 0;

  void Add(const char *s)
  {
    while (*s && length + 1 < sizeof text)
      text[length++] = *s++;
  }
  void AddHex(unsigned long long value, int digits)
  {
    for (int i = digits - 1; i >= 0 && length + 1 < sizeof text; --i)
      text[length++] = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
  }
  void AddTwoDigits(unsigned value)
  {
    char digits[3] = {char('0' + value / 10 % 10), char('0' + value % 10), 0};
    Add(digits);
  }
};

// Appends one log line in the log's own format ("\n%H:%M:%S - [%04X]" and the text, the
// line end as CR LF) through the filter's own handle.
void WriteLogLine(const char *message, const char *detail = "")
{
  if (GCrash.log == INVALID_HANDLE_VALUE)
    return;
  SYSTEMTIME time;
  ::GetLocalTime(&time);
  LineBuffer line;
  line.Add("\r\n");
  line.AddTwoDigits(time.wHour);
  line.Add(":");
  line.AddTwoDigits(time.wMinute);
  line.Add(":");
  line.AddTwoDigits(time.wSecond);
  line.Add(" - [");
  line.AddHex(::GetCurrentThreadId() & 0xFFFFu, 4);
  line.Add("]");
  line.Add(message);
  line.Add(detail);
  DWORD written = 0;
  ::WriteFile(GCrash.log, line.text, DWORD(line.length), &written, nullptr);
}

[[noreturn]] void EndProcess(DWORD exceptionCode)
{
  ::TerminateProcess(::GetCurrentProcess(), exceptionCode != 0 ? exceptionCode : 1);
  for (;;)
    ::Sleep(INFINITE);
}

int ShowSystemBox(const char *text)
{
  ::InterlockedExchange(&GCrash.askingUser, 1);
  int answer = ::MessageBoxA(nullptr, text, nullptr, MB_OK | MB_SYSTEMMODAL);
  ::InterlockedExchange(&GCrash.askingUser, 0);
  return answer;
}

BOOL CALLBACK DumpProgress(void *, const PMINIDUMP_CALLBACK_INPUT, PMINIDUMP_CALLBACK_OUTPUT)
{
  ::InterlockedIncrement(&GCrash.progress);
  return TRUE;
}

bool WriteDump(const char *path, MINIDUMP_TYPE type)
{
  HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  char text[MAX_PATH + 128];
  if (file == INVALID_HANDLE_VALUE)
  {
    std::snprintf(text, sizeof text,
                  "Nemohu vytvorit soubor zaznamu '%s', zkontroluje prava zapisu do adresare hry", path);
    ShowSystemBox(text);
    return false;
  }
  MINIDUMP_EXCEPTION_INFORMATION exception = {GCrash.faultThreadId, GCrash.pointers, FALSE};
  MINIDUMP_CALLBACK_INFORMATION callback = {&DumpProgress, nullptr};
  GCrash.dumpFile = file;
  BOOL written =
      GMiniDumpWriter(::GetCurrentProcess(), ::GetCurrentProcessId(), file, type, &exception, nullptr, &callback);
  GCrash.dumpFile = INVALID_HANDLE_VALUE;
  ::CloseHandle(file);
  ::InterlockedIncrement(&GCrash.progress);
  if (written != TRUE)
  {
    std::snprintf(text, sizeof text, "Selhalo volani MiniDumpWriteDump. Nelze vygenerovat zaznam do souboru '%s'",
                  path);
    ShowSystemBox(text);
    return false;
  }
  return true;
}

void WriteDumps()
{
  if (!GMiniDumpWriter)
  {
    ShowSystemBox("V programu nastala chyba. Bohuzel neni pritomen soubor DbgHelp.dll, neni tedy mozne vytvorit "
                  "zaznam o chybe. ");
    return;
  }
  HWND notice = ::CreateWindowExA(WS_EX_TOPMOST, "STATIC",
                                  "V programu nastala chyba\r\n\r\nSystem Windows nyni sbira informace o chybe a "
                                  "generuje potrebne soubory.\r\nProsim cekejte, tato operace muze trvat trochu dele...",
                                  WS_POPUP | WS_VISIBLE | WS_BORDER | SS_CENTER, 0, 0, 640, 80, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  if (notice)
    ::UpdateWindow(notice);
  ::InterlockedIncrement(&GCrash.progress);
  if (!GCrash.shortPath[0] || !WriteDump(GCrash.shortPath, MINIDUMP_TYPE(0x40)) ||
      !WriteDump(GCrash.fullPath, MiniDumpWithFullMemory))
    return;
  ::InterlockedExchange(&GCrash.outcome, DumpsWritten);
  if (notice)
    ::DestroyWindow(notice);
}

// Started at installation; sleeps until a fault hands it the request.
DWORD WINAPI DumpThread(void *)
{
  if (::WaitForSingleObject(GCrash.request, INFINITE) != WAIT_OBJECT_0)
    return 0;
  ::InterlockedExchange(&GCrash.outcome, DumpFailed);
  WriteDumps();
  ::SetEvent(GCrash.done);
  return 0;
}

// The dump writer's progress: its callbacks, the size of the dump it writes and the
// processor time of its thread (a thread blocked on a lock uses none; the writer
// prepares for seconds before it writes a byte).
LONGLONG DumpProgressMark()
{
  LARGE_INTEGER size = {};
  HANDLE file = GCrash.dumpFile;
  if (file != INVALID_HANDLE_VALUE)
    ::GetFileSizeEx(file, &size);
  FILETIME created, ended, kernel = {}, user = {};
  ::GetThreadTimes(GCrash.thread, &created, &ended, &kernel, &user);
  LONGLONG busy = LONGLONG((ULONGLONG(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                           (ULONGLONG(user.dwHighDateTime) << 32 | user.dwLowDateTime));
  return busy + size.QuadPart * 1024 + GCrash.progress;
}

// Waits for the dump thread while it makes progress; true when it finished.
bool WaitForDumpThread()
{
  LONGLONG seen = DumpProgressMark();
  ULONGLONG quietSince = ::GetTickCount64();
  for (;;)
  {
    DWORD waited = ::WaitForSingleObject(GCrash.done, 200);
    if (waited == WAIT_OBJECT_0)
      return true;
    if (waited != WAIT_TIMEOUT)
      return false;
    ULONGLONG now = ::GetTickCount64();
    LONGLONG mark = DumpProgressMark();
    if (mark != seen)
    {
      seen = mark;
      quietSince = now;
      continue;
    }
    ULONGLONG limit = GCrash.askingUser ? UserWaitLimitMs : GCrash.stallLimitMs;
    if (now - quietSince >= limit)
      return false;
  }
}

LONG WINAPI AppCrashFilter(EXCEPTION_POINTERS *pointers)
{
  DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 1;
  if (::InterlockedCompareExchange(&GCrash.claimed, 1, 0) != 0)
  {
    // The dump writer itself failed, or another thread faulted meanwhile: the first
    // fault ends the process; this thread only waits for that, boundedly.
    if (::GetCurrentThreadId() == GCrash.dumpThreadId)
    {
      WriteLogLine("Crash: the crash dump writer failed itself; the program ends without a dump");
      EndProcess(code);
    }
    ::Sleep(DWORD(GCrash.stallLimitMs + UserWaitLimitMs));
    EndProcess(code);
  }

  LineBuffer fault;
  fault.Add("Crash: exception 0x");
  fault.AddHex(code, 8);
  fault.Add(" at 0x");
  fault.AddHex(reinterpret_cast<uintptr_t>(pointers && pointers->ExceptionRecord
                                               ? pointers->ExceptionRecord->ExceptionAddress
                                               : nullptr),
               16);
  fault.Add(" in thread ");
  fault.AddHex(::GetCurrentThreadId(), 4);
  fault.text[fault.length] = 0;
  WriteLogLine(fault.text);

  // The dump thread is gone when the process is already ending (its other threads are
  // ended before the libraries are unloaded).
  if (!GCrash.thread || ::WaitForSingleObject(GCrash.thread, 0) != WAIT_TIMEOUT)
  {
    WriteLogLine("Crash: no crash dump, the dump thread has ended; the program ends");
    EndProcess(code);
  }
  GCrash.faultThreadId = ::GetCurrentThreadId();
  GCrash.pointers = pointers;
  ::SetEvent(GCrash.request);
  if (!WaitForDumpThread())
    WriteLogLine("Crash: the crash dump writer stopped making progress; the program ends without waiting for it");
  else if (GCrash.outcome == DumpsWritten)
    WriteLogLine("Crash: crash dumps written: ", GCrash.shortPath);
  else
    WriteLogLine("Crash: the crash dumps could not be written");
  EndProcess(code);
}

bool StartDumpThread()
{
  GCrash.request = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  GCrash.done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!GCrash.request || !GCrash.done)
    return false;
  GCrash.thread = ::CreateThread(nullptr, 64 * 1024, &DumpThread, nullptr, 0, &GCrash.dumpThreadId);
  return GCrash.thread != nullptr;
}
} // namespace

bool FindMiniDumpWriter()
{
  char path[MAX_PATH] = {};
  UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + 14 >= MAX_PATH)
    return false;
  lstrcatA(path, "\\DbgHelp.dll");
  HMODULE library = ::LoadLibraryA(path);
  GMiniDumpWriter = library ? reinterpret_cast<MiniDumpWriter>(reinterpret_cast<void *>(
                                ::GetProcAddress(library, "MiniDumpWriteDump")))
                            : nullptr;
  return GMiniDumpWriter != nullptr;
}

bool HasMiniDumpWriter() { return GMiniDumpWriter != nullptr; }

void InstallAppCrashFilter(const char *logPath, uint32_t stallLimitMs)
{
  GCrash.stallLimitMs = stallLimitMs;
  static bool prepared = false;
  if (!prepared)
  {
    prepared = true;
    char program[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length != 0 && length < MAX_PATH)
    {
      std::snprintf(GCrash.shortPath, sizeof GCrash.shortPath, "%s.short.dmp", program);
      std::snprintf(GCrash.fullPath, sizeof GCrash.fullPath, "%s.full.dmp", program);
    }
    if (logPath && *logPath)
      GCrash.log = ::CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    StartDumpThread();
  }
  ::SetUnhandledExceptionFilter(&AppCrashFilter);
}
