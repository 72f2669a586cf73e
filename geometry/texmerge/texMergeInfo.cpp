// Texture merge descriptions and the rewriting of faces into the merged textures.
#include "geometry/texmerge/texMergeInfo.hpp"

#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cstdlib>

namespace
{
void CollectEntries(const ParamClass &cls, std::vector<ParamEntryPtr> &out, int32_t depth)
{
  // A base chain deeper than the readers' nesting limit can only be a damaged tree.
  if (depth < ParamMaxDepth)
    if (ParamClassPtr base = cls.GetBase())
    {
      std::vector<ParamEntryPtr> inherited;
      CollectEntries(*base, inherited, depth + 1);
      for (ParamEntryPtr &entry : inherited)
        if (cls.FindEntryIndex(entry->GetName()) < 0) out.push_back(std::move(entry));
    }
  for (int32_t i = 0; i < cls.GetEntryCount(); ++i) out.push_back(cls.GetEntry(i));
}

// A defined class (not a declaration or a deletion record) among the entries.
bool IsDefinedClass(const ParamEntry &entry) { return entry.IsClass() && entry.IsDefined(); }

// The integer of a member that is present and of the integer type, else the fallback.
int32_t IntegerMember(const ParamEntry &cls, const char *name, int32_t fallback)
{
  ParamEntryPtr entry = cls.FindEntry(name);
  return entry && entry->IsIntValue() ? entry->GetInt() : fallback;
}

// The value of a member that is present, read as an integer whatever its type, else 0.
int32_t NumberMember(const ParamEntry &cls, const char *name)
{
  ParamEntryPtr entry = cls.FindEntry(name);
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetInt() : 0;
}

// 2^e by repeated squaring; a negative e gives the reciprocal.
double PowerOfTwo(int32_t e)
{
  double base = 2, result = 1;
  for (uint32_t n = uint32_t(std::abs(e)); n; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return e < 0 ? 1 / result : result;
}

// The mapping of an item at (x, y) of scaled size (w, h) turned by angle quarter turns,
// in a merged texture of size (sizeW, sizeH); the rotated cases place the far edge one
// pixel inside.
Matrix3P ItemMapping(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle, int32_t sizeW, int32_t sizeH)
{
  float fx = float(x), fy = float(y), fw = float(w), fh = float(h), fW = float(sizeW), fH = float(sizeH);
  switch (angle)
  {
  case 0:
    return Matrix3P(fw / fW, 0, fx / fW, 0, fh / fH, fy / fH, 0, 0, 0);
  case 1:
    return Matrix3P(0, fh / fW, fx / fW, -fw / fH, 0, (fy + fw - 1) / fH, 0, 0, 0);
  case 2:
    return Matrix3P(-fw / fW, 0, (fx + fw - 1) / fW, 0, -fh / fH, (fy + fh - 1) / fH, 0, 0, 0);
  case 3:
    return Matrix3P(0, -fh / fW, (fx + fh - 1) / fW, fw / fH, 0, fy / fH, 0, 0, 0);
  default:
    return Matrix3P(0, 0, fx / fW, 0, 0, fy / fH, 0, 0, 0);
  }
}
} // namespace

std::vector<ParamEntryPtr> InheritedEntries(const ParamEntry &cls)
{
  std::vector<ParamEntryPtr> out;
  if (const ParamClass *c = cls.GetClassInterface()) CollectEntries(*c, out, 0);
  return out;
}

int32_t TexMergeInfo::LoadConfig(const char *fileName)
{
  int32_t result = _config.Parse(fileName);
  if (result != 0) return result;
  return ReadDescription();
}

int32_t TexMergeInfo::ReadDescription()
{
  ParamEntryPtr description = _config.FindEntry("InfTexMerge");
  if (!description || !IsDefinedClass(*description)) return TexMergeBadDescription;
  int32_t result = TexMergeBadDescription;
  // Items read before a failure stay.
  for (const ParamEntryPtr &merged : InheritedEntries(*description))
  {
    if (!IsDefinedClass(*merged)) continue;
    ParamEntryPtr w = merged->FindEntry("w"), h = merged->FindEntry("h");
    ParamEntryPtr file = merged->FindEntry("file"), items = merged->FindEntry("Items");
    // A size of 0 or less would give every face infinite or undefined coordinates.
    if (!w || !w->IsIntValue() || w->GetInt() <= 0 || !h || !h->IsIntValue() || h->GetInt() <= 0)
      return TexMergeBadDescription;
    if (!file || !file->IsTextValue() || !items || !IsDefinedClass(*items)) return TexMergeBadDescription;
    int32_t sizeW = w->GetInt(), sizeH = h->GetInt();
    RString fileName = file->GetValue();
    for (const ParamEntryPtr &item : InheritedEntries(*items))
    {
      if (!IsDefinedClass(*item)) continue;
      int32_t scale = NumberMember(*item, "scale");
      if (scale < TexMergeMinScale || scale > TexMergeMaxScale) return TexMergeBadDescription;
      ParamEntryPtr name = item->FindEntry("name");
      TexMergeItem stored;
      stored.name = name && name->IsTextValue() ? name->GetValue() : RString();
      stored.file = fileName;
      double factor = PowerOfTwo(scale);
      int32_t scaledW = RoundToInt(double(NumberMember(*item, "w")) * factor);
      int32_t scaledH = RoundToInt(double(NumberMember(*item, "h")) * factor);
      stored.mapping = ItemMapping(IntegerMember(*item, "x", 0), IntegerMember(*item, "y", 0), scaledW, scaledH,
                                   NumberMember(*item, "angle"), sizeW, sizeH);
      _items.Insert(stored);
    }
    result = TexMergeOk;
  }
  return result;
}

const TexMergeItem *TexMergeInfo::FindItem(const char *name) const
{
  TexMergeItem key;
  key.name = name;
  return _items.Find(key);
}

bool TexMergeInfo::ApplyToObject(ObjectData &level) const
{
  bool changed = false;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const TexMergeItem *item = FindItem(level.Face(f).texture.Data());
    if (!item) continue;
    FaceT face(&level, f);
    face.SetTexture(item->file);
    const Matrix3P &m = item->mapping;
    for (int32_t j = 0; j < std::min(face.N(), int32_t(4)); ++j)
    {
      UVPair uv = face.GetUV(j);
      face.SetUV(j, m(0, 0) * uv.u + m(0, 1) * uv.v + m(0, 2), m(1, 0) * uv.u + m(1, 1) * uv.v + m(1, 2));
    }
    changed = true;
  }
  return changed;
}

bool TexMergeInfo::MergeTexturesOfLODs(LODObject &model) const
{
  bool changed = false;
  for (int32_t i = 0; i < model.NLevels(); ++i)
    if (ApplyToObject(*model.Level(i))) changed = true;
  return changed;
}
