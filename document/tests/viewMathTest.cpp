// The view's mathematics: camera matrices, screen-to-model mapping, steering and zooming,
// the transform builders with their steps, the unwrapped rotation angle, snapping and its
// axis-lock filter.
#include "document/tests/levelFixtures.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Checks the view's arithmetic on small scenes whose results can be worked out by hand. Data
// mostly runs one way: a ViewCamera holds angles, distance, zoom and target, ViewMatrices::Update
// derives the matrices from it, and projection, snapping and the transform builders read those
// matrices. The matrices do not follow later camera changes, so a test that turns or moves a
// camera updates them again before relying on them. Tests of snapping and painting use a plain
// ten-pixels-a-unit matrix instead of a camera, which keeps their pixel distances readable.
constexpr float Pi = 3.14159265358979f;

MATCHER_P3(NearPoint, x, y, z, "")
{
  *result_listener << "is (" << arg.x << ", " << arg.y << ", " << arg.z << ")";
  // The tolerance is absolute and applies to each coordinate by itself. A NaN fails, since its
  // comparisons are false, and w is not looked at, so a G3dVector matches as well as a Vector3P.
  return std::fabs(arg.x - x) < 1e-3f && std::fabs(arg.y - y) < 1e-3f && std::fabs(arg.z - z) < 1e-3f;
}

// A Top view of 200 x 100 pixels: one unit of the orthographic projection is 50 pixels,
// and with the zoom of 0.1 one model unit is 5 pixels.
ViewCamera TopView()
{
  ViewCamera camera;
  SetViewDirection(camera, ViewTop);
  camera.width = 200;
  camera.height = 100;
  return camera;
}

TEST(ViewCamera, TheWorldMatrixTurnsModelAxesIntoCameraWorldAxes)
{
  // Model y becomes -z and model z becomes y, a quarter turn about X. The matrix leaves whole
  // numbers whole, hence the exact comparisons.
  G3dMatrix world;
  ViewWorldMatrix(world);
  G3dVector out;
  g3dTransformVector4(world, G3dVector{1, 2, 3, 1}, out);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 3);
  EXPECT_EQ(out.z, -2);
  EXPECT_EQ(out.w, 1);
}

TEST(ViewCamera, APerspectiveViewHasTheNearAndFarPlanesOfTheView)
{
  ViewCamera camera;
  camera.width = 400, camera.height = 300;
  ViewMatrices m;
  m.Update(camera);
  // Both axes get the same cotangent although the client is 400 x 300. The aspect ratio is left to
  // the viewport, which scales x and y alike by half the height, so pixels stay square.
  float cot = 1 / std::tan(camera.fov / 2);
  EXPECT_NEAR(m.projection(0, 0), cot, 1e-5);
  EXPECT_NEAR(m.projection(1, 1), cot, 1e-5);
  // Vectors are rows, so depth is (z x 10000 - 0.1 x 10000) / (10000 - 0.1) before the division by
  // w. Element (2, 3) copies the view depth into w. Depth is thus 0 at the near plane, z = 0.1,
  // and 1 at the far plane, z = 10000.
  EXPECT_NEAR(m.projection(2, 2), 10000 / (10000 - 0.1f), 1e-5);
  EXPECT_EQ(m.projection(2, 3), 1);
  EXPECT_NEAR(m.projection(3, 2), -0.1f * 10000 / (10000 - 0.1f), 1e-5);
  EXPECT_EQ(m.projection(3, 3), 0);
  // The viewport: centre (200, 150), 150 pixels a unit, y up.
  EXPECT_EQ(m.viewport(0, 0), 150);
  EXPECT_EQ(m.viewport(1, 1), -150);
  EXPECT_EQ(m.viewport(3, 0), 200);
  EXPECT_EQ(m.viewport(3, 1), 150);
  // The looked-at point sits in the middle, in front.
  ScreenPoint centre = m.Project(Vector3P(0, 0, 0));
  EXPECT_NEAR(centre.x, 200, 1e-3);
  EXPECT_NEAR(centre.y, 150, 1e-3);
  EXPECT_TRUE(centre.InFront());
}

TEST(ViewCamera, ATopViewShowsXToTheRightAndZUpwards)
{
  ViewCamera camera = TopView();
  ViewMatrices m;
  m.Update(camera);
  // From the client centre (100, 50), one unit of x goes 5 pixels right to 105 and two units of z
  // go 10 pixels up to 40, as window y grows downwards.
  ScreenPoint s = m.Project(Vector3P(1, 0, 2));
  EXPECT_NEAR(s.x, 105, 1e-4);
  EXPECT_NEAR(s.y, 40, 1e-4);
  EXPECT_EQ(s.w, 1) << "orthographic: no division";
  EXPECT_TRUE(s.InFront());
  EXPECT_THAT(m.forward, NearPoint(0, -1, 0)) << "it looks down";
  EXPECT_GT(m.Project(Vector3P(0, 1, 0)).z, 0);
  EXPECT_LT(m.Project(Vector3P(0, 1, 0)).z, m.Project(Vector3P(0, 0, 0)).z) << "higher points are nearer";
}

TEST(ViewCamera, ScreenToModelFindsThePointOnThePlaneParallelToTheScreen)
{
  // A screen position stands for a whole line of model points, so the reference point p picks the
  // plane, perpendicular to the view direction, on which the answer lies. Projecting p and mapping
  // back must return p, with parallel lines as well as converging ones.
  for (bool perspective : {true, false})
  {
    ViewCamera camera;
    camera.perspective = perspective;
    camera.width = 640, camera.height = 480;
    camera.target = G3dVector{0.5f, -1, 2, 1};
    ViewMatrices m;
    m.Update(camera);
    Vector3P p(1.5f, -2, 0.75f);
    ScreenPoint s = m.Project(p);
    G3dVector normal;
    EXPECT_THAT(m.ScreenToModel(s.x, s.y, &p, &normal), NearPoint(p.x, p.y, p.z)) << perspective;
    EXPECT_THAT(normal, NearPoint(m.forward.x, m.forward.y, m.forward.z));
    EXPECT_EQ(normal.w, 1);
    // Without a reference the plane passes through the origin.
    Vector3P q = m.ScreenToModel(100, 50);
    // The plane through the origin with normal m.forward holds just the points whose dot product
    // with it is 0.
    EXPECT_NEAR(q.Dot(m.forward), 0, 1e-3) << perspective;
    ScreenPoint back = m.Project(q);
    EXPECT_NEAR(back.x, 100, 0.01);
    EXPECT_NEAR(back.y, 50, 0.01);
  }
}

TEST(ViewCamera, ViewDirectionsSetAnglesProjectionLocksAndCulling)
{
  struct Case
  {
    int32_t command;
    float azimuth, elevation;
    int32_t name;
    bool perspective;
  } cases[] = {{ViewTop, 0, 0, 1242, false},          {ViewFront, 0, Pi / 2, 1243, false},
               {ViewLeft, 3 * Pi / 2, Pi / 2, 1244, false}, {ViewRight, Pi / 2, Pi / 2, 255, false},
               {ViewBack, Pi, Pi / 2, 256, false},     {ViewBottom, 0, Pi, 257, false},
               {ViewProjected, Pi / 4, 1.3962635f, 1245, true}};
  for (const Case &c : cases)
  {
    ViewCamera camera;
    // Both start values differ from what at least one kind of view must leave behind: the lock of
    // 1 has to become 3 or 7, and culling has to be cleared by the flat views.
    camera.axisLock = 1;
    camera.faceCulling = true;
    EXPECT_EQ(SetViewDirection(camera, c.command), c.name);
    EXPECT_NEAR(camera.azimuth, c.azimuth, 1e-6);
    EXPECT_NEAR(camera.elevation, c.elevation, 1e-6);
    EXPECT_EQ(camera.perspective, c.perspective);
    EXPECT_EQ(camera.lockRotation, !c.perspective);
    EXPECT_EQ(camera.axisLock, c.perspective ? 7 : 3);
    EXPECT_EQ(camera.faceCulling, c.perspective) << "flat views switch culling off, the 3D one keeps it";
  }
  ViewCamera camera;
  // A command that is not a view direction yields 0 instead of a name number.
  EXPECT_EQ(SetViewDirection(camera, 1), 0);
}

TEST(ViewCamera, WheelZoomStepsAndRotation)
{
  ViewCamera perspective;
  // A positive wheel delta moves away: 120 adds 1.2 to the distance of 20, and in a flat view
  // takes the zoom from 0.1 to 0.088. The zoom step multiplies instead: stepping in gives 0.088 x
  // 1.1 = 0.0968, stepping out gives 21.2 x 1.2 = 25.44.
  CameraWheel(perspective, 120);
  EXPECT_NEAR(perspective.distance, 21.2f, 1e-5);
  ViewCamera flat = TopView();
  CameraWheel(flat, 120);
  EXPECT_NEAR(flat.zoom, 0.088f, 1e-6);
  CameraZoomStep(flat, true);
  EXPECT_NEAR(flat.zoom, 0.0968f, 1e-6);
  CameraZoomStep(perspective, false);
  EXPECT_NEAR(perspective.distance, 25.44f, 1e-4);

  // Four pixels turn the camera by one degree, and -1 degree from azimuth 0 wraps to 359. The turn
  // happens although TopView has lockRotation set, so callers must honour that flag themselves.
  EXPECT_TRUE(CameraRotate(flat, -4, 0)) << "a turned flat view becomes a user view";
  EXPECT_NEAR(flat.azimuth, 2 * Pi - Pi / 180, 1e-5) << "angles stay within 0..2pi";
  EXPECT_FALSE(CameraRotate(perspective, 0, 4));
  EXPECT_NEAR(perspective.elevation, 1.3962635f + Pi / 180, 1e-5);
}

TEST(ViewCamera, PanningMovesTheTargetInCameraWorldAxes)
{
  ViewCamera camera = TopView();
  // At zoom 0.1 a pixel is worth 0.5 / 0.1 x 0.01 = 0.05, so 100 pixels give 5 and 40 pixels give
  // -2.
  CameraPan(camera, 100, 40);
  // (dx, -dy, 0) x 0.5 / zoom x 0.01.
  EXPECT_NEAR(camera.target.x, 5, 1e-5);
  EXPECT_NEAR(camera.target.y, -2, 1e-5);
  EXPECT_NEAR(camera.target.z, 0, 1e-5);
  ViewCamera perspective;
  perspective.azimuth = 0, perspective.elevation = 0;
  CameraDolly(perspective, 10, false);
  EXPECT_NEAR(perspective.distance, 21, 1e-5);
  CameraDolly(perspective, 10, true);
  EXPECT_NEAR(perspective.target.z, 0.1f, 1e-6) << "with Ctrl the target moves along the view";
  CameraLookAt(perspective, Vector3P(1, 2, 3));
  // The target is stored negated and in camera world axes: model (1, 2, 3) turns into (1, 3, -2),
  // whose negative is (-1, -3, 2). Code that writes the target directly has to do both steps.
  EXPECT_EQ(perspective.target.x, -1);
  EXPECT_EQ(perspective.target.y, -3);
  EXPECT_EQ(perspective.target.z, 2);
}

TEST(ViewCamera, ZoomToPointsCentresTheirBoxAndFitsIt)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{2, 0, 1}, {4, 0, 2}, {9, 0, 9}}, {});
  SetSel(*level.GetSelection(), "##.", "");
  ViewCamera camera = TopView();
  // A zoom this small is unusable as a starting scale, yet the fit must still come out right.
  camera.zoom = 1e-12f;
  ASSERT_TRUE(CameraZoomToPoints(camera, level, true, Vector3P()));
  ViewMatrices m;
  m.Update(camera);
  ScreenPoint a = m.Project(level.Point(0)), b = m.Project(level.Point(1));
  EXPECT_NEAR((a.x + b.x) / 2, 100, 1e-2);
  EXPECT_NEAR((a.y + b.y) / 2, 50, 1e-2);
  // The selected box is 2 wide and 1 high. At 80 pixels a unit it covers 160 of 200 pixels across
  // and 80 of 100 down, which is 0.8 both ways. The unselected third point must not widen it.
  EXPECT_NEAR(std::fabs(a.y - b.y), 80, 1e-2) << "0.8 of the client height, the tighter side";

  ViewCamera unchanged = TopView();
  // The zoom is put right before the points are looked at, so it changes even when the call finds
  // nothing to frame and returns false.
  unchanged.zoom = 1e11f;
  SetSel(*level.GetSelection(), "...", "");
  EXPECT_FALSE(CameraZoomToPoints(unchanged, level, true, Vector3P()));
  EXPECT_EQ(unchanged.zoom, 1) << "only the unusable zoom is reset";
}

// A perspective view moves its box of the points in front of the camera to the client
// centre and keeps its distance; points behind the camera do not count.
TEST(ViewCamera, ZoomToPointsInPerspectiveCentresTheBoxOfThePointsInFront)
{
  ViewCamera camera;
  camera.width = 300;
  camera.height = 200;
  const Vector3P pin(1, 2, 3);
  ViewMatrices before;
  before.Update(camera);
  // Points on the plane through the pin parallel to the screen, in the view's upper left,
  // and one behind the camera.
  std::vector<Vector3P> points;
  for (auto [x, y] : {std::pair{10.0f, 20.0f}, {60.0f, 20.0f}, {10.0f, 50.0f}, {60.0f, 50.0f}})
    points.push_back(before.ScreenToModel(x, y, &pin));
  // This is the eye only roughly, since the pin's plane need not be 20 units away. The pin is at
  // most 3.8 units from the origin, so ten units further back is behind the camera in any case,
  // and the assertion below confirms it.
  Vector3P eye = before.ScreenToModel(150, 100, &pin) - before.forward * 20.0f;
  points.push_back(eye - before.forward * 10.0f);
  ASSERT_FALSE(before.Project(points.back()).InFrontOfCamera());
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {points[0], points[1], points[2], points[3], points[4]}, {});
  ViewCamera framed = camera;
  ASSERT_TRUE(CameraZoomToPoints(framed, level, false, pin));
  EXPECT_EQ(framed.distance, camera.distance) << "the 3D view keeps its distance";
  EXPECT_EQ(framed.zoom, camera.zoom);
  EXPECT_EQ(framed.azimuth, camera.azimuth);
  ViewMatrices after;
  after.Update(framed);
  // Points 0 and 3 are opposite corners, at pixels (10, 20) and (60, 50). Their middle (35, 35)
  // has to move to (150, 100). The target shifts parallel to the screen, so the depth and with it
  // the width of 50 pixels stay.
  ScreenPoint first = after.Project(points[0]), last = after.Project(points[3]);
  EXPECT_NEAR((first.x + last.x) / 2, 150, 0.05) << "the box's centre at the client's centre";
  EXPECT_NEAR((first.y + last.y) / 2, 100, 0.05);
  EXPECT_NEAR(last.x - first.x, 50, 0.05) << "the box keeps its size";

  // Only the point behind the camera selected: nothing changes.
  SetSel(*level.GetSelection(), "....#", "");
  ViewCamera unchanged = camera;
  EXPECT_FALSE(CameraZoomToPoints(unchanged, level, true, pin));
  EXPECT_EQ(unchanged.target.x, camera.target.x);
  EXPECT_EQ(unchanged.target.y, camera.target.y);
  EXPECT_EQ(unchanged.target.z, camera.target.z);
  EXPECT_EQ(unchanged.distance, camera.distance);
}

// A point on the camera's plane (z = 0) has no place on the screen: it is not in front.
TEST(ViewCamera, InFrontOfTheCameraIsStrictlyInFront)
{
  // The last two values are z and w, and both must be above zero. A w of 0 could not be divided
  // by.
  EXPECT_TRUE((ScreenPoint{0, 0, 0.5f, 0.1f}).InFrontOfCamera());
  EXPECT_FALSE((ScreenPoint{0, 0, 0, 0.1f}).InFrontOfCamera());
  EXPECT_FALSE((ScreenPoint{0, 0, 0.5f, 0}).InFrontOfCamera());
  EXPECT_FALSE((ScreenPoint{0, 0, -0.5f, 0.1f}).InFrontOfCamera());
}

// Moving a perspective camera in follows the arithmetic as it stands, with no floor.
TEST(ViewCamera, MovingInChangesThePerspectiveDistanceByItsSteps)
{
  ViewCamera step, wheel, dolly;
  // The step multiplies, 0.6 x 0.8 = 0.48, and so cannot cross zero, while wheel and dolly
  // subtract: 1 - 1.2 = -0.2 and 1 - 50 x 0.1 = -4. Code that uses the distance must cope with
  // negative values.
  step.distance = 0.6f;
  CameraZoomStep(step, true);
  EXPECT_FLOAT_EQ(step.distance, 0.48f);
  wheel.distance = 1;
  CameraWheel(wheel, -120);
  EXPECT_NEAR(wheel.distance, -0.2f, 1e-5) << "past the point it looks at";
  dolly.distance = 1;
  CameraDolly(dolly, -50, false);
  EXPECT_FLOAT_EQ(dolly.distance, -4);
}

TEST(ViewCamera, LookAtFaceTurnsTheCameraAlongTheNormal)
{
  ViewCamera camera;
  // Looking straight down is elevation 0, as in the Top view. Looking along +X gives the angles of
  // the Right view.
  CameraLookAlong(camera, Vector3P(0, -1, 0));
  EXPECT_NEAR(camera.elevation, 0, 1e-6);
  CameraLookAlong(camera, Vector3P(1, 0, 0));
  EXPECT_NEAR(camera.azimuth, Pi / 2, 1e-6);
  EXPECT_NEAR(camera.elevation, Pi / 2, 1e-6);
}

// A Top view with its matrices and a transform context centred on (1, 0, 1). The context points at
// this object's own camera and matrices, so a copied Drag would still refer to the original's.
struct Drag
{
  ViewCamera camera = TopView();
  ViewMatrices matrices;
  TransformContext context;

  Drag()
  {
    matrices.Update(camera);
    context = TransformContext{&camera, &matrices, Vector3P(1, 0, 1), Vector3P(0, 0, 0), {}};
  }
  // Needed after a change of the camera's angles, because the matrices keep the values of the last
  // Update.
  void Refresh() { matrices.Update(camera); }
};

Vector3P Apply(const G3dMatrix &m, const Vector3P &p)
{
  G3dVector out;
  g3dTransformVector4(m, G3dVector{p.x, p.y, p.z, 1}, out);
  return Vector3P(out.x / out.w, out.y / out.w, out.z / out.w);
}

TEST(TransformBuilders, TranslationFollowsTheDragInModelUnitsWithItsStep)
{
  Drag d;
  G3dMatrix m;
  std::string status;
  MakeTranslation(d.context, 100, 50, 150, 40, m, &status);
  EXPECT_THAT(Apply(m, Vector3P()), NearPoint(10, 0, 2));
  EXPECT_EQ(status, "Translate (x,y,z): ( 10.000, 0.000, 2.000 )");
  // The step is in hundredths of a unit, so 300 means 3. The negated offsets -10 and -2 floor to
  // -12 and -3, which moves the points by 12 and 3: the move grows to the next step instead of
  // shrinking.
  d.context.steps.translate = 300;
  MakeTranslation(d.context, 100, 50, 150, 40, m);
  EXPECT_THAT(Apply(m, Vector3P()), NearPoint(12, 0, 3)) << "the offset is floored to the step before it is negated";
  d.context.steps.translate = 0;
  d.camera.axisLock = AxisLockX;
  MakeTranslation(d.context, 100, 50, 150, 40, m);
  EXPECT_THAT(Apply(m, Vector3P()), NearPoint(10, 0, 0)) << "a flat view with the X lock keeps the screen y";

  ViewCamera perspective;
  perspective.width = 300, perspective.height = 300;
  // Lock bits name the axes that may still move, not the ones held fixed. Here x and z are free
  // and y must come out as exactly 0.
  perspective.axisLock = AxisLockX | AxisLockZ;
  ViewMatrices pm;
  pm.Update(perspective);
  TransformContext pc{&perspective, &pm, Vector3P(), Vector3P(), {}};
  MakeTranslation(pc, 150, 150, 170, 100, m);
  EXPECT_EQ(Apply(m, Vector3P()).y, 0) << "the unlocked world axis is dropped";
}

TEST(TransformBuilders, RotationSnapsToItsStepAndTurnsAboutTheViewAxis)
{
  Drag d;
  // The step is in degrees while the angle passed is in radians. 22 degrees becomes 15.
  d.context.steps.rotate = 15;
  G3dMatrix m;
  std::string status;
  MakeRotation(d.context, 22 * Pi / 180, m, &status);
  EXPECT_EQ(status, "Rotation: 15.0");
  // The Top view looks along -Y: the centre stays, Y stays, the rest turns by 15 degrees.
  EXPECT_THAT(Apply(m, Vector3P(1, 0, 1)), NearPoint(1, 0, 1));
  Vector3P turned = Apply(m, Vector3P(2, 5, 1));
  EXPECT_NEAR(turned.y, 5, 1e-5);
  EXPECT_NEAR(std::hypot(turned.x - 1, turned.z - 1), 1, 1e-5);
  EXPECT_NEAR(std::fabs(std::atan2(turned.z - 1, turned.x - 1)), 15 * Pi / 180, 1e-5);

  d.camera.elevation = Pi / 2;
  d.Refresh();
  MakeRotation(d.context, Pi / 2, m);
  Vector3P front = Apply(m, Vector3P(1, 0, 5));
  EXPECT_NEAR(front.z, 5, 1e-5) << "a Front view turns about Z";
}

TEST(TransformBuilders, ScalesSnapAndNeverGoNegative)
{
  Drag d;
  G3dMatrix m;
  std::string status;
  // A negative factor is held at 0, which collapses the model onto the centre (1, 0, 1).
  MakeScale(d.context, -0.5f, m, &status);
  EXPECT_EQ(status, "Scale: 0");
  EXPECT_THAT(Apply(m, Vector3P(5, 5, 5)), NearPoint(1, 0, 1));
  d.context.steps.scale = 10;
  // The uniform scale floors to its step, so 127 % becomes 120 %, whereas the two-axis scale below
  // makes 130 % of the same factor. About the centre, x = 2 then goes to 1 + 1 x 1.3 = 2.3, and
  // the depth axis y is left alone.
  MakeScale(d.context, 1.27f, m, &status);
  EXPECT_EQ(status, "Scale: 120");
  MakeScaleXY(d.context, 1.27f, 1, m, &status);
  EXPECT_EQ(status, "Scale: x: 130%  y: 100%") << "the two-axis scale rounds to the nearest step";
  // In the Top view screen x is model x and screen y is model z.
  EXPECT_THAT(Apply(m, Vector3P(2, 3, 2)), NearPoint(2.3f, 3, 2));
  d.context.steps.scale = 0;
  MakeScaleXY(d.context, 1, 2, m);
  EXPECT_THAT(Apply(m, Vector3P(2, 3, 2)), NearPoint(2, 3, 3));
  MakeScaleXY(d.context, -1, -1, m);
  EXPECT_THAT(Apply(m, Vector3P(2, 3, 2)), NearPoint(1, 3, 1));
  // False mirrors across the screen's x, 1 - (2 - 1) = 0, and true does the same along the
  // screen's y, which is model z here.
  MakeMirror(d.context, false, m);
  EXPECT_THAT(Apply(m, Vector3P(2, 3, 2)), NearPoint(0, 3, 2));
  MakeMirror(d.context, true, m);
  EXPECT_THAT(Apply(m, Vector3P(2, 3, 2)), NearPoint(2, 3, 0));
}

TEST(TransformBuilders, FrameFormsActAlongTheLockedAxesOfTheFrame)
{
  Drag d;
  // A frame turned a quarter about Y, with its origin at (1, 0, 0).
  G3dMatrix frame;
  g3dMatrixRotationY(frame, Pi / 2);
  frame(3, 0) = 1;
  d.camera.axisLock = AxisLockX;
  G3dMatrix m;
  std::string status;
  MakeFrameTranslation(d.context, frame, 2, m, &status);
  EXPECT_EQ(status, "Translate (x,y,z): ( 2.000, 0.000, 0.000 )");
  // The frame's X axis is the model's Z.
  EXPECT_THAT(Apply(m, Vector3P(1, 0, 0)), NearPoint(1, 0, 2));
  // Scaling is about the frame's origin (1, 0, 0), not the context's centre: (1, 0, 1) lies one
  // unit along the frame's X and goes to three. The point (2, 0, 0) is off along another frame
  // axis and stays.
  MakeFrameScale(d.context, frame, 3, m);
  EXPECT_THAT(Apply(m, Vector3P(1, 0, 1)), NearPoint(1, 0, 3));
  EXPECT_THAT(Apply(m, Vector3P(2, 0, 0)), NearPoint(2, 0, 0));
  d.camera.axisLock = AxisLockY;
  MakeFrameRotation(d.context, frame, Pi / 2, m);
  Vector3P turned = Apply(m, Vector3P(1, 0, 1));
  EXPECT_NEAR(turned.y, 0, 1e-5);
  EXPECT_NEAR(std::hypot(turned.x - 1, turned.z), 1, 1e-5) << "turned about the frame's Y through its origin";
}

TEST(RotationAngle, ADragAroundTheCentreKeepsAContinuousAngle)
{
  // The angle is read and written back on each call. The result is the turn nearest to it, so one
  // variable must serve a whole drag and start at 0. At (-10, 0) a bare arctangent would jump to
  // -Pi / 2, but following on from Pi gives 3 Pi / 2.
  float previous = 0;
  // The anchor straight below the centre in window coordinates.
  EXPECT_NEAR(RotationAngle(0, 0, 0, 10, 10, 0, previous), Pi / 2, 1e-6);
  EXPECT_NEAR(RotationAngle(0, 0, 0, 10, 0, -10, previous), Pi, 1e-6);
  EXPECT_NEAR(RotationAngle(0, 0, 0, 10, -10, 0, previous), 3 * Pi / 2, 1e-5) << "past a half turn without a jump";
  EXPECT_NEAR(RotationAngle(0, 0, 0, 10, 0, 10, previous), 2 * Pi, 1e-5);
  EXPECT_NEAR(previous, 2 * Pi, 1e-5);
  float back = 2 * Pi;
  EXPECT_NEAR(RotationAngle(0, 0, 0, 10, -1, 10, back), 2 * Pi - std::atan2(1.0f, 10.0f), 1e-5);
}

G3dMatrix ViewOfTenPixelsAUnit()
{
  G3dMatrix m;
  g3dMatrixScale(m, 10, 10, 1);
  // Puts points with z = 0 at depth 1. Without it they would lie at depth 0, which does not count
  // as in front, and would be dropped.
  m(3, 2) = 1;
  return m;
}

TEST(SnapCache, FindsTheNearestVisiblePointWithinFivePixels)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  // Points 0 and 1 share a pixel (point 1 nearer); 2 is hidden; 3 is behind.
  BuildLevel(level, {{1, 1, 2}, {1, 1, 0.5f}, {2, 2, 0}, {3, 3, -5}, {1.3f, 1, 0}}, {});
  SetSel(*level.GetHidden(), "..#..", "");
  SnapCache cache;
  cache.Fill(level, ViewOfTenPixelsAUnit());
  // Two of five points are entered, at pixels (10, 10) and (13, 10). The first pixel goes to point
  // 1, whose depth of 1.5 beats point 0's 3.
  EXPECT_EQ(cache.Count(), 2);
  Vector3P found;
  ASSERT_TRUE(cache.Query(11, 10, found));
  EXPECT_THAT(found, NearPoint(1, 1, 0.5f)) << "the nearer point keeps the pixel";
  ASSERT_TRUE(cache.Query(12, 14, found));
  EXPECT_THAT(found, NearPoint(1.3f, 1, 0));
  EXPECT_FALSE(cache.Query(20, 20, found)) << "the hidden point is not entered";
  EXPECT_FALSE(cache.Query(30, 30, found)) << "nor the one behind";
  // The limit applies to each axis, not to the straight distance, which is about 7.1 pixels here.
  EXPECT_TRUE(cache.Query(5, 15, found)) << "five pixels off in both axes still snaps";
  EXPECT_FALSE(cache.Query(4, 10, found)) << "six pixels off does not";
  cache.Clear();
  EXPECT_TRUE(cache.IsEmpty());
  Vector3P extra(5, 5, 0);
  cache.AddPoints(&extra, 1, ViewOfTenPixelsAUnit());
  EXPECT_TRUE(cache.Query(50, 50, found));
}

// Entries are walked by column and then by row, starting five columns left at the cursor's own
// row. So (45, 49) is passed over while (45, 51) is met. The five-pixel limit is tested only on
// the nearest entry met: (50, 56) at distance 6 beats (55, 55) at 7.1, then fails the limit, and
// nothing snaps.
TEST(SnapCache, TheNearestPointMetFromTheLeftColumnAtTheCursorsRowDecides)
{
  // Pixels are ten times the coordinates; the cursor is at (50, 50).
  struct Case
  {
    std::vector<Vector3P> points;
    bool snaps;
    Vector3P found;
    const char *why;
  } cases[] = {
    {{{5, 5.6f, 0}, {5.5f, 5.5f, 0}}, false, {}, "the nearest met is six pixels below: no snap to the corner one"},
    {{{5.5f, 5.5f, 0}}, true, {5.5f, 5.5f, 0}, "alone, the corner five pixels off snaps"},
    {{{4.5f, 4.9f, 0}}, false, {}, "five left and one up lies before the walk's first key"},
    {{{4.5f, 5.1f, 0}}, true, {4.5f, 5.1f, 0}, "five left and one down is met"},
    {{{5.4f, 4.9f, 0}, {5, 5.3f, 0}}, true, {5, 5.3f, 0}, "the nearer of two inside"},
  };
  for (const Case &c : cases)
  {
    SnapCache cache;
    cache.AddPoints(c.points.data(), int32_t(c.points.size()), ViewOfTenPixelsAUnit());
    Vector3P found(0, 0, 0);
    ASSERT_EQ(cache.Query(50, 50, found), c.snaps) << c.why;
    if (c.snaps) EXPECT_THAT(found, NearPoint(c.found.x, c.found.y, c.found.z)) << c.why;
  }
}

TEST(Paint, TheBrushBlendsWeightsByDistanceAndSkipsHiddenPoints)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  // At 0, 1.5 and 2.5 brush radii from the brush at (0, 0), one hidden, one behind.
  BuildLevel(level, {{0, 0, 0}, {1.5f, 0, 0}, {2.5f, 0, 0}, {0.2f, 0, 0}, {0, 0.2f, -3}}, {});
  SetSel(*level.GetHidden(), "...#.", "");
  PaintBrush brush;
  brush.innerRadius = 10, brush.outerRadius = 20, brush.strength = 0.5f, brush.weight = 1;
  // A pixel distance of 0 gets the full strength, 0.5 x 255 rounded to 128. Point 1 is 15 pixels
  // away, half way from 10 to 20, and gets half of that, 64. Point 2 at 25 pixels is outside.
  // Points 3 and 4 are only 2 pixels away and are left out for their state alone.
  PaintWeights(level, ViewOfTenPixelsAUnit(), 0, 0, brush);
  const Selection &sel = *level.GetSelection();
  EXPECT_EQ(sel.PointWeight(0), 128) << "half way to full weight";
  EXPECT_EQ(sel.PointWeight(1), 64) << "half strength half way between the radii";
  EXPECT_EQ(sel.PointWeight(2), 0);
  EXPECT_EQ(sel.PointWeight(3), 0) << "hidden";
  EXPECT_EQ(sel.PointWeight(4), 0) << "behind";
  brush.weight = 0;
  PaintWeights(level, ViewOfTenPixelsAUnit(), 0, 0, brush);
  EXPECT_EQ(sel.PointWeight(0), 64) << "painting towards 0 takes weight away";
}

TEST(SelectionCenter, TheMeanOfTheSelectedOrOfAllPoints)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {0, 4, 2}}, {});
  EXPECT_THAT(SelectionCenter(level, false), NearPoint(2.0f / 3, 4.0f / 3, 2.0f / 3));
  // An empty selection gives the origin and does not divide by a count of zero.
  EXPECT_THAT(SelectionCenter(level, true), NearPoint(0, 0, 0)) << "nothing selected";
  SetSel(*level.GetSelection(), ".++", "");
  EXPECT_THAT(SelectionCenter(level, true), NearPoint(1, 2, 1));
}

TEST(ConstrainSnap, KeepsTheLockedAxesOfTheMove)
{
  ViewCamera perspective;
  perspective.axisLock = AxisLockX;
  ViewMatrices pm;
  pm.Update(perspective);
  // In a perspective view the lock bits mean model axes. In a flat view they mean screen axes, so
  // the Y lock in the Top view lets model z through, and the depth, model y, keeps its start value
  // under either lock.
  EXPECT_THAT(ConstrainSnap(perspective, pm, Vector3P(0, 0, 0), Vector3P(1, 2, 3)), NearPoint(1, 0, 0));
  ViewCamera top = TopView();
  top.axisLock = AxisLockX;
  ViewMatrices tm;
  tm.Update(top);
  EXPECT_THAT(ConstrainSnap(top, tm, Vector3P(1, 1, 1), Vector3P(2, 3, 4)), NearPoint(2, 1, 1));
  top.axisLock = AxisLockY;
  EXPECT_THAT(ConstrainSnap(top, tm, Vector3P(1, 1, 1), Vector3P(2, 3, 4)), NearPoint(1, 1, 4)) << "screen y is model z";
}
} // namespace
