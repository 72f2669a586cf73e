#pragma once

#include <cstdint>

// Case folding of ASCII letters only: the same result in every locale and on both
// builds. Bytes outside A to Z are left as they are.
inline char ToLowerAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Compares two texts with ASCII letters folded to lower case, as strcmp does otherwise.
inline int32_t CompareNoCaseAscii(const char *a, const char *b)
{
  for (;; ++a, ++b)
  {
    unsigned char ca = static_cast<unsigned char>(ToLowerAscii(*a));
    unsigned char cb = static_cast<unsigned char>(ToLowerAscii(*b));
    if (ca != cb || ca == 0) return int32_t(ca) - int32_t(cb);
  }
}
