// A script's stored values in the registry.
#include "shell/script/scriptConfigKey_win.hpp"

RegistryScriptConfigKey::RegistryScriptConfigKey(HKEY application, const std::string &scriptPath)
{
  // The key then stays null, which each method tests before it calls the registry.
  if (!application) return;
  std::string name = "ScriptConfig\\" + ScriptConfigKeyName(scriptPath);
  // Missing keys on the way, "ScriptConfig" among them, are created too. Reading serves the
  // enumeration, writing serves setting and deleting values.
  if (::RegCreateKeyExA(application, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &_key, nullptr) != ERROR_SUCCESS)
    _key = nullptr;
}

RegistryScriptConfigKey::~RegistryScriptConfigKey()
{
  if (_key) ::RegCloseKey(_key);
}

std::vector<ScriptConfigValue> RegistryScriptConfigKey::ReadValues()
{
  std::vector<ScriptConfigValue> values;
  if (!_key) return values;
  for (DWORD index = 0;; ++index)
  {
    // A registry value name has at most 16383 characters, so the buffer has room for the
    // terminator as well.
    char name[16384];
    // Set anew in each round, because the call replaces the buffer size with the length of the
    // name found.
    DWORD nameLength = sizeof name;
    DWORD type = 0, size = 0;
    // Without a data buffer the call reports just the size; the bytes are fetched by name below.
    LONG result = ::RegEnumValueA(_key, index, name, &nameLength, nullptr, &type, nullptr, &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    ScriptConfigValue value;
    value._name.assign(name, nameLength);
    value._type = type;
    value._bytes.resize(size);
    // Goes in as the room available and comes back as the bytes copied, to which the buffer is
    // then cut. An empty value skips the query and is still listed.
    DWORD read = size;
    if (size > 0 && ::RegQueryValueExA(_key, value._name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(value._bytes.data()), &read) != ERROR_SUCCESS)
      continue;
    value._bytes.resize(read);
    values.push_back(std::move(value));
  }
  return values;
}

bool RegistryScriptConfigKey::WriteValue(const ScriptConfigValue &value)
{
  // The size counts a text's terminator, which ToStored has already put into the bytes.
  return _key && ::RegSetValueExA(_key, value._name.c_str(), 0, value._type,
                                  reinterpret_cast<const BYTE *>(value._bytes.data()),
                                  DWORD(value._bytes.size())) == ERROR_SUCCESS;
}

bool RegistryScriptConfigKey::DeleteValue(const char *name)
{
  return _key && ::RegDeleteValueA(_key, name) == ERROR_SUCCESS;
}
