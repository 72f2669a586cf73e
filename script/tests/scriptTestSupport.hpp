#pragma once
// Helpers of the script engine's tests.

#include "base/Common/configServices.hpp"
#include "script/Evaluator/gameState.hpp"

#include <initializer_list>
#include <map>
#include <string>

// Localisation for tests: answers the texts of its table and the key itself for any
// other key. Installed for its lifetime.
class TableLocalization : public LocalizeStringFunctions
{
  std::map<std::string, std::string> _texts;
  LocalizeStringFunctions *_previous;

public:
  explicit TableLocalization(std::initializer_list<std::pair<const char *, const char *>> texts)
      : _previous(GScriptLocalizeStringFunctions)
  {
    for (const auto &[key, text] : texts) _texts[key] = text;
    GScriptLocalizeStringFunctions = this;
  }
  ~TableLocalization() override { GScriptLocalizeStringFunctions = _previous; }
  TableLocalization(const TableLocalization &) = delete;
  TableLocalization &operator=(const TableLocalization &) = delete;

  RString Localize(const char *key) override
  {
    auto found = _texts.find(key);
    return RString(found == _texts.end() ? key : found->second.c_str());
  }
};

// A state with the engine's types but none of the core operators, for tests of the
// tables themselves.
class BareState : public GameState
{
public:
  BareState()
  {
    ClearRegistrations();
    for (int32_t i = 0; i < CoreTypeCount; ++i) AddType(CoreTypes()[i]);
  }
};
