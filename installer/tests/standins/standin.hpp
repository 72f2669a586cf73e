// What every stand-in of the installer's outside programs shares: its settings and its
// journal, both in the folder that the environment variable VX_STANDIN_DIR names. The
// settings file "standins.cfg" holds lines "key=value"; each call is appended to
// "journal.txt" as one line of UTF-8 text.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Standin
{
inline std::wstring Folder()
{
  wchar_t buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"VX_STANDIN_DIR", buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

inline std::string Utf8(const wchar_t *text)
{
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? size_t(n) : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// The value of a setting, or the fallback when the file or the key is missing.
inline std::string Setting(const char *key, const char *fallback)
{
  std::wstring path = Folder() + L"\\standins.cfg";
  FILE *file = _wfopen(path.c_str(), L"rb");
  if (!file) return fallback;
  std::string value = fallback, wanted = std::string(key) + "=";
  char line[1024];
  while (fgets(line, sizeof(line), file))
  {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.compare(0, wanted.size(), wanted) == 0) value = text.substr(wanted.size());
  }
  fclose(file);
  return value;
}

inline long Number(const char *key, long fallback)
{
  std::string text = Setting(key, "");
  return text.empty() ? fallback : long(strtoul(text.c_str(), nullptr, 0));
}

inline void Journal(const std::string &line)
{
  std::wstring path = Folder() + L"\\journal.txt";
  FILE *file = _wfopen(path.c_str(), L"ab");
  if (!file) return;
  fprintf(file, "%s\n", line.c_str());
  fclose(file);
}

// The full path of the module that holds this code.
inline std::string ModulePath()
{
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModulePath), &module);
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(module, buffer, MAX_PATH);
  return Utf8(buffer);
}

inline std::string Guid(const GUID &guid)
{
  char text[64];
  snprintf(text, sizeof(text), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned long)guid.Data1,
           guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
           guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}
} // namespace Standin
