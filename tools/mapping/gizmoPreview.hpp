#pragma once
// The maths of the gizmo mapping dialog's texture preview: the map between texture
// coordinates and the window's pixels, the region of the mapping rectangle under the
// mouse, and what a drag does to the bounds or the view. The window itself draws and
// takes the mouse (shell/tools/).

#include <cstdint>

// The mapping bounds in the order uFrom, uTo, vFrom, vTo.
using GizmoBounds = float[4];

struct GizmoPreviewView
{
  float zoom = 1.25f;
  float centreU = 0.5f, centreV = 0.5f;
  int32_t width = 1, height = 1; // the client area in pixels

  // Centred on the bounds, the U range filling 1 / 1.25 of the width; a range of no
  // width (or not a number) starts at zoom 1.25.
  static GizmoPreviewView Start(const GizmoBounds bounds, int32_t width, int32_t height);
  // v grows downwards; x and y scale with the window's own width and height.
  void ToPixel(float u, float v, float &x, float &y) const;
  void ToUV(float x, float y, float &u, float &v) const;
};

// Whole numbers first..last (inclusive; none when first > last).
struct GizmoSpan
{
  int64_t first = 0, last = -1;
  int64_t Count() const { return last >= first ? last - first + 1 : 0; }
};

// The texture's tiles [i, i+1] x [j, j+1] under the mapping rectangle (i from
// floor(min(uFrom, uTo)) to below ceil(max(uFrom, uTo)), j likewise), cut to those the
// window shows, so that far bounds never draw tiles off the screen.
void GizmoTiles(const GizmoPreviewView &view, const GizmoBounds bounds, GizmoSpan &u, GizmoSpan &v);
// The whole u (vertical lines) and whole v (horizontal lines) inside the window.
void GizmoGridLines(const GizmoPreviewView &view, GizmoSpan &u, GizmoSpan &v);

enum class GizmoRegion : int32_t
{
  Outside,
  CornerUFromVFrom,
  CornerUFromVTo,
  EdgeUFrom,
  CornerUToVFrom,
  CornerUToVTo,
  EdgeUTo,
  EdgeVFrom,
  EdgeVTo,
  Inside
};

// The region of the rectangle with pixel corners (x0, y0) at (uFrom, vFrom) and (x1, y1)
// at (uTo, vTo) under the pixel (x, y): corners and edges within 5 pixels, the U edges
// before the V edges.
GizmoRegion GizmoRegionAt(float x, float y, float x0, float y0, float x1, float y1);

enum class GizmoCursor : int32_t
{
  Cross,
  SizeWestEast,
  SizeNorthSouth,
  SizeNorthWestSouthEast,
  SizeNorthEastSouthWest,
  SizeAll
};
GizmoCursor GizmoCursorOf(GizmoRegion region);

// A value within 0.05 of a whole number becomes that number.
float GizmoSnap(float value);

// A drag in the preview, from the press to the release.
class GizmoPreviewDrag
{
public:
  // The press at pixel (x, y): notes whether Alt was down and the region grabbed.
  void Press(const GizmoPreviewView &view, const GizmoBounds bounds, float x, float y, bool alt);
  // A move to (x, y). With Alt at the press the view zooms (both buttons) or pans and the
  // bounds stay; otherwise the grabbed region moves the bounds (a corner or an edge snaps
  // to whole numbers unless ctrl). True when the bounds changed and the dialog is told.
  bool Move(GizmoPreviewView &view, GizmoBounds bounds, float x, float y, bool bothButtons, bool ctrl);

  GizmoRegion Region() const { return _region; }

private:
  GizmoRegion _region = GizmoRegion::Outside;
  bool _alt = false;
  float _pressU = 0, _pressV = 0;
  float _lastX = 0, _lastY = 0;
};
