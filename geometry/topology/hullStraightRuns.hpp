// The convex hull's first pass: the selected points that lie between two others on a
// line, found plainly through opposite directions and fast through the box tree.
#pragma once

#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/hullDirections.hpp"
#include "geometry/topology/hullPointTree.hpp"
#include "geometry/topology/hullShared.hpp"

namespace HullParts
{
// Finds the points that lie between two other selected points. A point found is gone
// for the points after it; a point kept stays kept, since removing points never puts a
// point between two others. The directions from the point under test go through
// OppositeDirections; legs the float test reads with lost precision are tested against
// every other point.
class StraightRuns
{
  const ObjectData &_level;
  OppositeDirections _directions;
  std::vector<int32_t> _unusual;

public:
  explicit StraightRuns(const ObjectData &level) : _level(level) {}

  bool IsBetween(int32_t i, const std::vector<int32_t> &points, const std::vector<uint8_t> &gone)
  {
    const Vector3P &pi = _level.Point(i);
    _unusual.clear();
    _directions.Clear();
    for (int32_t p : points)
    {
      if (p == i || gone[p]) continue;
      Vector3P u = _level.Point(p) - pi;
      float square = u.SquareSize();
      // A zero leg has no angle; the test reads its cosine as 0.
      if (u.x == 0 && u.y == 0 && u.z == 0) continue;
      // Legs so short or so long that the float test loses its precision, or not finite,
      // are tested against every other point.
      if (!(square >= 1e-15f && square <= 1e18f))
      {
        _unusual.push_back(p);
        continue;
      }
      // In float: the unit vector is within 1e-6 of the exact one, far inside the margin.
      float scale = 1 / std::sqrt(square);
      _directions.Add(u.x * scale, u.y * scale, u.z * scale, p);
    }
    if (_directions.Find([&](int32_t p, int32_t q) { return Opposite(_level.Point(p) - pi, _level.Point(q) - pi); }))
      return true;
    for (int32_t p : _unusual)
      for (int32_t q : points)
        if (q != i && q != p && !gone[q] && Opposite(_level.Point(p) - pi, _level.Point(q) - pi)) return true;
    return false;
  }
};

// The search for points between two others, with the box tree. A point deep in the set
// has a partner pair among points around it: the nearest few points are each tried with
// the points in a narrow cone opposite them. A point that none of those settle is
// decided by a bound: with v the direction from the points' middle through it and e(q)
// the sine of the elevation of q - i above the plane across v, a pair the float test
// accepts has |d1 + d2| <= 0.045 for its unit directions (cos <= -0.999 within the test's
// rounding), so e(p) + e(k) >= -0.045 and both are at least -(0.045 + the largest e).
// Only points that high are paired up. Points with legs the float test treats apart,
// and points whose largest elevation leaves too many, go to the plain search.
class FastRuns
{
  const ObjectData &_level;
  const std::vector<int32_t> &_points;
  std::vector<std::array<double, 3>> _pos;
  std::unique_ptr<PointTree> _tree;
  double _middle[3] = {0, 0, 0};
  // The farthest of the points from the middle, with room for the rounding.
  double _reach = INFINITY;
  bool _enabled = false;
  UninitVector<int32_t> _high;
  std::vector<int32_t> _highRoom;
  std::vector<std::array<double, 3>> _unit, _aroundUnit;
  std::vector<int32_t> _bucketOf;
  std::vector<double> _elevation;
  OppositeDirections _opposite;
  // A grid of about two points a cell for the search of partners.
  double _origin[3] = {0, 0, 0}, _cell = 1;
  int32_t _dims[3] = {1, 1, 1};
  std::vector<int32_t> _cellStart, _cellPoints;
  std::vector<std::array<double, 3>> _cellPos; // the positions in the order of _cellPoints
  // Per cell the end of the points still there, which go first in it; per point its
  // cell and its place in _cellPoints. The walks along rays look at those alone.
  std::vector<int32_t> _cellLive, _cellOf, _slotOf;
  std::vector<std::pair<double, int32_t>> _around, _beside;
  std::vector<int32_t> _recent;
  std::vector<int32_t> _rayHit; // per kept point, the cell of its ray that last met a point
  // The rays from the kept points through the point under test, for their one walk.
  struct Ray
  {
    double u[3];
    int32_t s;
    size_t at; // in _recent
  };
  std::vector<Ray> _rays;
  // The rays' directions again, by axis, for the tests that take two rays at a time.
  std::vector<double> _rayAxes[3];
  std::vector<uint16_t> _rayIds, _rayPool;
  size_t _synced = 0;
  int32_t _dropped = 0; // the points before it that are gone have left the tree's walks
  bool _keptRaysFirst = false;
  // How many of the last points the cones from the kept points, and the bound from the
  // middle, settled one after another.
  int32_t _partnerRun = 0, _radialRun = 0;
  // How many points in a row the bound across the fitted plane did not settle, and the
  // rays from the points further around.
  int32_t _normalMisses = 0, _ringMisses = 0;
  // The same for the bound over the block of cells around.
  int32_t _blockMisses = 0, _radialMisses = 0, _nearMisses = 0;
  // Where in the kept points that served last, counted from the latest, the last search
  // of their cones found a partner; whether that was among the few tried first.
  size_t _partnerDepth = 0;
  bool _partnerNear = false;
  // Whether the rays of more kept points are tried: from when a partner was found with
  // a kept point past the few, by the rays or by the cones, until the rays find none.
  bool _keptRaysWide = false;

  int32_t CellAt(const std::array<double, 3> &p, int a) const
  {
    return std::clamp(int32_t((p[a] - _origin[a]) / _cell), 0, _dims[a] - 1);
  }
  int32_t CellIndex(int32_t x, int32_t y, int32_t z) const { return (z * _dims[1] + y) * _dims[0] + x; }
  static bool SamePlace(const std::array<double, 3> &a, const std::array<double, 3> &b)
  {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }

  void BuildGrid()
  {
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : _pos)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    double volume = 1;
    int32_t flat = 0;
    for (int a = 0; a < 3; ++a)
      if (hi[a] - lo[a] > 0) volume *= hi[a] - lo[a];
      else ++flat;
    double cells = std::max(1.0, double(_pos.size()) / 2);
    _cell = flat == 3 ? 1 : std::pow(volume / cells, 1.0 / (3 - flat));
    for (int a = 0; a < 3; ++a)
    {
      _origin[a] = lo[a];
      _dims[a] = std::clamp(int32_t((hi[a] - lo[a]) / _cell) + 1, 1, 1 << 10);
    }
    while (double(_dims[0]) * _dims[1] * _dims[2] > 4.0 * double(_pos.size()) + 8)
    {
      _cell *= 1.25;
      for (int a = 0; a < 3; ++a) _dims[a] = std::clamp(int32_t((hi[a] - lo[a]) / _cell) + 1, 1, 1 << 10);
    }
    size_t total = size_t(_dims[0]) * size_t(_dims[1]) * size_t(_dims[2]);
    _cellStart.assign(total + 1, 0);
    std::vector<int32_t> cellOf(_pos.size());
    for (size_t i = 0; i < _pos.size(); ++i)
    {
      cellOf[i] = CellIndex(CellAt(_pos[i], 0), CellAt(_pos[i], 1), CellAt(_pos[i], 2));
      ++_cellStart[size_t(cellOf[i]) + 1];
    }
    for (size_t c = 0; c < total; ++c) _cellStart[c + 1] += _cellStart[c];
    _cellPoints.resize(_pos.size());
    // The live ends start at the cells' starts and, as the points go in, end at the
    // cells' ends: they serve as the places to fill.
    _cellLive.assign(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t i = 0; i < _pos.size(); ++i) _cellPoints[size_t(_cellLive[size_t(cellOf[i])]++)] = int32_t(i);
    // One more position than points, never read as a point's: the walks along rays read
    // two at a time.
    _cellPos.assign(_pos.size() + 1, {0.0, 0.0, 0.0});
    for (size_t k = 0; k < _pos.size(); ++k) _cellPos[k] = _pos[size_t(_cellPoints[k])];
    _cellOf = std::move(cellOf);
    _slotOf.resize(_pos.size());
    for (size_t k = 0; k < _pos.size(); ++k) _slotOf[size_t(_cellPoints[k])] = int32_t(k);
  }

  // Moves a point gone to the end of its cell, past the points still there.
  void LeaveCell(int32_t q)
  {
    int32_t c = _cellOf[size_t(q)], k = _slotOf[size_t(q)], last = --_cellLive[size_t(c)];
    int32_t other = _cellPoints[size_t(last)];
    std::swap(_cellPoints[size_t(k)], _cellPoints[size_t(last)]);
    std::swap(_cellPos[size_t(k)], _cellPos[size_t(last)]);
    _slotOf[size_t(other)] = k, _slotOf[size_t(q)] = last;
  }

  static double Elevation(const double (&up)[3], const std::array<double, 3> &from, const std::array<double, 3> &to,
                          double &length)
  {
    double x = to[0] - from[0], y = to[1] - from[1], z = to[2] - from[2];
    length = std::sqrt(x * x + y * y + z * z);
    return (up[0] * x + up[1] * y + up[2] * z) / length;
  }
  // The largest elevation over a box, seen from p: +1 when p is in it.
  static double ElevationBound(const double (&up)[3], const std::array<double, 3> &p, const double *lo, const double *hi)
  {
    double top = 0, nearest = 0, farthest = 0;
    for (int a = 0; a < 3; ++a)
    {
      top += std::max(up[a] * (lo[a] - p[a]), up[a] * (hi[a] - p[a]));
      double gap = std::max({lo[a] - p[a], p[a] - hi[a], 0.0});
      double span = std::max(std::fabs(lo[a] - p[a]), std::fabs(hi[a] - p[a]));
      nearest += gap * gap, farthest += span * span;
    }
    if (nearest <= 0) return 1;
    return top >= 0 ? top / std::sqrt(nearest) : top / std::sqrt(farthest);
  }
  // ElevationBound for several directions over one box: the distances to the box are
  // the same for all of them and are worked out once, their roots when first needed.
  struct BoxSeen
  {
    const std::array<double, 3> &p;
    const double *lo, *hi;
    double nearest = 0, farthest = 0, nearRoot = -1, farRoot = -1;
    BoxSeen(const std::array<double, 3> &from, const double *boxLo, const double *boxHi) : p(from), lo(boxLo), hi(boxHi)
    {
      for (int a = 0; a < 3; ++a)
      {
        double gap = std::max({lo[a] - p[a], p[a] - hi[a], 0.0});
        double span = std::max(std::fabs(lo[a] - p[a]), std::fabs(hi[a] - p[a]));
        nearest += gap * gap, farthest += span * span;
      }
    }
    bool Inside() const { return nearest <= 0; }
    double NearRoot()
    {
      if (nearRoot < 0) nearRoot = std::sqrt(nearest);
      return nearRoot;
    }
    // As ElevationBound(up, p, lo, hi) for a box that does not hold p.
    double Bound(const double (&up)[3])
    {
      double top = 0;
      for (int a = 0; a < 3; ++a) top += std::max(up[a] * (lo[a] - p[a]), up[a] * (hi[a] - p[a]));
      if (top >= 0) return top / NearRoot();
      if (farRoot < 0) farRoot = std::sqrt(farthest);
      return top / farRoot;
    }
  };

  // The float test on the corner at i of p and q; a pair that passes is kept as the
  // last witness.
  bool Pair(int32_t i, int32_t p, int32_t q)
  {
    const Vector3P &vi = _level.Point(_points[size_t(i)]);
    if (!Opposite(_level.Point(_points[size_t(p)]) - vi, _level.Point(_points[size_t(q)]) - vi)) return false;
    _witness[0] = p, _witness[1] = q;
    return true;
  }

  // Whether a point still there, in the cells that the ray from p through i crosses
  // beyond i (64 of them at most), lies on the other side of i from p by the float test.
  // Only the cells from the from-th up to before the to-th are looked in; hit is set to
  // the one where the point was found.
  bool OnRayBeyond(int32_t i, int32_t p, const std::vector<uint8_t> &gone, int32_t from = 0, int32_t to = 64)
  {
    int32_t hit = 0;
    return OnRayBeyond(i, p, gone, from, to, hit);
  }
  // The axis whose side the ray crosses next: the first of the least.
  static int NextAxis(const double (&next)[3])
  {
    int first = !(next[0] < next[1]);
    return std::min(next[0], next[1]) < next[2] ? first : 2;
  }

  bool OnRayBeyond(int32_t i, int32_t p, const std::vector<uint8_t> &gone, int32_t from, int32_t to, int32_t &hit)
  {
    const auto &pi = _pos[size_t(i)], &pp = _pos[size_t(p)];
    // Per axis the step's direction, the distance along the ray between the cells'
    // sides, where the next side is crossed, the cell number's stride and the steps left
    // before the grid's end (the walk ends where the cell would leave it). Chosen without
    // branches: the directions follow no pattern.
    const int32_t scale[3] = {1, _dims[0], _dims[0] * _dims[1]};
    double dir[3], next[3], delta[3];
    int32_t stride[3], left[3], c = 0;
    for (int a = 0; a < 3; ++a)
    {
      dir[a] = pi[a] - pp[a];
      double at = (pi[a] - _origin[a]) / _cell;
      int32_t cell = CellAt(pi, a), up = dir[a] > 0, sign = 2 * up - 1;
      stride[a] = sign * scale[a];
      left[a] = cell + up * (_dims[a] - 1 - 2 * cell);
      c += cell * scale[a];
      delta[a] = std::fabs(1 / dir[a]); // infinite for a flat axis
      // The way to the side ahead, in cells: 1 - (at - cell) going up, at - cell going
      // down. A flat axis is never crossed: its way is made at least 1, so that the
      // product stays infinite rather than 0 times infinity.
      double edge = double(sign) * (double(up) - (at - cell));
      next[a] = std::max(edge, double(dir[a] == 0)) * delta[a];
    }
    // Only points within 2.6 degrees of the ray can pass the test (cos 0.99897); the
    // float test decides for those.
    double square = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2], least = 0.9979 * square;
    const int32_t *starts = _cellStart.data(), *lives = _cellLive.data(), *ids = _cellPoints.data();
    const std::array<double, 3> *places = _cellPos.data();
    const __m128d ix = _mm_set1_pd(pi[0]), iy = _mm_set1_pd(pi[1]), iz = _mm_set1_pd(pi[2]);
    const __m128d dx = _mm_set1_pd(dir[0]), dy = _mm_set1_pd(dir[1]), dz = _mm_set1_pd(dir[2]);
    const __m128d floor = _mm_set1_pd(least), zero = _mm_setzero_pd();
    // The cells before from are stepped over without a look.
    int32_t walked = 0;
    for (; walked < std::min(from, to); ++walked)
    {
      int a = NextAxis(next);
      if (left[a]-- == 0) return false;
      c += stride[a];
      next[a] += delta[a];
    }
    for (; walked < to; ++walked)
    {
      // Two points at a time, both tested whether there or not, the mask telling: the
      // cells hold about two points each, and a loop over so few would end where no
      // branch can foresee. The positions run on past the last cell (see BuildGrid).
      for (int32_t k = starts[c], end = lives[c]; k < end; k += 2)
      {
        // The two points in the lanes, each sum in the order of the plain form.
        const auto &pa = places[k], &pb = places[k + 1];
        __m128d xyA = _mm_loadu_pd(&pa[0]), xyB = _mm_loadu_pd(&pb[0]);
        __m128d x = _mm_sub_pd(_mm_unpacklo_pd(xyA, xyB), ix), y = _mm_sub_pd(_mm_unpackhi_pd(xyA, xyB), iy);
        __m128d z = _mm_sub_pd(_mm_setr_pd(pa[2], pb[2]), iz);
        __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, dx), _mm_mul_pd(y, dy)), _mm_mul_pd(z, dz));
        __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
        __m128d in = _mm_andnot_pd(_mm_cmplt_pd(_mm_mul_pd(along, along), _mm_mul_pd(floor, square)),
                                   _mm_cmpgt_pd(along, zero));
        int lanes = _mm_movemask_pd(in);
        bool inA = lanes & 1, inB = (k + 1 < end) & ((lanes >> 1) & 1);
        if (inA | inB) [[unlikely]]
          for (int32_t j = k; j < k + 2; ++j)
          {
            if (j == k ? !inA : !inB) continue;
            int32_t q = ids[j];
            if (q != p && q != i && !gone[size_t(q)] && !SamePlace(places[j], pi) && Pair(i, p, q))
            {
              hit = walked;
              return true;
            }
          }
      }
      int a = NextAxis(next);
      if (left[a]-- == 0) break;
      c += stride[a];
      next[a] += delta[a];
    }
    return false;
  }

public:
  FastRuns(const ObjectData &level, const std::vector<int32_t> &points) : _level(level), _points(points)
  {
    if (points.size() < 8) return;
    _pos.reserve(points.size());
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t p : points)
    {
      const Vector3P &v = level.Point(p);
      for (int a = 0; a < 3; ++a)
        if (!std::isfinite(v[a]) || std::fabs(v[a]) > 1e8f) return;
      _pos.push_back({v.x, v.y, v.z});
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], double(v[a])), hi[a] = std::max(hi[a], double(v[a]));
    }
    // The middle of the box, not the mean: on a round surface sampled unevenly the mean
    // drifts off the centre, and the bound across the direction from it weakens with
    // the difference of the points' distances from it.
    for (int a = 0; a < 3; ++a) _middle[a] = (lo[a] + hi[a]) / 2;
    BuildGrid();
    _reach = 0;
    for (const auto &p : _pos)
    {
      double x = p[0] - _middle[0], y = p[1] - _middle[1], z = p[2] - _middle[2];
      _reach = std::max(_reach, std::sqrt(x * x + y * y + z * z));
    }
    _reach = _reach * (1 + 1e-12) + 1e-300;
    _tree = std::make_unique<PointTree>(_pos, &_cellPoints);
    _tree->SetCentre(_middle);
    _tree->CountLeft();
    _rayHit.assign(_pos.size(), 0);
    // Cells far wider than the legs the float test reads with lost precision, so that
    // any such leg lies in the cells around.
    _enabled = _cell >= 1e-6;
  }

  bool Enabled() const { return _enabled; }

  // The kept points that served last whose cones are searched: further back they seldom
  // serve and cost more than they save.
  static constexpr size_t KeptTried = 64;
  // Of those, the ones that may go first on their own.
  static constexpr size_t KeptFirst = 16;
  // The kept points that served last whose rays through the grid are walked, few or
  // many: each walk costs about what a cone's share of the search through the tree does.
  static constexpr size_t KeptRaysFew = 4, KeptRaysMany = 64;
  // How many points in a row a search must have settled to go first: where it failed
  // for a point, it waits for more.
  static constexpr int32_t PartnerRunFirst = 2, RadialRunFirst = 3;
  // After so many points in a row that the bound across the fitted plane did not settle,
  // it is tried for one point in NormalProbe.
  static constexpr int32_t NormalMissesMost = 32, NormalProbe = 64;
  // The same for the rays from the points further around.
  static constexpr int32_t RingMissesMost = 4, RingProbe = 32;
  static constexpr int32_t BlockMissesMost = 4, BlockProbe = 32;
  static constexpr int32_t RadialMissesMost = 8, RadialProbe = 16;
  static constexpr int32_t NearMissesMost = 4, NearProbe = 16;
  // The most points high enough across the one direction that the bound across several
  // pairs up on their own.
  static constexpr size_t SingleMost = 256;
  // The most kept points for the search that takes the kept points apart.
  static constexpr size_t SplitKeptMost = 1024;
  // That search goes before the bound over all points while the kept points are at
  // most so many, and at most one in so many of the points: the cones from each kept
  // point cost about what the bound does over that many points.
  static constexpr size_t SplitFirstMost = 256, SplitFirstShare = 16;

  // 1 when some point kept before i and a point still there lie on either side of it,
  // -1 when none such was found. Where the points go in the order of a grid, the points
  // before a point are gone but for the few kept, and its partners are a kept point and
  // one on the ray opposite it: each kept point's ray is searched through the tree, box
  // by box, with the cone of the test's angle (2.7 degrees with its rounding). The
  // kept points tried are the last tried in the list but for the last skipped of them.
  int32_t KeptPartner(int32_t i, const std::vector<uint8_t> &gone, size_t tried, size_t skipped = 0)
  {
    const auto &pi = _pos[size_t(i)];
    const double cosSlack = std::cos(0.0472), sinSlack = std::sin(0.0472);
    // One walk for the rays of all the kept points tried: near the point every box
    // holds them all, and its bounds are worked out once for them. A box keeps the rays
    // whose cones it meets, of those its parent kept.
    _rays.clear();
    for (size_t at = _recent.size() - std::min(skipped, _recent.size()); at-- > _recent.size() - std::min(tried, _recent.size());)
    {
      int32_t s = _recent[at];
      if (s == i || gone[size_t(s)]) continue;
      const auto &ps = _pos[size_t(s)];
      double u[3] = {pi[0] - ps[0], pi[1] - ps[1], pi[2] - ps[2]}; // along the ray
      double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      if (!(length > 0)) continue;
      for (double &c : u) c /= length;
      _rays.push_back({{u[0], u[1], u[2]}, s, at});
    }
    // The lists hold ray numbers: rays past the largest number go in further walks.
    for (size_t first = 0; first < _rays.size(); first += 65535)
    {
      // The numbers from 0 up, kept from call to call.
      size_t walked = std::min(_rays.size(), first + 65535) - first;
      while (_rayIds.size() < walked) _rayIds.push_back(uint16_t(_rayIds.size()));
      const Ray *rays = _rays.data() + first;
      for (auto &axis : _rayAxes) axis.resize(walked);
      for (size_t k = 0; k < walked; ++k)
        for (int a = 0; a < 3; ++a) _rayAxes[a][k] = rays[k].u[a];
      const double *ux = _rayAxes[0].data(), *uy = _rayAxes[1].data(), *uz = _rayAxes[2].data();
      // The two rays' u . v, each sum in the order of the plain one.
      auto dots = [&](uint16_t a, uint16_t b, __m128d vx, __m128d vy, __m128d vz) {
        __m128d x = _mm_setr_pd(ux[a], ux[b]), y = _mm_setr_pd(uy[a], uy[b]), z = _mm_setr_pd(uz[a], uz[b]);
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, vx), _mm_mul_pd(y, vy)), _mm_mul_pd(z, vz));
      };
      const Ray *hit = nullptr;
      _tree->WalkNarrowing(
          std::span<const uint16_t>(_rayIds.data(), walked), _rayPool,
          [&](const double *lo, const double *hi, const uint16_t *in, uint32_t count, uint16_t *out) -> uint32_t {
            double v[3], radius;
            double d = BoxFrom(lo, hi, pi, v, radius);
            radius = radius * (1 + 1e-9) + 1e-12;
            if (!(d > radius))
            {
              std::copy(in, in + count, out);
              return count;
            }
            // The box lies within angle t of its centre's direction (sin t = r / d); it
            // is out of a ray's cone when the ray is more than t + slack away.
            double sinT = radius / d, cosT = std::sqrt(std::max(0.0, 1 - sinT * sinT));
            double least = (cosT * cosSlack - sinT * sinSlack) * d;
            // Written whether kept or not, the count moving on for those kept: the rays
            // kept follow no pattern a branch could learn.
            uint32_t kept = 0, k = 0;
            const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
            const __m128d floor = _mm_set1_pd(least);
            for (; k + 1 < count; k += 2)
            {
              int below = _mm_movemask_pd(_mm_cmplt_pd(dots(in[k], in[k + 1], vx, vy, vz), floor));
              out[kept] = in[k];
              kept += !(below & 1);
              out[kept] = in[k + 1];
              kept += !(below & 2);
            }
            if (k < count)
            {
              const double *u = rays[in[k]].u;
              out[kept] = in[k];
              kept += !(u[0] * v[0] + u[1] * v[1] + u[2] * v[2] < least);
            }
            return kept;
          },
          [&](int32_t q, const uint16_t *list, uint32_t count) {
            if (q == i || gone[size_t(q)]) return false;
            const auto &pq = _pos[size_t(q)];
            double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
            double square = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (!(square > 0)) return false;
            double least = 0.9989 * std::sqrt(square);
            // Most points lie in no ray's cone: one pass without a branch tells. A ray's
            // own kept point lies behind i along it, never in its cone.
            const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
            __m128d tops = _mm_set1_pd(-INFINITY);
            uint32_t k = 0;
            for (; k + 1 < count; k += 2) tops = _mm_max_pd(dots(list[k], list[k + 1], vx, vy, vz), tops);
            double top = std::max(_mm_cvtsd_f64(tops), _mm_cvtsd_f64(_mm_unpackhi_pd(tops, tops)));
            if (k < count)
            {
              const double *u = rays[list[k]].u;
              top = std::max(top, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
            }
            if (top < least) return false;
            for (k = 0; k < count; ++k)
            {
              const Ray &ray = rays[list[k]];
              if (q == ray.s || (ray.u[0] * v[0] + ray.u[1] * v[1] + ray.u[2] * v[2]) < least) continue;
              if (Pair(i, ray.s, q))
              {
                hit = &ray;
                return true;
              }
            }
            return false;
          });
      if (hit)
      {
        _partnerDepth = _recent.size() - 1 - hit->at;
        _keptRaysWide |= _partnerDepth >= KeptRaysFew && _partnerDepth < KeptRaysMany;
        Used(hit->at);
        return 1;
      }
    }
    return -1;
  }

  // KeptPartner over the KeptTried kept points that served last; where the last search
  // found its partner among the few that served last, those go first on their own, their
  // walk being the cheaper for the fewer cones.
  int32_t RecentPartner(int32_t i, const std::vector<uint8_t> &gone)
  {
    if (!_partnerNear)
    {
      int32_t found = KeptPartner(i, gone, KeptTried);
      _partnerNear = found == 1 && _partnerDepth < KeptFirst;
      return found;
    }
    if (KeptPartner(i, gone, KeptFirst) == 1) return 1;
    _partnerNear = false;
    return KeptPartner(i, gone, KeptTried, KeptFirst);
  }

  // The kept points in the order they last served, the latest last: neighbouring points
  // mostly share a partner.
  void Used(size_t at) { std::rotate(_recent.begin() + ptrdiff_t(at), _recent.begin() + ptrdiff_t(at) + 1, _recent.end()); }
  void SyncKept(const std::vector<int32_t> &kept)
  {
    for (; _synced < kept.size(); ++_synced) _recent.push_back(kept[_synced]);
  }

  // 1 between, 0 not, -1 undecided (the caller runs the plain search). gone is by
  // local index; kept lists the points before i that were kept, by local index. The
  // points are asked in order, each once, and gone marks only points asked before.
  //
  // The pair that served last is tried first, shifted with the point: where points
  // come in the order of rings or rows, the next point lies between the points as many
  // places after it (or the same kept point before it) as the last one did. Any pair
  // that passes the float test settles the point, whatever found it. Pairs that served
  // before the last seldom serve again, and each would cost a float test for every
  // point that goes on to the search: PatternsKept of them are kept.
  static constexpr size_t PatternsKept = 1;
  int32_t IsBetween(int32_t i, const std::vector<uint8_t> &gone, const std::vector<int32_t> &kept)
  {
    int32_t count = int32_t(_pos.size());
    // The points asked before are settled: those gone leave the tree's walks.
    for (; _dropped < i; ++_dropped)
      if (gone[size_t(_dropped)]) _tree->Drop(_dropped), LeaveCell(_dropped);
    auto partner = [&](int32_t value, bool before) {
      int32_t q = before ? value : i + value;
      return q >= 0 && q < count && q != i && !gone[size_t(q)] ? q : -1;
    };
    for (size_t k = 0; k < _patterns.size(); ++k)
    {
      const Pattern &pattern = _patterns[k];
      int32_t p = partner(pattern.p, pattern.pBefore), q = partner(pattern.q, pattern.qBefore);
      if (p < 0 || q < 0 || p == q || !Pair(i, p, q)) continue;
      std::rotate(_patterns.begin(), _patterns.begin() + ptrdiff_t(k), _patterns.begin() + ptrdiff_t(k) + 1);
      return 1;
    }
    int32_t found = Search(i, gone, kept);
    if (found == 1)
    {
      // Points before i are kept points and stay where they are; those after it move
      // with it.
      Pattern pattern;
      pattern.pBefore = _witness[0] < i, pattern.qBefore = _witness[1] < i;
      pattern.p = pattern.pBefore ? _witness[0] : _witness[0] - i;
      pattern.q = pattern.qBefore ? _witness[1] : _witness[1] - i;
      if (_patterns.size() < PatternsKept) _patterns.push_back(pattern);
      else _patterns.back() = pattern;
      std::rotate(_patterns.begin(), _patterns.end() - 1, _patterns.end());
    }
    return found;
  }

private:
  struct Pattern
  {
    int32_t p = 0, q = 0;
    bool pBefore = false, qBefore = false;
  };
  std::vector<Pattern> _patterns;
  int32_t _witness[2] = {-1, -1};

  // The bound across the direction from the middle over the block of cells around the
  // point alone: 1 between, 0 not, -1 undecided. Every point outside the block is at
  // least the block's inner margin away, so its elevation is at most what the farthest
  // point from the middle allows at that distance; where that lies below the floor set
  // by the highest point, every pair that may pass lies in the block. On a round
  // surface the points within a cell or two of a point decide it, found without a walk
  // of the tree.
  int32_t BlockBound(int32_t i, const std::vector<uint8_t> &gone)
  {
    const auto &pi = _pos[size_t(i)];
    double up[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
    double size = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (!(size > 0)) return -1;
    const int32_t c[3] = {CellAt(pi, 0), CellAt(pi, 1), CellAt(pi, 2)};
    int32_t from[3], to[3];
    // The distance to the nearest point outside the block of cells within ring of the
    // point's: a point in a cell past it on some side is at least the gap to that side
    // away. Sides at the grid's ends have no points past them (the grid spans all
    // points; those clamped into its last cells lie further still).
    auto outsideBound = [&](int32_t ring) -> double {
      double margin = INFINITY;
      for (int a = 0; a < 3; ++a)
      {
        from[a] = std::max(c[a] - ring, 0), to[a] = std::min(c[a] + ring, _dims[a] - 1);
        if (from[a] > 0) margin = std::min(margin, pi[a] - (_origin[a] + from[a] * _cell));
        if (to[a] < _dims[a] - 1) margin = std::min(margin, _origin[a] + (to[a] + 1) * _cell - pi[a]);
      }
      if (std::isinf(margin)) return -INFINITY;
      margin = margin * (1 - 1e-9) - 1e-12 * (std::fabs(_origin[0]) + std::fabs(_origin[1]) + std::fabs(_origin[2]) + _cell);
      if (!(margin > 0)) return INFINITY;
      return ElevationWithinReach(size, _reach, margin);
    };
    // The floor is at most -(0.045 + outside): outside must lie below it. The block of
    // the next ring where that of the first is too near.
    double outside = outsideBound(1);
    if (!(outside < -0.0226)) outside = outsideBound(2);
    if (!(outside < -0.0226)) return -1;
    for (double &v : up) v /= size;
    _high.clear();
    _beside.clear();
    double highest = outside;
    const __m128d ix = _mm_set1_pd(pi[0]), iy = _mm_set1_pd(pi[1]), iz = _mm_set1_pd(pi[2]);
    const __m128d u0 = _mm_set1_pd(up[0]), u1 = _mm_set1_pd(up[1]), u2 = _mm_set1_pd(up[2]);
    for (int32_t z = from[2]; z <= to[2]; ++z)
      for (int32_t y = from[1]; y <= to[1]; ++y)
        for (int32_t x = from[0]; x <= to[0]; ++x)
        {
          int32_t cell = CellIndex(x, y, z);
          // The same sums two points at a time (the positions have one more past the
          // last, never a point's), told one after the other.
          for (int32_t k = _cellStart[size_t(cell)], end = _cellLive[size_t(cell)]; k < end; k += 2)
          {
            const double *p0 = _cellPos[size_t(k)].data(), *p1 = _cellPos[size_t(k) + 1].data();
            __m128d xy0 = _mm_loadu_pd(p0), xy1 = _mm_loadu_pd(p1);
            __m128d vx = _mm_sub_pd(_mm_unpacklo_pd(xy0, xy1), ix), vy = _mm_sub_pd(_mm_unpackhi_pd(xy0, xy1), iy);
            __m128d vz = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(p0 + 2), p1 + 2), iz);
            __m128d squares = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy)), _mm_mul_pd(vz, vz));
            __m128d dots = _mm_add_pd(_mm_add_pd(_mm_mul_pd(u0, vx), _mm_mul_pd(u1, vy)), _mm_mul_pd(u2, vz));
            __m128d es = _mm_div_pd(dots, _mm_sqrt_pd(squares));
            // False where the point settles nothing.
            auto settles = [&](int32_t at, double square, double e) {
              int32_t q = _cellPoints[size_t(at)];
              if (q == i || gone[size_t(q)]) return false;
              // A leg the float test reads with lost precision: the other searches decide.
              // A point at i's own place has a zero leg, so only such short legs need
              // that asked (the positions are finite).
              if (square < 2e-15) return !SamePlace(_cellPos[size_t(at)], pi);
              // The floor, falling as the highest rises, is seen to reach the bound outside.
              if (e > highest && !(outside < -(0.045 + (highest = e)) - 1e-9)) return true;
              _beside.push_back({e, q});
              return false;
            };
            if (settles(k, _mm_cvtsd_f64(squares), _mm_cvtsd_f64(es))) return -1;
            if (k + 1 < end && settles(k + 1, _mm_cvtsd_f64(_mm_unpackhi_pd(squares, squares)), _mm_cvtsd_f64(_mm_unpackhi_pd(es, es))))
              return -1;
          }
        }
    if (highest > 0.5) return -1;
    double floor = -(0.045 + highest) - 1e-9;
    if (!(outside < floor)) return -1;
    // Each is written and counted only where it holds, which the branch predictor could
    // not guess.
    _high.resize(_beside.size());
    size_t kept = 0;
    for (const auto &[e, q] : _beside) _high[kept] = q, kept += e >= floor;
    _high.resize(kept);
    return PairsAmongHigh(i, up);
  }

  // The bound across a direction up: 1 between, 0 not, -1 undecided. over is set when
  // more than budget points were looked at. up is made a unit vector here; radial says
  // it is the direction from the middle, whose length then is |i - m|.
  // Across the direction from the middle m, a point q at distance d from i with
  // |q - m| <= reach has (q - i) . up = (|q - m|^2 - |i - m|^2 - d^2) / (2 |i - m|): its
  // elevation is at most (reach^2 - |i - m|^2 - d^2) / (2 |i - m| d), a far tighter
  // bound than the box's for points on a round surface.
  int32_t Bound(int32_t i, const std::vector<uint8_t> &gone, double (&up)[3], bool radial, size_t budget, bool &over)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    size_t looked = 0;
    over = false;
    double size = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (!(size > 0)) return -1;
    for (double &v : up) v /= size;
    auto boxBound = [&](const double *lo, const double *hi, double reach) {
      if (!radial) return ElevationBound(up, pi, lo, hi);
      BoxSeen seen(pi, lo, hi);
      if (seen.Inside()) return 1.0;
      return std::min(seen.Bound(up), ElevationWithinReach(size, reach, seen.NearRoot()));
    };
    // The points around start the search for the highest with a good floor.
    double highest = -INFINITY;
    for (const auto &[d, q] : _around)
    {
      double l;
      highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
    }
    _tree->Walk(
        [&](const double *lo, const double *hi, double reach) {
          return over || highest > 0.5 || boxBound(lo, hi, reach) <= highest;
        },
        [&](int32_t q) {
          over |= ++looked > budget;
          if (!usable(q)) return;
          double l;
          highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
        });
    if (over || highest > 0.5) return -1;
    double floor = -(0.045 + highest) - 1e-9;
    _high.clear();
    bool tooMany = false;
    // A sixteenth of the budget for the points paired up: the walk ends as soon as more
    // are found, the answer being undecided then.
    const size_t most = std::min<size_t>(2000, budget / 16);
    _tree->Walk([&](const double *lo, const double *hi, double reach) { return over || tooMany || boxBound(lo, hi, reach) < floor; },
                [&](int32_t q) {
                  over |= ++looked > budget;
                  if (!usable(q)) return;
                  double l;
                  if (Elevation(up, pi, _pos[size_t(q)], l) >= floor) _high.push_back(q);
                  tooMany = _high.size() > most;
                });
    over |= _high.size() > budget / 16;
    if (over || tooMany) return -1;
    return PairsAmongHigh(i, up);
  }

  // The tree's walk, passing over the boxes of points numbered up to after alone where
  // after is a point number.
  template <class Prune, class Visit>
  void WalkAfter(int32_t after, Prune &&prune, Visit &&visit)
  {
    if (after < 0) return _tree->Walk(prune, visit);
    _tree->NumberLast();
    _tree->Walk([&](const double *lo, const double *hi, double, int32_t last) { return last <= after || prune(lo, hi); },
                visit);
  }

  // Whether two of the points in _high pass the float test at i: 1, else 0. up is a
  // unit vector.
  int32_t PairsAmongHigh(int32_t i, const double (&up)[3])
  {
    const auto &pi = _pos[size_t(i)];
    auto opposite = [&](int32_t p, int32_t q) { return Pair(i, p, q); };
    // Unit directions in double first: the float test's cosine is within 1e-6 of
    // theirs, so pairs above -0.9989 cannot pass it.
    auto unit = [&](size_t a, double &x, double &y, double &z) {
      const auto &q = _pos[size_t(_high[a])];
      double v[3] = {q[0] - pi[0], q[1] - pi[1], q[2] - pi[2]};
      double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      x = v[0] / length, y = v[1] / length, z = v[2] / length;
    };
    // The directions coordinate by coordinate, with one more, never a partner, for the
    // second lane past the last; few points write them there at once.
    double ux[66], uy[66], uz[66];
    size_t count = _high.size();
    if (count <= 64)
      for (size_t a = 0; a < count; ++a) unit(a, ux[a], uy[a], uz[a]);
    else
    {
      _unit.resize(count);
      for (size_t a = 0; a < count; ++a) unit(a, _unit[a][0], _unit[a][1], _unit[a][2]);
      KeepOppositeElevations(up);
      count = _high.size();
      if (count <= 64)
        for (size_t a = 0; a < count; ++a) ux[a] = _unit[a][0], uy[a] = _unit[a][1], uz[a] = _unit[a][2];
    }
    if (count <= 64)
    {
      // The same sums two partners at a time; the pairs that may pass still go to the
      // float test in the same order.
      ux[count] = uy[count] = uz[count] = 0;
      const __m128d limit = _mm_set1_pd(-0.9989);
      for (size_t a = 0; a < count; ++a)
      {
        __m128d x0 = _mm_set1_pd(ux[a]), x1 = _mm_set1_pd(uy[a]), x2 = _mm_set1_pd(uz[a]);
        for (size_t b = a + 1; b < count; b += 2)
        {
          __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x0, _mm_loadu_pd(ux + b)), _mm_mul_pd(x1, _mm_loadu_pd(uy + b))),
                                   _mm_mul_pd(x2, _mm_loadu_pd(uz + b)));
          // Not above the limit: below it, or not a number.
          int bits = _mm_movemask_pd(_mm_cmpngt_pd(dot, limit));
          if (bits == 0) continue;
          if ((bits & 1) && opposite(_high[a], _high[b])) return 1;
          if ((bits & 2) && b + 1 < count && opposite(_high[a], _high[b + 1])) return 1;
        }
      }
      return 0;
    }
    _opposite.Clear();
    for (size_t a = 0; a < _high.size(); ++a) _opposite.Add(_unit[a][0], _unit[a][1], _unit[a][2], _high[a]);
    return _opposite.Find(opposite) ? 1 : 0;
  }

  // Leaves out of _high (and _unit) the points that no other point there can pair with
  // for their elevations across up. A pair that passes has |d1 + d2| <= 0.0469 for its
  // unit directions, so their elevations e (sines, across up) sum to within 0.0469 of 0,
  // and where both lie at least 60 degrees off up, their directions across up are within
  // 2 asin(0.0469) < 0.094 radians of opposite. So the directions are sorted by their
  // angle around up into buckets, with the least and the largest elevation of each; the
  // steep ones (within 60 degrees of up or of -up) go with every angle. A point is left
  // out when its elevation lies outside what the buckets opposite it allow. Where the
  // points rise (or fall) on every side, as around a pit or a peak of a terrain, or lie
  // on one side only, as along its rim, that leaves few.
  void KeepOppositeElevations(const double (&up)[3])
  {
    constexpr int32_t Buckets = 128;
    // The angle as a diamond angle in [0, 4): it changes by at most as much as the
    // angle does, and turns by 2 with the direction. 0.094 radians with room for the
    // rounding span less than 4 buckets of 4 / 128 either way, and two points in
    // buckets one more apart.
    constexpr int32_t Reach = 5;
    constexpr double Sum = 0.0469 + 1e-6;
    double a[3], b[3];
    {
      int axis = std::fabs(up[0]) < 0.6 ? 0 : std::fabs(up[1]) < 0.6 ? 1 : 2;
      double helper[3] = {0, 0, 0};
      helper[axis] = 1;
      a[0] = helper[1] * up[2] - helper[2] * up[1], a[1] = helper[2] * up[0] - helper[0] * up[2],
      a[2] = helper[0] * up[1] - helper[1] * up[0];
      double size = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      if (!(size > 0.5)) return;
      for (double &c : a) c /= size;
      b[0] = up[1] * a[2] - up[2] * a[1], b[1] = up[2] * a[0] - up[0] * a[2], b[2] = up[0] * a[1] - up[1] * a[0];
    }
    double least[Buckets], most[Buckets];
    std::fill(least, least + Buckets, INFINITY), std::fill(most, most + Buckets, -INFINITY);
    double steepLeast = INFINITY, steepMost = -INFINITY;
    _bucketOf.resize(_high.size());
    _elevation.resize(_high.size());
    for (size_t k = 0; k < _high.size(); ++k)
    {
      const auto &u = _unit[k];
      double e = up[0] * u[0] + up[1] * u[1] + up[2] * u[2];
      double x = a[0] * u[0] + a[1] * u[1] + a[2] * u[2], y = b[0] * u[0] + b[1] * u[1] + b[2] * u[2];
      _elevation[k] = e;
      // Within 60 degrees of up or -up, with room for the rounding.
      if (!(x * x + y * y >= 0.26))
      {
        _bucketOf[k] = -1;
        steepLeast = std::min(steepLeast, e), steepMost = std::max(steepMost, e);
        continue;
      }
      double turn = y / (std::fabs(x) + std::fabs(y));
      double diamond = x < 0 ? 2 - turn : y < 0 ? 4 + turn : turn;
      int32_t bucket = std::clamp(int32_t(diamond * (Buckets / 4)), 0, Buckets - 1);
      _bucketOf[k] = bucket;
      least[bucket] = std::min(least[bucket], e), most[bucket] = std::max(most[bucket], e);
    }
    // Per bucket the least and largest elevation of the points that may lie opposite.
    // The buckets laid out twice over, so that the ones opposite are read without
    // wrapping round.
    double leastTwice[2 * Buckets], mostTwice[2 * Buckets];
    std::copy(least, least + Buckets, leastTwice), std::copy(least, least + Buckets, leastTwice + Buckets);
    std::copy(most, most + Buckets, mostTwice), std::copy(most, most + Buckets, mostTwice + Buckets);
    double lowOpposite[Buckets], highOpposite[Buckets];
    for (int32_t k = 0; k < Buckets; ++k)
    {
      double low = steepLeast, high = steepMost;
      const double *leastAt = leastTwice + (k + Buckets / 2 - Reach), *mostAt = mostTwice + (k + Buckets / 2 - Reach);
      for (int32_t d = 0; d <= 2 * Reach; ++d) low = std::min(low, leastAt[d]), high = std::max(high, mostAt[d]);
      lowOpposite[k] = low, highOpposite[k] = high;
    }
    size_t kept = 0;
    for (size_t k = 0; k < _high.size(); ++k)
    {
      int32_t bucket = _bucketOf[k];
      double e = _elevation[k];
      if (bucket >= 0 && !(e <= Sum - lowOpposite[bucket] && e >= -Sum - highOpposite[bucket])) continue;
      _high[kept] = _high[k], _unit[kept] = _unit[k];
      ++kept;
    }
    _high.resize(kept), _unit.resize(kept);
  }

  // The bound across several directions at once: a pair the float test accepts has
  // both its points at least the floor of every direction high, so only the points
  // high enough across all of them are paired up (20000 at most, as the plain search
  // costs less beyond). The directions are unit vectors; those whose highest point is
  // over 0.12 are left out (the walk for one ends as soon as a point that high is
  // found: any set of directions gives a bound, and the steep ones add little to it).
  // 1 between, 0 not, -1 undecided; over as for Bound.
  int32_t MultiBound(int32_t i, const std::vector<uint8_t> &gone, const std::vector<std::array<double, 3>> &ups,
                     size_t budget, bool &over, int32_t after = -1)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q > after && q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    size_t looked = 0;
    over = false;
    double floors[12];
    double dirs[12][3];
    int count = 0;
    // The highest of the usable points after i across the unit direction up, from the
    // highest known so far; the walk ends once that is over 0.12 (the direction is then
    // left out).
    auto highestAfter = [&](const double (&up)[3], double highest) {
      WalkAfter(
          after,
          [&](const double *lo, const double *hi) {
            return over || highest > 0.12 || ElevationBound(up, pi, lo, hi) <= highest;
          },
          [&](int32_t q) {
            over |= ++looked > budget;
            if (!usable(q)) return;
            double l;
            highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
          });
      return highest;
    };
    // The unit directions to the points around that count, worked out once for all the
    // directions: they start each search for the highest.
    _aroundUnit.clear();
    for (const auto &[d, q] : _around)
      if (q > after)
      {
        const auto &pq = _pos[size_t(q)];
        double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        _aroundUnit.push_back({v[0] / length, v[1] / length, v[2] / length});
      }
    // First the direction the points around lie lowest across, on its own: where the
    // points high enough across it are few, as across the rows after a point of a
    // terrain, they settle the point without the walks for the other directions.
    if (!ups.empty() && !_aroundUnit.empty())
    {
      size_t best = 0;
      double bestHighest = INFINITY;
      for (size_t at = 0; at < ups.size(); ++at)
      {
        const auto &u = ups[at];
        double highest = -INFINITY;
        for (const auto &w : _aroundUnit) highest = std::max(highest, u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
        if (highest < bestHighest) bestHighest = highest, best = at;
      }
      const double up[3] = {ups[best][0], ups[best][1], ups[best][2]};
      double highest = bestHighest;
      if (highest <= 0.12) highest = highestAfter(up, highest);
      if (over) return -1;
      if (highest <= 0.12)
      {
        double floor = -(0.045 + highest) - 1e-9;
        _high.clear();
        bool tooMany = false;
        WalkAfter(
            after,
            [&](const double *lo, const double *hi) { return over || tooMany || ElevationBound(up, pi, lo, hi) < floor; },
            [&](int32_t q) {
              if (tooMany) return;
              over |= ++looked > budget;
              if (!usable(q)) return;
              double l;
              if (Elevation(up, pi, _pos[size_t(q)], l) >= floor) _high.push_back(q);
              tooMany = _high.size() > SingleMost;
            });
        if (over) return -1;
        if (!tooMany) return PairsAmongHigh(i, up);
      }
    }
    for (size_t at = 0; at < ups.size(); ++at)
    {
      if (count == 12) break;
      const auto &u = ups[at];
      // A direction all but equal to one before adds next to nothing to it: any set of
      // directions gives a bound.
      bool same = false;
      for (size_t before = 0; before < at && !same; ++before)
        same = u[0] * ups[before][0] + u[1] * ups[before][1] + u[2] * ups[before][2] > 0.9999;
      if (same) continue;
      double up[3] = {u[0], u[1], u[2]};
      double highest = -INFINITY;
      for (const auto &w : _aroundUnit) highest = std::max(highest, up[0] * w[0] + up[1] * w[1] + up[2] * w[2]);
      highest = highestAfter(up, highest);
      if (over) return -1;
      if (highest > 0.12) continue;
      for (int a = 0; a < 3; ++a) dirs[count][a] = up[a];
      floors[count++] = -(0.045 + highest) - 1e-9;
    }
    if (count == 0) return -1;
    // The highest floors first: they rule out the most.
    for (int a = 1; a < count; ++a)
      for (int b = a; b > 0 && floors[b] > floors[b - 1]; --b)
      {
        std::swap(floors[b], floors[b - 1]);
        for (int c = 0; c < 3; ++c) std::swap(dirs[b][c], dirs[b - 1][c]);
      }
    // Room for all the points the walk may keep, written in place; it is made once.
    constexpr size_t MostHigh = 20000;
    // No more points than there are can be kept.
    size_t roomSize = std::min(MostHigh, _pos.size()) + 1;
    if (_highRoom.size() < roomSize) _highRoom.resize(roomSize);
    int32_t *room = _highRoom.data();
    size_t high = 0;
    bool tooMany = false;
    WalkAfter(
        after,
        [&](const double *lo, const double *hi) {
          if (over || tooMany) return true;
          // A box holding the point has the bound 1, above every floor.
          BoxSeen seen(pi, lo, hi);
          if (seen.Inside()) return false;
          for (int k = 0; k < count; ++k)
            if (seen.Bound(dirs[k]) < floors[k]) return true;
          return false;
        },
        [&](int32_t q) {
          // The rest of a leaf is still visited once there are too many.
          if (tooMany) return;
          over |= ++looked > budget;
          if (!usable(q)) return;
          const auto &pq = _pos[size_t(q)];
          double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
          // Against the floor times the length rather than the elevation against the
          // floor: the floors' slack covers the rounding either way.
          double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          for (int k = 0; k < count; ++k)
            if (dirs[k][0] * v[0] + dirs[k][1] * v[1] + dirs[k][2] * v[2] < floors[k] * length) return;
          room[high++] = q;
          tooMany = high > MostHigh;
        });
    _high.assign(room, room + high);
    if (over || tooMany) return -1;
    return PairsAmongHigh(i, dirs[0]);
  }

  // The unit eigenvector of the symmetric matrix m with the least eigenvalue, turned to
  // the side of hint: the eigenvalues by the trigonometric form, the vector as the
  // longest cross product of two rows of m - least I. Falls back to hint.
  static void LeastDirection(const double (&m)[3][3], const double (&hint)[3], double (&out)[3])
  {
    for (int a = 0; a < 3; ++a) out[a] = hint[a];
    double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    double q = (m[0][0] + m[1][1] + m[2][2]) / 3;
    double p2 = (m[0][0] - q) * (m[0][0] - q) + (m[1][1] - q) * (m[1][1] - q) + (m[2][2] - q) * (m[2][2] - q) + 2 * off;
    double p = std::sqrt(p2 / 6);
    if (!(p > 0)) return;
    double b[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b[r][c] = (m[r][c] - (r == c ? q : 0)) / p;
    double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                 b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    double phi = std::acos(std::clamp(det / 2, -1.0, 1.0)) / 3;
    double least = q + 2 * p * std::cos(phi + 2.0943951023931957);
    double rows[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rows[r][c] = m[r][c] - (r == c ? least : 0);
    double best = 0, v[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
    {
      const double *x = rows[r], *y = rows[(r + 1) % 3];
      double c[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
      double size = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
      if (size > best) best = size, v[0] = c[0], v[1] = c[1], v[2] = c[2];
    }
    if (!(best > 0) || !std::isfinite(best)) return;
    double sign = v[0] * hint[0] + v[1] * hint[1] + v[2] * hint[2] < 0 ? -1 : 1;
    for (int a = 0; a < 3; ++a) out[a] = sign * v[a];
  }

  int32_t Search(int32_t i, const std::vector<uint8_t> &gone, const std::vector<int32_t> &kept)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    int32_t cx = CellAt(pi, 0), cy = CellAt(pi, 1), cz = CellAt(pi, 2);
    // For each, the points in the cells along the ray opposite it.
    auto rays = [&](const std::vector<std::pair<double, int32_t>> &from, size_t count) {
      for (size_t t = 0; t < count && t < from.size(); ++t)
        if (OnRayBeyond(i, from[t].second, gone)) return true;
      return false;
    };
    // The points in the point's own cell and the six beside it: most points lie between
    // two others found by the rays from those. Gathered when first needed: the searches
    // that may go before them often settle the point.
    auto besideRays = [&] {
      _beside.clear();
      const int32_t beside[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
      for (const auto &o : beside)
      {
        int32_t x = cx + o[0], y = cy + o[1], z = cz + o[2];
        if (x < 0 || y < 0 || z < 0 || x >= _dims[0] || y >= _dims[1] || z >= _dims[2]) continue;
        int32_t c = CellIndex(x, y, z);
        for (int32_t k = _cellStart[size_t(c)]; k < _cellLive[size_t(c)]; ++k)
          if (int32_t q = _cellPoints[size_t(k)]; q != i && !gone[size_t(q)] && !SamePlace(_cellPos[size_t(k)], pi))
            _beside.push_back({0.0, q});
      }
      return rays(_beside, 6);
    };
    // The rays from the kept points that served last go first where they served last.
    SyncKept(kept);
    // On a round surface the block of cells around settles the point at once; elsewhere
    // its bound is seen to fall short before any point is looked at.
    // Where it settled none of the last points, it is tried for one point in a few only.
    if (_blockMisses < BlockMissesMost || (_blockMisses - BlockMissesMost) % BlockProbe == BlockProbe - 1)
    {
      if (int32_t found = BlockBound(i, gone); found >= 0)
      {
        _blockMisses = 0;
        return found;
      }
    }
    ++_blockMisses;
    // Along each ray, the cells from the one before where it last met a point go first,
    // then those nearer: from one point to the next the point met moves little, and the
    // cells nearer seldom hold one. The rays of a few kept points are tried, of more
    // while partners are found further back among them (see _keptRaysWide).
    auto keptRays = [&] {
      size_t count = _keptRaysWide ? KeptRaysMany : KeptRaysFew;
      for (size_t at = _recent.size(); at-- > _recent.size() - std::min<size_t>(_recent.size(), count);)
      {
        int32_t s = _recent[at], &last = _rayHit[size_t(s)], start = std::max(0, last - 1), hit = 0;
        if (OnRayBeyond(i, s, gone, start, 64, hit) || (start > 0 && OnRayBeyond(i, s, gone, 0, start, hit)))
        {
          last = hit;
          _keptRaysWide |= _recent.size() - 1 - at >= KeptRaysFew;
          Used(at);
          return true;
        }
        last = 0;
      }
      _keptRaysWide = false;
      return false;
    };
    bool keptTried = false;
    if (_keptRaysFirst)
    {
      if (keptRays()) return 1;
      keptTried = true;
    }
    // Where the cones from the kept points settled the last points, they go first.
    bool partnerTried = false;
    if (_partnerRun >= PartnerRunFirst)
    {
      if (RecentPartner(i, gone) == 1)
      {
        ++_partnerRun;
        return 1;
      }
      partnerTried = true;
    }
    // Any other search that settles the point ends the run.
    const int32_t partnerRun = _partnerRun;
    _partnerRun = 0;
    // Where the bound across the direction from the middle settled the last points, it
    // goes before the rays from the points beside: on a round surface most points are
    // kept, and those rays find nothing there.
    const bool radialFirst = _radialRun >= RadialRunFirst;
    bool besideTried = !radialFirst;
    if (besideTried && besideRays())
    {
      _keptRaysFirst = false;
      return 1;
    }
    // The usable points of the 27 cells around. A zero leg has no angle, and a leg the
    // float test reads with lost precision leaves the point to the plain search but for
    // the rays below.
    _around.clear();
    bool shortLeg = false;
    double spread[3][3] = {}, side[3] = {0, 0, 0};
    for (int32_t z = std::max(cz - 1, 0); z <= std::min(cz + 1, _dims[2] - 1); ++z)
      for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, _dims[1] - 1); ++y)
        for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, _dims[0] - 1); ++x)
        {
          int32_t c = CellIndex(x, y, z);
          for (int32_t k = _cellStart[size_t(c)]; k < _cellStart[size_t(c) + 1]; ++k)
          {
            int32_t q = _cellPoints[size_t(k)];
            const auto &pq = _cellPos[size_t(k)];
            if (SamePlace(pq, pi)) continue;
            // The plane through the point fitted to all the points within a cell of
            // it, gone or not, as those still there lie mostly on one side of it.
            double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
            double d = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (d <= _cell * _cell)
              for (int a = 0; a < 3; ++a)
              {
                side[a] -= v[a];
                for (int b = 0; b < 3; ++b) spread[a][b] += v[a] * v[b];
              }
            if (gone[size_t(q)]) continue;
            shortLeg |= d < 2e-15;
            _around.push_back({d, q});
          }
        }
    // The bound across the direction from the middle (below) settles most of the other
    // points on a round surface either way at little cost: first with a few thousand
    // points looked at, at most.
    bool radialAgain = false;
    auto radialBound = [&](size_t budget) {
      double up[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
      bool over = false;
      int32_t found = Bound(i, gone, up, true, budget, over);
      radialAgain = over;
      return found;
    };
    bool radialTried = false;
    if (radialFirst && !shortLeg)
    {
      radialTried = true;
      if (int32_t found = radialBound(4096); found >= 0)
      {
        // A point found between two others the rays from the points beside may have
        // found at less cost: they go first again for the next point.
        _radialRun = found == 0 ? _radialRun + 1 : 0;
        return found;
      }
    }
    const int32_t radialRun = _radialRun;
    _radialRun = 0;
    if (!besideTried && besideRays())
    {
      _keptRaysFirst = false;
      return 1;
    }
    // Then across the plane fitted to the points around, turned away from them (the
    // surface bends away from its normal there), else outwards.
    double normal[3];
    if (side[0] == 0 && side[1] == 0 && side[2] == 0)
      for (int a = 0; a < 3; ++a) side[a] = pi[a] - _middle[a];
    LeastDirection(spread, side, normal);
    if (double size = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]); size > 0)
      for (double &v : normal) v /= size;
    // The sum of the legs turns the normal out where the surface is round; where it is
    // near flat the sum may lean either way, and the other side is tried too. Only a
    // side the points around lie clearly below of: where they lie in the plane, as on a
    // flat side, the points in front of it are many and the search over them would be
    // wasted. Past the few thousand points the bound across several directions below
    // does better: it holds this one.
    auto normalBound = [&](size_t budget) {
      double below[2] = {-INFINITY, -INFINITY};
      for (const auto &[d, q] : _around)
      {
        double l, e = Elevation(normal, pi, _pos[size_t(q)], l);
        below[0] = std::max(below[0], e), below[1] = std::max(below[1], -e);
      }
      for (double sign : {1.0, -1.0})
      {
        if (!(below[sign > 0 ? 0 : 1] < -1e-3)) continue;
        double up[3] = {sign * normal[0], sign * normal[1], sign * normal[2]};
        bool over = false;
        int32_t found = Bound(i, gone, up, false, budget, over);
        if (found >= 0) return found;
      }
      return -1;
    };
    if (!shortLeg)
    {
      // Where it settled none of the last points, as inside a terrain, it is tried for
      // one point in a few only, until it settles one again.
      bool radialNow = !radialTried && (_radialMisses < RadialMissesMost || (_radialMisses - RadialMissesMost) % RadialProbe == RadialProbe - 1);
      if (int32_t found = radialNow ? radialBound(4096) : -1; found >= 0)
      {
        _radialRun = radialRun + 1;
        _radialMisses = 0;
        return found;
      }
      if (radialNow) ++_radialMisses;
      // Where it settled none of the last points, as on a noisy terrain, it is tried
      // for one point in a few only, until it settles one again: the bound across
      // several directions below holds this one.
      bool normalTried = _normalMisses < NormalMissesMost || (_normalMisses - NormalMissesMost) % NormalProbe == NormalProbe - 1;
      if (normalTried)
        if (int32_t found = normalBound(4096); found >= 0)
        {
          _normalMisses = 0;
          return found;
        }
      ++_normalMisses;
    }
    // Then the rays from the kept points that served last.
    if (!keptTried && keptRays())
    {
      _keptRaysFirst = true;
      return 1;
    }
    if (shortLeg) return -1;
    // Then from the nearest of the 27 cells; where they found none for the last points,
    // for one point in a few only.
    size_t tried = 0;
    if (_nearMisses < NearMissesMost || (_nearMisses - NearMissesMost) % NearProbe == NearProbe - 1)
    {
      tried = std::min<size_t>(_around.size(), 8);
      if (tried < _around.size()) std::nth_element(_around.begin(), _around.begin() + ptrdiff_t(tried), _around.end());
      if (rays(_around, tried))
      {
        _nearMisses = 0;
        return 1;
      }
    }
    ++_nearMisses;
    // The bound once more where the few thousand points were not enough.
    int32_t found = radialAgain ? radialBound(SIZE_MAX) : -1;
    if (found >= 0) return found;
    // Then the cones from the kept points that served last.
    if (!partnerTried && RecentPartner(i, gone) == 1)
    {
      _partnerRun = partnerRun + 1;
      return 1;
    }
    if (_around.empty()) return -1;
    // Away from the points around, one of the directions of the bound across several
    // below: where it alone would settle the point, that bound settles it too.
    double away[3] = {0, 0, 0};
    for (const auto &[d, q] : _around)
      for (int a = 0; a < 3; ++a) away[a] += pi[a] - _pos[size_t(q)][a];
    bool over = false;
    // Deep among the points after all: more of them, out to two cells away, are tried
    // before the plain search. Where they settled none of the last points that came
    // this far, as on a terrain, whose points here are mostly kept, they are tried for
    // one point in a few only, until they settle one again.
    bool ringTried = _ringMisses < RingMissesMost || (_ringMisses - RingMissesMost) % RingProbe == RingProbe - 1;
    ++_ringMisses;
    if (ringTried)
    {
      size_t more = std::min<size_t>(_around.size(), 64);
      if (more < _around.size()) std::nth_element(_around.begin() + ptrdiff_t(tried), _around.begin() + ptrdiff_t(more), _around.end());
      if (more > tried && rays(std::vector<std::pair<double, int32_t>>(_around.begin() + ptrdiff_t(tried), _around.begin() + ptrdiff_t(more)), more - tried))
      {
        _ringMisses = 0;
        return 1;
      }
      _around.clear();
      for (int32_t z = std::max(cz - 2, 0); z <= std::min(cz + 2, _dims[2] - 1); ++z)
        for (int32_t y = std::max(cy - 2, 0); y <= std::min(cy + 2, _dims[1] - 1); ++y)
          for (int32_t x = std::max(cx - 2, 0); x <= std::min(cx + 2, _dims[0] - 1); ++x)
          {
            if (std::abs(x - cx) < 2 && std::abs(y - cy) < 2 && std::abs(z - cz) < 2) continue;
            int32_t c = CellIndex(x, y, z);
            for (int32_t k = _cellStart[size_t(c)]; k < _cellLive[size_t(c)]; ++k)
              if (int32_t q = _cellPoints[size_t(k)]; usable(q)) _around.push_back({0.0, q});
          }
      if (rays(_around, 128))
      {
        _ringMisses = 0;
        return 1;
      }
    }
    // Last across all of those directions at once, and the axes: a point on the rim of
    // a terrain has many points in front of the plane across the rim and many in front
    // of the plane across its normal, but few in front of both.
    {
      std::vector<std::array<double, 3>> ups{{normal[0], normal[1], normal[2]}, {-normal[0], -normal[1], -normal[2]},
                                             {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      for (const double *d : {side, away})
        if (double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); size > 0)
          ups.push_back({d[0] / size, d[1] / size, d[2] / size});
      double radial[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
      if (double size = std::sqrt(radial[0] * radial[0] + radial[1] * radial[1] + radial[2] * radial[2]); size > 0)
        ups.push_back({radial[0] / size, radial[1] / size, radial[2] / size});
      // Where the kept points are few, the points after this one alone first: in the
      // order of rows they lie to one side of it, and the bound across that side leaves
      // few of them, where the kept points around the rim spoil every direction for the
      // bound over all points. The cones from every kept point then settle the pairs
      // with one of them: from those that served last they were searched already.
      if (_recent.size() <= SplitFirstMost && _recent.size() * SplitFirstShare <= _pos.size())
      {
        found = MultiBound(i, gone, ups, SIZE_MAX, over, i);
        if (found == 1) return 1;
        if (found == 0) return KeptPartner(i, gone, _recent.size(), KeptTried) == 1 ? 1 : 0;
      }
      found = MultiBound(i, gone, ups, SIZE_MAX, over);
      if (found >= 0) return found;
      // The points before this one that are still there are the kept points, all of
      // them in the list of kept points; where they are few, the cones from each of
      // them settle every pair with one of them, and the bound over the points after
      // this one alone (the kept points often lie above those across every direction)
      // settles the rest.
      if (_recent.size() <= SplitKeptMost && KeptPartner(i, gone, _recent.size(), KeptTried) == 1) return 1;
      if (_recent.size() <= SplitKeptMost) return MultiBound(i, gone, ups, SIZE_MAX, over, i);
    }
    return -1;
  }
};
} // namespace HullParts
