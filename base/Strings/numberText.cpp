// The one "%g" formatter of the tree: the standard library's locale-free conversion.
#include "base/Strings/numberText.hpp"

#include <charconv>

int32_t FormatGeneral(double value, char (&text)[32])
{
  // Six significant digits need at most 13 characters ("-1.23457e+308").
  std::to_chars_result result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 6);
  *result.ptr = 0;
  return int32_t(result.ptr - text);
}

RString FormatGeneral(double value)
{
  char text[32];
  FormatGeneral(value, text);
  return RString(text);
}
