// The installer's localisation tables: named tables of texts by identifier, searched in
// order of priority, read from a comma-separated file with one column per language.
#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Containers/hashMap.hpp"
#include "base/QStream/qStream.hpp"
#include "base/Strings/rString.hpp"

#include <memory>
#include <vector>

class QFBank;

// One text of a table; identifiers compare without regard to case.
class StringtableItem
{
public:
  RString _id;
  RString _text;

  StringtableItem() = default;
  StringtableItem(RString id, RString text) : _id(std::move(id)), _text(std::move(text)) {}
  const char *GetKey() const { return _id.Data(); }
};

class StringtableTable
{
public:
  using ItemMap = MapStringToClass<StringtableItem, AutoArray<StringtableItem>, MapClassTraitsNoCase<StringtableItem>>;

  StringtableTable(RString name, float priority) : _name(std::move(name)), _priority(priority) {}
  const RString &GetName() const { return _name; }
  float GetPriority() const { return _priority; }
  ItemMap &Items() { return _items; }
  const ItemMap &Items() const { return _items; }

private:
  RString _name;
  float _priority;
  ItemMap _items;
};

// The process-wide set of tables. Used by one thread at a time.
class Stringtable
{
public:
  // Reads the rows of a table text into the table of that name (made when absent, in its
  // place by priority). With clear, an existing table loses its items first.
  void Load(const char *tableName, QIStream &in, float priority, bool clear);
  // Removes the first table of that name; false when there is none.
  bool Unload(const char *tableName);
  void Clear();

  // The first item of the identifier in priority order, or null; the table it came from.
  const StringtableItem *Find(const char *id, const StringtableTable **table = nullptr) const;
  // Appends a copy of the "Global" table's item to the registered items: its index, or -1.
  int32_t Register(const char *id);
  const StringtableItem *Registered(int32_t index) const;

  int32_t TableCount() const { return int32_t(_tables.size()); }
  const StringtableTable &Table(int32_t i) const { return *_tables[size_t(i)]; }

private:
  StringtableTable *FindTable(const char *name) const;
  void ReadRows(StringtableTable &table, QIStream &in);

  std::vector<std::unique_ptr<StringtableTable>> _tables;
  AutoArray<StringtableItem> _registered;
};

Stringtable &GetStringtable();

// The language whose column is read ("English", "German", ...); set before loading.
void SetStringtableLanguage(const char *name);
const RString &GetStringtableLanguage();

// Longest field kept; the rest of a longer field is dropped.
constexpr int32_t StringtableMaxField = 4095;

// Preprocesses the file (no line directives) and loads it as the named table. A missing
// file loads nothing and says nothing; a preprocessor failure is reported.
void LoadStringtable(const char *tableName, const char *fileName, float priority, bool clear);
void LoadStringtableFromBank(const char *tableName, QFBank &bank, const char *fileName, float priority, bool clear);
void UnloadStringtable(const char *tableName);
void ClearStringtables();

// The text of the identifier in the first table that has it; the empty text and a
// warning when none does.
RString LocalizeString(const char *id);
// The same without the warning: false when no table has the identifier.
bool FindLocalizedString(const char *id, RString &text);
// A text beginning with "@" is the text of the identifier after it; other texts stay.
// The table name is that of the table that held the identifier (empty otherwise).
RString LocalizeText(const char *text, RString *tableName = nullptr);
int32_t RegisterString(const char *id);
RString LocalizeStringById(int32_t id);

struct LocalizeParam
{
  RString text;
  bool localize;
};
// The first parameter is the format, the others its arguments for "%s"; "%%" is a '%'
// and a '%' before another byte is dropped. False (with an error report) for no
// parameters.
bool FormatLocalized(const std::vector<LocalizeParam> &params, RString &result);
