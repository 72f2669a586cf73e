// The mathematics of a model view: its camera and projection, screen-to-model mapping,
// camera steering and zooming, the transform builders of the mouse drags with their
// steps, the unwrapped rotation angle, and snapping to model points under the cursor.
// Portable and free of windows: the view window keeps a ViewCamera per view and calls
// these from its message handlers.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/view/screenProjection.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// Axes the transforms may move along.
enum AxisLockBits : int32_t
{
  AxisLockX = 1,
  AxisLockY = 2,
  AxisLockZ = 4
};

// The camera and display state of one view, with the first view's values. Angles are in
// radians; _target is the negated looked-at point in camera-world axes, where a model
// point (x, y, z) is (x, z, -y).
struct ViewCamera
{
  float fov = 0.8726646f;
  float azimuth = 0.7853982f;
  float elevation = 1.3962635f;
  float distance = 20;
  float zoom = 0.1f;
  G3dVector target{0, 0, 0, 1};
  bool perspective = true;
  bool lockRotation = false;
  bool faceCulling = true;
  int32_t axisLock = 3;
  int32_t plane = 3;
  // The client size in pixels.
  int32_t width = 1;
  int32_t height = 1;
};

// The view directions of the View menu.
enum ViewDirection : int32_t
{
  ViewLeft = 32785,
  ViewTop = 32786,
  ViewFront = 32787,
  ViewProjected = 32788,
  ViewRight = 33168,
  ViewBack = 33169,
  ViewBottom = 33170
};

// Sets the angles, projection, rotation lock, axis lock (to the plane) and culling of a
// view direction; returns the string id of the view's name (0 for an unknown command,
// which changes nothing).
int32_t SetViewDirection(ViewCamera &camera, int32_t command);

// The matrices of a view for one drawing: world (model to camera-world axes), view
// (orbit), projection, viewport, and their product with its inverse. Points are row
// vectors; screen coordinates are x / w and y / w of point x combined.
struct ViewMatrices
{
  G3dMatrix world, view, projection, viewport, combined, inverse;
  // The model-space direction in which the camera looks (unit length).
  Vector3P forward;

  void Update(const ViewCamera &camera);
  ScreenPoint Project(const Vector3P &p) const { return ProjectToScreen(combined, p); }
  // The model point where the ray through the window point meets the plane through the
  // reference point (the origin when none) parallel to the screen; normal, when asked,
  // gets that plane's normal (x, y, z, 1).
  Vector3P ScreenToModel(float x, float y, const Vector3P *reference = nullptr, G3dVector *normal = nullptr) const;
  // The ray through a window point: a start on the near plane and a direction.
  void ScreenRay(float x, float y, Vector3P &start, Vector3P &direction) const;
};

// The model-to-camera-world matrix with rows (1, 0, 0), (0, 0, -1), (0, 1, 0).
void ViewWorldMatrix(G3dMatrix &m);

// Camera steering. Movements are in pixels.
// Pan: (dx, -dy, 0) turned into camera-world axes, times the distance (perspective) or
// 0.5 / zoom (orthographic) times 0.01, added to the target.
void CameraPan(ViewCamera &camera, float dx, float dy);
// Turns by 0.25 degrees a pixel, both angles kept in 0..2pi. True when an orthographic
// view turned (it is then a "User view").
bool CameraRotate(ViewCamera &camera, float dx, float dy);
// Both buttons: with Ctrl the target moves along the view direction, else the distance
// (perspective) or the zoom (orthographic) changes.
void CameraDolly(ViewCamera &camera, float dy, bool ctrl);
// The mouse wheel: distance += delta x 0.01, or zoom x= (1 - delta x 0.001).
void CameraWheel(ViewCamera &camera, float delta);
// Zoom In (33080) and Zoom Out (33081): distance -= or += 0.2 x distance, or zoom x= 1.1
// or 0.9.
void CameraZoomStep(ViewCamera &camera, bool in);
// Looks at the model point: target = (-p.x, -p.z, p.y).
void CameraLookAt(ViewCamera &camera, const Vector3P &p);
// Turns the camera to look along the sum n of the selected faces' unit normals.
void CameraLookAlong(ViewCamera &camera, const Vector3P &n);
// Moves the camera so that the box's centre (window pixels) comes to the client centre,
// and in orthographic views zooms so that the box fills 0.8 of the client; an unusable
// zoom becomes 1. pin is the reference of the screen-to-model planes.
void CameraFrameBox(ViewCamera &camera, const ScreenRect &box, const Vector3P &pin);
// Zoom to Drawing (all points) or to Selection (the selected points): the screen box of
// the points in front of the camera is framed as CameraFrameBox frames it (a perspective
// view keeps its distance). False when no point is in front (only an unusable zoom is
// reset then).
bool CameraZoomToPoints(ViewCamera &camera, const ObjectData &level, bool selectedOnly, const Vector3P &pin);

// The steps of the transform drags (options 1012, 1013 and 1014): translation in
// hundredths of a unit, rotation in degrees, scale in percent; 0 means no step.
struct TransformSteps
{
  float translate = 0;
  float rotate = 0;
  float scale = 0;
};

// What the builders need of the view: its camera, its matrices and the transform centre
// (the pin, or the centre of the selected points).
struct TransformContext
{
  const ViewCamera *camera;
  const ViewMatrices *matrices;
  Vector3P centre;
  Vector3P pin;
  TransformSteps steps;
};

// The transform builders of the mouse drags; each writes its status text when asked.
void MakeTranslation(const TransformContext &c, float sx, float sy, float ex, float ey, G3dMatrix &out,
                     std::string *status = nullptr);
void MakeRotation(const TransformContext &c, float angle, G3dMatrix &out, std::string *status = nullptr);
void MakeScale(const TransformContext &c, float factor, G3dMatrix &out, std::string *status = nullptr);
void MakeScaleXY(const TransformContext &c, float fx, float fy, G3dMatrix &out, std::string *status = nullptr);
void MakeMirror(const TransformContext &c, bool aboutViewY, G3dMatrix &out);
// The forms for a shown local axis frame L (rows X, Y, Z, origin): inverse(L) x A x L,
// A made for each locked axis in the order X, Y, Z.
void MakeFrameRotation(const TransformContext &c, const G3dMatrix &frame, float angle, G3dMatrix &out,
                       std::string *status = nullptr);
void MakeFrameScale(const TransformContext &c, const G3dMatrix &frame, float factor, G3dMatrix &out,
                    std::string *status = nullptr);
void MakeFrameTranslation(const TransformContext &c, const G3dMatrix &frame, float amount, G3dMatrix &out,
                          std::string *status = nullptr);

// The mean position of the level's points, or of those of non-zero weight in its current
// selection; the origin when none is counted. The centre of the drags without the pin.
Vector3P SelectionCenter(const ObjectData &level, bool selectedOnly);

// The paint-vertices brush of the frame: the weight painted towards, the radii (pixels)
// of full strength and of no effect, and the blend factor per stroke.
struct PaintBrush
{
  float weight = 1;
  float innerRadius = 10;
  float outerRadius = 20;
  float strength = 0.2f;
};

// One dab of the brush at a window point: every point that is not hidden and lies in
// front moves its weight towards the brush's by the strength, full inside the inner
// radius and falling linearly to nothing at the outer one. Writes the level's current
// selection directly; the view makes the painted weights one undoable step at the release.
void PaintWeights(ObjectData &level, const G3dMatrix &combined, float x, float y, const PaintBrush &brush);

// The angle of a rotating drag about the projected centre: the turn from the anchor to
// the point, unwrapped to lie within pi of the previous angle, which it replaces.
float RotationAngle(float cx, float cy, float ax, float ay, float px, float py, float &previous);

// The axis-lock filter of a snapped move from origin to p: in a perspective view the
// locked model axes take p's coordinates; in an orthographic view the move is taken in
// screen axes and the unlocked ones are dropped.
Vector3P ConstrainSnap(const ViewCamera &camera, const ViewMatrices &matrices, const Vector3P &origin, const Vector3P &p);

// The screen positions of the visible points of a level, for snapping in Move pin mode.
// One entry per whole pixel (the nearest point wins it), ordered by x, then y.
class SnapCache
{
public:
  // The radius of the snap box in pixels.
  static constexpr int32_t Reach = 5;

  bool IsEmpty() const { return _entries.empty(); }
  void Clear() { _entries.clear(); }
  // Enters the points of the level that are neither hidden nor of a shown proxy and lie in
  // front of the camera (z > 0, w > 0).
  void Fill(const ObjectData &level, const G3dMatrix &combined);
  // Enters more points (the shown proxies' models, already placed) the same way.
  void AddPoints(const Vector3P *points, int32_t count, const G3dMatrix &combined);
  // The model point of the entry nearest the cursor (the first of equals) among those from
  // the key (x - Reach, y) up to the column x + Reach, when it lies within Reach pixels in
  // x and in y; false otherwise.
  bool Query(int32_t x, int32_t y, Vector3P &out);
  int32_t Count() { return int32_t(Sorted().size()); }

private:
  struct Entry
  {
    int32_t x, y;
    float z;
    Vector3P point;
  };
  void Add(const Vector3P &p, const G3dMatrix &combined);
  const std::vector<Entry> &Sorted();
  std::vector<Entry> _entries;
  bool _sorted = true;
};
