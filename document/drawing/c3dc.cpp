// Projection, near and rectangle clipping, outlines, markers and gradient fills of the
// drawing context, and the projected-vertex cache.
#include "document/drawing/c3dc.hpp"

#include <cmath>

namespace
{
// The one result buffer of CalcPlane. Every call overwrites it, so a returned reference holds its
// values only until the next call.
DrawPlane GPlane;

// One bit for each side that the point lies beyond. The comparisons are strict, so a point exactly
// on an edge has code 0, which is what lets an end moved by ClipEnd count as inside.
int32_t OutCode(double x, double y, const DrawRect &r)
{
  return (y < r.top ? 1 : 0) | (y > r.bottom ? 2 : 0) | (x < r.left ? 4 : 0) | (x > r.right ? 8 : 0);
}

// Moves p along the segment from q towards p to the first boundary that p lies beyond,
// as seen from q; the coordinate of that boundary is set exactly.
void ClipEnd(double &px, double &py, double qx, double qy, int32_t code, const DrawRect &r)
{
  // t is the share of the way from q to p, and the smallest share wins. In a rectangle from 0 to
  // 100 with q (50, 50) and p (150, 250), the right edge gives 0.5 and the bottom 0.25, so p
  // becomes (75, 100).
  double t = 1;
  int32_t bound = -1;
  double dx = px - qx, dy = py - qy;
  auto candidate = [&](int32_t bit, double edge, double from, double delta) {
    // Without movement along this coordinate the segment never crosses the edge, and the division
    // below would have a zero divisor.
    if (!(code & bit) || delta == 0) return;
    double s = (edge - from) / delta;
    if (s < t) t = s, bound = bit;
  };
  candidate(1, r.top, qy, dy);
  candidate(2, r.bottom, qy, dy);
  candidate(4, r.left, qx, dx);
  candidate(8, r.right, qx, dx);
  if (bound < 0) return;
  px = qx + dx * t, py = qy + dy * t;
  // Rounding in the product could leave the coordinate slightly outside the edge, and DrawClipped
  // would then drop the segment when it tests the codes again.
  if (bound == 1) py = r.top;
  else if (bound == 2) py = r.bottom;
  else if (bound == 4) px = r.left;
  else px = r.right;
}

// The point of the segment a (in front) - b (behind) on the plane z = 0.
ProjPoint NearPoint(const ProjPoint &a, const ProjPoint &b)
{
  // The w of a projected point holds the reciprocal of the homogeneous w, so dividing by it undoes
  // the perspective division. The interpolation has to run on these undivided values, where the
  // segment is still linear in t.
  float wa = 1 / a.w, wb = 1 / b.w;
  float ax = a.x * wa, ay = a.y * wa, az = a.z * wa;
  float bx = b.x * wb, by = b.y * wb, bz = b.z * wb;
  // With z of opposite signs the divisor cannot be zero. For az = 1 and bz = -3, t is 0.25, a
  // quarter of the way from a to b.
  float t = az / (az - bz);
  ProjPoint r;
  r.x = ax + (bx - ax) * t, r.y = ay + (by - ay) * t, r.z = az + (bz - az) * t;
  float w = wa + (wb - wa) * t;
  if (w != 1)
  {
    float inv = 1 / w;
    r.x *= inv, r.y *= inv, r.z *= inv;
    r.w = inv;
  }
  else r.w = 1;
  return r;
}
} // namespace

// The normal is (b - a) x (c - a), left at its raw length, and d is chosen so that a*x + b*y + c*z
// + d is 0 on the plane. Three points on one line give a zero normal.
const DrawPlane &CalcPlane(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  Vector3P u = b - a, v = c - a;
  GPlane.a = u.y * v.z - u.z * v.y;
  GPlane.b = u.z * v.x - u.x * v.z;
  GPlane.c = u.x * v.y - u.y * v.x;
  GPlane.d = -(GPlane.a * b.x + GPlane.b * b.y + GPlane.c * b.z);
  return GPlane;
}

C3DC::C3DC(ICanvas *canvas) : DrawDevice(canvas) { g3dMatrixIdentity(_projection); }

// Puts back the brush and pen that the canvas had before this context first selected its own; what
// was never changed is left alone.
C3DC::~C3DC()
{
  if (!_canvas) return;
  if (_brushSaved) _canvas->SelectBrush(_savedBrush);
  if (_penSaved) _canvas->SelectPen(_savedPen);
}

void C3DC::SelectPen(const CanvasPen &pen)
{
  CanvasPen old = _canvas->SelectPen(pen);
  // Only the first replaced pen is kept. Later calls get back pens that this context selected
  // itself, and saving those would make the destructor restore the wrong one.
  if (!_penSaved) _savedPen = old, _penSaved = true;
}

void C3DC::SelectBrush(const CanvasBrush &brush)
{
  CanvasBrush old = _canvas->SelectBrush(brush);
  if (!_brushSaved) _savedBrush = old, _brushSaved = true;
}

void C3DC::CopyStateFrom(const C3DC &o)
{
  ShareDevice(o);
  _clipRect = o._clipRect;
  _cullMode = o._cullMode;
  _edgeMask = o._edgeMask;
  _current = o._current;
  _second = o._second;
  _projection = o._projection;
}

void C3DC::MoveTo3D(const Vector3P &p)
{
  ProjPoint q;
  Project(p, q);
  // The step on the screen needs the old current point, so it is taken before _current is
  // overwritten.
  _delta = Vector3P(q.x - _current.x, q.y - _current.y, q.z - _current.z);
  _current = q;
}

void C3DC::LineTo3D(const Vector3P &p)
{
  ProjPoint q;
  Project(p, q);
  Segment(_current, q);
  _delta = Vector3P(q.x - _current.x, q.y - _current.y, q.z - _current.z);
  _current = q;
  _edgePensActive = false;
}

void C3DC::DrawClipped(const ProjPoint &a0, const ProjPoint &b0)
{
  bool aIn = a0.InFront(), bIn = b0.InFront();
  // Most segments of a view lie wholly in front and inside.
  if (Inside(a0) && Inside(b0))
  {
    _canvas->Line(DrawRound(a0.x), DrawRound(a0.y), DrawRound(b0.x), DrawRound(b0.y));
    return;
  }
  if (!aIn && !bIn) return;
  ProjPoint a = aIn ? a0 : NearPoint(b0, a0);
  ProjPoint b = bIn ? b0 : NearPoint(a0, b0);
  double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  // A NaN compares false with every edge and would get code 0, as if it were inside, so it has to
  // be caught before the codes are used.
  if (std::isnan(ax) || std::isnan(ay) || std::isnan(bx) || std::isnan(by)) return;
  int32_t ca = OutCode(ax, ay, _clipRect), cb = OutCode(bx, by, _clipRect);
  // A shared bit means that both ends lie beyond the same edge, so no part of the segment can be
  // visible.
  if (ca & cb) return;
  if (ca | cb)
  {
    if (ca) ClipEnd(ax, ay, bx, by, ca, _clipRect);
    cb = OutCode(bx, by, _clipRect);
    if (cb) ClipEnd(bx, by, ax, ay, cb, _clipRect);
    ca = OutCode(ax, ay, _clipRect), cb = OutCode(bx, by, _clipRect);
    // A segment that passes outside a corner still has an end outside after both moves. In a
    // rectangle from 0 to 100, (-50, 20) to (20, -50) becomes (0, -30) to (-30, 0) and is dropped.
    if (ca | cb) return;
  }
  _canvas->Line(DrawRound(float(ax)), DrawRound(float(ay)), DrawRound(float(bx)), DrawRound(float(by)));
}

// Needs at least three points, since the winding is taken from the first three. A culled figure
// returns false before the loop and so leaves _edgeMask unshifted.
bool C3DC::Outline(const ProjPoint *p, int32_t n)
{
  if (_cullMode != 0 && Winding(p[0], p[1], p[2]) == _cullMode)
  {
    _edgePensActive = false;
    return false;
  }
  for (int32_t i = 0; i < n; ++i)
  {
    Segment(p[i], p[(i + 1) % n]);
    // Each edge uses up one bit of the mask, so after a triangle the fourth bit has become the
    // lowest one for the next figure.
    _edgeMask >>= 1;
  }
  _edgePensActive = false;
  return true;
}

// Builds a fan: _current stays the shared corner and only _second moves on to the new point. It
// moves even when the triangle was culled, so the next one still joins correctly.
void C3DC::TriangleTo(const Vector3P &p)
{
  ProjPoint q[3] = {_current, _second, {}};
  Project(p, q[2]);
  Outline(q, 3);
  _second = q[2];
}

void C3DC::QuadTo(const Vector3P &p, const Vector3P &r)
{
  ProjPoint q[4] = {_current, _second, {}, {}};
  Project(p, q[2]);
  Project(r, q[3]);
  Outline(q, 4);
}

void C3DC::DrawPoint3D(int32_t kind, intptr_t size, const Vector3P *p)
{
  ProjPoint q = _current;
  if (p) Project(*p, q);
  Marker(q, kind, size);
}

// The meaning of size depends on kind: a half extent for the shapes, a character code for
// MarkerChar, and a pointer to text for MarkerCharPtr, of which one character is drawn.
void C3DC::Marker(const ProjPoint &q, int32_t kind, intptr_t size)
{
  // Written as a negated inside test so that NaN coordinates are rejected too.
  if (!q.InFront() || !(q.x >= _clipRect.left && q.x <= _clipRect.right && q.y >= _clipRect.top && q.y <= _clipRect.bottom))
    return;
  int32_t x = DrawRound(q.x), y = DrawRound(q.y);
  // Box corners stay within the coordinate limits whatever the size.
  intptr_t s = kind >= MarkerRect && kind <= MarkerEllipse ? (size < 0 ? 0 : size > DrawCoordLimit ? DrawCoordLimit : size) : 0;
  auto c = [](intptr_t v) { return int32_t(v < -2 * DrawCoordLimit ? -2 * DrawCoordLimit : v > 2 * DrawCoordLimit ? 2 * DrawCoordLimit : v); };
  switch (kind)
  {
  case MarkerPixel: _canvas->Line(x, y, x + 1, y + 1); break;
  case MarkerRect: _canvas->Rectangle(c(x - s), c(y - s), c(x + s), c(y + s)); break;
  case MarkerPlus:
    _canvas->Line(c(x - s), y, c(x + s), y);
    _canvas->Line(x, c(y - s), x, c(y + s));
    break;
  case MarkerCross:
    _canvas->Line(c(x - s), c(y - s), c(x + s), c(y + s));
    _canvas->Line(c(x + s), c(y - s), c(x - s), c(y + s));
    break;
  case MarkerEllipse: _canvas->Ellipse(c(x - s), c(y - s), c(x + s), c(y + s)); break;
  case MarkerChar:
  {
    char ch = char(size & 0xFF);
    _canvas->Text(x, y, &ch, 1);
    break;
  }
  case MarkerCharPtr:
    if (size != 0) _canvas->Text(x, y, reinterpret_cast<const char *>(size), 1);
    break;
  default: break;
  }
}

// Tests against the caller's rectangle, not _clipRect. On failure the current point and _delta
// stay as they were.
bool C3DC::MoveToIfInside(const DrawRect &r, float x, float y, float z)
{
  ProjPoint q;
  Project(Vector3P(x, y, z), q);
  if (!q.InFront() || !(q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom)) return false;
  _delta = Vector3P(q.x - _current.x, q.y - _current.y, q.z - _current.z);
  _current = q;
  return true;
}

uint32_t C3DC::GetPixel3D(float x, float y, float z)
{
  ProjPoint q;
  Project(Vector3P(x, y, z), q);
  if (!q.InFront()) return 1;
  return _canvas->GetPixel(DrawRound(q.x), DrawRound(q.y));
}

bool C3DC::StripHitTest(const Vector3P &p, const Vector3P &probe)
{
  ProjPoint n, pr;
  Project(p, n);
  Project(probe, pr);
  const ProjPoint &a = _second, &b = _current;
  auto side = [&](const ProjPoint &u, const ProjPoint &v) {
    float s = (v.x - u.x) * (pr.y - u.y) - (v.y - u.y) * (pr.x - u.x);
    return s > 0 ? 1 : s < 0 ? -1 : 0;
  };
  int32_t s0 = side(a, b), s1 = side(b, n), s2 = side(n, a);
  // Both turning directions count, because neighbouring triangles of a strip alternate in winding.
  // A zero means the probe lies on an edge, which counts as inside.
  bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
  bool hit = false;
  if (inside)
  {
    const DrawPlane &pl = CalcPlane(Vector3P(a.x, a.y, a.z), Vector3P(b.x, b.y, b.z), Vector3P(n.x, n.y, n.z));
    // With c at 0 the triangle is seen edge-on and has no single depth at the probe.
    if (pl.c != 0)
    {
      _lastDepth = -(pl.a * pr.x + pl.b * pr.y + pl.d) / pl.c;
      // The probe must have a z smaller than the plane's by at least 0.00001, so a probe lying on
      // the triangle itself is no hit.
      hit = pr.z <= _lastDepth - 0.00001f;
    }
  }
  // The two points are replaced in turn, so the oldest one drops out: from _second A and _current
  // B, parity 0 and a new point N leave N and B, and the next point replaces B.
  if (_stripParity) _current = n;
  else _second = n;
  _stripParity ^= 1;
  return hit;
}

void C3DC::GradientPolygon(const ProjPoint *points, const uint32_t *colours, int32_t count, bool outline)
{
  if (count < 3 || count > 4) return;
  CanvasVertex v[4];
  CanvasPoint line[5];
  for (int32_t i = 0; i < count; ++i)
  {
    // One vertex without positive w drops the whole polygon. The canvas is first called after this
    // loop, so nothing is drawn in part.
    if (!(points[i].w > 0)) return;
    uint32_t c = colours[i];
    // Each 8-bit channel moves to the high byte of a 16-bit one, lowest channel first: 0x80
    // becomes 0x8000.
    v[i] = {DrawRound(points[i].x), DrawRound(points[i].y), uint16_t((c & 0xFF) << 8), uint16_t(((c >> 8) & 0xFF) << 8),
            uint16_t(((c >> 16) & 0xFF) << 8), 0xFF50};
    line[i] = {v[i].x, v[i].y};
  }
  static constexpr uint32_t Triangles[6] = {0, 1, 2, 0, 2, 3};
  // A triangle uses the first three indices; a quad uses all six, as two triangles that share the
  // diagonal 0-2.
  _canvas->GradientTriangles(v, count, Triangles, count - 2);
  if (outline)
  {
    line[count] = line[0];
    _canvas->Polyline(line, count + 1);
  }
}

void C3DC2::CopyFrom(const C3DC &other) { CopyStateFrom(other); }

void C3DC2::Reserve(int32_t n)
{
  size_t want = size_t(n < 0 ? 0 : n);
  // Reallocates on growth or when less than half is needed: from 100 entries, 50 keeps the buffers
  // and their old contents, while 49 replaces them. Replacing discards the cached points and the
  // marker styles.
  if (want > _screen.size() || want < _screen.size() / 2)
  {
    std::vector<Screen>(want).swap(_screen);
    std::vector<Depth>(want, Depth{0, 1, MarkerPlus, 0}).swap(_depth);
    std::vector<MarkerStyle>().swap(_styles);
  }
}

void C3DC2::SetVertexPen(int32_t i, const CanvasPen *pen, const CanvasBrush *brush)
{
  // The style table is created by the first styled vertex. It holds pointers, so pen and brush
  // must outlive the drawing of the markers, and i must lie below the reserved count.
  if (_styles.empty()) _styles.resize(_screen.size());
  _styles[size_t(i)] = {pen, brush};
}

void C3DC2::DrawVertexMarkers(int32_t count)
{
  int32_t n = count < int32_t(_screen.size()) ? count : int32_t(_screen.size()), last = -1;
  for (int32_t i = 0; i < n; ++i)
  {
    const Depth &d = _depth[size_t(i)];
    if (d.size == 0) continue;
    if (!_styles.empty())
    {
      const MarkerStyle &style = _styles[size_t(i)];
      // A vertex without a pen of its own is drawn with whatever an earlier vertex selected.
      if (style.pen) SelectPen(*style.pen);
      if (style.brush) SelectBrush(*style.brush);
    }
    const Screen &s = _screen[size_t(i)];
    last = i;
    // A plus whose cached pixel position is valid is drawn directly; other markers go through
    // Marker, which does its own clipping.
    if (d.kind == MarkerPlus && s.ix != NotInside)
    {
      _canvas->Line(s.ix - d.size, s.iy, s.ix + d.size, s.iy);
      _canvas->Line(s.ix, s.iy - d.size, s.ix, s.iy + d.size);
    }
    else Marker(GetPoint(i), d.kind, d.size);
  }
  // The last marked point becomes current, as if each marker had moved there.
  if (last >= 0) _current = GetPoint(last);
}

bool C3DC2::GetScreenPoint(int32_t i, CanvasPoint &out) const
{
  ProjPoint p = GetPoint(i);
  if (!p.InFront()) return false;
  // Keeps the rounded values within the coordinate limits and also rejects NaN; out is written
  // only on success.
  if (!(p.x >= -DrawCoordLimit && p.x <= DrawCoordLimit && p.y >= -DrawCoordLimit && p.y <= DrawCoordLimit)) return false;
  out = {DrawRound(p.x), DrawRound(p.y)};
  return true;
}
