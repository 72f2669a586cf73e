#pragma once
// The handlers of the string and array commands and the readers and writers they share.
// The table is in stringCommands.cpp, "sortBy" and its sort in stringSort.cpp.

#include "script/Evaluator/gameValue.hpp"

#include <cstdint>

class GameState;

namespace StringCommands
{
// Binary.
GameValue ElementOfArray(GameState *state, const GameValue &left, const GameValue &right);
GameValue ElementOfText(GameState *state, const GameValue &left, const GameValue &right);
GameValue RangeOfArray(GameState *state, const GameValue &left, const GameValue &right);
GameValue RangeOfText(GameState *state, const GameValue &left, const GameValue &right);
GameValue Find(GameState *state, const GameValue &left, const GameValue &right);
GameValue FindNoCase(GameState *state, const GameValue &left, const GameValue &right);
GameValue SortBy(GameState *state, const GameValue &left, const GameValue &right);
GameValue StrCmp(GameState *state, const GameValue &left, const GameValue &right);

// Unary.
GameValue Count(GameState *state, const GameValue &argument);
GameValue CEscape(GameState *state, const GameValue &argument);
GameValue Chr(GameState *state, const GameValue &argument);
GameValue Asc(GameState *state, const GameValue &argument);
GameValue SplitPath(GameState *state, const GameValue &argument);
GameValue Val(GameState *state, const GameValue &argument);
GameValue FromHex(GameState *state, const GameValue &argument);
GameValue ToHex(GameState *state, const GameValue &argument);
GameValue ToLower(GameState *state, const GameValue &argument);
GameValue ToUpper(GameState *state, const GameValue &argument);

// An unsigned hexadecimal number at the start of the text, as "%X" reads one: blanks, a
// sign, an optional "0x" or "0X", then digits of either case. A value past 32 bits
// saturates at 0xFFFFFFFF; a minus sign negates modulo 2^32. 0 when there is no digit.
uint32_t ReadHex(const char *text);
// The number rounded to the nearest integer (halves to even) as upper-case hexadecimal
// digits without a prefix: below 0 as its 32-bit two's complement. Numbers beyond 32
// bits saturate at the nearest end (-2^31 or 2^32 - 1); NaN writes 0.
void WriteHex(float value, char (&text)[9]);
// The C library's single-byte case conversion in its default locale: ASCII letters only.
char LowerByte(char c);
char UpperByte(char c);

// The sort of "sortBy": the quicksort of the C library's qsort (the middle element as
// pivot, the larger part kept on a stack of at most 30 ranges, ranges of at most 8
// finished by moving the largest to the end). The comparison answers below, equal to or
// above 0 as its first element comes before, with or after its second.
template <class Item, class Compare>
void QuickSort(Item *items, int64_t count, Compare &&compare);
} // namespace StringCommands

#include "script/Services/quickSort.inl"
