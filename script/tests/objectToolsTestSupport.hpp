#pragma once
// Levels and part files for the object-tool tests: faces added corner by corner with
// their texture and material, boxes, proxies at a matrix, and part models written with
// the model writer into a temporary root.

#include "base/tests/support/testFiles.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>

// A face over new points at the corners; its index.
inline int32_t AddFace(ObjectData &level, std::initializer_list<Vector3P> corners, const char *texture = "",
                       const char *material = "")
{
  int32_t first = level.ReservePoints(int32_t(corners.size()));
  int32_t k = 0;
  for (const Vector3P &corner : corners) level.Point(first + k++).SetPosition(corner);
  int32_t f = level.ReserveFaces(1);
  FaceRecord &face = level.Face(f);
  face.n = int32_t(corners.size());
  for (k = 0; k < face.n; ++k) face.vs[k].point = first + k;
  face.texture.SetBanked(RString(texture));
  face.material.SetBanked(RString(material));
  return f;
}

// A unit quad in the plane y = height over [x, x + size] x [z, z + size].
inline int32_t AddQuad(ObjectData &level, float x, float z, float size = 1, float height = 0, const char *texture = "",
                       const char *material = "")
{
  return AddFace(level, {{x, height, z}, {x + size, height, z}, {x + size, height, z + size}, {x, height, z + size}},
                 texture, material);
}

// A proxy to the path placed at the matrix, as the editor stores one; its selection name.
inline std::string AddProxy(ObjectData &level, const char *path, const Matrix4P &placement)
{
  EXPECT_TRUE(level.CreateProxyFromMatrix(placement, path));
  for (int32_t slot = ObjectData::MaxNamedSel - 1; slot >= 0; --slot)
  {
    // The newest selection of a proxy of the path: the one that flags the last face.
    const NamedSelection *named = level.GetNamedSelConst(slot);
    if (named && named->FaceSelected(level.NFaces() - 1)) return named->Name();
  }
  return {};
}

// A model of points on a lattice of the step over [0, size]^3, shifted down by sink.
inline LODObject LatticeModel(float size, float step = 0.4f, float sink = 0)
{
  LODObject model(1);
  ObjectData &level = *model.Level(0);
  for (float x = 0; x <= size + 1e-4f; x += step)
    for (float y = 0; y <= size + 1e-4f; y += step)
      for (float z = 0; z <= size + 1e-4f; z += step) level.NewPoint()->SetPosition(Vector3P(x, y - sink, z));
  return model;
}

inline Matrix4P Translation(float x, float y, float z) { return Matrix4P(MTranslation, Vector3P(x, y, z)); }

// A matrix turned about the up axis by the angle (radians) and placed at the position.
inline Matrix4P TurnedAt(float angle, float x, float y, float z)
{
  Matrix4P m;
  m.SetRotationY(angle);
  m.SetPosition(Vector3P(x, y, z));
  return m;
}

// A folder of the running test below the temporary folder, emptied first; ends with '/'.
inline std::string FreshFolder(const char *name)
{
  std::string folder = TestFolder(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder + "/";
}

// Writes the stack as a model file.
inline void WriteModel(const std::string &path, const LODObject &stack)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_EQ(LODObject::Save(path.c_str(), stack, true), 0) << path;
}

inline bool SamePosition(const Vector3P &a, const Vector3P &b, float tolerance = 1e-4f)
{
  return (a - b).SquareSize() <= tolerance * tolerance;
}

// Every element of the two matrices alike within the tolerance.
inline bool SameMatrix(const Matrix4P &a, const Matrix4P &b, float tolerance = 1e-4f)
{
  for (int i = 0; i < 12; ++i)
    if (std::fabs(a.Element(i) - b.Element(i)) > tolerance) return false;
  return true;
}

// Makes a file read-only (on Windows its read-only attribute) or writable again.
inline void SetReadOnly(const std::string &path, bool readOnly)
{
  ASSERT_TRUE(Platform::SetReadOnlyAt(path.c_str(), readOnly)) << path;
}
