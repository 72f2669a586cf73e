// The model file: "MLOD" stacks of levels written and read, the older "NLOD" form read
// with its mass moved to the geometry level, and binarized "ODOL" files read as a box.
#include "base/Common/progressBar.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/rString.hpp"
#include "model/binaryStream.hpp"
#include "model/byteStream.hpp"
#include "model/levelFile.hpp"
#include "model/lodObject.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <fstream>
#include <memory>

using namespace ModelIo;

namespace
{
constexpr uint32_t MlodVersion = 0x101;
constexpr int32_t OdolInfoSize = 149;

bool IsGeometry(float resolution) { return resolution == LODObject::GeometryResolution || resolution == -LODObject::GeometryResolution; }

// The old form kept the model's mass in level 0; the geometry level is to carry it.
void MoveMassToGeometry(LODObject &stack, int32_t geometryIndex)
{
  ObjectData &first = *stack.Level(0);
  ObjectData &geometry = *stack.Level(geometryIndex);
  geometry.Mass().Validate(geometry.NPoints());
  first.Mass().Validate();
  const int32_t nFirst = std::min(first.NPoints(), first.Mass().Size());
  bool anyMass = false;
  for (int32_t j = 0; j < nFirst; ++j) anyMass = anyMass || first.Mass()[j] > 0;
  if (!anyMass) return;

  const int32_t nGeometry = geometry.NPoints();
  for (int32_t k = 0; k < nGeometry; ++k) geometry.Mass()[k] = 0;
  for (int32_t j = 0; j < nFirst; ++j)
  {
    const Vector3P p = first.Point(j).Position();
    const float m = first.Mass()[j];
    int32_t close = -1;
    float inverseSum = 0;
    for (int32_t k = 0; k < nGeometry && close < 0; ++k)
    {
      const Vector3P d = geometry.Point(k).Position() - p;
      float distance2 = d.x * d.x + d.y * d.y + d.z * d.z;
      if (distance2 <= 0.001f)
        close = k;
      else
        inverseSum += 1 / distance2;
    }
    if (close >= 0)
      geometry.Mass()[close] += m;
    else
      for (int32_t k = 0; k < nGeometry; ++k)
      {
        const Vector3P d = geometry.Point(k).Position() - p;
        float distance2 = d.x * d.x + d.y * d.y + d.z * d.z;
        geometry.Mass()[k] += m * (1 / distance2) / inverseSum;
      }
    first.Mass()[j] = 0;
  }
  // The mass now lives in the geometry level alone: the other levels no longer write it.
  first.SetMassFromFile(false);
  for (int32_t i = 1; i < stack.NLevels(); ++i)
  {
    if (i == geometryIndex) continue;
    PointAttrib<float> &mass = stack.Level(i)->Mass();
    mass.Validate();
    for (float &value : mass.Values()) value = 0;
    stack.Level(i)->SetMassFromFile(false);
  }
}
} // namespace

int32_t LODObject::SaveData(std::ostream &out, bool p3dm, const LODObject &stack, bool forViewer)
{
  ByteWriter writer(out);
  writer.Write("MLOD", 4);
  writer.U32(MlodVersion);
  writer.U32(uint32_t(stack._count));
  for (int32_t i = 0; i < stack._count; ++i)
  {
    float resolution = stack._resolutions[i];
    if (stack._levels[i]->SaveBinary(writer, p3dm, forViewer, IsGeometry(resolution)) != 0) return -1;
    writer.F32(resolution);
  }
  return writer.Flush() ? 0 : -1;
}

bool LODObject::IsBinarizedPlaceholder() const
{
  const ObjectData *active = Active();
  const char *binarized = active ? active->GetNamedProp("-binarized") : nullptr;
  return binarized && CompareNoCaseAscii(binarized, "1") == 0;
}

int32_t LODObject::Save(const char *path, const LODObject &stack, bool p3dm, SaveCallback callback)
{
  // The box that stands in for a binarized model must never replace the model's file.
  if (stack.IsBinarizedPlaceholder()) return -1;

  std::ofstream out(Platform::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!out) return -1;
  if (SaveData(out, p3dm, stack, false) != 0) return -1;
  if (callback && !callback(out, nullptr)) return -1;
  // What is still buffered reaches the disk only when the file is closed: a full disk
  // shows here, and the caller then keeps its backup.
  out.close();
  return out.fail() ? -1 : 0;
}

int32_t LODObject::Load(LODObject &stack, const char *path, LoadCallback callback)
{
  std::ifstream in(Platform::NativePath(path), std::ios::binary);
  if (!in)
  {
    stack.Reset();
    return -1;
  }
  return LoadData(in, stack, callback);
}

int32_t LODObject::LoadData(std::istream &stream, LODObject &stack, LoadCallback callback)
{
  stack.LODObjectEmpty();
  ByteReader in(stream);
  uint32_t version = 0, count = 0;
  bool header = in.Need(4);
  char signature[4] = {};
  if (header)
  {
    std::memcpy(signature, in.Data(), 4);
    in.Advance(4);
  }
  if (header && std::memcmp(signature, "ODOL", 4) == 0)
  {
    in.Finish();
    return ImportBinarized(stream, stack);
  }
  if (header && std::memcmp(signature, "NLOD", 4) == 0)
    header = in.U32(count);
  else if (header && std::memcmp(signature, "MLOD", 4) == 0)
  {
    header = in.U32(version) && in.U32(count);
    if (version == 9999) version = 1;
  }
  else
    header = false;
  if (!header)
  {
    stack.Reset();
    return -1;
  }

  bool partial = false;
  ProgressBar<int> progress(int32_t(std::min<uint32_t>(count, 0x7FFFFFFF)));
  FaceNameCache names;
  uint32_t read = 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    progress.AdvanceNext(1);
    auto level = std::make_unique<ObjectData>();
    uint64_t start = in.Tell();
    if (level->LoadBinary(in, names) < 0)
    {
      if (i == 0)
      {
        stack.Reset();
        return -1;
      }
      // The levels before stay; a caller's data is looked for where this level began.
      in.Seek(start);
      stream.clear();
      break;
    }
    float resolution = 0;
    if (!in.F32(resolution)) resolution = 0, partial = true;
    ++read;
    if (stack.InsertLevel(level.get(), resolution) >= 0)
      level.release();
    else
      partial = true;
    if (!in.Ok() || in.Peek() < 0) break;
  }
  in.Finish();
  if (read < count) partial = true;
  // A stack in use has a level: a file that counts none is damaged.
  if (stack.NLevels() == 0)
  {
    stack.Reset();
    return -1;
  }
  if (callback && !callback(stream, nullptr)) return -1;

  if (version == 0)
  {
    int32_t geometry = stack.FindLevelExact(GeometryResolution);
    if (geometry > 0) MoveMassToGeometry(stack, geometry);
  }
  stack.ClearDirty();
  if (!partial) return 0;
  stack.SetDirty();
  return 1;
}

int32_t LODObject::ImportBinarized(std::istream &in, LODObject &stack)
{
  uint32_t version = 0, count = 0;
  GetU32(in, version);
  GetU32(in, count);
  // Only 32 levels are ever kept; the other resolutions are passed over.
  float resolutions[MaxLevels];
  int32_t kept = 0;
  for (; kept < int32_t(std::min<uint32_t>(count, MaxLevels)); ++kept)
    if (!GetF32(in, resolutions[kept])) break;
  if (count > uint32_t(kept) && in) Skip(in, uint64_t(count - uint32_t(kept)) * 4);
  if (kept == 0)
  {
    stack.Reset();
    return -1;
  }
  // An information block cut short by the end of the file reads as zeros. Cut there or
  // among the resolutions, or naming more resolutions than a stack holds, the file is
  // read in part: the box stands for the levels kept, and the answer says so, by the
  // rule a model of level bodies follows.
  char info[OdolInfoSize] = {};
  in.read(info, OdolInfoSize);
  const bool partial = in.gcount() != OdolInfoSize || count > uint32_t(kept);

  ObjectData box;
  Vector3P min(LoadF32(info + 48), LoadF32(info + 52), LoadF32(info + 56));
  Vector3P max(LoadF32(info + 60), LoadF32(info + 64), LoadF32(info + 68));
  Vector3P offset(LoadF32(info + 72), LoadF32(info + 76), LoadF32(info + 80));
  for (int32_t k = 0; k < 8; ++k)
  {
    Vector3P corner(k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z);
    box.Point(box.ReservePoints(1)) = PointRecord(corner + offset);
  }
  static const int32_t quads[6][4] = {{0, 1, 3, 2}, {0, 2, 6, 4}, {3, 1, 5, 7}, {7, 5, 4, 6}, {1, 0, 4, 5}, {2, 3, 7, 6}};
  for (const auto &quad : quads)
  {
    FaceRecord &face = box.Face(box.NewFace());
    face.n = 4;
    for (int32_t j = 0; j < 4; ++j) face.vs[j].point = quad[j];
  }
  Selection all(&box);
  all.SelectAll();
  box.SaveNamedSel("Binarized model, cannot import - loaded fake for some calculations", &all);
  static const char *const flags[5] = {"autocenter", "-lockAutoCenter", "-canOcclude", "-canBeOccluded", "-allowAnimation"};
  for (int32_t i = 0; i < 5; ++i) box.SetNamedProp(flags[i], info[144 + i] ? "1" : "0");
  box.SetNamedProp("-spehere", Format("%g", double(LoadF32(info + 4))));
  box.SetNamedProp("-viewDensity", Format("%g", double(LoadF32(info + 44))));
  box.SetNamedProp("-binarized", "1");
  box.RecalcNormals();
  for (int32_t i = 0; i < kept; ++i) stack.AddLevel(box, resolutions[i]);
  if (!partial) return 0;
  stack.SetDirty();
  return 1;
}
