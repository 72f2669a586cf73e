// Alpha faces sorted by the plane-side relation, with a table of the moves made for the
// slot being filled.
#include "geometry/order/alphaSort.hpp"

#include "base/Common/pathname.hpp"
#include "base/Common/progressBar.hpp"
#include "base/Strings/asciiCase.hpp"
#include "model/faceReorder.hpp"
#include "geometry/topology/meshEdges.hpp"

#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

bool ObjIsFaceAlphaDefault::IsFaceAlpha(const FaceT &face) const
{
  RString texture = face.GetTexture();
  const char *path = texture.Data();
  const char *name = Pathname::GetNameFromPath(path);
  const char *extension = Pathname::GetExtensionFromPath(path);
  if (CompareNoCaseAscii(extension, ".paa") == 0) return true;
  size_t stem = size_t(extension - name);
  if (stem < 4) return false;
  const char *suffix = extension - 3;
  return suffix[0] == '_' && ToLowerAscii(suffix[1]) == 'c' && ToLowerAscii(suffix[2]) == 'a';
}

namespace
{
enum Side
{
  Front,
  Back,
  Across,
  On
};

// One alpha face as the relation reads it: its plane and its corners.
struct AlphaFace
{
  Vector3P normal;
  float d = 0;
  int32_t n = 0;
  Vector3P corners[4];

  // Where this face lies relative to the plane of other.
  Side SideOf(const AlphaFace &other) const
  {
    bool front = false, back = false;
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t side = PointPlaneSide(corners[k], other.normal, other.d);
      front |= side > 0, back |= side < 0;
    }
    if (front && back) return Across;
    if (front) return Front;
    return back ? Back : On;
  }
};

bool GivesWay(const AlphaFace &x, const AlphaFace &y)
{
  Side xy = x.SideOf(y), yx = y.SideOf(x);
  if (xy == Back) return yx != Back;
  return (xy == Across || xy == On) && yx == Front;
}
} // namespace

void SortAlphaFaces(ObjectData &level, const IObjIsFaceAlpha &test, const Selection *faces)
{
  std::vector<int32_t> slots;
  std::vector<AlphaFace> alpha;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (faces && !faces->FaceSelected(f)) continue;
    FaceT face(&level, f);
    if (!test.IsFaceAlpha(face)) continue;
    slots.push_back(f);
    AlphaFace a;
    face.CalculateRawNormal(a.normal);
    a.n = MeshEdges::VertexCount(face.Rec());
    for (int32_t k = 0; k < a.n; ++k) a.corners[k] = face.Position(k);
    a.d = a.n > 0 ? -a.normal.Dot(a.corners[0]) : 0;
    alpha.push_back(a);
  }
  int32_t n = int32_t(slots.size());
  // Positions in the order list hold indices into alpha.
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  CEdges moves(n);
  ProgressBar<int64_t> progress(int64_t(n) * (n + 1) / 2);

  for (int32_t i = 0; i < n && !progress.IsStopRequested(); ++i)
  {
    moves.Clear();
    progress.AdvanceNext(n - i);
    int32_t c = i;
    bool changed = true, stopped = false;
    while (changed)
    {
      if (progress.IsStopRequested())
      {
        stopped = true;
        break;
      }
      changed = false;
      for (int32_t j = i; j < n; ++j)
      {
        if (j == c || !GivesWay(alpha[order[c]], alpha[order[j]])) continue;
        if (!moves.IsEdge(j, c))
        {
          moves.SetEdge(c, j);
          c = j;
          changed = true;
        }
        else if (c < j)
        {
          std::swap(order[c], order[j]);
          moves.RemoveEdge(c, j);
          moves.SetEdge(j, c);
        }
      }
    }
    if (stopped) break;
    std::swap(order[i], order[c]);
  }

  std::vector<int32_t> from(static_cast<size_t>(level.NFaces()));
  std::iota(from.begin(), from.end(), 0);
  for (int32_t k = 0; k < n; ++k) from[slots[k]] = slots[order[k]];
  // The faces move with their flags in every selection, named ones included: flags left
  // with the slots would name other faces than the user chose, corrupting the named
  // selections a model keeps.
  ReorderFaces(level, from.data());
}
