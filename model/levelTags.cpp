// The tag list of a level's file form: sharp edges, selections, named selections and
// properties, mass, animation phases and UV sets after the body, in the current "TAGG"
// list and the old "SS3D" block.
#include "model/levelFile.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/binaryStream.hpp"
#include "model/byteStream.hpp"

#include <algorithm>
#include <cmath>
#include <set>

using namespace ModelIo;

namespace
{
constexpr int32_t FixedNameSize = 64;
constexpr int32_t PropertySize = 2 * NamedProperty::FieldSize;
constexpr int32_t OldHeaderSize = 20;

// Compares a tag name read with a reserved name without regard to case; a name holding
// a zero byte (a 64-byte field holds none) equals no reserved name.
bool IsTag(std::string_view name, const char *tag)
{
  size_t i = 0;
  for (; i < name.size(); ++i)
    if (!tag[i] || ToLowerAscii(name[i]) != ToLowerAscii(tag[i])) return false;
  return tag[i] == 0;
}

// Names the writer leaves out: "!" marks a name private to the editor; the viewer gets
// no names beginning with "." or "-" either.
bool IsWrittenName(const char *name, bool forViewer)
{
  if (name[0] == '!') return false;
  return !forViewer || (name[0] != '.' && name[0] != '-');
}

// A named selection is written under its own name, so a name the reader would take for
// another tag ("#" starts the reserved names, and a first byte 1 starts the variable
// header form) could not come back as a selection and would corrupt the list.
bool IsSelectionTagName(const char *name, bool fixedNames)
{
  return name[0] != '#' && !(fixedNames && name[0] == 1);
}

void PutPadded(ByteWriter &out, const char *text, int32_t size)
{
  char *field = out.Room(size_t(size));
  std::memset(field, 0, size_t(size));
  std::memcpy(field, text, strnlen(text, size_t(std::min(size, FixedNameSize))));
  out.Commit(size_t(size));
}

std::string FieldText(const char *field, int32_t size) { return std::string(field, strnlen(field, size_t(size))); }
std::string_view FieldView(const char *field, int32_t size) { return std::string_view(field, strnlen(field, size_t(size))); }

// A time within 0.0001 of a time already taken, as the level's own phase lookup tells.
class PhaseTimes
{
  std::set<float> _times;

public:
  explicit PhaseTimes(const ObjectData &level)
  {
    for (int32_t i = 0; i < level.NAnimations(); ++i) Add(level.GetAnimation(i)->GetTime());
  }
  bool Taken(float time) const
  {
    // The distance to the nearest time decides; float differences are monotonic on each
    // side, so the neighbours of time are the nearest.
    auto above = _times.lower_bound(time);
    if (above != _times.end() && std::fabs(*above - time) < 0.0001f) return true;
    return above != _times.begin() && std::fabs(*std::prev(above) - time) < 0.0001f;
  }
  void Add(float time)
  {
    if (!std::isnan(time)) _times.insert(time);
  }
};
} // namespace

// Per-point values.

template <class Type>
void PointAttrib<Type>::Write(ByteWriter &out)
{
  static_assert(sizeof(Type) % 4 == 0, "values are runs of 32-bit floats");
  Validate();
  out.Write(_values.Data(), size_t(_values.Size()) * sizeof(Type));
}

template <class Type>
bool PointAttrib<Type>::Read(ByteReader &in, int32_t n)
{
  // Sized once: no spare room beyond what the level needs.
  int32_t size = std::max(n, _owner ? _owner->NPoints() : 0);
  _values.Reserve(size, size);
  Validate(n);
  return in.Read(_values.Data(), size_t(n) * sizeof(Type));
}

template void PointAttrib<float>::Write(ByteWriter &);
template bool PointAttrib<float>::Read(ByteReader &, int32_t);
template void PointAttrib<Vector3P>::Write(ByteWriter &);
template bool PointAttrib<Vector3P>::Read(ByteReader &, int32_t);

// Tag headers.

namespace
{
void WriteTagHeader(ByteWriter &out, const char *name, uint32_t size, bool fixedName)
{
  if (fixedName)
    PutPadded(out, name, FixedNameSize);
  else
  {
    out.Byte(1);
    out.Write(name, std::min(std::strlen(name), size_t(MaxNameLength)));
    out.Byte(0);
  }
  out.U32(size);
}

// The name's view lasts until the next read.
bool ReadTagHeader(ByteReader &in, std::string_view &name, uint32_t &size)
{
  if (!in.Need(1)) return false;
  if (in.Data()[0] == 1)
  {
    in.Advance(1);
    if (!in.ZString(name)) return false;
  }
  else
  {
    if (!in.Need(FixedNameSize + 4)) return false;
    name = FieldView(in.Data(), FixedNameSize);
    in.Advance(FixedNameSize);
  }
  return in.U32(size);
}

bool ReadTagName64(ByteReader &in, std::string_view &name)
{
  if (!in.Need(FixedNameSize)) return false;
  name = FieldView(in.Data(), FixedNameSize);
  in.Advance(FixedNameSize);
  return true;
}
} // namespace

void WriteTagHeader(std::ostream &out, const char *name, uint32_t size, bool fixedName)
{
  ByteWriter writer(out);
  WriteTagHeader(writer, name, size, fixedName);
}

bool ReadTagHeader(std::istream &in, std::string &name, uint32_t &size)
{
  ByteReader reader(in);
  std::string_view view;
  if (!ReadTagHeader(reader, view, size)) return false;
  name.assign(view);
  return true;
}

bool ReadTagName64(std::istream &in, std::string &name)
{
  ByteReader reader(in);
  std::string_view view;
  if (!ReadTagName64(reader, view)) return false;
  name.assign(view);
  return true;
}

bool FindTag(std::istream &in, const char *name, uint32_t &size)
{
  ByteReader reader(in);
  std::string_view tag;
  while (ReadTagHeader(reader, tag, size))
  {
    if (IsTag(tag, name)) return true;
    if (!reader.Skip(size)) return false;
  }
  return false;
}

// Writing.

int32_t ObjectData::SaveTags(std::ostream &out, bool forViewer, bool writeMass, bool fixedNames)
{
  ByteWriter writer(out);
  int32_t result = SaveTags(writer, forViewer, writeMass, fixedNames);
  return writer.Flush() ? result : -1;
}

int32_t ObjectData::SaveTags(ByteWriter &out, bool forViewer, bool writeMass, bool fixedNames)
{
  const uint32_t nP = uint32_t(NPoints()), nF = uint32_t(NFaces());
  const uint32_t selectionSize = nP + nF;
  out.Write("TAGG", 4);
  if (!_sharpEdges.IsEmpty())
  {
    WriteTagHeader(out, "#SharpEdges#", uint32_t(_sharpEdges.Size()) * 8, fixedNames);
    for (const SharpEdge &edge : _sharpEdges)
    {
      out.U32(uint32_t(edge.a));
      out.U32(uint32_t(edge.b));
    }
  }
  if (!forViewer && !_selected.IsEmpty())
  {
    WriteTagHeader(out, "#Selected#", selectionSize, fixedNames);
    _selected.Save(out);
  }
  for (auto &named : _namedSel)
  {
    if (!named || named->IsEmpty()) continue;
    const char *name = named->Name();
    if (!IsWrittenName(name, forViewer) || !IsSelectionTagName(name, fixedNames)) continue;
    WriteTagHeader(out, name, selectionSize, fixedNames);
    named->Save(out);
  }
  for (const auto &prop : _namedProp)
  {
    if (!prop || !IsWrittenName(prop->name, forViewer)) continue;
    WriteTagHeader(out, "#Property#", PropertySize, fixedNames);
    PutPadded(out, prop->name, NamedProperty::FieldSize);
    PutPadded(out, prop->value, NamedProperty::FieldSize);
  }
  if (!out.Flush()) return -1;
  if (!forViewer && !_locked.IsEmpty())
  {
    WriteTagHeader(out, "#Lock#", selectionSize, fixedNames);
    _locked.Save(out);
  }
  if (!forViewer && !_hidden.IsEmpty())
  {
    WriteTagHeader(out, "#Hide#", selectionSize, fixedNames);
    _hidden.Save(out);
  }
  if (writeMass || _massFromFile)
  {
    WriteTagHeader(out, "#Mass#", 4 * nP, fixedNames);
    _mass.Write(out);
  }
  for (auto &phase : _phases)
  {
    WriteTagHeader(out, "#Animation#", 4 + 12 * nP, fixedNames);
    out.F32(phase->GetTime());
    phase->Write(out);
  }
  // Every set of the level has the same size.
  const uint32_t uvSize = _uvSets.IsEmpty() ? 0 : _uvSets[0]->TagSize();
  for (const auto &set : _uvSets)
  {
    WriteTagHeader(out, "#UVSet#", uvSize, fixedNames);
    set->Write(out);
  }
  WriteTagHeader(out, "#EndOfFile#", 0, fixedNames);
  return out.Flush() ? 0 : -1;
}

// Reading.

void ObjectData::UseDefaultAnimation()
{
  if (_phases.IsEmpty()) return;
  int32_t i = AnimationIndex(0);
  UseAnimation(i >= 0 ? i : 0);
}

int32_t ObjectData::LoadTags(std::istream &in)
{
  ByteReader reader(in);
  return LoadTags(reader);
}

int32_t ObjectData::LoadTags(ByteReader &in)
{
  if (!in.Need(4)) return 1;
  if (std::memcmp(in.Data(), "TAGG", 4) != 0) return LoadOldTags(in);
  in.Advance(4);

  const int32_t nP = NPoints(), nF = NFaces();
  int32_t namedRead = 0;
  bool uvSetsReplaced = false;
  PhaseTimes phaseTimes(*this);
  std::string_view name;
  uint32_t size;
  while (ReadTagHeader(in, name, size))
  {
    if (IsTag(name, "#Selected#"))
      _selected.Load(nP, in, nF, 0);
    else if (IsTag(name, "#Lock#"))
      _locked.Load(nP, in, nF, 0);
    else if (IsTag(name, "#Hide#"))
      _hidden.Load(nP, in, nF, 0);
    else if (IsTag(name, "#SharpEdges#"))
    {
      uint32_t pairs = size / 8;
      bool read = pairs == 0 || ReadRecords(in, _sharpEdges, pairs, 8, [](SharpEdge &edge, const char *p) {
        int32_t a = int32_t(LoadU32(p)), b = int32_t(LoadU32(p + 4));
        edge = SharpEdge{std::min(a, b), std::max(a, b)};
      });
      if (read && !in.Skip(size - pairs * 8)) read = false;
      // An edge between points the level does not have is damage.
      for (const SharpEdge &edge : _sharpEdges)
        if (read && (edge.a < 0 || edge.b >= nP)) read = false, in.Refuse();
      SortSharpEdges();
    }
    else if (IsTag(name, "#Mass#"))
    {
      _mass.Read(in, nP);
      _massFromFile = true;
    }
    else if (IsTag(name, "#Property#"))
    {
      if (in.Need(PropertySize))
      {
        const char *fields = in.Data();
        SetNamedProp(FieldText(fields, NamedProperty::FieldSize).c_str(),
                     FieldText(fields + NamedProperty::FieldSize, NamedProperty::FieldSize).c_str());
        in.Advance(PropertySize);
      }
    }
    else if (IsTag(name, "#Animation#"))
    {
      float time;
      Ref<AnimationPhase> phase(new AnimationPhase(this));
      if (in.F32(time) && phase->Read(in, nP) && !phaseTimes.Taken(time))
      {
        phase->SetTime(time);
        phase->Validate();
        _phases.Add(phase);
        phaseTimes.Add(time);
      }
    }
    else if (IsTag(name, "#UVSet#"))
    {
      auto set = std::make_unique<UVSet>();
      if (!uvSetsReplaced)
      {
        // The storage of the set the body filled serves the first set read.
        if (UVSet *body = GetUVSet(0)) set->Coords().Swap(body->Coords());
        _uvSets.Clear();
        _activeUVSet = nullptr;
        uvSetsReplaced = true;
      }
      set->SetOwner(this);
      set->Read(in);
      if (!_activeUVSet) _activeUVSet = set.get();
      _uvSets.Add(std::move(set));
    }
    else if (IsTag(name, "#EndOfFile#"))
    {
      if (!in.Skip(size)) return -1;
      UseDefaultAnimation();
      return 0;
    }
    else if (!name.empty() && name[0] == '#')
      in.Skip(size);
    else if (namedRead < MaxNamedSel)
    {
      NoteNamedSlot(namedRead);
      auto &slot = _namedSel[namedRead++];
      slot = std::make_unique<NamedSelection>(this, std::string(name).c_str());
      slot->Load(nP, in, nF, 0);
    }
    else
      in.Skip(size);
    if (!in.Ok()) return -1;
  }
  // The list ended before its end tag.
  return -1;
}

int32_t ObjectData::LoadOldTags(ByteReader &in)
{
  if (!in.Need(OldHeaderSize)) return -1;
  const char *header = in.Data();
  if (std::memcmp(header, "SS3D", 4) != 0) return -1;
  in.Advance(OldHeaderSize);
  const uint32_t a = LoadU32(header + 4), b = LoadU32(header + 8), c = LoadU32(header + 12), d = LoadU32(header + 16);
  // Every selection of the block is a + b + c bytes; sizes that no stream could hold are
  // damage, refused before anything is sized to them.
  constexpr uint32_t MaxSize = 0x7FFFFFFF / 4;
  if (a > MaxSize || b > MaxSize || c > MaxSize)
  {
    in.Refuse();
    return -1;
  }
  const int32_t nP = NPoints();
  // A selection is sized before its bytes are read: its sizes must fit the bytes left.
  auto loadSelection = [&](Selection &sel) {
    int64_t left = in.Remaining();
    if (left >= 0 && int64_t(a) + b > left)
    {
      in.Refuse();
      return false;
    }
    return sel.Load(int32_t(a), in, int32_t(b), int32_t(c));
  };
  if (!loadSelection(_selected)) return -1;
  uint32_t pairs = d / 8;
  bool read = ReadRecords(in, _sharpEdges, pairs, 8, [](SharpEdge &edge, const char *p) {
    int32_t ea = int32_t(LoadU32(p)), eb = int32_t(LoadU32(p + 4));
    edge = SharpEdge{std::min(ea, eb), std::max(ea, eb)};
  });
  if (!read || !in.Skip(d - pairs * 8)) return -1;
  for (const SharpEdge &edge : _sharpEdges)
    if (edge.a < 0 || edge.b >= nP)
    {
      in.Refuse();
      return -1;
    }
  // Kept sorted like every edge list of a level, so lookups by search find them.
  SortSharpEdges();
  _mass.Validate();
  for (float &m : _mass.Values()) m = 0;

  int32_t namedRead = 0;
  std::string_view name;
  while (ReadTagName64(in, name))
  {
    if (IsTag(name, "$EndOfFile$")) break;
    if (IsTag(name, "$Lock$"))
    {
      if (!loadSelection(_locked)) return -1;
    }
    else if (IsTag(name, "$Hide$"))
    {
      if (!loadSelection(_hidden)) return -1;
    }
    else if (IsTag(name, "$Mass$"))
    {
      if (!_mass.Read(in, nP)) return -1;
      _massFromFile = true;
    }
    else if (!name.empty() && name[0] == '$')
      continue;
    else if (namedRead < MaxNamedSel)
    {
      NoteNamedSlot(namedRead);
      auto &slot = _namedSel[namedRead++];
      slot = std::make_unique<NamedSelection>(this, std::string(name).c_str());
      if (!loadSelection(*slot)) return -1;
    }
    else if (!in.Skip(uint64_t(a) + b + c))
      return -1;
  }
  ForEachSelection([](Selection &sel) { sel.Validate(); });
  return 0;
}
