// The decimal numbers the model text formats read: our own grammar (no hexadecimal
// forms, no "inf" or "nan"), so both builds take the same numbers from a file.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace DecimalNumber
{
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of text: a sign, digits with (when allowFraction)
// at most one point, at least one digit, and (when allowFraction) an exponent when
// digits follow its letter. 0 when the text does not start with one.
inline size_t Prefix(const char *text, size_t length, bool allowFraction)
{
  size_t i = 0, digits = 0;
  if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < length && IsDigit(text[i])) ++i, ++digits;
  if (allowFraction && i < length && text[i] == '.')
  {
    ++i;
    while (i < length && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (allowFraction && i < length && (text[i] == 'e' || text[i] == 'E'))
  {
    size_t j = i + 1;
    if (j < length && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < length && IsDigit(text[j]))
    {
      while (j < length && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The single-precision value of a number Prefix accepted (length at most 1023).
inline float ToFloat(const char *text, size_t length)
{
  char buffer[1024];
  if (length >= sizeof(buffer)) length = sizeof(buffer) - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
  return std::strtof(buffer, nullptr);
}
} // namespace DecimalNumber
