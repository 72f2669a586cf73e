// Texture and material names after an import.
#include "formats/importCleanup.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"

#include <cstring>
#include <set>
#include <string>

// Rewrites the texture and material names of a level's faces. A texture name loses its extension,
// then the root, and gains ".paa"; the target so formed decides whether the converter is called,
// and the face is renamed either way. Materials only lose the root, in a second pass that also
// reaches the faces the texture loop skips.
RString StripTextureRoot(const char *path, const char *root)
{
  if (!path) return RString();
  if (!root || !*root) return RString(path);
  size_t i = 0;
  for (; root[i]; ++i)
    if (!path[i] || ToLowerAscii(path[i]) != ToLowerAscii(root[i])) return RString(path);
  return RString(path + i);
}

namespace
{
// A name under the root that stays there: no drive, no leading separator, no ".." step.
bool StaysUnderRoot(const std::string &name)
{
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;)
  {
    size_t end = name.find_first_of("\\/", start);
    // Compares whole path steps, so "a..b" passes while "x\..\y" is refused.
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}
} // namespace

void ConvertImportedTextures(ObjectData &level, const char *root, ITextureConversion &conversion)
{
  bool rooted = root && *root;
  std::set<std::string> converted;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    RString texture = face.GetTexture();
    const char *name = texture.Data();
    const char *dot = std::strrchr(name, '.');
    const char *separator = std::strrchr(name, '\\');
    // A dot before the last backslash belongs to a folder name, so such a texture has no extension
    // and keeps its name.
    if (!dot || (separator && dot < separator)) continue;
    if (CompareNoCaseAscii(dot, ".paa") == 0 || CompareNoCaseAscii(dot, ".pac") == 0) continue;
    std::string stem(name, size_t(dot - name));
    RString stripped = StripTextureRoot(stem.c_str(), root);
    std::string target = std::string(stripped.Data()) + ".paa";
    // A result shorter than the stem proves that the root was removed: with root "P:\",
    // "P:\tex\a.tga" gives "tex\a.paa".
    bool underRoot = rooted && std::strlen(stripped.Data()) < stem.size() && StaysUnderRoot(target);
    // The insert comes first, so a target is tried once at most; later faces sharing it are only
    // renamed.
    if (converted.insert(target).second && underRoot)
    {
      std::string full = std::string(root) + target;
      if (conversion.IsFileNewer(name, full.c_str()) && conversion.CanWrite(full.c_str()))
        conversion.UpdateTexture(full.c_str(), name, -1);
    }
    face.SetTexture(RString(target.c_str()));
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    RString material = face.GetMaterial();
    face.SetMaterial(StripTextureRoot(material.Data(), root));
  }
}
