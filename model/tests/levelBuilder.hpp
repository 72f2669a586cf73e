#pragma once

#include "model/faceT.hpp"

#include <initializer_list>

// Small helpers that build test levels point by point and face by face.
inline int32_t AddPoint(ObjectData &level, float x, float y, float z, uint32_t flags = 0)
{
  int32_t i = level.ReservePoints(1);
  level.Point(i) = PointRecord(Vector3P(x, y, z), flags);
  return i;
}

inline int32_t AddFace(ObjectData &level, std::initializer_list<int32_t> points, uint32_t flags = 0)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) face.vs[k++].point = p;
  face.flags = flags;
  return f;
}

// The corners of the unit square in the plane z = 0, counter-clockwise from the origin.
inline void AddUnitSquare(ObjectData &level)
{
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 0, 1, 0);
}

// A unit cube of eight points and six outward quads.
inline void MakeCube(ObjectData &level)
{
  for (int32_t i = 0; i < 8; ++i) AddPoint(level, float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
  AddFace(level, {0, 2, 3, 1}); // z = 0, facing -z
  AddFace(level, {4, 5, 7, 6}); // z = 1
  AddFace(level, {0, 1, 5, 4}); // y = 0
  AddFace(level, {2, 6, 7, 3}); // y = 1
  AddFace(level, {0, 4, 6, 2}); // x = 0
  AddFace(level, {1, 3, 7, 5}); // x = 1
}
