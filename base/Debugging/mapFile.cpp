/*
 * Loads the linker's text map of the program and answers which symbol holds an address, with its
 * name in readable form. LoadFor derives the map's path from the command line; ReadFile parses and
 * sorts the symbols, then builds the section index. FindSymbol needs that order and that index,
 * and the name and function-start lookups by address go through it, while the other lookups scan
 * the table from the front. Names are stored decorated and made readable by UnDecorateName when
 * they are asked for. ApplyOffset moves the whole table to where the code really lies.
 */
#include "base/Debugging/mapFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

// GUnDecorateSymbolName and GMapFile are built among the start-up steps of the program's
// globals unit (base/Common/startupSteps54to56.inl).

namespace
{
constexpr size_t ResultSize = 256;

// A text being built into a fixed buffer: whatever does not fit is dropped.
struct TextOut
{
  char *data;
  size_t capacity; // including the terminating NUL
  size_t length = 0;

  // The buffer must have room for at least the terminator, which is written at once and again
  // after each character, so the text can be read at any moment.
  TextOut(char *buffer, size_t size) : data(buffer), capacity(size) { data[0] = 0; }
  void Put(char c)
  {
    if (length + 1 < capacity)
    {
      data[length++] = c;
      data[length] = 0;
    }
  }
  void Put(const char *text)
  {
    while (*text) Put(*text++);
  }
  void Put(const char *text, size_t count)
  {
    for (size_t i = 0; i < count && text[i]; ++i) Put(text[i]);
  }
};

// ---- the reader of "?name@scope@@..." names ----

// Nesting through template arguments is bounded: the names come from a file.
constexpr int MaxDepth = 16;

// The three readers call one another: a name has parts, a template part has arguments, and an
// argument may be a type or another name. Each returns the position behind what it read and stops
// at the terminating NUL, so a damaged name ends early and is not read past its end.
const char *ReadDecoratedName(TextOut &out, const char *s, int depth);

const char *ReadNamePart(TextOut &out, const char *s, int depth);

// Writes one type and returns the position behind it. Past the depth limit it returns s unmoved,
// which callers that loop must allow for.
const char *ReadType(TextOut &out, const char *s, int depth)
{
  if (depth > MaxDepth || !*s) return s;
  char c = *s++;
  switch (c)
  {
  case 'C': out.Put("signed char"); return s;
  case 'D': out.Put("char"); return s;
  case 'E': out.Put("unsigned char"); return s;
  case 'F': out.Put("short"); return s;
  case 'G': out.Put("unsigned short"); return s;
  case 'H': out.Put("int"); return s;
  case 'I': out.Put("unsigned"); return s;
  case 'J': out.Put("long"); return s;
  case 'K': out.Put("unsigned long"); return s;
  case 'M': out.Put("float"); return s;
  case 'N': out.Put("double"); return s;
  case 'O': out.Put("long double"); return s;
  case 'X': out.Put("void"); return s;
  case '_':
    if (*s == 'N') out.Put("bool");
    else if (*s == 'J') out.Put("__int64");
    else out.Put("?");
    return *s ? s + 1 : s;
  case 'P':
  case 'Q':
    // The letter after the pointer code is skipped without a trace in the text: "PBD" gives "char
    // *".
    if (*s == 'A' || *s == 'B' || *s == 'C') ++s;
    s = ReadType(out, s, depth + 1);
    out.Put(c == 'P' ? " *" : "[]");
    return s;
  case 'T':
  case 'U':
  case 'V':
  {
    // A class name is a run of parts closed by one more "@": in "VFoo@@" the first "@" ends the
    // part Foo and the second ends the type.
    bool first = true;
    while (*s && *s != '@')
    {
      if (!first) out.Put("::");
      first = false;
      s = ReadNamePart(out, s, depth + 1);
    }
    return *s ? s + 1 : s;
  }
  default: out.Put("?"); return s;
  }
}

// Reads one part of a name and steps over the "@" that closes it. A plain part is copied;
// "?$Array@H@" becomes "Array<int>". Without a closing "@" the rest of the text is given up and
// shown as "?".
const char *ReadNamePart(TextOut &out, const char *s, int depth)
{
  if (s[0] != '?' || s[1] != '$')
  {
    const char *at = std::strchr(s, '@');
    if (!at)
    {
      out.Put("?");
      return s + std::strlen(s);
    }
    out.Put(s, size_t(at - s));
    return at + 1;
  }
  // A template: its name, then the arguments up to "@".
  s += 2;
  const char *at = std::strchr(s, '@');
  if (!at)
  {
    out.Put("?");
    return s + std::strlen(s);
  }
  out.Put(s, size_t(at - s));
  out.Put("<");
  s = at + 1;
  bool first = true;
  while (*s && *s != '@' && depth <= MaxDepth)
  {
    if (!first) out.Put(",");
    first = false;
    const char *before = s;
    if (s[0] == '$')
    {
      // An argument that is itself a decorated name is made readable in place.
      if (s[1] == '1' && s[2] == '?') s = ReadDecoratedName(out, s + 2, depth + 1);
      else if (s[1] && s[2] == '?')
      {
        // Copied as it stands: the decorated name is read only to find where it ends.
        char scratch[ResultSize];
        TextOut ignored(scratch, sizeof(scratch));
        const char *end = ReadDecoratedName(ignored, s + 2, depth + 1);
        out.Put(s, size_t(end - s));
        s = end;
      }
      else
      {
        out.Put("?");
        s += s[1] ? 2 : 1;
      }
    }
    else s = ReadType(out, s, depth + 1);
    // At the depth limit ReadType does not move; without this step the loop would never end.
    if (s == before) ++s;
  }
  out.Put(">");
  return *s ? s + 1 : s;
}

const char *SpecialMemberName(char code)
{
  switch (code)
  {
  case '0': return "constructor";
  case '1': return "destructor";
  case '2': return "operator new";
  case '3': return "operator delete";
  case '4': return "operator =";
  case '5': return "operator >>";
  case '6': return "operator <<";
  case '8': return "operator ==";
  case 'A': return "operator []";
  case 'B': return "operator (cast)";
  case 'C': return "operator ->";
  case 'E': return "operator ++";
  case 'H': return "operator +";
  case 'R': return "operator ()";
  default: return nullptr;
  }
}

// s points at the "?" that starts a decorated name; the readable form goes to out.
const char *ReadDecoratedName(TextOut &out, const char *s, int depth)
{
  ++s;
  char baseBuffer[ResultSize];
  // The member's own name stands first in the decorated text but last in the readable one, so it
  // waits here until the scope is written. "?Run@Task@@YAXXZ" puts "Run" here, writes "Task::" to
  // out and then appends "Run".
  TextOut base(baseBuffer, sizeof(baseBuffer));
  // A "?" followed by "$" is a template name, not a special member, and is left to ReadNamePart.
  if (s[0] == '?' && s[1] && s[1] != '$')
  {
    char code = s[1];
    s += 2;
    if (code == '_')
    {
      char second = *s;
      if (second) ++s;
      if (second == 'G') base.Put("scalar delete");
      else if (second == 'E') base.Put("vector delete");
      else
      {
        base.Put("??? destruct ");
        base.Put(second);
      }
    }
    else if (const char *name = SpecialMemberName(code)) base.Put(name);
    else
    {
      base.Put("operator??");
      base.Put(code);
    }
  }
  else s = ReadNamePart(base, s, depth);

  // The scope, in the order its parts stand.
  while (*s && *s != '@')
  {
    const char *before = s;
    s = ReadNamePart(out, s, depth + 1);
    out.Put("::");
    if (s == before) break;
  }
  if (*s == '@') ++s;

  if (*s == 'Y' || *s == 'Q')
  {
    ++s;
    if (*s == 'A' || *s == 'I' || *s == 'G') ++s;
    // The type is read only to move s past it; its text is thrown away. A caller reading template
    // arguments needs to know where this name ends.
    char typeBuffer[ResultSize];
    TextOut dropped(typeBuffer, sizeof(typeBuffer));
    s = ReadType(dropped, s, depth + 1);
  }
  else if (*s == '2' || *s == '3') ++s;
  if (*s == 'X') ++s;
  if (*s == 'Z') ++s;
  out.Put(base.data);
  return s;
}

bool StartsWith(const char *text, const char *prefix)
{
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsWordCharacter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Shortens the platform undecorator's text: no access or storage words in front, no
// calling conventions or "struct"/"class" before a name.
void Simplify(char *text)
{
  static const char *const leading[] = {"public: ", "private: ", "protected: ", "virtual ", "static "};
  static const char *const anywhere[] = {"__thiscall ", "__cdecl ", "struct ", "class "};
  if (std::strlen(text) > 512) text[511] = 0;
  // Starts over after each removal, because the words come in combinations such as "public:
  // virtual ".
  for (bool dropped = true; dropped;)
  {
    dropped = false;
    for (const char *word : leading)
      if (StartsWith(text, word))
      {
        std::memmove(text, text + std::strlen(word), std::strlen(text) - std::strlen(word) + 1);
        dropped = true;
      }
  }
  for (size_t i = 0; text[i];)
  {
    bool dropped = false;
    // Only the start of a word counts; otherwise "Subclass " would lose its "class ". After a
    // removal i stays, so the text that moved up is tested too.
    if (i == 0 || !IsWordCharacter(text[i - 1]))
      for (const char *word : anywhere)
        if (StartsWith(text + i, word))
        {
          std::memmove(text + i, text + i + std::strlen(word), std::strlen(text + i) - std::strlen(word) + 1);
          dropped = true;
          break;
        }
    if (!dropped) ++i;
  }
}

void CopyResult(char out[ResultSize], const char *text)
{
  TextOut result(out, ResultSize);
  result.Put(text);
}

// Moves s past the hexadecimal digits and returns their value: "0001:" gives 1 and leaves s on the
// colon. Without a digit the result is 0 and s stays.
uint64_t ParseHex(const char *&s)
{
  uint64_t value = 0;
  for (;; ++s)
  {
    char c = *s;
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value << 4 | uint64_t(digit);
  }
  return value;
}

const char *SkipBlanks(const char *s)
{
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

bool EqualsNoCase(const char *a, const char *b)
{
  for (;; ++a, ++b)
  {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// The whole line must match, apart from letter case; the three forms differ only in the blanks
// before the last column. Until one is found ReadFile keeps nothing, so a map with another heading
// gives an empty table.
bool IsPublicsHeader(const char *line)
{
  static const char *const headers[] = {
      "  Address         Publics by Value              Rva+Base     Lib:Object",
      "  Address         Publics by Value              Rva+Base      Lib:Object",
      "  Address         Publics by Value              Rva+Base       Lib:Object",
  };
  for (const char *header : headers)
    if (EqualsNoCase(line, header)) return true;
  return false;
}

// Reads one line, at most 1023 characters kept, carriage returns dropped. False at the
// end of the file.
bool ReadLine(FILE *file, char (&line)[1024])
{
  size_t length = 0;
  int c;
  // Tells an empty line from the end of the file; a last line without a newline still counts.
  bool any = false;
  while ((c = std::getc(file)) != EOF)
  {
    any = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    // Characters beyond the buffer are still consumed, so the rest of a long line is not taken for
    // a new one.
    if (length < sizeof(line) - 1) line[length++] = char(c);
  }
  line[length] = 0;
  return any;
}
} // namespace

// Writes a readable name of at most 255 characters and returns the position behind the part of the
// decorated name that was read. The first characters choose the reader: "_Z" the C++ run time, "?"
// the platform's function or the reader above, anything else a plain copy.
const char *UnDecorateName(char out[256], const char *decorated)
{
  if (decorated[0] == '_' && decorated[1] == 'Z')
  {
    // The compiler's own names: the C++ run time reads them.
    int status = -1;
    char *readable = abi::__cxa_demangle(decorated, nullptr, nullptr, &status);
    if (status == 0 && readable)
    {
      CopyResult(out, readable);
      std::free(readable);
      return decorated + std::strlen(decorated);
    }
    // After a failure the name falls through to the plain copy below; freeing null does nothing.
    std::free(readable);
  }
  if (decorated[0] != '?')
  {
    CopyResult(out, decorated);
    return decorated + std::strlen(decorated);
  }
  if (GUnDecorateSymbolName)
  {
    char buffer[512];
    // The empty start and the forced terminator below keep the buffer a valid string even if the
    // call writes nothing or fills it.
    buffer[0] = 0;
    GUnDecorateSymbolName(decorated, buffer, sizeof(buffer), 0);
    buffer[sizeof(buffer) - 1] = 0;
    Simplify(buffer);
    CopyResult(out, buffer);
    return decorated + std::strlen(decorated);
  }
  TextOut result(out, ResultSize);
  return ReadDecoratedName(result, decorated, 0);
}

MapFile::MapFile() = default;

void MapFile::Load()
{
  LoadFor(Platform::ProcessCommandLine());
}

void MapFile::LoadFor(const char *commandLine)
{
  if (_loaded) return;
  // The program path: a quoted first word, or the text up to the first blank.
  const char *begin = commandLine;
  const char *end;
  if (*begin == '"')
  {
    ++begin;
    end = std::strchr(begin, '"');
    if (!end)
    {
      DiagLog("Cannot get program name from '%s'.", commandLine);
      return;
    }
  }
  else
  {
    end = std::strchr(begin, ' ');
    if (!end) end = begin + std::strlen(begin);
  }
  char path[512];
  size_t length = std::min(size_t(end - begin), sizeof(path) - 1);
  std::memcpy(path, begin, length);
  path[length] = 0;

  // The extension of the file name part becomes ".map".
  char *name = path;
  // The dot is looked for in the file name only, so "/opt/v1.2/tool" becomes "/opt/v1.2/tool.map".
  // A colon separates only at index 1, after a drive letter.
  for (char *c = path; *c; ++c)
    if (*c == '\\' || *c == '/' || (*c == ':' && c == path + 1)) name = c + 1;
  char *dot = std::strrchr(name, '.');
  if (dot) *dot = 0;
  _mapPath.PrintF("%s.map", path);

  ReadFile(_mapPath);
  // Set even when the file could not be opened, so the map is looked for once. Only the unclosed
  // quote above leaves it unset and lets a later call try again.
  _loaded = true;
}

void MapFile::ReadFile(const char *path)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) return;
  char line[1024];
  bool inPublics = false;
  while (ReadLine(file, line))
  {
    if (!inPublics)
    {
      inPublics = IsPublicsHeader(line);
      continue;
    }
    // A line "0001:00000010 ?Run@Task@@YAXXZ 0000000140001010" gives section 1, offset 0x10 and
    // address 0x140001010; what follows the address is ignored. Lines without a colon or a leading
    // digit are passed over.
    const char *s = SkipBlanks(line);
    if (!std::strchr(line, ':') || !(*s >= '0' && *s <= '9')) continue;
    uint64_t section = ParseHex(s);
    // Sections beyond the index are not kept: the index covers sections 1 to 31.
    if (section < 1 || section > uint64_t(MaxSection)) continue;
    while (*s == ':' || *s == ' ' || *s == '\t') ++s;
    uint64_t offset = ParseHex(s);
    s = SkipBlanks(s);
    const char *nameEnd = s;
    while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t') ++nameEnd;
    if (nameEnd == s) continue;
    const char *name = s;
    s = SkipBlanks(nameEnd);
    uint64_t address = ParseHex(s);

    MapSymbol &symbol = _map[_map.Add()];
    size_t nameLength = std::min(size_t(nameEnd - name), size_t(511));
    std::memcpy(symbol.name.Data(), name, nameLength);
    symbol.name.Data()[nameLength] = 0;
    symbol.section = int32_t(section);
    symbol.offset = uint32_t(offset);
    symbol.physAddress = address;
  }
  std::fclose(file);

  _map.Compact();
  QSort(_map, [](const MapSymbol &a, const MapSymbol &b) {
    // Section comes first, so that BuildSectionIndex can walk the table once. The comparisons
    // avoid a subtraction, whose 64-bit result could lose its sign in a narrower return value.
    if (a.section != b.section) return a.section < b.section ? -1 : 1;
    if (a.physAddress != b.physAddress) return a.physAddress < b.physAddress ? -1 : 1;
    return 0;
  });
  // The search by address relies on the addresses rising with the sections, as they do
  // in every map a linker writes; a map where they do not is not used.
  for (int32_t i = 1; i < _map.Size(); ++i)
    if (_map[i].physAddress < _map[i - 1].physAddress)
    {
      DiagLog("Map file %s: addresses not in section order, not used", path);
      _map.Clear();
      break;
    }
  BuildSectionIndex();
}

void MapFile::BuildSectionIndex()
{
  // Entry i: the first symbol whose section is above i; past the last section, the last
  // symbol.
  int32_t n = _map.Size();
  int32_t j = 0;
  for (int32_t i = 0; i <= MaxSection; ++i)
  {
    while (j < n && _map[j].section <= i) ++j;
    // Symbols in sections 1, 1 and 2 give entry 0 the index 0, and entry 1 and those after it the
    // index 2. An empty table gives -1 throughout, which FindSymbol and CodeEnd rule out by
    // testing the size first.
    _sectionIndex[i] = j < n ? j : n - 1;
  }
}

// Returns the last symbol at or below the address, or null when the table is empty or the address
// lies before the first symbol. An address beyond the last symbol gets that symbol, however far
// away it is.
const MapSymbol *MapFile::FindSymbol(uint64_t address) const
{
  int32_t n = _map.Size();
  if (n == 0 || address < _map[0].physAddress) return nullptr;
  if (address >= _map[n - 1].physAddress) return &_map[n - 1];
  // Most return addresses are code: section 1 bounds the search first.
  int32_t hi = _sectionIndex[1];
  // The first symbol after section 1 is the upper bound only if it is not below the address;
  // otherwise the whole table is searched.
  if (hi < 0 || _map[hi].physAddress < address) hi = n - 1;
  if (address >= _map[hi].physAddress) return &_map[hi];
  int32_t lo = 0;
  // Holds on each turn: the symbol at lo is at or below the address and the one at hi is above it.
  for (;;)
  {
    if (lo >= hi)
    {
      DiagAssert(hi == lo);
      return &_map[lo];
    }
    DiagAssert(_map[lo].physAddress<=address);
    DiagAssert(_map[hi].physAddress>address);
    if (address < _map[lo + 1].physAddress) return &_map[lo];
    double span = double(_map[hi].physAddress - _map[lo].physAddress);
    // Guesses the place from the address's share of the span. With lo 0 at 0x1000, hi 10 at 0x2000
    // and address 0x1400, the share is a quarter, 2.5 entries, rounded to 3. The span cannot be
    // zero, since the two ends lie on different sides of the address.
    double at = double(address - _map[lo].physAddress) / span * double(hi - lo);
    int32_t c = lo + int32_t(std::lround(at));
    // Keeps the guess strictly between the ends, so each turn narrows the range. There is an entry
    // between them, because the test above has already returned when lo and hi are neighbours.
    c = std::clamp(c, lo + 1, hi - 1);
    if (address < _map[c].physAddress) hi = c;
    else lo = c;
  }
}

uint64_t MapFile::FunctionStart(uint64_t address) const
{
  const MapSymbol *symbol = FindSymbol(address);
  return symbol ? symbol->physAddress : 0;
}

// The text lies in a static buffer that the next call overwrites; copy it to keep it. The start
// may be null, and is set to 0 when no symbol is found.
const char *MapFile::NameAt(uint64_t address, uint64_t *start) const
{
  static char result[ResultSize];
  const MapSymbol *symbol = FindSymbol(address);
  if (start) *start = symbol ? symbol->physAddress : 0;
  if (!symbol)
  {
    CopyResult(result, "???");
    return result;
  }
  UnDecorateName(result, symbol->name);
  return result;
}

// Offsets count within a section and so do not rise through the whole table; it is scanned from
// the front and the first fit wins. Unlike NameAt, a miss leaves the start as it was.
const char *MapFile::NameByOffset(uint64_t offset, uint64_t *start) const
{
  static char result[ResultSize];
  int32_t n = _map.Size();
  for (int32_t i = 0; i < n; ++i)
    if (_map[i].offset <= offset && (i == n - 1 || _map[i + 1].offset > offset))
    {
      if (start) *start = _map[i].offset;
      UnDecorateName(result, _map[i].name);
      return result;
    }
  CopyResult(result, "???");
  return result;
}

void MapFile::ApplyOffset(int64_t difference)
{
  if (difference == 0) return;
  // Unsigned wrap-around makes negative differences work: -0x1000 turns 0x140001000 into
  // 0x140000000. One shift for all symbols keeps their order, so the section index stays valid.
  // Calls add up, so a second one moves the table again.
  for (MapSymbol &symbol : _map) symbol.physAddress += uint64_t(difference);
}

// Compares the stored, decorated name in full and returns 0 when it is absent. After ApplyOffset
// this is the moved address, so the difference must be measured before.
uint64_t MapFile::KnownFunctionAddressInMap() const
{
  for (const MapSymbol &symbol : _map)
    if (std::strcmp(symbol.name, KnownFunctionName) == 0) return symbol.physAddress;
  return 0;
}

uint64_t MapFile::FieldOf(const MapSymbol &symbol, Field field)
{
  switch (field)
  {
  case Field::Section: return uint64_t(symbol.section);
  case Field::Address: return symbol.physAddress;
  case Field::Offset: return symbol.offset;
  }
  return 0;
}

// Searches inside the decorated names; the first hit in table order wins, and 0 means no hit.
uint64_t MapFile::FindByText(const char *text, Field field) const
{
  for (const MapSymbol &symbol : _map)
    if (std::strstr(symbol.name, text)) return FieldOf(symbol, field);
  return 0;
}

uint64_t MapFile::FindFieldAtOrBelow(uint64_t value, Field field) const
{
  int32_t n = _map.Size();
  for (int32_t i = 0; i < n; ++i)
    if (FieldOf(_map[i], field) <= value && (i == n - 1 || FieldOf(_map[i + 1], field) > value))
      return FieldOf(_map[i], field);
  return 0;
}

// Section -1 accepts symbols of all sections. Without a match the result is a default symbol and
// found is 0, which a match whose field is 0 gives as well.
MapSymbol MapFile::FindSymbolAtOrBelow(uint64_t value, Field field, int32_t section, uint64_t &found) const
{
  found = 0;
  int32_t n = _map.Size();
  for (int32_t i = 0; i < n; ++i)
  {
    if (section != -1 && _map[i].section != section) continue;
    if (FieldOf(_map[i], field) <= value && (i == n - 1 || FieldOf(_map[i + 1], field) > value))
    {
      found = FieldOf(_map[i], field);
      return _map[i];
    }
  }
  return MapSymbol();
}

uint64_t MapFile::CodeEnd() const
{
  if (_map.Size() == 0) return 2147483647;
  // The entry before the first symbol past section 1: with sections 1, 1 and 2 that is index 1.
  // The lower bound of 0 covers a map without symbols in section 1, where the subtraction would
  // give -1.
  return _map[std::max(_sectionIndex[1] - 1, 0)].physAddress;
}
