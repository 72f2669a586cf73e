#pragma once
// How the model commands read their arguments: indexes and ids from numbers, elements of
// argument arrays, positions, flag selectors; and the arrays they answer.

#include "base/Math/math3dP.hpp"
#include "script/Evaluator/gameState.hpp"

#include <climits>
#include <cmath>
#include <cstdint>

namespace ModelScript
{
// An index or id from a number, rounded to the nearest integer. A number that is no
// index any model can have (beyond a billion, or NaN) gives INT32_MIN, which every range
// check refuses, so that a huge number never aliases a real index.
inline int32_t ToIndex(float value)
{
  if (!(std::fabs(value) < 1e9f)) return INT32_MIN;
  return int32_t(std::nearbyint(value));
}
inline int32_t IndexOf(const GameValue &value) { return ToIndex(value.GetScalar()); }
// A count from a number, truncated toward zero; a number beyond the 32-bit range takes
// its nearest end and NaN gives 0, since the plain conversion of such a number has no
// defined result.
inline int32_t TruncatedCount(float value)
{
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int32_t(value);
}

// Element i of an array, or an empty handle past its end.
inline const GameValue &ElementOf(const GameArrayType &array, int32_t i)
{
  static const GameValue none;
  return i >= 0 && i < array.Size() ? array[i] : none;
}
inline bool IsScalar(const GameValue &value) { return value.GetType() == GameScalar; }
inline bool IsString(const GameValue &value) { return value.GetType() == GameString; }
inline bool IsArray(const GameValue &value) { return value.GetType() == GameArray; }

// A new empty array of the state's array type.
inline GameValue NewArray(GameState *state) { return state->CreateGameValue(GameArray); }
// [x, y, z].
GameValue VectorValue(GameState *state, const Vector3P &v);
// x, y and z from the first three elements, read as numbers; false, leaving out as it
// was, when the value is not an array of at least three elements.
bool ReadVector(const GameValue &value, Vector3P &out);

// A text argument: the string itself, or the text form of any other value; nil and an
// empty handle read as the empty text.
RString TextOf(const GameValue &value);

// Bits chosen by a flag selector: a number n is bit n (modulo 32); [first, last] the bits
// first to last (none when last is below first). Anything else is error TYPE and selects
// nothing.
struct FlagSelector
{
  uint32_t mask = 0;
  uint32_t shift = 0;

  uint32_t Read(uint32_t flags) const { return (flags & mask) >> shift; }
  // The value rounded, shifted into place and masked.
  uint32_t Place(float value) const;
};
FlagSelector ReadSelector(GameState *state, const GameValue &selector);
} // namespace ModelScript
