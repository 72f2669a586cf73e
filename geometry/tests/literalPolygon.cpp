// The plain ear clipping: each step walks every free point and tests every position.
#include "geometry/tests/literalPolygon.hpp"

#include "geometry/polygon/polygonBuild.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <vector>

using namespace PolygonMath;

namespace Literal
{
namespace
{
// Slots are positions in the polygon's outline, not point indices: slot s takes points[s] and the
// pair uv[2 * s], uv[2 * s + 1]. A null uv, texture or material leaves that part of the new face
// unset.
void AddFace(ObjectData &level, std::initializer_list<int32_t> slots, const int32_t *points, const float *uv,
             const char *texture, const char *material)
{
  FaceT face;
  face.AttachNew(&level);
  face.SetN(int32_t(slots.size()));
  int32_t k = 0;
  for (int32_t s : slots) face.SetPoint(k++, points[s]);
  if (uv)
    for (k = int32_t(slots.size()) - 1; k >= 0; --k)
    {
      int32_t s = slots.begin()[k];
      face.SetUV(k, uv[2 * s], uv[2 * s + 1]);
    }
  if (texture) face.SetTexture(RString(texture));
  if (material) face.SetMaterial(RString(material));
  level.GetSelection()->SetFaceFlag(face.GetIndex(), 1);
}
} // namespace

bool BuildPolygon(ObjectData &level, int32_t n, const int32_t *points, const float *uv, const char *texture,
                  const char *material)
{
  // Three corners or fewer need no clipping and become one face in the given order.
  if (n < 4)
  {
    FaceT face;
    face.AttachNew(&level);
    face.SetN(n);
    for (int32_t k = 0; k < n; ++k) face.SetPoint(k, points[k]);
    if (uv)
      for (int32_t k = 0; k < n; ++k) face.SetUV(k, uv[2 * k], uv[2 * k + 1]);
    if (texture) face.SetTexture(RString(texture));
    if (material) face.SetMaterial(RString(material));
    level.GetSelection()->SetFaceFlag(face.GetIndex(), 1);
    return true;
  }
  std::vector<Vector3P> pos;
  for (int32_t k = 0; k < n; ++k) pos.push_back(level.Point(points[k]).Position());
  // The search for a usable corner goes once round, starting at the last: for n = 5 it tries 4, 0,
  // 1, 2, 3. Corner n - 2 ends it and is taken even if badly formed.
  int32_t before = n - 2, corner = n - 1, after = 0;
  for (;;)
  {
    if (IsWellFormedCorner(pos[before], pos[corner], pos[after]) || corner == n - 2) break;
    before = corner, corner = after, after = (after + 1) % n;
  }
  // A reflex corner gives a normal pointing the wrong way. The turns summed round the whole
  // outline reveal this by a negative total, and the normal is flipped.
  Vector3P normal = (pos[after] - pos[corner]).CrossProduct(pos[before] - pos[corner]);
  normal.Normalize();
  float sum = 0;
  for (int32_t k = 0; k < n; ++k) sum += SignedTurnAngle(pos[(k + n - 1) % n], pos[k], pos[(k + 1) % n], normal);
  if (sum < 0) normal = normal * -1;

  std::vector<char> cut(static_cast<size_t>(n), 0);
  // Loops forever if every slot is cut; the clipping leaves two slots free, so that does not
  // arise.
  auto nextFree = [&](int32_t i) {
    do
      i = (i + 1) % n;
    while (cut[i]);
    return i;
  };
  // Each step cuts one corner, so n corners give n - 2 triangles: five corners take three steps.
  for (int32_t remaining = n - 2; remaining > 0; --remaining)
  {
    int32_t o = 0;
    while (cut[o]) ++o;
    int32_t p = nextFree(o), q = nextFree(p);
    // The first three free slots are the fallback, used when no candidate passes, so every step
    // still emits a face and ends.
    int32_t ea = o, eb = p, ec = q;
    float best = 3.1415927f;
    int32_t a = o, b = p, c = q;
    for (;;)
    {
      float t = std::max({SignedTurnAngle(pos[a], pos[b], pos[c], normal), SignedTurnAngle(pos[b], pos[c], pos[a], normal),
                          SignedTurnAngle(pos[c], pos[a], pos[b], normal)});
      // The candidate with the smallest largest angle wins; the strict comparison keeps the
      // earliest on a tie, which decides the faces a matching form must produce.
      if (t > 0 && t < best && !IsPointInTriangle(pos[a], pos[b], pos[c], pos.data(), n))
      {
        best = t;
        ea = a, eb = b, ec = c;
      }
      // The walk began with p in the middle, so having o there means that each free corner has
      // been tried once.
      if (b == o) break;
      a = b, b = c, c = nextFree(c);
    }
    AddFace(level, {ea, eb, ec}, points, uv, texture, material);
    cut[eb] = 1;
  }
  return true;
}
} // namespace Literal
