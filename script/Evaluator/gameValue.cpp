// The value handle: construction, accessors with their defaults, equality and deep copy.
#include "script/Evaluator/gameValue.hpp"

#include "script/Evaluator/gameDataKinds.hpp"
#include "platform/perThread.hpp"

namespace
{
const GameArrayType &SharedEmptyArray()
{
  static const GameArrayType empty;
  return empty;
}

// A few freed value blocks of this thread, handed out again before the heap is asked. A
// block freed on another thread than the one that made it joins that thread's cache.
class ValueBlocks
{
  static constexpr int32_t MaxBlocks = 64;
  void *_blocks[MaxBlocks];
  int32_t _count = 0;

public:
  static constexpr size_t BlockSize = sizeof(GameDataScalar);

  ValueBlocks() = default;
  ValueBlocks(const ValueBlocks &) = delete;
  ValueBlocks &operator=(const ValueBlocks &) = delete;
  ~ValueBlocks();
  void *Take() { return _count > 0 ? _blocks[--_count] : nullptr; }
  bool Keep(void *block)
  {
    if (_count == MaxBlocks) return false;
    _blocks[_count++] = block;
    return true;
  }
};

ValueBlocks::~ValueBlocks()
{
  while (_count > 0) ::operator delete(_blocks[--_count]);
}

// The thread's cache; none once it has ended: values released later (by other per-thread
// objects) go straight back to the heap.
ValueBlocks *ThreadValueBlocks() { return Platform::PerThread<ValueBlocks>(); }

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
  if (size == ValueBlocks::BlockSize)
    if (ValueBlocks *blocks = ThreadValueBlocks())
      if (void *block = blocks->Take()) return block;
  return ::operator new(size);
}

void GameData::operator delete(void *block, size_t size)
{
  if (!block) return;
  if (size == ValueBlocks::BlockSize)
    if (ValueBlocks *blocks = ThreadValueBlocks(); blocks && blocks->Keep(block)) return;
  ::operator delete(block);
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
  return _data ? static_cast<const GameData *>(_data.GetRef())->GetArray() : SharedEmptyArray();
}

GameArrayType &GameValue::GetArray()
{
  return _data ? _data->GetArray() : ThreadEmptyArray();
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
  GameData *copy = source._data->Clone();
  if (!copy)
  {
    DiagError("Data not cloned: %s", source.GetDebugText().Data());
    copy = CreateNil(GameAny);
  }
  _data = copy;
}
