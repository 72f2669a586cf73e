/*
 * Moves program objects to and from a class database through one set of transfer calls whose
 * direction is a flag on the archive. Plain values go through TransferPlain, alone or under
 * TransferDefault, while TransferObject opens a child archive on a nested class and runs the
 * object's own Serialize there. A missing member leaves its name in a per-thread context string
 * and returns a code of the current factory. A save archive creates its database when constructed
 * and is written out by SaveFile or SaveStream after it has been filled. A load archive fills its
 * database first and takes its version from there, since the transfers compare their minimum
 * version with it.
 */
#include "config/ParamArchive/paramArchive.hpp"

#include "base/Debugging/diag.hpp"
#include "platform/perThread.hpp"

namespace
{
// Scripts archive on their own threads: each thread names its own failures.
RString &ErrorContext()
{
  if (RString *context = Platform::PerThread<RString>()) return *context;
  // Only late in a thread's exit, after its own context has gone: rare enough to leak.
  return *new RString;
}

// Asked at the moment of failure, so the code follows the current factory. The base factory gives
// 0, which callers take as success.
int32_t NoEntryError() { return GClassDbFunctions->GetNoEntryError(); }
int32_t BadValueError() { return GClassDbFunctions->GetBadValueError(); }

// How each kind of plain value is written to and read from a database.
void SaveValue(ClassEntry &entry, const char *name, bool value) { entry.Add(name, int32_t(value ? 1 : 0)); }
void SaveValue(ClassEntry &entry, const char *name, int32_t value) { entry.Add(name, value); }
void SaveValue(ClassEntry &entry, const char *name, uint8_t value) { entry.Add(name, int32_t(value)); }
void SaveValue(ClassEntry &entry, const char *name, float value) { entry.Add(name, value); }
void SaveValue(ClassEntry &entry, const char *name, const RString &value) { entry.Add(name, value.Data()); }

// A nonzero number of either sign loads as true; saving writes only 1 or 0.
void LoadValue(const ClassEntry &member, bool &value) { value = member.GetInt() != 0; }
void LoadValue(const ClassEntry &member, int32_t &value) { value = member.GetInt(); }
// Only the low eight bits are kept: a stored 300 loads as 44.
void LoadValue(const ClassEntry &member, uint8_t &value) { value = uint8_t(member.GetInt()); }
void LoadValue(const ClassEntry &member, float &value) { value = member.GetFloat(); }
void LoadValue(const ClassEntry &member, RString &value) { value = member.GetValue(); }

const char *const VersionName = "version";

// Gives 0 for a null root or a class without the member. AddVersion writes only positive versions,
// so an archive saved as version 0 also reads back as 0.
int32_t ReadVersion(const ClassEntry *root)
{
  std::unique_ptr<ClassEntry> version = root ? root->FindEntry(VersionName) : nullptr;
  return version ? version->GetInt() : 0;
}
} // namespace

// ---- transfers

template <class Type>
int32_t ParamArchive::TransferPlain(const char *name, Type &value, int32_t minVersion, bool *missing)
{
  // An archive older than the member skips it in both directions and succeeds: with version 3 and
  // minVersion 5 the value stays as it was.
  if (_version < minVersion) return 0;
  if (_saving)
  {
    if (!_entry) return Missing(name, missing);
    SaveValue(*_entry, name, value);
    return 0;
  }
  // Later passes leave plain members alone, so what the first pass read is not read again.
  if (_pass != PassFirst) return 0;
  std::unique_ptr<ClassEntry> member = _entry ? _entry->FindEntry(name) : nullptr;
  if (!member) return Missing(name, missing);
  LoadValue(*member, value);
  return 0;
}

// Wraps TransferPlain so that a missing member is no error. The flag, not the error code, tells a
// missing member from another failure.
template <class Type, class Default>
int32_t ParamArchive::TransferDefault(const char *name, Type &value, int32_t minVersion, const Default &defValue)
{
  if (_version < minVersion)
  {
    // An archive too old for the member still sets the default when loading, in whichever pass;
    // TransferPlain would leave the value unchanged.
    if (!_saving) value = defValue;
    return 0;
  }
  // The skipped member is restored on loading by the fallback below, so saving and loading must
  // name the same default.
  if (_saving && value == defValue) return 0;
  bool missing = false;
  int32_t result = TransferPlain(name, value, minVersion, &missing);
  // In a later pass the flag stays false, so the value loaded in the first pass is not replaced by
  // the default.
  if (!missing) return result;
  value = defValue;
  // Missing has already recorded this member as the failure; the default settles it, so the
  // context must not outlive the call.
  ClearErrorContext();
  return 0;
}

int32_t ParamArchive::Missing(const char *name, bool *missing)
{
  if (missing) *missing = true;
  // A context needs a class to ask; without one the bare member name has to do.
  if (_entry) UpdateErrorContext(name);
  else ErrorContext() = RString(name);
  return NoEntryError();
}

int32_t ParamArchive::Serialize(const char *name, bool &value, int32_t minVersion)
{
  return TransferPlain(name, value, minVersion, nullptr);
}
int32_t ParamArchive::Serialize(const char *name, int32_t &value, int32_t minVersion)
{
  return TransferPlain(name, value, minVersion, nullptr);
}
int32_t ParamArchive::Serialize(const char *name, uint8_t &value, int32_t minVersion)
{
  return TransferPlain(name, value, minVersion, nullptr);
}
int32_t ParamArchive::Serialize(const char *name, float &value, int32_t minVersion)
{
  return TransferPlain(name, value, minVersion, nullptr);
}
int32_t ParamArchive::Serialize(const char *name, RString &value, int32_t minVersion)
{
  return TransferPlain(name, value, minVersion, nullptr);
}

int32_t ParamArchive::Serialize(const char *name, bool &value, int32_t minVersion, bool defValue)
{
  return TransferDefault(name, value, minVersion, defValue);
}
int32_t ParamArchive::Serialize(const char *name, int32_t &value, int32_t minVersion, int32_t defValue)
{
  return TransferDefault(name, value, minVersion, defValue);
}
int32_t ParamArchive::Serialize(const char *name, uint8_t &value, int32_t minVersion, uint8_t defValue)
{
  return TransferDefault(name, value, minVersion, defValue);
}
int32_t ParamArchive::Serialize(const char *name, float &value, int32_t minVersion, float defValue)
{
  return TransferDefault(name, value, minVersion, defValue);
}
int32_t ParamArchive::Serialize(const char *name, RString &value, int32_t minVersion, const char *defValue)
{
  // The default becomes an RString first, so comparing and assigning work on the value's own type.
  return TransferDefault(name, value, minVersion, RString(defValue));
}

int32_t ParamArchive::SerializeEnum(const char *name, int32_t &value, int32_t minVersion, const EnumName *names)
{
  if (_version < minVersion) return 0;
  // Stops at the closing pair of the table; a null table counts as an empty one.
  auto named = [names](int32_t i) { return names && names[i].name && names[i].name[0]; };
  if (_saving)
  {
    int32_t i = 0;
    while (named(i) && names[i].value != value) ++i;
    // A value outside the table is still written, as the text ERROR with a warning, and the save
    // goes on. Loading that text gives the bad-value code unless the table has such a name.
    RString text(named(i) ? names[i].name : "ERROR");
    if (!named(i))
    {
      RString context = _entry ? _entry->GetContext(name) : RString(name);
      DiagWarning("Saving undefined enum value %d / %d, context %s", value, i, context.Data());
    }
    return TransferPlain(name, text, minVersion, nullptr);
  }
  if (_pass != PassFirst) return 0;
  RString text;
  bool missing = false;
  int32_t result = TransferPlain(name, text, minVersion, &missing);
  // The flag is tested as well as the code because a factory may use 0 for a missing member; empty
  // text would otherwise be looked up in the table.
  if (missing || result != 0) return result;
  for (int32_t i = 0; named(i); ++i)
  {
    // Case is ignored and the first match wins: with the pairs 0 Low and 1 High, the text "high"
    // loads as 1.
    if (text.EqualNoCase(names[i].name))
    {
      value = names[i].value;
      return 0;
    }
  }
  UpdateErrorContext(name);
  return BadValueError();
}

// Unlike plain members, nested objects are visited in every pass, because the child inherits the
// pass and the object's Serialize runs regardless of it.
int32_t ParamArchive::TransferObject(const char *name, SerializeClass &value, int32_t minVersion, bool strict)
{
  // Loading an archive too old for the object leaves it untouched; LoadDefaultValues is not called
  // here.
  if (_version < minVersion) return 0;
  if (_saving && !strict && value.IsDefaultValue(*this)) return 0;
  ParamArchive child;
  if (!OpenSubArchive(name, child))
  {
    if (_saving || strict) return Missing(name, nullptr);
    // The object gets this archive, not the child, which has no class.
    value.LoadDefaultValues(*this);
    return 0;
  }
  int32_t result = value.Serialize(child);
  CloseSubArchive(child);
  return result;
}

int32_t ParamArchive::Serialize(const char *name, SerializeClass &value, int32_t minVersion)
{
  return TransferObject(name, value, minVersion, false);
}

int32_t ParamArchive::SerializeStrict(const char *name, SerializeClass &value, int32_t minVersion)
{
  return TransferObject(name, value, minVersion, true);
}

// ---- nested archives

bool ParamArchive::OpenSubArchive(const char *name, ParamArchive &child, bool guaranteedUnique)
{
  child._version = _version;
  child._saving = _saving;
  child._pass = _pass;
  child._params = _params;
  // A child used before must not keep its former class when no new one is found.
  child._entry.reset();
  // Saving makes the class and loading only looks it up, so guaranteedUnique matters to saving
  // alone.
  if (_entry) child._entry = _saving ? _entry->AddClass(name, guaranteedUnique) : _entry->FindEntry(name);
  return child._entry != nullptr;
}

// Compacts the class once its members have been added, then lets it go. A loading child is left as
// it is and keeps its class.
void ParamArchive::CloseSubArchive(ParamArchive &child)
{
  if (!child._saving || !child._entry) return;
  child._entry->Compact();
  child._entry.reset();
}

void ParamArchive::AssignSubArchive(const ParamArchive &other, std::unique_ptr<ClassEntry> entry)
{
  _version = other._version;
  _saving = other._saving;
  _pass = other._pass;
  _params = other._params;
  _entry = std::move(entry);
}

int32_t ParamArchive::GetEntryCount() const
{
  if (_saving)
  {
    DiagFatal("No entry count available when saving");
    return 0;
  }
  return _entry ? _entry->GetEntryCount() : 0;
}

bool ParamArchive::HasEntry(const char *name) const
{
  // A Serialize function that asks before a transfer thus still writes the member.
  if (_saving) return true;
  return _entry && _entry->FindEntry(name) != nullptr;
}

// ---- error context

const RString &ParamArchive::GetErrorContext() { return ErrorContext(); }

void ParamArchive::UpdateErrorContext(const char *name)
{
  DiagAssert(_entry);
  if (!_entry) return;
  ErrorContext() = _entry->GetContext(name && *name ? name : nullptr);
}

void ParamArchive::ClearErrorContext() { ErrorContext() = RString(); }

void ReportSerializeError(const char *statement) { DiagWarning("Error in statement: %s", statement); }

// ---- saving

ParamArchiveSave::ParamArchiveSave(int32_t version, void *params)
{
  _saving = true;
  _version = version;
  _params = params;
  // The new database has no reference yet; the counted member takes the first one.
  _db = GClassDbFunctions->CreateDb();
  if (_db) _entry = _db->GetRoot();
  AddVersion();
}

ParamArchiveSave::~ParamArchiveSave()
{
  // The entry keeps its class loaded: it goes before the database.
  _entry.reset();
  // Also logged when the last save failed, since Saved keeps the latest outcome.
  if (!_saved) DiagLog("Warning: Archive not saved");
  _db.Free();
}

void ParamArchiveSave::AddVersion()
{
  if (_version > 0 && _entry) _entry->Add(VersionName, _version);
}

bool ParamArchiveSave::Saved(bool result)
{
  _saved = result;
  return result;
}

bool ParamArchiveSave::SaveFile(const char *name, bool binarized, bool signature)
{
  if (_saved) DiagLog("Warning: Archive saved twice");
  return Saved(_db && _db->SaveFile(name, binarized, signature));
}

bool ParamArchiveSave::SaveStream(QOStream &out, bool binarized, bool signature)
{
  if (_saved) DiagLog("Warning: Archive saved twice");
  return Saved(_db && _db->SaveStream(out, binarized, signature));
}

bool ParamArchiveSave::LoadFile(const char *name, bool binarized, bool signature, intptr_t evaluatorContext)
{
  bool result = _db && _db->LoadFile(name, binarized, signature, evaluatorContext);
  // The loaded content may bring its own version member or drop ours, so the archive's version is
  // written again, even after a failed load.
  AddVersion();
  return result;
}

bool ParamArchiveSave::LoadStream(QIStream &in, bool binarized, bool signature, intptr_t evaluatorContext)
{
  bool result = _db && _db->LoadStream(in, binarized, signature, evaluatorContext);
  AddVersion();
  return result;
}

// ---- loading

ParamArchiveLoad::ParamArchiveLoad()
{
  // The inherited pass of 0 would make TransferPlain skip plain members.
  _pass = PassFirst;
  Open();
}

ParamArchiveLoad::ParamArchiveLoad(const char *name, void *params, intptr_t evaluatorContext) : ParamArchiveLoad()
{
  _params = params;
  // A constructor returns no result: IsLoaded tells whether this worked.
  LoadFile(name, evaluatorContext);
}

ParamArchiveLoad::ParamArchiveLoad(QIStream &in, void *params, intptr_t evaluatorContext) : ParamArchiveLoad()
{
  _params = params;
  LoadStream(in, evaluatorContext);
}

ParamArchiveLoad::ParamArchiveLoad(const ParamArchiveSave &other) : ParamArchive()
{
  _pass = PassFirst;
  Share(other.GetDb(), other.GetArVersion());
}

ParamArchiveLoad::ParamArchiveLoad(const ParamArchiveLoad &other) : ParamArchive()
{
  _pass = PassFirst;
  Share(other.GetDb(), other.GetArVersion());
}

void ParamArchiveLoad::Share(ClassDb *db, int32_t version)
{
  if (!db) return Open();
  _db = db;
  _entry = _db->GetRoot();
  // Taken from the other archive, not from the version member, which is absent for version 0.
  _version = version;
  _loaded = true;
}

void ParamArchiveLoad::Open()
{
  if (_db) return;
  _db = GClassDbFunctions->CreateDb();
  if (_db) _entry = _db->GetRoot();
}

bool ParamArchiveLoad::Loaded(bool result)
{
  if (!result)
  {
    // Whatever a failed parse left is not the archive: its members read as missing.
    if (_db) _db->Clear();
    _version = 0;
    return false;
  }
  _version = ReadVersion(_entry.get());
  _loaded = true;
  return true;
}

bool ParamArchiveLoad::LoadFile(const char *name, intptr_t evaluatorContext)
{
  // A loaded database may be shared with another archive. Dropping the reference first makes Open
  // create a fresh one, so the other archive's content stays as it is.
  if (_loaded) Close();
  Open();
  return Loaded(_db && _db->LoadFile(name, false, false, evaluatorContext));
}

bool ParamArchiveLoad::LoadStream(QIStream &in, intptr_t evaluatorContext)
{
  if (_loaded) Close();
  Open();
  return Loaded(_db && _db->LoadStream(in, false, false, evaluatorContext));
}

void ParamArchiveLoad::Close()
{
  // The entry keeps its class loaded: it goes before the database.
  _entry.reset();
  _db.Free();
  _loaded = false;
}

ParamArchiveLoadEntry::ParamArchiveLoadEntry(std::unique_ptr<ClassEntry> entry, void *params)
{
  _pass = PassFirst;
  _params = params;
  _entry = std::move(entry);
  // Read through the member, as the parameter is empty after the move. A null entry gives version
  // 0.
  _version = ReadVersion(_entry.get());
}
