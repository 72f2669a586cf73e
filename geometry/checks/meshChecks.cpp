// Checks and repairs of one mesh level.
#include "geometry/checks/meshChecks.hpp"

#include "model/faceT.hpp"

#include <cmath>

namespace
{
// The cosine between two vectors from their lengths; a zero length gives NaN, which
// every check reads as a pass.
float CosineOf(const Vector3P &a, const Vector3P &b)
{
  float lengths = a.Size() * b.Size();
  // The test is negated so that a NaN length is caught along with a zero one. A NaN cosine
  // compared with < is false, so the face stays unflagged.
  if (!(lengths > 0)) return NAN;
  return a.Dot(b) / lengths;
}

// The cosine of the normals of the corner triangles (0, 1, 2) and (3, 1, 2) of four points.
float QuadFoldCosine(const Vector3P (&p)[4])
{
  // Both triangles share the side 1-2, and for a flat convex quad both products point the same
  // way: corners (0,0), (1,0), (1,1), (0,1) give two normals along +z and a cosine of 1.
  Vector3P na = (p[1] - p[0]).CrossProduct(p[2] - p[0]);
  Vector3P nb = (p[1] - p[3]).CrossProduct(p[2] - p[3]);
  return CosineOf(na, nb);
}

// The face flags of the current selection, rewritten face by face by the verdict, then
// the points of the flagged faces.
template <class Verdict>
void FlagFaces(ObjectData &level, Verdict &&verdict)
{
  Selection &sel = *level.GetSelection();
  sel.Validate();
  // Each face is written with 1 or 0, so no earlier flag survives. The points are derived from
  // these flags, so that step has to follow the loop.
  for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, verdict(FaceT(&level, f)) ? 1 : 0);
  level.SelectOnlyPointsOfFaces();
}
} // namespace

void CheckFaces(ObjectData &level)
{
  FlagFaces(level, [](const FaceT &face) {
    if (face.N() < 3) return true;
    if (face.N() != 4) return false;
    Vector3P p[4] = {face.Position(0), face.Position(1), face.Position(2), face.Position(3)};
    // The limit lets a fold of about 5 degrees pass.
    return QuadFoldCosine(p) < 0.996f;
  });
}

bool ComputeTangentFrame(const Vector3P &a, const Vector3P &b, const Vector3P &c, UVPair ta, UVPair tb, UVPair tc,
                         const Vector3P &n, Vector3P &s, Vector3P &t)
{
  Vector3P e1 = b - a, e2 = c - a;
  float du1 = tb.u - ta.u, dv1 = tb.v - ta.v, du2 = tc.u - ta.u, dv2 = tc.v - ta.v;
  float d = du2 * dv1 - dv2 * du1;
  // Also false for a NaN determinant: no frame comes from it.
  if (!(std::fabs(d) >= 1e-8f)) return false;
  // d is minus twice the signed UV area. Only its sign matters here, since the lengths are
  // normalized away. With e1 = x, e2 = y and UVs (0,0), (1,0), (0,1), d is -1, sDir is x and tDir
  // is y.
  Vector3P sDir = (e2 * dv1 - e1 * dv2) * d, tDir = (e1 * du2 - e2 * du1) * d;
  sDir.Normalize();
  tDir.Normalize();
  Vector3P m = (sDir + tDir) * 0.5f;
  // Removing the part along n needs n at unit length. Nothing is left when the two directions are
  // opposite or their bisector runs along n.
  m -= n * m.Dot(n);
  if (!(m.SquareSize() >= MinSquareSizeP)) return false;
  Vector3P g = m.Normalized();
  Vector3P p = n.CrossProduct(g);
  // g and p are perpendicular, so s and t end up 45 degrees to either side of g. The sign puts s
  // on the side of sDir, so a mirrored mapping gets a mirrored frame.
  if (p.Dot(sDir) > 0)
  {
    s = (p + g).Normalized();
    t = (g - p).Normalized();
  }
  else
  {
    s = (g - p).Normalized();
    t = (g + p).Normalized();
  }
  return true;
}

void CheckSTVectors(ObjectData &level)
{
  FlagFaces(level, [&level](const FaceT &face) {
    if (face.N() < 3) return true;
    int32_t k = face.GetNormal(0);
    Vector3P n;
    if (k >= 0 && k < level.NNormals()) n = level.Normal(k);
    else face.CalculateNormal(n);
    static constexpr int32_t QuadCorners[4][3] = {{2, 3, 0}, {3, 0, 1}, {0, 1, 2}, {1, 2, 3}};
    static constexpr int32_t TriangleCorner[1][3] = {{0, 1, 2}};
    const int32_t(*corners)[3] = face.N() == 3 ? TriangleCorner : QuadCorners;
    int32_t count = face.N() == 3 ? 1 : 4;
    for (int32_t i = 0; i < count; ++i)
    {
      const int32_t *c = corners[i];
      Vector3P s, t;
      if (!ComputeTangentFrame(face.Position(c[0]), face.Position(c[1]), face.Position(c[2]), face.GetUV(c[0]),
                               face.GetUV(c[1]), face.GetUV(c[2]), n, s, t))
        return true;
    }
    return false;
  });
}

void CheckMapping(ObjectData &level)
{
  FlagFaces(level, [](const FaceT &face) {
    if (face.N() != 4) return false;
    Vector3P n;
    face.CalculateNormal(n);
    // Scaling by the square root of the area makes the UV heights comparable with the positions,
    // so the verdict does not depend on the size of the quad.
    float k = std::sqrt(face.CalculateArea());
    Vector3P a = (face.Position(1) - face.Position(0)).Normalized();
    Vector3P b = a.CrossProduct(n);
    float s[4], t[4];
    for (int32_t j = 0; j < 4; ++j)
    {
      s[j] = a.Dot(face.Position(j));
      t[j] = b.Dot(face.Position(j));
    }
    for (int32_t axis = 0; axis < 2; ++axis)
    {
      Vector3P q[4];
      for (int32_t j = 0; j < 4; ++j)
      {
        UVPair uv = face.GetUV(j);
        q[j] = Vector3P(t[j], k * (axis == 0 ? uv.u : uv.v), s[j]);
      }
      // On a unit square with u = 0, 1, 1, 0 the cosine is 1. Raising the last u to 0.05 gives
      // about 0.9997 and passes; raising it to 0.1 gives about 0.9986 and flags the face.
      if (QuadFoldCosine(q) < 0.999f) return true;
    }
    return false;
  });
}

void SelectIsolatedPoints(ObjectData &level)
{
  Selection &sel = *level.GetSelection();
  sel.Clear();
  sel.Validate();
  // All faces are flagged for a moment so that their points become selected; the weights are then
  // inverted and the flags dropped.
  for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, 1);
  level.SelectOnlyPointsOfFaces();
  sel.Validate();
  for (int32_t p = 0; p < level.NPoints(); ++p) sel.SetWeightRaw(p, sel.PointSelected(p) ? 0 : 255);
  for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlagRaw(f, 0);
}

void SelectDegeneratedFaces(ObjectData &level)
{
  Selection &sel = *level.GetSelection();
  sel.Clear();
  sel.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    if (!face.CheckDegenerate(false, DegenerateTolerance)) sel.SetFaceFlagRaw(f, 1);
  }
  level.SelectOnlyPointsOfFaces();
}

void RepairFaces(ObjectData &level)
{
  // A separate selection collects the faces to delete, so the level's current selection is not
  // used as scratch space.
  Selection gone(&level);
  gone.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    if (!face.CheckDegenerate(true, DegenerateTolerance)) gone.SetFaceFlagRaw(f, 1);
  }
  // Deleting only after the loop keeps the face indices valid while the faces are being visited.
  level.SelectionDelete(&gone);
}
