// Reads arbitrary bytes as a clipboard block of model parts: a level body and its tag
// list, as any program may place them under the format. A refused block must leave the
// level as it was; a block that reads must give a level the rest of the model code works
// on, so it is merged into another level, written back and cropped.
#include "model/objectData.hpp"

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ObjectData level;
  if (!level.LoadClipboardBlock(data, size))
  {
    if (level.NPoints() != 0 || level.NFaces() != 0 || level.NNormals() != 0 || level.NAnimations() != 0 ||
        level.NSharpEdges() != 0 || level.FindNamedSel("") >= 0 || level.GetNamedPropName(0) != nullptr)
      std::abort();
    return 0;
  }
  ObjectData target;
  for (int i = 0; i < 3; ++i) target.ReservePoints(1);
  target.ReserveFaces(1);
  target.Face(0).n = 3;
  for (int k = 0; k < 3; ++k) target.Face(0).vs[k].point = k;
  target.Merge(level);
  std::ostringstream out(std::ios::out | std::ios::binary);
  if (target.SaveBody(out, true) < 0 || target.SaveTags(out, false, true, false) < 0) std::abort();
  level.CropSelection();
  return 0;
}
