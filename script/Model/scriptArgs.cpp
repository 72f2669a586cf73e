// Reading the arguments of the model commands.
#include "script/Model/scriptArgs.hpp"

namespace ModelScript
{
GameValue VectorValue(GameState *state, const Vector3P &v)
{
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(3);
  array.Add(GameValue(v.x));
  array.Add(GameValue(v.y));
  array.Add(GameValue(v.z));
  return result;
}

// The vector is assigned after both checks, which is why a refused value leaves the caller's
// vector alone. Elements past the third are ignored: [1, 2, 3, 4] reads as (1, 2, 3).
bool ReadVector(const GameValue &value, Vector3P &out)
{
  if (!IsArray(value)) return false;
  const GameArrayType &array = value.GetArray();
  if (array.Size() < 3) return false;
  out = Vector3P(array[0].GetScalar(), array[1].GetScalar(), array[2].GetScalar());
  return true;
}

RString TextOf(const GameValue &value)
{
  if (IsString(value)) return value.GetString();
  // Nil is answered here, before the call below asks the value for its text form.
  if (value.IsNull()) return RString();
  return value.GetText();
}

uint32_t FlagSelector::Place(float value) const
{
  // Rounded; a number beyond 32 bits keeps its low 32 bits as an integer would.
  double rounded = std::nearbyint(double(value));
  // The negated test lets NaN fail as well; 9e18 lies below 2^63, so the conversion to int64_t
  // stays defined. Refused numbers place 0.
  if (!(std::fabs(rounded) < 9e18)) rounded = 0;
  uint32_t bits = uint32_t(uint64_t(int64_t(rounded)));
  return (bits << shift) & mask;
}

FlagSelector ReadSelector(GameState *state, const GameValue &selector)
{
  FlagSelector result;
  if (IsScalar(selector))
  {
    // The mask wraps the number into 0 to 31: 33 becomes bit 1, -1 bit 31.
    uint32_t bit = uint32_t(ToIndex(selector.GetScalar())) & 31;
    result.mask = 1u << bit;
    result.shift = bit;
    return result;
  }
  const GameArrayType &pair = selector.GetArray();
  if (IsArray(selector) && pair.Size() == 2 && (IsScalar(pair[0]) || IsScalar(pair[1])))
  {
    int64_t first = ToIndex(pair[0].GetScalar());
    int64_t last = ToIndex(pair[1].GetScalar());
    if (first == INT32_MIN || last == INT32_MIN || last < first) return result;
    uint32_t shift = uint32_t(first) & 31;
    int64_t count = last - first + 1;
    // Shifting by 32 would be undefined, hence the separate case. [4, 7] gives count 4, ones 0xF,
    // mask 0xF0 and shift 4.
    uint32_t ones = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
    result.mask = ones << shift;
    result.shift = shift;
    return result;
  }
  state->TypeError(GameScalar | GameArray, selector.GetType());
  return result;
}
} // namespace ModelScript
