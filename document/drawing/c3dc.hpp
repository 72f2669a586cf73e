// The projecting drawing context: projects 3D points onto a canvas, clips segments at the
// near plane and at a clip rectangle, draws outlines with culling and per-edge pens,
// point markers and gradient-filled faces; C3DC2 adds a cache of projected vertices.
// In the Windows build the context is also the class library's device context (see
// drawDevice.hpp); everywhere it draws through its canvas.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/drawing/canvas.hpp"
#include "document/drawing/faceVisList.hpp"
#include "drawDevice.hpp"

#include <climits>
#include <cstdint>
#include <vector>

// Device coordinates stay within these limits; a cached vertex outside them has no
// screen point.
constexpr int32_t DrawCoordLimit = 31999;

// A projected point: x, y in window pixels, z as depth / w, and 1/w in place of w.
struct ProjPoint
{
  float x = 0, y = 0, z = 0, w = 1;
  bool InFront() const { return z >= 0 && w >= 0; }
  // In front of the view's camera, as the view's own marks take it: strictly (a point on
  // the camera's plane has no place on the screen).
  bool InFrontOfCamera() const { return z > 0 && w > 0; }
};

struct DrawRect
{
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DrawPlane
{
  float a, b, c, d;
};

// The plane through three points: normal (b - a) x (c - a), not normalised, and
// d = -(normal . b). The result is one shared record, valid until the next call.
const DrawPlane &CalcPlane(const Vector3P &a, const Vector3P &b, const Vector3P &c);

// Rounds to the nearest integer, clamped to the coordinate limits (NaN gives 0).
inline int32_t DrawRound(float v)
{
  if (!(v > -DrawCoordLimit)) return v != v ? 0 : -DrawCoordLimit;
  if (v > DrawCoordLimit) return DrawCoordLimit;
  // floor (v + 0.5) without a library call.
  float h = v + 0.5f;
  int32_t i = int32_t(h);
  return float(i) > h ? i - 1 : i;
}

enum MarkerKind : uint8_t { MarkerPixel = 0, MarkerRect, MarkerPlus, MarkerCross, MarkerEllipse, MarkerChar, MarkerCharPtr };

class C3DC : public DrawDevice
{
protected:
  DrawRect _clipRect;
  G3dMatrix _projection;
  int32_t _cullMode = 0;
  CanvasPen _savedPen;
  CanvasBrush _savedBrush;
  bool _penSaved = false, _brushSaved = false;
  ProjPoint _current, _second;
  Vector3P _delta{0, 0, 0};
  uint8_t _stripParity = 0;
  const CanvasPen *_edgePenOn = nullptr, *_edgePenOff = nullptr;
  bool _edgePensActive = true;
  int32_t _edgeMask = 0;
  float _lastDepth = 0;

public:
  // A context without a canvas draws once it has one (CopyFrom, or attached to a device
  // context in the Windows build).
  explicit C3DC(ICanvas *canvas = nullptr);
  C3DC(const C3DC &) = delete;
  C3DC &operator=(const C3DC &) = delete;
  // Selects back the pen and brush that were selected before the first replacement.
  ~C3DC();

  ICanvas *GetCanvas() const { return _canvas; }
  void SelectPen(const CanvasPen &pen);
  void SelectBrush(const CanvasBrush &brush);

  const G3dMatrix &GetProjection() const { return _projection; }
  void SetProjection(const G3dMatrix &m) { _projection = m; }
  const DrawRect &GetClipRect() const { return _clipRect; }
  void SetClipRect(const DrawRect &r) { _clipRect = r; }
  // clipRect = (0, 0, width - 1, height - 1) of a bitmap of that size.
  void SetClipToBitmap(int32_t width, int32_t height) { _clipRect = {0, 0, width - 1, height - 1}; }
  int32_t GetCullMode() const { return _cullMode; }
  void SetCullMode(int32_t mode) { _cullMode = mode; }
  void SetEdgePens(const CanvasPen *on, const CanvasPen *off, int32_t mask)
  {
    _edgePenOn = on, _edgePenOff = off, _edgeMask = mask, _edgePensActive = true;
  }
  const ProjPoint &GetCurrent() const { return _current; }
  float GetLastDepth() const { return _lastDepth; }

  void Project(const Vector3P &p, ProjPoint &out) const
  {
    const float *m = _projection.m;
    float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    if (w != 1)
    {
      float inv = 1 / w;
      x *= inv, y *= inv, z *= inv, w = inv;
    }
    out.x = x, out.y = y, out.z = z, out.w = w;
  }
  void MoveTo3D(const Vector3P &p);
  void MoveTo3D(float x, float y, float z) { MoveTo3D(Vector3P(x, y, z)); }
  void LineTo3D(const Vector3P &p);
  void LineTo3D(float x, float y, float z) { LineTo3D(Vector3P(x, y, z)); }
  // Outline current - second - p; p becomes second.
  void TriangleTo(const Vector3P &p);
  // Outline current - second - p - q.
  void QuadTo(const Vector3P &p, const Vector3P &q);
  // A marker at the projected point, or at current when none is given. For kind 6 size
  // is the address of one character.
  void DrawPoint3D(int32_t kind, intptr_t size, const Vector3P *p = nullptr);
  bool MoveToIfInside(const DrawRect &r, float x, float y, float z);
  // The pixel at the projected point; 1 when the point lies behind.
  uint32_t GetPixel3D(float x, float y, float z);
  // Starts a strip of hit tests: a becomes second and b current, and the next strip point
  // replaces second.
  void BeginStrip(const Vector3P &a, const Vector3P &b)
  {
    Project(a, _second);
    Project(b, _current);
    _stripParity = 0;
  }
  // The strip's next point p makes the triangle (second, current, p); true when the probe's
  // window position lies inside it and the probe lies in front of its plane by at least
  // 0.00001 (lastDepth then holds the plane's depth at the probe). p then replaces second
  // or current in turn. Face picking runs each face through it.
  bool StripHitTest(const Vector3P &p, const Vector3P &probe);
  // Fills with gradients (every point must have w > 0), outlined with the pen when asked.
  void GradientPolygon(const ProjPoint *points, const uint32_t *colours, int32_t count, bool outline);

  // Draws the segment a - b with the edge pen rules, near and rectangle clipping.
  void Segment(const ProjPoint &a, const ProjPoint &b)
  {
    ApplyEdgePen();
    DrawClipped(a, b);
  }
  // Outline of 3 or 4 projected points with culling; false when culled.
  bool Outline(const ProjPoint *p, int32_t n);
  void Marker(const ProjPoint &p, int32_t kind, intptr_t size);
  // +1, -1 or 0: the winding of three projected points on the screen.
  static int32_t Winding(const ProjPoint &a, const ProjPoint &b, const ProjPoint &c)
  {
    return WindingXY(a.x, a.y, b.x, b.y, c.x, c.y);
  }
  static int32_t WindingXY(float ax, float ay, float bx, float by, float cx, float cy)
  {
    float s = (ay - by) * (ax - cx) - (ay - cy) * (ax - bx);
    return s > 0 ? 1 : s < 0 ? -1 : 0;
  }
  // Whether a projected point lies in front and inside the clip rectangle.
  bool Inside(const ProjPoint &p) const
  {
    return p.InFront() && p.x >= _clipRect.left && p.x <= _clipRect.right && p.y >= _clipRect.top && p.y <= _clipRect.bottom;
  }

protected:
  void CopyStateFrom(const C3DC &other);
  // While edge pens are active: edgePenOn for an edge whose mask bit is 1, else edgePenOff.
  void ApplyEdgePen()
  {
    if (!_edgePensActive) return;
    const CanvasPen *pen = (_edgeMask & 1) ? _edgePenOn : _edgePenOff;
    if (pen) SelectPen(*pen);
  }
  void DrawClipped(const ProjPoint &a, const ProjPoint &b);
};

class C3DC2 : public C3DC
{
  // A cached vertex lives in three arrays: what every face reads (the window point, and
  // where it is in front and inside the clip rectangle its rounded pixel), what markers
  // and clipping read, and the pens and brushes of markers, kept only once one is set.
  // Faces read only the first, 16 bytes a vertex.
  struct Screen
  {
    float x, y;
    int32_t ix, iy; // ix is NotInside when the vertex is behind or outside
  };
  struct Depth
  {
    float z, w;
    uint8_t kind, size;
  };
  struct MarkerStyle
  {
    const CanvasPen *pen = nullptr;
    const CanvasBrush *brush = nullptr;
  };
  static constexpr int32_t NotInside = INT32_MIN;
  std::vector<Screen> _screen;
  std::vector<Depth> _depth;
  std::vector<MarkerStyle> _styles;

public:
  explicit C3DC2(ICanvas *canvas = nullptr) : C3DC(canvas) {}
  // Copies clip rectangle, culling, edge mask, current and second points and the matrix,
  // and draws on the same canvas. The pen and brush to restore stay with the original.
  void CopyFrom(const C3DC &other);
  // Leaves the pen and brush as they are when this context is destroyed: a context that
  // copied another one draws on that one's canvas and returns it as it found it.
  void ForgetSaved() { _penSaved = _brushSaved = false; }
  // Reallocates to exactly n records when n exceeds the capacity or is below half of it.
  void Reserve(int32_t n);
  int32_t Capacity() const { return int32_t(_screen.size()); }
  // Projects against the current matrix and clip rectangle (set them first); the marker's
  // pen and brush become none.
  void ProjectVertex(int32_t i, const Vector3P &p)
  {
    ProjPoint q;
    Project(p, q);
    Screen &s = _screen[size_t(i)];
    Depth &d = _depth[size_t(i)];
    s.x = q.x, s.y = q.y, d.z = q.z, d.w = q.w;
    if (Inside(q)) s.ix = DrawRound(q.x), s.iy = DrawRound(q.y);
    else s.ix = NotInside;
    if (!_styles.empty()) _styles[size_t(i)] = {};
  }
  void SetVertexMarker(int32_t i, int32_t size) { _depth[size_t(i)].kind = MarkerPlus, _depth[size_t(i)].size = uint8_t(size); }
  void SetVertexPen(int32_t i, const CanvasPen *pen, const CanvasBrush *brush);
  // The projected point of a cached vertex.
  ProjPoint GetPoint(int32_t i) const
  {
    const Screen &s = _screen[size_t(i)];
    const Depth &d = _depth[size_t(i)];
    return {s.x, s.y, d.z, d.w};
  }
  void DrawVertexMarkers(int32_t count);
  void LineBetween(int32_t i, int32_t j)
  {
    const Screen &a = _screen[size_t(i)], &b = _screen[size_t(j)];
    ApplyEdgePen();
    if (a.ix != NotInside && b.ix != NotInside) _canvas->Line(a.ix, a.iy, b.ix, b.iy);
    else DrawClipped(GetPoint(i), GetPoint(j));
  }
  bool IsFrontFacing(int32_t a, int32_t b, int32_t c) const
  {
    if (_cullMode == 0) return true;
    const Screen &p = _screen[size_t(a)], &q = _screen[size_t(b)], &r = _screen[size_t(c)];
    return WindingXY(p.x, p.y, q.x, q.y, r.x, r.y) != _cullMode;
  }
  bool GetScreenPoint(int32_t i, CanvasPoint &out) const;
};
