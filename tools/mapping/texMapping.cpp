// Spherical and cylindrical mapping.
#include "tools/mapping/texMapping.hpp"

#include "base/Math/g3dMatrix.hpp"
#include "document/commands/comInt.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double Pi = 3.14159265358979323846;

// Brings a within pi of the previous angle of the face and makes it the previous one.
double Unwrap(double a, double &previous)
{
  // Example: after 3.04 an angle of -3.04 differs by 6.08, so a full turn is added and it becomes
  // 3.24.
  if (std::fabs(a - previous) > Pi)
  {
    if (a < previous) a += 2 * Pi;
    else if (a > previous) a -= 2 * Pi;
  }
  previous = a;
  return a;
}

// The swap comes first, so uScale, uOffset and mirrorU act on whatever ends up in u. Mirroring
// comes last and works on the scaled value: 0.5 with scale 2 and offset 0.5 is 1.5, mirrored to
// -0.5. The sums stay in double until the end.
void Adjust(const TexMappingParams &p, double u, double v, float &outU, float &outV)
{
  if (p.swapUV) std::swap(u, v);
  u = p.uScale * u + p.uOffset;
  v = p.vScale * v + p.vOffset;
  if (p.mirrorU) u = 1 - u;
  if (p.mirrorV) v = 1 - v;
  outU = float(u);
  outV = float(v);
}

// Calls map(face, vertex, x, y, z, previousAngle) for each vertex of each selected face,
// after giving the face the texture.
template <class Map>
void ForSelectedVertices(const TexMappingParams &params, ObjectData &level, Map map)
{
  const Selection &sel = *level.GetSelection();
  RString texture(params.texture.c_str());
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(&level, f);
    face.SetTexture(texture);
    // Starting each face at 0 leaves its first vertex as atan2 gave it, since that is never more
    // than pi from 0, and the later vertices follow it. Neighbouring faces can therefore differ by
    // a whole turn at a shared point.
    double previous = 0;
    for (int32_t i = 0; i < face.N(); ++i)
    {
      const Vector3P &p = face.Position(i);
      // Both are unset until map writes them, so every map has to assign u and v on each path.
      float u, v;
      map(double(p.x), double(p.y), double(p.z), previous, u, v);
      face.SetUV(i, u, v);
    }
  }
}
} // namespace

void ApplySpherical(const TexMappingParams &params, ObjectData &level)
{
  const double azimuth = params.azimuth * Pi / 180, zenith = params.zenith * Pi / 180;
  ForSelectedVertices(params, level, [&](double x, double y, double z, double &previous, float &u, float &v) {
    double dx = x - params.centre[0], dy = y - params.centre[1], dz = z - params.centre[2];
    double a = Unwrap(std::atan2(dz, dx), previous);
    // The square root is never negative, so the latitude stays between -pi / 2 and pi / 2, and
    // without a zenith m lies between -0.5 and 0.5.
    double b = std::atan2(dy, std::sqrt(dz * dz + dx * dx));
    // The azimuth is subtracted after unwrapping, so it turns the whole face and does not affect
    // where the seam is detected.
    double l = a - azimuth, m = (b - zenith) / Pi;
    if (params.twoSingularities)
    {
      // The disc's radius is 0 at m = 0.5, 0.25 at m = 0 and 0.5 at m = -0.5: one pole is the
      // centre and the other is spread over the rim.
      double r = (1 - (m + 0.5)) * 0.5;
      Adjust(params, std::cos(l) * r + 0.5, std::sin(l) * r + 0.5, u, v);
    }
    else
      Adjust(params, l / (2 * Pi) + 0.5, m, u, v);
  });
}

// Returns false when the axis gives no usable frame. This is decided before the loop over the
// faces, so a refused mapping leaves the level as it was.
bool ApplyCylindrical(const TexMappingParams &params, ObjectData &level)
{
  const float *a = params.axis;
  float h[3] = {1, 0, 0};
  auto cross = [&](float s[3]) {
    s[0] = a[1] * h[2] - a[2] * h[1];
    s[1] = a[2] * h[0] - a[0] * h[2];
    s[2] = a[0] * h[1] - a[1] * h[0];
    return s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  };
  float s[3];
  // cross returns the squared length, which is near 0 when the axis is almost parallel to X. Y
  // then serves as the reference and s is computed again with it.
  if (cross(s) < 0.001f)
  {
    h[0] = 0;
    h[1] = 1;
    cross(s);
  }
  float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  // Written as a negated comparison so that a length that is not a number is refused too, before
  // the divisions below.
  if (!(length > 0) || !std::isfinite(length)) return false;
  // The rows are s, the axis, the reference and the centre. The axis is not normalised, so heights
  // are measured in axis lengths: with axis (0, 2, 0) a point 4 above the centre gets a height of
  // 2.
  G3dMatrix frame = {{s[0] / length, s[1] / length, s[2] / length, 0, a[0], a[1], a[2], 0, h[0], h[1], h[2], 0,
                      params.centre[0], params.centre[1], params.centre[2], params.centre[3]}};
  G3dMatrix inverse;
  g3dMatrixInvert(frame, inverse);
  for (float e : inverse.m)
    if (!std::isfinite(e)) return false;
  const float *m = inverse.m;
  ForSelectedVertices(params, level, [&](double x, double y, double z, double &previous, float &u, float &v) {
    // Points are row vectors, so the translation is in elements 12 to 14. qx and qz give the angle
    // around the axis and qy the height along it.
    double qx = x * m[0] + y * m[4] + z * m[8] + m[12];
    double qy = x * m[1] + y * m[5] + z * m[9] + m[13];
    double qz = x * m[2] + y * m[6] + z * m[10] + m[14];
    double angle = Unwrap(std::atan2(qz, qx), previous);
    Adjust(params, angle / (2 * Pi), qy, u, v);
  });
  return true;
}

// Any kind other than spherical is treated as cylindrical, and only that one can fail.
bool ApplyTexMapping(const TexMappingParams &params, ObjectData &level)
{
  if (params.kind == TexMappingSpherical)
  {
    ApplySpherical(params, level);
    return true;
  }
  return ApplyCylindrical(params, level);
}

int32_t OffsetToSlider(float offset)
{
  double p = std::round(double(offset) * 1000);
  // Values that are not finite are replaced before the clamp, because clamp would pass NaN on to
  // the integer conversion.
  return int32_t(std::clamp(std::isfinite(p) ? p : 0.0, 0.0, 1000.0));
}

int32_t ScaleToSlider(float scale)
{
  // This reverses SliderToScale: scale 1 gives sqrt(1 / 4) * 1000 = 500. NaN fails the comparison
  // and goes to 0, while infinity ends at 1000.
  double p = scale > 0 ? std::round(std::sqrt(double(scale) / 4) * 1000) : 0;
  return int32_t(std::clamp(std::isfinite(p) ? p : 1000.0, 0.0, 1000.0));
}

float SliderToOffset(int32_t position) { return float(position / 1000.0); }

// The square gives finer steps near 0: the middle position 500 is scale 1 and the end position
// 1000 is scale 4.
float SliderToScale(int32_t position)
{
  double t = position / 1000.0;
  return float(t * t * 4);
}

std::string MappingValueText(float value)
{
  // The largest float has 39 digits before the point, so with sign, point and three decimals the
  // text still fits.
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", double(value));
  return text;
}

CIMapping::CIMapping(const TexMappingParams &params) : _params(params) { _recordable = false; }

// The texture lists are marked stale before anything else, even if no face changes. A model
// without an active level counts as success, and 1 means that the cylindrical mapping was refused.
int32_t CIMapping::Execute(LODObject *model)
{
  if (GComInt) GComInt->SetTextureListsStale(true);
  ObjectData *level = model->Active();
  if (!level) return 0;
  return ApplyTexMapping(_params, *level) ? 0 : 1;
}
