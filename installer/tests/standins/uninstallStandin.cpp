// Stand-in of the uninstall program that an installation's uninstall entry names. Started
// from the install folder it starts a copy of itself from the stand-ins' folder, so that
// its own file can go, and ends; the copy waits for it, then carries out the uninstall log
// of its name ("uninst.exe" reads "uninst.log" beside it) newest line first through the
// installer's ExecuteLogLine (a 'U' line, a value of the user's registry, it removes
// itself), and journals "uninstalled <log>".
#include "installer/tests/standins/standin.hpp"

#include "installer/setupString.hpp"
#include "installer/setupUninstall.hpp"

#include <shellapi.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// A 'U' line: a value of the user's own registry, "key:value name". The value goes, and
// its key with it once it holds nothing more.
void RemoveUserValue(const WString &text)
{
  const size_t colon = text.find(u':');
  if (colon == WString::npos) return;
  const std::wstring key(reinterpret_cast<const wchar_t *>(text.data()), colon);
  const std::wstring name(reinterpret_cast<const wchar_t *>(text.data()) + colon + 1, text.size() - colon - 1);
  HKEY opened;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ | KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueW(opened, name.c_str());
  DWORD subkeys = 1, values = 1;
  const bool empty = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subkeys == 0 && values == 0;
  RegCloseKey(opened);
  if (empty) RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

void CarryOut(const std::wstring &log)
{
  std::ostringstream bytes;
  {
    // Closed before its lines run: the log lists itself.
    std::ifstream in(log.c_str(), std::ios::binary);
    bytes << in.rdbuf();
  }
  std::vector<std::string> lines;
  std::istringstream text(bytes.str());
  for (std::string line; std::getline(text, line);)
  {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // The first line is the product's id.
  for (size_t i = lines.size(); i > 1; --i)
  {
    const std::string &line = lines[i - 1];
    if (line.size() <= 2 || line[1] != ':') continue;
    if (line[0] == 'U' || line[0] == 'u')
      RemoveUserValue(Utf8ToWide(line.substr(2)));
    else
      ExecuteLogLine(char16_t(line[0]), Utf8ToWide(line.substr(2)));
  }
  Standin::Journal("uninstalled " + Standin::Utf8(log.c_str()) + " lines=" + std::to_string(lines.size()));
}
} // namespace

int main()
{
  int count = 0;
  wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments && count == 4 && std::wstring(arguments[1]) == L"/run")
  {
    if (HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, DWORD(wcstoul(arguments[3], nullptr, 10))))
    {
      WaitForSingleObject(parent, 30000);
      CloseHandle(parent);
    }
    CarryOut(arguments[2]);
    return 0;
  }
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring log = self;
  log = log.substr(0, log.rfind(L'.')) + L".log";
  const std::wstring copy = Standin::Folder() + L"\\uninstall-copy.exe";
  if (!CopyFileW(self, copy.c_str(), FALSE)) return 1;
  std::wstring commandLine =
    L"\"" + copy + L"\" /run \"" + log + L"\" " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, Standin::Folder().c_str(),
                      &startup, &process))
    return 1;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Standin::Journal("uninstaller " + Standin::Utf8(self) + " started its copy");
  return 0;
}
