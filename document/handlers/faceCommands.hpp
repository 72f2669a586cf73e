// The commands the view makes from its drawing tools and point commands: a face of three
// or four existing points (CINewFace), a polygon of any number of points triangulated by
// the mesh code (CINewPolygon) and a new point (CIInsertPoint); the primitive is the
// tools' (CICreatePrim, tools/shape/). All are recordable; their records
// come from outside files, so the loaders check counts and Execute checks every point
// index against the active level and fails rather than make a face on a missing point.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class ObjectData;

// A face on existing points of the active level, added to the current selection; its
// texture is empty, its normals index 0 and its texture coordinates (0, 0). A fourth
// index that a triangle does not use is kept all the same. 1 when there is no active
// level, the count is not 3 or 4 or an index names no point.
class CINewFace : public CICommand
{
public:
  static constexpr int32_t TypeId = 7;

  CINewFace(int32_t count, int32_t a, int32_t b, int32_t c, int32_t d = 0);

  int32_t Execute(LODObject *model) override;
  // The count, then the four indices (32-bit each).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Null for a count other than 3 or 4.
  static CICommand *CreateFromStream(std::istream &in);

  int32_t GetCount() const { return _count; }
  int32_t GetPoint(int32_t i) const { return _points[i]; }

private:
  int32_t _points[4];
  int32_t _count;
};

// The polygon builder's faces (BuildPolygon) on the point indices, in outline order. 1
// when there is no active level or an index names no point.
class CINewPolygon : public CICommand
{
public:
  static constexpr int32_t TypeId = 42;

  CINewPolygon(int32_t count, const int32_t *points);

  int32_t Execute(LODObject *model) override;
  // The count, then the indices (32-bit each).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Null for a count of 0 or one the remaining bytes cannot hold.
  static CICommand *CreateFromStream(std::istream &in);

  const std::vector<int32_t> &GetPoints() const { return _points; }

private:
  std::vector<int32_t> _points;
};

// A new point at (x, y, z), fully selected, at the same place in every animation phase
// of the active level; w is recorded and otherwise unused. 1 without an active level.
class CIInsertPoint : public CICommand
{
public:
  static constexpr int32_t TypeId = 14;

  CIInsertPoint(float x, float y, float z, float w = 1);

  int32_t Execute(LODObject *model) override;
  // x, y, z, w (32-bit floats).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const float *GetPoint() const { return _point; }

private:
  float _point[4];
};
