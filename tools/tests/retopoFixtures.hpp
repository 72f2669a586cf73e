// Small levels and measures for the retopology tests.
#pragma once

#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"

#include <cmath>
#include <string>

// The summed area of the faces the selection does not flag (hidden and tool faces are
// left out by giving them a flag).
inline double AreaOfFaces(const ObjectData &level, const Selection *skip = nullptr)
{
  double area = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (skip && skip->FaceSelected(f)) continue;
    // A fan from vertex 0: exact for flat convex faces.
    const FaceRecord &face = level.Face(f);
    const Vector3P &p0 = level.Point(face.vs[0].point);
    for (int32_t k = 1; k + 1 < face.n; ++k)
      area += 0.5 * (level.Point(face.vs[k].point) - p0).CrossProduct(level.Point(face.vs[k + 1].point) - p0).Size();
  }
  return area;
}

// Points and faces (point indices, count, names, flags) as text, for exact comparisons.
inline std::string LevelText(const ObjectData &level)
{
  std::string text;
  char buffer[96];
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    const PointRecord &p = level.Point(i);
    std::snprintf(buffer, sizeof(buffer), "%a %a %a %x;", p.x, p.y, p.z, unsigned(p.flags));
    text += buffer;
  }
  text += '|';
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      std::snprintf(buffer, sizeof(buffer), "%d/%d ", face.vs[k].point, face.vs[k].normal);
      text += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), "%x %s;", unsigned(face.flags), face.texture.GetRString().Data());
    text += buffer;
  }
  return text;
}
