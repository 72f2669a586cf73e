// Material files rewritten for merged textures: each stage whose texture was packed into
// a merged texture points at the merged texture of the same kind (told by the two-letter
// suffix of the name, "_co", "_nm", ...), and the rewritten material is stored once: a
// material file of equal content is reused, otherwise a new file "Me_<name>" is written
// beside the merged texture under the data root.
//
// Material names are paths relative to the data root, compared without case; the file of
// material M is root + M (the root ends with its separator). A name that a material
// file or a merge description contributes can never make a file be written outside the
// root, and a new file is written to a temporary file first and then renamed, so a failed
// write leaves no partial file.
#pragma once

#include "base/Strings/rString.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "geometry/texmerge/texMergeInfo.hpp"

#include <cstdint>

// RewriteMaterial's result when no stage needed rewriting.
inline constexpr int32_t MaterialNotRewritten = 10;

// What the stage rewriting of one material found.
struct StageRewriteContext
{
  bool changed = false;
  // The folder (with its trailing separator) of the merged texture of the last stage
  // rewritten.
  RString folder;
};

// Rewrites one entry of a material when it is a class whose name begins with "Stage"
// (without case) and whose "texture" (not empty, not a procedural "#..." texture) has a
// sister item in the description: an item named P + "_" + two letters + "." + extension,
// where P is the texture's name without extension and without its own two-letter suffix.
// The stage's texture becomes the item's merged texture with the stage's suffix in place
// of the merged texture's.
void RewriteStageTexture(const TexMergeInfo &info, ParamEntry &entry, StageRewriteContext &context);

// Parses root + oldName into the file and rewrites its stages: 0 with newName set to the
// merged texture's folder + "Me_" + the material's file name, 10 when no stage needed
// rewriting, otherwise the parser's code.
[[nodiscard]] int32_t RewriteMaterial(ParamFile &file, const TexMergeInfo &info, const char *oldName,
                                      const char *root, RString &newName);

// Deep comparison of configuration entries: classes by their entry counts and entries
// of the same names, arrays element by element (texts without case, floats within 1e-6,
// integers exactly, nested arrays by their counts), values of the same kind likewise.
// Entries named "uvTransform" count as equal; values of different kinds (an integer and
// a float of the same value) do not.
bool MaterialsEqual(const ParamEntry &a, const ParamEntry &b);

// The name of the first loaded material file (in name order) equal to the file, or the
// empty text.
RString FindEqualLoadedMaterial(TexMergeInfo &info, const ParamEntry &file);

// Loads the material files that match the pattern (a full path whose file name may hold
// the wild cards * and ?) and are not loaded yet, under their names after the first
// rootLength characters. Files that fail to parse are passed over. True when it loaded
// at least one file.
bool LoadMaterials(const char *pattern, int32_t rootLength, TexMergeInfo &info);

// The name of a material file of the same content as the file: among those loaded, else
// among those then loaded from the new name's folder with its extension; or the empty
// text.
RString FindEqualMaterial(TexMergeInfo &info, const char *newName, const ParamEntry &file, const char *root);

// The name itself when no file root + name exists, else the first of name_0, name_1, ...
// (before the extension) under which none exists; the empty text when none is free.
RString UniqueMaterialName(const char *name, const char *root);

// Whether root + name stays inside the root: a relative name without a drive, a leading
// separator or a ".." level (either separator counts).
bool IsNameUnderRoot(const char *name);

// Writes the file as configuration text to a temporary file beside path, then renames it
// over path: 0, or the stream's error code with path as it was and no temporary file left.
[[nodiscard]] int32_t SaveMaterialFile(const ParamFile &file, const char *path);
