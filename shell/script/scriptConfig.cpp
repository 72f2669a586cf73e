// Script configuration values between a script's variables and its stored values.
#include "shell/script/scriptConfig.hpp"

#include "script/Evaluator/gameVarSpace.hpp"

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char Prefix[] = "cfg_";

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a letter
// outside ASCII can be.
std::string Lower(const std::string &text)
{
  std::string lower = text;
  for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The first byte is the lowest: 01 02 00 00 gives 1 + 2 * 256 = 513. The text must hold at least 4
// bytes; LoadScriptConfig checks for exactly 4 before each call.
uint32_t LoadU32(const std::string &bytes)
{
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string StoreU32(uint32_t v)
{
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((v >> (8 * i)) & 0xFF);
  return bytes;
}

bool IsStored(const GameVariable &variable)
{
  // The length leaves out the terminator, so 4 characters are compared, case included: "cfg_"
  // alone passes, "CFG_a" does not.
  if (std::strncmp(variable._name.Data(), Prefix, sizeof(Prefix) - 1) != 0) return false;
  const GameValue &value = variable._value;
  return !value.IsNil() && (value.GetType() == GameScalar || value.GetType() == GameString);
}

bool ToStored(const GameVariable &variable, ScriptConfigValue &stored)
{
  stored._name = variable._name.Data();
  const GameValue &value = variable._value;
  if (value.GetType() == GameString)
  {
    // The terminator is part of the stored bytes, so "ab" takes 3.
    stored._type = ScriptConfigType::Text;
    stored._bytes = std::string(value.GetString().Data()) + '\0';
    return true;
  }
  // The limit is compared as a double, so 2^32 fails it and the cast to uint32_t stays in range. A
  // NaN fails the first test and, like -1 or 0.5, is stored as its float bits.
  float number = value.GetScalar();
  // A whole number that a DWORD holds; any other, also one past 32 bits, as a float.
  if (number >= 0 && std::floor(number) == number && number <= 4294967295.0)
  {
    stored._type = ScriptConfigType::Number;
    stored._bytes = StoreU32(uint32_t(number));
    return true;
  }
  uint32_t bits;
  std::memcpy(&bits, &number, 4);
  stored._type = ScriptConfigType::Binary;
  stored._bytes = StoreU32(bits);
  return true;
}
} // namespace

std::string ScriptConfigKeyName(const std::string &scriptPath)
{
  // A backslash would split the name into nested registry keys. A Windows file name cannot hold a
  // question mark, so ScriptPathOfConfigKey can turn "C:?a?b" back into "C:\a\b".
  std::string name = scriptPath;
  for (char &c : name)
    if (c == '\\') c = '?';
  return name;
}

std::string ScriptPathOfConfigKey(const std::string &keyName)
{
  std::string path = keyName;
  for (char &c : path)
    if (c == '?') c = '\\';
  return path;
}

void LoadScriptConfig(IScriptConfigKey &key, GameVarSpace &space)
{
  for (const ScriptConfigValue &stored : key.ReadValues())
  {
    // A registry key's default value has no name and so can stand for no variable.
    if (stored._name.empty()) continue;
    GameValue value;
    switch (stored._type)
    {
    case ScriptConfigType::Text:
    {
      std::string text = stored._bytes;
      // Drops the terminator ToStored added; bytes without one are taken whole.
      size_t end = text.find('\0');
      if (end != std::string::npos) text.resize(end);
      value = GameValue(text.c_str());
      break;
    }
    case ScriptConfigType::Number:
      if (stored._bytes.size() != 4) continue;
      // A float holds whole numbers exactly up to 2^24, so a foreign 16777217 loads as 16777216;
      // numbers written by ToStored come back unchanged.
      value = GameValue(float(LoadU32(stored._bytes)));
      break;
    case ScriptConfigType::Binary:
    {
      // Only a float: a value of another size is no value this store wrote.
      if (stored._bytes.size() != 4) continue;
      uint32_t bits = LoadU32(stored._bytes);
      float number;
      std::memcpy(&number, &bits, 4);
      value = GameValue(number);
      break;
    }
    default:
      continue;
    }
    space.VarSet(Lower(stored._name).c_str(), value, false);
  }
}

void SaveScriptConfig(IScriptConfigKey &key, const GameVarSpace &space)
{
  const VarBankType &variables = space.GetVariables();
  // With nothing to store the key is left untouched, old values included.
  bool any = false;
  variables.ForEach([&](const GameVariable &variable) { any = any || IsStored(variable); });
  if (!any) return;
  // ReadValues returns a finished list, so deleting inside the loop cannot shift the enumeration.
  for (const ScriptConfigValue &stored : key.ReadValues())
  {
    const GameVariable *variable = variables.Find(Lower(stored._name).c_str());
    // A variable that now holds another type, neither nil nor storable, keeps its old stored
    // value.
    if (!variable || variable->_value.IsNil()) key.DeleteValue(stored._name.c_str());
  }
  variables.ForEach([&](const GameVariable &variable) {
    ScriptConfigValue stored;
    if (IsStored(variable) && ToStored(variable, stored)) key.WriteValue(stored);
  });
}
