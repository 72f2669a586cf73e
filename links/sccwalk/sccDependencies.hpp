#pragma once
// The files a model depends on, as source control works with them: the face textures
// and materials of every level, the proxy models (and what they need, recursively), the
// textures that material files name, and whatever the general plug-ins declare. Names
// are gathered without regard to case and handed to the project as full paths under the
// texture root (sccNames.hpp). Each walk asks SccWalkContinue after every file and stops
// when it says so.

#include "links/sccwalk/sccTypes.hpp"
#include "geometry/names/textureNames.hpp"

#include <cstdint>
#include <string>
#include <vector>

class IFileFacts;
class LODObject;
class SccFunctions;

// What a walk works with.
struct SccWalkContext
{
  // The project the walk runs on; every walk stops when it is gone or replaced.
  SccFunctions *project = nullptr;
  // Option 1002, the folder every name is taken under.
  std::string textureRoot;
  // The model's own file.
  std::string documentPath;
  std::vector<ISccDependencyPlugin *> plugins;
  IFileFacts *files = nullptr;  // null: the file system
};

// A walk's list of full paths; complete is false when the walk was stopped.
struct SccFileList
{
  std::vector<std::string> paths;
  bool complete = true;

  std::vector<const char *> Texts() const;
};

// Adds each text the plug-ins list for the model (and its path) to the set.
void CollectPluginDependencies(const SccWalkContext &context, const char *path, const LODObject &model,
                               StringSetNoCase &names);

// The textures, materials and proxy files of every level and the plug-ins' files, as
// full paths: with existingOnly the files that exist, else those that are missing or
// cannot be written (the ones a get would bring).
SccFileList CollectModelDependencies(const SccWalkContext &context, const LODObject &model, bool existingOnly);

// The textures that the material files (".qvmat") of the list name: all of them, or only
// those under source control and not checked out by the user.
SccFileList CollectMaterialDependencies(const SccWalkContext &context, const std::vector<std::string> &list,
                                        bool all);

// Walks the model's proxies: a missing proxy file under source control (and not checked
// out) is got first; each proxy model that loads adds its levels' texture and material
// names and its plug-in files to the set, and its own proxies are walked while the depth
// is below MaxProxyDepth. A proxy that does not load writes "(Get) Error: Proxy file %s
// doesn't exist!" to the console. False when the walk was stopped.
inline constexpr int32_t MaxProxyDepth = 10;
bool CollectProxyDependencies(const SccWalkContext &context, const LODObject &model, StringSetNoCase &names,
                              int32_t depth = 0);

// The proxy files a model places, relative to the texture root (".p3d" added), in order.
std::vector<std::string> ProxyFilesOf(const LODObject &model);
