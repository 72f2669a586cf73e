#pragma once
// The pieces of reading script text that the one-pass reader (gameReader.cpp) and the
// compiler of code blocks (codeCompiler.cpp) share, so that both read a text alike.

#include "base/Strings/asciiCase.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace ScriptLexing
{
// Only this many characters of a name count; the rest are read and dropped.
inline constexpr int32_t MaxNameLength = 1023;
inline constexpr int32_t UnaryPriority = 8;

// The classes of the bytes, looked up once per byte of the text.
enum : uint8_t
{
  CharLetter = 1,
  CharDigit = 2,
  CharUnderscore = 4,
  CharBlank = 8,
};

constexpr std::array<uint8_t, 256> MakeCharClasses()
{
  std::array<uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[size_t(c)] = CharLetter;
  for (int c = 'A'; c <= 'Z'; ++c) classes[size_t(c)] = CharLetter;
  for (int c = '0'; c <= '9'; ++c) classes[size_t(c)] = CharDigit;
  classes[size_t('_')] = CharUnderscore;
  for (int c = '\t'; c <= '\r'; ++c) classes[size_t(c)] = CharBlank;
  classes[size_t(' ')] = CharBlank;
  return classes;
}

inline constexpr std::array<uint8_t, 256> CharClasses = MakeCharClasses();

inline bool IsClass(char c, uint8_t classes)
{
  return (CharClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

inline bool IsLetter(char c)
{
  return IsClass(c, CharLetter);
}

inline bool IsWordChar(char c)
{
  return IsClass(c, CharLetter | CharDigit | CharUnderscore);
}

inline bool IsBlank(char c)
{
  return IsClass(c, CharBlank);
}

inline const char *SkipBlanks(const char *p)
{
  while (IsBlank(*p)) ++p;
  return p;
}

// A word read into a buffer of the reader's frame, lower-cased, with its HashName: no
// allocation and no second pass over the text for the lookups that every word takes.
struct Word
{
  char _text[MaxNameLength + 1];
  int32_t _length = 0;
  uint32_t _hash = 0;

  // Reads letters, digits and "_" from the position; answers the position after them.
  const char *Read(const char *p)
  {
    _length = 0;
    _hash = 0;
    for (; IsWordChar(*p) && _length < MaxNameLength; ++p)
    {
      char c = ToLowerAscii(*p);
      _text[_length++] = c;
      _hash = _hash * 33 + static_cast<unsigned char>(c);
    }
    while (IsWordChar(*p)) ++p;
    _text[_length] = 0;
    return p;
  }
};

// A short symbol (one or two characters) as a key.
struct Symbol
{
  char _text[3] = {};
  Symbol(const char *p, int32_t length)
  {
    _text[0] = p[0];
    if (length > 1) _text[1] = p[1];
  }
};

// The value of a hexadecimal literal: a wrapping signed 32-bit integer.
inline float HexValue(const char *&p, bool &any)
{
  uint32_t value = 0;
  any = false;
  for (;; ++p)
  {
    char c = *p;
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
    else break;
    value = value * 16 + digit;
    any = true;
  }
  return float(static_cast<int32_t>(value));
}

// Reads a quoted text whose opening quote q stands just before p: two quotes in a row
// stand for one; no other escape exists. Appends the text to into and answers its closing
// quote, or the end of the whole text (a zero) when the quote never closes.
inline const char *ReadQuoted(const char *p, char q, std::string &into)
{
  const char *from = p;
  for (;; ++p)
  {
    if (!*p) return p;
    if (*p != q) continue;
    if (p[1] != q)
    {
      into.append(from, p);
      return p;
    }
    into.append(from, p + 1);
    from = ++p + 1;
  }
}

// The closing brace of a code block whose opening brace stands just before p, with
// quoted texts inside passed over whole; the end of the whole text (a zero) when the
// block never closes.
inline const char *CodeBlockEnd(const char *p)
{
  int64_t depth = 1;
  for (; *p; ++p)
  {
    char d = *p;
    if (d == '"' || d == '\'')
    {
      ++p;
      while (*p && *p != d) ++p;
      if (!*p) return p;
    }
    else if (d == '{')
    {
      ++depth;
    }
    else if (d == '}' && --depth == 0)
    {
      return p;
    }
  }
  return p;
}
} // namespace ScriptLexing
