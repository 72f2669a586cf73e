// What the stand-in libraries share: reading the variables that steer them, and appending a
// line to the log file a variable names.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

inline std::string StubEnv(const char* name) {
  char value[1024];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Appends the line and CR LF to the file the variable names; nothing without one.
inline void StubLog(const char* variable, const std::string& line) {
  std::string path = StubEnv(variable);
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fprintf(f, "%s\r\n", line.c_str());
    std::fclose(f);
  }
}
