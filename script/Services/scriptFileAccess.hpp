#pragma once
// How the script commands reach the files of the disk: one replaceable service object,
// so that a host that must not touch the disk (the fuzz target of scripts) installs one
// that refuses every file.

#include "base/Strings/rString.hpp"

class ScriptFileFunctions
{
public:
  constexpr ScriptFileFunctions() = default;
  virtual ~ScriptFileFunctions() = default;

  // The whole text of an existing file, read in one read while other handles may read
  // and write it; a zero byte in the file ends the text there. False, and an empty
  // text, when the file cannot be opened, reads short, or holds more than a script text
  // may (a log line says so).
  virtual bool ReadTextFile(const char *name, RString &text);
};

extern constinit ScriptFileFunctions *GScriptFileFunctions;
