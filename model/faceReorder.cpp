// Faces move with their UV coordinates and selection flags.
#include "model/faceReorder.hpp"

#include "model/uvSet.hpp"

#include <vector>

void ReorderFaces(ObjectData &level, const int32_t *from)
{
  int32_t n = level.NFaces();
  std::vector<int32_t> to(static_cast<size_t>(n));
  bool moved = false;
  for (int32_t k = 0; k < n; ++k)
  {
    to[from[k]] = k;
    moved |= from[k] != k;
  }
  if (!moved) return;

  std::vector<FaceRecord> records(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) records[k] = level.Face(from[k]);
  for (int32_t k = 0; k < n; ++k) level.Face(k) = records[k];
  for (int32_t s = 0; s < level.NUVSets(); ++s)
  {
    UVSet &set = *level.GetUVSetAt(s);
    set.Validate();
    AutoArray<UVPair> old(set.Coords());
    for (int32_t k = 0; k < n; ++k)
      for (int32_t j = 0; j < 4; ++j) set.Coords()[4 * k + j] = old[4 * from[k] + j];
  }
  level.GetSelection()->PermuteFaces(to.data());
  level.GetHidden()->PermuteFaces(to.data());
  level.GetLocked()->PermuteFaces(to.data());
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
    if (NamedSelection *named = level.GetNamedSel(s)) named->PermuteFaces(to.data());
}
