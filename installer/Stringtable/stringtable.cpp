// Localisation tables: the comma-separated reader, the tables by priority and the lookups.
#include "installer/Stringtable/stringtable.hpp"

#include "base/Common/configServices.hpp"
#include "base/Debugging/diag.hpp"
#include "installer/setupFileSystem.hpp"

#include <string>

namespace
{
// ReadRows compares this with the column headings while loading and keeps only that column's
// texts, so a later change does not affect tables already loaded.
RString GLanguage;

// How a field ended: a comma was consumed, a line end is the next byte, or the data ended.
enum class FieldEnd
{
  More,
  RowEnd,
  StreamEnd
};

bool IsLineEnd(int c)
{
  return c == '\r' || c == '\n';
}

// Blanks as the C library's isspace knows them, less the line ends.
bool IsFieldBlank(int c)
{
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Ends a field on a byte already read. A line end is put back so that EndRow can consume it; a
// negative byte means the data is over.
FieldEnd Peeked(QIStream &in, int c)
{
  if (c < 0) return FieldEnd::StreamEnd;
  in.Unget();
  return FieldEnd::RowEnd;
}

// Reads one field; the text keeps at most StringtableMaxField bytes.
FieldEnd ReadField(QIStream &in, std::string &text)
{
  text.clear();
  int c = in.Get();
  while (IsFieldBlank(c)) c = in.Get();
  // Bytes over the limit are dropped but still read, so the reader stays in step with the
  // separators.
  auto keep = [&](int byte) {
    if (text.size() < size_t(StringtableMaxField)) text += char(byte);
  };
  // Quotes count only when they open the field, after leading blanks. Inside them commas and line
  // ends are text and a doubled quote is one quote: "say ""hi"", now" reads as say "hi", now.
  if (c == '"')
  {
    for (;;)
    {
      c = in.Get();
      if (c < 0) return FieldEnd::StreamEnd;
      if (c != '"')
      {
        keep(c);
        continue;
      }
      c = in.Get();
      if (c == '"')
      {
        keep(c);
        continue;
      }
      // Past the closing quote: what follows up to the separator is dropped.
      while (c >= 0 && c != ',' && !IsLineEnd(c)) c = in.Get();
      if (c == ',') return FieldEnd::More;
      return Peeked(in, c);
    }
  }
  // An unquoted field keeps its trailing blanks and any quotes after its first byte.
  for (; c >= 0; c = in.Get())
  {
    if (c == ',') return FieldEnd::More;
    if (IsLineEnd(c)) return Peeked(in, c);
    keep(c);
  }
  return FieldEnd::StreamEnd;
}

// Reads and drops the fields left in the row, then its line end.
FieldEnd EndRow(QIStream &in, FieldEnd end)
{
  std::string dropped;
  while (end == FieldEnd::More) end = ReadField(in, dropped);
  if (end == FieldEnd::StreamEnd) return end;
  int c = in.Get();
  // CR LF, a lone CR and a lone LF each end one row; the byte after a lone CR belongs to the next
  // row and goes back.
  if (c == '\r')
  {
    c = in.Get();
    if (c >= 0 && c != '\n') in.Unget();
  }
  // Looks one byte ahead, so a line end that closes the data reports StreamEnd instead of starting
  // an empty row.
  return in.Get() < 0 ? FieldEnd::StreamEnd : (in.Unget(), FieldEnd::RowEnd);
}

RString ToRString(const std::string &text)
{
  return RString(text.c_str(), int32_t(text.size()));
}
} // namespace

void SetStringtableLanguage(const char *name)
{
  GLanguage = RString(name);
}

const RString &GetStringtableLanguage()
{
  return GLanguage;
}

Stringtable &GetStringtable()
{
  static Stringtable table;
  return table;
}

StringtableTable *Stringtable::FindTable(const char *name) const
{
  for (const auto &table : _tables)
    if (table->GetName().EqualNoCase(name)) return table.get();
  return nullptr;
}

void Stringtable::Load(const char *tableName, QIStream &in, float priority, bool clear)
{
  StringtableTable *table = FindTable(tableName);
  if (table)
  {
    // A differing priority is only reported: the table keeps its old priority and its place in the
    // list.
    if (table->GetPriority() != priority)
      DiagError("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "table.GetPriority() == priority");
    if (clear) table->Items().Clear();
  }
  else
  {
    auto made = std::make_unique<StringtableTable>(RString(tableName), priority);
    table = made.get();
    // Keeps the list in falling priority, with equals in order of arrival. Into tables of 3 and 1,
    // a new 2 goes between them and a new 1 goes last.
    auto at = _tables.begin();
    while (at != _tables.end() && (*at)->GetPriority() >= priority) ++at;
    _tables.insert(at, std::move(made));
  }
  ReadRows(*table, in);
}

void Stringtable::ReadRows(StringtableTable &table, QIStream &in)
{
  std::string field;
  FieldEnd end;
  // Rows before the LANGUAGE heading are skipped. If the data ends without one, the table stays in
  // the list but gains no items.
  for (;;)
  {
    end = ReadField(in, field);
    if (CompareNoCaseAscii(field.c_str(), "LANGUAGE") == 0) break;
    if (EndRow(in, end) == FieldEnd::StreamEnd) return;
  }

  // Columns count from 0 after the LANGUAGE field: for "LANGUAGE,English,German" and German, i is
  // 0 at English and 1 at German, so column is 1. An empty heading ends the search.
  int32_t column = -1;
  for (int32_t i = 0; end == FieldEnd::More; ++i)
  {
    end = ReadField(in, field);
    if (field.empty()) break;
    if (CompareNoCaseAscii(field.c_str(), GLanguage.Data()) == 0)
    {
      column = i;
      break;
    }
  }
  if (column < 0)
  {
    DiagWarning("Unsupported language %s in stringtable", GLanguage.Data());
    column = 0;
  }

  // Each pass first finishes the row read before it, beginning with the heading row, so end must
  // always describe the last field read. That is also why the continue statements below may leave
  // a row half read.
  while (EndRow(in, end) != FieldEnd::StreamEnd)
  {
    end = ReadField(in, field);
    if (field.empty() || CompareNoCaseAscii(field.c_str(), "COMMENT") == 0) continue;
    RString id = ToRString(field);
    std::string text;
    // Each field overwrites the one before, so column 1 takes two reads and keeps the second. A
    // row too short for the column gets an empty text, not another language's, and its item is
    // still added.
    for (int32_t i = 0; i <= column; ++i)
    {
      if (end != FieldEnd::More)
      {
        text.clear();
        break;
      }
      end = ReadField(in, text);
    }
    // The first text wins, also over rows of an earlier Load into the same table without clear.
    if (StringtableTable::ItemMap::NotNull(table.Items().Get(id)))
    {
      DiagWarning("Item %s listed twice", id.Data());
      continue;
    }
    int32_t index;
    table.Items().AddAbsent(StringtableItem(id, ToRString(text)), index);
  }
}

bool Stringtable::Unload(const char *tableName)
{
  for (auto at = _tables.begin(); at != _tables.end(); ++at)
    if ((*at)->GetName().EqualNoCase(tableName))
    {
      // Destroys the table and its items, so pointers obtained from Find into it end here.
      // Registered items are copies and remain.
      _tables.erase(at);
      return true;
    }
  return false;
}

void Stringtable::Clear()
{
  _tables.clear();
  // Indices handed out by Register stop being valid here.
  _registered.Clear();
}

const StringtableItem *Stringtable::Find(const char *id, const StringtableTable **from) const
{
  // The list is in falling priority, so the first hit is the one that counts. On a miss, from is
  // left untouched.
  for (const auto &table : _tables)
  {
    const StringtableItem &item = table->Items().Get(id);
    if (StringtableTable::ItemMap::NotNull(item))
    {
      if (from) *from = table.get();
      return &item;
    }
  }
  return nullptr;
}

int32_t Stringtable::Register(const char *id)
{
  // Only "Global" is asked, even when a table of higher priority has the same identifier.
  StringtableTable *global = FindTable("Global");
  if (!global)
  {
    DiagWarning("Cannot register string %s - global stringtable not found", id);
    return -1;
  }
  const StringtableItem &item = global->Items().Get(id);
  if (StringtableTable::ItemMap::IsNull(item))
  {
    DiagWarning("Cannot register unknown string %s", id);
    return -1;
  }
  // The copy keeps the text as it was at registration, whatever is loaded or unloaded later, until
  // Clear.
  return _registered.Add(item);
}

const StringtableItem *Stringtable::Registered(int32_t index) const
{
  if (index < 0 || index >= _registered.Size()) return nullptr;
  return &_registered[index];
}

namespace
{
void LoadPreprocessed(const char *tableName, const char *fileName, float priority, bool clear, bool done,
                      QOStrStream &text)
{
  // Returns before Load, so a failed run leaves an existing table as it was, even with clear set.
  if (!done)
  {
    DiagError("Stringtable %s: preprocessor error", fileName);
    return;
  }
  QIStrStream in(text.GetData(), text.GetWrittenSize());
  GetStringtable().Load(tableName, in, priority, clear);
}
} // namespace

void LoadStringtable(const char *tableName, const char *fileName, float priority, bool clear)
{
  // Tested before anything else, so a missing file also leaves the existing table uncleared. The
  // bank variant makes no such test and goes straight to the preprocessor.
  if (!SetupFileSystem().FileExists(Utf8ToWide(fileName))) return;
  QOStrStream text;
  bool done = GPreprocessorFunctions->PreprocessFromFile(text, fileName, 0);
  LoadPreprocessed(tableName, fileName, priority, clear, done, text);
}

void LoadStringtableFromBank(const char *tableName, QFBank &bank, const char *fileName, float priority, bool clear)
{
  QOStrStream text;
  bool done = GPreprocessorFunctions->PreprocessFromBank(text, bank, fileName, 0);
  LoadPreprocessed(tableName, fileName, priority, clear, done, text);
}

void UnloadStringtable(const char *tableName)
{
  GetStringtable().Unload(tableName);
}

void ClearStringtables()
{
  GetStringtable().Clear();
}

bool FindLocalizedString(const char *id, RString &text)
{
  const StringtableItem *item = GetStringtable().Find(id);
  if (!item) return false;
  // Written only on a hit; on a miss the caller's text keeps its value.
  text = item->_text;
  return true;
}

RString LocalizeString(const char *id)
{
  RString text;
  if (!FindLocalizedString(id, text)) DiagWarning("String %s not found", id);
  return text;
}

RString LocalizeText(const char *text, RString *tableName)
{
  if (tableName) *tableName = RString();
  if (!text || text[0] != '@') return RString(text);
  const StringtableTable *table = nullptr;
  const StringtableItem *item = GetStringtable().Find(text + 1, &table);
  if (!item)
  {
    DiagWarning("String %s not found", text + 1);
    return RString();
  }
  if (tableName) *tableName = table->GetName();
  return item->_text;
}

int32_t RegisterString(const char *id)
{
  return GetStringtable().Register(id);
}

RString LocalizeStringById(int32_t id)
{
  const StringtableItem *item = GetStringtable().Registered(id);
  if (!item)
  {
    DiagError("String id %d is not registered", id);
    return RString();
  }
  return item->_text;
}

bool FormatLocalized(const std::vector<LocalizeParam> &params, RString &result)
{
  if (params.empty())
  {
    DiagError("%s(%d) : %s", __FILE__, __LINE__, "No localization format string");
    return false;
  }
  auto textOf = [](const LocalizeParam &param) { return param.localize ? LocalizeString(param.text) : param.text; };
  RString format = textOf(params[0]);
  std::string out;
  // Parameter 0 is the format, so arguments start at 1. Their texts are appended without being
  // scanned for '%' again.
  size_t next = 1;
  for (const char *c = format.Data(); *c; ++c)
  {
    if (*c != '%')
    {
      out += *c;
      continue;
    }
    // Steps to the byte after '%'. With the argument "3", the format "%s of %d%%" gives "3 of d%".
    ++c;
    // Stops on a '%' that ends the format; otherwise the loop's own increment would step past the
    // terminator.
    if (*c == 0) break;
    if (*c == 's')
    {
      // A "%s" with no argument left adds nothing, and arguments left over are ignored.
      if (next < params.size()) out += textOf(params[next++]).Data();
    }
    else
      out += *c;
  }
  result = ToRString(out);
  return true;
}
