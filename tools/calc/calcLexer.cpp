// The calculator's token table and lexer.
#include "tools/calc/calcLexer.hpp"

#include "base/Strings/leadingDecimal.hpp"

#include <cstring>

const CalcTokenRow CalcTokenTable[CalcTokenRows] = {
  {"(", TokOpen},        {")", TokClose},      {"+", TokPlus},     {"-", TokMinus},  {"*", TokTimes},
  {"/", TokDivide},      {"=", TokAssign},     {"==", TokEqual},   {">", TokGreater}, {"<", TokLess},
  {">=", TokGreaterEqual}, {"<=", TokLessEqual}, {"!=", TokNotEqual}, {",", TokComma}, {";", TokStatement},
  {"vx", TokVx},         {"vy", TokVy},        {"vz", TokVz},      {"tu", TokTu},    {"tv", TokTv},
  {"sin", TokSin},       {"cos", TokCos},      {"tan", TokTan},    {"exp", TokExp},  {"ln", TokLn},
  {"sqr", TokSqr},       {"sqrt", TokSqrt},    {"and", TokAnd},    {"&&", TokAnd},   {"or", TokOr},
  {"||", TokOr},         {"xor", TokXor},      {"iff", TokIff},    {"repeat", TokRepeat}, {"while", TokWhile},
  {"for", TokFor},       {"weight", TokWeight}, {"atan", TokAtan}, {"<)", TokAngle}, {"rad", TokAngle},
};

namespace
{
constexpr int32_t MaxWord = 32;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether some row equals the n characters or begins with them.
bool BeginsRow(const char *word, size_t n)
{
  for (const CalcTokenRow &row : CalcTokenTable)
    if (std::strncmp(row.text, word, n) == 0 && std::strlen(row.text) >= n) return true;
  return false;
}

// The code of the first row that equals the n characters, 0 when none does.
int32_t RowCode(const char *word, size_t n)
{
  for (const CalcTokenRow &row : CalcTokenTable)
    if (std::strlen(row.text) == n && std::strncmp(row.text, word, n) == 0) return row.code;
  return 0;
}
} // namespace

int32_t CalcLexer::Next()
{
  while (*_at != 0 && static_cast<unsigned char>(*_at) <= 32) ++_at;
  char c = *_at;
  if (c == 0) return _token = TokEnd;
  if (IsDigit(c) || c == '.')
  {
    // Our own reader, so that hexadecimal forms, "inf" and "nan" are no numbers here.
    const char *end;
    double value = LeadingDecimal(_at, &end);
    if (end == _at) return _token = TokIncomplete;
    _number = float(value);
    _at = end;
    return _token = TokNumber;
  }
  size_t n = 0;
  while (n < MaxWord && _at[n] != 0 && BeginsRow(_at, n + 1)) ++n;
  if (int32_t code = n ? RowCode(_at, n) : 0)
  {
    _at += n;
    return _token = code;
  }
  if (n <= 1 && IsLetter(c))
  {
    _letter = c >= 'a' ? char(c - 'a' + 'A') : c;
    ++_at;
    return _token = TokVariable;
  }
  // Only the start of a word, or a character that begins none: the words read so far
  // are consumed, the character that ends them is not.
  _at += n;
  return _token = TokIncomplete;
}
