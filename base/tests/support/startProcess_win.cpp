#include "base/tests/support/startProcess_win.hpp"

bool StartProcess(const wchar_t *application, const std::wstring &commandLine, bool inheritHandles,
                  const wchar_t *folder, STARTUPINFOW &startup, PROCESS_INFORMATION &process,
                  std::vector<DWORD> *errors)
{
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (attempt) ::Sleep(2000);
    // CreateProcessW may write into the command line, so each try gets a fresh copy.
    std::wstring line = commandLine;
    if (::CreateProcessW(application, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr, folder, &startup,
                         &process))
      return true;
    if (errors) errors->push_back(::GetLastError());
  }
  return false;
}
