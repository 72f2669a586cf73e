// Text forms, equality, copies and release of the built-in value kinds.
#include "script/Evaluator/gameDataKinds.hpp"

#include "base/Strings/numberText.hpp"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

const GameDataArray *AsArray(const GameValue &value)
{
  return dynamic_cast<const GameDataArray *>(value.GetData());
}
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

RString GameDataString::GetText() const
{
  std::string text;
  text.reserve(size_t(_value.GetLength()) + 2);
  text += '"';
  text += _value.Data();
  text += '"';
  return RString(text.c_str());
}

GameDataArray::~GameDataArray()
{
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

RString GameDataArray::GetText() const
{
  if (GTextWalks >= MaxTextWalks) return RString("...");
  ++GTextWalks;
  struct Frame
  {
    const GameDataArray *array;
    int32_t next;
  };
  std::vector<Frame> path{{this, 0}};
  std::unordered_set<const GameDataArray *> onPath{this};
  std::string text = "[";
  while (!path.empty())
  {
    Frame &frame = path.back();
    const GameArrayType &items = frame.array->_value;
    if (frame.next >= items.Size())
    {
      text += ']';
      onPath.erase(frame.array);
      path.pop_back();
      continue;
    }
    if (frame.next > 0) text += ',';
    const GameValue &item = items[frame.next++];
    const GameDataArray *inner = AsArray(item);
    if (!inner)
    {
      text += item.GetText().Data();
    }
    else if (onPath.count(inner))
    {
      // The array contains itself here; writing it out would never end.
      text += "...";
    }
    else
    {
      text += '[';
      onPath.insert(inner);
      path.push_back({inner, 0});
    }
  }
  --GTextWalks;
  return RString(text.c_str());
}

GameData *GameDataArray::Clone() const
{
  struct Frame
  {
    const GameDataArray *source;
    GameDataArray *copy;
    int32_t next;
  };
  GameDataArray *root = new GameDataArray;
  std::vector<Frame> path{{this, root, 0}};
  // The copies of the arrays on the current path: an array that contains one of them
  // gets that copy, so the copy of a self-containing array contains itself.
  std::unordered_map<const GameDataArray *, GameDataArray *> onPath{{this, root}};
  while (!path.empty())
  {
    Frame &frame = path.back();
    const GameArrayType &items = frame.source->_value;
    if (frame.next >= items.Size())
    {
      onPath.erase(frame.source);
      path.pop_back();
      continue;
    }
    GameArrayType &into = frame.copy->_value;
    if (into.MaxSize() < items.Size()) into.Realloc(items.Size());
    const GameValue &item = items[frame.next++];
    const GameDataArray *inner = AsArray(item);
    if (!inner)
    {
      GameValue element;
      element.Duplicate(item);
      into.Add(std::move(element));
      continue;
    }
    auto found = onPath.find(inner);
    if (found != onPath.end())
    {
      into.Add(GameValue(found->second));
      continue;
    }
    GameDataArray *innerCopy = new GameDataArray;
    into.Add(GameValue(innerCopy));
    onPath.emplace(inner, innerCopy);
    path.push_back({inner, innerCopy, 0});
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
