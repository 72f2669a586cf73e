#pragma once
// The values a script keeps between its runs: every global variable named "cfg_..." that
// holds a number or a text, stored under "ScriptConfig" in one key per script. The key is
// named by the script's full path with its backslashes turned into question marks; each
// value by its variable: a text as REG_SZ, a whole number from 0 to 2^32-1 as REG_DWORD,
// any other number as REG_BINARY of 4 bytes (a 32-bit float, little-endian).

#include <cstdint>
#include <string>
#include <vector>

class GameVarSpace;

namespace ScriptConfigType
{
constexpr uint32_t Text = 1;   // REG_SZ
constexpr uint32_t Binary = 3; // REG_BINARY
constexpr uint32_t Number = 4; // REG_DWORD
} // namespace ScriptConfigType

// One stored value as the registry holds it.
struct ScriptConfigValue
{
  std::string _name;
  uint32_t _type = 0;
  std::string _bytes;
};

// One script's key. The editor's is the registry's; tests keep the values in memory.
class IScriptConfigKey
{
public:
  virtual std::vector<ScriptConfigValue> ReadValues() = 0;
  virtual bool WriteValue(const ScriptConfigValue &value) = 0;
  virtual bool DeleteValue(const char *name) = 0;

protected:
  ~IScriptConfigKey() = default;
};

// The key's name for a script path, and the path back from a key's name.
std::string ScriptConfigKeyName(const std::string &scriptPath);
std::string ScriptPathOfConfigKey(const std::string &keyName);

// Sets every value of the key that can be read as a variable of the space: a text, a
// DWORD or a binary value of exactly 4 bytes; others are skipped.
void LoadScriptConfig(IScriptConfigKey &key, GameVarSpace &space);

// When the space holds a "cfg_" variable with a number or a text: deletes the stored
// values whose variable is gone or nil, then writes every "cfg_" number and text. Values
// that cannot be written are left as they were.
void SaveScriptConfig(IScriptConfigKey &key, const GameVarSpace &space);
