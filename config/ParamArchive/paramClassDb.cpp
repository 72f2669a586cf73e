/*
 * Puts the class database interface on top of configuration trees and installs it as the current
 * factory. Lookups and additions wrap the tree's entry in a new object owned by the caller, with
 * null for one that is absent. Loads and saves pick the binarized or the text routine by flag and
 * reduce its result to a bool.
 */
#include "config/ParamArchive/paramClassDb.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/QStream/qfBank.hpp"

namespace
{
// Constant initialisation makes the factory ready before constructors of static objects run, so
// these can already create databases.
constinit ServiceDefault<ParamClassDbFunctions> GDefaultClassDb;

// Turns the tree's null entry into a null pointer, which is what archives test for.
std::unique_ptr<ClassEntry> Wrap(const ParamEntryPtr &entry)
{
  if (entry.IsNull()) return nullptr;
  return std::make_unique<ParamClassEntry>(entry);
}
} // namespace

constinit ClassDbFunctions *GClassDbFunctions = &GDefaultClassDb.object;

std::unique_ptr<ClassEntry> ParamClassEntry::GetEntry(int32_t index) const { return Wrap(_entry->GetEntry(index)); }

std::unique_ptr<ClassEntry> ParamClassEntry::FindEntry(const char *name) const
{
  // No member has an empty name.
  if (!name || !*name) return nullptr;
  return Wrap(_entry->FindEntry(name, GParamEntryAllVisible));
}

void ParamClassEntry::ReserveValues(int32_t count) { _entry->ReserveValues(count); }

std::unique_ptr<ClassArrayItem> ParamClassEntry::GetItem(int32_t index) const
{
  return std::make_unique<ParamClassArrayItem>((*_entry)[index]);
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddArray(const char *name) { return Wrap(_entry->AddArray(name)); }

std::unique_ptr<ClassEntry> ParamClassEntry::AddClass(const char *name, bool guaranteedUnique)
{
  ParamClassPtr cls = _entry->AddClass(name, guaranteedUnique, false);
  if (cls.IsNull()) return nullptr;
  // The tree returns a class pointer here, so the entry is built from the class itself instead of
  // through Wrap.
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(cls.GetClass(), cls.GetClass()));
}

std::unique_ptr<ClassEntry> ParamClassDb::GetRoot()
{
  // The root refers to the tree inside this database, so it must be deleted before the database
  // is.
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(&_file, &_file));
}

bool ParamClassDb::LoadStream(QIStream &in, bool binarized, bool signature, intptr_t evaluatorContext)
{
  // The tree's load routines return 0 for success, hence the comparison.
  if (binarized) return _file.LoadBinStream(in, evaluatorContext) == 0;
  DiagAssert(!signature);
  // A syntax error is a failed load, as a stream failure is.
  return _file.ParseStream(in, nullptr, evaluatorContext) == 0;
}

bool ParamClassDb::LoadFile(const char *name, bool binarized, bool signature, intptr_t evaluatorContext)
{
  if (binarized) return _file.LoadBin(name, evaluatorContext) == 0;
  DiagAssert(!signature);
  // The tree parser takes a missing file for an empty one and keeps what the tree held;
  // a database that loads nothing has failed, and keeps its content untouched.
  if (!QIFStreamB::FileExist(name)) return false;
  return _file.Parse(name, nullptr, evaluatorContext) == 0;
}

bool ParamClassDb::SaveStream(QOStream &out, bool binarized, bool signature)
{
  if (binarized) return _file.SaveBinStream(out);
  DiagAssert(!signature);
  _file.SaveText(out, 0, "\r\n");
  // The text writer's outcome is taken from the stream's failure state.
  return !out.Fail();
}

bool ParamClassDb::SaveFile(const char *name, bool binarized, bool signature)
{
  if (binarized) return _file.SaveBin(name);
  DiagAssert(!signature);
  // Save reports success as 0, while SaveBin's result is already a truth value.
  return _file.Save(name) == 0;
}
