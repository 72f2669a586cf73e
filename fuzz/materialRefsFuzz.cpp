// Reads arbitrary bytes as a material file and turns every texture name it finds into the
// path source control would work on: no crash or hang, and every path that comes out lies
// inside the texture root, whatever ".." steps, drives, shares or odd characters the
// names hold.
#include "geometry/names/textureNames.hpp"
#include "links/sccwalk/sccNames.hpp"
#include "platform/fileIo.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const std::string file = Platform::GetTempFolder() + "materialRefsFuzz.qvmat";
  static const std::string root = "P:\\data\\";
  std::FILE *out = std::fopen(Platform::NativePath(file.c_str()).c_str(), "wb");
  if (!out)
    return 0;
  if (size)
    std::fwrite(data, 1, size, out);
  std::fclose(out);

  StringSetNoCase names;
  ScanMaterialFileReferences(file.c_str(), names);
  for (int32_t i = 0; i < names.Size(); ++i)
  {
    std::string path = SccDependencyPath(root, names.At(i).Data());
    if (!path.empty() && (!IsPathInside(path, "P:\\data") || path.size() <= 8))
      std::abort();
  }
  // The whole input as one name: the same rule.
  std::string name(reinterpret_cast<const char *>(data), size);
  std::string path = SccDependencyPath(root, name.c_str());
  if (!path.empty() && !IsPathInside(path, "P:\\data"))
    std::abort();
  if (NormaliseWindowsPath(NormaliseWindowsPath(name)) != NormaliseWindowsPath(name))
    std::abort();
  return 0;
}
