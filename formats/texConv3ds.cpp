// Builds the conversion entries of a 3DS file's materials, blends each material into one
// picture and hands it to the texture converter.
#include "formats/texConv3ds.hpp"

#include "formats/chunk3ds.hpp"
#include "formats/importCleanup.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/pathText.hpp"
#include "formats/tgaWriter.hpp"
#include "platform/fileIo.hpp"

#include <cstdlib>
#include <memory>

namespace
{
// Turns each material of a 3DS file into one blended picture and has a converter write the texture
// from it. Build reads the chunk tree into entries, and Convert takes one entry through loading,
// blending, a temporary TGA and the converter, leaving the outcome in the entry's state and note.
// ConvertStep, Force and BrowsePath act on the entries that Chosen picks, and the state they leave
// decides what the next conversion does. Build has to run first, as the other steps and
// TargetTexture work on the entries it makes.
struct FreeRaster
{
  void operator()(Raster *p) const { std::free(p); }
};
using RasterPtr = std::unique_ptr<Raster, FreeRaster>;

// All bits set is the answer for a path with no attributes to give. A folder of that name counts
// as existing too.
bool Exists(const std::string &path) { return Platform::GetFileAttributesOf(path.c_str()) != 0xFFFFFFFFu; }

using PathText::FileNameOf;
using PathText::FolderOf;
using PathText::Join;

// Null when the parent is null, when no such chunk lies below it, or when the chunk found is of
// another type, so callers need a single test.
const C3dsNamedObject *Named(const C3dsChunk *c, uint32_t id)
{
  return c ? dynamic_cast<const C3dsNamedObject *>(c->FindBelow(id)) : nullptr;
}

// The file name and strength of a map: percentage x 128 / 100, 128 without a percentage,
// 0 without a file name.
void ReadMap(const C3dsChunk *map, const std::string &folder, std::string &path, uint8_t &strength)
{
  // Named accepts a null map, so a material without this map ends up in the branch below. Past
  // that branch the map is known not to be null.
  const C3dsNamedObject *file = Named(map, C3dsMapFile);
  if (!file)
  {
    path = "\\";
    strength = 0;
    return;
  }
  // Only the file name is kept and any folder stored with it is dropped; the picture is looked for
  // beside the 3DS file.
  path = Join(folder, FileNameOf(file->_text));
  auto *percent = dynamic_cast<const C3dsPercentage *>(map->FindBelow(C3dsPercent));
  strength = percent ? uint8_t(int32_t(percent->_value) * 128 / 100) : 128;
}

// Makes every missing folder of the path's folder, so that a prefix may name a new one.
void MakeFolderOf(const std::string &path)
{
  const std::string folder = FolderOf(path);
  // Works from the outermost folder inwards, since a folder can only be made inside one that
  // exists: "C:\a\b" is tried as "C:", "C:\a" and "C:\a\b". Starting at 1 passes over a leading
  // separator.
  for (size_t at = folder.find_first_of("\\/", 1); ; at = folder.find_first_of("\\/", at + 1))
  {
    const std::string part = folder.substr(0, at);
    // A drive ("C:") or a share's start is never made.
    if (!part.empty() && part.back() != ':' && part.find_first_not_of("\\/") != std::string::npos &&
        Platform::GetFileAttributesOf(part.c_str()) == 0xFFFFFFFFu)
      (void)Platform::CreateFolderAt(part.c_str());
    // The pass without a further separator has just handled the whole folder, so the loop ends
    // after it and not before.
    if (at == std::string::npos) break;
  }
}

void SetState(C3dsTexEntry &entry, int32_t state, const char *note)
{
  entry.state = state;
  entry.note = note;
}

// Returns false so that Convert can record the reason and leave in one statement.
bool Fail(C3dsTexEntry &entry, const char *note)
{
  SetState(entry, C3dsTexEntry::Error, note);
  return false;
}
} // namespace

std::string C3dsTextureConversion::SafeFileName(const std::string &name)
{
  std::string out = name;
  // The cast to uint8_t keeps letters above 0x7F; as a signed char they would be negative and
  // count as control characters.
  for (char &c : out)
    if (uint8_t(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  // An empty name also has no character other than a dot, so a material without a name becomes "_"
  // as well.
  if (out.find_first_not_of('.') == std::string::npos) out = "_";
  return out;
}

// Starts over on every call: earlier entries go with their states, and indices or pointers into
// them no longer hold. What a material lacks keeps the entry's default: black, opaque, no maps.
void C3dsTextureConversion::Build(const C3dsChunk &meshData, const char *filePath, const char *prefix,
                                  const char *targetFolder, bool nameFromMaterial)
{
  _entries.clear();
  std::string folder = FolderOf(filePath);
  for (const C3dsChunk *m = meshData.FindBelow(C3dsMatEntry); m; m = m->FindNext(C3dsMatEntry))
  {
    C3dsTexEntry entry;
    if (const C3dsNamedObject *name = Named(m, C3dsMatName)) entry.material = name->_text;
    const C3dsChunk *diffuse = m->FindBelow(C3dsMatDiffuse);
    if (auto *rgb = diffuse ? dynamic_cast<const C3dsRGBTriplet *>(diffuse->FindBelow(C3dsColor24)) : nullptr)
    {
      entry.red = rgb->_rgb[0];
      entry.green = rgb->_rgb[1];
      entry.blue = rgb->_rgb[2];
    }
    // Transparency turns into opacity, as XOR with 255 equals 255 minus the value: 25 percent
    // gives 63 and an alpha of 192, 0 percent gives 255 and 100 percent gives 0.
    const C3dsChunk *transparency = m->FindBelow(C3dsMatTransparency);
    if (auto *percent = transparency ? dynamic_cast<const C3dsPercentage *>(transparency->FindBelow(C3dsPercent)) : nullptr)
      entry.alpha = uint8_t((int32_t(percent->_value) * 255 / 100) ^ 255);
    ReadMap(m->FindBelow(C3dsMatTexMap), folder, entry.textureMap, entry.textureStrength);
    ReadMap(m->FindBelow(C3dsMatOpacityMap), folder, entry.opacityMap, entry.opacityStrength);

    // A map's file name changes its extension; a material name, which may hold dots of
    // its own, gets one.
    std::string name;
    // With neither map there is no file name to use, so the material's name serves even when it
    // was not asked for.
    if (nameFromMaterial || (!entry.HasTextureMap() && !entry.HasOpacityMap()))
      name = entry.material;
    else
    {
      name = FileNameOf(entry.HasTextureMap() ? entry.textureMap : entry.opacityMap);
      // Only the last extension goes: "wood.old.tga" becomes "wood.old". A dot in first place is
      // part of the name and stays.
      size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    // The extension depends on the opacity map alone; a material that is only partly transparent
    // through its percentage still gets ".pac".
    name = SafeFileName(name) + (entry.HasOpacityMap() ? ".paa" : ".pac");
    entry.targetPath = Join(targetFolder ? targetFolder : "", name);
    // The prefix is put in front as it is, with no separator added, so one that names a folder has
    // to end in its own.
    entry.target = std::string(prefix ? prefix : "") + name;
    _entries.push_back(std::move(entry));
  }
}

bool C3dsTextureConversion::Convert(C3dsTexEntry &entry, ITextureConversion *converter)
{
  // Kept because the next line overwrites it, and the check for an existing target applies only to
  // New entries. An entry in any other state goes on and replaces the target.
  int32_t before = entry.state;
  SetState(entry, C3dsTexEntry::Converting, "Converting...");
  if (before == C3dsTexEntry::New && Exists(entry.targetPath))
  {
    SetState(entry, C3dsTexEntry::TargetExists, "Target texture already exists");
    return false;
  }
  RasterPtr texture, opacity;
  if (entry.HasTextureMap() && !(texture = RasterPtr(LoadRasterFile(entry.textureMap.c_str()))))
    return Fail(entry, "Texture file (RGB map) has not been found");
  if (entry.HasOpacityMap() && !(opacity = RasterPtr(LoadRasterFile(entry.opacityMap.c_str()))))
    return Fail(entry, "Texture file (RGB map) has not been found");
  if (texture && opacity && (texture->width != opacity->width || texture->height != opacity->height))
    return Fail(entry, "Textures must have the same dimensions!");
  // With both maps their sizes are equal by now, so either will do. With none, 8 x 8 pixels of the
  // plain colour are made.
  const Raster *size = texture ? texture.get() : opacity.get();
  int32_t width = size ? size->width : 8, height = size ? size->height : 8;
  // The picture goes to the converter as a TGA, which holds 1 to 65535 pixels a side.
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
    return Fail(entry, "Cannot convert texture pixel format");

  RasterPtr picture(CreateRaster(width, height, "ARGB8888", 1, 0));
  RasterPtr rgb(texture ? ConvertRaster(texture.get(), "RGB888", 1) : nullptr);
  RasterPtr alpha(opacity ? ConvertRaster(opacity.get(), "A8", 1) : nullptr);
  // A missing conversion counts as a failure only when its source was loaded; otherwise the null
  // pointer just means there is no such map.
  if (!picture || (texture && !rgb) || (opacity && !alpha)) return Fail(entry, "Cannot convert texture pixel format");
  for (int32_t y = 0; y < height; ++y)
  {
    // The row offset is worked out in size_t, since 65535 rows of 262140 bytes do not fit 32 bits.
    // Each picture steps by its own pitch.
    uint8_t *out = picture->Pixels() + size_t(y) * size_t(picture->pitch);
    const uint8_t *map = rgb ? rgb->Pixels() + size_t(y) * size_t(rgb->pitch) : nullptr;
    const uint8_t *mask = alpha ? alpha->Pixels() + size_t(y) * size_t(alpha->pitch) : nullptr;
    for (int32_t x = 0; x < width; ++x, out += 4)
    {
      // Starts from the material's own colour in the picture's byte order: blue, green, red,
      // alpha. The values are signed because the difference to a map can be negative.
      int32_t c[4] = {entry.blue, entry.green, entry.red, entry.alpha};
      // Moves each colour part of the way to the map: from 200 towards 100 at strength 64 gives
      // 200 - 50 = 150. At 128 it becomes the map's value.
      if (map)
        for (int32_t k = 0; k < 3; ++k) c[k] += (int32_t(map[3 * x + k]) - c[k]) * entry.textureStrength / 128;
      // The mask has one byte a pixel and touches only the alpha; the colours stay as blended
      // above.
      if (mask) c[3] += (int32_t(mask[x]) - c[3]) * entry.opacityStrength / 128;
      for (int32_t k = 0; k < 4; ++k) out[k] = uint8_t(c[k]);
    }
  }

  // A name of its own in the temporary folder, so that two conversions never meet; the
  // reserved name with ".tga" after it tells the converter what it reads.
  std::string tga;
  const std::string reserved = Platform::CreateTempFileIn(Platform::GetTempFolder().c_str(), "tex");
  // Stays empty when no name could be reserved, so that the test below catches this together with
  // a header that cannot be written.
  const std::string temporary = reserved.empty() ? reserved : reserved + ".tga";
  struct Reserved
  {
    const std::string &name;
    // Removes the reserved file on every way out of Convert. The ".tga" beside it is not covered
    // and has to be removed by hand on each path.
    ~Reserved()
    {
      if (!name.empty()) Platform::RemoveFileAt(name.c_str());
    }
  } release{reserved};
  if (temporary.empty() || !TgaWriter::Header(tga, width, height, 32, 2, 8))
    return Fail(entry, "Cannot open temp file for convert");
  // Rows go out last first, the bottom-up order of a TGA. Only the width x 4 pixel bytes of each
  // are written, so padding in the pitch stays out.
  for (int32_t y = height; y-- > 0;)
    tga.append(reinterpret_cast<const char *>(picture->Pixels() + size_t(y) * size_t(picture->pitch)), size_t(width) * 4);
  TgaWriter::Footer(tga);
  if (!TgaWriter::WriteWholeFile(temporary, tga))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return Fail(entry, "Cannot open temp file for convert");
  }
  // Tested only now, so a missing or unfit source picture is reported before a missing converter.
  if (!converter)
  {
    Platform::RemoveFileAt(temporary.c_str());
    return Fail(entry, ConverterMissing);
  }
  MakeFolderOf(entry.targetPath);
  // The converter writes beside the target under another name. An older target stays as it was
  // until the move below.
  std::string written = entry.targetPath + ".$$$";
  converter->UpdateTexture(written.c_str(), temporary.c_str(), -1);
  Platform::RemoveFileAt(temporary.c_str());
  if (!Exists(written)) return Fail(entry, "Converter (RASCONV.DLL) reports an error.");
  if (!Platform::MoveFileOver(written.c_str(), entry.targetPath.c_str()))
  {
    Platform::RemoveFileAt(written.c_str());
    return Fail(entry, "Converter (RASCONV.DLL) reports an error.");
  }
  SetState(entry, C3dsTexEntry::Done, "Done");
  return true;
}

// Picks the indices the other steps work on. The cast to uint32_t makes a negative index too
// large, so it drops out with those past the end. The fallback looks at what was passed in: a
// selection of only invalid indices picks nothing, not everything.
std::vector<int32_t> C3dsTextureConversion::Chosen(const std::vector<int32_t> &selected) const
{
  std::vector<int32_t> chosen;
  for (int32_t i : selected)
    if (uint32_t(i) < _entries.size()) chosen.push_back(i);
  if (selected.empty())
    for (size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].state != C3dsTexEntry::Done) chosen.push_back(int32_t(i));
  return chosen;
}

bool C3dsTextureConversion::ConvertStep(const std::vector<int32_t> &selected, ITextureConversion *converter,
                                        const std::function<void(int32_t, bool)> &shown)
{
  bool all = true;
  // The list is fixed before the first conversion, so states that change on the way do not alter
  // it. The shown callback must not remove entries, as the indices are not checked again.
  for (int32_t i : Chosen(selected))
  {
    if (shown) shown(i, true);
    // Convert stands before the && so that it runs even after an earlier entry failed.
    all = Convert(_entries[size_t(i)], converter) && all;
    if (shown) shown(i, false);
  }
  return all;
}

// Only the state changes here; the work is left to the next ConvertStep. Entries that are Done
// take part only when selected by index.
void C3dsTextureConversion::Force(const std::vector<int32_t> &selected)
{
  for (int32_t i : Chosen(selected)) _entries[size_t(i)].state = C3dsTexEntry::Forced;
}

void C3dsTextureConversion::BrowsePath(const std::vector<int32_t> &selected, const char *folder)
{
  for (int32_t i : Chosen(selected))
  {
    C3dsTexEntry &entry = _entries[size_t(i)];
    // Back to New, so an existing target stops the entry again, even one that had been forced.
    SetState(entry, C3dsTexEntry::New, "");
    // A material without a map keeps none: a folder alone names no picture.
    for (std::string *map : {&entry.textureMap, &entry.opacityMap})
      if (*map != "\\") *map = Join(folder, FileNameOf(*map));
  }
}

// Compares the whole name, case included. The pointer belongs to the entry and holds only until
// the entries change; the material must not be null.
const char *C3dsTextureConversion::TargetTexture(const char *material) const
{
  for (const C3dsTexEntry &entry : _entries)
    if (entry.material == material) return entry.target.c_str();
  return nullptr;
}
