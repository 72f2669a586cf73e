// The caption a view writes in its corner.
#include "shell/view/viewCaption.hpp"

#include <cstdio>
#include <cstring>

namespace
{
// Whether the format's conversions are exactly the expected ones in order ('s' for a
// text, 'f' for a number), "%%" aside: the texts come from the string table, which a
// translator may edit, and a wrong one must not read arguments that are not there.
bool Takes(const char *format, const char *expected)
{
  for (const char *p = format; *p; ++p)
  {
    if (*p != '%')
      continue;
    if (p[1] == '%')
    {
      ++p;
      continue;
    }
    // Flags, width and precision.
    ++p;
    while (*p && std::strchr("-+ #0123456789.", *p))
      ++p;
    if (*p != *expected)
      return false;
    ++expected;
    if (!*p)
      return false;
  }
  return *expected == 0;
}

template <class... A> std::string Format(const char *format, A... args)
{
  char text[512];
  int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0)
    return {};
  return std::string(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}
} // namespace

std::string FormatViewCaption(const char *format, const char *name, const char *lockName)
{
  if (!Takes(format, "ss"))
    return name;
  return Format(format, name, lockName);
}

std::string FormatViewCaption(const char *format, const char *name, const char *lockName, float phaseTime)
{
  if (!Takes(format, "sfs"))
    return name;
  return Format(format, name, double(phaseTime), lockName);
}
