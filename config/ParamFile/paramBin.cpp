// The binarized form: version 8 written, versions 2, 3, 4, 7 and 8 read. Every count,
// offset and name comes from the file, so each is checked before it is used: counts
// against the bytes that remain, nested bodies only forward and inside the file, names
// only as words, nesting only to a fixed depth. A damaged file stops the load with an
// error; it never loads as a success.
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramNames.hpp"

#include "base/QStream/fileServer.hpp"
#include "base/QStream/qfBank.hpp"
#include <cstring>

namespace
{
// Save and load share one set of methods: SerializeBinFile attaches a ParamFileContext to the
// stream, and the SerializeBin and TransferBody methods fetch it back here and branch on
// f.IsSaving(). The cast is unchecked, so these methods may run only between the two SetContext
// calls in SerializeBinFile.
ParamFileContext &Context(SerializeBinStream &f) { return *static_cast<ParamFileContext *>(f.GetContext()); }

// These numbers are stored in the file as the byte before each member, so changing one makes
// existing files unreadable. A MemberValue byte is followed by a second byte with the kind of the
// value; an array has no such second byte.
enum : uint8_t
{
  MemberClass = 0,
  MemberValue = 1,
  MemberArray = 2,
  MemberDeclaration = 3,
  MemberDelete = 4
};
} // namespace

// The error is set on each call, but the message appears once per context: damage found deep in
// the tree is met again by the callers on the way out, and the first cause is the useful one.
// While saving _in is null, so only the error is set.
void ParamFileContext::Damaged(SerializeBinStream &f, const char *cause)
{
  f.SetError(LSStructure);
  if (_damageReported || !_in) return;
  _damageReported = true;
  RString name = _file ? _file->GetName().GetRString() : _source ? _source->GetContextName() : RString();
  // The position is capped at the data size, so the message never names an offset beyond the end
  // of the file.
  QFileSize at = std::min(_in->tellg(), _in->GetDataSize());
  DiagUserError("File %s, offset %llu: %s", name.Data(), static_cast<unsigned long long>(at), cause);
}

bool ParamFileContext::Ok(SerializeBinStream &f)
{
  // Called after reads that do not report failure themselves: it turns a failed input stream into
  // the same reported damage as a bad field, so callers need one test.
  bool ended = _in && _in->Fail();
  // The serialiser marks a field that the data ends inside as damaged on its own.
  if (ended || (_in && f.GetError() == LSStructure)) Damaged(f);
  return f.GetError() == SerializeBinStream::EOK;
}

// Moves four plain bytes. Reading bypasses the serialiser and copies from the stream's window; the
// slower Read serves the case where the four bytes straddle the window's edge.
bool ParamFileContext::TransferRaw(int32_t &value, SerializeBinStream &f)
{
  if (f.IsSaving())
  {
    f.Transfer(value);
    return true;
  }
  QFileSize available;
  if (const char *p = _in->Peek(available); p && available >= 4)
  {
    // Copied by memcpy because p can point at any byte position and need not be aligned for an
    // int32_t.
    std::memcpy(&value, p, 4);
    _in->Skip(4);
    return true;
  }
  if (_in->Read(&value, 4) != 4) return Damaged(f), false;
  return true;
}

// Files older than minVersion hold the number as four plain bytes, later ones in compact form.
// With minVersion 4, a version 3 file takes the raw path and a version 7 file the compact one. A
// compact value above INT32_MAX comes out negative, which is why the callers test their counts for
// being below zero.
bool ParamFileContext::TransferVersionedInt(int32_t &value, SerializeBinStream &f, int32_t minVersion)
{
  if (_version < minVersion) return TransferRaw(value, f);
  uint32_t v = uint32_t(value);
  f.TransferCompact(v);
  value = int32_t(v);
  return Ok(f);
}

// The text returned lies in the stream's window or in _textBuffer, so it must be used before the
// next read from the stream. The length leaves out the closing zero.
bool ParamFileContext::ReadText(SerializeBinStream &f, const char *&text, size_t &length)
{
  // Most texts lie whole in the stream's window: seen there, not copied.
  QFileSize available;
  if (const char *p = _in->Peek(available))
    if (const void *zero = std::memchr(p, 0, size_t(available)))
    {
      length = size_t(static_cast<const char *>(zero) - p);
      text = p;
      // One more than the length, to step over the closing zero as well.
      _in->Skip(QFileSize(length + 1));
      return true;
    }
  // Nothing has been consumed at this point, so a text that crosses the window's edge is read
  // again from its first character, byte by byte.
  _textBuffer.Resize(0);
  for (;;)
  {
    int c = _in->Get();
    if (c == 0) break;
    if (c < 0)
    {
      // The data ends inside the text.
      Damaged(f);
      return false;
    }
    _textBuffer.Add(char(c));
  }
  // Taken before the closing zero is added, so both paths report the same length.
  length = size_t(_textBuffer.Size());
  _textBuffer.Add(0);
  text = _textBuffer.Data();
  return true;
}

// Version 8 holds the text in place; older files hold an index into _strings. Below version 5 that
// table grows during the load: with three strings known, index 1 is the second of them, index 3
// announces a new text that follows at once, and index 4 is damage.
bool ParamFileContext::TransferTableString(BankedRString &text, SerializeBinStream &f)
{
  if (f.IsSaving())
  {
    f.TransferString(text);
    return Ok(f);
  }
  if (_version >= 8)
  {
    const char *view;
    size_t length;
    if (!ReadText(f, view, length))
    {
      text = BankedRString();
      return false;
    }
    if (!_names)
    {
      text = BankedRString(length ? view : nullptr);
      return Ok(f);
    }
    const ParamNameCache::Slot &slot = _names->Find(view);
    text = slot.name;
    // The cache has already tested and hashed this name. ParamClass::TransferBody uses these three
    // fields instead of computing them again, and clears _nameKnown before each read so that an
    // earlier name's answers are not taken for the current one.
    _nameKnown = true;
    _nameWord = slot.word;
    _nameHash = slot.noCaseHash;
    return Ok(f);
  }
  int32_t index = 0;
  if (!TransferVersionedInt(index, f, 3)) return false;
  if (index < 0 || index > _strings.Size()) return Damaged(f), false;
  if (index < _strings.Size())
  {
    text = BankedRString(_strings[index].IsEmpty() ? nullptr : _strings[index].Data());
    return true;
  }
  // A version 7 table was read whole by LoadHeader, so an index just past its end cannot announce
  // a new text.
  if (_version >= 5) return Damaged(f), false;
  f.TransferString(text);
  _strings.Add(text.GetRString());
  return Ok(f);
}

bool ParamFileContext::TransferStringTable(SerializeBinStream &f)
{
  int32_t count = 0;
  if (!TransferRaw(count, f)) return false;
  // A count above the number of bytes left cannot be true; refusing it here keeps a damaged count
  // from reserving a huge table.
  if (count < 0 || QFileSize(count) > Remaining()) return Damaged(f), false;
  _strings.Realloc(count);
  for (int32_t i = 0; i < count; ++i)
  {
    RString text;
    f.TransferString(text);
    if (!Ok(f)) return false;
    _strings.Add(text);
  }
  return true;
}

bool ParamFileContext::CheckSignature(SerializeBinStream &f)
{
  if (f.IsSaving())
  {
    uint32_t signature = SerializeBinStream::Signature;
    f.Transfer(signature);
    return true;
  }
  if (f.CheckSignature()) return true;
  // A wrong signature means another kind of file, not a damaged one, so the error is 1 and no
  // damage message is given.
  f.SetError(1);
  return false;
}

bool ParamFileContext::LoadHeader(SerializeBinStream &f)
{
  int32_t version = 0;
  if (!TransferRaw(version, f)) return false;
  // A first word of zero is a marker with the version behind it, which is how SerializeBinFile
  // writes it; any other first word is itself the version.
  if (version == 0 && !TransferRaw(version, f)) return false;
  RString sourceName = _source ? _source->GetContextName() : RString("No source");
  // Versions 5 and 6 are refused here, so tests further on such as version >= 5 or version < 7
  // both divide the files into 2 to 4 on one side and 7 and 8 on the other.
  if (version != 2 && version != 3 && version != 4 && version != 7 && version != 8)
  {
    DiagDataError("Bad version %d in ParamFile %s", version, sourceName.Data());
    f.SetError(3);
    return false;
  }
  _version = version;
  if (version < 8) DiagLog("Config %s uses old binary format %d - rebinarize", sourceName.Data(), version);
  // Stays -1 for versions 2 to 4, which store no end offset. For the others its range is checked
  // in SerializeBinFile, after the tree has been read.
  _endOffset = -1;
  if (version == 7)
  {
    int32_t tableOffset = 0;
    if (!TransferRaw(tableOffset, f) || !TransferRaw(_endOffset, f)) return false;
    // The string table lies elsewhere in the file and has to be complete before the first name is
    // looked up, so the reader jumps to it and then returns here for the tree.
    QFileSize back = _in->tellg();
    if (tableOffset < 0 || QFileSize(tableOffset) > _in->GetDataSize()) return Damaged(f), false;
    _in->SeekG(QFileSize(tableOffset));
    if (!TransferStringTable(f)) return false;
    _in->SeekG(back);
  }
  else if (version == 8 && !TransferRaw(_endOffset, f)) return false;
  return true;
}

bool ParamFileContext::TransferValueText(ParamValueString &text, bool pooled, SerializeBinStream &f)
{
  if (f.IsSaving())
  {
    // The extra byte writes the closing zero that ReadText searches for. The const_cast is needed
    // because Transfer takes the same argument for both directions; here it is saving.
    f.Transfer(const_cast<char *>(text.Data()), QFileSize(text.GetLength()) + 1);
    return Ok(f);
  }
  if (_version < 8)
  {
    BankedRString stored;
    bool ok = TransferTableString(stored, f);
    text.Set(stored.GetRString());
    return ok;
  }
  const char *view;
  size_t length;
  if (!ReadText(f, view, length))
  {
    text.Set(nullptr);
    return false;
  }
  // A pooled text lives in the pool's memory, so it is given only to values that are blocks of
  // that pool themselves: such a value keeps the pool alive for as long as it is held.
  if (pooled && length) text.SetPooled(_pool->AddText(view, length));
  else text.Set(view);
  return Ok(f);
}

// ---- values and arrays

void ParamRawValue::TransferValue(SerializeBinStream &f) { Context(f).TransferValueText(_value, false, f); }

// The stored order is kind, name, value. The kind is written here but read by
// ParamClass::TransferBody, which needs it to choose the class to create, so reading starts at the
// name.
template <class Raw>
void ParamValueSpec<Raw>::SerializeBin(SerializeBinStream &f)
{
  ParamFileContext &context = Context(f);
  if (f.IsSaving())
  {
    uint8_t kind = uint8_t(Raw::KindCode);
    f.Transfer(kind);
  }
  if (!context.TransferTableString(_name, f)) return;
  if (!f.IsSaving()) Raw::SetFile(context._file);
  if constexpr (Raw::Text) context.TransferValueText(this->_value, ParamEntryPool::IsBlockOf(this, context._pool), f);
  else
  {
    // The four bytes are moved as an integer whatever the type of the value, so a float keeps its
    // exact bits. A failed read leaves the value as it was.
    int32_t bits;
    std::memcpy(&bits, &this->_value, 4);
    if (context.TransferRaw(bits, f)) std::memcpy(&this->_value, &bits, 4);
  }
}

// Like the named value above but without a name: kind, then value. When reading,
// ParamRawArray::TransferBody has already taken the kind byte.
template <class Raw>
void ParamArrayValueSpec<Raw>::SerializeBin(SerializeBinStream &f)
{
  ParamFileContext &context = Context(f);
  if (f.IsSaving())
  {
    uint8_t kind = uint8_t(Raw::KindCode);
    f.Transfer(kind);
  }
  else Raw::SetFile(context._file);
  if constexpr (Raw::Text) context.TransferValueText(this->_value, ParamEntryPool::IsBlockOf(this, context._pool), f);
  else
  {
    int32_t bits;
    std::memcpy(&bits, &this->_value, 4);
    if (context.TransferRaw(bits, f)) std::memcpy(&this->_value, &bits, 4);
  }
}

// The SerializeBin bodies stand in this source file, so a new kind of value has to be added to
// both lists here, and also to the switches that read the kind byte.
template class ParamValueSpec<ParamRawValue>;
template class ParamValueSpec<ParamRawValueFloat>;
template class ParamValueSpec<ParamRawValueInt>;
template class ParamValueSpec<ParamRawValueExpression>;
template class ParamArrayValueSpec<ParamRawValue>;
template class ParamArrayValueSpec<ParamRawValueFloat>;
template class ParamArrayValueSpec<ParamRawValueInt>;
template class ParamArrayValueSpec<ParamRawValueExpression>;

void ParamArrayValueArray::SerializeBin(SerializeBinStream &f)
{
  if (f.IsSaving())
  {
    uint8_t kind = 3;
    f.Transfer(kind);
  }
  // Only an outermost call may start at depth 0. ParamRawArray::TransferBody reads nested arrays
  // by calling their TransferBody directly with depth + 1, so the nesting limit is not reset on
  // the way down.
  TransferBody(f, Context(f), 0);
}

bool ParamRawArray::TransferBody(SerializeBinStream &f, ParamFileContext &context, int32_t depth)
{
  int32_t count = Count();
  if (!context.TransferVersionedInt(count, f, 4)) return false;
  if (f.IsSaving())
  {
    for (Ref<IParamArrayValue> &value : _values) value->SerializeBin(f);
    return true;
  }
  // All three tests come before Realloc and before any recursion: an element takes at least its
  // kind byte, so the bytes left bound the count, and the depth limit bounds the use of the stack.
  if (depth > ParamMaxDepth || count < 0 || QFileSize(count) > context.Remaining()) return context.Damaged(f), false;
  _values.Realloc(count);
  ParamEntryPool *pool = context._pool;
  for (int32_t i = 0; i < count; ++i)
  {
    uint8_t kind = 0;
    if (!context.TransferByte(kind, f)) return false;
    IParamArrayValue *value;
    switch (kind)
    {
    case 1: value = new (pool) ParamArrayValueSpec<ParamRawValueFloat>; break;
    case 2: value = new (pool) ParamArrayValueSpec<ParamRawValueInt>; break;
    case 4: value = new (pool) ParamArrayValueSpec<ParamRawValueExpression>; break;
    case 3:
    {
      auto *nested = new (pool) ParamArrayValueArray;
      // Appended before it is read, so that after a failure the half-read array already has an
      // owner and goes away with the tree.
      Append(nested);
      if (!nested->TransferBody(f, context, depth + 1)) return false;
      continue;
    }
    default:
      // An unknown kind is reported and then read as text. If that guess does not fit the data,
      // the checks on the following fields end the load.
      if (kind != 0) DiagError("Unknown array value type %d", kind);
      value = new (pool) ParamArrayValueSpec<ParamRawValue>;
    }
    Append(value);
    value->SerializeBin(f);
    if (!context.Ok(f)) return false;
  }
  return true;
}

void ParamArray::SerializeBin(SerializeBinStream &f)
{
  ParamFileContext &context = Context(f);
  if (context.TransferTableString(_name, f)) TransferBody(f, context, 0);
}

// ---- classes

void ParamClass::ResolveBaseName(const char *name, int32_t position)
{
  // An empty name is how a class without a base is stored.
  if (!*name) return SetBase(nullptr);
  // The parser saw, in each enclosing class, only the members written before the class
  // it was inside, and base classes whole; the same view here gives the same base.
  ParamEntryPtr found;
  // The class through which the walk came up: its place in cls tells which members of cls were
  // written before it.
  const ParamClass *child = this;
  for (ParamClass *cls = _parent; cls && !found; child = cls, cls = cls->_parent)
  {
    int32_t index = cls->FindEntryIndex(name);
    if (index >= 0)
    {
      int32_t limit = position;
      // In the direct parent the caller's position is used if it is known; further out, the place
      // of the child is looked up. A class at position 2 can take member 1 as its base but not
      // member 4, nor itself, and the search then goes on to the parent's base and outwards. A
      // negative limit means no limit.
      if (cls != _parent || limit == PositionUnknown) limit = cls->_entries.Find(const_cast<ParamClass *>(child));
      if (limit < 0 || index < limit)
      {
        // Restoring can replace the pointer stored in _entries, so the entry is fetched only
        // afterwards.
        cls->RestoreEntry(index);
        found = ParamEntryPtr(cls, cls->_entries[index]);
        break;
      }
    }
    if (cls->_base) found = cls->_base->FindMember(name, false, true, GParamEntryAllVisible);
  }
  const ParamClass *base = found ? static_cast<const ParamEntry *>(found.GetPointer())->GetClassInterface() : nullptr;
  // A missing base, a member that is not a class or the class itself gives a warning and a class
  // without a base; it does not stop the load.
  if (!base || base == this)
  {
    DiagWarning("Cannot find base %s for %s", name, GetContext().Data());
    return SetBase(nullptr);
  }
  SetBase(const_cast<ParamClass *>(base));
}

void ParamClass::SerializeBin(SerializeBinStream &f) { TransferBody(f, Context(f), 0); }

namespace
{
// Discards a member that could not be read whole.
void Discard(ParamEntry *entry)
{
  if (!entry) return;
  // Classes further down hold load locks on their parents and bases, and ~ParamClass is fatal for
  // a class that is still locked, so the links of the whole subtree go first.
  if (ParamClass *cls = entry->GetClassInterface()) cls->ReleaseLinks();
  delete entry;
}
} // namespace

// A version 8 body is the base name, the member count, the members with only a name and an offset
// for each nested class, the end offset, and then the nested bodies in member order. Saving
// therefore goes over the members twice. Versions before 7 hold nested bodies in place and the
// class's own name at the front.
bool ParamClass::TransferBody(SerializeBinStream &f, ParamFileContext &context, int32_t depth, int32_t position)
{
  if (f.IsSaving())
  {
    // Members that are still placeholders must be read in first, or their content would be missing
    // from the saved file.
    RestoreAll();
    BankedRString baseName = _base ? _base->GetName() : BankedRString();
    context.TransferTableString(baseName, f);
    int32_t count = _entries.Size();
    context.TransferVersionedInt(count, f, 4);
    // One offset for each nested class with a body, in member order. The second loop takes them by
    // count alone, so it has to pick the same classes as the first.
    AutoArray<QFileSize> reserved;
    for (ParamEntry *entry : _entries)
    {
      uint8_t type;
      if (!entry->IsClass()) type = entry->IsArray() ? MemberArray : MemberValue;
      else if (entry->IsDelete()) type = MemberDelete;
      else if (!entry->IsDefined()) type = MemberDeclaration;
      else type = MemberClass;
      f.Transfer(type);
      if (type == MemberValue || type == MemberArray)
      {
        entry->SerializeBin(f);
        continue;
      }
      BankedRString name = entry->GetName();
      context.TransferTableString(name, f);
      if (type == MemberClass) reserved.Add(f.ReserveOffset());
    }
    QFileSize end = f.ReserveOffset();
    int32_t next = 0;
    for (ParamEntry *entry : _entries)
    {
      if (!entry->IsClass() || !entry->IsDefined()) continue;
      f.PatchOffset(reserved[next++]);
      entry->GetClassInterface()->TransferBody(f, context, depth + 1);
    }
    f.PatchOffset(end);
    return true;
  }

  int32_t version = context._version;
  if (depth > ParamMaxDepth) return context.Damaged(f), false;
  if (version < 7 && !context.TransferTableString(_name, f)) return false;
  SetSource(context._source.GetRef(), false);
  BankedRString baseName;
  context._nameKnown = false;
  if (version < 6) f.TransferString(baseName);
  else context.TransferTableString(baseName, f);
  if (!context.Ok(f) || !(context._nameKnown ? context._nameWord : IsWordName(baseName)))
    return context.Damaged(f), false;
  // Done before the members are read, because nested classes search this class's base when they
  // look for their own.
  ResolveBaseName(baseName, position);
  int32_t count = 0;
  if (!context.TransferVersionedInt(count, f, 4)) return false;
  // Every member takes at least two bytes.
  if (count < 0 || QFileSize(count) > context.Remaining() / 2) return context.Damaged(f), false;
  _entries.Realloc(count);
  ParamEntryPool *pool = context._pool;
  // The names of the first members by their hash with letters folded: the test for a
  // name already present compares texts only on a hash match (larger classes have an
  // index).
  uint32_t hashes[IndexedClassSize];
  // While this equals the number of members, hashes covers the whole class; otherwise the name
  // test falls back to FindEntryIndex.
  int32_t hashed = 0;
  AutoArray<int32_t, MemAllocLocal<int32_t, 64>> offsets;
  // The extra slot takes the end offset of the whole body, so that offsets[i + 1] exists for the
  // last member too.
  offsets.Resize(count + 1);
  for (int32_t &offset : offsets) offset = -1;
  for (int32_t i = 0; i < count; ++i)
  {
    uint8_t type = 0;
    if (!context.TransferByte(type, f)) return false;
    context._nameKnown = false;
    ParamEntry *entry = nullptr;
    bool ok = true;
    switch (type)
    {
    case MemberClass:
    {
      auto *cls = new (pool) ParamClass;
      cls->SetParent(this);
      entry = cls;
      if (version < 7)
      {
        cls->_sourceOffset = int32_t(f.TellG());
        // The body follows in place and is read before the class joins this one's members, hence
        // NotAMember in place of a position.
        ok = cls->TransferBody(f, context, depth + 1, NotAMember);
      }
      else ok = context.TransferTableString(cls->_name, f) && context.TransferRaw(offsets[i], f);
      break;
    }
    case MemberValue:
    {
      uint8_t kind = 0;
      if (!context.TransferByte(kind, f)) return false;
      switch (kind)
      {
      case 1: entry = new (pool) ParamValueFloat; break;
      case 2: entry = new (pool) ParamValueInt; break;
      case 4: entry = new (pool) ParamValueExpression; break;
      default:
        if (kind != 0) DiagError("Unknown value type %d", kind);
        entry = new (pool) ParamValueText;
      }
      entry->SerializeBin(f);
      break;
    }
    case MemberArray:
      entry = new (pool) ParamArray;
      entry->SerializeBin(f);
      break;
    case MemberDeclaration:
    case MemberDelete:
    {
      BankedRString name;
      if (!context.TransferTableString(name, f)) return false;
      auto *cls = type == MemberDelete ? static_cast<ParamClass *>(new (pool) ParamClassDelete(name))
                                       : static_cast<ParamClass *>(new (pool) ParamClassDecl(name));
      cls->SetParent(this);
      entry = cls;
      break;
    }
    // The length of an unknown member is not known, so it cannot be skipped; the load has to stop.
    default: return context.Damaged(f, ParamFileContext::UnknownEntryType), false;
    }
    // Names are words (anything else would be written back as different structure), and
    // a class holds each name once, as the text form refuses a second member of a name.
    bool present = false, word = false;
    if (ok && context.Ok(f))
    {
      const char *name = entry->GetName();
      bool known = context._nameKnown;
      word = known ? context._nameWord : IsWordName(name);
      int32_t members = _entries.Size();
      if (word && !_index && hashed == members && members < IndexedClassSize)
      {
        uint32_t hash = known ? context._nameHash : MapClassTraitsNoCase<RString>::CalculateHashValue(name);
        for (int32_t k = 0; k < members && !present; ++k)
          present = hashes[k] == hash && CompareNoCaseAscii(_entries[k]->GetName().Data(), name) == 0;
        hashes[hashed++] = hash;
      }
      else if (word) present = FindEntryIndex(name) >= 0;
    }
    // The entry has not joined _entries yet, so nothing else would free it.
    if (!ok || !context.Ok(f) || !word || present)
    {
      Discard(entry);
      return context.Damaged(f), false;
    }
    AppendMember(entry);
    if (type == MemberValue && entry->GetName() == ParamAccessName())
    {
      _access = entry->GetInteger();
      // InheritAccess takes only values from 0 up as set, so a negative mode in the file is
      // refused.
      if (_access < 0) return context.Damaged(f), false;
    }
  }
  if (version >= 5)
  {
    if (!context.TransferRaw(offsets[count], f)) return false;
    // Nested bodies lie after this body's fields, inside the file, in member order.
    int32_t low = int32_t(f.TellG());
    int32_t size = int32_t(std::min<QFileSize>(context._in->GetDataSize(), INT32_MAX));
    if (offsets[count] < low || offsets[count] > size) return context.Damaged(f), false;
    // Members without a body take the offset of the next one, so offsets[i + 1] is where body i
    // ends. With 100 and 160 for the classes at 1 and 3 of four members and 200 as the end, the
    // list becomes 100, 100, 160, 160, 200: the bodies span 100 to 160 and 160 to 200.
    for (int32_t i = count - 1; i >= 0; --i)
      if (offsets[i] < 0) offsets[i] = offsets[i + 1];
    bool stream = !context._loadEverything && context._source && context._source->CanUnload();
    for (int32_t i = 0; i < count; ++i)
    {
      ParamEntry *entry = _entries[i];
      if (!entry->IsClass() || !entry->IsDefined()) continue;
      // Makes the bodies run strictly forward without overlap. A class stored with a negative
      // offset has just taken its successor's, so it fails here as an empty body.
      if (offsets[i] < low || offsets[i + 1] <= offsets[i]) return context.Damaged(f), false;
      low = offsets[i + 1];
      ParamClass *cls = entry->GetClassInterface();
      // The placeholder keeps the name, offset and size needed to read the body later. Name and
      // position are unchanged, so the name index and name bits still hold for it.
      if (stream)
      {
        // Read when it is first touched.
        _entries[i] = new ParamClassPlaceholder(cls->GetName(), context._source.GetRef(), offsets[i],
                                                uint32_t(offsets[i + 1] - offsets[i]));
        Discard(cls);
        continue;
      }
      f.SeekG(QFileSize(offsets[i]));
      cls->_sourceOffset = offsets[i];
      if (!cls->TransferBody(f, context, depth + 1, i)) return false;
      cls->_sourceSize = f.TellG() - QFileSize(offsets[i]);
      // A body has to end exactly where the next one begins; more or less means that some field in
      // it was misread.
      if (f.TellG() != QFileSize(offsets[i + 1])) return context.Damaged(f), false;
    }
    // Streamed bodies were not read, so the stream is moved to the end of this body, where the
    // caller's own test expects it.
    f.SeekG(QFileSize(offsets[count]));
  }
  // Comes after the members, so that an access mode stored in this class is already in place and
  // wins over an inherited one.
  InheritAccess();
  return context.Ok(f);
}

// ---- root

void ParamFile::SerializeBinFile(ParamFileContext &context, SerializeBinStream &f)
{
  f.SetContext(&context);
  if (f.IsSaving())
  {
    // Set before anything is written, since TransferVersionedInt chooses between plain and compact
    // numbers by it.
    context._version = 8;
    context.CheckSignature(f);
    int32_t zero = 0, version = 8;
    f.Transfer(zero);
    f.Transfer(version);
    // Filled in after the tree: it marks where the evaluator's state begins, and the reader jumps
    // there by _endOffset.
    QFileSize end = f.ReserveOffset();
    TransferBody(f, context, 0);
    f.PatchOffset(end);
    RegisterRelease(context._source.GetRef());
  }
  else if (context.CheckSignature(f) && context.LoadHeader(f))
  {
    ParamNameCache::Scope names;
    context._names = &*names;
    if (IParamClassSource *source = context._source.GetRef())
    {
      source->SetLoadContext(context);
      if (source->CanUnload() && context._version < 5)
      {
        // Files below version 5 store no offsets for nested bodies, so a class could not be read
        // again on its own; the source is wrapped in one that does not unload.
        DiagWarning("Config %s may not be streamed, old version %d", source->GetContextName().Data(),
                    context._version);
        context._source = new ParamClassOwnerIndirectNoUnload(source);
      }
    }
    if (TransferBody(f, context, 0) && context._version >= 6)
    {
      if (context._endOffset < 0 || QFileSize(context._endOffset) > context._in->GetDataSize()) context.Damaged(f);
      else f.SeekG(QFileSize(context._endOffset));
    }
    RegisterRelease(context._source.GetRef());
    context._names = nullptr;
  }
  // The context is a local variable of the caller, so the stream must not keep a pointer to it.
  f.SetContext(nullptr);
}

int32_t ParamFile::LoadBinStream(QIStream &in, intptr_t evaluatorContext)
{
  // Clear empties the name, so it is kept aside and set again, here and after a failed load.
  RString name = _name;
  Clear();
  SetName(name);
  SerializeBinStream f(&in);
  ParamFileContext context;
  context._in = &in;
  // A file read on its own has no source: its classes never unload, and the reader's
  // messages name it "No source".
  _pool = ParamEntryPool::ForSource(int64_t(in.GetDataSize()));
  context._pool = _pool;
  context._file = this;
  _reading = true;
  SerializeBinFile(context, f);
  _reading = false;
  if (f.GetError() == SerializeBinStream::EOK)
  {
    if (!_evaluator) CreateEvaluator(evaluatorContext);
    _evaluator->LoadState(f);
    // A state cut short or not the evaluator's is damage too.
    context.Ok(f);
  }
  // Read after the evaluator's state, so that damage there also discards the tree. The caller gets
  // this code: EOK, 1 for a wrong signature, 3 for an unsupported version, or the code for damage.
  int32_t error = f.GetError();
  // A damaged file leaves no half-read tree behind.
  if (error != SerializeBinStream::EOK) Clear(), SetName(name);
  else
  {
    // Read, its classes take the source a text gives them: one without a name that never
    // unloads, so that asking a class for its owner is answered as for any tree.
    Ref<IParamClassSource> stays(new ParamClassOwnerNoUnload(""));
    AttachSource(stays.GetRef());
  }
  return error;
}

// The old content is gone even when the file does not exist, which is answered with 5; the other
// codes come from LoadBinStream.
int32_t ParamFile::LoadBin(const char *name, intptr_t evaluatorContext)
{
  Clear();
  SetName(name);
  if (!QIFStreamB::FileExist(name)) return 5;
  QIFStreamB in;
  in.AutoOpen(name);
  in.PreReadSequential(0xFFFFFFFE);
  return LoadBinStream(in, evaluatorContext);
}

bool ParamFile::SaveBinStream(QOStream &out)
{
  SerializeBinStream f(&out);
  ParamFileContext context;
  SerializeBinFile(context, f);
  // LoadBinStream reads an evaluator state behind each tree, so one is written even if this file
  // has not needed an evaluator so far.
  if (!_evaluator) CreateEvaluator(0);
  _evaluator->SaveState(f);
  return f.GetError() == SerializeBinStream::EOK && !out.Fail();
}

bool ParamFile::SaveBin(const char *name)
{
  QOFStream out(name);
  bool ok = SaveBinStream(out);
  out.Close();
  // A write that failed on the way or at closing is a failed save.
  return ok && !out.Fail();
}
