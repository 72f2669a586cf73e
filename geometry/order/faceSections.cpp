// The texture order of faces and the sections of a level.
#include "geometry/order/faceSections.hpp"

#include "base/Common/pathname.hpp"
#include "base/Strings/asciiCase.hpp"
#include "model/faceReorder.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace
{
const char *Text(const LockedRString &name)
{
  // A name without data becomes the empty text, since the callers hand the result straight to
  // strlen and strcmp.
  const char *text = name.Data();
  return text ? text : "";
}

// The face order's comparison of two texture names.
bool TextureBefore(const char *a, const char *b)
{
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la > 6 && lb > 6)
  {
    // The greater tail goes first: "grass_co.paa" comes before "glass_ca.paa" because "co.paa" is
    // above "ca.paa". Only equal tails fall through to the whole names.
    int32_t c = CompareNoCaseAscii(a + la - 6, b + lb - 6);
    if (c != 0) return c > 0;
  }
  // Mixing both rules can close a circle: "z_co.paa" goes before "a_ca.paa" by tail, "a_ca.paa"
  // before "m.paa" and "m.paa" before "z_co.paa" by whole name.
  return CompareNoCaseAscii(a, b) < 0;
}

bool EqualNoCase(const char *a, const char *b) { return CompareNoCaseAscii(a, b) == 0; }

void PutU32(uint8_t *at, uint32_t value)
{
  // Shifting fixes the byte order whatever the host's is: 0x1234 is stored as 34 12 00 00.
  for (int32_t k = 0; k < 4; ++k) at[k] = uint8_t(value >> (8 * k));
}

uint32_t GetU32(const uint8_t *at)
{
  // Each byte is widened before its shift, as a top byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Names by identity, ordered by text: banked texts are unique, so equal pointers are
// the only equal texts.
int32_t CompareBanked(const LockedRString &a, const LockedRString &b)
{
  if (a == b) return 0;
  return std::strcmp(Text(a), Text(b)) < 0 ? -1 : 1;
}
} // namespace

void SortFacesByTexture(ObjectData &level)
{
  // Most faces share a few names: the names are ranked once, and the faces are ordered
  // by rank with a stable counting pass. Names that compare equal share a rank, so their
  // faces keep their order as a stable sort of the faces would keep it.
  int32_t n = level.NFaces();
  std::unordered_map<const void *, int32_t> nameOf;
  std::vector<const char *> names;
  std::vector<int32_t> faceName(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f)
  {
    const LockedRString &texture = level.Face(f).texture;
    // The size is read before the push below, so a new reference gets exactly the index its text
    // is about to take in names.
    auto [at, added] = nameOf.try_emplace(texture.GetRef(), int32_t(names.size()));
    if (added) names.push_back(Text(texture));
    faceName[f] = at->second;
  }
  std::vector<int32_t> byName(names.size());
  std::iota(byName.begin(), byName.end(), 0);
  // Merge sorting: the comparison is not transitive for every mix of short and long
  // names, and a merge still gives a whole permutation then.
  std::stable_sort(byName.begin(), byName.end(), [&](int32_t x, int32_t y) { return TextureBefore(names[x], names[y]); });
  std::vector<int32_t> rank(names.size());
  int32_t ranks = 0;
  for (size_t k = 0; k < byName.size(); ++k)
  {
    // In sorted order a new rank starts only where the previous name goes strictly before this
    // one, so names differing only in case share a rank.
    if (k > 0 && TextureBefore(names[byName[k - 1]], names[byName[k]])) ++ranks;
    rank[byName[k]] = ranks;
  }
  // ranks is the highest rank, not their count: ranks + 1 buckets plus one entry for the shifted
  // counts make ranks + 2. With no faces this still leaves two valid entries.
  std::vector<int32_t> start(static_cast<size_t>(ranks) + 2, 0), from(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f) ++start[rank[faceName[f]] + 1];
  for (int32_t r = 0; r <= ranks; ++r) start[r + 1] += start[r];
  // start[r] is the next free slot of rank r, and from[slot] names the face that moves there.
  // Faces of ranks 1, 0, 1 give start 0, 1, 3 and from 1, 0, 2; walking the faces upwards keeps
  // equal ranks in their order.
  for (int32_t f = 0; f < n; ++f) from[start[rank[faceName[f]]]++] = f;
  ReorderFaces(level, from.data());
}

bool IsSectionAlphaTexture(const char *texture)
{
  const char *name = Pathname::GetNameFromPath(texture);
  size_t length = std::strlen(name);
  // "wall_ca.tga" passes, "wall_CA.tga" does not, and a bare "_ca.tga" of seven characters fails
  // for want of a stem.
  if (length > 7 && std::strncmp(name + length - 7, "_ca", 3) == 0) return true;
  return length > 3 && EqualNoCase(name + length - 4, ".paa");
}

bool FaceSection::operator<(const FaceSection &other) const
{
  if (alpha != other.alpha) return alpha > other.alpha;
  // Only alpha sections compare run starts. Other sections with the same names and flags are
  // therefore equal wherever their runs begin, which lets GetSections merge them. faceCount takes
  // no part, so it may change while the section is in the tree.
  if (alpha && runStart != other.runStart) return runStart < other.runStart;
  if (int32_t c = CompareBanked(material, other.material)) return c < 0;
  if (int32_t c = CompareBanked(texture, other.texture)) return c < 0;
  return flags < other.flags;
}

uint8_t *FaceSection::ToDescriptor(uint32_t tag, size_t *size) const
{
  const char *t = Text(texture), *m = Text(material);
  // The 19 bytes are tag 4, two terminators, flags 4, alpha 1, run start 4 and face count 4.
  // Texture "a.paa" with an empty material gives 24.
  size_t lt = std::strlen(t), lm = std::strlen(m), length = lt + lm + 19;
  auto *bytes = static_cast<uint8_t *>(std::malloc(length));
  // On this path size is not written, so a caller must test the pointer first.
  if (!bytes) return nullptr;
  uint8_t *at = bytes;
  PutU32(at, tag), at += 4;
  std::memcpy(at, t, lt + 1), at += lt + 1;
  std::memcpy(at, m, lm + 1), at += lm + 1;
  PutU32(at, flags), at += 4;
  *at++ = uint8_t(alpha);
  PutU32(at, uint32_t(runStart)), at += 4;
  PutU32(at, uint32_t(faceCount));
  if (size) *size = length;
  return bytes;
}

bool SectionDescriptor::FromDescriptor(const uint8_t *bytes, size_t size)
{
  // Also keeps size - 4 below from wrapping round.
  if (!bytes || size < 19) return false;
  auto *t = static_cast<const uint8_t *>(std::memchr(bytes + 4, 0, size - 4));
  if (!t) return false;
  size_t rest = size - size_t(t + 1 - bytes);
  auto *m = static_cast<const uint8_t *>(std::memchr(t + 1, 0, rest));
  // The 13 bytes are the fixed fields after the names. For the 24-byte example t lies at 9, rest
  // is 14, m lies at 10 and exactly 13 bytes remain. Longer input passes, its surplus ignored.
  if (!m || size_t(bytes + size - (m + 1)) < 13) return false;
  // Fields are written only after the last check, so a failed read leaves them untouched.
  tag = GetU32(bytes);
  texture = reinterpret_cast<const char *>(bytes + 4);
  material = reinterpret_cast<const char *>(t + 1);
  flags = GetU32(m + 1);
  alpha = m[5];
  runStart = int32_t(GetU32(m + 6));
  faceCount = int32_t(GetU32(m + 10));
  return true;
}

int32_t SectionMap::ListSections(const FaceSection **out) const
{
  BTreeIterator<FaceSection> walk(*this);
  int32_t count = 0;
  while (const FaceSection *section = walk.Next()) out[count++] = section;
  return count;
}

void GetSections(const ObjectData &level, SectionMap &map)
{
  // Faces of one run share their section, so the tree is asked once per run.
  FaceSection *current = nullptr;
  FaceSection record;
  const void *alphaOf = nullptr;
  int32_t alpha = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    uint32_t flags = face.flags & ~FaceColourGroupMask;
    // record still describes the run before, and current is its section in the map. The colour
    // group is masked off first, so a change of colour alone does not end a run.
    if (current && f > 0 && face.texture == record.texture && face.material == record.material && flags == record.flags)
    {
      ++current->faceCount;
      continue;
    }
    // The first face must be tested even if its reference is null, since alphaOf starts out null
    // too.
    if (f == 0 || face.texture.GetRef() != alphaOf)
    {
      alphaOf = face.texture.GetRef();
      alpha = IsSectionAlphaTexture(Text(face.texture)) ? 1 : 0;
    }
    record.texture = face.texture;
    record.material = face.material;
    record.flags = flags;
    record.alpha = alpha;
    // For an alpha texture this start makes the key unique, so the lookup misses and each run gets
    // its own section. Textures a.paa, a.paa, b.tga, a.paa give alpha runs at 0 and 3 with 2 and 1
    // faces, and one section for b.tga.
    record.runStart = f;
    record.faceCount = 1;
    current = map.Find(record);
    if (current)
      ++current->faceCount;
    else
    {
      map.Insert(record);
      // The map holds its own copy of record, so the stored item is looked up again for later
      // counts to reach it.
      current = map.Find(record);
    }
  }
}

void SelectSection(ObjectData &level, const SectionDescriptor &section, Selection *target)
{
  // Nothing is cleared beforehand: flags and weights already in target stay, so repeated calls add
  // up.
  if (!target) target = level.GetSelection();
  int32_t nFaces = level.NFaces(), nPoints = level.NPoints();
  // Faces mostly repeat the names of the face before.
  const void *lastTexture = nullptr, *lastMaterial = nullptr;
  bool namesMatch = false, first = true;
  auto matches = [&](int32_t f) {
    const FaceRecord &face = level.Face(f);
    if (first || face.texture.GetRef() != lastTexture || face.material.GetRef() != lastMaterial)
    {
      first = false;
      lastTexture = face.texture.GetRef(), lastMaterial = face.material.GetRef();
      // The section's names are plain text, possibly from a descriptor, so they cannot be compared
      // by reference as the faces' names are.
      namesMatch = EqualNoCase(Text(face.material), section.material) && EqualNoCase(Text(face.texture), section.texture);
    }
    // section.flags is compared unmasked and so must come with the colour group cleared, as
    // GetSections stores it.
    return namesMatch && (face.flags & ~FaceColourGroupMask) == section.flags;
  };
  auto select = [&](int32_t f) {
    target->SetFaceFlag(f, 1);
    const FaceRecord &face = level.Face(f);
    // The cast turns a negative point index into a huge one, so a single comparison rejects both
    // ends of the range.
    for (int32_t k = 0; k < face.n && k < 4; ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(nPoints)) target->SetPointWeight(face.vs[k].point, 255);
  };
  if (section.alpha)
  {
    // The run ends at the first face that does not match; the stored faceCount is not consulted. A
    // negative start, or one past the last face, selects nothing.
    for (int32_t f = std::max(section.runStart, int32_t(0)); f < nFaces && section.runStart >= 0 && matches(f); ++f)
      select(f);
    return;
  }
  for (int32_t f = 0; f < nFaces; ++f)
    if (matches(f)) select(f);
}

bool SelectSectionFromDescriptor(const uint8_t *bytes, size_t size, ObjectData &level, Selection *target)
{
  // The section's names point into bytes, which only has to last for this call.
  SectionDescriptor section;
  if (!section.FromDescriptor(bytes, size)) return false;
  SelectSection(level, section, target);
  return true;
}
