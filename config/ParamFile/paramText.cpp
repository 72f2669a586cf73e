// The configuration text language: token readers, the parser and the writer.
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramNames.hpp"

#include "base/QStream/fileServer.hpp"
#include "base/QStream/qfBank.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsWordChar(int c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Terminators as strchr tests them: the zero byte is one, the end of input is not.
bool IsTerminator(const char *set, int c) { return c >= 0 && std::strchr(set, c) != nullptr; }

// A set of bytes for the scanners, filled once per token instead of a strchr per byte.
class ByteSet
{
  uint64_t _bits[4] = {};

public:
  ByteSet() = default;
  explicit ByteSet(const char *bytes, bool withZero = false)
  {
    for (const char *p = bytes; *p; ++p) Insert(static_cast<unsigned char>(*p));
    if (withZero) Insert(0);
  }
  void Insert(unsigned char c) { _bits[c >> 6] |= uint64_t(1) << (c & 63); }
  bool Contains(unsigned char c) const { return (_bits[c >> 6] >> (c & 63)) & 1; }
};

// Puts a character back; the end of the input stays reached.
void PutBack(QIStream &in, int c)
{
  if (c >= 0) in.Unget();
}

void AppendRun(ParamTokenBuffer &buffer, const char *bytes, QFileSize n)
{
  if (n == 0) return;
  int32_t size = buffer.Size();
  buffer.Resize(size + int32_t(n));
  std::memcpy(buffer.Data() + size, bytes, n);
}

// Consumes the run of bytes that pass the test, appending them to the buffer when there
// is one, and then the byte after the run as Get would: the answer is that byte, or -1
// at the end of the input. Runs are scanned in the stream's window; only the window's
// end goes through Get, which refills it (and counts the line a line stream ends).
template <class Test>
int TakeRun(QIStream &in, ParamTokenBuffer *buffer, Test test)
{
  for (;;)
  {
    QFileSize available;
    const char *begin = in.Peek(available);
    const char *p = begin, *end = begin + available;
    while (p < end && test(static_cast<unsigned char>(*p))) ++p;
    if (buffer) AppendRun(*buffer, begin, QFileSize(p - begin));
    if (p < end)
    {
      in.Skip(QFileSize(p - begin) + 1);
      return static_cast<unsigned char>(*p);
    }
    in.Skip(available);
    int c = in.Get();
    if (c < 0 || !test(c)) return c;
    if (buffer) buffer->Add(char(c));
  }
}

int SkipSpace(QIStream &in) { return TakeRun(in, nullptr, [](int c) { return IsSpace(c); }); }

void Append(ParamTokenBuffer &buffer, int c) { buffer.Add(char(c)); }

// The buffer's text so far, zero-terminated, for a message.
const char *SoFar(ParamTokenBuffer &buffer)
{
  buffer.Add(0);
  buffer.Resize(buffer.Size() - 1);
  return buffer.Data();
}

void Terminate(ParamTokenBuffer &buffer)
{
  buffer.Add(0);
}

void Report(QIStream &in, void (*channel)(const char *, ...), const char *format, va_list args)
{
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  QIStream::SourceInfo info = in.GetSourceInfo();
  channel("File %s, line %d: %s", info.name.Data(), info.line, message);
}
} // namespace

void ReportSyntaxError(QIStream &in, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Report(in, &DiagUserError, format, args);
  va_end(args);
}

void ReportSyntaxWarning(QIStream &in, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Report(in, &DiagWarning, format, args);
  va_end(args);
}

void ReadWord(QIStream &in, ParamTokenBuffer &buffer)
{
  buffer.Resize(0);
  int c = SkipSpace(in);
  if (c >= 0 && IsWordChar(c))
  {
    Append(buffer, c);
    c = TakeRun(in, &buffer, [](int b) { return IsWordChar(b); });
  }
  PutBack(in, c);
  Terminate(buffer);
}

bool ReadValueToken(QIStream &in, ParamTokenBuffer &buffer, const char *terminators, bool &quoted)
{
  buffer.Resize(0);
  int c = SkipSpace(in);
  if (c == '"')
  {
    quoted = true;
    for (;;)
    {
      c = TakeRun(in, &buffer, [](int b) { return b != '"' && b != '\n' && b != '\r'; });
      if (c < 0) break;
      if (c == '"')
      {
        int next = in.Get();
        if (next == '"')
        {
          Append(buffer, '"');
          continue;
        }
        // The quoted part is closed: a backslash joins the next part with a line feed.
        PutBack(in, next);
        c = SkipSpace(in);
        if (c != '\\')
        {
          PutBack(in, c);
          break;
        }
        c = in.Get();
        if (c != 'n') ReportSyntaxError(in, "Config: Unsupported escape sequence \\%c after %s", c, SoFar(buffer));
        c = SkipSpace(in);
        if (c != '"') ReportSyntaxError(in, "Config: '\"' expected after %s", SoFar(buffer));
        Append(buffer, '\n');
        continue;
      }
      ReportSyntaxError(in, "Config: End of line encountered after %s", SoFar(buffer));
      Append(buffer, c);
    }
    Terminate(buffer);
    return true;
  }
  quoted = false;
  if (c < 0 || IsTerminator(terminators, c))
  {
    PutBack(in, c);
    Terminate(buffer);
    return false;
  }
  // The run of a value's bytes ends at a terminator (or the zero byte) or a line end.
  ByteSet stops(terminators, true);
  stops.Insert('\n');
  stops.Insert('\r');
  for (;;)
  {
    if (c == '\n' || c == '\r')
    {
      // A value cannot span lines: only a terminator or a line mark may follow.
      for (;;)
      {
        c = SkipSpace(in);
        if (c != '#') break;
        if (!ParseLineDirective(in))
        {
          ReportSyntaxError(in, "Config: Wrong # directive");
          Terminate(buffer);
          return false;
        }
      }
      if (IsTerminator(terminators, c)) PutBack(in, c);
      else if (c >= 0) ReportSyntaxError(in, "Config: '%c' after %s", c, SoFar(buffer));
      break;
    }
    if (c < 0) break;
    Append(buffer, c);
    c = TakeRun(in, &buffer, [&stops](int b) { return !stops.Contains(static_cast<unsigned char>(b)); });
    if (IsTerminator(terminators, c))
    {
      PutBack(in, c);
      break;
    }
  }
  while (buffer.Size() > 0 && IsSpace(static_cast<unsigned char>(buffer[buffer.Size() - 1])))
    buffer.Resize(buffer.Size() - 1);
  bool any = buffer.Size() > 0;
  Terminate(buffer);
  return any;
}

bool ParseLineDirective(QIStream &in)
{
  ParamTokenBuffer word;
  ReadWord(in, word);
  if (std::strcmp(word.Data(), "line") != 0) return false;
  bool quoted;
  ReadValueToken(in, word, " \n\r", quoted);
  int32_t line;
  if (!ScanInt(word.Data(), line)) return false;
  int c = SkipSpace(in);
  if (c != '"')
  {
    PutBack(in, c);
    ReadValueToken(in, word, "\n\r", quoted);
  }
  else
  {
    // A quoted name is read to its closing quote only: the line end after it must count
    // on the marked line, after the new line number is set.
    word.Resize(0);
    for (;;)
    {
      c = in.Get();
      if (c < 0 || c == '\n' || c == '\r') break;
      if (c == '"')
      {
        c = in.Get();
        if (c != '"') break;
      }
      Append(word, c);
    }
    PutBack(in, c);
    Terminate(word);
  }
  in.SetSourceInfo(RString(word.Data()), line - 1);
  return true;
}

// ---- writer

void WriteIndent(QOStream &out, int32_t indent)
{
  for (int32_t i = 0; i < indent; ++i) out.Put('\t');
}

void WriteQuotedText(QOStream &out, const char *text)
{
  out.Put('"');
  for (const char *p = text; *p; ++p)
  {
    if (*p == '"') out.WriteString("\"\"");
    else if (*p == '\r') continue;
    else if (*p == '\n') out.WriteString("\" \\n \"");
    else out.Put(*p);
  }
  out.Put('"');
}

namespace
{
// Elements whose whole text is a decimal number go on one line. Only the form decides the
// layout: a text such as 1e39, too large for a float, is laid out like any other number.
bool IsDecimalText(const char *text)
{
  size_t length = DecimalPrefix(text);
  return length > 0 && text[length] == 0;
}
} // namespace

void ParamRawArray::SaveBody(QOStream &out, int32_t indent, const char *eol) const
{
  bool singleLine = true;
  for (const Ref<IParamArrayValue> &value : _values)
    if (value->IsArrayValue() || !IsDecimalText(value->GetValue())) singleLine = false;
  if (singleLine)
  {
    out.Put('{');
    for (int32_t i = 0; i < Count(); ++i)
    {
      if (i) out.Put(',');
      _values[i]->SaveText(out, indent + 1, eol);
    }
    out.Put('}');
    return;
  }
  out.WriteString(eol);
  WriteIndent(out, indent);
  out.Put('{');
  out.WriteString(eol);
  for (int32_t i = 0; i < Count(); ++i)
  {
    WriteIndent(out, indent + 1);
    _values[i]->SaveText(out, indent + 1, eol);
    if (i + 1 < Count()) out.Put(',');
    out.WriteString(eol);
  }
  WriteIndent(out, indent);
  out.Put('}');
}

void ParamClass::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  RestoreAll();
  WriteIndent(out, indent);
  out.WriteString("class ");
  out.WriteString(_name.Data());
  if (_base)
  {
    out.WriteString(": ");
    out.WriteString(_base->GetName().Data());
  }
  out.WriteString(eol);
  WriteIndent(out, indent);
  out.Put('{');
  out.WriteString(eol);
  for (const ParamEntry *entry : _entries) entry->SaveText(out, indent + 1, eol);
  WriteIndent(out, indent);
  out.WriteString("};");
  out.WriteString(eol);
}

// One statement of a keyword and a name: "class Name;" or "delete Name;".
static void SaveKeywordStatement(QOStream &out, int32_t indent, const char *eol, const char *keyword, const char *name)
{
  WriteIndent(out, indent);
  out.WriteString(keyword);
  out.WriteString(name);
  out.Put(';');
  out.WriteString(eol);
}

void ParamClassDecl::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  SaveKeywordStatement(out, indent, eol, "class ", _name.Data());
}

void ParamClassDelete::SaveText(QOStream &out, int32_t indent, const char *eol) const
{
  SaveKeywordStatement(out, indent, eol, "delete ", _name.Data());
}

// ---- parser

namespace
{
// A value of the text form by the typing rule: expression, quoted text, or the first
// of integer, float and text that the token reads as.
template <class Sink>
void TypedValue(const char *token, bool quoted, bool expression, ParamFile *file, Sink &&sink)
{
  if (expression) return sink.Expression(token);
  if (quoted) return sink.Text(token);
  RString evaluated;
  if (token[0] == '_' && std::strncmp(token, "__EVAL", 6) == 0)
  {
    Evaluator *evaluator = file ? file->GetEvaluator() : nullptr;
    evaluated = evaluator ? evaluator->EvaluateString(token + 6) : RString(token + 6);
    token = evaluated.Data();
  }
  int32_t i;
  float f;
  if (ScanInt(token, i)) return sink.Int(i);
  if (ScanFloat(token, f)) return sink.Float(f);
  sink.Text(token);
}

ParamEntryPool *ReadPoolOf(const ParamFile *file) { return file ? file->ReadPool() : nullptr; }

// Gives a text or expression value made for the read its text: a copy in the read's pool
// when the value is a block of it, else a string of its own.
template <class Value>
void SetReadText(Value *value, const char *text, ParamEntryPool *pool)
{
  if (*text && ParamEntryPool::IsBlockOf(value, pool)) value->SetPooledValue(pool->AddText(text, std::strlen(text)));
  else value->ParamRawValue::SetValue(text);
}

// Hands its name on to the entry it makes: the member's name is counted once, by its entry.
// Values learn their file as they are made, so that the read needs no pass for it after.
struct EntrySink
{
  BankedRString &name;
  ParamFile *file;
  ParamEntryPool *pool;
  ParamEntry *made = nullptr;
  template <class Value>
  Value *Make()
  {
    auto *v = new (pool) Value;
    v->SetBankedName(std::move(name));
    v->SetFile(file);
    made = v;
    return v;
  }
  void Expression(const char *text) { SetReadText(Make<ParamValueExpression>(), text, pool); }
  void Text(const char *text) { SetReadText(Make<ParamValueText>(), text, pool); }
  void Int(int32_t value) { Make<ParamValueInt>()->ParamRawValueInt::SetValue(value); }
  void Float(float value) { Make<ParamValueFloat>()->ParamRawValueFloat::SetValue(value); }
};

// An entry of the kind made without a name, given the banked one.
template <class Entry>
Entry *MakeNamed(BankedRString name, ParamEntryPool *pool)
{
  auto *entry = new (pool) Entry(nullptr);
  entry->SetBankedName(std::move(name));
  return entry;
}

struct ElementSink
{
  ParamRawArray &array;
  ParamFile *file;
  ParamEntryPool *pool;
  template <class Raw>
  void AppendText(const char *text)
  {
    auto *v = new (pool) ParamArrayValueSpec<Raw>;
    v->SetFile(file);
    SetReadText(v, text, pool);
    array.Append(v);
  }
  void Expression(const char *text) { AppendText<ParamRawValueExpression>(text); }
  void Text(const char *text) { AppendText<ParamRawValue>(text); }
  void Int(int32_t value)
  {
    auto *v = new (pool) ParamArrayValueSpec<ParamRawValueInt>;
    v->ParamRawValueInt::SetValue(value);
    array.Append(v);
  }
  void Float(float value)
  {
    auto *v = new (pool) ParamArrayValueSpec<ParamRawValueFloat>;
    v->ParamRawValueFloat::SetValue(value);
    array.Append(v);
  }
};

// Most statements begin with a member name: the first letter rules out most keywords.
bool IsKeyword(const ParamTokenBuffer &word, const char *keyword)
{
  return word.Data()[0] == keyword[0] && std::strcmp(word.Data(), keyword) == 0;
}

// Reads over white space and semicolons and leaves the next character unread.
void SkipSemicolons(QIStream &in)
{
  PutBack(in, TakeRun(in, nullptr, [](int c) { return IsSpace(c) || c == ';'; }));
}
} // namespace

int32_t ParamRawArray::Parse(QIStream &in, ParamFile *file, int32_t depth)
{
  int c = SkipSpace(in);
  if (c != '{')
  {
    ReportSyntaxError(in, "Config: '%c' encountered instead of '{'", c);
    return 3;
  }
  if (depth >= ParamMaxDepth)
  {
    ReportSyntaxError(in, "Config: arrays nested deeper than %d", ParamMaxDepth);
    return 3;
  }
  ParamTokenBuffer token;
  for (;;)
  {
    c = SkipSpace(in);
    int separator;
    if (c == '{')
    {
      PutBack(in, c);
      Ref<ParamArrayValueArray> nested(new (ReadPoolOf(file)) ParamArrayValueArray);
      if (int32_t result = nested->Parse(in, file, depth + 1)) return result;
      Append(nested.GetRef());
      separator = in.Get();
    }
    else if (c == '#')
    {
      if (!ParseLineDirective(in))
      {
        ReportSyntaxError(in, "Config: Wrong # directive");
        return 3;
      }
      continue;
    }
    else
    {
      bool expression = c == '@';
      if (!expression) PutBack(in, c);
      bool quoted;
      bool any = ReadValueToken(in, token, ",;}", quoted);
      separator = in.Get();
      if (separator == ',' || separator == ';' || any || quoted)
        TypedValue(token.Data(), quoted, expression, file, ElementSink{*this, file, ReadPoolOf(file)});
    }
    if (separator < 0)
    {
      ReportSyntaxError(in, "EOF encountered.");
      return 3;
    }
    if (IsSpace(separator)) separator = SkipSpace(in);
    if (separator == '}') break;
    if (separator == ',' || separator == ';') continue;
    ReportSyntaxError(in, "Config: '%c' encountered instead of ','", separator);
    return 3;
  }
  c = SkipSpace(in);
  PutBack(in, c);
  _values.Realloc(_values.Size());
  return 0;
}

void ParamClass::AddParsed(ParamEntry *entry, ParamFile *file, QIStream &in, ParsedNameHashes &names,
                           uint32_t hash)
{
  const char *name = entry->GetName();
  int32_t count = _entries.Size();
  bool present;
  // The hashes stand for the members only while the parser added each of them.
  if (!_index && names.count == count && count < IndexedClassSize)
  {
    present = false;
    for (int32_t i = 0; i < count && !present; ++i)
      present = names.hashes[i] == hash && CompareNoCaseAscii(_entries[i]->GetName().Data(), name) == 0;
    if (!present) names.hashes[names.count++] = hash;
  }
  else present = FindEntryIndex(name) >= 0;
  if (present)
  {
    RString context = GetContext(entry->GetName());
    ReportSyntaxError(in, "%s: Member already defined.", context.Data());
    if (ParamClass *cls = entry->GetClassInterface()) cls->ReleaseLinks();
    delete entry;
    return;
  }
  AppendMember(entry);
  if (entry->GetName() == ParamAccessName())
  {
    entry->SetFile(file);
    _access = entry->GetInteger();
  }
}

int32_t ParamClass::Parse(QIStream &in, ParamFile *file, int32_t depth)
{
  ParamNameCache::Scope namesScope;
  ParamNameCache &names = *namesScope;
  ParamEntryPool *pool = ReadPoolOf(file);
  // The banked name of a word, and its hash with letters folded for AddParsed.
  uint32_t nameHash = 0;
  auto named = [&names, &nameHash](const ParamTokenBuffer &text) {
    const ParamNameCache::Slot &slot = names.Find(text.Data());
    nameHash = slot.noCaseHash;
    return slot.name;
  };
  ParsedNameHashes hashes;
  ParamTokenBuffer word, token;
  for (;;)
  {
    int c = SkipSpace(in);
    if (c < 0 || in.Fail()) return in.Fail() ? 2 : 0;
    if (c == '#')
    {
      if (!ParseLineDirective(in))
      {
        ReportSyntaxError(in, "%s: Wrong # directive", GetContext().Data());
        return 3;
      }
      continue;
    }
    if (c == '}')
    {
      SkipSemicolons(in);
      Compact();
      InheritAccess();
      return 0;
    }
    PutBack(in, c);
    ReadWord(in, word);
    if (IsKeyword(word, "delete"))
    {
      ReadWord(in, word);
      c = SkipSpace(in);
      if (c != ';')
      {
        ReportSyntaxError(in, "%s: '%c' encountered instead of ';'", GetContext().Data(), c);
        return 3;
      }
      auto *record = MakeNamed<ParamClassDelete>(named(word), pool);
      record->SetParent(this);
      AddParsed(record, file, in, hashes, nameHash);
      continue;
    }
    if (IsKeyword(word, "class"))
    {
      ReadWord(in, word);
      c = SkipSpace(in);
      if (c == ';')
      {
        auto *decl = MakeNamed<ParamClassDecl>(named(word), pool);
        decl->SetParent(this);
        AddParsed(decl, file, in, hashes, nameHash);
        continue;
      }
      auto *cls = MakeNamed<ParamClass>(named(word), pool);
      uint32_t clsHash = nameHash;
      cls->SetParent(this);
      if (c == ':')
      {
        ParamTokenBuffer baseName;
        ReadWord(in, baseName);
        // An empty base name finds nothing rather than tripping the lookup's check.
        ParamEntryPtr base = baseName[0] ? FindMember(baseName.Data(), true, true, GParamEntryAllVisible)
                                         : ParamEntryPtr();
        if (!base || !base->IsClass())
        {
          ReportSyntaxError(in, base ? "%s: '%s' is not class" : "%s: Undefined base class '%s'",
                            GetContext(word.Data()).Data(), baseName.Data());
          cls->ReleaseLinks();
          delete cls;
          return 3;
        }
        cls->SetBase(base->GetClassInterface());
        c = in.Get();
      }
      while (c != '{')
      {
        if (c < 0 || !IsSpace(c))
        {
          ReportSyntaxError(in, "%s: '%c' encountered instead of '{'", GetContext().Data(), c);
          cls->ReleaseLinks();
          delete cls;
          return 3;
        }
        c = in.Get();
      }
      if (depth >= ParamMaxDepth)
      {
        ReportSyntaxError(in, "%s: classes nested deeper than %d", GetContext().Data(), ParamMaxDepth);
        cls->ReleaseLinks();
        delete cls;
        return 3;
      }
      if (int32_t result = cls->Parse(in, file, depth + 1))
      {
        cls->ReleaseLinks();
        delete cls;
        return result;
      }
      AddParsed(cls, file, in, hashes, clsHash);
      continue;
    }
    if (IsKeyword(word, "enum"))
    {
      ReadWord(in, word);
      c = SkipSpace(in);
      if (c != '{')
      {
        ReportSyntaxError(in, "%s: '%c' encountered instead of '{'", GetContext().Data(), c);
        return 3;
      }
      Evaluator *evaluator = file ? file->GetEvaluator() : nullptr;
      int32_t counter = 0;
      for (;;)
      {
        ReadWord(in, word);
        c = SkipSpace(in);
        if (c == '=')
        {
          bool quoted;
          ReadValueToken(in, token, ",}", quoted);
          c = in.Get();
          float value = evaluator ? evaluator->EvaluateExpression(RString(token.Data())) : 0.0f;
          counter = RoundToInt(value);
        }
        if (evaluator) evaluator->SetVariable(word.Data(), float(counter), 1, 1);
        ++counter;
        if (c == ',') continue;
        if (c == '}')
        {
          SkipSemicolons(in);
          break;
        }
        ReportSyntaxError(in, "%s: '%c' encountered instead of '}'", GetContext().Data(), c);
        return 3;
      }
      continue;
    }
    if (IsKeyword(word, "__EXEC"))
    {
      c = SkipSpace(in);
      if (c != '(')
      {
        ReportSyntaxError(in, "%s: '%c' encountered instead of '('", GetContext().Data(), c);
        return 3;
      }
      bool quoted;
      ReadValueToken(in, token, ")", quoted);
      c = in.Get();
      if (c != ')')
      {
        ReportSyntaxError(in, "%s: '%c' encountered instead of ')'", GetContext().Data(), c);
        return 3;
      }
      SkipSemicolons(in);
      if (file && file->GetEvaluator()) file->GetEvaluator()->Execute(token.Data());
      continue;
    }
    // A member: array or value.
    BankedRString name = named(word);
    c = in.Get();
    if (c == '[')
    {
      c = SkipSpace(in);
      if (c != ']')
      {
        ReportSyntaxError(in, "Config: %s: '%c' encountered instead of ']'", GetContext(name).Data(), c);
        return 3;
      }
      c = SkipSpace(in);
      if (c != '=')
      {
        ReportSyntaxError(in, "Config: %s: '%c' encountered instead of '='", GetContext(name).Data(), c);
        return 3;
      }
      auto *array = MakeNamed<ParamArray>(std::move(name), pool);
      if (int32_t result = array->ParamRawArray::Parse(in, file, depth))
      {
        delete array;
        return result;
      }
      c = SkipSpace(in);
      if (c != ';')
      {
        ReportSyntaxError(in, "%s: '%c' encountered instead of ';'", GetContext(array->GetName()).Data(), c);
        delete array;
        return 3;
      }
      AddParsed(array, file, in, hashes, nameHash);
      continue;
    }
    if (c >= 0 && IsSpace(c)) c = SkipSpace(in);
    if (c != '=')
    {
      bool quoted;
      ReadValueToken(in, token, "\n", quoted);
      DiagWarning("Error context %s", token.Data());
      ReportSyntaxError(in, "'%s': '%c' encountered instead of '='", GetContext(name).Data(), c);
      return 3;
    }
    c = SkipSpace(in);
    bool expression = c == '@';
    if (!expression) PutBack(in, c);
    bool quoted;
    ReadValueToken(in, token, ";\n\r", quoted);
    int t = in.Get();
    if (t == '\n' || t == '\r')
      ReportSyntaxWarning(in, "'%s': Missing ';' at the end of line", GetContext(name).Data());
    else if (t != ';')
    {
      if (!quoted)
      {
        ReportSyntaxError(in, "'%s': '%c' encountered instead of ';'", GetContext(name).Data(), t);
        return 3;
      }
      PutBack(in, t);
      ReportSyntaxWarning(in, "'%s': Missing ';' at the end of line", GetContext(name).Data());
    }
    EntrySink sink{name, file, pool};
    TypedValue(token.Data(), quoted, expression, file, sink);
    AddParsed(sink.made, file, in, hashes, nameHash);
  }
}

// ---- root entry points of the text form

int32_t ParamFile::ParseStream(QIStream &in, IParamClassSource *source, intptr_t evaluatorContext)
{
  Ref<IParamClassSource> hold(source);
  Clear();
  CreateEvaluator(evaluatorContext);
  _evaluator->Begin();
  _pool = ParamEntryPool::ForSource(int64_t(in.GetDataSize()));
  _reading = true;
  int32_t result = ParamClass::Parse(in, this);
  _reading = false;
  _evaluator->End();
  Ref<IParamClassSource> use(source ? source : new ParamClassOwnerNoUnload(""));
  if (use->CanUnload())
  {
    // Text cannot be read back class by class: its classes stay loaded.
    DiagLog("Strange - source %s of .cpp file can unload", use->GetContextName().Data());
    use = new ParamClassOwnerIndirectNoUnload(use.GetRef());
  }
  AttachSource(use.GetRef());
  if (in.Fail()) return 2;
  int c = in.Get();
  if (c >= 0)
  {
    DiagUserError("Config %s: some input after EndOfFile.", _name.Data());
    return 3;
  }
  return result;
}

int32_t ParamFile::Parse(const char *name, IParamClassSource *source, intptr_t evaluatorContext)
{
  // A missing file leaves no earlier tree behind under its name, where a later save
  // would write the old content to the new file.
  if (!QIFStreamB::FileExist(name))
  {
    Clear();
    SetName(name);
    return 0;
  }
  SetName(name);
  QOStrStream text;
  if (!PreprocessFromFile(text, name)) return 3;
  auto *inner = new QIStrStream;
  inner->InitFromOutput(text);
  QIPreprocessedStream in(inner);
  int32_t result = ParseStream(in, source, evaluatorContext);
  SetName(name);
  if (in.Fail()) return in.GetError() ? in.GetError() : 2;
  return result;
}

int32_t ParamFile::Save(const char *name) const
{
  QOFStream out(name);
  SaveText(out, 0, "\r\n");
  out.Close();
  return out.Fail() ? (out.GetError() ? out.GetError() : LSDiskError) : 0;
}
