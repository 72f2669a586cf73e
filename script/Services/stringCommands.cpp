// The string and array commands: element and range access with "@", searching and
// comparing, case conversion, C-style unescaping, character codes, number reading and
// hexadecimal conversion, and splitting a file path; and their table.
#include "script/Services/stringCommands.hpp"

#include "base/Common/pathname.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptServices.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
// Indexes and bounds as integers: the number rounded to the nearest integer, halves to
// the even neighbour. Numbers beyond any text or array (and NaN, read as far below
// every index) are clamped, so that the range arithmetic stays exact.
constexpr int64_t FarIndex = int64_t(1) << 40;

int64_t ToIndex(float value)
{
  if (std::isnan(value)) return -FarIndex;
  if (value >= float(FarIndex)) return FarIndex;
  if (value <= -float(FarIndex)) return -FarIndex;
  return int64_t(std::nearbyint(value));
}

GameValue NilOf(GameType type)
{
  return GameValue(CreateNil(type));
}

// The index counted from the end when it is negative; false when it is outside 0 to
// count - 1.
bool ElementIndex(const GameValue &index, int64_t count, int64_t &at)
{
  at = ToIndex(index.GetScalar());
  if (at < 0) at += count;
  return at >= 0 && at < count;
}

enum class Range
{
  Wrong,
  Nothing,
  Part,
};

// The range [from, to) that the range array selects among count elements. A range array
// that does not hold one or two numbers is a TYPE error; a start at or beyond the end
// selects nothing (nil, no error).
Range ReadRange(GameState *state, const GameValue &range, int64_t count, int64_t &from, int64_t &to)
{
  const GameArrayType &bounds = range.GetArray();
  bool numbers = bounds.Size() == 1 || bounds.Size() == 2;
  for (int32_t i = 0; numbers && i < bounds.Size(); ++i) numbers = bounds[i].GetType() == GameScalar;
  if (!numbers)
  {
    state->SetError(EvalType);
    return Range::Wrong;
  }
  from = ToIndex(bounds[0].GetScalar());
  to = bounds.Size() == 2 ? ToIndex(bounds[1].GetScalar()) : count;
  if (from < 0)
  {
    from += count;
    if (from < 0) from = 0;
    // A negative end is a length counted from the start.
    if (to < 0) to = from - to;
    if (to > count) to = count;
    if (to < from) std::swap(from, to);
  }
  else
  {
    if (from >= count) return Range::Nothing;
    if (to < 0) to = from - to;
    if (to > count) to = count;
  }
  if (to < from) to = from;
  return Range::Part;
}

// A text of the bytes [from, to) of the text.
GameValue Part(const RString &text, int64_t from, int64_t to)
{
  if (to <= from) return GameValue("");
  return GameValue(RString(text.Data() + from, int32_t(to - from)));
}

// A private copy of the text with each byte converted.
GameValue Converted(const RString &text, char (*convert)(char))
{
  std::string copy = text.Data();
  for (char &c : copy) c = convert(c);
  return GameValue(copy.c_str());
}

// The length of the value's text: as a text value keeps it, so that a text read
// character by character is not measured again at every character.
int32_t TextLength(const GameValue &value, const RString &text)
{
  const GameData *data = value.GetData();
  if (data && data->GetKind() == GameKindString) return static_cast<const GameDataString *>(data)->GetLength();
  return text.GetLength();
}

// The text of one byte (never the zero byte, which ends a text): made once for each byte
// and shared by every element "@" gives. A value holding it is counted against the
// values' budget as it would be for a text of its own, since each value counts the block
// it holds; the table itself, 255 texts of one byte, lives as long as the program.
const RString &OneByteText(char c)
{
  static const RString *const table = [] {
    RString *texts = new RString[256];
    for (int32_t i = 1; i < 256; ++i)
    {
      char byte = char(i);
      texts[i] = RString(&byte, 1);
    }
    return texts;
  }();
  return table[uint8_t(c)];
}

int32_t HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

// The tables are built on the first registration, after the string bank they name their
// entries in, and live as long as the program.
void RegisterStringCommands(GameState &state)
{
  using namespace StringCommands;
  constexpr GameType Scalar = GameScalar;
  constexpr GameType Array = GameArray;
  constexpr GameType String = GameString;
  static const BinaryOperatorEntry binary[] = {
      {GameAnyButNothing, "@", 9, ElementOfArray, Array, Scalar},
      {String, "@", 9, ElementOfText, String, Scalar},
      {Array, "@", 9, RangeOfArray, Array, Array},
      {String, "@", 9, RangeOfText, String, Array},
      {Scalar, "find", 4, Find, String, String},
      {Scalar, "findi", 4, FindNoCase, String, String},
      {Array, "sortBy", 4, SortBy, Array, String},
      {Scalar, "strCmp", 4, StrCmp, String, String},
  };
  static const UnaryOperatorEntry unary[] = {
      {Scalar, "count", Count, String},        {String, "CEsc", CEscape, String},
      {String, "chr", Chr, Scalar},            {Scalar, "asc", Asc, String},
      {Array, "splitPath", SplitPath, String}, {Scalar, "val", Val, String},
      {Scalar, "fromHex", FromHex, String},    {String, "toHex", ToHex, Scalar},
      {String, "tolower", ToLower, String},    {String, "toupper", ToUpper, String},
  };
  // All but sortBy, which runs code, look at nothing of a context but its error: blocks
  // that call them may run in their calling context.
  DeclareContextBlind({ElementOfArray, ElementOfText, RangeOfArray, RangeOfText, Find, FindNoCase, StrCmp});
  DeclareContextBlind({Count, CEscape, Chr, Asc, SplitPath, Val, FromHex, ToHex, ToLower, ToUpper});
  state.AddBinaryOperators(int32_t(std::size(binary)), binary);
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
}

namespace StringCommands
{
char LowerByte(char c)
{
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

char UpperByte(char c)
{
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

uint32_t ReadHex(const char *text)
{
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  uint64_t value = 0;
  for (int32_t digit; (digit = HexDigit(*p)) >= 0; ++p)
    if (value <= 0xFFFFFFFFu) value = value * 16 + uint64_t(digit);
  if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

void WriteHex(float value, char (&text)[9])
{
  uint32_t bits = 0;
  if (!std::isnan(value))
  {
    double rounded = std::nearbyint(double(value));
    if (rounded < -2147483648.0) bits = 0x80000000u;
    else if (rounded > 4294967295.0) bits = 0xFFFFFFFFu;
    else bits = uint32_t(int64_t(rounded));
  }
  constexpr char Digits[] = "0123456789ABCDEF";
  char reversed[8];
  int32_t n = 0;
  do reversed[n++] = Digits[bits & 15];
  while ((bits >>= 4) != 0);
  for (int32_t i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
  text[n] = 0;
}

GameValue ElementOfArray(GameState *, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = left.GetArray();
  int64_t at;
  if (!ElementIndex(right, array.Size(), at)) return NilOf(GameAnyButNothing);
  return array[int32_t(at)];
}

GameValue ElementOfText(GameState *, const GameValue &left, const GameValue &right)
{
  // A text value's own text and length, without a copy of the text.
  const GameData *data = left.GetData();
  if (data && data->GetKind() == GameKindString)
  {
    const GameDataString &string = *static_cast<const GameDataString *>(data);
    int64_t at;
    if (!ElementIndex(right, string.GetLength(), at)) return GameValue("");
    return GameValue(OneByteText(string.Value().Data()[at]));
  }
  RString text = left.GetString();
  int64_t at;
  if (!ElementIndex(right, TextLength(left, text), at)) return GameValue("");
  // A new value, as every element is, but its one byte shares the text made once for it.
  return GameValue(OneByteText(text.Data()[at]));
}

GameValue RangeOfArray(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = left.GetArray();
  int64_t from, to;
  if (ReadRange(state, right, array.Size(), from, to) != Range::Part) return NilOf(GameArray);
  GameValue result = state->CreateGameValue(GameArray);
  GameArrayType &part = result.GetArray();
  part.Realloc(int32_t(to - from));
  for (int64_t i = from; i < to; ++i) part.Add(array[int32_t(i)]);
  return result;
}

GameValue RangeOfText(GameState *state, const GameValue &left, const GameValue &right)
{
  RString text = left.GetString();
  int64_t from, to;
  if (ReadRange(state, right, text.GetLength(), from, to) != Range::Part) return NilOf(GameString);
  return Part(text, from, to);
}

GameValue Find(GameState *, const GameValue &left, const GameValue &right)
{
  RString text = left.GetString();
  const char *found = std::strstr(text.Data(), right.GetString().Data());
  if (!found) return NilOf(GameScalar);
  return GameValue(float(found - text.Data()));
}

GameValue FindNoCase(GameState *, const GameValue &left, const GameValue &right)
{
  std::string text = left.GetString().Data();
  std::string pattern = right.GetString().Data();
  for (char &c : text) c = LowerByte(c);
  for (char &c : pattern) c = LowerByte(c);
  size_t found = text.find(pattern);
  if (found == std::string::npos) return NilOf(GameScalar);
  return GameValue(float(found));
}

GameValue StrCmp(GameState *, const GameValue &left, const GameValue &right)
{
  int order = std::strcmp(left.GetString().Data(), right.GetString().Data());
  return GameValue(order < 0 ? -1.0f : order > 0 ? 1.0f : 0.0f);
}

GameValue Count(GameState *, const GameValue &argument)
{
  // A text value's own length, without a copy of its text.
  const GameData *data = argument.GetData();
  if (data && data->GetKind() == GameKindString)
    return GameValue(float(static_cast<const GameDataString *>(data)->GetLength()));
  return GameValue(float(argument.GetString().GetLength()));
}

GameValue CEscape(GameState *, const GameValue &argument)
{
  RString text = argument.GetString();
  std::string out;
  for (const char *p = text.Data(); *p;)
  {
    char c = *p++;
    if (c != '\\')
    {
      out += c;
      continue;
    }
    // The escape takes the next byte, also the text's end (a zero, which ends the result).
    char e = *p;
    if (e) ++p;
    unsigned value = 0;
    switch (e)
    {
    case 'n':
      value = '\n';
      break;
    case 'r':
      value = '\r';
      break;
    case 't':
      value = '\t';
      break;
    case 'x':
      for (int32_t digit; (digit = HexDigit(*p)) >= 0; ++p) value = (value * 16 + unsigned(digit)) & 0xFF;
      break;
    case '0':
      for (; *p >= '0' && *p <= '7'; ++p) value = (value * 8 + unsigned(*p - '0')) & 0xFF;
      break;
    default:
      value = static_cast<unsigned char>(e);
      break;
    }
    if (value == 0) break;
    out += char(value);
  }
  return GameValue(out.c_str());
}

GameValue Chr(GameState *, const GameValue &argument)
{
  float value = argument.GetScalar();
  if (!std::isfinite(value)) return GameValue("");
  double byte = std::fmod(std::nearbyint(double(value)), 256.0);
  if (byte < 0) byte += 256.0;
  char text[2] = {char(int32_t(byte)), 0};
  return GameValue(text);
}

GameValue Asc(GameState *, const GameValue &argument)
{
  RString text = argument.GetString();
  if (text.IsEmpty()) return NilOf(GameScalar);
  return GameValue(float(static_cast<signed char>(text.Data()[0])));
}

GameValue SplitPath(GameState *state, const GameValue &argument)
{
  Pathname path(argument.GetString().Data());
  const char *full = path.GetFullPath();
  std::string drive, folder, title, extension;
  if (full && *full)
  {
    drive = std::string(1, full[0]) + ":\\";
    folder = path.GetDirectory() ? path.GetDirectory() : "";
    bool letterAndColon = ((full[0] | 0x20) >= 'a' && (full[0] | 0x20) <= 'z') && full[1] == ':';
    if (letterAndColon) folder.erase(0, std::min<size_t>(3, folder.size()));
    title = path.GetFiletitle() ? path.GetFiletitle() : "";
    extension = path.GetExtension() ? path.GetExtension() : "";
  }
  GameValue result = state->CreateGameValue(GameArray);
  GameArrayType &parts = result.GetArray();
  for (const std::string *part : {&drive, &folder, &title, &extension}) parts.Add(GameValue(part->c_str()));
  return result;
}

GameValue Val(GameState *, const GameValue &argument)
{
  return GameValue(float(LeadingDecimal(argument.GetString().Data())));
}

GameValue FromHex(GameState *, const GameValue &argument)
{
  return GameValue(float(ReadHex(argument.GetString().Data())));
}

GameValue ToHex(GameState *, const GameValue &argument)
{
  char text[9];
  WriteHex(argument.GetScalar(), text);
  return GameValue(text);
}

GameValue ToLower(GameState *, const GameValue &argument)
{
  return Converted(argument.GetString(), LowerByte);
}

GameValue ToUpper(GameState *, const GameValue &argument)
{
  return Converted(argument.GetString(), UpperByte);
}
} // namespace StringCommands
