// The registry lookup, library loading and user name of the source-control link on
// Windows.
#include "links/scc/sccPlatform.hpp"

#include <windows.h>

#include <vector>

namespace
{
// A registry text as a terminated string: the stored bytes need not end with a zero.
bool ReadText(HKEY key, const char *value, std::string &text, DWORD limit)
{
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size > limit)
    return false;
  std::vector<char> bytes(size + 1, '\0');
  if (::RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE *>(bytes.data()), &size) != ERROR_SUCCESS)
    return false;
  bytes[size] = '\0';
  text = bytes.data();
  return true;
}
} // namespace

std::string SccPlatform::FindProviderPath()
{
  std::string providerKey, path;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\SourceCodeControlProvider", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  bool found = ReadText(key, "ProviderRegKey", providerKey, 256);
  ::RegCloseKey(key);
  if (!found || providerKey.empty())
    return {};
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, providerKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  found = ReadText(key, "SCCServerPath", path, 32768);
  ::RegCloseKey(key);
  return found ? path : std::string();
}

void *SccPlatform::LoadProviderLibrary(const char *path)
{
  // The provider's own folder is searched for its dependencies, never the current one.
  return ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void *SccPlatform::FindEntry(void *module, const char *name)
{
  return reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void SccPlatform::FreeProviderLibrary(void *module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

std::string SccPlatform::UserName()
{
  char name[32] = {};
  DWORD size = sizeof name;
  if (!::GetUserNameA(name, &size))
    return {};
  name[sizeof name - 1] = '\0';
  return name;
}
