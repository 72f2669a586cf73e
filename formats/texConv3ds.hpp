// 3D Studio texture conversion: every material of a 3DS file made into one picture (its
// diffuse colour and transparency blended with its texture and opacity maps), written as
// a TGA and handed to the texture converter, which writes the game's texture.
#pragma once

#include "formats/import3ds.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class C3dsChunk;
class ITextureConversion;

// One material's conversion.
struct C3dsTexEntry
{
  enum State : int32_t
  {
    New = 0,
    Done = 1,
    Error = 2,
    TargetExists = 3,
    Forced = 4,
    Converting = 5
  };
  std::string material;
  // The prefix followed by the target file's name: the texture the import gives faces.
  std::string target;
  // Source pictures (Windows path form), "\" when the material has no such map.
  std::string textureMap = "\\", opacityMap = "\\";
  std::string targetPath;
  std::string note;
  int32_t state = New;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t alpha = 255;
  // 128 takes the map wholly, 0 not at all.
  uint8_t textureStrength = 0, opacityStrength = 0;

  bool HasTextureMap() const { return textureMap != "\\"; }
  bool HasOpacityMap() const { return opacityMap != "\\"; }
};

class C3dsTextureConversion : public I3dsTextureLookup
{
public:
  // The note of an entry converted while no converter is loaded.
  static constexpr const char *ConverterMissing = "Converter library (RASCONV.DLL) missing or load failed.";

  // One entry per material entry below the mesh data chunk, each read from that
  // material's own chunks. Maps are found in the 3DS file's folder; targets go to the
  // target folder under names made safe for a file name.
  void Build(const C3dsChunk &meshData, const char *filePath, const char *prefix, const char *targetFolder,
             bool nameFromMaterial);

  // Converts one entry; true when it is done. The temporary TGA gets a unique name in
  // the temporary folder. Without a converter the entry fails.
  bool Convert(C3dsTexEntry &entry, ITextureConversion *converter);
  // The convert step: the selected entries, or with none every entry not done; true when
  // every one converted. shown, when set, sees each entry's index before its conversion
  // (converting) and after it (its new state), so that a list can follow.
  bool ConvertStep(const std::vector<int32_t> &selected, ITextureConversion *converter,
                   const std::function<void(int32_t index, bool converting)> &shown = {});
  // "Force convert": the selected entries (or every entry not done) are converted even
  // when their target exists.
  void Force(const std::vector<int32_t> &selected);
  // "Browse Path": the selected entries (or every entry not done) start again with their
  // maps looked for in the folder; a material without a map keeps none.
  void BrowsePath(const std::vector<int32_t> &selected, const char *folder);

  // The target texture of the first entry of the material, none when there is none.
  const char *TargetTexture(const char *material) const override;

  std::vector<C3dsTexEntry> &Entries() { return _entries; }

  // A material name or map file name as a file name: characters a file name cannot hold
  // and path separators become "_", and a name of dots only becomes "_".
  static std::string SafeFileName(const std::string &name);

private:
  std::vector<int32_t> Chosen(const std::vector<int32_t> &selected) const;

  std::vector<C3dsTexEntry> _entries;
};
