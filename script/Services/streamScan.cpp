// The stream commands that test and scan the front of an IOStream through its
// look-ahead: pattern tests, numbers and identifiers, white space, lines, searching for
// a text, and XML tags.
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/ioStream.hpp"
#include "script/Services/streamCommands.hpp"

#include <algorithm>
#include <string>

namespace
{
GdIOStream &StreamOf(const GameValue &value)
{
  return *static_cast<GdIOStream *>(value.GetData());
}

// White space as the C library classifies it in its default locale.
bool IsSpace(unsigned char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsLetter(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A pattern test at the front: the examined length starts at 0; a pattern that does not
// compile, or a match that fails with an error, is error FOREIGN and false.
bool TestFront(GameState *state, GdIOStream &stream, const char *pattern)
{
  stream._examined = 0;
  Ref<RegExpProgram> program = RegExpCompileCached(pattern);
  int32_t error = program->GetError();
  if (error == RegExpOk && stream.MatchFront(program.GetRef(), error)) return true;
  if (error != RegExpOk)
  {
    std::string message = std::string("Error in regular expression: ") + RegExpErrorMessage(error);
    state->SetError(EvalForeign, message.c_str());
  }
  return false;
}

// The text as a pattern that matches it byte for byte.
std::string Literal(const char *text)
{
  std::string pattern;
  for (const char *p = text; *p; ++p)
  {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) pattern += '\\';
    pattern += *p;
  }
  return pattern;
}

// Consumes exactly the count (the rule's relative form is for n <= 0 only).
void ConsumeCount(GdIOStream &stream, int64_t count)
{
  if (count > 0) stream.Consume(nullptr, count);
}

GameValue EatSpace(const GameValue &argument, bool stopAtLineFeed)
{
  GdIOStream &stream = StreamOf(argument);
  stream._examined = 0;
  int64_t at = 0;
  for (;;)
  {
    unsigned char c = stream.Peek(at);
    if (stopAtLineFeed && c == '\n')
    {
      // Leave the byte before the line feed and the line feed at the front, covered by
      // the examined length, so that "ignore" 0 takes a CR LF line end.
      int64_t before = at >= 1 ? at - 1 : 0;
      ConsumeCount(stream, before);
      stream._examined = at + 1 - before;
      return argument;
    }
    if (!IsSpace(c)) break;
    // Long runs are consumed as they are scanned, so the look-ahead stays small.
    if (++at == 256)
    {
      ConsumeCount(stream, at);
      at = 0;
    }
  }
  ConsumeCount(stream, at);
  stream._examined = 0;
  return argument;
}
} // namespace

namespace StreamCommands
{
GameValue ExploreFor(GameState *state, const GameValue &left, const GameValue &right)
{
  std::string pattern = std::string("^") + right.GetString().Data();
  return GameValue(TestFront(state, StreamOf(left), pattern.c_str()));
}

GameValue TestNumber(GameState *state, const GameValue &argument)
{
  return GameValue(TestFront(state, StreamOf(argument), "^[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?"));
}

GameValue TestNumberInt(GameState *state, const GameValue &argument)
{
  return GameValue(TestFront(state, StreamOf(argument), "^[-+]?[0-9]+"));
}

GameValue TestIdentifier(GameState *state, const GameValue &argument)
{
  return GameValue(TestFront(state, StreamOf(argument), "^[_a-zA-Z][_a-zA-Z0-9]*"));
}

GameValue SkipUntil(GameState *, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  stream._examined = 0;
  if (stream.InputError() != ArchiveOk) return left;
  RString text = right.GetString();
  StreamLookAhead &lookAhead = stream.LookAhead();
  int64_t at = lookAhead.Find(stream._input.GetRef(), text.Data(), text.GetLength());
  if (at < 0)
  {
    // Not before the end: nothing consumed; the look went one past the bytes there are.
    stream._examined = lookAhead.Held() + 1;
    return left;
  }
  stream._examined = at + text.GetLength();
  ConsumeCount(stream, at);
  return left;
}

GameValue EatWS(GameState *, const GameValue &argument)
{
  return EatSpace(argument, false);
}

GameValue EatWSEOL(GameState *, const GameValue &argument)
{
  return EatSpace(argument, true);
}

GameValue GetLine(GameState *, const GameValue &argument)
{
  GdIOStream &stream = StreamOf(argument);
  StreamLookAhead &lookAhead = stream.LookAhead();
  // The line: what "[^\r\n]*" matches at the front (a zero byte reads as the end).
  int64_t length = lookAhead.FindLineStop(stream._input.GetRef());
  // The line is held in the look-ahead: copied from there once.
  RString line(reinterpret_cast<const char *>(lookAhead.Front()), int32_t(std::min<int64_t>(length, MaxStringLength)));
  stream._examined = length;
  stream.Consume(nullptr, 0);
  // Its end: carriage returns and a line feed, or a lone carriage return.
  int64_t returns = 0;
  while (stream.Peek(returns) == '\r') ++returns;
  bool lineFeed = stream.Peek(returns) == '\n';
  if (lineFeed) stream._examined = returns + 1;
  else stream._examined = returns >= 1 ? 1 : returns + 1;
  stream.Consume(nullptr, 0);
  return GameValue(line);
}

GameValue TestXMLTag(GameState *state, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  RString name = right.GetString();
  if (name.GetLength() == 0) return GameValue(0.0f);
  // Blanks are the bytes 0x01 to "!".
  const std::string blank = "[\x01-!]";
  std::string open = "^<" + blank + "*" + Literal(name.Data());
  if (name.Data()[0] == '/')
  {
    std::string closing = open + blank + "*>";
    return GameValue(TestFront(state, stream, closing.c_str()) ? 0.0f : 1.0f);
  }
  std::string attributes = "(" + blank + "+[a-zA-Z_][a-zA-Z0-9_]+=\"[^\"]*\"" + blank + "*)*" + blank + "*";
  std::string empty = open + attributes + "/>";
  if (TestFront(state, stream, empty.c_str())) return GameValue(2.0f);
  if (state->GetLastError() != EvalOK) return GameValue(0.0f);
  std::string opening = open + attributes + ">";
  return GameValue(TestFront(state, stream, opening.c_str()) ? 1.0f : 0.0f);
}

GameValue GetXMLTag(GameState *state, const GameValue &argument)
{
  GdIOStream &stream = StreamOf(argument);
  // What the preceding test matched is consumed, not what the parse looks at.
  int64_t tested = stream._examined;
  GameValue result = state->CreateGameValue(GameArray);
  GameArrayType &items = result.GetArray();
  bool parsed = false;
  int64_t at = 0;
  if (stream.Peek(at++) == '<')
  {
    while (unsigned char c = stream.Peek(at))
    {
      if (c > 0x21) break;
      ++at;
    }
    // The name ends at ">" and "/" as well as at white space: a tag written without a
    // blank before them would otherwise run on into the text after it and never parse.
    std::string tag;
    for (unsigned char c; (c = stream.Peek(at)) != 0 && !IsSpace(c) && c != '>' && c != '/'; ++at) tag += char(c);
    items.Add(GameValue(tag.c_str()));
    for (;;)
    {
      unsigned char c = stream.Peek(at);
      if (IsSpace(c) || c == '/')
      {
        ++at;
        continue;
      }
      if (c == '>')
      {
        parsed = true;
        break;
      }
      if (!IsLetter(c)) break;
      std::string attribute, value;
      for (; (c = stream.Peek(at)) != 0 && c != '='; ++at) attribute += char(c);
      if (c != '=' || stream.Peek(++at) != '"') break;
      for (++at; (c = stream.Peek(at)) != 0 && c != '"'; ++at) value += char(c);
      if (c != '"') break;
      ++at;
      items.Add(GameValue(attribute.c_str()));
      items.Add(GameValue(value.c_str()));
    }
  }
  stream._examined = tested;
  if (!parsed)
  {
    state->SetError(EvalForeign, "XMLTag was not tested");
    return GameValue(CreateNil(GameArray));
  }
  stream.Consume(nullptr, 0);
  return result;
}
} // namespace StreamCommands
