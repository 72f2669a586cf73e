// Normals locked at a direction.
#include "tools/mapping/normalDirection.hpp"

#include "tools/toolGeometry.hpp"

#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <unordered_set>

namespace
{
// a / |a|; false when a has no finite length.
bool Normalised(const Vector3P &a, Vector3P &out)
{
  float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  // The negated test refuses a length that is not a number as well as zero; out is left unwritten
  // on failure.
  if (!(length > 0) || !std::isfinite(length)) return false;
  out = Vector3P(a.x / length, a.y / length, a.z / length);
  return true;
}
} // namespace

NormalDirectionValues &LastNormalDirectionValues()
{
  static NormalDirectionValues values;
  return values;
}

std::vector<NormalDirectionFace> NormalDirectionFaces(const ObjectData &level)
{
  std::vector<NormalDirectionFace> list;
  std::unordered_set<std::string> seen;
  const Selection &sel = *level.GetSelection();
  G3dMatrix frame;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    // FaceT takes a non-const level; this loop only reads through it.
    FaceT face(const_cast<ObjectData *>(&level), f);
    bool touched = false;
    for (int32_t i = 0; i < face.N() && !touched; ++i) touched = sel.PointSelected(face.GetPoint(i));
    if (!touched || !FaceFrame(face, frame)) continue;
    Vector3P normal;
    face.CalculateNormal(normal);
    char text[64];
    std::snprintf(text, sizeof text, "%+.2f %+.2f %+.2f", double(-normal.x), double(-normal.y), double(-normal.z));
    // Faces whose normals agree to two decimals share one item, which keeps the lowest face index.
    if (seen.insert(text).second) list.push_back({text, f});
  }
  return list;
}

bool LockDirection(const ObjectData &level, const NormalDirectionValues &values, Vector3P &out)
{
  Vector3P d(values.x, values.y, values.z);
  if (values.relative && values.face >= 0)
  {
    // The remembered values outlast a change of level, so the face index may lie past the end of
    // this one.
    if (values.face >= level.NFaces()) return false;
    G3dMatrix m;
    if (!FaceFrame(FaceT(const_cast<ObjectData *>(&level), values.face), m)) return false;
    // Only the three axis rows are used, since a direction must not pick up the frame's position:
    // (0, 0, 1) becomes the third row.
    d = Vector3P(values.x * m.m[0] + values.y * m.m[4] + values.z * m.m[8],
                 values.x * m.m[1] + values.y * m.m[5] + values.z * m.m[9],
                 values.x * m.m[2] + values.y * m.m[6] + values.z * m.m[10]);
  }
  return Normalised(d, out);
}

void LockNormals(ObjectData &level, const Vector3P &d)
{
  const Selection &sel = *level.GetSelection();
  // Maps each point to its new normal, with -1 for points that are not selected.
  std::vector<int32_t> normalOf(size_t(level.NPoints()), -1);
  for (int32_t p = 0; p < level.NPoints(); ++p)
  {
    if (!sel.PointSelected(p)) continue;
    level.Point(p).flags |= PointKeepNormal;
    // Each selected point gets its own normal entry although the direction is the same for all.
    normalOf[size_t(p)] = level.AddNormal(d);
  }
  // Runs over all faces, selected or not, because the lock follows the points.
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t i = 0; i < face.N(); ++i)
    {
      int32_t p = face.GetPoint(i);
      if (uint32_t(p) < normalOf.size() && normalOf[size_t(p)] >= 0) face.SetNormal(i, normalOf[size_t(p)]);
    }
  }
  // Must come last: the flags and the new normal indices have to be in place before the
  // recalculation.
  level.RecalcNormals();
}

void UnlockNormals(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  // The flags are cleared before the recalculation, so that it no longer treats these points as
  // locked.
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (sel.PointSelected(p)) level.Point(p).flags &= ~PointKeepNormal;
  level.RecalcNormals();
}

int32_t CINormalDirection::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  if (_direction) LockNormals(*level, *_direction);
  else UnlockNormals(*level);
  return 0;
}

void CINormalDirection::Save(std::ostream &out) const
{
  // An unlock is saved as this single byte.
  out.put(_direction ? 1 : 0);
  if (!_direction) return;
  ModelIo::PutF32(out, _direction->x);
  ModelIo::PutF32(out, _direction->y);
  ModelIo::PutF32(out, _direction->z);
}

CICommand *CINormalDirection::CreateFromStream(std::istream &in)
{
  char has;
  if (!in.get(has)) return nullptr;
  // Any byte other than 0 announces a direction.
  if (has == 0) return new CINormalDirection(std::nullopt);
  Vector3P d;
  // The short-circuit reads x, y and z in saved order and gives null as soon as one is cut off.
  if (!ModelIo::GetF32(in, d.x) || !ModelIo::GetF32(in, d.y) || !ModelIo::GetF32(in, d.z)) return nullptr;
  return new CINormalDirection(d);
}
