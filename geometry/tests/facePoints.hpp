// The point lists of a level's faces, for tests that compare whole face sets.
#pragma once

#include "model/objectData.hpp"

#include <vector>

inline std::vector<std::vector<int32_t>> FacePoints(const ObjectData &level, int32_t from = 0)
{
  std::vector<std::vector<int32_t>> faces;
  for (int32_t f = from; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    faces.emplace_back();
    for (int32_t k = 0; k < face.n; ++k) faces.back().push_back(face.vs[k].point);
  }
  return faces;
}
