#pragma once
// Reports of the configuration readers are expected on damaged input: they are dropped
// so that the fuzzer runs at full speed.
#include "base/Debugging/diag.hpp"
#include "config/ParamFile/paramFile.hpp"

#include <cstdarg>
#include <cstdlib>
#include <string>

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

// The tree as text, the form both targets compare.
inline std::string SaveText(const ParamFile &file)
{
  QOStrStream out;
  file.SaveText(out, 0, "\r\n");
  return std::string(out.GetData(), out.GetWrittenSize());
}

// Saves the tree in binarized form and loads it again: it must read back to the text.
inline void CheckBinarizedRoundTrip(ParamFile &file, const std::string &text)
{
  QOStrStream bin;
  if (!file.SaveBinStream(bin)) std::abort();
  QIStrStream binIn(bin.GetData(), bin.GetWrittenSize());
  ParamFile loaded;
  if (loaded.LoadBinStream(binIn) != 0 || SaveText(loaded) != text) std::abort();
}
