#pragma once
// A script's stored values in the registry: "ScriptConfig\<path with ? for \>" under the
// application's key.

#include "shell/script/scriptConfig.hpp"

#include "classlib/windowsHeader.hpp"

class RegistryScriptConfigKey final : public IScriptConfigKey
{
public:
  // Opens or creates the script's key under the application key; without one the key
  // reads nothing and writes nothing.
  RegistryScriptConfigKey(HKEY application, const std::string &scriptPath);
  ~RegistryScriptConfigKey();
  RegistryScriptConfigKey(const RegistryScriptConfigKey &) = delete;
  RegistryScriptConfigKey &operator=(const RegistryScriptConfigKey &) = delete;

  std::vector<ScriptConfigValue> ReadValues() override;
  bool WriteValue(const ScriptConfigValue &value) override;
  bool DeleteValue(const char *name) override;

private:
  HKEY _key = nullptr;
};
