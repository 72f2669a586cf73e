// The tag list of a level's file form: sharp edges, selections, named selections and
// properties, mass, animation phases and UV sets after the body, in the current "TAGG"
// list and the old "SS3D" block.
#include "model/levelFile.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/binaryStream.hpp"

#include <algorithm>
#include <cmath>
#include <set>

using namespace ModelIo;

namespace
{
constexpr int32_t FixedNameSize = 64;
constexpr int32_t PropertySize = 2 * NamedProperty::FieldSize;
constexpr int32_t OldHeaderSize = 20;

bool IsTag(const std::string &name, const char *tag) { return CompareNoCaseAscii(name.c_str(), tag) == 0; }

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

void PutPadded(std::ostream &out, const char *text, int32_t size)
{
  char field[FixedNameSize] = {};
  std::memcpy(field, text, strnlen(text, size_t(std::min(size, FixedNameSize))));
  out.write(field, size);
}

std::string FieldText(const char *field, int32_t size) { return std::string(field, strnlen(field, size_t(size))); }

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
void PointAttrib<Type>::Write(std::ostream &out)
{
  static_assert(sizeof(Type) % 4 == 0, "values are runs of 32-bit floats");
  Validate();
  out.write(reinterpret_cast<const char *>(_values.Data()), std::streamsize(_values.Size()) * sizeof(Type));
}

template <class Type>
bool PointAttrib<Type>::Read(std::istream &in, int32_t n)
{
  Validate(n);
  in.read(reinterpret_cast<char *>(_values.Data()), std::streamsize(n) * sizeof(Type));
  return bool(in);
}

template void PointAttrib<float>::Write(std::ostream &);
template bool PointAttrib<float>::Read(std::istream &, int32_t);
template void PointAttrib<Vector3P>::Write(std::ostream &);
template bool PointAttrib<Vector3P>::Read(std::istream &, int32_t);

// Tag headers.

void WriteTagHeader(std::ostream &out, const char *name, uint32_t size, bool fixedName)
{
  if (fixedName)
    PutPadded(out, name, FixedNameSize);
  else
  {
    out.put(1);
    out.write(name, std::streamsize(std::min(std::strlen(name), size_t(MaxNameLength))));
    out.put(0);
  }
  PutU32(out, size);
}

bool ReadTagHeader(std::istream &in, std::string &name, uint32_t &size)
{
  int first = in.get();
  if (first == std::char_traits<char>::eof()) return false;
  if (first == 1)
  {
    if (!ReadZString(in, name)) return false;
  }
  else
  {
    char field[FixedNameSize];
    field[0] = char(first);
    if (!in.read(field + 1, FixedNameSize - 1)) return false;
    name = FieldText(field, FixedNameSize);
  }
  return GetU32(in, size);
}

bool ReadTagName64(std::istream &in, std::string &name)
{
  char field[FixedNameSize];
  if (!in.read(field, FixedNameSize)) return false;
  name = FieldText(field, FixedNameSize);
  return true;
}

bool FindTag(std::istream &in, const char *name, uint32_t &size)
{
  std::string tag;
  while (ReadTagHeader(in, tag, size))
  {
    if (CompareNoCaseAscii(tag.c_str(), name) == 0) return true;
    if (!Skip(in, size)) return false;
  }
  return false;
}

// Writing.

int32_t ObjectData::SaveTags(std::ostream &out, bool forViewer, bool writeMass, bool fixedNames)
{
  const uint32_t nP = uint32_t(NPoints()), nF = uint32_t(NFaces());
  const uint32_t selectionSize = nP + nF;
  out.write("TAGG", 4);
  if (!_sharpEdges.IsEmpty())
  {
    WriteTagHeader(out, "#SharpEdges#", uint32_t(_sharpEdges.Size()) * 8, fixedNames);
    std::string pairs;
    pairs.reserve(size_t(_sharpEdges.Size()) * 8);
    for (const SharpEdge &edge : _sharpEdges)
    {
      char b[8];
      StoreU32(b, uint32_t(edge.a));
      StoreU32(b + 4, uint32_t(edge.b));
      pairs.append(b, 8);
    }
    out.write(pairs.data(), std::streamsize(pairs.size()));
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
  if (!out) return -1;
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
  if (writeMass)
  {
    WriteTagHeader(out, "#Mass#", 4 * nP, fixedNames);
    _mass.Write(out);
  }
  for (auto &phase : _phases)
  {
    WriteTagHeader(out, "#Animation#", 4 + 12 * nP, fixedNames);
    PutF32(out, phase->GetTime());
    phase->Write(out);
  }
  for (const auto &set : _uvSets)
  {
    WriteTagHeader(out, "#UVSet#", set->TagSize(), fixedNames);
    set->Write(out);
  }
  WriteTagHeader(out, "#EndOfFile#", 0, fixedNames);
  return out ? 0 : -1;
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
  char signature[4];
  if (!in.read(signature, 4)) return 1;
  if (std::memcmp(signature, "TAGG", 4) != 0)
  {
    in.seekg(-4, std::ios::cur);
    return LoadOldTags(in);
  }

  const int32_t nP = NPoints(), nF = NFaces();
  int32_t namedRead = 0;
  bool uvSetsReplaced = false;
  PhaseTimes phaseTimes(*this);
  std::string name;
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
      if (read && !Skip(in, size - pairs * 8)) read = false;
      // An edge between points the level does not have is damage.
      for (const SharpEdge &edge : _sharpEdges)
        if (read && (edge.a < 0 || edge.b >= nP)) read = false, Refuse(in);
      SortSharpEdges();
    }
    else if (IsTag(name, "#Mass#"))
      _mass.Read(in, nP);
    else if (IsTag(name, "#Property#"))
    {
      char fields[PropertySize];
      if (in.read(fields, PropertySize))
        SetNamedProp(FieldText(fields, NamedProperty::FieldSize).c_str(),
                     FieldText(fields + NamedProperty::FieldSize, NamedProperty::FieldSize).c_str());
    }
    else if (IsTag(name, "#Animation#"))
    {
      float time;
      Ref<AnimationPhase> phase(new AnimationPhase(this));
      if (GetF32(in, time) && phase->Read(in, nP) && !phaseTimes.Taken(time))
      {
        phase->SetTime(time);
        phase->Validate();
        _phases.Add(phase);
        phaseTimes.Add(time);
      }
    }
    else if (IsTag(name, "#UVSet#"))
    {
      if (!uvSetsReplaced)
      {
        _uvSets.Clear();
        _activeUVSet = nullptr;
        uvSetsReplaced = true;
      }
      auto set = std::make_unique<UVSet>();
      set->SetOwner(this);
      set->Read(in);
      if (!_activeUVSet) _activeUVSet = set.get();
      _uvSets.Add(std::move(set));
    }
    else if (IsTag(name, "#EndOfFile#"))
    {
      if (!Skip(in, size)) return -1;
      UseDefaultAnimation();
      return 0;
    }
    else if (name[0] == '#')
      Skip(in, size);
    else if (namedRead < MaxNamedSel)
    {
      auto &slot = _namedSel[namedRead++];
      slot = std::make_unique<NamedSelection>(this, name.c_str());
      slot->Load(nP, in, nF, 0);
    }
    else
      Skip(in, size);
    if (!in) return -1;
  }
  // The list ended before its end tag.
  return -1;
}

int32_t ObjectData::LoadOldTags(std::istream &in)
{
  char header[OldHeaderSize];
  if (!in.read(header, OldHeaderSize) || std::memcmp(header, "SS3D", 4) != 0) return -1;
  const uint32_t a = LoadU32(header + 4), b = LoadU32(header + 8), c = LoadU32(header + 12), d = LoadU32(header + 16);
  // Every selection of the block is a + b + c bytes; sizes that no stream could hold are
  // damage, refused before anything is sized to them.
  constexpr uint32_t MaxSize = 0x7FFFFFFF / 4;
  if (a > MaxSize || b > MaxSize || c > MaxSize)
  {
    Refuse(in);
    return -1;
  }
  const int32_t nP = NPoints();
  // A selection is sized before its bytes are read: its sizes must fit the bytes left.
  auto loadSelection = [&](Selection &sel) {
    int64_t left = BytesLeft(in);
    if (left >= 0 && int64_t(a) + b > left)
    {
      Refuse(in);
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
  if (!read || !Skip(in, d - pairs * 8)) return -1;
  for (const SharpEdge &edge : _sharpEdges)
    if (edge.a < 0 || edge.b >= nP)
    {
      Refuse(in);
      return -1;
    }
  // Kept sorted like every edge list of a level, so lookups by search find them.
  SortSharpEdges();
  _mass.Validate();
  for (float &m : _mass.Values()) m = 0;

  int32_t namedRead = 0;
  std::string name;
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
    }
    else if (name[0] == '$')
      continue;
    else if (namedRead < MaxNamedSel)
    {
      auto &slot = _namedSel[namedRead++];
      slot = std::make_unique<NamedSelection>(this, name.c_str());
      if (!loadSelection(*slot)) return -1;
    }
    else if (!Skip(in, uint64_t(a) + b + c))
      return -1;
  }
  ForEachSelection([](Selection &sel) { sel.Validate(); });
  return 0;
}
