#pragma once
// Windows tests only: starting a program as CreateProcessW does. When many programs start
// at once, Wine now and then refuses one before any of its code runs; a program that really
// cannot start fails every time. So a refused start is tried again twice, two seconds apart.

#include <windows.h>

#include <string>
#include <vector>

// False when every try was refused; `errors`, when given, gets the error of each refused try.
bool StartProcess(const wchar_t *application, const std::wstring &commandLine, bool inheritHandles,
                  const wchar_t *folder, STARTUPINFOW &startup, PROCESS_INFORMATION &process,
                  std::vector<DWORD> *errors = nullptr);
