// The walks over a model's dependencies.
#include "links/sccwalk/sccDependencies.hpp"

#include "links/scc/fileFacts.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "links/sccwalk/sccNames.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "base/Common/pathname.hpp"
#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"

#include <cstdio>
#include <map>

namespace
{
// "Operation in progress: \n %s"
constexpr int32_t IdsProgressText = 264;
// A plug-in's array is bounded: it is a count of pointers, not of bytes to trust.
constexpr int32_t MaxPluginNames = 1 << 20;

IFileFacts &Files(const SccWalkContext &context) { return context.files ? *context.files : SystemFileFacts(); }

// Gathers the textures and materials of each level in a set of its own, then merges them into
// names, where spellings that differ in case become one entry.
void AddLevelNames(const LODObject &model, StringSetNoCase &names)
{
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    TextureNameSet set;
    CollectTextures(*model.Level(i), set, NameKindTexture);
    CollectTextures(*model.Level(i), set, NameKindMaterial);
    BTreeIterator<TextureNameItem> walk(set);
    while (const TextureNameItem *item = walk.Next())
      names.Insert(item->name);
  }
}

// The full path of a name, or empty; a name refused for lying outside the root is logged.
std::string PathOf(const SccWalkContext &context, const char *name)
{
  std::string path = SccDependencyPath(context.textureRoot, name);
  // Empty names and those starting with '#' give no path either, but they are expected and would
  // only fill the log.
  if (path.empty() && name && *name && name[0] != '#')
    DiagLog("(SS) Not under the texture root, left alone: %s", name);
  return path;
}

// Appends paths to a list it does not own, each one once without regard to case. Different names
// can lead to the same file: "tex\a.paa" and "\tex\a.paa" give one path.
class PathList
{
public:
  explicit PathList(SccFileList &list) : _list(list) {}
  void Add(const std::string &path)
  {
    if (_seen.Insert(RString(path.c_str())))
      _list.paths.push_back(path);
  }

private:
  SccFileList &_list;
  StringSetNoCase _seen;
};

// Loads each proxy of the model, adds its names and goes on into its own proxies. The proxy files'
// own names are not added by the walk. A stop at any depth returns false through all the callers,
// and names keeps what was gathered until then.
bool WalkProxies(const SccWalkContext &context, const LODObject &model, StringSetNoCase &names, int32_t depth,
                 std::map<std::string, int32_t> &walked)
{
  IFileFacts &files = Files(context);
  for (const std::string &relative : ProxyFilesOf(model))
  {
    std::string path = PathOf(context, relative.c_str());
    std::string key = path;
    for (char &c : key)
      c = char(ToLowerAscii(c));
    // The depth matters because the walk is cut off by depth. A proxy first met at 3 and later at
    // 1 is walked again, since from 1 it reaches two levels further down; met again at 3 or
    // deeper, it is skipped.
    auto seen = walked.find(key);
    // A proxy already walked from as high up adds nothing new: shared and circular
    // proxies are walked once, not once per path to them.
    if (!path.empty() && (seen == walked.end() || seen->second > depth))
    {
      // Entered before going deeper, so a circle of proxies that comes back here finds itself at a
      // greater depth and ends.
      walked[key] = depth;
      if (!files.Exists(path.c_str()))
      {
        // A missing file is got just when it is controlled and not checked out. The result of the
        // get is not looked at, as a file that did not arrive fails to load below.
        int32_t status = context.project->GetStatus(path.c_str());
        if (SccStatusHas(status, SccStatusControlled) && !SccStatusHas(status, SccStatusCheckedOut))
          context.project->GetFile(path.c_str());
      }
      LODObject proxy(0.0f);
      if (LODObject::Load(proxy, path.c_str()) < 0)
      {
        char line[1200];
        std::snprintf(line, sizeof line, "(Get) Error: Proxy file %s doesn't exist!\r\n", path.c_str());
        GetSccWalkHost()->ConsoleWrite(line);
      }
      else
      {
        AddLevelNames(proxy, names);
        CollectPluginDependencies(context, path.c_str(), proxy, names);
        // Counting from 0, proxies at depth 10 are still loaded and give their names, but their
        // own proxies are not followed.
        if (depth < MaxProxyDepth && !WalkProxies(context, proxy, names, depth + 1, walked))
          return false;
      }
    }
    // Asked for skipped proxies as well, so messages keep being handled while nothing is loaded.
    if (!SccWalkContinue(context.project))
      return false;
  }
  return true;
}
} // namespace

// The pointers lead into the strings of paths, so they hold only while this list lives and is not
// changed.
std::vector<const char *> SccFileList::Texts() const
{
  std::vector<const char *> texts;
  texts.reserve(paths.size());
  for (const std::string &path : paths)
    texts.push_back(path.c_str());
  return texts;
}

std::vector<std::string> ProxyFilesOf(const LODObject &model)
{
  BTree<ProxyFileItem> found;
  for (int32_t i = 0; i < model.NLevels(); ++i)
    ObjectData::EnumProxyFiles(nullptr, *model.Level(i), found);
  std::vector<std::string> files;
  BTreeIterator<ProxyFileItem> walk(found);
  // A proxy without a path would otherwise become a file named just ".p3d".
  while (const ProxyFileItem *item = walk.Next())
    if (item->path.GetLength() > 0)
      files.push_back(std::string(item->path.Data()) + ".p3d");
  return files;
}

void CollectPluginDependencies(const SccWalkContext &context, const char *path, const LODObject &model,
                               StringSetNoCase &names)
{
  // Each plug-in is asked twice: with a null array it returns the size it needs in bytes, and with
  // the array it returns the number of entries. With 8-byte pointers, 24 bytes make 3 slots.
  for (ISccDependencyPlugin *plugin : context.plugins)
  {
    int32_t bytes = plugin->ListDependencies(path, model, nullptr);
    if (bytes <= 0)
      continue;
    size_t slots = size_t(bytes) / sizeof(const char *);
    if (slots == 0 || slots > size_t(MaxPluginNames))
      continue;
    // Filled with null so that slots the plug-in leaves alone are skipped below.
    std::vector<const char *> list(slots, nullptr);
    int32_t count = plugin->ListDependencies(path, model, list.data());
    // The second answer may differ from the first, and reading must stay inside the array. A
    // negative count simply runs no loop.
    if (count > int32_t(slots))
      count = int32_t(slots);
    for (int32_t i = 0; i < count; ++i)
      if (list[size_t(i)])
        names.Insert(RString(list[size_t(i)]));
  }
}

// Gathers all names first and checks the files afterwards. Proxies count here just as files; what
// they need themselves is left to CollectProxyDependencies.
SccFileList CollectModelDependencies(const SccWalkContext &context, const LODObject &model, bool existingOnly)
{
  SccFileList result;
  StringSetNoCase names;
  AddLevelNames(model, names);
  for (const std::string &proxy : ProxyFilesOf(model))
    names.Insert(RString(proxy.c_str()));
  CollectPluginDependencies(context, context.documentPath.c_str(), model, names);

  ProgressBar<int> progress(names.Size());
  progress.SetMessage(IdsProgressText, "Checking Source Safe Control status");
  IFileFacts &files = Files(context);
  PathList list(result);
  for (int32_t i = 0; i < names.Size(); ++i)
  {
    progress.AdvanceNext(1);
    RString name = names.At(i);
    std::string path = PathOf(context, name.Data());
    if (!path.empty())
    {
      bool exists = files.Exists(path.c_str());
      // An existing read-only file is listed in both modes: it exists, and it cannot be written.
      if (existingOnly ? exists : (!exists || !files.CanWrite(path.c_str())))
        list.Add(path);
    }
    // Asked after the file was handled, so a stop on the very last name still marks the list as
    // incomplete.
    if (!SccWalkContinue(context.project))
    {
      result.complete = false;
      break;
    }
  }
  return result;
}

SccFileList CollectMaterialDependencies(const SccWalkContext &context, const std::vector<std::string> &list, bool all)
{
  SccFileList result;
  StringSetNoCase names;
  for (const std::string &file : list)
    if (CompareNoCaseAscii(Pathname::GetExtensionFromPath(file.c_str()), ".qvmat") == 0)
      ScanMaterialFileReferences(file.c_str(), names);
  PathList paths(result);
  for (int32_t i = 0; i < names.Size(); ++i)
  {
    RString name = names.At(i);
    std::string path = PathOf(context, name.Data());
    // With all set, the project is not asked about the file at all.
    if (!path.empty() &&
        (all || (context.project->IsControlled(path.c_str()) && !context.project->IsCheckedOut(path.c_str()))))
      paths.Add(path);
    if (!SccWalkContinue(context.project))
    {
      result.complete = false;
      break;
    }
  }
  return result;
}

bool CollectProxyDependencies(const SccWalkContext &context, const LODObject &model, StringSetNoCase &names,
                              int32_t depth)
{
  // Starts empty for each call, and the model itself is not entered: a proxy that leads back to it
  // is loaded and walked like any other.
  std::map<std::string, int32_t> walked;
  return WalkProxies(context, model, names, depth, walked);
}
