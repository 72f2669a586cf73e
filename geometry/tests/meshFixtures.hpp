// Levels built in code for the topology tests: boxes, prisms, a cylinder, random soups,
// and a comparison of two levels field by field.
#pragma once

#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

namespace MeshFixtures
{
inline int32_t Point(ObjectData &level, float x, float y, float z)
{
  int32_t i = level.ReservePoints(1);
  level.Point(i) = PointRecord(Vector3P(x, y, z));
  return i;
}

inline int32_t Face(ObjectData &level, std::initializer_list<int32_t> points)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) face.vs[k++].point = p;
  return f;
}

// The solids below follow the model's winding: the raw normal of every face (the sum of
// its corner cross products) points into the solid, so a convex solid has every point
// in front of every face.

// An axis-aligned box of eight points and six quads; returns its first point. Point i of
// the box is corner (i & 1, i >> 1 & 1, i >> 2 & 1) of the box. Faces: 0 z = lo, 1 z = hi,
// 2 y = lo, 3 y = hi, 4 x = lo, 5 x = hi.
inline int32_t Box(ObjectData &level, Vector3P lo = {0, 0, 0}, Vector3P size = {1, 1, 1})
{
  int32_t o = level.NPoints();
  for (int32_t i = 0; i < 8; ++i)
    Point(level, lo.x + size.x * float(i & 1), lo.y + size.y * float((i >> 1) & 1), lo.z + size.z * float((i >> 2) & 1));
  Face(level, {o + 0, o + 1, o + 3, o + 2});
  Face(level, {o + 4, o + 6, o + 7, o + 5});
  Face(level, {o + 0, o + 4, o + 5, o + 1});
  Face(level, {o + 2, o + 3, o + 7, o + 6});
  Face(level, {o + 0, o + 2, o + 6, o + 4});
  Face(level, {o + 1, o + 5, o + 7, o + 3});
  return o;
}

// A closed solid over an outline in the plane z = 0, counter-clockwise seen from +z,
// from z = 0 to z = 1: the caps are the given quads over outline indices (counter-
// clockwise), the sides one quad per outline edge. Bottom points come first.
inline void Prism(ObjectData &level, const std::vector<Vector3P> &outline, const std::vector<std::vector<int32_t>> &caps)
{
  int32_t n = int32_t(outline.size()), bottom = level.NPoints(), top = bottom + n;
  for (const Vector3P &p : outline) Point(level, p.x, p.y, 0);
  for (const Vector3P &p : outline) Point(level, p.x, p.y, 1);
  for (const auto &cap : caps)
  {
    int32_t f = Face(level, {}), k = 0, m = int32_t(cap.size());
    FaceRecord &down = level.Face(f);
    down.n = m;
    for (int32_t i = 0; i < m; ++i) down.vs[i].point = bottom + cap[i];
    f = Face(level, {});
    FaceRecord &up = level.Face(f);
    up.n = m;
    for (int32_t i = m - 1; i >= 0; --i) up.vs[k++].point = top + cap[i];
  }
  for (int32_t i = 0; i < n; ++i)
  {
    int32_t j = (i + 1) % n;
    Face(level, {bottom + i, top + i, top + j, bottom + j});
  }
}

// An L-shaped solid: the unit squares (0..2, 0..1) and (0..1, 1..2), one high. Outline
// point 4, at (1, 1), is the inner corner.
inline void LSolid(ObjectData &level)
{
  Prism(level, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
        {{0, 1, 4, 7}, {1, 2, 3, 4}, {7, 4, 5, 6}});
}

// A cylinder of radius 1 and height 1 around the z axis with segments mantle quads
// (faces 0 .. segments - 1), then a fan of triangles around a centre point for the bottom
// and the top cap; the rim edges are sharp.
inline void Cylinder(ObjectData &level, int32_t segments)
{
  int32_t o = level.NPoints();
  for (int32_t z = 0; z < 2; ++z)
    for (int32_t i = 0; i < segments; ++i)
    {
      float a = 6.2831853f * float(i) / float(segments);
      Point(level, std::cos(a), std::sin(a), float(z));
    }
  int32_t bottomCentre = Point(level, 0, 0, 0), topCentre = Point(level, 0, 0, 1);
  auto b = [&](int32_t i) { return o + i % segments; };
  auto t = [&](int32_t i) { return o + segments + i % segments; };
  for (int32_t i = 0; i < segments; ++i) Face(level, {b(i), t(i), t(i + 1), b(i + 1)});
  for (int32_t i = 0; i < segments; ++i) Face(level, {bottomCentre, b(i), b(i + 1)});
  for (int32_t i = 0; i < segments; ++i) Face(level, {topCentre, t(i + 1), t(i)});
  for (int32_t i = 0; i < segments; ++i)
  {
    level.AddSharpEdge(b(i), b(i + 1));
    level.AddSharpEdge(t(i), t(i + 1));
  }
}

// A grid of quads over an n x n sheet, bent into a part of a tube so that its faces
// differ in direction.
inline void Sheet(ObjectData &level, int32_t n, float bend = 1)
{
  int32_t o = level.NPoints();
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x)
    {
      float a = 3.14159265f * bend * float(x) / float(n);
      Point(level, std::cos(a), std::sin(a), float(y) / float(n));
    }
  auto at = [&](int32_t x, int32_t y) { return o + y * (n + 1) + x; };
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) Face(level, {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x + 1, y)});
}

// A random level for the comparisons with the plain algorithms: points on a coarse
// grid (so that coincident, collinear and coplanar points are common), faces of two to
// four of them, and a random selection.
inline void RandomLevel(ObjectData &level, std::mt19937 &random, int32_t points, int32_t faces, int32_t grid = 4)
{
  std::uniform_int_distribution<int32_t> coordinate(0, grid - 1), point(0, points - 1), count(0, 9), coin(0, 1);
  for (int32_t i = 0; i < points; ++i)
    Point(level, float(coordinate(random)), float(coordinate(random)), float(coordinate(random)));
  for (int32_t f = 0; f < faces; ++f)
  {
    int32_t c = count(random);
    int32_t n = c == 0 ? 2 : c < 5 ? 3 : 4;
    int32_t id = Face(level, {});
    FaceRecord &face = level.Face(id);
    face.n = n;
    for (int32_t k = 0; k < n; ++k) face.vs[k].point = point(random);
  }
  Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < points; ++i) sel.SetPointWeight(i, coin(random) ? 255 : 0);
  for (int32_t f = 0; f < faces; ++f) sel.SetFaceFlag(f, uint8_t(coin(random)));
}

inline void ExpectSameSelection(const Selection &a, const Selection &b, const char *what)
{
  ASSERT_EQ(a.PointCount(), b.PointCount()) << what;
  ASSERT_EQ(a.FaceCount(), b.FaceCount()) << what;
  for (int32_t i = 0; i < a.PointCount(); ++i) ASSERT_EQ(a.PointWeight(i), b.PointWeight(i)) << what << " point " << i;
  for (int32_t i = 0; i < a.FaceCount(); ++i) ASSERT_EQ(a.FaceFlag(i), b.FaceFlag(i)) << what << " face " << i;
}

// Everything the topology tools change: points, normals, faces, the current selection,
// the named selections, the sharp edges and the changed flag.
inline void ExpectSameLevel(const ObjectData &a, const ObjectData &b)
{
  ASSERT_EQ(a.NPoints(), b.NPoints());
  for (int32_t i = 0; i < a.NPoints(); ++i)
  {
    ASSERT_EQ(std::memcmp(&a.Point(i), &b.Point(i), sizeof(PointRecord)), 0) << "point " << i;
  }
  ASSERT_EQ(a.NNormals(), b.NNormals());
  for (int32_t i = 0; i < a.NNormals(); ++i) ASSERT_EQ(std::memcmp(&a.Normal(i), &b.Normal(i), sizeof(Vector3P)), 0);
  ASSERT_EQ(a.NFaces(), b.NFaces());
  for (int32_t f = 0; f < a.NFaces(); ++f)
  {
    const FaceRecord &x = a.Face(f), &y = b.Face(f);
    ASSERT_EQ(x.n, y.n) << "face " << f;
    ASSERT_EQ(x.flags, y.flags) << "face " << f;
    for (int32_t k = 0; k < 4; ++k)
    {
      ASSERT_EQ(x.vs[k].point, y.vs[k].point) << "face " << f << " vertex " << k;
      ASSERT_EQ(x.vs[k].normal, y.vs[k].normal) << "face " << f << " vertex " << k;
    }
  }
  ExpectSameSelection(*a.GetSelection(), *b.GetSelection(), "current selection");
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
  {
    const NamedSelection *x = a.GetNamedSelConst(s), *y = b.GetNamedSelConst(s);
    ASSERT_EQ(x == nullptr, y == nullptr) << "named selection slot " << s;
    if (!x) continue;
    ASSERT_STREQ(x->Name(), y->Name());
    ExpectSameSelection(*x, *y, x->Name());
  }
  ASSERT_EQ(a.NSharpEdges(), b.NSharpEdges());
  for (int32_t i = 0; i < a.NSharpEdges(); ++i) ASSERT_TRUE(a.GetSharpEdge(i) == b.GetSharpEdge(i)) << "sharp edge " << i;
  ASSERT_EQ(a.IsDirty(), b.IsDirty());
}

inline std::vector<int32_t> SelectedPointList(const ObjectData &level)
{
  std::vector<int32_t> points;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection()->PointSelected(i)) points.push_back(i);
  return points;
}
} // namespace MeshFixtures
