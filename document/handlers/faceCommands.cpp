// Faces, polygons, points and primitives from the view's tools.
#include "document/handlers/faceCommands.hpp"

#include "document/commands/commandStream.hpp"
#include "geometry/polygon/polygonBuild.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace
{
bool PointsExist(const ObjectData &level, const int32_t *points, int32_t n)
{
  // Only the first n entries are looked at, so a triangle passes whatever its unused fourth index
  // holds. An empty list passes too.
  for (int32_t i = 0; i < n; ++i)
    if (points[i] < 0 || points[i] >= level.NPoints()) return false;
  return true;
}

bool GetI32(std::istream &in, int32_t &v)
{
  uint32_t u;
  if (!ModelIo::GetU32(in, u)) return false;
  // Indices are stored as unsigned words, so 0xFFFFFFFF comes back as -1. Such values are let
  // through here and refused by PointsExist when the command runs.
  v = int32_t(u);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------------------

CINewFace::CINewFace(int32_t count, int32_t a, int32_t b, int32_t c, int32_t d) : _points{a, b, c, d}, _count(count)
{
}

int32_t CINewFace::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  // The count is tested before PointsExist because it bounds the read from the array of four
  // indices. All checks come before NewFace, so a refused command leaves the level untouched.
  if (!level || (_count != 3 && _count != 4) || !PointsExist(*level, _points, _count)) return 1;
  int32_t index = level->NewFace();
  FaceT face(level, index);
  face.SetTexture(RString(""));
  face.SetN(_count);
  for (int32_t i = 0; i < _count; ++i)
  {
    face.SetPoint(i, _points[i]);
    face.SetNormal(i, 0);
    face.SetUV(i, 0, 0);
  }
  Selection &sel = *level->GetSelection();
  // Validate runs after NewFace and before the flag is set, so that the selection covers the new
  // face's index.
  sel.Validate();
  sel.SetFaceFlag(index, 1);
  return 0;
}

void CINewFace::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_count));
  // All four indices are written even for a triangle, which keeps the record at a fixed 20 bytes.
  for (int32_t point : _points) ModelIo::PutU32(out, uint32_t(point));
}

CICommand *CINewFace::CreateFromStream(std::istream &in)
{
  int32_t count, p[4];
  if (!GetI32(in, count)) return nullptr;
  for (int32_t &point : p)
    if (!GetI32(in, point)) return nullptr;
  // The count is judged after the whole record is read, so a refused count leaves the stream
  // behind the record, not inside it.
  if (count != 3 && count != 4) return nullptr;
  return new CINewFace(count, p[0], p[1], p[2], p[3]);
}

// ---------------------------------------------------------------------------------------

CINewPolygon::CINewPolygon(int32_t count, const int32_t *points) : _points(points, points + std::max(count, 0)) {}

int32_t CINewPolygon::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  int32_t n = int32_t(_points.size());
  // One missing point fails the whole polygon before any face is built.
  if (!level || !PointsExist(*level, _points.data(), n)) return 1;
  BuildPolygon(*level, n, _points.data(), nullptr, nullptr, nullptr);
  return 0;
}

void CINewPolygon::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_points.size()));
  for (int32_t point : _points) ModelIo::PutU32(out, uint32_t(point));
}

CICommand *CINewPolygon::CreateFromStream(std::istream &in)
{
  int32_t count;
  // Each index takes 4 bytes, so with 10 bytes left a count of 3 is refused. Dividing the bytes,
  // not multiplying the count, keeps a huge count from overflowing.
  if (!GetI32(in, count) || count <= 0 || count > StreamBytesLeft(in) / 4) return nullptr;
  // A stream that cannot tell its length is read index by index: the count never sizes
  // more than what arrived.
  std::vector<int32_t> points;
  points.reserve(size_t(std::min(count, 4096)));
  for (int32_t i = 0; i < count; ++i)
  {
    int32_t point;
    if (!GetI32(in, point)) return nullptr;
    points.push_back(point);
  }
  return new CINewPolygon(count, points.data());
}

// ---------------------------------------------------------------------------------------

CIInsertPoint::CIInsertPoint(float x, float y, float z, float w) : _point{x, y, z, w} {}

int32_t CIInsertPoint::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  Vector3P at(_point[0], _point[1], _point[2]);
  int32_t index = level->ReservePoints(1);
  level->Point(index).SetPosition(at);
  Selection &sel = *level->GetSelection();
  sel.Validate();
  sel.SetPointWeight(index, 255);
  // Each phase holds its own position for every point, so setting the level's point alone would
  // leave the new one without its place in the animations. Validate comes before the write so that
  // the phase has an entry at the index.
  for (int32_t i = 0; i < level->NAnimations(); ++i)
  {
    AnimationPhase &phase = *level->GetAnimation(i);
    phase.Validate();
    phase[index] = at;
  }
  return 0;
}

void CIInsertPoint::Save(std::ostream &out) const
{
  for (float v : _point) ModelIo::PutF32(out, v);
}

CICommand *CIInsertPoint::CreateFromStream(std::istream &in)
{
  float p[4];
  for (float &v : p)
    if (!ModelIo::GetF32(in, v)) return nullptr;
  return new CIInsertPoint(p[0], p[1], p[2], p[3]);
}

