// The face order command: the new order from the selection and the alpha faces, then one
// reorder of the level.
#include "document/handlers/faceOrder.hpp"

#include "model/binaryStream.hpp"
#include "model/faceReorder.hpp"
#include "model/lodObject.hpp"

#include <cstring>
#include <istream>
#include <ostream>

bool IsAlphaFace(const FaceRecord &face)
{
  const char *texture = face.texture.Data();
  return texture && std::strstr(texture, ".paa") != nullptr;
}

namespace
{
// The selected faces from first on, in the direction of step, up to (not including) end.
void WriteRun(std::vector<int32_t> &map, int32_t &at, int32_t step, const std::vector<uint8_t> &selected, int32_t first,
              int32_t end)
{
  for (int32_t j = first; j != end; j += step)
    if (selected[size_t(j)])
    {
      map[size_t(at)] = j;
      at += step;
    }
}

// Next alpha (step 1, from the start) and previous alpha (step -1, from the end) walk
// alike: unselected faces are written as met, selected ones are held until an alpha face
// has been written, then follow it.
void AlphaWalk(std::vector<int32_t> &map, int32_t step, const std::vector<uint8_t> &selected,
               const std::vector<uint8_t> &alpha)
{
  int32_t n = int32_t(selected.size());
  int32_t begin = step > 0 ? 0 : n - 1, end = step > 0 ? n : -1;
  int32_t at = begin, held = -1;
  for (int32_t j = begin; j != end; j += step)
  {
    if (selected[size_t(j)])
    {
      if (held < 0) held = j;
      continue;
    }
    map[size_t(at)] = j;
    at += step;
    if (alpha[size_t(j)] && held >= 0)
    {
      WriteRun(map, at, step, selected, held, j);
      held = -1;
    }
  }
  if (held >= 0) WriteRun(map, at, step, selected, held, end);
}
} // namespace

std::vector<int32_t> FaceOrderMap(int32_t mode, const std::vector<uint8_t> &selected, const std::vector<uint8_t> &alpha)
{
  int32_t n = int32_t(selected.size());
  std::vector<int32_t> map(static_cast<size_t>(n));
  int32_t at = 0;
  switch (mode)
  {
  case FaceOrderTop:
  case FaceOrderBottom:
    for (int32_t pass = 0; pass < 2; ++pass)
    {
      // Top writes the unselected faces first, bottom the selected ones.
      bool takeSelected = (pass == 0) == (mode == FaceOrderBottom);
      for (int32_t j = 0; j < n; ++j)
        if ((selected[size_t(j)] != 0) == takeSelected) map[size_t(at++)] = j;
    }
    break;
  case FaceOrderNextAlpha: AlphaWalk(map, 1, selected, alpha); break;
  case FaceOrderPrevAlpha: AlphaWalk(map, -1, selected, alpha); break;
  default:
    for (int32_t j = 0; j < n; ++j) map[size_t(j)] = j;
  }
  return map;
}

int32_t CIMoveFaces::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  int32_t n = level->NFaces();
  Selection &current = *level->GetSelection();
  std::vector<uint8_t> selected(static_cast<size_t>(n)), alpha(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f)
  {
    selected[size_t(f)] = current.FaceSelected(f) ? 1 : 0;
    alpha[size_t(f)] = IsAlphaFace(level->Face(f)) ? 1 : 0;
  }
  std::vector<int32_t> map = FaceOrderMap(_mode, selected, alpha);
  ReorderFaces(*level, map.data());
  // The current selection holds the moved faces, as flags of 1.
  current.ValidateFaces();
  for (int32_t i = 0; i < n; ++i) current.SetFaceFlagRaw(i, selected[size_t(map[size_t(i)])]);
  return 0;
}

void CIMoveFaces::Save(std::ostream &out) const { ModelIo::PutU32(out, uint32_t(_mode)); }

CICommand *CIMoveFaces::CreateFromStream(std::istream &in)
{
  uint32_t mode;
  if (!ModelIo::GetU32(in, mode)) return nullptr;
  return new CIMoveFaces(int32_t(mode));
}
