// The texts of the script interpreter's error keys from the program's string table.
#include "script/Host/scriptErrorTexts.hpp"

#include "platform/resourceString.hpp"
#include "script/Evaluator/evalError.hpp"

#include <cstring>

uint32_t ScriptErrorTextId(const char *key)
{
  constexpr const char Prefix[] = "STR_EVAL_";
  constexpr size_t PrefixLength = sizeof Prefix - 1;
  if (!key || std::strncmp(key, Prefix, PrefixLength) != 0) return 0;
  const char *name = key + PrefixLength;
  if (std::strcmp(name, "TYPEANY") == 0) return ScriptErrorTexts::TypeAnyTextId;
  if (std::strcmp(name, "TYPENOTHING") == 0) return ScriptErrorTexts::TypeNothingTextId;
  for (int32_t code = EvalGen; code <= EvalStackOverflow; ++code)
    if (std::strcmp(name, GetEvalErrorName(code)) == 0) return ScriptErrorTexts::FirstErrorTextId + uint32_t(code);
  return 0;
}

RString ScriptErrorTexts::Localize(const char *text)
{
  uint32_t id = ScriptErrorTextId(text);
  if (id == 0) return RString(text);
  // The shared string cache is the user-interface thread's; this reads the table directly.
  char buffer[512];
  if (Platform::LoadResourceString(nullptr, id, buffer, int32_t(sizeof buffer)) <= 0) return RString(text);
  return RString(buffer);
}
