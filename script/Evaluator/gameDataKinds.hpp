#pragma once
// The built-in kinds of script values: nil, nothing, scalar, bool, string (also code),
// array, and the five kinds the control-flow operators build.

#include "script/Evaluator/gameValue.hpp"

class CompiledCode;

class GameDataNil final : public GameData
{
  GameType _type;

public:
  explicit GameDataNil(GameType type) : GameData(GameKindNil), _type(type) {}
  GameType GetType() const override { return _type; }
  // The set in words: "scalar bool array string 0xe0ffffef" for ANY but NOTHING.
  RString GetText() const override;
  bool IsEqualTo(const GameData *) const override { return false; }
  GameData *Clone() const override { return new GameDataNil(*this); }
  const char *GetTypeName() const override { return "void"; }
  bool IsNil() const override { return true; }
  // "nil" = 1 and "type" = the type set, which is not checked.
  int32_t Serialize(ParamArchive &ar) override;
};

class GameDataNothing final : public GameData
{
public:
  GameDataNothing() : GameData(GameKindNothing) {}
  GameType GetType() const override { return GameNothing; }
  RString GetText() const override { return RString("nothing"); }
  bool IsEqualTo(const GameData *) const override { return false; }
  GameData *Clone() const override { return new GameDataNothing(*this); }
  const char *GetTypeName() const override { return "nothing"; }
};

class GameDataScalar final : public GameData
{
  float _value;

public:
  explicit GameDataScalar(float value = 0) : GameData(GameKindScalar), _value(value) {}
  // The number without a virtual call.
  float Value() const { return _value; }
  // Gives the value another number; only for its one holder, to whom the change cannot
  // show as a change of a value someone else holds.
  void Reset(float value) { _value = value; }
  GameType GetType() const override { return GameScalar; }
  float GetScalar() const override { return _value; }
  // "%g" of the number widened to double.
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override { return other->GetScalar() == _value; }
  GameData *Clone() const override { return new GameDataScalar(*this); }
  const char *GetTypeName() const override { return "float"; }
  int32_t Serialize(ParamArchive &ar) override;
};

class GameDataBool : public GameData
{
protected:
  bool _value;

public:
  explicit GameDataBool(bool value = false) : GameData(GameKindBool), _value(value) {}
  // The truth without a virtual call.
  bool Value() const { return _value; }
  GameType GetType() const override { return GameBool; }
  bool GetBool() const override { return _value; }
  float GetScalar() const override { return _value ? 1.0f : 0.0f; }
  RString GetText() const override { return RString(_value ? "true" : "false"); }
  bool IsEqualTo(const GameData *other) const override { return other->GetBool() == _value; }
  GameData *Clone() const override { return new GameDataBool(*this); }
  const char *GetTypeName() const override { return "bool"; }
  int32_t Serialize(ParamArchive &ar) override;
};

// A text, or a code block (the text between its braces). A text run as code keeps the
// compiled form of its statements (compiledCode.hpp), made at its first run and dropped
// with the text.
class GameDataString final : public GameData
{
  // The length of the text once measured (-1: not yet), kept by AppendInPlace; it fills
  // the base's tail, so the value stays a block of 48 bytes. Like the compiled form, it
  // belongs to the thread that runs the script.
  mutable int32_t _length = -1;
  RString _value;
  // Not shared between threads: like the contents of every value, it belongs to the
  // thread that runs the script.
  mutable CompiledCode *_compiled = nullptr;

public:
  GameDataString() : GameData(GameKindString) {}
  explicit GameDataString(const RString &value);
  GameDataString(const GameDataString &source);
  ~GameDataString() override;
  GameDataString &operator=(const GameDataString &) = delete;
  // The text without a virtual call or a copy.
  const RString &Value() const { return _value; }
  // The length of the text, measured at the first question only: a text never changes
  // but through SetValue and AppendInPlace, which keep it.
  int32_t GetLength() const
  {
    if (_length < 0) _length = _value.GetLength();
    return _length;
  }
  // Replaces the text; the compiled form goes with the old one.
  void SetValue(const RString &value);
  // Makes this value, which no one else holds, what a copy of the source (Clone) would
  // be: the same text, its length and its form, counted as the copy's text is counted.
  // An assignment that would store a copy in place of this value takes it instead.
  void BecomeCopyOf(const GameDataString &source);
  // Adds the text (length bytes, no zero among them) to the end of this one, which no one
  // else may see change: the caller holds the only handles on the value. The block grows
  // by half again when it is full, so that a text built by appending to it is copied a
  // bounded number of times. False, with nothing changed, when the block is shared, a
  // compiled form is kept with the text, or the sum would be longer than the limit.
  bool AppendInPlace(const char *text, int32_t length, int32_t limit);
  // The compiled form kept with the text, or null; Keep replaces it (null drops it).
  CompiledCode *GetCompiled() const { return _compiled; }
  void KeepCompiled(CompiledCode *code) const;

  GameType GetType() const override { return GameString; }
  RString GetString() const override { return _value; }
  // The text between two double quotes; quotes inside are written as they are.
  RString GetText() const override;
  // Byte for byte: case matters.
  bool IsEqualTo(const GameData *other) const override { return _value == other->GetString(); }
  // Texts are immutable, so the copy shares the text, and with it the compiled form.
  GameData *Clone() const override { return new GameDataString(*this); }
  const char *GetTypeName() const override { return "string"; }
  int32_t Serialize(ParamArchive &ar) override;
};

class GameDataArray final : public GameData
{
  GameArrayType _value;
  bool _readOnly = false;
  // The slots counted as held by the values (ValueMemory) when last counted.
  int32_t _countedSlots = 0;

public:
  GameDataArray() : GameData(GameKindArray) {}
  // Shares the elements of the source.
  explicit GameDataArray(const GameArrayType &value) : GameData(GameKindArray), _value(value) { CountSlots(); }
  // Counts the array's slots as held by the values again, after the operations that grow
  // it (the count of an array changed elsewhere catches up at the next one).
  void CountSlots();
  // Nested arrays are released without recursion, however deep they are.
  ~GameDataArray() override;

  GameType GetType() const override { return GameArray; }
  const GameArrayType &GetArray() const override { return _value; }
  GameArrayType &GetArray() override { return _value; }
  // Deep: a new writable array holding a Duplicate of every element.
  GameData *Clone() const override;
  // The same copy for a run of the state: an array that shares its sub-arrays is copied
  // share by share, so a few bytes of script can ask for a copy that doubles with each
  // level. Every new array and element is asked of the values' budget before it is made,
  // and the run's Cancel is heard between elements. Null when the copy stops: past the
  // budget with the state's error set, at a Cancel without one (the next statement ends
  // the run). Without a state a copy past the budget stops as well, unreported.
  GameDataArray *CloneWithin(GameState *state) const;
  void SetReadOnly(bool readOnly) override { _readOnly = readOnly; }
  bool IsReadOnly() const override { return _readOnly; }
  // "[1,2,true]"; an array met again inside itself is written "...".
  RString GetText() const override;
  // The length GetText would give, without writing the text: up to one past the thread's
  // text limit (ValueTextLimit), where counting stops.
  int64_t TextLength() const;
  // GetText for a caller that has no use for a cut text: one that would pass the limit is
  // not written; the text is empty and marked cut.
  RString GetWholeText() const;
  // Two arrays are never equal, not even an array and itself.
  bool IsEqualTo(const GameData *) const override { return false; }
  const char *GetTypeName() const override { return "array"; }
  // A member class "value" with "items" and one class "Item%d" per element; none
  // for an empty array.
  int32_t Serialize(ParamArchive &ar) override;

private:
  RString MakeText(bool wholeOnly) const;
};

// The truth of an "if" condition.
class GameDataIf final : public GameDataBool
{
public:
  explicit GameDataIf(bool value = false) : GameDataBool(value) { SetKind(GameKindIf); }
  GameType GetType() const override { return GameIf; }
  GameData *Clone() const override { return new GameDataIf(*this); }
  const char *GetTypeName() const override { return "if"; }
};

// The condition code of a "while", or none.
class GameDataWhile final : public GameData
{
  GameValue _code;

public:
  GameDataWhile() : GameData(GameKindWhile) {}
  explicit GameDataWhile(const GameValue &code) : GameData(GameKindWhile), _code(code) {}
  const GameValue &GetCode() const { return _code; }

  GameType GetType() const override { return GameWhile; }
  RString GetString() const override { return _code.IsNull() ? RString() : _code.GetString(); }
  // The code's text; empty without code.
  RString GetText() const override { return _code.IsNull() ? RString() : _code.GetText(); }
  bool IsEqualTo(const GameData *other) const override;
  // Shares the code.
  GameData *Clone() const override { return new GameDataWhile(*this); }
  const char *GetTypeName() const override { return "while"; }
  // The condition code as a member class "code" laid out as a class "data".
  int32_t Serialize(ParamArchive &ar) override;
};

// A "for" loop being built: the counting form (variable, from, to, step) or the form
// with three codes.
class GameDataForClass final : public GameData
{
public:
  GameDataForClass() : GameData(GameKindFor) {}
  RString _varName;
  float _from = 0;
  float _to = 0;
  float _step = 1;
  GameValue _startCode;
  GameValue _stepCode;
  GameValue _conditionCode;

  GameType GetType() const override { return GameFor; }
  RString GetText() const override { return RString("ForType <invisible>"); }
  bool IsEqualTo(const GameData *) const override { return false; }
  // Copies the members; the codes are shared.
  GameData *Clone() const override { return new GameDataForClass(*this); }
  const char *GetTypeName() const override { return "ForType"; }
};

// A "switch" being run: the state (0 no case matched yet, 1 a case matched and its code
// is awaited, 2 code chosen), the value switched on, the chosen and the default code.
class GameDataSwitch final : public GameData
{
public:
  GameDataSwitch() : GameData(GameKindSwitch) {}
  int32_t _state = 0;
  GameValue _value;
  GameValue _code;
  GameValue _defaultCode;

  GameType GetType() const override { return GameSwitch; }
  // The text of the value switched on.
  RString GetText() const override { return _value.GetText(); }
  bool IsEqualTo(const GameData *) const override { return false; }
  // Copies the members; the values are shared.
  GameData *Clone() const override { return new GameDataSwitch(*this); }
  const char *GetTypeName() const override { return "Switch <invisible>"; }
};

// A "try" block: the scope in which it began (by the scope's id, which no later scope
// ever takes, so a scope that ended cannot be mistaken for a new one at the same
// address; 0 for none), the thrown value, whether a value was thrown, and the code of
// the block.
class GameDataException final : public GameData
{
public:
  GameDataException() : GameData(GameKindException) {}
  // One that lives on the stack of the run that made it: the last release leaves it be.
  struct OffHeap
  {
  };
  explicit GameDataException(OffHeap) : GameData(GameKindException) { SetNoDelete(); }
  uint64_t _scopeId = 0;
  GameValue _value;
  bool _raised = false;
  GameValue _tryCode;

  GameType GetType() const override { return GameException; }
  RString GetText() const override { return RString("ExceptionType <invisible>"); }
  bool IsEqualTo(const GameData *) const override { return false; }
  // Copies the scope, the raised flag and the code; the copy holds no thrown value.
  GameData *Clone() const override;
  const char *GetTypeName() const override { return "GameExceptionHelpType"; }
};
