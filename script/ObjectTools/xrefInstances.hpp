#pragma once
// XRef instance files: the placements of a building's part models with the texture and
// material changes the building applies to each, written from a level's proxies as the
// configuration class "XRefInstancies" and read back as a list of instances.

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/bankedRString.hpp"
#include "base/Types/refCount.hpp"
#include "script/ObjectTools/textureSet.hpp"

class ObjectData;
class ParamEntry;

// One instance class as read: its name, its part model path (relative to the model root),
// its placement and its texture set.
struct XRefInstanceInfo
{
  BankedRString name;
  BankedRString model;
  Matrix4P transform = M4IdentityP;
  Ref<TextureSetLoadable> textures;
};
using XRefInstances = AutoArray<XRefInstanceInfo>;

// Writes the instance file of the proxies named in the list (named selections of the
// level): instance c (its place in the list) is "Inst<c>" with the proxy's placement, its
// model path (the proxy's file without as many leading characters as the folder text has)
// and the changes between its part's level 2000 and the reference level. A name that names
// no selection is skipped with a log warning; a proxy without a face is written as an
// empty class. True when the file was written; on false (a read-only target, a failed
// write) the log names the file and an old file stays as it was.
bool WriteXRefInstances(const char *output, ObjectData &level, const ObjectData &reference,
                        const AutoArray<RString> &proxies, const char *folder);

// The instances of the class "XRefInstancies" of a parsed file (the root), in the order
// of its "names" list; none when the class is missing. Missing members are reported by the
// configuration layer ("No entry") and read as empty, 0 or no change.
void LoadXRefInstances(const ParamEntry &file, XRefInstances &out);
void LoadXRefInstance(const ParamEntry &instance, XRefInstanceInfo &out);
