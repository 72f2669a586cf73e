// Check Textures over the model's faces.
#include "document/doc/checkTextures.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Strings/stringRes.hpp"
#include "document/doc/docCore.hpp"
#include "model/lodObject.hpp"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

// Finds the face textures and materials that have no file and reports them in the console, or
// tells the user that none is missing. CheckTextures hands the data root and a file test to
// FindMissingTextures, which passes the names of each face to one NameChecker. The checker drops
// repeats, joins a new name to the root and runs the file test on the result. Leading slashes go
// before joining, so "P:\data" and "\tex\a.paa" give "P:\data\tex\a.paa".
std::string JoinTexturePath(const std::string &root, const char *name)
{
  while (*name == '\\' || *name == '/')
    ++name;
  if (root.empty())
    return name;
  std::string path = root;
  if (path.back() != '\\' && path.back() != '/')
    path += '\\';
  return path + name;
}

namespace
{
std::string Lower(const char *text)
{
  std::string lower(text);
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can be.
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The names faces use are banked, so one text is one pointer: the pointer answers at
// once, the case-blind map joins the spellings that differ in case.
class NameChecker
{
public:
  NameChecker(const std::string &root, const std::function<bool(const std::string &)> &exists)
      : _root(root), _exists(exists)
  {
  }
  void Check(const char *name)
  {
    // A face without a texture or material has an empty name, which is not a missing file.
    if (!*name || !_seen.insert(name).second)
      return;
    std::string key = Lower(name);
    if (_byName.count(key))
      return;
    bool found = _exists(JoinTexturePath(_root, name));
    _byName.emplace(std::move(key), found);
    // Past the limit names are still looked up, but no longer added.
    if (!found && _missing.size() < MaxMissingTextures)
      _missing.emplace_back(name);
  }
  std::vector<std::string> Take() { return std::move(_missing); }

private:
  // Both references must outlive the checker; FindMissingTextures keeps it inside its own call.
  const std::string &_root;
  const std::function<bool(const std::string &)> &_exists;
  // Compares addresses, not text, so the names must stay in place during the scan.
  std::unordered_set<const char *> _seen;
  std::unordered_map<std::string, bool> _byName;
  std::vector<std::string> _missing;
};
} // namespace

std::vector<std::string> FindMissingTextures(const LODObject &model, const std::string &root,
                                             const std::function<bool(const std::string &)> &exists)
{
  int32_t faces = 0;
  // Counted beforehand because the progress bar needs its total at the start.
  for (int32_t i = 0; i < model.NLevels(); ++i)
    faces += model.Level(i)->NFaces();
  ProgressBar<int32_t> progress(faces);
  NameChecker checker(root, exists);
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    const ObjectData &level = *model.Level(i);
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      progress.AdvanceNext(1);
      const FaceRecord &face = level.Face(f);
      checker.Check(face.material.Data());
      checker.Check(face.texture.Data());
    }
  }
  return checker.Take();
}

namespace
{
constexpr int32_t MissingTexturesTitleId = 369, NoMissingTexturesId = 370;

// The names as one text, a line each, in the console window.
void ShowMissingTextures(IDocumentHost &host, const std::vector<std::string> &missing)
{
  std::string text;
  for (const std::string &name : missing)
    text += name + "\r\n";
  host.ShowConsoleText(GStringRes.Get(MissingTexturesTitleId), text.c_str());
}
} // namespace

void DocumentCore::CheckTextures()
{
  std::vector<std::string> missing = FindMissingTextures(
      *_lodObject, Option(OptDataRoot), [](const std::string &path) { return Pathname::FileExistsText(path.c_str()); });
  if (missing.empty())
  {
    Tell(NoMissingTexturesId, nullptr, nullptr, IDocumentUi::Information);
    return;
  }
  ShowMissingTextures(*_services.host, missing);
}
