// The proxy model cache.
#include "document/drawing/proxyCache.hpp"

#include "base/Common/pathname.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"

#include <cstring>

// Turns proxy names into full paths, loads each model once and hands out raw pointers to its
// levels. A selection's name loses the proxy prefix, becomes a path under the root and serves as
// the key of a map that owns the models, so Clear or the cache's end invalidates the pointers
// given out. This comparison orders the map: it folds only A to Z, so paths that differ in ASCII
// case share one entry, and a shorter name sorts before a longer one it begins.
bool ProxyCache::NoCase::operator()(const std::string &a, const std::string &b) const
{
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
  {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Defined here, not in the header, because destroying the map's unique_ptr entries needs the
// complete LODObject type.
ProxyCache::ProxyCache() = default;
ProxyCache::~ProxyCache() = default;

std::string ProxyCache::ResolvePath(const std::string &) { return {}; }

void ProxyCache::Clear() { _entries.clear(); }

std::string ProxyCache::MakePath(const char *name) const
{
  // The root is a folder: a file name in it serves as the base of the relative name.
  std::string root = _rootFolder;
  if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
  while (*name == '\\') ++name;
  Pathname path(name, Pathname((root + "x").c_str()));
  path.SetExtension(".p3d");
  return path.GetFullPath() ? path.GetFullPath() : "";
}

ObjectData *ProxyCache::GetLevel(const char *name, float resolution)
{
  std::string path = MakePath(name);
  auto found = _entries.find(path);
  LODObject *model = found != _entries.end() ? found->second.get() : nullptr;
  if (!model)
  {
    auto loaded = std::make_unique<LODObject>();
    // A negative result means failure. Each replacement path is tried in turn until one loads, or
    // until the resolver answers with nothing or with the same path.
    while (LODObject::Load(*loaded, path.c_str()) < 0)
    {
      std::string other = ResolvePath(path);
      if (other.empty() || other == path) return nullptr;
      path = other;
      // A replacement loaded before is used as it is: callers may hold its levels.
      found = _entries.find(path);
      if (found != _entries.end())
      {
        model = found->second.get();
        break;
      }
    }
    if (!model)
    {
      model = loaded.get();
      // Stored under the path that loaded, not the one asked for, so a later request for the
      // original name fails to load again and goes back through ResolvePath.
      _entries[path] = std::move(loaded);
    }
  }
  int32_t i = model->FindLevel(resolution);
  if (i >= 0) return model->Level(i);
  return model->Active();
}

ObjectData *ProxyCache::GetLevelOfSelection(const NamedSelection *sel, float resolution)
{
  if (!sel) return nullptr;
  const char *name = sel->Name();
  size_t prefix = std::strlen(GetProxyPrefix());
  if (!IsProxyName(name)) return nullptr;
  return GetLevel(name + prefix, resolution);
}
