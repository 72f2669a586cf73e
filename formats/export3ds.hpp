// 3D Studio export: one level as mesh objects with materials, optional copies of the
// textures as TGA pictures and optional smoothing groups.
#pragma once

#include "formats/chunk3ds.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ObjectData;

// The options the export dialog keeps from one export to the next.
struct Export3dsOptions
{
  bool createMaterials = true;
  // Read only with createMaterials.
  bool exportTextures = true;
  // 0: textures beside the 3DS file; 1: in textureFolder.
  int32_t texturePlace = 0;
  std::string textureFolder;
  bool smoothGroups = true;
  // The dialog enables smoothGroups only while this is on; the export reads neither
  // this nor the enabling (a disabled box keeps its value, and that value is used).
  bool optimizeVertices = true;
  // Percent, 1 to 2147483647.
  int64_t masterScale = 1000;
  // Writes opacity maps only for textures with a pixel of alpha below 255.
  bool optimizeNonAlpha = true;
  // Kept and shown; the export does not read it.
  bool specialFolder = false;
  // One object per connected part of the level.
  bool separateObjects = false;
};

// The converter library's texture data: the pixels of a texture as 32-bit ARGB values
// (alpha in the top byte), rows top first.
class I3dsTextureSource
{
public:
  virtual ~I3dsTextureSource() = default;
  // False when the texture cannot be loaded.
  virtual bool LoadTexture(const char *path, int32_t &width, int32_t &height, std::vector<uint32_t> &argb) = 0;
};

class C3dsExport
{
public:
  // An object holds at most this many faces; a larger one is halved until it fits, so
  // that its vertices (three per face before welding) fit the 16-bit indices.
  static constexpr int32_t MaxObjectFaces = 21666;
  // The string-table texts of the progress: "Creating 3DS objects.", "Creating 3DS
  // materials.", "Creating smooth groups.".
  static constexpr int32_t TextCreatingObjects = 520;
  static constexpr int32_t TextCreatingMaterials = 521;
  static constexpr int32_t TextCreatingSmoothGroups = 522;

  // Builds the file's tree from the level. path is the output (for the texture names and
  // the folder beside it); textureRoot is the folder the face texture names are relative
  // to; textures loads them (none: every texture is taken as empty). Messages receive
  // "At least one object has been divided into two." once when that happened, and the
  // names of texture files that could not be written.
  std::unique_ptr<C3dsMaster> Build(const ObjectData &level, const char *path, const char *textureRoot,
                                    const Export3dsOptions &options, I3dsTextureSource *textures,
                                    std::vector<std::string> &messages);
  // Builds and writes the file; false with "Unable to open file for write" and "Internal
  // error: Invalid 3DS template" in messages when it cannot be written (an existing file
  // is then left as it was).
  [[nodiscard]] bool Export(const ObjectData &level, const char *path, const char *textureRoot,
                            const Export3dsOptions &options, I3dsTextureSource *textures,
                            std::vector<std::string> &messages);

  // The texture file pattern of an output path: its name cut to five characters and at
  // the first ".", upper-cased, with "%03X.TGA" after it.
  static std::string TexturePattern(const char *path);
};
