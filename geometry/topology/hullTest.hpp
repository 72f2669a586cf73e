// The hull face test of the convex hull over a fixed set of selected points.
#pragma once

#include "geometry/topology/hullBands.hpp"
#include "geometry/topology/hullShared.hpp"
#include "geometry/topology/planeQuery.hpp"

namespace HullParts
{
// PointInFrontOfPlane, with the same float operations in the same order (nothing is
// contracted), where the hull test's loops can have it inline.
inline bool InFrontOfPlane(const Vector3P &point, const Vector3P &normal, float d)
{
  float v = normal.Dot(point) + d;
  return v >= 0 || v * v < 1e-6f * normal.SquareSize();
}

// The hull face test over a fixed set of selected points: the points that rejected the
// last triangles are tried first, since a plane that cuts through the points usually
// has one of them behind it; then the points of the plane's band answer, or the box
// tree where there are no bands.
class HullTest
{
  const ObjectData &_level;
  const std::vector<int32_t> &_points;
  std::unique_ptr<PointPlaneIndex> _index;
  const Bands *_bands = nullptr;
  int32_t _witness[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t _generation = 0;

  bool WitnessBehind(const Vector3P &n, float d)
  {
    for (int32_t k = 0; k < 8 && _witness[k] >= 0; ++k)
      if (!InFrontOfPlane(_level.Point(_witness[k]), n, d))
      {
        std::rotate(_witness, _witness + k, _witness + k + 1);
        return true;
      }
    return false;
  }
  // A selected point behind the plane, -1 when there is none.
  int32_t Behind(const Vector3P &n, float d);
  int32_t BehindInBand(const Vector3P &n, float d);

public:
  HullTest(const ObjectData &level, const std::vector<int32_t> &points) : _level(level), _points(points) {}

  // Answers from the bands of the same points, where the bands and the points' extent
  // allow it.
  void UseBands(const Bands &bands);

  // The positions of the points that rejected the last triangles. Out of line: its
  // callers' loops are long, and its copy into them only costs them registers.
  [[gnu::noinline]] void Witnesses(std::vector<std::array<double, 3>> &out) const
  {
    out.clear();
    for (int32_t k = 0; k < 8 && _witness[k] >= 0; ++k)
    {
      const Vector3P &v = _level.Point(_witness[k]);
      out.push_back({v.x, v.y, v.z});
    }
  }

  // True when one of the points that rejected the last triangles is behind the plane
  // of (a, b, c): the test is false then, whatever else holds.
  bool WitnessRejects(int32_t a, int32_t b, int32_t c)
  {
    const Vector3P &pa = _level.Point(a);
    Vector3P n = TM::RawNormal(pa, _level.Point(b), _level.Point(c));
    return WitnessBehind(n, -n.Dot(pa));
  }

  bool operator()(int32_t a, int32_t b, int32_t c)
  {
    if (a == b || b == c || a == c) return false;
    const Vector3P &pa = _level.Point(a), &pb = _level.Point(b), &pc = _level.Point(c);
    Vector3P n = TM::RawNormal(pa, pb, pc);
    float d = -n.Dot(pa);
    // The flat corner test after the witnesses: the answer is the same, and the
    // witnesses reject most triangles for less.
    if (WitnessBehind(n, d)) return false;
    if (TM::IsFlatCorner(pb - pa, pc - pa)) return false;
    int32_t behind = Behind(n, d);
    if (behind < 0) return true;
    std::copy_backward(_witness, _witness + 7, _witness + 8);
    _witness[0] = behind;
    ++_generation;
    return false;
  }

  // Changes whenever a point joins those that rejected the last triangles.
  uint32_t Generation() const { return _generation; }

  // Whether the bands answer: their argument then holds for the float test.
  bool UsesBands() const { return _bands != nullptr; }
};

inline void HullTest::UseBands(const Bands &bands)
{
  if (!bands.Enabled()) return;
  double largest = 0;
  for (int32_t p : _points)
  {
    const Vector3P &v = _level.Point(p);
    largest = std::max(largest, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
  }
  // The float test rounds n . p + d by at most 8.1u |n| largest; the argument in
  // BehindInBand needs twice that well within the tight band's extra 0.001.
  if (2 * 8.1 * Bands::U * largest < 0.0005) _bands = &bands;
}

inline int32_t HullTest::Behind(const Vector3P &n, float d)
{
  if (_bands)
  {
    int32_t behind = BehindInBand(n, d);
    if (behind != -2) return behind;
  }
  if (!_index) _index = std::make_unique<PointPlaneIndex>(_level, _points);
  int32_t behind = -1;
  _index->AnyBehind(n, d, [&](int32_t p) {
    behind = p;
    return false;
  });
  return behind;
}

// With w the direction of -n, the points are in front when the outermost along w is
// not farther out than the plane's tolerance. Let c be the cell of w: its top t is
// outermost along c's centre, and a point x outside the cell's tight band has
// w . (t - x) >= c . (t - x) - chord |t - x| > test + 0.001. When t passes the float test,
// n^ . (t - a) >= -(0.001 + the test's rounding), so n^ . (x - a) > 0.001 - rounding for
// every such x, and the float test passes for them all (UseBands checks that the
// rounding of two tests stays below 0.001). So t and the band decide, with the float
// test itself. -2 when the plane's normal is too small, too large or not finite to say.
inline int32_t HullTest::BehindInBand(const Vector3P &n, float d)
{
  double w[3] = {-double(n.x), -double(n.y), -double(n.z)};
  double square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  if (!(square >= 1e-30 && square <= 1e30)) return -2;
  int32_t cell = _bands->CellOf(w);
  if (cell < 0) return -2;
  int32_t top = _points[size_t(_bands->Top(cell))];
  if (!InFrontOfPlane(_level.Point(top), n, d)) return top;
  for (int32_t x : _bands->TightBand(cell))
  {
    int32_t p = _points[size_t(x)];
    if (!InFrontOfPlane(_level.Point(p), n, d)) return p;
  }
  return -1;
}
} // namespace HullParts
