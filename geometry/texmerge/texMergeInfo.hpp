// Texture merge descriptions: where each small texture of a model now lies in which
// merged texture (an atlas), read from a configuration file with the class
// "InfTexMerge", and the rewriting of faces and material files that use the small
// textures.
//
// A description:
//   class InfTexMerge
//   {
//     class Atlas1                     // one class per merged texture
//     {
//       w = 1024; h = 512;             // its size in pixels, integers greater than 0
//       file = "merged\atlas_co.paa";  // its name as faces will reference it
//       class Items
//       {
//         class Wall { name = "data\wall_co.paa"; x = 256; y = 0; w = 256; h = 256;
//                      scale = 0; angle = 0; };
//       };
//     };
//   };
// An item's "w" and "h" are scaled by 2^"scale" ("scale" from -16 to 16) and the item is
// turned by "angle" quarter turns.
#pragma once

#include "base/BTree/bTree.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/rString.hpp"
#include "config/ParamFile/paramFile.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class LODObject;
class ObjectData;

// One small texture placed in a merged texture; keyed by name without case.
struct TexMergeItem
{
  RString name;
  // The merged texture's name.
  RString file;
  // u' = m00 u + m01 v + m02, v' = m10 u + m11 v + m12 (the third row is zero).
  Matrix3P mapping = M3ZeroP;

  bool operator<(const TexMergeItem &other) const { return CompareNoCaseAscii(name, other.name) < 0; }
};

// A material file loaded while merging, keyed by its name relative to the data root
// without case.
struct LoadedMaterial
{
  RString name;
  std::shared_ptr<ParamFile> file;

  bool operator<(const LoadedMaterial &other) const { return CompareNoCaseAscii(name, other.name) < 0; }
};

// The results of reading a description; a parse error gives the parser's own code.
enum TexMergeResult : int32_t
{
  TexMergeOk = 0,
  // "InfTexMerge" is missing, or a merged-texture class is incomplete or out of range.
  TexMergeBadDescription = 3
};

// The scales an item may give: beyond them the rectangle no longer fits any texture.
inline constexpr int32_t TexMergeMinScale = -16, TexMergeMaxScale = 16;

class TexMergeInfo
{
  ParamFile _config;
  BTree<TexMergeItem> _items;
  BTree<LoadedMaterial> _materials;

public:
  TexMergeInfo() = default;
  TexMergeInfo(const TexMergeInfo &) = delete;
  TexMergeInfo &operator=(const TexMergeInfo &) = delete;

  // Parses the file and reads its description: 0, the parser's non-zero code, or 3.
  [[nodiscard]] int32_t LoadConfig(const char *fileName);
  // Reads the description of the parsed file: 0 when at least one merged-texture class
  // was read and none failed, else 3. A class whose "w", "h" (integers above 0), "file"
  // (text) or "Items" (class) is missing, of another type or out of range, or an item
  // whose "scale" lies outside -16..16, stops the reading with 3; items read before stay.
  // The first item of a name wins.
  [[nodiscard]] int32_t ReadDescription();
  ParamFile &Config() { return _config; }

  // The item of a small texture's name (without case), or null.
  const TexMergeItem *FindItem(const char *name) const;
  const BTree<TexMergeItem> &Items() const { return _items; }
  BTree<LoadedMaterial> &LoadedMaterials() { return _materials; }

  // Every face whose texture is an item's name takes the merged texture's name, and its
  // coordinates in the active set go through the item's mapping. True when some face
  // was rewritten.
  bool ApplyToObject(ObjectData &level) const;
  // ApplyToObject on every level in order; true when any level changed.
  bool MergeTexturesOfLODs(LODObject &model) const;

  // Points the stages of every material the level's faces use at the merged textures,
  // reusing a material file of equal content or writing a new one under the data root
  // (root ends with its separator), and renames the faces' materials. True when some
  // face's material changed (materialMerge.cpp).
  bool MergeMaterialsOfObject(const char *root, ObjectData &level);
  bool MergeMaterialsOfLODs(LODObject &model, const char *root);
};

// The entries of a class as the configuration classes see them: those inherited from the
// base first (only where the class has no entry of the same name), then its own, in file
// order.
std::vector<ParamEntryPtr> InheritedEntries(const ParamEntry &cls);
