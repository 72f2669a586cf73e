// Faces move with their UV coordinates and selection flags.
#include "model/faceReorder.hpp"

#include "model/uvSet.hpp"

#include <algorithm>
#include <vector>

void ReorderFaces(ObjectData &level, const int32_t *from)
{
  int32_t n = level.NFaces();
  bool moved = false;
  for (int32_t k = 0; k < n && !moved; ++k) moved = from[k] != k;
  if (!moved) return;

  // The records move along the cycles of the permutation, one held aside per cycle, so
  // that no face is copied twice and most copies keep their names (an equal name is not
  // assigned again).
  std::vector<uint8_t> placed(static_cast<size_t>(n), 0);
  for (int32_t start = 0; start < n; ++start)
  {
    if (placed[size_t(start)] || from[start] == start) continue;
    FaceRecord held = level.Face(start);
    int32_t k = start;
    for (;;)
    {
      placed[size_t(k)] = 1;
      int32_t source = from[k];
      if (source == start)
      {
        level.Face(k) = held;
        break;
      }
      level.Face(k) = level.Face(source);
      k = source;
    }
  }
  std::vector<UVPair> pairs;
  for (int32_t s = 0; s < level.NUVSets(); ++s)
  {
    UVSet &set = *level.GetUVSetAt(s);
    set.Validate();
    // Four pairs a face, gathered face by face.
    pairs.assign(set.Coords().Data(), set.Coords().Data() + 4 * size_t(n));
    UVPair *coords = set.Coords().Data();
    for (int32_t k = 0; k < n; ++k) std::copy_n(pairs.data() + 4 * size_t(from[k]), 4, coords + 4 * size_t(k));
  }
  std::vector<uint8_t> flags;
  auto permute = [&](Selection &sel) {
    sel.ValidateFaces();
    uint8_t *values = sel.FaceFlags().Data();
    flags.assign(values, values + n);
    for (int32_t k = 0; k < n; ++k) values[k] = flags[size_t(from[k])];
  };
  permute(*level.GetSelection());
  permute(*level.GetHidden());
  permute(*level.GetLocked());
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
    if (NamedSelection *named = level.GetNamedSel(s)) permute(*named);
}
