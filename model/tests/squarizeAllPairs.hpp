// The plain all-pairs form of joining triangles into quads, which deletes each joined face
// at once: the reference the indexed ObjectData::Squarize is held to in tests and timed
// against in the benchmark.
#pragma once

#include "model/faceT.hpp"

#include <cmath>

// The all-pairs walk that deletes each joined face at once, kept as the reference: the
// indexed form must leave every level exactly as this one does.
inline void SquarizeAllPairs(ObjectData &level)
{
  for (int32_t a = level.NFaces() - 1; a >= 0; --a)
  {
    if (!level.GetSelection()->FaceSelected(a)) continue;
    for (int32_t b = a - 1; b >= 0; --b)
    {
      if (!level.GetSelection()->FaceSelected(b)) continue;
      FaceT fa(&level, a), fb(&level, b);
      if (fa.N() != 3 || fb.N() != 3) continue;
      int32_t shared[2], found = 0;
      for (int32_t k = 0; k < 3 && found < 2; ++k)
        if (fb.ContainsPoint(fa.GetPoint(k))) shared[found++] = k;
      if (found < 2) continue;
      Vector3P na, nb;
      fa.CalculateNormal(na);
      fb.CalculateNormal(nb);
      if (na.Dot(nb) < 0.999f) continue;
      bool match = true;
      for (int32_t s = 0; s < 2 && match; ++s)
      {
        int32_t ka = shared[s], kb = fb.FindPoint(fa.GetPoint(ka));
        UVPair ua = fa.GetUV(ka), ub = fb.GetUV(kb);
        match = fa.GetNormal(ka) == fb.GetNormal(kb) && std::fabs(ua.u - ub.u) <= 0.001f &&
                std::fabs(ua.v - ub.v) <= 0.001f;
      }
      if (!match) continue;
      int32_t s0 = fa.GetPoint(shared[0]), s1 = fa.GetPoint(shared[1]);
      while (fa.GetPoint(0) != s0) fa.RotateTriangleLeft();
      while (fb.GetPoint(0) != s0) fb.RotateTriangleLeft();
      int32_t s1InA = fa.FindPoint(s1);
      if (s1InA == fb.FindPoint(s1)) continue;
      int32_t y = fb.GetPoint(1) == s1 ? 2 : 1;
      FaceT quad(fa);
      quad.SetN(4);
      if (s1InA == 1)
      {
        quad.CopyVertex(3, 2);
        quad.CopyVertex(2, 1);
        fb.CopyVertexTo(quad, 1, y);
      }
      else
      {
        fb.CopyVertexTo(quad, 3, y);
      }
      if (!quad.IsPlanar()) continue;
      quad.CopyFaceTo(fb);
      level.DeleteFace(a);
      break;
    }
  }
  if (level.NNormals() == 0) level.NewNormal();
}
