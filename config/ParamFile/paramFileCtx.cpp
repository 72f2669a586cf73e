// Context-checked access to configuration classes.
#include "config/ParamFile/paramFileCtx.hpp"

#include <cstring>

// Filters access to a configuration class through a visibility test. Counting and access by index
// walk the members in stored order and share one admission check, so their numbering agrees.
// Lookups by name hand the test on to the entry or class, and a failed step of a chain yields a
// view of the error entry, so the chain can go on. The owner test decides by comparing source
// names.
bool ParamEntryCtx::Admits(const ParamClass &cls, int32_t index) const
{
  // The member's pair is held only while the test is asked.
  ParamEntryPtr member = cls.GetEntry(index);
  return !member->IsClass() || _test->IsVisible(cls, *member);
}

int32_t ParamEntryCtx::GetEntryCount() const
{
  const ParamClass *cls = _entry->GetClassInterface();
  if (!cls) return _entry->GetEntryCount();
  int32_t count = 0;
  for (int32_t i = 0; i < cls->GetEntryCount(); ++i) count += Admits(*cls, i);
  return count;
}

const ParamEntry &ParamEntryCtx::GetEntry(int32_t index) const
{
  if (const ParamClass *cls = _entry->GetClassInterface())
  {
    for (int32_t i = 0; i < cls->GetEntryCount(); ++i)
    {
      if (!Admits(*cls, i)) continue;
      // The index drops only on admitted members. With a value, a refused class and a second
      // value, index 1 passes over the class and returns the second value.
      if (index-- == 0) return *cls->GetEntry(i);
    }
  }
  DiagFatal("Entry not found");
  return GParamEntryCtxError;
}

ParamEntryPtr ParamEntryCtx::FindEntryNoInheritance(const char *name) const
{
  return _entry->FindEntryNoInheritance(name, *_test);
}

ParamEntryPtr ParamEntryCtx::FindEntry(const char *name) const { return _entry->FindEntry(name, *_test); }

ParamEntryCtx ParamEntryCtx::operator>>(const char *name) const
{
  ParamEntryPtr found;
  if (name && *name)
  {
    if (const ParamClass *cls = _entry->GetClassInterface()) found = cls->FindMember(name, false, true, *_test);
  }
  if (found) return ParamEntryCtx(*_test, *found);
  RString context = _entry->GetContext();
  DiagErrorLevel(3, "Cannot acces entry '%s'.", context.Data());
  return ParamEntryCtx(*_test, GParamEntryCtxError);
}

void ParamOwnerAccessTest::Allow(const char *owner)
{
  // The name is folded to lower case here, because CheckOwner compares exact bytes.
  _allowed.Add(ParamOwnerName(owner));
}

bool ParamOwnerAccessTest::IsVisible(const ParamClass &cls, const ParamEntry &member) const
{
  if (!member.IsClass()) return true;
  if (std::strcmp(cls.GetSourceName().Data(), member.GetSourceName().Data()) == 0) return true;
  return CheckOwner(member);
}

bool ParamOwnerAccessTest::CheckOwner(const ParamEntry &cls) const
{
  RString owner = cls.GetSourceName();
  // An unowned class is admitted before the list is searched, even when the list is empty.
  if (owner.IsEmpty()) return true;
  for (const BankedRString &allowed : _allowed)
    if (std::strcmp(allowed.Data(), owner.Data()) == 0) return true;
  DiagLog("Access denied: %s (owner %s)", cls.GetContext().Data(), owner.Data());
  return false;
}
