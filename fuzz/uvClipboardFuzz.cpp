// Reads arbitrary bytes as the UV editor's clipboard block and pastes what it accepts onto a
// small level through the UV edit command: reading and pasting must end without a crash,
// every accepted record must be one the level can take, and the accepted records must write
// and read back unchanged.
#include "tools/uv/changeUVMap.hpp"
#include "tools/uv/uvRecord.hpp"
#include "tools/uv/uvView.hpp"

#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Two quads and a triangle.
void SmallLevel(ObjectData &level)
{
  const float at[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}, {3, 0, 0}};
  for (const auto &p : at) level.Point(level.ReservePoints(1)).SetPosition(Vector3P(p[0], p[1], p[2]));
  const int32_t faces[3][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}, {4, 6, 5, -1}};
  for (const auto &f : faces)
  {
    FaceRecord &rec = level.Face(level.NewFace());
    rec.n = f[3] < 0 ? 3 : 4;
    for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].point = f[k];
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  LODObject model(0);
  SmallLevel(*model.Active());
  int32_t faces = model.Active()->NFaces();
  UVRecords records;
  if (!ReadUVClipboardBlock(data, size, faces, records)) return 0;
  for (const UVFaceRecord &r : records)
  {
    if (r.face < 0 || r.face >= faces || (r.n != 3 && r.n != 4)) std::abort();
    for (int32_t k = 0; k < 4; ++k)
      if (!std::isfinite(r.uv[k][0]) || !std::isfinite(r.uv[k][1])) std::abort();
  }
  CIChangeUVMap paste(records, RString(), false);
  if (paste.Execute(&model) != 0) std::abort();

  // The view takes the pasted records in face order, as the window does after reloading.
  UVRecords sorted = records;
  std::stable_sort(sorted.begin(), sorted.end(), [](const UVFaceRecord &a, const UVFaceRecord &b) { return a.face < b.face; });
  UVViewState view;
  view.SetRecords(sorted, false);
  view.GetBounds(true);

  UVRecords selected;
  for (const UVFaceRecord &r : records)
    if (r.selMask) selected.push_back(r);
  std::vector<uint8_t> again = MakeUVClipboardBlock(records);
  UVRecords back;
  if (!ReadUVClipboardBlock(again.data(), again.size(), faces, back) || back.size() != selected.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (std::memcmp(&back[i], &selected[i], sizeof back[i]) != 0) std::abort();
  return 0;
}
