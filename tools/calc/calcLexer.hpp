// The reader of calculator program text: the 40-row token table and the lexer that cuts
// a text into tokens by prefix matching against it.
#pragma once

#include <cstdint>

// The token codes of the table, and the codes the lexer adds (Incomplete, End, Number,
// Variable).
enum CalcToken : int32_t
{
  TokIncomplete = 1,
  TokEnd = 2,
  TokOpen = 3,
  TokClose = 4,
  TokPlus = 5,
  TokMinus = 6,
  TokTimes = 7,
  TokDivide = 8,
  TokAssign = 9,
  TokEqual = 10,
  TokGreater = 11,
  TokLess = 12,
  TokGreaterEqual = 13,
  TokLessEqual = 14,
  TokNotEqual = 15,
  TokAnd = 16,
  TokOr = 17,
  TokXor = 18,
  TokAngle = 19,
  TokStatement = 20,
  TokComma = 21,
  TokNumber = 22,
  TokVariable = 23,
  TokVx = 24,
  TokVy = 25,
  TokVz = 26,
  TokTu = 27,
  TokTv = 28,
  TokWeight = 29,
  TokSin = 30,
  TokCos = 31,
  TokTan = 32,
  TokExp = 33,
  TokLn = 34,
  TokSqr = 35,
  TokSqrt = 36,
  TokAtan = 37,
  TokIff = 38,
  TokRepeat = 39,
  TokWhile = 40,
  TokFor = 41
};

struct CalcTokenRow
{
  char text[12];
  int32_t code;
};

// Searched in row order; keywords are lower case only.
constexpr int32_t CalcTokenRows = 40;
extern const CalcTokenRow CalcTokenTable[CalcTokenRows];

class CalcLexer
{
public:
  explicit CalcLexer(const char *text) : _text(text) {}

  // Reads the next token and returns its code (also kept in Token()).
  int32_t Next();

  int32_t Token() const { return _token; }
  // The value of the last number read.
  float Number() const { return _number; }
  // The last variable read, upper case.
  char Letter() const { return _letter; }
  // The count of characters consumed so far.
  int32_t Position() const { return int32_t(_at - _text); }

private:
  const char *_text;
  const char *_at = _text;
  int32_t _token = 0;
  float _number = 0;
  char _letter = 0;
};
