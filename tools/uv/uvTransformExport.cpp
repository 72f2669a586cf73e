// The manual transform and the layout export's geometry.
#include "tools/uv/uvTransformExport.hpp"

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstring>

// Turns the manual-transform settings into a UV matrix and the export settings and face records
// into a picture size and whole-pixel polygons. UVManualTransformMatrix builds the operation about
// the origin, then shifts the point from UVTransformCentre to the origin before it and back after
// it; products apply left to right. The export functions are independent of that and of each
// other, and nothing here keeps state between calls.
UVPoint UVTransformCentre(const UVManualTransform &t, const UVBox &b)
{
  float mu = (b.umin + b.umax) / 2, mv = (b.vmin + b.vmax) / 2;
  switch (t.centre)
  {
  case 1: return {b.umin, b.vmin};
  case 2: return {mu, b.vmin};
  case 3: return {b.umax, b.vmin};
  case 4: return {b.umax, mv};
  case 5: return {b.umax, b.vmax};
  case 6: return {mu, b.vmax};
  case 7: return {b.umin, b.vmax};
  case 8: return {b.umin, mv};
  case 9: return {t.centreU, t.centreV};
  default: return {mu, mv};
  }
}

bool UVManualTransformMatrix(const UVManualTransform &t, const UVBox &box, int32_t texW, int32_t texH, UVAffine &out)
{
  float w = float(texW), h = float(texH);
  bool pixels = t.units == 1;
  UVAffine op;
  switch (t.operation)
  {
  case UVManualTransform::Offset:
    op = pixels ? UVAffine::Translate(t.u / w, t.v / h) : UVAffine::Translate(t.u, t.v);
    break;
  case UVManualTransform::Rotation:
  {
    UVAffine r = UVAffine::Rotate(double(t.angle) * 3.14159265 / 180);
    // UV to pixels, rotate, back to UV, so that angles hold on a texture that isn't square. On
    // 1024 x 512, a quarter turn takes a point 0.25 (256 pixels) along u to 0.5 (256 pixels) along
    // v.
    op = pixels ? UVAffine::Scale(w, h) * r * UVAffine::Scale(1 / w, 1 / h) : r;
    break;
  }
  case UVManualTransform::Scale: op = UVAffine::Scale(t.u, t.v); break;
  // out is left untouched for an unknown operation.
  default: return false;
  }
  UVPoint c = UVTransformCentre(t, box);
  out = UVAffine::Translate(-c.u, -c.v) * op * UVAffine::Translate(c.u, c.v);
  return true;
}

void UVExportSize(const UVExportSettings &s, int32_t texW, int32_t texH, int32_t &w, int32_t &h)
{
  w = h = 2048;
  if (s.keepAspect) w = texW, h = texH;
  // Clamped before the cast, because an unsigned size above INT32_MAX would turn negative.
  if (s.specifyDimensions) w = int32_t(std::min<uint32_t>(s.width, INT32_MAX)), h = int32_t(std::min<uint32_t>(s.height, INT32_MAX));
}

uint32_t UVHeightForWidth(uint32_t width, double aspect)
{
  // Width 1000 at aspect 1.6 gives 625. A zero, negative or NaN aspect gives 0, without dividing.
  double h = aspect > 0 ? std::round(width / aspect) : 0;
  // A tiny aspect can push the quotient past 32 bits; the result then stays at the largest value.
  return h < 4294967295.0 ? uint32_t(h) : 4294967295u;
}

uint32_t UVWidthForHeight(uint32_t height, double aspect)
{
  double w = std::round(aspect * height);
  // A negative, NaN or too large product gives 0, whereas UVHeightForWidth stops at the maximum.
  return w >= 0 && w < 4294967295.0 ? uint32_t(w) : 0;
}

bool UVExportIsWmf(const char *fileName)
{
  const char *dot = std::strrchr(fileName, '.');
  const char *slash = std::strrchr(fileName, '\\');
  // A dot before the last backslash belongs to a folder name, as in "a.wmf\out".
  if (!dot || (slash && slash > dot)) return false;
  static const char wmf[] = ".wmf";
  // The fifth comparison is the terminating zero, so ".wmfx" fails; a shorter extension fails at
  // its own terminator, before anything beyond it is read.
  for (int32_t i = 0; i < 5; ++i)
  {
    char c = dot[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != wmf[i]) return false;
  }
  return true;
}

std::vector<UVExportPolygon> UVExportPolygons(const UVRecords &records, int32_t w, int32_t h)
{
  std::vector<UVExportPolygon> polygons;
  for (const UVFaceRecord &r : records)
  {
    UVExportPolygon p;
    p.color = r.color;
    p.count = std::min(r.n, 4);
    for (int32_t k = 0; k < p.count; ++k)
    {
      p.x[k] = UVRoundToInt(double(float(w) * r.uv[k][0]));
      p.y[k] = UVRoundToInt(double(float(h) * r.uv[k][1]));
    }
    polygons.push_back(p);
  }
  return polygons;
}
