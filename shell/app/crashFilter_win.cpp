// The editor's crash filter and the thread that writes its minidumps.
#include "shell/app/crashFilter_win.hpp"

#include "platform/classlib/windowsHeader.hpp"

#include <dbghelp.h>

#include <cstdio>
#include <string>

namespace
{
using MiniDumpWriter = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
MiniDumpWriter GMiniDumpWriter = nullptr;

struct DumpRequest
{
  DWORD threadId;
  EXCEPTION_POINTERS *pointers;
  BOOL clientPointers;
};

void ShowSystemBox(const char *text) { ::MessageBoxA(nullptr, text, nullptr, MB_OK | MB_SYSTEMMODAL); }

bool WriteDump(const DumpRequest &request, const std::string &path, MINIDUMP_TYPE type)
{
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  char text[MAX_PATH + 128];
  if (file == INVALID_HANDLE_VALUE)
  {
    std::snprintf(text, sizeof text,
                  "Nemohu vytvorit soubor zaznamu '%s', zkontroluje prava zapisu do adresare hry", path.c_str());
    ShowSystemBox(text);
    return false;
  }
  MINIDUMP_EXCEPTION_INFORMATION exception = {request.threadId, request.pointers, request.clientPointers};
  BOOL written = GMiniDumpWriter(::GetCurrentProcess(), ::GetCurrentProcessId(), file, type, &exception, nullptr,
                                 nullptr);
  ::CloseHandle(file);
  if (written != TRUE)
  {
    std::snprintf(text, sizeof text, "Selhalo volani MiniDumpWriteDump. Nelze vygenerovat zaznam do souboru '%s'",
                  path.c_str());
    ShowSystemBox(text);
    return false;
  }
  return true;
}

DWORD WINAPI DumpThread(void *param)
{
  const DumpRequest &request = *static_cast<const DumpRequest *>(param);
  if (!GMiniDumpWriter)
  {
    ShowSystemBox("V programu nastala chyba. Bohuzel neni pritomen soubor DbgHelp.dll, neni tedy mozne vytvorit "
                  "zaznam o chybe. ");
    return 0;
  }
  HWND notice = ::CreateWindowExA(WS_EX_TOPMOST, "STATIC",
                                  "V programu nastala chyba\r\n\r\nSystem Windows nyni sbira informace o chybe a "
                                  "generuje potrebne soubory.\r\nProsim cekejte, tato operace muze trvat trochu dele...",
                                  WS_POPUP | WS_VISIBLE | WS_BORDER | SS_CENTER, 0, 0, 640, 80, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  if (notice)
    ::UpdateWindow(notice);
  char program[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return 0;
  if (WriteDump(request, std::string(program) + ".short.dmp", MINIDUMP_TYPE(0x40)) &&
      WriteDump(request, std::string(program) + ".full.dmp", MiniDumpWithFullMemory) && notice)
    ::DestroyWindow(notice);
  return 0;
}

LONG WINAPI AppCrashFilter(EXCEPTION_POINTERS *pointers)
{
  DumpRequest request = {::GetCurrentThreadId(), pointers, FALSE};
  HANDLE thread = ::CreateThread(nullptr, 0, &DumpThread, &request, 0, nullptr);
  if (thread)
  {
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
  }
  return EXCEPTION_CONTINUE_SEARCH;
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

void InstallAppCrashFilter() { ::SetUnhandledExceptionFilter(&AppCrashFilter); }
