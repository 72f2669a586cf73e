#pragma once
// Reports of the configuration readers are expected on damaged input: they are dropped
// so that the fuzzer runs at full speed.
#include "base/Debugging/diag.hpp"

#include <cstdarg>

class SilentAppFrame : public AppFrameFunctions
{
public:
  SilentAppFrame() { GAppFrameFunctions = this; }
  void Log(const char *, va_list) override {}
  void Warning(const char *, va_list) override {}
  void LogAlternate(const char *, va_list) override {}
  void UserError(const char *, va_list) override {}
  void ErrorLevel(int32_t, const char *, va_list) override {}
  void DataError(const char *, va_list) override {}
};
