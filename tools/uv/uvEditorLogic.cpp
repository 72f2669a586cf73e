// The UV editor window's filter, records, title, lightness table and short-cut keys.
#include "tools/uv/uvEditorLogic.hpp"

#include "base/Strings/asciiCase.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "geometry/names/textureNames.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"
#include "model/uvSet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Decides which faces the editor shows and computes its names, placement, background bytes and key
// bytes, with no state kept between calls. BuildUVFilterList gathers texture and material names
// from the faces and the material files; ChooseUVFilterEntry turns an index into that list into
// filter names, and LoadUVRecords puts each face through FacePassesUVFilter to make the records.
// Material files are read when the list is built and again when a MaterialTexture entry is chosen,
// so both calls need the same textureRoot.
bool Listed(const RString &name) { return name.GetLength() > 0 && name[0] != '#'; }

// Puts no separator between the parts, so root has to end with its own; a null root counts as
// empty.
std::string Joined(const char *root, const RString &name) { return std::string(root ? root : "") + name.Data(); }

// The texture references of one material file.
void ScanMaterial(const char *root, const RString &material, StringSetNoCase &set)
{
  ScanMaterialFileReferences(Joined(root, material).c_str(), set);
}
} // namespace

std::vector<UVFilterEntry> BuildUVFilterList(const ObjectData &level, const char *textureRoot)
{
  std::vector<UVFilterEntry> entries;
  StringSetNoCase textures, materials;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    textures.Insert(level.Face(f).texture.GetRString());
    materials.Insert(level.Face(f).material.GetRString());
  }
  for (int32_t i = 0; i < textures.Size(); ++i)
  {
    RString name = textures.At(i);
    if (!Listed(name)) continue;
    // An entry's position is its menu command, so the order of these pushes is what
    // ChooseUVFilterEntry's index relies on.
    entries.push_back({UVFilterEntry::FaceTexture, name});
    entries.push_back({UVFilterEntry::Background, name});
  }
  for (int32_t i = 0; i < materials.Size(); ++i)
  {
    RString name = materials.At(i);
    if (name.GetLength() > 0) entries.push_back({UVFilterEntry::FaceMaterial, name});
  }
  // One set collects the references of all the materials, so a texture named by several of them is
  // listed once. It is separate from the face textures, so a name can appear both as FaceTexture
  // and as MaterialTexture.
  StringSetNoCase referenced;
  for (size_t i = 0, n = entries.size(); i < n; ++i)
    if (entries[i].kind == UVFilterEntry::FaceMaterial) ScanMaterial(textureRoot, entries[i].name, referenced);
  for (int32_t i = 0; i < referenced.Size(); ++i)
  {
    RString name = referenced.At(i);
    if (!Listed(name)) continue;
    entries.push_back({UVFilterEntry::MaterialTexture, name});
    entries.push_back({UVFilterEntry::Background, name});
  }
  return entries;
}

std::vector<RString> MaterialsReferencing(const std::vector<UVFilterEntry> &entries, const char *texture,
                                          const char *textureRoot)
{
  std::vector<RString> found;
  for (const UVFilterEntry &e : entries)
  {
    if (e.kind != UVFilterEntry::FaceMaterial) continue;
    // A fresh set for each material, so that a hit belongs to this file and not to an earlier one.
    StringSetNoCase refs;
    ScanMaterial(textureRoot, e.name, refs);
    if (refs.Contains(texture)) found.push_back(e.name);
  }
  return found;
}

bool ChooseUVFilterEntry(const std::vector<UVFilterEntry> &entries, int32_t index, bool ctrl,
                         std::vector<RString> &filter, const char *textureRoot)
{
  // An index outside the list leaves the filter as it was.
  if (index < 0 || size_t(index) >= entries.size()) return false;
  const UVFilterEntry &e = entries[size_t(index)];
  switch (e.kind)
  {
  case UVFilterEntry::FaceTexture:
  case UVFilterEntry::FaceMaterial:
    if (!ctrl) filter.clear();
    filter.push_back(e.name);
    break;
  case UVFilterEntry::MaterialTexture:
    if (!ctrl) filter.clear();
    // Faces are matched by their own texture or material name, so a texture found inside material
    // files has to be filtered through those materials.
    for (const RString &m : MaterialsReferencing(entries, e.name, textureRoot)) filter.push_back(m);
    break;
  default: break;
  }
  // A material has no single picture to show, so the background stays.
  return e.kind != UVFilterEntry::FaceMaterial;
}

bool FacePassesUVFilter(const ObjectData &level, int32_t face, const std::vector<RString> &filter)
{
  if (filter.empty()) return true;
  const FaceRecord &rec = level.Face(face);
  for (const RString &name : filter)
  {
    // Handled before the comparisons, since an empty name would otherwise equal the empty texture
    // name of an untextured face.
    if (name.GetLength() == 0)
    {
      if (level.GetSelection()->FaceSelected(face)) return true;
      continue;
    }
    if (CompareNoCaseAscii(name, rec.texture.GetRString()) == 0) return true;
    if (CompareNoCaseAscii(name, rec.material.GetRString()) == 0) return true;
  }
  return false;
}

UVRecords LoadUVRecords(const ObjectData &level, const std::vector<RString> &filter, const uint32_t *groupColours)
{
  UVRecords records;
  const UVSet *set = level.GetActiveUVSet();
  const Selection &hidden = *level.GetHidden();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (hidden.FaceSelected(f) || !FacePassesUVFilter(level, f, filter)) continue;
    const FaceRecord &face = level.Face(f);
    if (face.n != 3 && face.n != 4) continue;
    UVFaceRecord r;
    r.face = f;
    r.n = face.n;
    bool anyUV = false;
    for (int32_t k = 0; k < face.n; ++k)
    {
      // Without an active set every UV reads as zero, so the check below drops all the faces and
      // the result is empty.
      UVPair uv = set ? set->GetUV(k, f) : UVPair{0, 0};
      r.uv[k][0] = uv.u;
      r.uv[k][1] = uv.v;
      anyUV = anyUV || uv.u != 0 || uv.v != 0;
    }
    if (!anyUV) continue;
    // The group is held in bits 12 to 15 of the flags: 0x3000 gives group 3.
    int32_t group = int32_t((face.flags >> 12) & 15);
    r.color = group != 0 && groupColours ? groupColours[group] : 0;
    records.push_back(r);
  }
  return records;
}

void UVPasteName(const std::vector<RString> &filter, RString &name, bool &isMaterial)
{
  name = RString();
  isMaterial = false;
  if (filter.empty() || filter[0].GetLength() == 0) return;
  name = filter[0];
  // A dot before the last backslash belongs to a folder name and is no extension.
  const char *dot = std::strrchr(name.Data(), '.');
  const char *slash = std::strrchr(name.Data(), '\\');
  isMaterial = dot && (!slash || dot > slash) && CompareNoCaseAscii(dot, ".qvmat") == 0;
}

std::string UVFileNamePart(const char *name)
{
  const char *slash = std::strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

std::string UVEditorTitle(const std::string &caption, const std::vector<RString> &filter)
{
  // A filter of "a\x.paa" and "b\y.paa" with caption "UV" gives "x.paa+y.paa - UV".
  if (filter.empty()) return caption;
  std::string title;
  for (size_t i = 0; i < filter.size(); ++i)
  {
    if (i) title += '+';
    title += UVFileNamePart(filter[i].Data());
  }
  return title + " - " + caption;
}

UVWindowRect UVEditorPlacement(const UVWindowRect &stored, int32_t screenW, int32_t screenH)
{
  if (stored.right > stored.left && stored.bottom > stored.top) return stored;
  // Computed in 64 bits, as 500 minus a far negative stored value would overflow 32. A stored left
  // of 100 gives width 400, placed from 760 to 1160 on a screen 1920 wide; a left of 600 (width
  // -100) or -50 (width 550) gives 500.
  int64_t w = 500 - int64_t(stored.left), h = 500 - int64_t(stored.top);
  if (w <= 0 || w > 500) w = 500;
  if (h <= 0 || h > 500) h = 500;
  int32_t left = int32_t((screenW - w) / 2), top = int32_t((screenH - h) / 2);
  return {left, top, left + int32_t(w), top + int32_t(h)};
}

UVWindowRect UVStoredPlacement(bool minimizedOrMaximized, const UVWindowRect &window, const UVWindowRect &normal,
                               int32_t workX, int32_t workY)
{
  if (!minimizedOrMaximized) return window;
  return {normal.left + workX, normal.top + workY, normal.right + workX, normal.bottom + workY};
}

void UVLightnessTable(int32_t brightness, int32_t contrast, uint8_t table[256])
{
  double b = brightness / 100.0;
  // Contrast 50 gives slope 1 and 100 gives 16. Contrast 0 gives slope 0, so every byte becomes
  // 128 (127.5 rounded to even).
  double k = std::pow(contrast / 50.0, 4);
  for (int32_t p = 0; p < 256; ++p)
  {
    // Below one half the values are scaled towards black, from there on towards white, and at one
    // half t is p / 255. With contrast 50, brightness 25 turns 200 into 100, and brightness 75
    // turns 0 into 128.
    double t = b < 0.5 ? 2 * b * p / 255 : 1 - 2 * (1 - b) * (1 - p / 255.0);
    // A steep slope leaves 0..1, and the clamp keeps the product within a byte.
    double q = std::clamp(k * (t - 0.5) + 0.5, 0.0, 1.0);
    table[p] = uint8_t(std::nearbyint(q * 255));
  }
}

void ApplyUVLightness(uint8_t *bytes, size_t count, int32_t brightness, int32_t contrast)
{
  // At 50 and 50 the table maps each byte to itself, so skipping it changes nothing.
  if (brightness == 50 && contrast == 50) return;
  uint8_t table[256];
  UVLightnessTable(brightness, contrast, table);
  for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

uint8_t *LoadUVBackground(const char *path, int32_t brightness, int32_t contrast, bool alphaChecker)
{
  Raster *picture = LoadRasterFile(path);
  if (!picture) return nullptr;
  // The lightness pass runs only when the rows fit in the block's size, with the product taken in
  // 64 bits so that it cannot wrap. Otherwise the bytes stay as read and the conversion is still
  // tried.
  if (picture->pitch > 0 && picture->height > 0 && int64_t(picture->pitch) * picture->height <= picture->size)
    ApplyUVLightness(picture->Pixels(), size_t(picture->pitch) * size_t(picture->height), brightness, contrast);
  // The bitmap is a block of its own, so the picture can be freed after the conversion, whether or
  // not that succeeded.
  uint8_t *dib = RasterToDIB(picture, alphaChecker, 4096, 4096);
  std::free(picture);
  return dib;
}

bool ReadUVHotkeys(const uint8_t *bytes, size_t size, std::vector<UVAccelEntry> &out)
{
  out.clear();
  // Whole entries count: a few bytes past the last one are left unread.
  size_t count = bytes ? size / 6 : 0;
  if (count == 0) return false;
  for (size_t at = 0; at < count * 6; at += 6)
  {
    UVAccelEntry e;
    e.flags = bytes[at];
    // Low byte first: the bytes 0x20 0x4E make 0x4E20, which is 20000. The second byte of the
    // entry is not looked at.
    e.key = uint16_t(bytes[at + 2] | bytes[at + 3] << 8);
    e.command = uint16_t(bytes[at + 4] | bytes[at + 5] << 8);
    out.push_back(e);
  }
  return true;
}

std::vector<uint8_t> WriteUVHotkeys(const std::vector<UVAccelEntry> &entries)
{
  std::vector<uint8_t> bytes;
  for (const UVAccelEntry &e : entries)
  {
    // Built byte by byte, so that neither the padding of UVAccelEntry nor the machine's byte order
    // reaches the stored value.
    uint8_t six[6] = {e.flags, 0, uint8_t(e.key), uint8_t(e.key >> 8), uint8_t(e.command), uint8_t(e.command >> 8)};
    bytes.insert(bytes.end(), six, six + 6);
  }
  return bytes;
}
