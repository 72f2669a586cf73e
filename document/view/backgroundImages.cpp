// The view's arithmetic of its background images.
#include "document/view/backgroundImages.hpp"

#include "document/view/viewMath.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;
}

// The inverse direction of ProjectImageCorners. Corners changed on screen need this before the
// next projection, which would otherwise restore their old places.
void SyncImageCorners(CTextureMapping &image, const ViewMatrices &matrices, const Vector3P &reference)
{
  for (int i = 0; i < 4; ++i)
  {
    Vector3P at = matrices.ScreenToModel(image._corners[i].x, image._corners[i].y, &reference);
    image._positions[i] = TexPoint4{at.x, at.y, at.z, 1};
  }
}

// Multiplies as a row vector and skips the depth column, which a corner does not need. A w of 0
// gives corners that are not finite, and DrawMappingTexture answers those with NotDrawn.
void ProjectImageCorners(CTextureMapping &image, const G3dMatrix &combined)
{
  for (int i = 0; i < 4; ++i)
  {
    const TexPoint4 &p = image._positions[i];
    const float *m = combined.m;
    float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + p.w * m[12];
    float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + p.w * m[13];
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + p.w * m[15];
    if (w != 1)
      x /= w, y /= w;
    image._corners[i] = TexPoint{x, y};
  }
}

// Angles are rounded to the nearest step: with a step of 15, 37 degrees gives 30 and 38 gives 45.
// Crossing the atan2 seam from 170 to -170 gives -340, the same orientation as 20.
float ImageRotationAngle(float cx, float cy, float ax, float ay, float px, float py, float step)
{
  double angle = (std::atan2(double(py) - cy, double(px) - cx) - std::atan2(double(ay) - cy, double(ax) - cx)) * 180.0 / Pi;
  if (step != 0)
    angle = std::floor(angle / step + 0.5) * step;
  return float(angle);
}

void DragImageCorner(CTextureMapping &image, int32_t corner, float x, float y, bool nonLinear)
{
  image.SetCorner(corner, x, y);
  if (!nonLinear)
    image.KeepParallelogram(corner);
}

bool ArrowKeyVector(uint32_t key, float step, float &dx, float &dy)
{
  // Cleared first, so other keys leave a zero move as well.
  dx = dy = 0;
  switch (key)
  {
  case 0x25: dx = -step; return true; // left
  case 0x26: dy = -step; return true; // up
  case 0x27: dx = step; return true;  // right
  case 0x28: dy = step; return true;  // down
  default: return false;
  }
}

void MoveImageByKey(CTextureMapping &image, float dx, float dy, bool shift)
{
  if (shift)
    image.StretchCorner(dx, dy);
  else
    image.Offset(dx, dy);
}

// The corners run round the outline, as DrawMappingTexture expects when it joins each to the next.
// The points are not sorted, so x0 greater than x1 mirrors the image.
void SetImageRectangle(CTextureMapping &image, float x0, float y0, float x1, float y1)
{
  image.SetCorner(0, x0, y0);
  image.SetCorner(1, x1, y0);
  image.SetCorner(2, x1, y1);
  image.SetCorner(3, x0, y1);
  image.ResetTextureCoordinates();
}

ScreenRect SelectedPointsBox(const ObjectData &level, const G3dMatrix &combined)
{
  const Selection &selection = *level.GetSelection();
  bool any = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!selection.PointSelected(i))
      continue;
    ScreenPoint s = ProjectToScreen(combined, level.Point(i).Position());
    if (!s.InFront() || !std::isfinite(s.x) || !std::isfinite(s.y))
      continue;
    // The first usable point seeds all four sides; starting from 0 would pull the screen origin
    // into the box.
    if (!any)
      left = right = s.x, top = bottom = s.y, any = true;
    left = std::min(left, s.x), right = std::max(right, s.x);
    top = std::min(top, s.y), bottom = std::max(bottom, s.y);
  }
  ScreenRect box;
  if (!any)
    return box;
  // Clamped so that a point near the camera plane gives a box, not an overflow.
  auto pixel = [](float v) { return int32_t(std::clamp(v, -1e8f, 1e8f)); };
  // The conversion drops the fraction towards zero: 12.7 becomes 12 and -3.5 becomes -3.
  box.left = pixel(left), box.top = pixel(top), box.right = pixel(right), box.bottom = pixel(bottom);
  return box;
}

bool BackgroundMappingRecords(const ObjectData &level, const G3dMatrix &combined, const CTextureMapping &image,
                              std::vector<BackgrndMapFace> &faces)
{
  // On failure the list keeps the faces handled so far, so it is complete only when the result is
  // true. No selected face gives true and an empty list.
  faces.clear();
  const Selection &selection = *level.GetSelection();
  // FaceT is built from a non-const level; the face is only read here.
  ObjectData &data = const_cast<ObjectData &>(level);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!selection.FaceSelected(f))
      continue;
    FaceT face(&data, f);
    BackgrndMapFace record;
    // A triangle leaves the fourth pair at 0, and vertices past the fourth are ignored.
    for (int32_t i = 0; i < face.N() && i < 4; ++i)
    {
      ScreenPoint s = ProjectToScreen(combined, face.Position(i));
      if (!image.MapPoint(s.x, s.y, record.u[i], record.v[i]))
        return false;
    }
    faces.push_back(record);
  }
  return true;
}
