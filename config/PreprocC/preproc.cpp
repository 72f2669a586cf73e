/*
 * Turns a named text file into preprocessed output, token by token. Process resets the state of a
 * run and calls ProcessFile, which BlockLoop drives through one file and which Include enters
 * again for nested files. All steps share one current token: each handler starts with it already
 * read and leaves the first token it did not use. Macro calls collect their arguments, then read
 * the body by putting a temporary Reader in place of the file's. Errors travel as a false result
 * plus _error, while failed macro calls are also recorded in _firstFailure, because the text goes
 * on after them.
 */
#include "config/PreprocC/preproc.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
char *DupText(const char *text, size_t length)
{
  // The block comes from malloc because the owning classes release it with std::free. The extra
  // byte holds the terminator, so the source needs none of its own.
  char *copy = static_cast<char *>(std::malloc(length + 1));
  if (!copy) DiagFatal("Out of memory");
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

char *DupText(const char *text) { return text ? DupText(text, std::strlen(text)) : nullptr; }

// A count that is not negative, in decimal.
void DecimalText(int32_t value, char (&text)[12])
{
  // The digits come out lowest first and are then reversed: 120 gives '0', '2', '1' and is stored
  // as "120". An int32_t has at most ten digits, so twelve characters also hold the terminator.
  char digits[12];
  int n = 0;
  uint32_t rest = uint32_t(value);
  do
  {
    digits[n++] = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
}

bool IsIdentifierStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierChar(int c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// The directive words are recognised wherever they stand as identifiers.
int32_t IdentifierKind(const char *text, int32_t length)
{
  // Choosing by length first keeps each memcmp inside the word and rules out prefixes: "defined"
  // has seven letters and is compared with "include" only, so it stays an identifier.
  switch (length)
  {
  case 4:
    if (std::memcmp(text, "else", 4) == 0) return Preproc::TokElse;
    break;
  case 5:
    if (std::memcmp(text, "ifdef", 5) == 0) return Preproc::TokIfdef;
    if (std::memcmp(text, "endif", 5) == 0) return Preproc::TokEndif;
    if (std::memcmp(text, "undef", 5) == 0) return Preproc::TokUndef;
    break;
  case 6:
    if (std::memcmp(text, "define", 6) == 0) return Preproc::TokDefine;
    if (std::memcmp(text, "ifndef", 6) == 0) return Preproc::TokIfndef;
    break;
  case 7:
    if (std::memcmp(text, "include", 7) == 0) return Preproc::TokInclude;
    break;
  }
  return Preproc::TokIdentifier;
}
} // namespace

// Symbols

Preproc::Symbol::Symbol() : _name(DupText("00NULL00")) {}
Preproc::Symbol::Symbol(const char *name) : _name(DupText(name)) {}
Preproc::Symbol::Symbol(const Symbol &source) : _name(DupText(source._name)) {}
// The source is left with a null name, which its destructor, an assignment and DupText all accept.
Preproc::Symbol::Symbol(Symbol &&source) noexcept : _name(source._name) { source._name = nullptr; }
Preproc::Symbol::~Symbol() { std::free(_name); }

Preproc::Symbol &Preproc::Symbol::operator=(const Symbol &source)
{
  if (this != &source)
  {
    // The copy is made before the old name is freed, so the source text may even lie in the old
    // block.
    char *copy = DupText(source._name);
    std::free(_name);
    _name = copy;
  }
  return *this;
}

Preproc::Symbol &Preproc::Symbol::operator=(Symbol &&source) noexcept
{
  // The old name passes to the source, whose destructor frees it.
  std::swap(_name, source._name);
  return *this;
}

Preproc::MacroParam::MacroParam(const char *name, const char *value) : Symbol(name), _value(DupText(value)) {}
Preproc::MacroParam::MacroParam(const char *name, const char *value, size_t valueLength)
  : Symbol(name), _value(DupText(value, valueLength))
{
}
Preproc::MacroParam::MacroParam(const MacroParam &source) : Symbol(source), _value(DupText(source._value)) {}
Preproc::MacroParam::MacroParam(MacroParam &&source) noexcept : Symbol(std::move(source)), _value(source._value)
{
  source._value = nullptr;
}
Preproc::MacroParam::~MacroParam() { std::free(_value); }

Preproc::MacroParam &Preproc::MacroParam::operator=(const MacroParam &source)
{
  if (this != &source)
  {
    Symbol::operator=(source);
    char *copy = DupText(source._value);
    std::free(_value);
    _value = copy;
  }
  return *this;
}

Preproc::MacroParam &Preproc::MacroParam::operator=(MacroParam &&source) noexcept
{
  // The base assignment exchanges the names only, so the source's value is still in place for the
  // swap below.
  Symbol::operator=(std::move(source));
  std::swap(_value, source._value);
  return *this;
}

void Preproc::MacroParam::SetValue(const char *value, size_t length)
{
  char *copy = DupText(value, length);
  std::free(_value);
  _value = copy;
}

// The value is an empty text rather than null, because ExpandMacro takes its length without a null
// check.
Preproc::DefineSymb::DefineSymb(const char *name) : MacroParam(name, "", 0) {}

Preproc::DefineSymb::DefineSymb(const DefineSymb &source)
  : MacroParam(source), _inUse(source._inUse), _takesArguments(source._takesArguments)
{
  CopyParams(source);
}

Preproc::DefineSymb::DefineSymb(DefineSymb &&source) noexcept
  : MacroParam(std::move(source)), _inUse(source._inUse), _takesArguments(source._takesArguments)
{
  // The map cannot move: the parameters are copied (a definition moves only when the
  // defines grow).
  CopyParams(source);
}

Preproc::DefineSymb &Preproc::DefineSymb::operator=(const DefineSymb &source)
{
  if (this != &source)
  {
    MacroParam::operator=(source);
    _inUse = source._inUse;
    _takesArguments = source._takesArguments;
    CopyParams(source);
  }
  return *this;
}

Preproc::DefineSymb &Preproc::DefineSymb::operator=(DefineSymb &&source) noexcept
{
  // CopyParams clears the target's map before reading the source's, so assigning an object to
  // itself would lose its parameters without this test.
  if (this != &source)
  {
    MacroParam::operator=(std::move(source));
    _inUse = source._inUse;
    _takesArguments = source._takesArguments;
    CopyParams(source);
  }
  return *this;
}

void Preproc::DefineSymb::CopyParams(const DefineSymb &source)
{
  _params.Clear();
  source._params.ForEach([this](const MacroParam &param) { _params.Add(param); });
  _parameterCount = source._parameterCount;
}

void Preproc::DefineSymb::AddParameter(const char *name)
{
  // The count before the increment is the new parameter's index. Names come from identifier
  // tokens, which cannot start with a digit, so an index key such as "1" never meets a parameter
  // name.
  char index[12];
  DecimalText(_parameterCount, index);
  _params.Add(MacroParam(name, nullptr));
  _params.Add(MacroParam(index, name));
  ++_parameterCount;
}

const char *Preproc::DefineSymb::ParameterName(int32_t i) const
{
  // CallMacro relies on the null for an index past the end to detect surplus arguments.
  if (i < 0 || i >= _parameterCount) return nullptr;
  char index[12];
  DecimalText(i, index);
  const MacroParam &param = _params.Get(index);
  return ParamMap::IsNull(param) ? nullptr : param.GetValue();
}

// Character reading

Preproc::Reader::Reader(QIStream *in) : _next(nullptr), _end(nullptr), _in(in), _block(new unsigned char[BlockSize]) {}

// The text is read in place, not copied, so it must outlive the reader and stay unchanged.
Preproc::Reader::Reader(const char *text, size_t length)
  : _next(reinterpret_cast<const unsigned char *>(text)), _end(_next + length), _in(nullptr)
{
}

// The next block of the stream; -1 at its end.
int Preproc::Reader::Refill()
{
  // A reader over a macro body has no stream, so the end of its text is the end of input.
  if (!_in) return -1;
  QFileSize n = _in->Read(_block.get(), BlockSize);
  if (n == 0) return -1;
  _next = _block.get();
  _end = _next + n;
  // Bytes are unsigned here, so the byte 255 is returned as 255 and not mistaken for the end mark
  // -1.
  return *_next++;
}

void Preproc::Reader::PushBack(int c)
{
  // Characters come back in reverse order of pushing, and before anything left in the block.
  DiagAssert(_pushedCount < PushBackSize);
  _pushed[_pushedCount++] = c;
}

// Carriage returns are dropped, and a backslash before a line end joins the lines.
int Preproc::Reader::CharReadSlow(int c)
{
  while (c == '\r') c = RawRead();
  // Looping handles several joins in a row. "ab", a backslash, a line end and "cd" read as "abcd".
  // A backslash before anything else is returned itself, with the character after it pushed back.
  while (c == '\\')
  {
    int next;
    do next = RawRead();
    while (next == '\r');
    if (next != '\n')
    {
      if (next >= 0) PushBack(next);
      return '\\';
    }
    // The joined line end never becomes a token, so NextToken cannot count it. BlockLoop adds this
    // count to _line, and writes the missing line ends, at the next line start it handles while
    // output is on.
    ++_continuations;
    do c = RawRead();
    while (c == '\r');
  }
  return c;
}

void Preproc::Reader::SkipBlanks()
{
  for (;;)
  {
    int c = RawRead();
    if (c < 0) return;
    // Everything up to code 32, tabs and carriage returns included, counts as blank except the
    // line feed, which must survive to become a token. The first character kept is pushed back for
    // the next read.
    if (c > 32 || c == '\n')
    {
      PushBack(c);
      return;
    }
  }
}

// Tokens

void Preproc::ReadToken()
{
  Reader &reader = *_reader;
  int c = reader.CharRead();
  if (c < 0)
  {
    _token = TokEnd;
    _tokenLength = 0;
    _tokenText[0] = 0;
    return;
  }
  if (IsIdentifierStart(c))
  {
    int32_t n = 0;
    _tokenText[n++] = char(c);
    // Pushed-back characters come before the block, so the block may be read directly only when
    // none are waiting.
    if (reader._pushedCount == 0)
    {
      // The plain run of the word straight from the block; a line continuation or a
      // carriage return inside it goes the long way below.
      const unsigned char *next = reader._next;
      const unsigned char *end = reader._end;
      while (n < TokenSize - 1 && next < end && IsIdentifierChar(*next)) _tokenText[n++] = char(*next++);
      reader._next = next;
      // The word is complete if it is full or a plain character ends it. If the block ran out, the
      // loop below continues from n: with "def" at the end of one block, it refills and adds
      // "ine".
      if (n == TokenSize - 1 || (next < end && *next != '\\' && *next != '\r'))
      {
        _tokenText[n] = 0;
        _tokenLength = n;
        _token = IdentifierKind(_tokenText, n);
        return;
      }
    }
    // A word stops at 127 characters, leaving room for the terminator; the rest is read as further
    // tokens.
    while (n < TokenSize - 1)
    {
      c = reader.CharRead();
      if (!IsIdentifierChar(c))
      {
        if (c >= 0) reader.PushBack(c);
        break;
      }
      _tokenText[n++] = char(c);
    }
    _tokenText[n] = 0;
    _tokenLength = n;
    _token = IdentifierKind(_tokenText, n);
    return;
  }
  _tokenText[0] = char(c);
  _tokenText[1] = 0;
  _tokenLength = 1;
  switch (c)
  {
  case '#':
  {
    int next = reader.CharRead();
    if (next == '#')
    {
      _tokenText[1] = '#';
      _tokenText[2] = 0;
      _tokenLength = 2;
      _token = TokJoin;
      return;
    }
    // The character looked at is returned to the reader, so a single "#" consumes nothing of the
    // word after it.
    if (next >= 0) reader.PushBack(next);
    _token = TokHash;
    return;
  }
  case '/':
  case '\\':
  {
    int next = reader.CharRead();
    int32_t joined = c == '/' ? (next == '/' ? TokLineComment : next == '*' ? TokBlockComment : TokOther)
                              : (next == '\n' ? TokContinuation : TokOther);
    if (joined == TokOther)
    {
      if (next >= 0) reader.PushBack(next);
    }
    else
    {
      _tokenText[1] = char(next);
      _tokenText[2] = 0;
      _tokenLength = 2;
    }
    _token = joined;
    return;
  }
  case '(': _token = TokOpen; return;
  case ')': _token = TokClose; return;
  case ',': _token = TokComma; return;
  case '\n': _token = TokLineFeed; return;
  case '"': _token = TokQuote; return;
  case '<': _token = TokLess; return;
  case '>': _token = TokGreater; return;
  // Digits, blanks and operators are tokens of one character each, so "12ab" reads as "1", "2" and
  // the identifier "ab".
  default: _token = TokOther; return;
  }
}

void Preproc::NextToken()
{
  // After a halt every read gives TokEnd, which is the condition that ends the loops over text,
  // arguments and bodies, so the run unwinds through its normal exits.
  if (_halted)
  {
    _token = TokEnd;
    _tokenLength = 0;
    _tokenText[0] = 0;
    return;
  }
  ReadToken();
  // Tokens are charged as well as output, so expansions that write nothing still reach the limit.
  if (_expansionDepth > 0) Charge(1);
  if (_token == TokLineFeed || _token == TokContinuation)
  {
    ++_line;
    OnNewLine(*_out);
  }
}

// A line comment ends before its line feed; a backslash does not continue it.
void Preproc::SkipLineComment()
{
  for (;;)
  {
    int c = _reader->RawRead();
    if (c < 0) return;
    if (c == '\n')
    {
      // The line feed goes back so that NextToken counts it and BlockLoop sees a line start, where
      // directives are recognised.
      _reader->PushBack(c);
      return;
    }
  }
}

// Skips to "*/" or the end; the line ends inside go to the output. Returns their count.
int32_t Preproc::SkipBlockComment(QOStream *out)
{
  int32_t lines = 0;
  int previous = 0;
  for (;;)
  {
    int c = _reader->RawRead();
    if (c < 0) break;
    if (c == '\n')
    {
      // These line ends bypass NextToken, so the caller must add the returned count to _line.
      ++lines;
      if (out) out->Put('\n');
    }
    if (previous == '*' && c == '/') break;
    previous = c;
  }
  return lines;
}

// Output

void Preproc::Charge(int64_t amount)
{
  _expansionUsed += amount;
  if (_expansionUsed > _expansionLimit && !_halted) Halt();
}

void Preproc::Halt()
{
  _halted = true;
  _error = ErrExpansionSize;
  // The size error replaces a failure recorded earlier, since it is the one that stops the run.
  _firstFailure._code = ErrExpansionSize;
  _firstFailure._fileName = _fileName;
  _firstFailure._line = _line;
}

void Preproc::Emit(QOStream *out, const char *text, size_t length)
{
  // A null output stands for a skipped section, where nothing is written or charged.
  if (!out) return;
  if (_expansionDepth > 0) Charge(int64_t(length));
  if (length == 1)
    out->Put(text[0]);
  else
    out->Write(text, QFileSize(length));
}

void Preproc::EmitToken(QOStream *out) { Emit(out, _tokenText, size_t(_tokenLength)); }

void Preproc::ExpansionFailed(int32_t code)
{
  _error = code;
  if (_firstFailure._code != ErrNone) return;
  _firstFailure._code = code;
  _firstFailure._fileName = _fileName;
  _firstFailure._line = _line;
}

// Files and the block loop

Preproc::Preproc() = default;

Preproc::~Preproc() = default;

void Preproc::OnNewLine(QOStream &) {}

bool Preproc::Process(QOStream &out, const char *fileName)
{
  DiagAssert(fileName);
  // One object handles one run at a time; a hook such as OpenFile must not start another on it.
  DiagAssert(_includeDepth == 0 && _expansionDepth == 0);
  _out = &out;
  _firstFailure = FailurePlace();
  _expansionUsed = 0;
  _halted = false;
  bool done = ProcessFile(fileName);
  // A failed macro call does not stop the text, but the run fails and points at it.
  if (_halted || (done && _firstFailure._code != ErrNone))
  {
    // When a directive failed without a halt, this is passed over: its own code and place stay,
    // even if a macro call failed earlier.
    _error = _firstFailure._code;
    _fileName = _firstFailure._fileName;
    _line = _firstFailure._line;
    done = false;
  }
  _halted = false;
  _out = nullptr;
  return done;
}

bool Preproc::ProcessFile(const char *fileName)
{
  // The counter is the number of line ends read so far, so __LINE__ on the first line gives 0.
  _line = 0;
  _error = ErrNone;
  _fileName = fileName;
  QIStream *in = OpenFile(fileName);
  if (!in)
  {
    DiagWarning("Cannot include file %s", fileName);
    _error = ErrCannotOpen;
    return false;
  }
  // The start token is handled like a line feed, so a directive on the very first line is
  // recognised.
  _token = TokStart;
  _tokenLength = 0;
  _tokenText[0] = 0;
  OnNewLine(*_out);
  Reader reader(in);
  // The including file's reader is put back after the loop whether it succeeded or not, and the
  // stream is closed on both paths. The file name and line are left alone, so an error inside an
  // included file still points there.
  Reader *outer = _reader;
  _reader = &reader;
  ++_includeDepth;
  bool done = BlockLoop();
  --_includeDepth;
  _reader = outer;
  CloseFile(in);
  return done;
}

namespace
{
// An active conditional section of the block loop: whether its first branch is written
// and whether the loop is in its #else branch. Sections are only entered while the
// output is written, so leaving one writes again.
struct Section
{
  bool _firstActive;
  bool _inElse;
};
} // namespace

// Conditional sections are kept on a list rather than on the call stack, so that deep
// nesting in the input cannot exhaust the stack.
bool Preproc::BlockLoop()
{
  // The list belongs to one file, so a section must be closed in the file that opened it.
  AutoArray<Section> sections;
  QOStream *out = _out;
  bool inString = false;
  for (;;)
  {
    int32_t token = _token;
    if (token == TokEnd)
    {
      if (sections.Size() > 0)
      {
        _error = ErrMissingEndif;
        return false;
      }
      return true;
    }
    if (token == TokQuote)
    {
      // Quotes are followed in skipped text too. Between them, directives, comments and macro
      // names are plain text, even across line ends.
      inString = !inString;
      EmitToken(out);
      NextToken();
      continue;
    }
    if (inString)
    {
      EmitToken(out);
      NextToken();
      continue;
    }
    switch (token)
    {
    case TokStart:
    case TokLineFeed:
    {
      Reader &reader = *_reader;
      if (out)
      {
        _line += reader._continuations;
        for (int32_t i = 0; i < reader._continuations; ++i) out->Put('\n');
        reader._continuations = 0;
      }
      // Leading blanks are dropped from each line, which lets a directive be indented.
      reader.SkipBlanks();
      NextToken();
      if (out && token == TokLineFeed) out->Put('\n');
      if (_token != TokHash) continue;
      // The word must follow "#" directly: a blank between them is itself the next token and ends
      // in ErrUnknownDirective.
      NextToken();
      _reader->SkipBlanks();
      int32_t word = _token;
      switch (word)
      {
      case TokInclude:
      case TokDefine:
      case TokUndef:
        // In a skipped branch the directive's line is skipped like text.
        if (!out) continue;
        NextToken();
        if (!Directive(word)) return false;
        continue;
      case TokIfdef:
      case TokIfndef:
      {
        if (!out) continue;
        NextToken();
        if (_token != TokIdentifier)
        {
          _error = ErrExpectedIdentifier;
          return false;
        }
        // The lookup must come before NextToken, which overwrites the token text.
        bool defined = DefineMap::NotNull(_defines.Get(_tokenText));
        // For #ifndef with an unknown name both sides are false, so the branch is active; for
        // #ifdef with the same name, false differs from true and it is skipped.
        bool active = defined == (word == TokIfdef);
        NextToken();
        sections.Add(Section{active, false});
        out = active ? _out : nullptr;
        continue;
      }
      case TokElse:
      case TokEndif:
      {
        // Set in advance for the case of no open section, and cleared below while the section is
        // still in its first branch.
        _error = ErrBranchEnd;
        if (sections.Size() == 0) return false;
        Section &section = sections[sections.Size() - 1];
        if (section._inElse)
        {
          // The code stays 6 after a second branch.
          if (word == TokElse)
          {
            _error = ErrMissingEndif;
            return false;
          }
        }
        else
        {
          _error = ErrNone;
          if (word == TokElse)
          {
            NextToken();
            section._inElse = true;
            out = section._firstActive ? nullptr : _out;
            continue;
          }
        }
        NextToken();
        sections.Resize(sections.Size() - 1);
        out = _out;
        continue;
      }
      default:
        _error = ErrUnknownDirective;
        return false;
      }
    }
    case TokLineComment:
      // Nothing is written in place of a comment, so a word, a block comment and another word come
      // out joined.
      SkipLineComment();
      NextToken();
      continue;
    case TokBlockComment:
      _line += SkipBlockComment(out);
      NextToken();
      continue;
    case TokIdentifier:
      if (out)
        ExpandIdentifier(*out);
      else
        NextToken();
      continue;
    default:
      EmitToken(out);
      NextToken();
      continue;
    }
  }
}

// Directives

bool Preproc::Directive(int32_t word)
{
  switch (word)
  {
  case TokInclude: return Include();
  case TokDefine: return Define();
  // BlockLoop passes only three words, so this case is #undef.
  default:
    if (_token != TokIdentifier)
    {
      _error = ErrExpectedIdentifier;
      return false;
    }
    _defines.Remove(_tokenText);
    NextToken();
    return true;
  }
}

bool Preproc::Include()
{
  if (_token != TokQuote && _token != TokLess)
  {
    _error = ErrIncludeSyntax;
    return false;
  }
  int close = _token == TokQuote ? '"' : '>';
  char name[TokenSize];
  int32_t n = 0;
  for (;;)
  {
    // Raw reading keeps a backslash in the name as an ordinary character.
    int c = _reader->RawRead();
    if (c < 0) break;
    if (c == close || n >= TokenSize - 1)
    {
      // The closing mark waits in this file's reader while the nested file runs.
      _reader->PushBack(c);
      break;
    }
    name[n++] = char(c);
  }
  name[n] = 0;
  // The top-level file counts as one, so 20 files open already means no further include.
  if (_includeDepth >= MaxIncludeDepth)
  {
    _error = ErrIncludeDepth;
    return false;
  }
  // ProcessFile replaces the line and file name. They are restored only on success, so that a
  // failure keeps the place inside the nested file.
  int32_t line = _line;
  RString fileName = _fileName;
  if (!ProcessFile(name)) return false;
  // This read takes the closing mark, and the one below takes the token after it, so the caller
  // gets a valid current token again.
  NextToken();
  _line = line;
  _fileName = fileName;
  NextToken();
  return true;
}

bool Preproc::Define()
{
  // Any token names the macro; the definition replaces an existing one entirely.
  DefineSymb macro(_tokenText);
  macro._inUse = 1;
  NextToken();
  // The parenthesis must touch the name: "#define F(x)" declares a parameter, while "#define F
  // (x)" has the body "(x)", since the token after the name is then a blank.
  if (_token == TokOpen)
  {
    macro._takesArguments = true;
    _reader->SkipBlanks();
    NextToken();
    while (_token == TokIdentifier)
    {
      macro.AddParameter(_tokenText);
      _reader->SkipBlanks();
      NextToken();
      // The comma is optional to this loop, so "(a b)" also declares two parameters.
      if (_token == TokComma)
      {
        _reader->SkipBlanks();
        NextToken();
      }
    }
    if (_token != TokClose)
    {
      // The name stays defined but busy, so it is never expanded.
      _defines.Add(macro);
      _error = ErrDefineSyntax;
      return false;
    }
    _reader->SkipBlanks();
    NextToken();
  }
  if (_tokenText[0] == ' ')
  {
    _reader->SkipBlanks();
    NextToken();
  }
  std::string body;
  // The body is stored unexpanded; names in it are looked up at each use, so they may be defined
  // later. The line feed is left as the current token for BlockLoop.
  while (_token != TokLineFeed && _token != TokEnd)
  {
    switch (_token)
    {
    case TokLineComment: SkipLineComment(); break;
    // Line ends inside the comment go to the output rather than the body, so the body stays on one
    // line.
    case TokBlockComment: _line += SkipBlockComment(_out); break;
    case TokContinuation: break;
    default: body.append(_tokenText, size_t(_tokenLength)); break;
    }
    NextToken();
  }
  macro.SetValue(body.data(), body.size());
  // The mark must be cleared before the macro is added, or the stored definition would count as
  // busy.
  macro._inUse = 0;
  _defines.Add(macro);
  return true;
}

// Macro expansion

namespace
{
struct DepthGuard
{
  int32_t &_depth;
  explicit DepthGuard(int32_t &depth) : _depth(depth) { ++_depth; }
  // The level is given back on each way out of a call, failed ones included.
  ~DepthGuard() { --_depth; }
};
} // namespace

bool Preproc::ExpandIdentifier(QOStream &out)
{
  // Reading the second character is fine for a one-letter word, where it is the terminator.
  bool underscores = _tokenText[0] == '_' && _tokenText[1] == '_';
  if (underscores && std::strcmp(_tokenText, "__FILE__") == 0)
  {
    Emit(&out, "\"", 1);
    Emit(&out, _fileName.Data(), std::strlen(_fileName.Data()));
    Emit(&out, "\"", 1);
    NextToken();
    return _error == ErrNone;
  }
  if (underscores && std::strcmp(_tokenText, "__LINE__") == 0)
  {
    char number[16];
    int length = std::snprintf(number, sizeof number, "%d", int(_line));
    Emit(&out, number, size_t(length));
    NextToken();
    return _error == ErrNone;
  }
  // Arguments hide defines of the same name. The nearest call is searched first, then the calls
  // around it, so a body also sees the parameters of the calls it runs in.
  for (MacTableList *table = _args; table; table = table->_next)
  {
    const MacroParam &argument = table->_args.Get(_tokenText);
    if (ParamMap::IsNull(argument)) continue;
    const char *text = argument.GetValue();
    // The text was already expanded when the argument was read, so it is written without another
    // scan.
    Emit(&out, text, std::strlen(text));
    NextToken();
    return _error == ErrNone;
  }
  // The reference stays usable through the whole call because only directives change the defines,
  // and BlockLoop alone handles those.
  DefineSymb &macro = _defines.Get(_tokenText);
  // A busy macro is written as plain text, which ends self-reference: with "#define A A+1", A
  // gives "A+1".
  if (DefineMap::IsNull(macro) || macro._inUse != 0)
  {
    EmitToken(&out);
    NextToken();
    return _error == ErrNone;
  }
  if (_expansionDepth >= MaxExpansionDepth)
  {
    // Left as written, so that nesting in the input cannot exhaust the stack.
    ExpansionFailed(ErrExpansionDepth);
    EmitToken(&out);
    NextToken();
    return false;
  }
  DepthGuard depth(_expansionDepth);
  NextToken();
  return CallMacro(out, macro);
}

// A failed call writes the current token (the name is already consumed) and goes on.
bool Preproc::FailCall(QOStream &out, int32_t code)
{
  ExpansionFailed(code);
  EmitToken(&out);
  NextToken();
  return false;
}

bool Preproc::CallMacro(QOStream &out, DefineSymb &macro)
{
  if (!macro._takesArguments)
  {
    ExpandMacro(out, macro, nullptr);
    return _error == ErrNone;
  }
  if (_token != TokOpen) return FailCall(out, ErrTooFewArguments);
  NextToken();
  MacTableList table;
  int32_t count = 0;
  if (_token == TokClose)
    NextToken();
  else
  {
    // The depth is already raised, so it runs from 1 to MaxExpansionDepth. A call nested in an
    // argument uses the next stream and leaves the half-collected text of this one alone.
    std::unique_ptr<QOStrStream> &stream = _argumentStreams[_expansionDepth];
    if (!stream) stream = std::make_unique<QOStrStream>();
    for (;;)
    {
      stream->Rewind();
      int more = ReadArgument(*stream);
      // The failure's code stays; what follows the failed argument is read as text.
      if (more < 0) return false;
      const char *name = macro.ParameterName(count);
      // With one parameter, F(a,b) fails here on its second argument, as index 1 has no name.
      if (!name) return FailCall(out, ErrTooManyArguments);
      // MacroParam copies the text, so the stream can be rewound for the next argument.
      table._args.Add(MacroParam(name, stream->GetData(), stream->GetWrittenSize()));
      ++count;
      if (more == 0) break;
    }
  }
  if (count < macro.ParameterCount()) return FailCall(out, ErrTooFewArguments);
  ExpandMacro(out, macro, &table);
  return _error == ErrNone;
}

int Preproc::ReadArgument(QOStream &out)
{
  // ExpandIdentifier reports success by _error being zero, so a code left from before would make
  // the first word look failed. Earlier call failures remain in _firstFailure.
  _error = ErrNone;
  // Counts parentheses opened inside the argument, so F((a,b),c) has the two arguments "(a,b)" and
  // "c".
  int32_t depth = 0;
  bool inString = false;
  for (;;)
  {
    int32_t token = _token;
    if (token == TokEnd)
    {
      ExpansionFailed(ErrArgumentsEnd);
      return -1;
    }
    if (token == TokQuote)
    {
      inString = !inString;
      EmitToken(&out);
      NextToken();
      continue;
    }
    if (!inString)
    {
      if (token == TokOpen)
        ++depth;
      else if (token == TokClose)
      {
        if (--depth < 0)
        {
          NextToken();
          return 0;
        }
      }
      else if (token == TokComma && depth == 0)
      {
        NextToken();
        return 1;
      }
      else if (token == TokIdentifier)
      {
        if (!ExpandIdentifier(out)) return -1;
        continue;
      }
    }
    EmitToken(&out);
    NextToken();
  }
}

void Preproc::ExpandMacro(QOStream &out, DefineSymb &macro, MacTableList *table)
{
  if (table)
  {
    // The table is linked only now, after its arguments were read, so names in them were resolved
    // in the caller's scope.
    table->_next = _args;
    _args = table;
  }
  // Marking the macro busy after its arguments are read lets F(F(1)) expand both calls, while F
  // inside its own body stays text.
  ++macro._inUse;
  // The token after the call is already read, and reading the body overwrites it, so it is kept
  // here and put back at the end.
  int32_t savedToken = _token;
  int32_t savedLength = _tokenLength;
  char savedText[TokenSize];
  std::memcpy(savedText, _tokenText, size_t(savedLength) + 1);

  const char *text = macro.GetValue();
  Reader reader(text, std::strlen(text));
  Reader *outer = _reader;
  // The body's end reads as TokEnd, so a call begun in the body must also be completed in it.
  _reader = &reader;
  NextToken();
  int32_t previous = TokOther;
  bool inString = false;
  while (_token != TokEnd)
  {
    int32_t token = _token;
    if (token == TokQuote)
    {
      inString = !inString;
      EmitToken(&out);
      NextToken();
    }
    else if (inString)
    {
      EmitToken(&out);
      NextToken();
    }
    else if (token == TokIdentifier)
    {
      // Only a "#" directly before the word quotes it: with "#define S(x) #x", S(abc) gives "abc"
      // in quotes.
      bool quote = previous == TokHash;
      if (quote) Emit(&out, "\"", 1);
      // The result is ignored on purpose of flow: a failed call is already recorded and the rest
      // of the body is still written.
      ExpandIdentifier(out);
      if (quote) Emit(&out, "\"", 1);
      previous = TokIdentifier;
    }
    else
    {
      // "#" and "##" only mark what follows: a word right after "##" joins the text.
      if (token != TokHash && token != TokJoin) EmitToken(&out);
      // Words on both sides of "##" are looked up separately, and the joined word is not looked up
      // again: with x given as 1, "v##x" writes "v1".
      previous = token;
      NextToken();
    }
  }
  _reader = outer;
  _token = savedToken;
  _tokenLength = savedLength;
  std::memcpy(_tokenText, savedText, size_t(savedLength) + 1);
  --macro._inUse;
  // The table lives in CallMacro's frame, so it must leave the list before that returns.
  if (table) _args = table->_next;
}
