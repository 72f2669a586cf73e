// The view's camera, projection, steering, transform builders, rotation angle and snapping.
#include "document/view/viewMath.hpp"

#include "base/Math/g3dObjects.hpp"
#include "document/selection/regionSelection.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{
// Turns a camera's angles, target, distance and zoom into matrices, and uses them to steer the
// view, build transforms, paint weights and snap to points. Vectors are rows, so a matrix product
// lists its factors in the order they take effect. ViewMatrices::Update has to run again after a
// camera change, since the steering functions alter only the camera and leave the caller's
// matrices as they were. The Make functions change no points: they hand back a matrix and, where
// there is one, a status text. SnapCache gathers projected points and sorts them when it is next
// asked.
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2 * Pi;
constexpr float NearPlane = 0.1f;
constexpr float FarPlane = 10000;
// An orthographic view uses this fixed distance, since its size on the screen comes from the zoom.
constexpr float OrthoDistance = 100;

G3dMatrix Product(std::initializer_list<const G3dMatrix *> factors)
{
  G3dMatrix out;
  g3dMatrixIdentity(out);
  // Each factor is multiplied on the right, so the first one listed acts first on a point.
  for (const G3dMatrix *m : factors) g3dMatrixMultiply(out, *m, out);
  return out;
}

G3dMatrix Translation(const Vector3P &v)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, v.x, v.y, v.z);
  return m;
}

G3dMatrix Rotation(int axis, float angle)
{
  G3dMatrix m;
  if (axis == 0) g3dMatrixRotationX(m, angle);
  else if (axis == 1) g3dMatrixRotationY(m, angle);
  else g3dMatrixRotationZ(m, angle);
  return m;
}

G3dMatrix Scale(float x, float y, float z)
{
  G3dMatrix m;
  g3dMatrixScale(m, x, y, z);
  return m;
}

// T(-c) x a x T(c).
void AboutCentre(const Vector3P &c, const G3dMatrix &a, G3dMatrix &out)
{
  // Moving the centre to the origin and back makes it the point that a leaves in place.
  G3dMatrix to = Translation(-c), back = Translation(c);
  out = Product({&to, &a, &back});
}

// T(-c) x Ry(az) x Rx(elev) x a x Rx(-elev) x Ry(-az) x T(c): a applied in the view's
// own axes.
void InViewAxes(const TransformContext &c, const G3dMatrix &a, G3dMatrix &out)
{
  float az = c.camera->azimuth, elev = c.camera->elevation;
  G3dMatrix ry = Rotation(1, az), rx = Rotation(0, elev), rxBack = Rotation(0, -elev), ryBack = Rotation(1, -az);
  // The back turns come in reverse order so that they cancel the first pair; with the identity as
  // a, nothing is left of them.
  G3dMatrix turned = Product({&ry, &rx, &a, &rxBack, &ryBack});
  AboutCentre(c.centre, turned, out);
}

// x snapped down to the step when there is one.
float FloorToStep(float x, float step) { return step > 0 ? std::floor(x / step) * step : x; }

void Status(std::string *status, const char *format, double a, double b = 0, double c = 0)
{
  if (!status) return;
  char text[128];
  // Three values are passed whatever the format uses; snprintf ignores surplus ones and cuts the
  // text at 127 characters.
  std::snprintf(text, sizeof text, format, a, b, c);
  *status = text;
}

G3dVector Turn(const G3dVector &v, const G3dMatrix &m)
{
  G3dVector out;
  g3dTransformVector4(m, v, out);
  return out;
}

// A vector of camera axes turned into camera-world axes.
G3dVector CameraToWorld(const ViewCamera &camera, float x, float y, float z)
{
  G3dMatrix rx = Rotation(0, -camera.elevation), rz = Rotation(2, -camera.azimuth);
  G3dMatrix back = Product({&rx, &rz});
  // With w = 0 the vector is a direction, which translations do not affect.
  return Turn(G3dVector{x, y, z, 0}, back);
}

// The result lies in [0, TwoPi). The subtraction comes second because a tiny negative angle plus
// TwoPi can round to TwoPi itself, which must become 0.
float WrapAngle(float a)
{
  while (a < 0) a += TwoPi;
  while (a >= TwoPi) a -= TwoPi;
  return a;
}

// The negated range test also catches NaN, which fails both comparisons.
bool ZoomUnusable(float zoom) { return !(std::fabs(zoom) >= 1e-10f && std::fabs(zoom) <= 1e10f); }

// Frames the box (window pixels, floats) as Zoom to Drawing does.
void FrameBox(ViewCamera &camera, float left, float top, float right, float bottom, const Vector3P &pin)
{
  ViewMatrices m;
  m.Update(camera);
  Vector3P c = m.ScreenToModel(camera.width / 2.0f, camera.height / 2.0f, &pin);
  Vector3P b = m.ScreenToModel((left + right) / 2, (top + bottom) / 2, &pin);
  // The target holds the negated position in camera-world axes, where model (x, y, z) is (x, z,
  // -y). Adding the difference c - b in those axes brings the middle of the box to the middle of
  // the window.
  camera.target.x += c.x - b.x;
  camera.target.y += c.z - b.z;
  camera.target.z += -(c.y - b.y);
  float w = right - left, h = bottom - top;
  // A side of zero divides to infinity, which std::min passes over, and the test above excludes
  // two zero sides. A box of 400 x 150 in a window of 800 x 600 gives 0.8 * min(2, 4) = 1.6,
  // leaving a margin.
  if (!camera.perspective && (w > 0 || h > 0))
    camera.zoom *= 0.8f * std::min(float(camera.width) / w, float(camera.height) / h);
  // A zoom of zero could not be changed by the later multiplications, so it starts afresh at 1.
  if (std::fabs(camera.zoom) < 1e-10f) camera.zoom = 1;
}
} // namespace

void ViewWorldMatrix(G3dMatrix &m)
{
  g3dMatrixZero(m);
  // As a row vector, the model point (x, y, z) becomes (x, z, -y).
  m(0, 0) = 1;
  m(1, 2) = -1;
  m(2, 1) = 1;
  m(3, 3) = 1;
}

// Looks the command up in the table and returns the number stored with it; an unknown command
// returns 0 and leaves the camera as it was.
int32_t SetViewDirection(ViewCamera &camera, int32_t command)
{
  struct Direction
  {
    int32_t command;
    float azimuth, elevation;
    int32_t name;
  };
  static constexpr Direction Table[] = {
      {ViewTop, 0, 0, 1242},           {ViewFront, 0, Pi / 2, 1243},      {ViewLeft, 3 * Pi / 2, Pi / 2, 1244},
      {ViewRight, Pi / 2, Pi / 2, 255}, {ViewBack, Pi, Pi / 2, 256},       {ViewBottom, 0, Pi, 257},
      {ViewProjected, Pi / 4, 1.3962635f, 1245}};
  for (const Direction &d : Table)
  {
    if (d.command != command) continue;
    camera.azimuth = d.azimuth;
    camera.elevation = d.elevation;
    camera.perspective = command == ViewProjected;
    camera.lockRotation = !camera.perspective;
    // Bits 0 to 2 are the three axes, and a set bit lets that axis move: 7 frees all three, 3 only
    // the first two, which in an orthographic view are the screen's x and y.
    camera.plane = camera.perspective ? 7 : 3;
    camera.axisLock = camera.plane;
    if (!camera.perspective) camera.faceCulling = false;
    return d.name;
  }
  return 0;
}

void ViewMatrices::Update(const ViewCamera &camera)
{
  ViewWorldMatrix(world);
  float distance = camera.distance;
  if (camera.perspective) g3dMatrixPerspective(projection, NearPlane, FarPlane, camera.fov);
  else
  {
    g3dMatrixScale(projection, camera.zoom, camera.zoom, camera.zoom);
    distance = OrthoDistance;
  }
  CGCamera2 orbit;
  orbit.SetOrbit(camera.target, camera.azimuth, camera.elevation, distance);
  // Half the shorter side scales both axes, which keeps proportions, and the minus sign turns y
  // downward as in the window. For 800 x 600 the centre is (400, 300) and the unit 300.
  float unit = float(std::min(camera.width, camera.height)) / 2;
  orbit.SetViewport(camera.width / 2.0f, camera.height / 2.0f, unit, -unit);
  view = orbit.View();
  viewport = orbit.Viewport();
  combined = Product({&world, &view, &projection, &viewport});
  // The inverse must come from this same product, since ScreenToModel projects with one and goes
  // back with the other.
  g3dMatrixInvert(combined, inverse);
  G3dMatrix worldView = Product({&world, &view});
  // The third column gives view depth as a function of the model point, so it is the model
  // direction in which depth grows.
  forward = Vector3P(worldView(0, 2), worldView(1, 2), worldView(2, 2)).Normalized();
}

namespace
{
Vector3P Unproject(const G3dMatrix &inverse, float x, float y, float z)
{
  G3dVector out = Turn(G3dVector{x, y, z, 1}, inverse);
  // Going back through a perspective matrix leaves the point scaled by w, so it has to be divided
  // out.
  float inv = 1 / out.w;
  return Vector3P(out.x * inv, out.y * inv, out.z * inv);
}
} // namespace

Vector3P ViewMatrices::ScreenToModel(float x, float y, const Vector3P *reference, G3dVector *normal) const
{
  // The plane parallel to the screen is the set of points of one screen depth, in a
  // perspective view as in an orthographic one.
  Vector3P origin(0, 0, 0);
  // Only the depth of the reference matters; without one, the depth of the model's origin is used.
  ScreenPoint r = Project(reference ? *reference : origin);
  if (normal) *normal = G3dVector{forward.x, forward.y, forward.z, 1};
  return Unproject(inverse, x, y, r.z);
}

void ViewMatrices::ScreenRay(float x, float y, Vector3P &start, Vector3P &direction) const
{
  start = Unproject(inverse, x, y, 0);
  // The direction is not normalized: start + direction is the point at depth 1.
  direction = Unproject(inverse, x, y, 1) - start;
}

void CameraPan(ViewCamera &camera, float dx, float dy)
{
  G3dVector v = CameraToWorld(camera, dx, -dy, 0);
  // The step follows the scale of the picture: at zoom 2 a pixel moves the target by 0.0025, at
  // zoom 0.5 by 0.01.
  float s = (camera.perspective ? camera.distance : 0.5f / camera.zoom) * 0.01f;
  camera.target.x += v.x * s;
  camera.target.y += v.y * s;
  camera.target.z += v.z * s;
}

bool CameraRotate(ViewCamera &camera, float dx, float dy)
{
  // A quarter of a degree per pixel, so a drag of 360 pixels turns the camera by 90 degrees.
  constexpr float PerPixel = 0.25f * Pi / 180;
  camera.azimuth = WrapAngle(camera.azimuth + dx * PerPixel);
  camera.elevation = WrapAngle(camera.elevation + dy * PerPixel);
  // The angles have changed in either case; the result only says whether the view is orthographic.
  return !camera.perspective;
}

void CameraDolly(ViewCamera &camera, float dy, bool ctrl)
{
  // With ctrl the target itself moves along the view's depth axis, so the point the camera turns
  // about shifts; otherwise only the distance or the zoom changes.
  if (ctrl)
  {
    G3dVector v = CameraToWorld(camera, 0, 0, dy);
    camera.target.x += v.x * 0.01f;
    camera.target.y += v.y * 0.01f;
    camera.target.z += v.z * 0.01f;
  }
  else if (camera.perspective)
    camera.distance += dy * 0.1f;
  else
    camera.zoom *= 1 - dy * 0.01f;
}

void CameraWheel(ViewCamera &camera, float delta)
{
  // A delta of 120 adds 1.2 to the distance or multiplies the zoom by 0.88.
  if (camera.perspective) camera.distance += delta * 0.01f;
  else camera.zoom *= 1 - delta * 0.001f;
}

void CameraZoomStep(ViewCamera &camera, bool in)
{
  // Steps are proportional, so zooming in does not carry the distance past zero. In and then out
  // does not quite return: 0.8 * 1.2 = 0.96, and 1.1 * 0.9 = 0.99 for the zoom.
  if (camera.perspective)
    camera.distance += (in ? -0.2f : 0.2f) * camera.distance;
  else camera.zoom *= in ? 1.1f : 0.9f;
}

void CameraLookAt(ViewCamera &camera, const Vector3P &p) { camera.target = G3dVector{-p.x, -p.z, p.y, camera.target.w}; }

void CameraLookAlong(ViewCamera &camera, const Vector3P &n)
{
  // The length of n does not matter. (0, -1, 0) gives angles 0 and 0, the top view, and (0, 0, 1)
  // gives azimuth 0 and elevation Pi / 2, the front view.
  camera.azimuth = std::atan2(n.x, n.z);
  camera.elevation = std::atan2(std::sqrt(n.x * n.x + n.z * n.z), -n.y);
}

void CameraFrameBox(ViewCamera &camera, const ScreenRect &box, const Vector3P &pin)
{
  // The box may have been drawn in any direction. One without width or height leaves the camera as
  // it is.
  ScreenRect r = box.Normalized();
  if (r.IsEmpty()) return;
  FrameBox(camera, float(r.left), float(r.top), float(r.right), float(r.bottom), pin);
}

bool CameraZoomToPoints(ViewCamera &camera, const ObjectData &level, bool selectedOnly, const Vector3P &pin)
{
  // This has to precede Update, because a zero zoom gives a combined matrix that cannot be
  // inverted.
  if (ZoomUnusable(camera.zoom)) camera.zoom = 1;
  ViewMatrices m;
  m.Update(camera);
  const Selection &sel = *level.GetSelection();
  bool any = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (selectedOnly && !sel.PointSelected(i)) continue;
    ScreenPoint s = m.Project(level.Point(i));
    if (!s.InFrontOfCamera()) continue;
    // The first usable point sets all four edges; starting from the zeros would pull the window's
    // corner into the box.
    if (!any) left = right = s.x, top = bottom = s.y, any = true;
    left = std::min(left, s.x), right = std::max(right, s.x);
    top = std::min(top, s.y), bottom = std::max(bottom, s.y);
  }
  if (!any) return false;
  FrameBox(camera, left, top, right, bottom, pin);
  return true;
}

void MakeTranslation(const TransformContext &c, float sx, float sy, float ex, float ey, G3dMatrix &out,
                     std::string *status)
{
  const ViewCamera &camera = *c.camera;
  float step = c.steps.translate / 100;
  if (!camera.perspective)
  {
    // In an orthographic view the bits act on screen axes, in a perspective view on model axes
    // further down. Here an end coordinate equal to the start means no movement on that axis.
    if (!(camera.axisLock & AxisLockX)) ex = sx;
    if (!(camera.axisLock & AxisLockY)) ey = sy;
  }
  // This is start minus end, the reverse of the movement, and it is negated when used. Flooring it
  // therefore rounds the movement up: with a step of 0.25, a movement of 0.3 gives d = -0.3,
  // floored to -0.5, and a translation of 0.5.
  Vector3P d = c.matrices->ScreenToModel(sx, sy, &c.pin) - c.matrices->ScreenToModel(ex, ey, &c.pin);
  for (int axis = 0; axis < 3; ++axis)
  {
    if (camera.perspective && !(camera.axisLock & (1 << axis))) d[axis] = 0;
    d[axis] = FloorToStep(d[axis], step);
  }
  out = Translation(-d);
  // + 0 writes a zero as 0.000, never -0.000.
  Status(status, "Translate (x,y,z): ( %.3f, %.3f, %.3f )", -d.x + 0.0f, -d.y + 0.0f, -d.z + 0.0f);
}

void MakeRotation(const TransformContext &c, float angle, G3dMatrix &out, std::string *status)
{
  float step = c.steps.rotate * Pi / 180;
  // Rounds to the nearest step rather than down: with steps of 15 degrees, 22 becomes 15 and 23
  // becomes 30.
  if (step > 0) angle = std::floor(angle / step + 0.5f) * step;
  // In the view's own axes y runs through the screen, so this turns within the screen plane.
  InViewAxes(c, Rotation(1, angle), out);
  Status(status, "Rotation: %.1f", angle * 180 / Pi);
}

void MakeScale(const TransformContext &c, float factor, G3dMatrix &out, std::string *status)
{
  // With a step of 0.1 a factor of 1.27 becomes 1.2. The lower limit makes a negative factor 0, so
  // scaling cannot mirror.
  factor = std::max(FloorToStep(factor, c.steps.scale / 100), 0.0f);
  AboutCentre(c.centre, Scale(factor, factor, factor), out);
  Status(status, "Scale: %.0f", factor * 100);
}

void MakeScaleXY(const TransformContext &c, float fx, float fy, G3dMatrix &out, std::string *status)
{
  float step = c.steps.scale / 100;
  if (step > 0)
  {
    // Half a step is added first, so 1.27 with a step of 0.1 becomes 1.3 here.
    fx = std::floor((fx + step / 2) / step) * step;
    fy = std::floor((fy + step / 2) / step) * step;
  }
  fx = std::max(fx, 0.0f), fy = std::max(fy, 0.0f);
  // The view's y axis is depth and keeps factor 1; the screen's vertical is z.
  InViewAxes(c, Scale(fx, 1, fy), out);
  Status(status, "Scale: x: %.0f%%  y: %.0f%%", fx * 100, fy * 100);
}

void MakeMirror(const TransformContext &c, bool aboutViewY, G3dMatrix &out)
{
  // Either scale has determinant -1, so the result reverses handedness, and applying it twice
  // restores the points.
  InViewAxes(c, aboutViewY ? Scale(1, 1, -1) : Scale(-1, 1, 1), out);
}

namespace
{
// inverse(L) x a x L.
void InFrame(const G3dMatrix &frame, const G3dMatrix &a, G3dMatrix &out)
{
  // The rows of the frame are its axes in model space, so its inverse takes model points into the
  // frame. The frame must be invertible.
  G3dMatrix inverse;
  g3dMatrixInvert(frame, inverse);
  out = Product({&inverse, &a, &frame});
}
} // namespace

void MakeFrameRotation(const TransformContext &c, const G3dMatrix &frame, float angle, G3dMatrix &out,
                       std::string *status)
{
  G3dMatrix a;
  g3dMatrixIdentity(a);
  for (int axis = 0; axis < 3; ++axis)
  {
    if (!(c.camera->axisLock & (1 << axis))) continue;
    Vector3P direction(frame(axis, 0), frame(axis, 1), frame(axis, 2));
    // An axis pointing against the view direction gets the opposite angle, so the same drag turns
    // the same way on the screen. With several free axes the turns combine in the order x, y, z.
    G3dMatrix r = Rotation(axis, direction.Dot(c.matrices->forward) < 0 ? -angle : angle);
    g3dMatrixMultiply(a, r, a);
  }
  InFrame(frame, a, out);
  Status(status, "Rotation: %.1f", angle * 180 / Pi);
}

void MakeFrameScale(const TransformContext &c, const G3dMatrix &frame, float factor, G3dMatrix &out,
                    std::string *status)
{
  factor = std::max(FloorToStep(factor, c.steps.scale / 100), 0.0f);
  int32_t lock = c.camera->axisLock;
  // An axis whose bit is clear keeps factor 1, so its extent in the frame does not change.
  InFrame(frame, Scale(lock & AxisLockX ? factor : 1, lock & AxisLockY ? factor : 1, lock & AxisLockZ ? factor : 1),
          out);
  Status(status, "Scale: %.0f", factor * 100);
}

void MakeFrameTranslation(const TransformContext &c, const G3dMatrix &frame, float amount, G3dMatrix &out,
                          std::string *status)
{
  // The amount is floored, so with a step of 0.25 an amount of 0.3 becomes 0.25; the same amount
  // then goes to each free axis.
  amount = FloorToStep(amount, c.steps.translate / 100);
  int32_t lock = c.camera->axisLock;
  InFrame(frame,
          Translation(Vector3P(lock & AxisLockX ? amount : 0, lock & AxisLockY ? amount : 0, lock & AxisLockZ ? amount : 0)),
          out);
  Status(status, "Translate (x,y,z): ( %.3f, %.3f, %.3f )", amount);
}

Vector3P SelectionCenter(const ObjectData &level, bool selectedOnly)
{
  const Selection &sel = *level.GetSelection();
  Vector3P sum(0, 0, 0);
  int32_t count = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (!selectedOnly || sel.PointSelected(i)) sum += level.Point(i).Position(), ++count;
  // This is the mean of the points, not the middle of their box: x values 0, 0 and 3 give 1. With
  // no points it is the origin, which avoids a division by zero.
  return count ? sum * (1.0f / float(count)) : sum;
}

void PaintWeights(ObjectData &level, const G3dMatrix &combined, float x, float y, const PaintBrush &brush)
{
  Selection &sel = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  sel.Validate();
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (hidden.PointSelected(i)) continue;
    ScreenPoint s = ProjectToScreen(combined, level.Point(i));
    // Written as a negated test so that points with NaN coordinates are skipped as well.
    if (!(s.z >= 0 && s.w > 0)) continue;
    float d = std::hypot(s.x - x, s.y - y);
    float k = 0;
    // Full strength inside the inner radius, then a linear fall to nothing: radii 10 and 30 with
    // strength 1 give 0.5 at distance 20. Equal radii never reach the division, since a distance
    // not below the inner one is not below the outer one either.
    if (d < brush.innerRadius) k = brush.strength;
    else if (d < brush.outerRadius) k = (brush.outerRadius - d) / (brush.outerRadius - brush.innerRadius) * brush.strength;
    if (!(k > 0)) continue;
    float w = sel.PointWeight(i) / 255.0f;
    // Moves the weight by the fraction k towards the brush's: from 0.2 towards 1 with k = 0.5
    // gives 0.6.
    w += k * (brush.weight - w);
    // Clamped before the cast, because a value outside 0 to 255 would wrap round in a byte.
    sel.SetWeightRaw(i, uint8_t(std::clamp(std::lround(w * 255), 0L, 255L)));
  }
}

float RotationAngle(float cx, float cy, float ax, float ay, float px, float py, float &previous)
{
  float angle = std::atan2(px - cx, py - cy) - std::atan2(ax - cx, ay - cy);
  // Whole turns are added or taken away so that the drag goes on without a jump.
  if (std::isfinite(angle) && std::isfinite(previous))
  {
    // With previous at 3.1 and a raw angle of -3.1, round(6.2 / TwoPi) is 1 and the angle becomes
    // about 3.18. The loops below settle what rounding leaves, and the finite test above keeps
    // them from running on without end.
    angle += std::round((previous - angle) / TwoPi) * TwoPi;
    while (angle - previous < -Pi) angle += TwoPi;
    while (angle - previous > Pi) angle -= TwoPi;
  }
  previous = angle;
  return angle;
}

Vector3P ConstrainSnap(const ViewCamera &camera, const ViewMatrices &matrices, const Vector3P &origin, const Vector3P &p)
{
  if (camera.perspective)
  {
    // In a perspective view the bits pick model axes: free ones come from p, the others stay at
    // the origin point.
    Vector3P out = origin;
    for (int axis = 0; axis < 3; ++axis)
      if (camera.axisLock & (1 << axis)) out[axis] = p[axis];
    return out;
  }
  Vector3P d = p - origin;
  // With w = 0 only the difference is transformed, so the bits can be applied to screen axes.
  // Clearing s.z keeps the result at the depth of the origin point.
  G3dVector s = Turn(G3dVector{d.x, d.y, d.z, 0}, matrices.combined);
  if (!(camera.axisLock & AxisLockX)) s.x = 0;
  if (!(camera.axisLock & AxisLockY)) s.y = 0;
  if (!(camera.axisLock & AxisLockZ)) s.z = 0;
  s.w = 0;
  G3dVector back = Turn(s, matrices.inverse);
  return origin + Vector3P(back.x, back.y, back.z);
}

namespace
{
int32_t RoundPixel(float v)
{
  // Whole pixels far outside any window all land on the limit.
  constexpr float Limit = 1e9f;
  // The negated comparison lets NaN in, which becomes 0. The limits come before the cast because a
  // float beyond the range of int32_t has no defined conversion.
  if (!(v > -Limit)) return v != v ? 0 : -int32_t(Limit);
  if (v > Limit) return int32_t(Limit);
  return int32_t(std::floor(v + 0.5f));
}
} // namespace

void SnapCache::Add(const Vector3P &p, const G3dMatrix &combined)
{
  G3dVector v{p.x, p.y, p.z, 1}, o;
  g3dTransformVector4(combined, v, o);
  // Points behind the camera or on its plane are left out, and the negated tests drop NaN too.
  if (!(o.w > 0)) return;
  float inv = 1 / o.w;
  float z = o.z * inv;
  if (!(z > 0)) return;
  _entries.push_back(Entry{RoundPixel(o.x * inv), RoundPixel(o.y * inv), z, p});
  // Sorting waits for the next Sorted call, so a long run of additions costs one sort.
  _sorted = false;
}

void SnapCache::Fill(const ObjectData &level, const G3dMatrix &combined)
{
  std::vector<uint8_t> candidate;
  RegionCandidatePoints(level, candidate);
  // Entries already in the cache are kept; Fill adds to them.
  _entries.reserve(_entries.size() + size_t(level.NPoints()));
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (candidate[size_t(i)]) Add(level.Point(i), combined);
}

void SnapCache::AddPoints(const Vector3P *points, int32_t count, const G3dMatrix &combined)
{
  for (int32_t i = 0; i < count; ++i) Add(points[i], combined);
}

const std::vector<SnapCache::Entry> &SnapCache::Sorted()
{
  if (_sorted) return _entries;
  // One entry per pixel: the nearest, or the first entered of equally near ones.
  std::stable_sort(_entries.begin(), _entries.end(), [](const Entry &a, const Entry &b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });
  // std::unique compares only neighbours and keeps the first of each run, so it depends on the
  // sort having put the nearest entry of a pixel first.
  _entries.erase(std::unique(_entries.begin(), _entries.end(),
                             [](const Entry &a, const Entry &b) { return a.x == b.x && a.y == b.y; }),
                 _entries.end());
  _sorted = true;
  return _entries;
}

bool SnapCache::Query(int32_t x, int32_t y, Vector3P &out)
{
  const std::vector<Entry> &entries = Sorted();
  // The walk starts at the key (x - Reach, y), so the first column's entries above the
  // cursor are not met, and the nearest entry met must itself lie within the box: a
  // nearer point just outside it answers no even when a farther one is inside.
  const int64_t startX = int64_t(x) - Reach;
  // The key carries x while y comes through the capture; the comparison has to agree with the
  // order in Sorted, or the search lands in the wrong place.
  auto at = std::lower_bound(entries.begin(), entries.end(), startX, [y](const Entry &e, int64_t key) {
    return e.x != key ? e.x < key : e.y < y;
  });
  const Entry *best = nullptr;
  int64_t bestD = 0;
  // Each row of the columns x - Reach to x + Reach is met, not just those near y. Of equally
  // distant entries the first met wins, the one with the smaller x and then the smaller y.
  for (; at != entries.end() && at->x <= int64_t(x) + Reach; ++at)
  {
    int64_t dx = int64_t(at->x) - x, dy = int64_t(at->y) - y;
    int64_t d = dx * dx + dy * dy;
    if (!best || d < bestD) best = &*at, bestD = d;
  }
  if (!best) return false;
  int64_t dx = int64_t(best->x) - x, dy = int64_t(best->y) - y;
  if (dx < -Reach || dx > Reach || dy < -Reach || dy > Reach) return false;
  out = best->point;
  return true;
}
