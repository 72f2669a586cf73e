// Text forms, equality, copies and release of the built-in value kinds.
#include "script/Evaluator/gameDataKinds.hpp"

#include "base/Strings/numberText.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// While an array is being released on this thread, the arrays it frees hand their
// elements here instead of releasing them, and the first array releases them one by one:
// however deep the nesting, the stack holds one array release at a time.
thread_local GameArrayType *GReleaseQueue = nullptr;

// Text forms of arrays reached through other kinds (a switch on an array) start a walk
// of their own; past this many nested walks an array is written "...".
constexpr int32_t MaxTextWalks = 64;
thread_local int32_t GTextWalks = 0;

// The kind's tag names the class: no cast by type information at every element.
const GameDataArray *AsArray(const GameValue &value)
{
  const GameData *data = value.GetData();
  return data && data->GetKind() == GameKindArray ? static_cast<const GameDataArray *>(data) : nullptr;
}

// The arrays a walk is inside, from the outermost inwards, each with what the walk keeps
// for it. An array found again on its own path contains itself. Short paths are searched
// by a scan (a walk of arrays that share their halves goes up and down the same few dozen
// levels millions of times); past that an index keeps the search constant.
template <class Frame>
class ArrayPath
{
  static constexpr size_t ScanLimit = 64;
  std::vector<Frame> _frames;
  std::unordered_map<const GameDataArray *, size_t> _index;

public:
  bool IsEmpty() const { return _frames.empty(); }
  Frame &Top() { return _frames.back(); }
  void Push(const Frame &frame)
  {
    _frames.push_back(frame);
    if (_frames.size() == ScanLimit)
      for (size_t i = 0; i < _frames.size(); ++i) _index.emplace(_frames[i].array, i);
    else if (_frames.size() > ScanLimit)
      _index.emplace(frame.array, _frames.size() - 1);
  }
  void Pop()
  {
    if (_frames.size() >= ScanLimit)
    {
      _index.erase(_frames.back().array);
      if (_frames.size() == ScanLimit) _index.clear();
    }
    _frames.pop_back();
  }
  // The frame of the array when the walk is inside it; null otherwise.
  Frame *Find(const GameDataArray *array)
  {
    if (_frames.size() >= ScanLimit)
    {
      auto found = _index.find(array);
      return found == _index.end() ? nullptr : &_frames[found->second];
    }
    for (Frame &frame : _frames)
      if (frame.array == array) return &frame;
    return nullptr;
  }
};
} // namespace

RString GameDataNil::GetText() const
{
  if (_type == 0xFFFFFFFF) return RString("all");
  static constexpr struct
  {
    GameType bit;
    const char *word;
  } Words[] = {{GameScalar, "scalar"}, {GameBool, "bool"}, {GameArray, "array"}, {GameString, "string"}, {GameNothing, "nothing"}};
  std::string text;
  GameType rest = _type;
  while (rest != 0)
  {
    if (!text.empty()) text += ' ';
    const char *word = nullptr;
    for (const auto &entry : Words)
    {
      if (rest & entry.bit)
      {
        word = entry.word;
        rest &= ~entry.bit;
        break;
      }
    }
    if (!word)
    {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%x", unsigned(_type));
      text += hex;
      break;
    }
    text += word;
  }
  return RString(text.c_str());
}

RString GameDataScalar::GetText() const
{
  return FormatGeneral(double(_value));
}

static_assert(sizeof(void *) != 8 || sizeof(GameDataString) == 48, "a text value stays a block of 48 bytes");

namespace
{
// The bytes a text's block holds, counted for each value that holds the text.
int64_t TextBytes(const RString &text)
{
  const CompactBuffer *block = text.GetRef();
  return block ? block->Size() : 0;
}
} // namespace

GameDataString::GameDataString(const RString &value) : GameData(GameKindString), _value(value)
{
  ValueMemory::Charge(TextBytes(_value));
}

GameDataString::GameDataString(const GameDataString &source)
    : GameData(source), _length(source._length), _value(source._value), _compiled(source._compiled)
{
  ValueMemory::Charge(TextBytes(_value));
  if (_compiled) _compiled->AddRef();
}

GameDataString::~GameDataString()
{
  ValueMemory::Charge(-TextBytes(_value));
  if (_compiled) _compiled->Release();
}

void GameDataString::SetValue(const RString &value)
{
  if (value.GetRef() != _value.GetRef()) KeepCompiled(nullptr);
  ValueMemory::Charge(TextBytes(value) - TextBytes(_value));
  _value = value;
  _length = -1;
}

void GameDataString::BecomeCopyOf(const GameDataString &source)
{
  ValueMemory::Charge(TextBytes(source._value) - TextBytes(_value));
  _value = source._value;
  _length = source._length;
  if (source._compiled != _compiled) KeepCompiled(source._compiled);
}

bool GameDataString::AppendInPlace(const char *text, int32_t length, int32_t limit)
{
  CompactBuffer *block = _value.GetRef();
  if (_compiled || (block && block->GetRefCount() != 1)) return false;
  if (_length < 0) _length = _value.GetLength();
  if (int64_t(_length) + length > limit) return false;
  if (length <= 0) return true;
  int32_t total = _length + length;
  if (!block || total >= block->Size())
  {
    // Room for half as much again: the text is copied once per growth, not per append.
    int64_t wanted = int64_t(total) + total / 2;
    int32_t room = wanted < 0x7FFFFFF0 ? int32_t(wanted) : total;
    // Past the values' budget the plain sum reports the error.
    if (!ValueMemory::Fits(int64_t(room) + 1)) return false;
    ValueMemory::Charge(int64_t(room) + 1 - TextBytes(_value));
    RString grown;
    char *to = grown.CreateBuffer(room);
    std::memcpy(to, _value.Data(), size_t(_length));
    _value = std::move(grown);
    block = _value.GetRef();
  }
  char *to = block->Data();
  std::memcpy(to + _length, text, size_t(length));
  to[total] = 0;
  _length = total;
  return true;
}

void GameDataString::KeepCompiled(CompiledCode *code) const
{
  if (code) code->AddRef();
  CompiledCode *old = _compiled;
  _compiled = code;
  if (old) old->Release();
}

RString GameDataString::GetText() const
{
  int64_t limit = ValueTextLimit::Current();
  if (int64_t(_value.GetLength()) + 2 > limit)
  {
    ValueTextLimit::MarkCut();
    std::string text = "\"";
    text.append(_value.Data(), size_t(std::max<int64_t>(limit - 1, 0)));
    text.resize(size_t(std::max<int64_t>(limit, 0)));
    return RString(text.data(), int32_t(text.size()));
  }
  std::string text;
  text.reserve(size_t(_value.GetLength()) + 2);
  text += '"';
  text += _value.Data();
  text += '"';
  return RString(text.c_str());
}

namespace
{
// Whether releasing the value can release no further value: a number, a Boolean or a text.
bool IsLeaf(const GameValue &value)
{
  GameData *data = value.GetData();
  if (!data) return true;
  GameType type = data->GetType();
  return type == GameScalar || type == GameBool || type == GameString;
}
} // namespace

void GameDataArray::CountSlots()
{
  int32_t slots = _value.MaxSize();
  ValueMemory::Charge(int64_t(slots - _countedSlots) * int64_t(sizeof(GameValue)));
  _countedSlots = slots;
}

GameDataArray::~GameDataArray()
{
  ValueMemory::Charge(-int64_t(_countedSlots) * int64_t(sizeof(GameValue)));
  // An array of leaves, the common case, nests nothing: its elements go at once.
  bool leaves = true;
  for (const GameValue &item : _value)
    if (!(leaves = IsLeaf(item))) break;
  if (leaves) return;
  if (GReleaseQueue)
  {
    for (GameValue &item : _value) GReleaseQueue->Add(std::move(item));
    _value.Clear();
    return;
  }
  GameArrayType queue;
  GReleaseQueue = &queue;
  for (GameValue &item : _value) queue.Add(std::move(item));
  _value.Clear();
  while (queue.Size() > 0)
  {
    GameValue last = std::move(queue[queue.Size() - 1]);
    queue.Resize(queue.Size() - 1);
    last.Free();
  }
  GReleaseQueue = nullptr;
}

namespace
{
// A sub-array whose text is at least this long and that is held in more than one place
// is remembered by the walk that writes it, and its text is taken again where it comes
// again.
constexpr size_t RememberedText = 64;

// Counts the bytes a text would take, up to one past the limit. The texts of the other
// kinds are kept for the writer: an array reached through another kind starts a walk of
// its own, which must not run twice at every level.
class TextCounter
{
  size_t _size = 0;
  size_t _end;

public:
  std::vector<RString> _pieces;

  explicit TextCounter(size_t limit) : _end(limit + 1) {}
  RString Piece(const GameValue &item)
  {
    _pieces.push_back(item.GetText());
    return _pieces.back();
  }
  size_t Size() const { return _size; }
  size_t Room() const { return _end - _size; }
  void Put(char)
  {
    if (_size < _end) ++_size;
  }
  void Put(const char *, size_t length) { _size += std::min(length, Room()); }
  // The bytes from start, written before.
  void Repeat(size_t, size_t length) { Put(nullptr, length); }
};

// Writes the text into a block counted before, never past its end.
class TextWriter
{
  char *_data;
  size_t _size = 0;
  size_t _end;

public:
  const std::vector<RString> *_pieces = nullptr;
  size_t _nextPiece = 0;

  TextWriter(char *data, size_t end) : _data(data), _end(end) {}
  RString Piece(const GameValue &item)
  {
    if (_pieces && _nextPiece < _pieces->size()) return (*_pieces)[_nextPiece++];
    return item.GetText();
  }
  size_t Size() const { return _size; }
  size_t Room() const { return _end - _size; }
  void Put(char c)
  {
    if (_size < _end) _data[_size++] = c;
  }
  void Put(const char *text, size_t length)
  {
    length = std::min(length, Room());
    std::memcpy(_data + _size, text, length);
    _size += length;
  }
  void Repeat(size_t start, size_t length) { Put(_data + start, std::min(length, _size - start)); }
};

// The text of the array into the sink, stopped once it passes the limit or the run is
// asked to stop; false then. Arrays that share their halves double their text with each
// level: the text of a shared sub-array, once written, is taken again where the
// sub-array comes again, so the walk costs what it writes. Only a text without "..." is
// taken: such a sub-array holds no array that holds it, so its text is the same wherever
// it stands. At most one entry per RememberedText bytes written.
template <class Sink>
bool WriteArrayText(const GameDataArray *root, Sink &sink, size_t limit)
{
  struct Frame
  {
    const GameDataArray *array;
    int32_t next;
    // Where the array's text begins, and whether a "..." was written inside it.
    size_t start;
    bool cycle;
  };
  ArrayPath<Frame> path;
  path.Push({root, 0, 0, false});
  sink.Put('[');
  std::unordered_map<const GameDataArray *, std::pair<size_t, size_t>> written;
  uint32_t steps = 0;
  while (!path.IsEmpty())
  {
    // Full with more to come: the text passes the limit (the counter ends one past it, the
    // writer's block at it).
    if (sink.Room() == 0 || ((++steps & 0xFFFF) == 0 && ValueTextLimit::StopRequested())) return false;
    Frame &frame = path.Top();
    const GameArrayType &items = frame.array->GetArray();
    if (frame.next >= items.Size())
    {
      sink.Put(']');
      Frame done = frame;
      path.Pop();
      if (done.cycle)
      {
        if (!path.IsEmpty()) path.Top().cycle = true;
      }
      else if (sink.Size() - done.start >= RememberedText && done.array->GetRefCount() > 1)
      {
        written.emplace(done.array, std::make_pair(done.start, sink.Size() - done.start));
      }
      continue;
    }
    if (frame.next > 0) sink.Put(',');
    const GameValue &item = items[frame.next++];
    const GameData *data = item.GetData();
    const GameDataArray *inner = AsArray(item);
    if (!inner)
    {
      if (data && data->GetKind() == GameKindScalar)
      {
        char number[32];
        int32_t length = FormatGeneral(double(static_cast<const GameDataScalar *>(data)->Value()), number);
        sink.Put(number, size_t(length));
      }
      else if (data && data->GetKind() == GameKindString)
      {
        // Only as much of a long text as there is room for is looked at.
        const char *value = static_cast<const GameDataString *>(data)->Value().Data();
        sink.Put('"');
        sink.Put(value, strnlen(value, sink.Room()));
        sink.Put('"');
      }
      else
      {
        RString piece = sink.Piece(item);
        sink.Put(piece.Data(), size_t(piece.GetLength()));
      }
    }
    else if (path.Find(inner))
    {
      // The array contains itself here; writing it out would never end.
      sink.Put("...", 3);
      frame.cycle = true;
    }
    else if (auto found = written.find(inner); found != written.end())
    {
      sink.Repeat(found->second.first, found->second.second);
    }
    else
    {
      size_t start = sink.Size();
      sink.Put('[');
      path.Push({inner, 0, start, false});
    }
  }
  return sink.Size() <= limit;
}
} // namespace

int64_t GameDataArray::TextLength() const
{
  if (GTextWalks >= MaxTextWalks) return 3;
  ++GTextWalks;
  const size_t limit = size_t(std::max<int64_t>(ValueTextLimit::Current(), 0));
  TextCounter counter(limit);
  WriteArrayText(this, counter, limit);
  --GTextWalks;
  return int64_t(counter.Size());
}

RString GameDataArray::GetText() const
{
  return MakeText(false);
}

RString GameDataArray::GetWholeText() const
{
  return MakeText(true);
}

RString GameDataArray::MakeText(bool wholeOnly) const
{
  if (GTextWalks >= MaxTextWalks) return RString("...");
  ++GTextWalks;
  const size_t limit = size_t(std::max<int64_t>(ValueTextLimit::Current(), 0));
  // Measured first, so that the text is written once into a block of its own size.
  TextCounter counter(limit);
  bool whole = WriteArrayText(this, counter, limit);
  if (!whole && wholeOnly)
  {
    --GTextWalks;
    ValueTextLimit::MarkCut();
    return RString();
  }
  RString text;
  size_t length = std::min(counter.Size(), limit);
  if (char *data = text.CreateBuffer(int32_t(length)))
  {
    TextWriter writer(data, length);
    writer._pieces = &counter._pieces;
    // A text that stops here was stopped by the run, after the count.
    whole = WriteArrayText(this, writer, limit) && whole;
    data[writer.Size()] = 0;
  }
  --GTextWalks;
  if (!whole) ValueTextLimit::MarkCut();
  return text;
}

GameData *GameDataArray::Clone() const
{
  return CloneWithin(nullptr);
}

namespace
{
// What a copy of the element will hold at most: its block and, for a text, the text's
// bytes (each holder of a text counts them).
int64_t CopyBytes(const GameValue &item)
{
  constexpr int64_t Block = int64_t(ValuePool::ClassSizes[ValuePool::ClassCount - 1]);
  const GameData *data = item.GetData();
  if (!data) return 0;
  if (data->GetKind() == GameKindString)
    return Block + TextBytes(static_cast<const GameDataString *>(data)->Value());
  return Block;
}
} // namespace

GameDataArray *GameDataArray::CloneWithin(GameState *state) const
{
  struct Frame
  {
    const GameDataArray *array;
    GameDataArray *copy;
    int32_t next;
  };
  // Asked before each piece is made, so the copy never takes the values past the budget.
  auto fits = [state](int64_t bytes) { return state ? state->ValuesFit(bytes) : ValueMemory::Fits(bytes); };
  auto bytesOf = [](const GameDataArray *array) {
    return int64_t(sizeof(GameDataArray)) + int64_t(array->_value.Size()) * int64_t(sizeof(GameValue));
  };
  if (!fits(bytesOf(this))) return nullptr;
  GameDataArray *root = new GameDataArray;
  // A copy that stops is released whole (its holder is the only one).
  auto abandon = [root]() -> GameDataArray * {
    GameValue drop(root);
    return nullptr;
  };
  // An array met again inside itself gets the copy made for it on the path, so the copy
  // of a self-containing array contains itself in the same place.
  ArrayPath<Frame> path;
  path.Push({this, root, 0});
  uint32_t steps = 0;
  while (!path.IsEmpty())
  {
    if ((++steps & 0xFFF) == 0 && state && state->AbortRequested()) return abandon();
    Frame &frame = path.Top();
    const GameArrayType &items = frame.array->_value;
    if (frame.next >= items.Size())
    {
      path.Pop();
      continue;
    }
    GameArrayType &into = frame.copy->_value;
    if (into.MaxSize() < items.Size())
    {
      into.Realloc(items.Size());
      frame.copy->CountSlots();
    }
    const GameValue &item = items[frame.next++];
    const GameDataArray *inner = AsArray(item);
    if (!inner)
    {
      if (!fits(CopyBytes(item))) return abandon();
      GameValue element;
      element.Duplicate(item);
      into.Add(std::move(element));
    }
    else if (const Frame *found = path.Find(inner))
    {
      into.Add(GameValue(found->copy));
    }
    else
    {
      if (!fits(bytesOf(inner))) return abandon();
      GameDataArray *innerCopy = new GameDataArray;
      into.Add(GameValue(innerCopy));
      path.Push({inner, innerCopy, 0});
    }
  }
  return root;
}

bool GameDataWhile::IsEqualTo(const GameData *other) const
{
  const GameDataWhile *that = dynamic_cast<const GameDataWhile *>(other);
  if (!that) return false;
  const GameData *mine = _code.GetData();
  const GameData *theirs = that->_code.GetData();
  if (mine == theirs) return true;
  if (!mine || !theirs || mine->GetType() != theirs->GetType()) return false;
  return mine->IsEqualTo(theirs);
}

GameData *GameDataException::Clone() const
{
  GameDataException *copy = new GameDataException;
  copy->_scopeId = _scopeId;
  copy->_raised = _raised;
  copy->_tryCode = _tryCode;
  return copy;
}
