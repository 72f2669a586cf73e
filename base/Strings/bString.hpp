#pragma once

#include "base/Common/compiler.hpp"
#include "base/Debugging/diag.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Fixed-capacity text held by value: at most Size - 1 characters, no heap use. Every
// write through the operations below is cut to fit; the last byte is a guard that stays
// NUL, and a write past the end by any other means stops the program at the next check.
template <size_t Size>
class BString
{
  static_assert(Size >= 2, "a bounded string needs room for one character and its guard");
  char _data[Size];

public:
  BString()
  {
    _data[0] = 0;
    _data[Size - 1] = 0;
  }
  BString(const char *text)
  {
    _data[Size - 1] = 0;
    *this = text;
  }
  BString(const BString &source) { std::memcpy(_data, source._data, Size); }
  ~BString() { CheckOverflow(); }

  BString &operator=(const BString &source)
  {
    std::memmove(_data, source._data, Size);
    return *this;
  }
  // Copies at most Size - 1 characters and pads the rest of the text area with NULs.
  BString &operator=(const char *text)
  {
    if (text == _data) return *this;
    size_t count = strnlen(text, Size - 1);
    std::memcpy(_data, text, count);
    std::memset(_data + count, 0, Size - 1 - count);
    return *this;
  }

  // Appends as much of the text as fits before the guard.
  BString &Append(const char *text)
  {
    const void *end = std::memchr(_data, 0, Size);
    if (!end) return *this;
    size_t length = static_cast<const char *>(end) - _data;
    size_t room = Size - length - 1;
    size_t count = strnlen(text, room);
    std::memcpy(_data + length, text, count);
    _data[length + count] = 0;
    return *this;
  }
  BString &operator+=(const char *text) { return Append(text); }

  // Formats into the string; a longer result is cut to Size - 1 characters.
  BString &PrintF(const char *format, ...) VX_PRINTF_FORMAT(2, 3)
  {
    va_list args;
    va_start(args, format);
    PrintFV(format, args);
    va_end(args);
    return *this;
  }
  BString &PrintFV(const char *format, va_list args)
  {
    std::vsnprintf(_data, Size, format, args);
    return *this;
  }

  char &operator[](int i)
  {
    CheckIndex(i);
    return _data[i];
  }
  char operator[](int i) const
  {
    CheckIndex(i);
    return _data[i];
  }

  const char *CStr() const { return _data; }
  operator const char *() const { return _data; }
  // The raw buffer, for writers that take a pointer and a size.
  char *Data() { return _data; }
  static constexpr size_t Capacity() { return Size; }
  size_t GetLength() const { return std::strlen(_data); }
  bool IsEmpty() const { return _data[0] == 0; }

  // Folds ASCII upper case in place; other bytes stay as they are.
  void StrLwr()
  {
    for (char *c = _data; *c; ++c)
      if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
  }

  bool IsValid() const { return _data[Size - 1] == 0; }
  void CheckOverflow() const
  {
    if (!IsValid())
    {
      DiagFatal("BString overflow.");
      DiagAssert(IsValid());
    }
  }

private:
  void CheckIndex(int i) const
  {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    DiagAssert(i>=0);
    DiagAssert(i<sizeof(_data)-1);
#pragma GCC diagnostic pop
  }
};
