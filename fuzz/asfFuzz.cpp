// Reads arbitrary bytes as an ASF skeleton and, after the first zero byte, an AMC motion
// applied to a level: bone counts, hierarchies (cycles included), channel lists and numbers
// from the files must be refused or read, never crash, hang or grow without bound.
#include "formats/asfImport.hpp"
#include "model/objectData.hpp"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *>(data);
  const void *zero = std::memchr(text, 0, size);
  size_t asfSize = zero ? size_t(static_cast<const char *>(zero) - text) : size;
  CASFHierarchy skeleton;
  std::string message;
  if (!skeleton.ParseSkeleton(message, text, asfSize) || !zero) return 0;
  for (int32_t i = 0; i < skeleton.GetBoneCount(); ++i) skeleton.Bone(i).import = (i + size) % 3 != 0;
  skeleton.SetScale(size % 2 ? 0.1f : 1.0f);
  ObjectData level;
  (void)skeleton.ImportMotionText(level, text + asfSize + 1, size - asfSize - 1, message);
  return 0;
}
