// The transform frame from faces, from a proxy and from a stored local axis.
#include "document/doc/transformFrame.hpp"

#include "document/handlers/localAxisCommand.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <cmath>

namespace
{
// Below this mean axis length the frame has no scale worth keeping.
constexpr float SmallestScale = 0.00001f;
// Faces whose normals agree this well with the main direction join it; faces turned
// further away than the opposite limit are ignored.
constexpr float SameDirection = 0.7f;
constexpr float Opposite = -0.95f;
// A main direction this close to the world Y axis takes the Z axis as its side.
constexpr float NearlyParallel = 0.95f;

Vector3P Row(const float frame[4][4], int32_t row) { return Vector3P(frame[row][0], frame[row][1], frame[row][2]); }

void SetAxis(float frame[4][4], int32_t row, const Vector3P &axis)
{
  frame[row][0] = axis.x, frame[row][1] = axis.y, frame[row][2] = axis.z, frame[row][3] = 0;
}

void PlaceByFace(float frame[4][4], const ObjectData &level, int32_t face)
{
  Matrix4P placement;
  FaceT(const_cast<ObjectData *>(&level), face).GetProxyTransform(placement, false);
  PlacementToFrame(placement, frame);
}
} // namespace

bool DirectionFromFaces(float frame[4][4], const ObjectData &level)
{
  float scale = (Row(frame, 0).Size() + Row(frame, 1).Size() + Row(frame, 2).Size()) / 3;
  if (!(scale >= SmallestScale)) scale = 1;
  const Selection &sel = *level.GetSelection();
  Vector3P main(0, 0, 0), side(0, 0, 0);
  bool found = false, sideFound = false;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    Vector3P normal;
    FaceT(const_cast<ObjectData *>(&level), f).CalculateRawNormal(normal);
    if (!found)
    {
      main = normal;
      found = true;
      continue;
    }
    float c = main.CosAngle(normal);
    if (c >= SameDirection)
      main += normal;
    else if (c > Opposite)
    {
      side += normal;
      sideFound = true;
    }
  }
  if (!found) return false;
  if (!sideFound)
  {
    side = Vector3P(0, 1, 0);
    float c = main.CosAngle(side);
    if (c > NearlyParallel || c < -NearlyParallel) side = Vector3P(0, 0, 1);
  }
  Vector3P x = main.CrossProduct(side).Normalized();
  Vector3P y = x.CrossProduct(main).Normalized();
  Vector3P z = y.CrossProduct(x);
  SetAxis(frame, 0, x * scale);
  SetAxis(frame, 1, y * scale);
  SetAxis(frame, 2, z * scale);
  return true;
}

bool FrameFromProxy(float frame[4][4], const ObjectData &level)
{
  int32_t face = level.FirstSelectedFace(level.GetSelection());
  if (face < 0) return false;
  PlaceByFace(frame, level, face);
  return true;
}

bool ReadBackLocalAxis(float frame[4][4], const ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    if (sel.FaceSelected(f) || (face.flags & LocalAxisFaceFlags) != LocalAxisFaceFlags) continue;
    bool allSelected = true;
    for (int32_t k = 0; k < face.n && allSelected; ++k) allSelected = sel.PointSelected(face.vs[k].point);
    if (!allSelected) continue;
    PlaceByFace(frame, level, f);
    return true;
  }
  return false;
}
