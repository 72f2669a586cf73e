#pragma once
// Windows tests only: what "reg query" prints for a value of a key (HKCU\... with
// backslashes), run as its own process in the prefix, so a test sees what really reached
// the registry rather than what the program's own reader gives back.

#include <string>

std::string RegQuery(const char *key, const char *value);
// The data of the value in that output (the text after its type, "REG_SZ" or
// "REG_DWORD"); empty when the value is missing.
std::string RegQueryData(const char *key, const char *value);
