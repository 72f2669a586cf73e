#pragma once

#include "base/Containers/hashMap.hpp"
#include "base/QStream/qStream.hpp"
#include "base/Strings/rString.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

// A small C-like text preprocessor: comments and line continuations go, the directives
// #include, #define (with or without parameters), #undef, #ifdef, #ifndef, #else and
// #endif are carried out, and macros with "#" quoting and "##" joining, __FILE__ and
// __LINE__ are expanded. It opens no files itself: a derived class turns a name into an
// input stream. Used by one thread at a time.
class Preproc
{
public:
  // Error codes; the current file name and line counter point at the place.
  enum Error : int32_t
  {
    ErrNone = 0,
    ErrCannotOpen = 1,        // OpenFile returned null
    ErrIncludeSyntax = 2,     // #include not followed by a double quote or "<"
    ErrIncludeDepth = 3,      // more than MaxIncludeDepth files open at once
    ErrDefineSyntax = 4,      // the parameter list of #define not closed by ")"
    ErrBranchEnd = 6,         // #else or #endif outside a conditional branch
    ErrUnknownDirective = 7,  // an unrecognised word after "#"
    ErrArgumentsEnd = 8,      // the input ended inside a macro call's arguments
    ErrTooManyArguments = 9,  // more arguments than parameters
    ErrTooFewArguments = 10,  // fewer arguments, or no "(" directly after the name
    ErrExpectedIdentifier = 11, // #ifdef, #ifndef or #undef not followed by a name
    ErrMissingEndif = 12,     // a conditional branch not ended by #endif
    ErrExpansionDepth = 13,   // macro calls nested deeper than MaxExpansionDepth
    ErrExpansionSize = 14,    // expanding macros produced more than the expansion limit
  };

  static constexpr int32_t MaxIncludeDepth = 20;
  // Nested macro calls (a call inside an argument or a body counts one level each).
  static constexpr int32_t MaxExpansionDepth = 200;
  static constexpr int32_t TokenSize = 128;
  static constexpr int32_t PushBackSize = 10;

  // Token kinds.
  enum Token : int32_t
  {
    TokInclude = 0,
    TokDefine = 1,
    TokIfdef = 2,
    TokIfndef = 3,
    TokElse = 4,
    TokEndif = 5,
    TokOpen = 6,
    TokClose = 7,
    TokComma = 8,
    TokHash = 9,
    TokStart = 10,
    TokLineFeed = 11,
    TokContinuation = 12,
    TokLineComment = 13,
    TokBlockComment = 14,
    TokIdentifier = 15,
    TokOther = 16,
    TokEnd = 17,
    TokQuote = 18,
    TokLess = 20,
    TokGreater = 21,
    TokJoin = 22,
    TokUndef = 23,
  };

  // A name held in its own heap block; the default one is named "00NULL00", the maps'
  // answer for "not found".
  class Symbol
  {
  protected:
    char *_name;

  public:
    Symbol();
    explicit Symbol(const char *name);
    Symbol(const Symbol &source);
    Symbol(Symbol &&source) noexcept;
    Symbol &operator=(const Symbol &source);
    Symbol &operator=(Symbol &&source) noexcept;
    ~Symbol();

    const char *GetName() const { return _name; }
    const char *GetKey() const { return _name; }
  };

  // A name with a value text (may be null).
  class MacroParam : public Symbol
  {
  protected:
    char *_value = nullptr;

  public:
    MacroParam() = default;
    MacroParam(const char *name, const char *value);
    MacroParam(const char *name, const char *value, size_t valueLength);
    MacroParam(const MacroParam &source);
    MacroParam(MacroParam &&source) noexcept;
    MacroParam &operator=(const MacroParam &source);
    MacroParam &operator=(MacroParam &&source) noexcept;
    ~MacroParam();

    const char *GetValue() const { return _value; }
    void SetValue(const char *value, size_t length);
  };

  // Byte-wise, case-sensitive keys; most keys differ in their first byte.
  template <class Type>
  struct KeyTraits : MapClassTraits<Type>
  {
    static int32_t CmpKey(const char *a, const char *b)
    {
      if (a[0] != b[0]) return int32_t(static_cast<unsigned char>(a[0])) - static_cast<unsigned char>(b[0]);
      return std::strcmp(a, b);
    }
  };
  using ParamMap = MapStringToClass<MacroParam, AutoArray<MacroParam>, KeyTraits<MacroParam>>;

  // A macro: its name, its body (the value), its parameters and whether it takes
  // arguments. For parameters P0, P1, ... the map holds each Pi with a null value and,
  // under the name i in decimal, an element whose value is Pi.
  class DefineSymb : public MacroParam
  {
    ParamMap _params;
    int32_t _parameterCount = 0;

  public:
    // 1 while the definition is read, 0 when idle, raised for every expansion running.
    int32_t _inUse = 0;
    bool _takesArguments = false;

    DefineSymb() = default;
    explicit DefineSymb(const char *name);
    DefineSymb(const DefineSymb &source);
    DefineSymb(DefineSymb &&source) noexcept;
    DefineSymb &operator=(const DefineSymb &source);
    DefineSymb &operator=(DefineSymb &&source) noexcept;

    void AddParameter(const char *name);
    int32_t ParameterCount() const { return _parameterCount; }
    // The name of parameter i, or null when the macro has no parameter i.
    const char *ParameterName(int32_t i) const;
    const ParamMap &Params() const { return _params; }

  private:
    void CopyParams(const DefineSymb &source);
  };

  using DefineMap = MapStringToClass<DefineSymb, AutoArray<DefineSymb>, KeyTraits<DefineSymb>>;

  // The arguments of one macro call and the next (outer) call's table.
  struct MacTableList
  {
    ParamMap _args;
    MacTableList *_next = nullptr;
  };

  Preproc();
  Preproc(const Preproc &) = delete;
  Preproc &operator=(const Preproc &) = delete;

  // Preprocesses the named file into the output. True when the end of the text was
  // reached without an error. A directive that fails ends the run with false; a macro
  // call that fails (codes 8 to 10, 13) writes what it can, processing goes on, and the
  // run still ends with false, the error code, file name and line then being those of
  // the first failed call. After a run that succeeds the code is 0, or 6 when the last
  // section closed had an #else branch. Defines accumulate over the runs of one object.
  bool Process(QOStream &out, const char *fileName);

  int32_t GetError() const { return _error; }
  const RString &GetFileName() const { return _fileName; }
  int32_t GetLine() const { return _line; }
  const DefineMap &Defines() const { return _defines; }

  // Called with the output at the start of every file and after every line end read.
  virtual void OnNewLine(QOStream &out);
  // The stream of a file name as written (top-level or #include), or null.
  virtual QIStream *OpenFile(const char *name) = 0;
  // Releases a stream that OpenFile returned.
  virtual void CloseFile(QIStream *stream) = 0;

protected:
  // Not virtual: the derived class owns and destroys the object.
  ~Preproc();

  // Bytes that macro expansion may write, and tokens it may read, in one run before the
  // run fails with ErrExpansionSize; protects against definitions that double at every
  // level.
  int64_t _expansionLimit = int64_t(256) << 20;

private:
  // Reads a file's stream in blocks, or a macro body's text in place.
  struct Reader
  {
    static constexpr QFileSize BlockSize = 4096;

    const unsigned char *_next;
    const unsigned char *_end;
    QIStream *_in;
    std::unique_ptr<unsigned char[]> _block;
    int32_t _pushed[PushBackSize];
    int32_t _pushedCount = 0;
    int32_t _continuations = 0;

    explicit Reader(QIStream *in);
    Reader(const char *text, size_t length);
    int RawRead()
    {
      if (_pushedCount > 0) return _pushed[--_pushedCount];
      if (_next < _end) [[likely]]
        return *_next++;
      return Refill();
    }
    int Refill();
    void PushBack(int c);
    int CharRead()
    {
      int c = RawRead();
      if (c != '\r' && c != '\\') [[likely]]
        return c;
      return CharReadSlow(c);
    }
    int CharReadSlow(int c);
    void SkipBlanks();
  };

  struct FailurePlace
  {
    int32_t _code = ErrNone;
    RString _fileName;
    int32_t _line = 0;
  };

  bool ProcessFile(const char *fileName);
  bool BlockLoop();
  bool Directive(int32_t word);
  bool Include();
  bool Define();
  bool ExpandIdentifier(QOStream &out);
  bool CallMacro(QOStream &out, DefineSymb &macro);
  void ExpandMacro(QOStream &out, DefineSymb &macro, MacTableList *table);
  // 1 when more arguments follow, 0 after the closing parenthesis, -1 on a failure.
  int ReadArgument(QOStream &out);
  bool FailCall(QOStream &out, int32_t code);
  void NextToken();
  void ReadToken();
  void SkipLineComment();
  int32_t SkipBlockComment(QOStream *out);
  void Emit(QOStream *out, const char *text, size_t length);
  void EmitToken(QOStream *out);
  void ExpansionFailed(int32_t code);
  void Charge(int64_t amount);
  void Halt();

  QOStream *_out = nullptr;
  DefineMap _defines;
  MacTableList *_args = nullptr;
  int32_t _token = TokStart;
  char _tokenText[TokenSize] = {};
  int32_t _tokenLength = 0;
  int32_t _line = 0;
  RString _fileName;
  int32_t _error = ErrNone;

  Reader *_reader = nullptr;
  int32_t _includeDepth = 0;
  int32_t _expansionDepth = 0;
  int64_t _expansionUsed = 0;
  bool _halted = false;
  FailurePlace _firstFailure;
  // Argument texts are collected in one reused stream per nesting level of calls.
  std::unique_ptr<QOStrStream> _argumentStreams[MaxExpansionDepth + 1];
};

// The maps' "not found" elements are process-wide objects rather than each map's own,
// built among the program's start-up steps (config/PreprocC/startupStep11.inl and
// startupStep77.inl).
// The not-found element of the macro parameter and argument maps: named "00NULL00".
extern const Preproc::MacroParam GPreprocParamNotFound;
// The not-found element of the defines: an empty define record.
extern const Preproc::DefineSymb GPreprocDefineNotFound;

inline const Preproc::MacroParam &PreprocParamNotFound() { return GPreprocParamNotFound; }
inline const Preproc::DefineSymb &PreprocDefineNotFound() { return GPreprocDefineNotFound; }

template <>
inline const Preproc::MacroParam &Preproc::ParamMap::Null()
{
  return GPreprocParamNotFound;
}
template <>
inline const Preproc::DefineSymb &Preproc::DefineMap::Null()
{
  return GPreprocDefineNotFound;
}
