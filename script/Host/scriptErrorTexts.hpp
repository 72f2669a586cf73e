#pragma once
// The texts of the script interpreter's error keys ("STR_EVAL_" and a code's name, and the
// type names "STR_EVAL_TYPEANY" and "STR_EVAL_TYPENOTHING") from the program's string
// table, so that a failing script tells the user what went wrong instead of a key. Any
// other text, and a key the table holds no text for, stays as it is.

#include "base/Common/configServices.hpp"

#include <cstdint>

class ScriptErrorTexts final : public LocalizeStringFunctions
{
public:
  // The string-table id of an evaluation error code's text is this plus the code.
  static constexpr uint32_t FirstErrorTextId = 600;
  static constexpr uint32_t TypeAnyTextId = 640;
  static constexpr uint32_t TypeNothingTextId = 641;

  constexpr ScriptErrorTexts() = default;
  // Read on the script's worker thread: each call loads its text afresh, sharing nothing.
  RString Localize(const char *text) override;
};

// The string-table id of the key's text; 0 for a text that is no such key.
uint32_t ScriptErrorTextId(const char *key);
