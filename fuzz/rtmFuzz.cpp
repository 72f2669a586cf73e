// Reads arbitrary bytes as an RTM animation and imports what reads into a small level
// with three bones: damaged counts, names and numbers must be refused or imported,
// never crash, allocate without bound or read outside the bytes.
#include "model/rtm.hpp"

namespace
{
ObjectData MakeLevel()
{
  ObjectData level;
  const char *bones[3] = {"a", "b", "c"};
  int32_t first = level.ReservePoints(8);
  for (int32_t i = 0; i < 8; ++i)
    level.Point(first + i) = PointRecord(Vector3P(float(i & 1), float((i >> 1) & 1), float(i >> 2)));
  for (int32_t b = 0; b < 3; ++b)
  {
    Selection sel(&level);
    for (int32_t i = b; i < 8; i += 2) sel.SetPointWeight(i, uint8_t(40 + 70 * b));
    level.SaveNamedSel(bones[b], &sel);
  }
  AnimationPhase phase(&level);
  phase.Redefine(&level);
  level.AddAnimation(phase);
  phase.SetTime(0.5f);
  level.AddAnimation(phase);
  level.UseAnimation(1);
  return level;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const ObjectData prototype = MakeLevel();
  RtmAnimation animation;
  if (!ReadRtm(data, size, animation)) return 0;
  ObjectData level(prototype);
  ApplyRtm(level, animation);
  level.SortAnimations();
  for (int32_t i = 0; i < level.NAnimations(); ++i) level.UseAnimation(i);
  return 0;
}
