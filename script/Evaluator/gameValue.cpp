// The value handle: construction, accessors with their defaults, equality and deep copy.
#include "script/Evaluator/gameValue.hpp"

#include "script/Evaluator/gameState.hpp"

#include <algorithm>

#include "script/Evaluator/gameDataKinds.hpp"
#include "platform/perThread.hpp"
#include "script/Evaluator/valuePool.hpp"

namespace
{
// One constant empty array, built on first use, lets const reads return a reference without
// allocating when there is no array to show.
const GameArrayType &SharedEmptyArray()
{
  static const GameArrayType empty;
  return empty;
}

// Successive calls on one thread return the same object, so a reference kept from an earlier call
// is emptied by the next one.
GameArrayType &ThreadEmptyArray()
{
  GameArrayType *empty = Platform::PerThread<GameArrayType>();
  // Only late in a thread's exit, after its own array has gone: rare enough to leak.
  if (!empty) empty = new GameArrayType;
  empty->Clear();
  return *empty;
}
} // namespace

void *GameData::operator new(size_t size)
{
  return AllocateValueBlock(size);
}

void GameData::operator delete(void *block, size_t size)
{
  FreeValueBlock(block, size);
}

const GameArrayType &GameData::GetArray() const
{
  return SharedEmptyArray();
}

GameArrayType &GameData::GetArray()
{
  return ThreadEmptyArray();
}

GameData *CreateNil(GameType type)
{
  return new GameDataNil(type);
}

GameValue::GameValue(float value) : _data(new GameDataScalar(value)) {}
GameValue::GameValue(bool value) : _data(new GameDataBool(value)) {}
GameValue::GameValue(const RString &value) : _data(new GameDataString(value)) {}
GameValue::GameValue(const char *value) : _data(new GameDataString(RString(value))) {}
GameValue::GameValue(const GameArrayType &value) : _data(new GameDataArray(value)) {}

GameValue &GameValue::operator=(float value)
{
  _data = new GameDataScalar(value);
  return *this;
}

GameValue &GameValue::operator=(const RString &value)
{
  _data = new GameDataString(value);
  return *this;
}

GameValue &GameValue::operator=(const char *value)
{
  _data = new GameDataString(RString(value));
  return *this;
}

GameValue &GameValue::operator=(const GameArrayType &value)
{
  // The new array takes its handles before the old value (which may hold the source)
  // is released.
  _data = new GameDataArray(value);
  return *this;
}

const GameArrayType &GameValue::GetArray() const
{
  // The cast selects the const overload; through the plain pointer the mutable one would run, and
  // a non-array value would then clear and return the thread's scratch array.
  return _data ? static_cast<const GameData *>(_data.GetRef())->GetArray() : SharedEmptyArray();
}

GameArrayType &GameValue::GetArray()
{
  return _data ? _data->GetArray() : ThreadEmptyArray();
}

namespace
{
thread_local int64_t GValueTextLimit = int64_t(1) << 28;
thread_local bool GValueTextCut = false;
thread_local const GameState *GValueTextState = nullptr;
} // namespace

// Scopes nest as a stack and must end in reverse order, since each restores what it found. An
// inner scope can only tighten the limit: asking for 4096 inside a scope of 1024 leaves 1024.
ValueTextLimit::ValueTextLimit(int64_t limit, const GameState *state)
    : _outerLimit(GValueTextLimit), _outerCut(GValueTextCut), _outerState(GValueTextState)
{
  GValueTextLimit = std::min(limit, _outerLimit);
  // Starting from false makes Cut answer for this scope alone; the outer flag waits in _outerCut.
  GValueTextCut = false;
  // Without a state of its own, the scope goes on listening to the outer one's stop request.
  if (state) GValueTextState = state;
}

ValueTextLimit::~ValueTextLimit()
{
  GValueTextLimit = _outerLimit;
  // A cut inside also counts for the enclosing scope, whose text may contain the shortened one.
  GValueTextCut = _outerCut || GValueTextCut;
  GValueTextState = _outerState;
}

bool ValueTextLimit::StopRequested()
{
  return GValueTextState && GValueTextState->AbortRequested();
}

bool ValueTextLimit::Cut() const
{
  return GValueTextCut;
}

int64_t ValueTextLimit::Current()
{
  return GValueTextLimit;
}

void ValueTextLimit::MarkCut()
{
  GValueTextCut = true;
}

RString GameValue::GetText() const
{
  return _data ? _data->GetText() : RString("<null>");
}

RString GameValue::GetDebugText() const
{
  if (!_data) return RString("<null>");
  return RString(_data->GetTypeName(), " ") + _data->GetText();
}

bool GameValue::IsEqualTo(const GameValue &other) const
{
  if (IsNil() || other.IsNil()) return false;
  // The kinds' comparison relies on equal types, so this test must come first. The number 1 (type
  // 0x1) and true (type 0x4) are therefore unequal, with no conversion tried.
  if (_data->GetType() != other._data->GetType()) return false;
  return _data->IsEqualTo(other._data.GetRef());
}

void GameValue::Duplicate(const GameValue &source)
{
  if (source.IsNull())
  {
    Free();
    return;
  }
  // A number, the most common copy, without the call through the kind's table.
  if (source._data->GetKind() == GameKindScalar)
  {
    // The number is read into the new object before the old data is released, so the source may be
    // this very handle.
    _data = new GameDataScalar(static_cast<const GameDataScalar *>(source._data.GetRef())->Value());
    return;
  }
  GameData *copy = source._data->Clone();
  if (!copy)
  {
    // An array past the values' budget lands here too: its text could be huge.
    ValueTextLimit shortText(1024);
    DiagError("Data not cloned: %s", source.GetDebugText().Data());
    copy = CreateNil(GameAny);
  }
  _data = copy;
}

bool GameValue::Duplicate(const GameValue &source, GameState *state)
{
  // The cast also gives null for an empty source, which the plain Duplicate then handles by
  // freeing this handle.
  const auto *array = dynamic_cast<const GameDataArray *>(source.GetData());
  if (!array)
  {
    Duplicate(source);
    return true;
  }
  // The former value is dropped even when the copy stops and null is stored.
  _data = array->CloneWithin(state);
  return !_data.IsNull();
}
