#pragma once
// Script values: the type bits, the abstract counted value GameData and its handle
// GameValue.

#include "base/Containers/autoArray.hpp"
#include "base/MultiThread/smartRefCount.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"
#include "script/Evaluator/debugViews.hpp"

#include <cstdint>

// A type is one bit of a 32-bit word; a set of types is the OR of its bits. The editor's
// types take further bits below GameIf.
using GameType = uint32_t;

inline constexpr GameType GameScalar = 0x1;
inline constexpr GameType GameArray = 0x2;
inline constexpr GameType GameBool = 0x4;
inline constexpr GameType GameString = 0x8;
inline constexpr GameType GameNothing = 0x10;
inline constexpr GameType GameIf = 0x1000000;
inline constexpr GameType GameWhile = 0x2000000;
inline constexpr GameType GameFor = 0x4000000;
inline constexpr GameType GameSwitch = 0x8000000;
inline constexpr GameType GameException = 0x10000000;
// The five kinds that only the control-flow operators make and take.
inline constexpr GameType GameControlFlow = 0x1F000000;
// Every type except the control-flow kinds; what an empty handle reports.
inline constexpr GameType GameAny = 0xE0FFFFFF;
// The same without NOTHING: the type of an unknown variable and of a value that must
// be a value.
inline constexpr GameType GameAnyButNothing = 0xE0FFFFEF;

class GameState;
class GameValue;
class ParamArchive;
using GameArrayType = AutoArray<GameValue>;

// The engine's own value kinds, as a tag the interpreter reads without a virtual call;
// every kind of another module is GameKindOther. Only the classes of gameDataKinds.hpp
// set a tag, and those that carry one are final (but the Boolean, whose one subclass, the
// if, sets its own), so a tag always names the class of the value.
enum GameKind : uint8_t
{
  GameKindOther = 0,
  GameKindNil,
  GameKindNothing,
  GameKindScalar,
  GameKindBool,
  GameKindString,
  GameKindArray,
  GameKindIf,
  GameKindWhile,
  GameKindFor,
  GameKindSwitch,
  GameKindException,
  GameKindCount
};

// The abstract script value. Every value is counted with the thread-safe mark set, so a
// value may be held from two threads; its contents belong to the thread that runs the
// script. Each kind answers GetType, GetText and IsEqualTo; the other questions have
// the defaults below.
class GameData;

// The debugger's view of a value, answered from the GameData it is a base of
// (debugViews.cpp). A class of its own, so that the view's counting slots do not hide
// the direct counting of the values.
class GameDataDebugView : public IDebugValue
{
public:
  int32_t AddRef() const override;
  int32_t Release() const override;
  void GetTypeName(char *buffer, int32_t length) const override;
  void GetValueText(char *buffer, int32_t length) const override;
  bool IsArray() const override;
  int32_t GetItemCount() const override;
  IDebugValue *GetItem(int32_t index) const override;

private:
  const GameData *Data() const;
};

class GameData : public MultiThread::SmartRefCount, public GameDataDebugView
{
public:
  using MultiThread::SmartRefCount::AddRef;
  using MultiThread::SmartRefCount::Release;
  // The debugger's form, with a buffer, beside the kind's own name below.
  using GameDataDebugView::GetTypeName;

  GameData() = default;
  // A copy starts without holders and with the counting mode of its source.
  GameData(const GameData &) = default;
  // Values are made and dropped at nearly every step of a script: freed blocks of the
  // small kinds are kept by the running state's value pool for the next ones
  // (valuePool.hpp).
  static void *operator new(size_t size);
  static void operator delete(void *block, size_t size);

  GameKind GetKind() const { return _kind; }

  virtual GameType GetType() const = 0;
  virtual bool GetBool() const { return false; }
  virtual float GetScalar() const { return 0; }
  virtual RString GetString() const { return RString(); }
  // Kinds other than arrays answer a shared empty array.
  virtual const GameArrayType &GetArray() const;
  // Kinds other than arrays answer an empty array of the calling thread, emptied again
  // at every call: what a caller adds to it is lost, never seen by another value.
  virtual GameArrayType &GetArray();
  // A new private copy with no holders, or null for a kind that cannot be copied.
  virtual GameData *Clone() const { return nullptr; }
  virtual void SetReadOnly(bool) {}
  virtual bool IsReadOnly() const { return false; }
  // The printable text.
  virtual RString GetText() const = 0;
  // Called only for two values of the same type.
  virtual bool IsEqualTo(const GameData *other) const = 0;
  virtual const char *GetTypeName() const { return "unknown"; }
  virtual bool IsNil() const { return false; }
  // Writes or reads the value through the archive (gameSerialize.cpp). This base part
  // is the "type" entry: written as the type bits; read with the own bits as default,
  // and a different stored type is a warning and error 3. The kinds add their contents.
  virtual int32_t Serialize(ParamArchive &ar);

protected:
  explicit GameData(GameKind kind) : _kind(kind) {}
  void SetKind(GameKind kind) { _kind = kind; }

private:
  GameKind _kind = GameKindOther;
};

// The counted pointer of a handle, with Ref's contract: the new object gains its reference
// before the old one loses its own. A reference can also be handed in and out without
// counting, for the interpreter's operand slots (codeRunner.cpp).
class GameDataRef
{
  GameData *_ref = nullptr;

public:
  GameDataRef() = default;
  GameDataRef(GameData *data) : _ref(data)
  {
    if (_ref) _ref->AddRef();
  }
  GameDataRef(const GameDataRef &source) : GameDataRef(source._ref) {}
  GameDataRef(GameDataRef &&source) noexcept : _ref(source._ref) { source._ref = nullptr; }
  ~GameDataRef() { Free(); }
  GameDataRef &operator=(GameData *data)
  {
    if (data) data->AddRef();
    GameData *old = _ref;
    _ref = data;
    if (old) old->Release();
    return *this;
  }
  GameDataRef &operator=(const GameDataRef &source) { return *this = source._ref; }
  GameDataRef &operator=(GameDataRef &&source) noexcept
  {
    if (this != &source)
    {
      GameData *old = _ref;
      _ref = source._ref;
      source._ref = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  // Releases the held data and leaves the holder null; returns the count the release
  // gave (0 when the data was destroyed or none was held), as Ref's Free does.
  int32_t Free()
  {
    GameData *old = _ref;
    _ref = nullptr;
    return old ? old->Release() : 0;
  }
  GameData *GetRef() const { return _ref; }
  GameData *operator->() const { return _ref; }
  explicit operator bool() const { return _ref != nullptr; }
  bool IsNull() const { return _ref == nullptr; }
  // Hands the reference out, or takes one in, without counting.
  GameData *Detach()
  {
    GameData *data = _ref;
    _ref = nullptr;
    return data;
  }
  void Adopt(GameData *data)
  {
    Free();
    _ref = data;
  }
};

// A handle holding one counted reference to a GameData, or none. Every accessor answers
// a default on an empty handle.
class GameValue
{
  GameDataRef _data;
  friend class CodeRunner;

public:
  GameValue() = default;
  // Shares the data (adds a reference).
  GameValue(GameData *data) : _data(data) {}
  GameValue(const GameValue &) = default;
  GameValue(GameValue &&) noexcept = default;
  explicit GameValue(float value);
  explicit GameValue(bool value);
  explicit GameValue(const RString &value);
  // A null or empty text gives the empty string.
  explicit GameValue(const char *value);
  // A new array sharing the elements of the source.
  explicit GameValue(const GameArrayType &value);

  GameValue &operator=(const GameValue &) = default;
  GameValue &operator=(GameValue &&) noexcept = default;
  GameValue &operator=(float value);
  GameValue &operator=(const RString &value);
  GameValue &operator=(const char *value);
  GameValue &operator=(const GameArrayType &value);

  GameData *GetData() const { return _data.GetRef(); }
  bool IsNull() const { return _data.IsNull(); }
  int32_t Free() { return _data.Free(); }

  GameType GetType() const { return _data ? _data->GetType() : GameAny; }
  bool IsNil() const { return _data ? _data->IsNil() : true; }
  float GetScalar() const { return _data ? _data->GetScalar() : 0; }
  bool GetBool() const { return _data ? _data->GetBool() : false; }
  RString GetString() const { return _data ? _data->GetString() : RString(); }
  const GameArrayType &GetArray() const;
  GameArrayType &GetArray();
  bool IsReadOnly() const { return _data ? _data->IsReadOnly() : false; }
  // "<null>" for an empty handle. Cut at the thread's text limit (see ValueTextLimit).
  RString GetText() const;
  // The type name, one blank, then the text; "<null>" for an empty handle.
  RString GetDebugText() const;
  // False when either is empty or nil or the types differ; otherwise the data decides.
  bool IsEqualTo(const GameValue &other) const;

  // Makes this handle a deep private copy of the source. Nested arrays are copied level
  // by level without recursion; an array that contains itself, directly or further
  // down, gives a copy that contains itself in the same place. A kind that cannot be
  // copied is reported ("Data not cloned: %s") and gives a nil of ANY.
  void Duplicate(const GameValue &source);
  // The same for a run of the state: an array's copy asks the values' budget as it grows
  // and hears the run's Cancel (GameDataArray::CloneWithin). False, with this handle
  // empty, when the copy stopped (past the budget with the state's error set).
  bool Duplicate(const GameValue &source, GameState *state);

  // The value as the member class "data" of the archive's class (gameSerialize.cpp).
  // Saving writes an empty handle as a NOTHING value. Loading, first pass: a new value
  // of the stored type made by the state that is the archive's parameter, then read;
  // a NOTHING value or a missing class gives an empty handle, a type that the state
  // cannot make is refused with a warning. Second pass: the existing value reads again.
  int32_t Serialize(ParamArchive &ar);
  // The same in a member class of another name.
  int32_t SerializeAs(ParamArchive &ar, const char *className);
};

// The nil that stands for a missing value of the given types.
GameData *CreateNil(GameType type);

// The text of one value never grows past a limit: the longest text a script may hold
// (256 MiB), or a shorter one a caller sets for this thread while the scope lives. Arrays
// that share sub-arrays double their text with every level, so without it a few bytes of
// script could ask for gigabytes. A text longer than the limit is cut there, and the
// scope that asked tells it was cut.
class ValueTextLimit
{
public:
  // With a state, a text that takes long stops (as cut) when the state's run is asked to
  // stop (the run window's Cancel).
  explicit ValueTextLimit(int64_t limit, const GameState *state = nullptr);
  ~ValueTextLimit();
  ValueTextLimit(const ValueTextLimit &) = delete;
  ValueTextLimit &operator=(const ValueTextLimit &) = delete;
  // Whether a text made while this scope lived was cut at the limit.
  bool Cut() const;

  // For the value kinds that make texts: the limit now, and the note that one was cut.
  static int64_t Current();
  static void MarkCut();
  // Whether the run that asked for the text was asked to stop; for the long walks.
  static bool StopRequested();

private:
  int64_t _outerLimit;
  bool _outerCut;
  const GameState *_outerState;
};
