#pragma once

#include "model/objectData.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

// A corner normal for every corner of the level's faces into an array made for them, each
// normalised: the arithmetic a recalculation of the normals cannot avoid when no corner
// shares its normal. Kept out of line, so that an instruction profiler counts it by name.
[[gnu::noinline]] inline size_t PlainNormals(const ObjectData &level)
{
  size_t corners = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f) corners += size_t(level.Face(f).n);
  std::vector<Vector3P> normals(corners);
  size_t used = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t j = 0; j < face.n; ++j)
    {
      const Vector3P &c = level.Point(face.vs[j].point).Position();
      Vector3P toNext = level.Point(face.vs[(j + 1) % face.n].point).Position() - c;
      Vector3P toPrev = level.Point(face.vs[(j + face.n - 1) % face.n].point).Position() - c;
      normals[used++] = toNext.CrossProduct(toPrev);
    }
  }
  for (Vector3P &normal : normals) normal.Normalize();
  benchmark::DoNotOptimize(normals.data());
  return used;
}
