// Parses arbitrary text as a configuration and reads it as an XRef instance file: every
// instance and its texture set, the sets compared with each other and applied to a level;
// then as a part instance file, every piece's instance found in that list or none.
// Reading may only report what the configuration layer reports of a missing member
// ("No entry"); anything else the reader reports, or a crash, is a fault.
#include "config/ParamFile/paramFile.hpp"
#include "fuzz/paramFuzzSupport.hpp"
#include "model/objectData.hpp"
#include "script/ObjectTools/partInstances.hpp"
#include "script/ObjectTools/xrefInstances.hpp"

#include <cstdio>
#include <cstring>

namespace
{
// Lets through only the missing-member reports of the configuration layer.
class OnlyMissingEntries : public SilentAppFrame
{
public:
  bool armed = false;
  void ErrorLevel(int32_t, const char *format, va_list) override
  {
    if (armed && std::strncmp(format, "No entry", 8) != 0) Fault(format);
  }
  void Warning(const char *format, va_list) override { Check(format); }
  void Log(const char *format, va_list) override { Check(format); }
  void DataError(const char *format, va_list) override { Check(format); }
  void UserError(const char *format, va_list) override { Check(format); }

private:
  void Check(const char *format)
  {
    if (armed) Fault(format);
  }
  [[noreturn]] static void Fault(const char *format)
  {
    std::fprintf(stderr, "unexpected report while reading instances: %s\n", format);
    std::abort();
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static OnlyMissingEntries reports;
  reports.armed = false;
  QIStrStream in(data, QFileSize(size));
  ParamFile file;
  if (file.ParseStream(in) != 0) return 0;

  reports.armed = true;
  XRefInstances instances;
  LoadXRefInstances(file, instances);
  BreakableParts parts;
  LoadPartInstances(file, parts, instances);
  for (const BreakablePart &part : parts)
  {
    if (part.referencePiece != 0) std::abort();
    for (const BreakablePiece &piece : part.pieces)
      if (piece.instance < -1 || piece.instance >= instances.Size()) std::abort();
  }
  ObjectData level;
  int32_t first = level.ReservePoints(3);
  FaceRecord &face = level.Face(level.ReserveFaces(1));
  face.n = 3;
  for (int32_t k = 0; k < 3; ++k) face.vs[k].point = first + k;
  for (const XRefInstanceInfo &instance : instances)
  {
    const TextureSet &set = *instance.textures;
    if (set.to.Size() != set.from.Size() || set.shifts.Size() != 2 * set.from.Size()) std::abort();
    for (const XRefInstanceInfo &other : instances) (void)set.IsEqual(*other.textures);
    if (set.NChanges() > 0)
    {
      face.texture.SetBanked(set.from[0].texture);
      face.material.SetBanked(set.from[0].material);
      ApplyTextureSet(level, set.from, set.to, nullptr);
      if (!(level.Face(0).texture.GetRString() == set.to[set.from.Find(set.from[0])].texture)) std::abort();
    }
  }
  reports.armed = false;
  return 0;
}
