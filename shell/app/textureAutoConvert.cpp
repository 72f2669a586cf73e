// Converting a chosen TGA or GIF texture into the game's format on the way into a name.
#include "shell/app/textureAutoConvert.hpp"

#include "base/Strings/asciiCase.hpp"
#include "links/loaders/textureConverter.hpp"
#include "shell/app/appUtil.hpp"

#include <cstring>

namespace
{
// ".paa" for ".tga", ".pac" for ".gif", null for anything else (the extension of the file
// name, after its last dot).
const char *TargetExtension(const std::string &path)
{
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return nullptr;
  std::string extension = path.substr(dot);
  for (char &c : extension)
    c = ToLowerAscii(c);
  if (extension == ".tga")
    return ".paa";
  if (extension == ".gif")
    return ".pac";
  return nullptr;
}
} // namespace

AutoConvertResult AutoConvertTexture(const char *path, const char *root, bool convert)
{
  AutoConvertResult result;
  if (!path || !*path)
    return result;
  std::string name = path;
  if (const char *extension = convert ? TargetExtension(name) : nullptr)
  {
    std::string converted = name.substr(0, name.find_last_of('.')) + extension;
    result.converterMissing = !TextureConverterUpdate(converted.c_str(), name.c_str(), -1);
    name = converted;
  }
  result.name = MakeTexturePathRelative(name.c_str(), root);
  return result;
}
