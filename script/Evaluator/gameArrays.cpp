// The array and string built-ins: select, set, resize, count, forEach, in, find, and
// "+" and "-" on strings and arrays.
#include "base/Debugging/diag.hpp"
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Whether the element equals the value, as GameValue::IsEqualTo answers, without its
// virtual calls where both are numbers or both texts (the searches of arrays).
bool SameValue(const GameValue &item, const GameValue &value)
{
  const GameData *a = item.GetData();
  const GameData *b = value.GetData();
  if (a && b && a->GetKind() == b->GetKind())
  {
    if (a->GetKind() == GameKindScalar)
      return static_cast<const GameDataScalar *>(a)->Value() == static_cast<const GameDataScalar *>(b)->Value();
    if (a->GetKind() == GameKindString)
      return static_cast<const GameDataString *>(a)->Value() == static_cast<const GameDataString *>(b)->Value();
  }
  return item.IsEqualTo(value);
}

int64_t ToIndex(float value)
{
  return ArrayIndexOf(value);
}

// The element at the index; an index equal to the count gives an empty handle without
// an error, one outside gives an empty handle and error DIV_ZERO.
GameValue ElementAt(GameState *state, const GameArrayType &array, int64_t index)
{
  if (index < 0 || index > array.Size())
  {
    state->SetError(EvalDivZero);
    return GameValue();
  }
  if (index == array.Size()) return GameValue();
  return array[int32_t(index)];
}

// Whether the value is the array or holds it at any depth. Arrays never hold
// themselves (a store that would make them is refused here), but they may share
// elements, so each array is looked into once; the walk keeps its own stack.
bool HoldsArray(const GameValue &value, const GameData *array)
{
  if (value.GetType() != GameArray) return false;
  std::vector<const GameData *> pending{value.GetData()};
  std::unordered_set<const GameData *> seen;
  while (!pending.empty())
  {
    const GameData *data = pending.back();
    pending.pop_back();
    if (!data || data->GetType() != GameArray || !seen.insert(data).second) continue;
    if (data == array) return true;
    const GameArrayType &elements = data->GetArray();
    for (int32_t i = 0; i < elements.Size(); ++i) pending.push_back(elements[i].GetData());
  }
  return false;
}

// Sets the count of the array to count: its new slots count against the values' budget
// first, and they come alive in steps between which the run's Cancel is heard. False
// when the budget (with the error set) or the Cancel ends the run.
bool GrowArray(GameState *state, GameData &arrayData, int32_t count)
{
  GameArrayType &array = arrayData.GetArray();
  // An array's kind tag names its class (final); only another module's kind needs asking.
  auto *counted = arrayData.GetKind() == GameKindArray ? static_cast<GameDataArray *>(&arrayData)
                  : arrayData.GetKind() == GameKindOther ? dynamic_cast<GameDataArray *>(&arrayData)
                                                         : nullptr;
  if (count > array.Size())
  {
    if (array.MaxSize() < count)
    {
      // An array filled one `set` past its end at a time grows by half its room, so that
      // it is not copied whole at every element; where the budget has no room for the
      // spare slots, it takes exactly what it needs.
      int32_t room = array.MaxSize();
      int32_t spacious = int32_t(std::min<int64_t>(int64_t(room) + std::max(room / 2, 16), MaxArrayElements));
      int32_t target = std::max(count, spacious);
      if (target > count && !ValueMemory::Fits(int64_t(target - room) * int64_t(sizeof(GameValue)))) target = count;
      if (target == count && !state->ValuesFit(int64_t(count - room) * int64_t(sizeof(GameValue)))) return false;
      array.Realloc(target);
    }
    if (counted) counted->CountSlots();
    constexpr int32_t Step = 1 << 16;
    for (int32_t n = array.Size(); n < count;)
    {
      n = std::min(count, n + Step);
      array.Resize(n);
      // The next statement's check ends the run.
      if (n < count && state->AbortRequested()) return false;
    }
    return true;
  }
  array.Resize(count);
  if (counted) counted->CountSlots();
  return true;
}

// A new empty array of the state's array type.
GameValue NewArray(GameState *state)
{
  return state->CreateGameValue(GameArray);
}

// The shared loop of the binary count and forEach: one scope and context for the whole
// run, `_x` bound read-only to each element in turn. Counts the elements for which the
// code is true (count) or only runs it (forEach); false when the loop was stopped.
bool RunPerElement(GameState *state, const GameValue &code, const GameValue &array, bool counting, int32_t &count)
{
  count = 0;
  if (!HasStatement(code)) return true;
  CodeScope loop(state);
  if (!loop.Entered()) return false;
  static const RString elementName("_x");
  static const uint32_t elementHash = HashName(elementName);
  const GameArrayType &elements = array.GetArray();
  for (int32_t i = 0; i < elements.Size(); ++i)
  {
    // A copy: the code may change the array the element lives in.
    GameValue element = elements[i];
    loop.Scope().VarDeclareSet(elementName, elementHash, element, true);
    if (counting)
    {
      if (state->EvaluateCodeBool(code)) ++count;
    }
    else
    {
      state->ExecuteCode(code);
    }
    // A debugger's stop alone ends the walk early too; the elements left would each have
    // had their code stopped before its first statement and counted false, so the count so
    // far stands. An error or the leave flag gives no count.
    if (loop.MustStop()) return state->GetContext()->_error == EvalOK && !loop.Scope().GetLeave();
  }
  return true;
}
} // namespace

namespace CoreOperators
{
GameValue Select(GameState *state, const GameValue &left, const GameValue &right)
{
  int64_t index = right.GetType() == GameBool ? (right.GetBool() ? 1 : 0) : ToIndex(right.GetScalar());
  return ElementAt(state, left.GetArray(), index);
}

GameValue Set(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &pair = right.GetArray();
  if (pair.Size() != 2)
  {
    std::string count = std::to_string(pair.Size());
    state->SetError(EvalDim, count.c_str(), "2");
    return GameValue();
  }
  const GameValue &index = pair[0];
  GameType indexType = index.GetType();
  SetElement(state, *left.GetData(), indexType, indexType == GameScalar ? index.GetScalar() : 0, pair[1]);
  return GameValue();
}

void SetElement(GameState *state, GameData &left, GameType indexType, float indexNumber, GameValue value)
{
  if (indexType != GameScalar)
  {
    state->TypeError(GameScalar, indexType);
    return;
  }
  int64_t index = ToIndex(indexNumber);
  if (index < 0 || index >= MaxArrayElements)
  {
    state->SetError(EvalDivZero);
    return;
  }
  if (left.IsReadOnly())
  {
    state->SetError(EvalBadVar);
    return;
  }
  // The value is held before the array grows: it may be an element of the array.
  GameArrayType &array = left.GetArray();
  if (array.Size() <= index && !GrowArray(state, left, int32_t(index + 1))) return;
  // Only an array (or a value of a kind that may call itself one) can hold the array.
  const GameData *stored = value.GetData();
  bool mayHold = stored && (stored->GetKind() < GameKindNothing || stored->GetKind() == GameKindArray);
  if (mayHold && HoldsArray(value, &left))
  {
    DiagError("%s(%d) : %s", __FILE__, __LINE__, "Recursive array");
    state->SetError(EvalDim);
    return;
  }
  array[int32_t(index)] = std::move(value);
}

GameValue Resize(GameState *state, const GameValue &left, const GameValue &right)
{
  int64_t count = ToIndex(right.GetScalar());
  // A negative or impossible count is refused as a bad index is.
  if (count < 0 || count > MaxArrayElements)
  {
    state->SetError(EvalDivZero);
    return GameValue();
  }
  if (left.IsReadOnly())
  {
    state->SetError(EvalBadVar);
    return GameValue();
  }
  GrowArray(state, *left.GetData(), int32_t(count));
  return GameValue();
}

GameValue Count(GameState *, const GameValue &argument)
{
  return GameValue(float(argument.GetArray().Size()));
}

GameValue CountIf(GameState *state, const GameValue &left, const GameValue &right)
{
  int32_t count = 0;
  if (!RunPerElement(state, left, right, true, count)) return GameValue();
  return GameValue(float(count));
}

GameValue ForEach(GameState *state, const GameValue &left, const GameValue &right)
{
  int32_t count = 0;
  RunPerElement(state, left, right, false, count);
  return GameValue();
}

GameValue In(GameState *, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = right.GetArray();
  for (int32_t i = 0; i < array.Size(); ++i)
    if (SameValue(array[i], left)) return GameValue(true);
  return GameValue(false);
}

bool SameElement(const GameValue &item, const GameValue &value)
{
  return SameValue(item, value);
}

GameValue Find(GameState *, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = left.GetArray();
  for (int32_t i = 0; i < array.Size(); ++i)
    if (SameValue(array[i], right)) return GameValue(float(i));
  return GameValue(-1.0f);
}

GameValue StringAdd(GameState *state, const GameValue &left, const GameValue &right)
{
  RString a = left.GetString();
  RString b = right.GetString();
  // Each text measured once, and copied once.
  int32_t lengthA = a.GetLength();
  int32_t lengthB = b.GetLength();
  if (int64_t(lengthA) + lengthB > MaxStringLength)
  {
    state->SetError(EvalForeign, "String too long");
    return GameValue();
  }
  if (!state->ValuesFit(int64_t(lengthA) + lengthB + 1)) return GameValue();
  RString sum;
  if (char *to = sum.CreateBuffer(lengthA + lengthB))
  {
    std::memcpy(to, a.Data(), size_t(lengthA));
    std::memcpy(to + lengthA, b.Data(), size_t(lengthB));
  }
  return GameValue(sum);
}

GameValue ArrayAdd(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &a = left.GetArray();
  const GameArrayType &b = right.GetArray();
  if (int64_t(a.Size()) + b.Size() > MaxArrayElements)
  {
    state->SetError(EvalDivZero);
    return GameValue();
  }
  if (!state->ValuesFit(int64_t(a.Size() + b.Size()) * int64_t(sizeof(GameValue)))) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &sum = result.GetArray();
  sum.Realloc(a.Size() + b.Size());
  for (int32_t i = 0; i < a.Size(); ++i) sum.Add(a[i]);
  for (int32_t i = 0; i < b.Size(); ++i) sum.Add(b[i]);
  if (auto *counted = dynamic_cast<GameDataArray *>(result.GetData())) counted->CountSlots();
  return result;
}

GameValue ArraySubtract(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &a = left.GetArray();
  const GameArrayType &b = right.GetArray();
  GameValue result = NewArray(state);
  GameArrayType &rest = result.GetArray();
  for (int32_t i = 0; i < a.Size(); ++i)
  {
    // Each element is compared with all of the other array: long arrays take a while.
    if ((i & 1023) == 1023 && state->AbortRequested()) return GameValue();
    bool removed = false;
    for (int32_t j = 0; j < b.Size() && !removed; ++j) removed = SameValue(a[i], b[j]);
    if (!removed) rest.Add(a[i]);
  }
  return result;
}
} // namespace CoreOperators
