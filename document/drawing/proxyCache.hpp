// Models loaded from proxy files, kept for the life of the program and found by path.
#pragma once

#include <map>
#include <memory>
#include <string>

class LODObject;
class ObjectData;
class NamedSelection;

class ProxyCache
{
  struct NoCase
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };
  std::string _rootFolder;
  std::map<std::string, std::unique_ptr<LODObject>, NoCase> _entries;

public:
  ProxyCache();
  virtual ~ProxyCache();
  ProxyCache(const ProxyCache &) = delete;
  ProxyCache &operator=(const ProxyCache &) = delete;

  void SetRoot(const char *folder) { _rootFolder = folder ? folder : ""; }
  const std::string &GetRoot() const { return _rootFolder; }
  // The level of the proxy model nearest the resolution, else its active level; null
  // when the file cannot be loaded (failures are not cached, so it is asked again).
  ObjectData *GetLevel(const char *name, float resolution);
  // The same for the name after the proxy prefix of a proxy's named selection.
  ObjectData *GetLevelOfSelection(const NamedSelection *sel, float resolution);
  void Clear();
  int32_t Count() const { return int32_t(_entries.size()); }
  // The path to the file the name stands for: relative to the root, with ".p3d".
  std::string MakePath(const char *name) const;

protected:
  // A replacement for a path that failed to load; empty gives up.
  virtual std::string ResolvePath(const std::string &path);
};
