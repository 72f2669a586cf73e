/*
 * Keeps a script's configuration in a plain vector that a test can fill or inspect directly; a
 * write to a held name replaces it in place, so its position stays.
 */
#pragma once
// A script's stored values in memory, in the order written.

#include "shell/script/scriptConfig.hpp"

#include <string>
#include <vector>

class MemoryScriptConfigKey final : public IScriptConfigKey
{
public:
  std::vector<ScriptConfigValue> ReadValues() override { return values; }
  bool WriteValue(const ScriptConfigValue &value) override
  {
    for (ScriptConfigValue &held : values)
      if (held._name == value._name)
      {
        held = value;
        return true;
      }
    values.push_back(value);
    return true;
  }
  bool DeleteValue(const char *name) override
  {
    for (auto it = values.begin(); it != values.end(); ++it)
      if (it->_name == name)
      {
        values.erase(it);
        return true;
      }
    return false;
  }
  // The pointer goes into the vector itself, so a later write or delete may leave it dangling;
  // null means the name is not held.
  const ScriptConfigValue *Find(const char *name) const
  {
    for (const ScriptConfigValue &held : values)
      if (held._name == name) return &held;
    return nullptr;
  }

  std::vector<ScriptConfigValue> values;
};
