// Where classes came from, load locks, and the unloading of classes that nothing holds:
// placeholders stand in for them and the classes are read back from their source when
// they are next touched.
#include "config/ParamFile/paramFile.hpp"

#include "base/Strings/asciiCase.hpp"
#include <cstdio>
#include <cstring>
#include <unordered_set>

// ---- sources

BankedRString ParamOwnerName(const char *name)
{
  // A null name counts as empty. Case is folded once here because owner names are later compared
  // byte by byte.
  RString lower(name ? name : "");
  if (!lower.IsLowerCaseOnly())
  {
    // The letters are changed in place, so the string has to be made mutable before its const is
    // cast away.
    lower.MakeMutable();
    for (char *c = const_cast<char *>(lower.Data()); *c; ++c) *c = ToLowerAscii(*c);
  }
  return BankedRString(lower.IsEmpty() ? nullptr : lower.Data());
}

void ParamClassOwner::SetOwnerName(const char *name) { _owner = ParamOwnerName(name); }

// A source of this kind has nothing to read a class back from, so a request to do so is fatal.
void ParamClassOwnerNoUnload::LoadClass(ParamClass &, const char *) { DiagFatal("Not implemented"); }
bool ParamClassOwnerNoUnload::ReadBaseName(BankedRString &, const ParamClassPlaceholder &)
{
  DiagFatal("Not implemented");
  return false;
}

void ParamClassOwnerIndirectNoUnload::LoadClass(ParamClass &, const char *) { DiagFatal("Not implemented"); }
bool ParamClassOwnerIndirectNoUnload::ReadBaseName(BankedRString &, const ParamClassPlaceholder &)
{
  DiagFatal("Not implemented");
  return false;
}
void ParamClassOwnerIndirectNoUnload::SetOwnerName(const char *)
{
  DiagFatal("SetOwnerName should never be used on indirect classes");
}

// The entry's context is taken as text now, so the source does not need the entry itself later.
ParamClassOwnerEntry::ParamClassOwnerEntry(const char *owner, const ParamEntry &entry)
    : ParamClassOwnerNoUnload(owner), _entryContext(entry.GetContext())
{
}

ParamClassOwnerFilename::ParamClassOwnerFilename(const char *owner, ParamFile *file, const char *fileName)
    : ParamClassOwner(owner), _file(file), _fileName(fileName ? fileName : "")
{
  // The stream is opened once and kept. LoadClass and ReadBaseName each work on a copy of it.
  _in.AutoOpen(_fileName);
}

// An empty range counts as readable whatever its offset, so the size is tested first. Otherwise
// the answer is that of the stream's pre-read, and CheckBaseLoaded and MembersReadable give up
// when it is false.
bool ParamClassOwnerFilename::ReadRange(int32_t offset, int32_t size)
{
  if (size <= 0) return true;
  if (offset < 0) return false;
  return _in.PreRead(nullptr, nullptr, 100, QFileSize(offset), QFileSize(size));
}

bool ParamClassOwnerFilename::CanStream(ParamFileContext &context)
{
  // From version 8 on, the version and string table kept by SetLoadContext stand in for the
  // header. With an older version OpenContext reads the header again for each class.
  if (_version < 8) return false;
  context._version = _version;
  context._strings = _strings;
  return true;
}

void ParamClassOwnerFilename::SetLoadContext(const ParamFileContext &context)
{
  _version = context._version;
  _strings = context._strings;
}

bool ParamClassOwnerFilename::OpenContext(ParamFileContext &context, SerializeBinStream &f, const ParamEntry &what)
{
  // The context is told its source and not to load everything before either path below, so both
  // the kept header and the one read again serve a streamed read.
  context._source = this;
  context._loadEverything = false;
  if (CanStream(context)) return true;
  f.SeekG(0);
  if (!context.CheckSignature(f))
  {
    DiagUserError("Bad format while loading %s", what.GetContext().Data());
    return false;
  }
  if (!context.LoadHeader(f))
  {
    DiagUserError("Error while loading %s", what.GetContext().Data());
    return false;
  }
  return true;
}

void ParamClassOwnerFilename::LoadClass(ParamClass &cls, const char *)
{
  // A copy of the open stream: reads of one class never move another's position.
  QIFStreamB in(_in);
  SerializeBinStream f(&in);
  ParamFileContext context;
  context._in = &in;
  f.SetContext(&context);
  bool ok = OpenContext(context, f, cls);
  if (ok)
  {
    if (context._version < 5) DiagLog("Streaming with old version %d may be buggy", context._version);
    DiagAssert(cls.GetSourceOffset() >= 0);
    // The offset is that of the class body. OpenContext may have left the stream just after the
    // header, so the position is set here in both cases.
    f.SeekG(QFileSize(cls.GetSourceOffset()));
    ok = cls.TransferBody(f, context, 0) && f.GetError() == SerializeBinStream::EOK;
    // The file may have changed since it was opened: what cannot be read back is
    // reported, and the class stays empty.
    if (!ok) DiagUserError("Error while loading %s", cls.GetContext().Data());
  }
  // The context is a local object, so the stream lets go of it before the function ends.
  f.SetContext(nullptr);
  // A read that failed halfway may have added some members. They are dropped so that no partial
  // class is left behind.
  if (!ok) cls.DropMembers();
  if (ParamFile *file = cls.FindRootFile()) cls.SetFile(file);
}

bool ParamClassOwnerFilename::ReadBaseName(BankedRString &name, const ParamClassPlaceholder &placeholder)
{
  // The name is cleared first, and it stays empty when the header cannot be read, the version is
  // below 8 or there is no offset. The result is true in those cases too, so callers take an empty
  // name to mean that no base has to be read first.
  name = BankedRString();
  QIFStreamB in(_in);
  SerializeBinStream f(&in);
  ParamFileContext context;
  context._in = &in;
  f.SetContext(&context);
  bool ok = OpenContext(context, f, placeholder);
  if (ok && context._version >= 8 && placeholder.GetSourceOffset() >= 0)
  {
    // In these versions the base name is the first thing at the class's offset, so it can be read
    // without the members.
    f.SeekG(QFileSize(placeholder.GetSourceOffset()));
    context.TransferTableString(name, f);
  }
  f.SetContext(nullptr);
  return true;
}

// ---- placeholders

ParamClass *ParamClassPlaceholder::GetClassInterface()
{
  // Code that may meet a placeholder must ask GetPlaceholderInterface first, restore the entry, or
  // go through a const entry, because this overload is fatal.
  DiagLog("Getting class from %s", _name.Data());
  DiagFatal("Cannot get interface of unloaded class");
  return nullptr;
}

RString ParamClassPlaceholder::GetSourceName() const
{
  if (!_source) DiagFatal("No owner");
  return _source ? _source->GetOwnerName() : RString();
}

RString ParamClassPlaceholder::GetSourceContextName() const
{
  if (!_source) DiagFatal("No owner");
  return _source ? _source->GetContextName() : RString();
}

int32_t ParamClassPlaceholder::GetEntryCount() const
{
  DiagFatal("Not implemented");
  return 0;
}

void ParamClassPlaceholder::SerializeBin(SerializeBinStream &) { DiagFatal("Not implemented"); }
void ParamClassPlaceholder::CalculateCheckValue(SumCalculator &) const { DiagFatal("Not implemented"); }

// ---- the source-related operations of entries and classes

void ParamEntry::CopySourceFrom(const ParamEntry &) { DiagFatal("Cannot set entry owner"); }
void ParamEntry::SetSource(IParamClassSource *, bool) { DiagFatal("Cannot set entry owner"); }
void ParamEntry::DisableStreaming(bool) { DiagFatal("Cannot set entry streaming"); }

IParamClassSource *ParamEntry::GetSource() const
{
  DiagFatal("Not supported");
  return nullptr;
}

RString ParamEntry::GetSourceName() const
{
  DiagFatal("Not supported");
  return RString();
}

RString ParamEntry::GetSourceContextName() const
{
  DiagFatal("Not supported");
  return RString();
}

bool ParamEntry::VisitParents(const IParamVisibleTest &) const
{
  DiagFatal("ParamEntry does not know if it is visible");
  return false;
}

// A class can give way to a placeholder only if it has a parent to hold the placeholder and a
// source able to read it back. A root therefore never qualifies.
bool ParamClass::NeedsRestoring() const { return _parent && _source && _source->CanUnload(); }

void ParamClass::CopySourceFrom(const ParamEntry &entry)
{
  if (!entry.IsClass()) DiagFatal("Cannot get a source from non-class");
  const ParamClass *cls = entry.GetClassInterface();
  if (!cls) DiagFatal("Not a class?");
  if (!cls) return;
  // Offset and size mean a place within the source, so the three are copied together. The copy is
  // shallow: members keep the sources they have.
  _sourceOffset = cls->_sourceOffset;
  _sourceSize = cls->_sourceSize;
  SetSource(cls->_source.GetRef(), false);
}

void ParamClass::SetSource(IParamClassSource *source, bool deep)
{
  if (source != _source.GetRef())
  {
    // The release list is found through the source's file, so the class must leave it while the
    // old source is still set. It joins the new file's list only if no load lock is held.
    LeaveReleaseList();
    _source = source;
    if (_loadCount == 0 && CanJoinReleaseList()) JoinReleaseList();
  }
  if (!deep) return;
  for (int32_t i = 0; i < _entries.Size(); ++i)
  {
    // A placeholder can only wait for a source that can read its class back.
    if (!source || !source->CanUnload()) RestoreEntry(i);
    if (_entries[i]->IsClass()) _entries[i]->SetSource(source, true);
  }
}

void ParamClass::DisableStreaming(bool deep)
{
  // Leaving comes before the source is cleared, since the list could not be found afterwards.
  LeaveReleaseList();
  _source = nullptr;
  if (!deep) return;
  for (int32_t i = 0; i < _entries.Size(); ++i)
  {
    // The member is read back from the placeholder's own source, so clearing this class's source
    // above does not hinder it. It must come before the next line, where a placeholder would be
    // fatal.
    RestoreEntry(i);
    if (ParamClass *cls = _entries[i]->GetClassInterface()) cls->DisableStreaming(true);
  }
}

RString ParamClass::GetSourceName() const
{
  if (!_source) DiagFatal("No owner");
  return _source ? _source->GetOwnerName() : RString();
}

RString ParamClass::GetSourceContextName() const
{
  if (!_source) DiagFatal("No owner");
  return _source ? _source->GetContextName() : RString();
}

bool ParamClass::VisitParents(const IParamVisibleTest &test) const
{
  // The walk goes up to the root and stops at the first refusal. For a class C in B in the root,
  // it asks about C in B, B in the root, and then the root alone.
  if (!_parent) return test.IsRootVisible(*this);
  return test.IsVisible(*_parent, *this) && _parent->VisitParents(test);
}

ParamClassId ParamClass::GetId() const { return ParamClassId{ParamClassPtr(_parent), _name.GetRString(), _source}; }

ParamClassSoftLinkRecord *ParamClass::GetSoftLinkRecord()
{
  // The record is made on first request and then shared, so all soft links to this class refer to
  // one target.
  if (!_softLink)
  {
    _softLink = new ParamClassSoftLinkRecord;
    _softLink->target = this;
  }
  return _softLink.GetRef();
}

RString ParamClass::GetDebugName() const
{
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void *>(this));
  return RString(text);
}

// ---- load locks and the release list

namespace
{
ParamFile *ReleaseFile(const IParamClassSource *source)
{
  ParamFile *file = source ? source->GetFile() : nullptr;
  if (!file) DiagFatal("We need a file for unloading");
  return file;
}
} // namespace

void ParamClass::LeaveReleaseList()
{
  // Calling this for a class outside the list does nothing. For one inside it, the source must
  // still be the one it joined under.
  if (!IsInList()) return;
  ReleaseFile(_source.GetRef())->_releaseList.Delete(this);
}

void ParamClass::JoinReleaseList()
{
  DiagAssert(!IsInList());
  TListBidir<ParamClass> &list = ReleaseFile(_source.GetRef())->_releaseList;
  // New arrivals go to the front and ReleaseOneClass takes from the back, so the class that has
  // waited longest goes first.
  if (ParamClass *first = list.First()) list.InsertBefore(this, first);
  else list.Insert(this);
}

void ParamClass::LockLoad()
{
  DiagAssert(_loadCount >= 0);
  // Only the first lock takes the class off the list. Further locks just raise the count.
  if (_loadCount++ == 0) LeaveReleaseList();
}

void ParamClass::UnlockLoad()
{
  --_loadCount;
  // The last unlock puts the class at the front of the list, which makes it the latest candidate
  // for unloading.
  if (_loadCount == 0 && CanJoinReleaseList()) JoinReleaseList();
  DiagAssert(_loadCount >= 0);
}

void ParamClass::TouchInList()
{
  if (!IsInList()) return;
  ParamFile *file = _source ? _source->GetFile() : nullptr;
  if (!file) DiagFatal("No file - no cache");
  if (!file) return;
  // Removing and joining again moves the class to the front. The removal comes first because
  // JoinReleaseList asserts that the class is in no list.
  file->_releaseList.Delete(this);
  JoinReleaseList();
}

// A base may enclose the class that names it, so a deep lock could come back to a class
// it is already locking: such a class is passed over, by the lock and the unlock alike.
void ParamClass::LockLoadDeep()
{
  DiagAssert(_loadCount >= 0);
  if (_deepBusy) return;
  _deepBusy = true;
  LockLoadDeepOnce();
  _deepBusy = false;
}

void ParamClass::LockLoadDeepOnce()
{
  // The class itself is locked before its members are read, so it is off the release list while
  // those reads take memory.
  LockLoad();
  for (int32_t i = 0; i < _entries.Size(); ++i)
  {
    RestoreEntry(i);
    if (ParamClass *cls = _entries[i]->GetClassInterface()) cls->LockLoadDeep();
  }
  if (_base) _base->LockLoadDeep();
}

void ParamClass::UnlockLoadDeep()
{
  if (_deepBusy) return;
  _deepBusy = true;
  UnlockLoadDeepOnce();
  _deepBusy = false;
}

void ParamClass::UnlockLoadDeepOnce()
{
  // The order is the reverse of locking: base, members, then the class itself, which stays off the
  // release list until its members are done.
  if (_base) _base->UnlockLoadDeep();
  for (ParamEntry *entry : _entries)
  {
    // A deep lock restored and locked these members, so a placeholder here would mean that one was
    // unloaded while held.
    DiagAssert(!entry->GetPlaceholderInterface());
    if (ParamClass *cls = entry->GetClassInterface()) cls->UnlockLoadDeep();
  }
  UnlockLoad();
  DiagAssert(_loadCount >= 0);
}

// ---- placeholders in and out

void ParamClass::RestoreSiblingBases(int32_t index) const
{
  // Reading a class reads its base first when that is unloaded too. Along a long chain of
  // derived siblings that would nest one read inside the other to the chain's length, so
  // the chain is read from its deepest base up, each class finding its base loaded.
  AutoArray<int32_t, MemAllocLocal<int32_t, 16>> chain;
  // With siblings A, B derived from A, and C derived from B, all unloaded, a start at C collects B
  // and then A. The loop below restores A, then B, and the caller then reads C.
  for (int32_t i = index;;)
  {
    const ParamClassPlaceholder *placeholder = _entries[i]->GetPlaceholderInterface();
    BankedRString baseName;
    if (!placeholder || !placeholder->_source->ReadBaseName(baseName, *placeholder) || baseName.IsEmpty()) break;
    // A base among the siblings comes before the class: the chain only goes down.
    int32_t base = FindEntryIndex(baseName);
    // Each step must go to a lower index, so the walk ends even if damaged names form a loop. A
    // base that is already loaded ends it too.
    if (base < 0 || base >= i || !_entries[base]->GetPlaceholderInterface()) break;
    chain.Add(base);
    i = base;
  }
  // RestoreEntry comes back to this method for each one, but finds its base loaded and collects
  // nothing, so the nesting stays shallow.
  for (int32_t k = chain.Size() - 1; k >= 0; --k) RestoreEntry(chain[k]);
}

void ParamClass::RestoreEntry(int32_t index) const
{
  if (!_entries[index]->GetPlaceholderInterface()) return;
  RestoreSiblingBases(index);
  ParamClassPlaceholder *placeholder = _entries[index]->GetPlaceholderInterface();
  // Restoring is allowed on a const class because it only brings back members that already belong
  // to it.
  auto *self = const_cast<ParamClass *>(this);
  auto *cls = new ParamClass(placeholder->GetName());
  cls->_source = placeholder->_source;
  cls->_sourceOffset = placeholder->_sourceOffset;
  cls->_sourceSize = placeholder->_sourceSize;
  cls->SetParent(self);
  DiagAssert(cls->_sourceOffset >= 0);
  // The class takes the slot before it is read, so a lookup of it during the read finds a class
  // and does not start a second one. The placeholder can go now that its name, source, offset and
  // size are copied.
  self->_entries[index] = cls;
  delete placeholder;
  // Held while it is read, so that it waits in the release list only once it is whole.
  cls->LockLoad();
  cls->_source->LoadClass(*cls, cls->GetName());
  cls->UnlockLoad();
}

void ParamClass::RestoreAll() const
{
  for (int32_t i = 0; i < _entries.Size(); ++i) RestoreEntry(i);
}

void ParamClass::UnloadEntry(int32_t index)
{
  ParamEntry *entry = _entries[index];
  if (entry->GetPlaceholderInterface()) return;
  ParamClass *cls = entry->IsClass() ? entry->GetClassInterface() : nullptr;
  if (!cls) DiagFatal("Cannot unload non-class");
  if (!cls) return;
  // The links go first because they hold load locks. Any count left after that belongs to someone
  // else, and deleting the class would leave that holder with a dangling pointer.
  cls->ReleaseLinks();
  if (cls->_loadCount != 0)
  {
    DiagLog("Error: Cannot unload %s", cls->GetContext().Data());
    DiagFatal("Bug - need to link parents and bases again");
    return;
  }
  cls->LeaveReleaseList();
  DiagAssert(!cls->IsInList());
  DiagAssert(cls->_sourceOffset >= 0);
  // The placeholder keeps just what RestoreEntry needs to read the class again: name, source,
  // offset and size. It is built before the class that supplies them is deleted.
  auto *placeholder = new ParamClassPlaceholder(cls->GetName(), cls->_source.GetRef(), cls->_sourceOffset, cls->_sourceSize);
  DiagAssert(placeholder->_source.GetRef() == cls->_source.GetRef());
  DiagAssert(placeholder->_sourceOffset == cls->_sourceOffset);
  DiagAssert(placeholder->_sourceSize == cls->_sourceSize);
  _entries[index] = placeholder;
  delete cls;
}

int32_t ParamClass::CountLinks(const ParamClass *target) const
{
  // Each class adds up to two, one for its base and one for its parent. Unloaded members add
  // nothing. The sum serves the log line in UnloadMembers, not the decision to unload.
  int32_t links = (_base == target) + (_parent == target);
  for (const ParamEntry *entry : _entries)
    if (const ParamClass *cls = entry->GetClassInterface()) links += cls->CountLinks(target);
  return links;
}

bool ParamClass::CanBeUnloaded() const
{
  if (!NeedsRestoring() || _sourceOffset < 0) return false;
  // Every lock on a class of the subtree must come from a link inside it: a lock from
  // outside (a pointer, a derived class elsewhere) would outlive the unloaded class.
  std::unordered_set<const ParamClass *> classes;
  // Placeholders hold no locks and are not descended.
  auto collect = [&classes](auto &self, const ParamClass &cls) -> void {
    classes.insert(&cls);
    for (const ParamEntry *entry : cls._entries)
      if (const ParamClass *member = entry->GetClassInterface()) self(self, *member);
  };
  collect(collect, *this);
  // Take a class with members M and N, where N derives from M: two parent links and one base link.
  // Three locks in the subtree match them and it may go; a fourth comes from outside and keeps it.
  int64_t locks = 0, links = 0;
  for (const ParamClass *cls : classes)
  {
    locks += cls->_loadCount;
    if (cls->_base && classes.count(cls->_base)) ++links;
    if (cls != this && cls->_parent && classes.count(cls->_parent)) ++links;
  }
  return locks == links;
}

void ParamClass::UnloadMembers()
{
  for (;;)
  {
    bool unloaded = false, refused = false;
    for (int32_t i = 0; i < _entries.Size(); ++i)
    {
      // The const overload is asked on purpose, because the other one is fatal on a placeholder
      // left by an earlier pass.
      const ParamClass *cls = static_cast<const ParamEntry *>(_entries[i])->GetClassInterface();
      if (!cls || !cls->NeedsRestoring()) continue;
      if (cls->CanBeUnloaded())
      {
        UnloadEntry(i);
        unloaded = true;
        continue;
      }
      DiagLog("Cannot unload %s, links %d %d", cls->GetContext().Data(), cls->CountLinks(cls), cls->_loadCount);
      refused = true;
    }
    // Another pass helps only if something was unloaded and something refused. With A and then B
    // derived from A, the first pass refuses A and unloads B, and the second can unload A. Each
    // repeat has unloaded at least one class, so the loop ends.
    if (!unloaded || !refused) return;
  }
}

// ---- loading what a member needs

bool ParamClass::CheckBaseLoaded(int32_t index, int32_t depth)
{
  const ParamClassPlaceholder *placeholder = _entries[index]->GetPlaceholderInterface();
  if (!placeholder) return true;
  // Base names come from the file: a chain that loops is damage, not a reason to recurse.
  if (depth > ParamMaxDepth) return false;
  IParamClassSource *source = placeholder->_source.GetRef();
  // The range is asked for before anything is restored, so a failure here leaves the placeholder
  // in place and the call can be repeated.
  if (!source->ReadRange(placeholder->_sourceOffset, int32_t(placeholder->_sourceSize))) return false;
  BankedRString baseName;
  if (!source->ReadBaseName(baseName, *placeholder)) return false;
  if (!baseName.IsEmpty())
  {
    int32_t base = FindEntryIndex(baseName);
    // A class that names itself is not followed, and a base not found among the siblings is not
    // checked here. Longer loops are cut off by the depth limit.
    if (base >= 0 && base != index && !CheckBaseLoaded(base, depth + 1)) return false;
  }
  // The sibling base is loaded by now, so this read does not have to fetch it first.
  RestoreEntry(index);
  return true;
}

bool ParamClass::MembersReadable(const ParamClass &cls, bool bases, int32_t depth) const
{
  if (depth > ParamMaxDepth) return false;
  for (const ParamEntry *entry : cls._entries)
  {
    if (const ParamClassPlaceholder *placeholder = entry->GetPlaceholderInterface())
    {
      if (!placeholder->_source->ReadRange(placeholder->_sourceOffset, int32_t(placeholder->_sourceSize))) return false;
    }
    else if (const ParamClass *member = entry->GetClassInterface())
    {
      // Loaded members are searched for unloaded ones at any level, but their own bases are not
      // followed. Only the class first asked about has its chain of bases checked. Nothing is
      // restored on the way.
      if (!MembersReadable(*member, false, depth + 1)) return false;
    }
  }
  if (bases && cls._base) return MembersReadable(*cls._base, true, depth + 1);
  return true;
}

bool ParamClass::CheckEntryUpToDate(const char *name, bool bases)
{
  // A class without a source has nothing to stream, so it counts as up to date. Otherwise the
  // entry and its sibling bases are loaded first, and then the ranges of the members still
  // unloaded are checked.
  if (!_source) return true;
  int32_t index = FindEntryIndex(name);
  if (index < 0) DiagFatal("Base class requested not found");
  if (index < 0 || !CheckBaseLoaded(index, 0)) return false;
  ParamEntryPtr found = FindEntry(name);
  if (!found) return true;
  const ParamClass *cls = static_cast<const ParamEntry *>(found.GetPointer())->GetClassInterface();
  return !cls || MembersReadable(*cls, bases, 0);
}

// ---- the root's release

class ParamFile::Releaser final : public MemoryFreeOnDemandHelper
{
  ParamFile &_file;

public:
  explicit Releaser(ParamFile &file) : _file(file) {}
  size_t FreeOne() override { return _file.ReleaseOneClass(); }
  float Priority() override { return 0.2f; }
  RString GetDebugName() const override { return _file.GetShortName(); }
  // A flat 200 is counted for each waiting class, the same figure ReleaseOneClass uses for what it
  // gives back.
  size_t MemoryControlled() override { return size_t(200) * size_t(_file.GetReleaseCount()); }
};

size_t ParamFile::ReleaseOneClass()
{
  ParamClass *cls = _releaseList.Last();
  if (!cls) return 0;
  int32_t before = _releaseList.Size();
  ParamClass *parent = cls->_parent;
  int32_t index = parent ? parent->FindEntryIndex(cls->GetName()) : -1;
  // The name may lead to another entry than this class, so the slot is then searched by pointer.
  // Unloading by name alone could remove the wrong member.
  if (index >= 0 && parent->_entries[index] != cls) index = parent->_entries.Find(cls);
  if (index < 0) DiagFatal("Class not found");
  if (index < 0) return 0;
  parent->UnloadEntry(index);
  // One unload can take several classes off the list, as waiting members go with their parent. If
  // the list shrinks from 10 to 7, 600 is reported.
  int64_t released = int64_t(200) * (before - _releaseList.Size());
  // Dropping links can also put classes on the list, so the difference may be zero or negative. At
  // least 1 is returned then, since 0 is the answer for an empty list.
  return released > 0 ? size_t(released) : 1;
}

void ParamFile::RegisterRelease(IParamClassSource *source)
{
  delete _releaser;
  // The pointer is cleared at once, because a source that cannot unload, or a null one, leaves the
  // file without a releaser.
  _releaser = nullptr;
  if (source && source->CanUnload())
  {
    _releaser = new Releaser(*this);
    RegisterFreeOnDemandMemory(_releaser);
  }
}

void ParamFile::AttachSource(IParamClassSource *source)
{
  RegisterRelease(source);
  // The change is deep, so member classes take the source as well. If it cannot unload, their
  // placeholders are restored on the way.
  SetSource(source, true);
}

RString ParamFile::GetShortName() const
{
  const char *name = _name.Data();
  // The part after the last backslash is returned, so data\main.bin gives main.bin. Without a
  // backslash only a drive prefix is cut, and c:main.bin gives the same result.
  if (const char *slash = std::strrchr(name, '\\')) return RString(slash + 1);
  if (name[0] && name[1] == ':') return RString(name + 2);
  return RString(name);
}
