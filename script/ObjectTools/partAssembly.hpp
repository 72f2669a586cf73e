#pragma once
// Level stacks assembled from part files: each part model is loaded, moved by its
// placement and merged level by level into one stack; a "Sub Parts" level keeps one proxy
// per part placed from a level's proxies.

#include "base/Common/pathname.hpp"
#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"
#include "script/ObjectTools/textureSet.hpp"

#include <cstdint>

class LODObject;
class ObjectData;

// The resolution of the level that holds one proxy per merged part ("Sub Parts").
inline constexpr float SubPartsResolution = 1.7e16f;

// Levels at or beyond 10000 either way (geometry, shadow volumes, edit levels and the
// other special levels) take only a level of exactly their own resolution; every other
// level is graded and takes the nearest finer one.
inline bool IsSpecialResolution(float r) { return r >= 10000 || r <= -10000; }

// One part to merge: its file, the transform into the new stack's coordinates, the named
// selection of the part that alone is merged (empty: the whole level), the name under
// which the merged points and faces are stored (empty: none) and the part's texture set.
struct PartPlacement
{
  Pathname file;
  Matrix4P transform = M4IdentityP;
  RString keepSelection;
  RString partName;
  Ref<TextureSet> textures;
};
using PartPlacements = AutoArray<PartPlacement>;

// A part file: the name resolved against the folder, with the extension ".p3d".
Pathname PartFileIn(const char *name, const char *folder);
// The file of a proxy: its selection name without the first 6 characters ("proxy:"),
// resolved against the folder, with the extension ".p3d" in place of the proxy's number.
Pathname ProxyPartFile(const char *selectionName, const char *folder);
// The file's full path below the folder's own full path (the folder resolved as names are
// resolved against it, compared without case), so that any form of the folder text
// (relative, without its trailing separator, with slashes, in other case) gives the same
// name; the whole full path when the file does not lie below the folder.
const char *PathBelowFolder(const Pathname &file, const char *folder);

// Builds the new stack (one empty level at resolution 0 when called) from the proxies
// named in the list, each a named selection of the level: every part is merged at its
// proxy's placement into the levels of positive resolution, and a proxy to each part is
// added to the "Sub Parts" level. When recentring, the first placed proxy's matrix goes to
// frame and everything is placed relative to it; otherwise frame is the identity. A name
// that names no selection is skipped with a log warning; a selection that flags no face
// places nothing. The empty starting level is deleted when it stayed empty.
void CreateLODObjectFromProxies(ObjectData &level, LODObject &stack, const AutoArray<RString> &proxies, Matrix4P &frame,
                                const char *folder, bool recentre, bool nameParts);

// Merges every placement's file into the stack, the levels of positive resolution
// (positive true) or of negative resolution. Each target resolution met in the parts takes
// from each part the level chosen for it (special: the exact level; graded: the nearest at
// or finer than it); a part level is prepared (cropped, re-textured, moved, normals made)
// once however many targets it feeds. Files that do not load are skipped; a resolution
// that a full stack cannot take is skipped with a log warning.
void MergePartPlacements(LODObject &stack, const PartPlacements &placements, bool positive);
