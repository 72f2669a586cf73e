#pragma once
// For tests: makes the stand-in provider the one the registry names, and sets its
// switches. The DLLs' paths come from the environment (VX_SCC_STUB_DLL and
// VX_SCC_STUB_NOWILL_DLL, set by CTest), so that no path is compiled in.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace SccStubSetup
{
inline const char *const ProviderKey = "Software\\SourceCodeControlProvider";
inline const char *const StubKey = "Software\\VorlixTests\\SccStub";

// The path of the stand-in, or of its build without SccWillCreateSccFile.
inline std::string DllPath(bool withoutWillCreate = false)
{
  const char *path = std::getenv(withoutWillCreate ? "VX_SCC_STUB_NOWILL_DLL" : "VX_SCC_STUB_DLL");
  std::string text = path ? path : "";
  for (char &c : text)
    if (c == '/')
      c = '\\';
  return text;
}

// Names the library as the provider (HKLM); the value is written without its zero when
// unterminated is set, as a careless installer might.
inline bool Register(const std::string &library, bool unterminated = false)
{
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProviderKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = ::RegSetValueExA(key, "ProviderRegKey", 0, REG_SZ, reinterpret_cast<const BYTE *>(StubKey),
                             DWORD(std::strlen(StubKey) + 1)) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  if (!ok || ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, StubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
                 ERROR_SUCCESS)
    return false;
  ok = ::RegSetValueExA(key, "SCCServerPath", 0, REG_SZ, reinterpret_cast<const BYTE *>(library.c_str()),
                        DWORD(library.size() + (unterminated ? 0 : 1))) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return ok;
}

inline void Unregister()
{
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, ProviderKey);
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\VorlixTests");
}

// Sets (or, with null, clears) one of the stand-in's switches (see sccStub.cpp).
inline void Switch(const char *name, const char *value) { ::SetEnvironmentVariableA(name, value); }

inline void ClearSwitches()
{
  for (const char *name : {"VX_SCC_STUB_DEPOT", "VX_SCC_STUB_JOURNAL", "VX_SCC_STUB_FAIL", "VX_SCC_STUB_MESSAGE",
                           "VX_SCC_STUB_HISTORY", "VX_SCC_STUB_PICK"})
    ::SetEnvironmentVariableA(name, nullptr);
}
// Removes a folder of a test's files, read-only ones (what a get leaves) included.
inline void RemoveFolder(const std::string &folder)
{
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
    ::SetFileAttributesA(entry->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(folder, error);
}

// A test's own depot and working folder below base, emptied first, with the stand-in's
// switches naming them and a journal beside them; the registration and every other switch
// cleared.
struct Folders
{
  std::string depot, local, journal;
};
inline Folders Fresh(const std::string &base)
{
  Unregister();
  ClearSwitches();
  RemoveFolder(base);
  Folders folders{base + "\\depot", base + "\\work", base + "\\journal.txt"};
  std::error_code error;
  std::filesystem::create_directories(folders.depot, error);
  std::filesystem::create_directories(folders.local, error);
  Switch("VX_SCC_STUB_DEPOT", folders.depot.c_str());
  Switch("VX_SCC_STUB_JOURNAL", folders.journal.c_str());
  return folders;
}
} // namespace SccStubSetup
