// Reading and writing the text fields of the property dialogs.
#include "tools/props/propFields.hpp"

#include "base/Strings/leadingDecimal.hpp"

#include <cctype>
#include <cstdio>

// Reads numbers from dialog text and formats them back. Both readers ignore whatever follows the
// number and leave out untouched when they return false, so a caller can keep a default.
bool ReadWholeField(const char *text, int32_t &out)
{
  const char *p = text;
  while (std::isspace(uint8_t(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!std::isdigit(uint8_t(*p))) return false;
  int64_t value = 0;
  // Growth stops once the range is passed, so a long run of digits cannot overflow 64 bits:
  // "99999999999" stays at 9999999999 and is clamped below.
  for (; std::isdigit(uint8_t(*p)); ++p)
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
  return true;
}

bool ReadDecimalField(const char *text, float &out)
{
  const char *end = text;
  double value = LeadingDecimal(text, &end);
  if (end == text) return false;
  out = float(value);
  return true;
}

std::string FormatField(const char *format, double value)
{
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string FormatField(const char *format, int32_t value)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
