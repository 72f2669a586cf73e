/*
 * Scans the decimal form by hand to find where the number ends, then converts just that span, on a
 * short integer path or through strtod.
 */
#include "base/Strings/leadingDecimal.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

double LeadingDecimal(const char *text)
{
  return LeadingDecimal(text, nullptr);
}

double LeadingDecimal(const char *text, const char **end)
{
  if (end) *end = text;
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const char *start = p;
  auto digits = [&p] {
    const char *from = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p != from;
  };
  if (*p == '+' || *p == '-') ++p;
  bool any = digits();
  // digits() stands first so that the digits after the point are consumed even when some stood
  // before it.
  if (*p == '.') ++p, any = digits() || any;
  if (!any) return 0;
  if (*p == 'e' || *p == 'E')
  {
    const char *mark = p++;
    if (*p == '+' || *p == '-') ++p;
    // An exponent mark without digits is not part of the number: "2e+" gives 2, and the end stays
    // at the "e".
    if (!digits()) p = mark;
  }
  if (end) *end = p;
  // A plain integer of up to 15 digits is exact in a double: the conversion's result
  // without its copy and its general path.
  const char *digitsFrom = start + (*start == '+' || *start == '-');
  if (p - digitsFrom <= 15)
  {
    int64_t whole = 0;
    const char *q = digitsFrom;
    while (q < p && *q >= '0' && *q <= '9') whole = whole * 10 + (*q++ - '0');
    if (q == p) return *start == '-' ? -double(whole) : double(whole);
  }
  return std::strtod(std::string(start, p).c_str(), nullptr);
}
