#pragma once
// Records and levels of the UV editor's tests and benchmark.

#include "tools/uv/uvRecord.hpp"
#include "tools/uv/uvAffine.hpp"

#include "model/objectData.hpp"

#include <cstdint>
#include <initializer_list>

// An axis-aligned square of UVs, vertices in the order (u, v), (u + s, v), (u + s, v + s),
// (u, v + s).
inline UVFaceRecord UVSquare(int32_t face, float u, float v, float size, uint32_t mask = 0)
{
  UVFaceRecord r;
  r.face = face;
  r.n = 4;
  float c[4][2] = {{u, v}, {u + size, v}, {u + size, v + size}, {u, v + size}};
  for (int32_t i = 0; i < 4; ++i) r.uv[i][0] = c[i][0], r.uv[i][1] = c[i][1];
  r.selMask = mask;
  return r;
}

// A record of 3 or 4 given UVs.
inline UVFaceRecord UVRecordOf(int32_t face, std::initializer_list<UVPoint> uvs, uint32_t mask)
{
  UVFaceRecord r;
  r.face = face;
  r.n = int32_t(uvs.size());
  int32_t k = 0;
  for (UVPoint p : uvs)
  {
    r.uv[k][0] = p.u;
    r.uv[k][1] = p.v;
    ++k;
  }
  r.selMask = mask;
  return r;
}

// side x side unit quads on the points (x, y, height(x, y)), face y x side + x running
// (x, y), (x, y + 1), (x + 1, y + 1), (x + 1, y).
template <class Height>
void UVQuadGridLevel(ObjectData &level, int32_t side, Height height)
{
  int32_t p = level.ReservePoints((side + 1) * (side + 1));
  for (int32_t y = 0; y <= side; ++y)
    for (int32_t x = 0; x <= side; ++x) level.Point(p + y * (side + 1) + x).SetPosition(Vector3P(float(x), float(y), height(x, y)));
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
    {
      FaceRecord &rec = level.Face(level.NewFace());
      rec.n = 4;
      int32_t a = y * (side + 1) + x;
      int32_t pts[4] = {a, a + side + 1, a + side + 2, a + 1};
      for (int32_t k = 0; k < 4; ++k) rec.vs[k].point = pts[k];
    }
  level.GetSelection()->Validate();
}
