// The convex hull's first face: the most compact hull triangle, over every triple or
// through the bands.
#pragma once

#include "base/Common/progressBar.hpp"
#include "geometry/topology/hullBands.hpp"
#include "geometry/topology/hullShared.hpp"
#include "geometry/topology/hullTest.hpp"

namespace HullParts
{
// True when the points, seen along the unit vector line through pj, surround it with
// more than margin to spare: pj lies inside every edge of their convex outline across
// the line by more than margin. At most 32 points are looked at.
inline bool SurroundedAlong(const std::array<double, 3> &pj, const double (&line)[3],
                            const std::array<double, 3> *points, size_t n, double margin)
{
  // Two unit vectors across the line.
  double helper[3] = {0, 0, 0};
  helper[std::fabs(line[0]) < 0.6 ? 0 : std::fabs(line[1]) < 0.6 ? 1 : 2] = 1;
  double e1[3] = {helper[1] * line[2] - helper[2] * line[1], helper[2] * line[0] - helper[0] * line[2],
                  helper[0] * line[1] - helper[1] * line[0]};
  double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double &c : e1) c /= n1;
  double e2[3] = {line[1] * e1[2] - line[2] * e1[1], line[2] * e1[0] - line[0] * e1[2], line[0] * e1[1] - line[1] * e1[0]};
  std::array<std::array<double, 2>, 32> flat;
  size_t count = std::min<size_t>(n, flat.size());
  // Both coordinates of a point at once, each summed in the order of the plain form;
  // the centroid's sums with them, in the points' order.
  const __m128d across0 = _mm_setr_pd(e1[0], e2[0]), across1 = _mm_setr_pd(e1[1], e2[1]),
                across2 = _mm_setr_pd(e1[2], e2[2]), from01 = _mm_loadu_pd(&pj[0]);
  __m128d sums = _mm_setzero_pd();
  for (size_t i = 0; i < count; ++i)
  {
    const std::array<double, 3> &w = points[i];
    __m128d v01 = _mm_sub_pd(_mm_loadu_pd(&w[0]), from01), v2 = _mm_set1_pd(w[2] - pj[2]);
    __m128d v0 = _mm_unpacklo_pd(v01, v01), v1 = _mm_unpackhi_pd(v01, v01);
    __m128d xy = _mm_add_pd(_mm_add_pd(_mm_mul_pd(v0, across0), _mm_mul_pd(v1, across1)), _mm_mul_pd(v2, across2));
    _mm_storeu_pd(flat[i].data(), xy);
    sums = _mm_add_pd(sums, xy);
  }
  // Most lines are not surrounded, and the direction from the points' centroid towards
  // the line mostly shows it for less than their outline costs: no point lies out along
  // it by more than margin. Any such direction settles the answer.
  {
    double cx = _mm_cvtsd_f64(sums), cy = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
    double length = std::sqrt(cx * cx + cy * cy);
    if (length > 0)
    {
      double ux = -cx / length, uy = -cy / length;
      // Two points at a time: the first coordinates' products, then the second's.
      const __m128d toward = _mm_setr_pd(ux, uy), limit = _mm_set1_pd(margin);
      __m128d beyond = _mm_setzero_pd();
      size_t i = 0;
      for (; i + 1 < count; i += 2)
      {
        __m128d a = _mm_mul_pd(_mm_loadu_pd(flat[i].data()), toward), b = _mm_mul_pd(_mm_loadu_pd(flat[i + 1].data()), toward);
        beyond = _mm_or_pd(beyond, _mm_cmpgt_pd(_mm_add_pd(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b)), limit));
      }
      bool any = _mm_movemask_pd(beyond) != 0;
      if (i < count) any |= ux * flat[i][0] + uy * flat[i][1] > margin;
      if (!any) return false;
    }
  }
  // Most surrounded lines show it by the outermost points along eight directions alone:
  // taken in turn they run round a polygon within the outline, and where pj lies inside
  // its every edge by more than margin, a disc of that radius about pj lies in it and so
  // in the outline. That takes no sort and no guessed branches; the outline decides the
  // others.
  if (count >= 3)
  {
    size_t arg[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double top[8];
    auto along = [&](size_t i, double (&v)[8]) {
      double x = flat[i][0], y = flat[i][1];
      v[0] = x, v[1] = x + y, v[2] = y, v[3] = y - x, v[4] = -x, v[5] = -x - y, v[6] = -y, v[7] = x - y;
    };
    along(0, top);
    for (size_t i = 1; i < count; ++i)
    {
      double v[8];
      along(i, v);
      for (int d = 0; d < 8; ++d)
      {
        bool higher = v[d] > top[d];
        top[d] = higher ? v[d] : top[d], arg[d] = higher ? i : arg[d];
      }
    }
    size_t polygon[8] = {arg[0]}, corners = 1;
    for (int d = 1; d < 8; ++d) polygon[corners] = arg[d], corners += arg[d] != polygon[corners - 1];
    corners -= corners > 1 && polygon[corners - 1] == polygon[0];
    bool inside = corners >= 3;
    for (size_t i = 0; i < corners; ++i)
    {
      const std::array<double, 2> &a = flat[polygon[i]], &b = flat[polygon[i + 1 < corners ? i + 1 : 0]];
      double ex = b[0] - a[0], ey = b[1] - a[1];
      double edge = std::sqrt(ex * ex + ey * ey);
      inside &= (ex * -a[1] - ey * -a[0]) / edge > margin;
    }
    if (inside) return true;
  }
  // Few points: an insertion sort, by the first coordinate and then the second.
  auto before = [](const std::array<double, 2> &a, const std::array<double, 2> &b) {
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
  };
  for (size_t i = 1; i < count; ++i)
  {
    std::array<double, 2> x = flat[i];
    size_t at = i;
    for (; at > 0 && before(x, flat[at - 1]); --at) flat[at] = flat[at - 1];
    flat[at] = x;
  }
  // Their convex outline (monotone chain, counter-clockwise).
  std::array<std::array<double, 2>, 64> hull;
  size_t corners = 0;
  auto cross = [](const std::array<double, 2> &o, const std::array<double, 2> &a, const std::array<double, 2> &b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (size_t i = 0; i < count; ++i)
  {
    while (corners >= 2 && cross(hull[corners - 2], hull[corners - 1], flat[i]) <= 0) --corners;
    hull[corners++] = flat[i];
  }
  for (size_t i = count - 1, lower = corners + 1; i-- > 0;)
  {
    while (corners >= lower && cross(hull[corners - 2], hull[corners - 1], flat[i]) <= 0) --corners;
    hull[corners++] = flat[i];
  }
  if (corners < 4) return false; // fewer than three corners
  for (size_t i = 0; i + 1 < corners; ++i)
  {
    double ex = hull[i + 1][0] - hull[i][0], ey = hull[i + 1][1] - hull[i][1];
    double edge = std::sqrt(ex * ex + ey * ey);
    double inside = (ex * -hull[i][1] - ey * -hull[i][0]) / edge;
    if (!(inside > margin)) return false;
  }
  return true;
}

// Rules out, for a pair of points (j, k), every third point l at least a tenth of the
// points' diagonal away from j: when a few extreme points, seen along the line jk,
// surround it with room to spare, every plane through that line has one of them behind
// it by more than the tolerance and any rounding of the test. The rounding of a
// triangle's normal is bounded only when its corner at j is not flat (the hull test
// rejects flat ones) and its legs from j are not too short, hence the two tenths.
class PairFilter
{
  std::vector<std::array<double, 3>> _witnesses;
  double _reach = 0, _margin = 0;
  bool _enabled = false;

public:
  PairFilter(const ObjectData &level, const std::vector<int32_t> &points, double diagonal)
  {
    double largest = 0;
    for (int32_t p : points)
      for (int a = 0; a < 3; ++a)
      {
        float v = level.Point(p)[a];
        if (!std::isfinite(v)) return;
        largest = std::max(largest, std::fabs(double(v)));
      }
    if (points.size() < 4 || !(diagonal > 0) || largest > 1e6) return;
    _reach = 0.1 * diagonal;
    _margin = 0.001 + 0.02 * diagonal + 1e-5 * largest;
    // The extreme points along the axes and the diagonals of a cube.
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        for (int z = -1; z <= 1; ++z)
        {
          if (!x && !y && !z) continue;
          int32_t best = -1;
          double top = -INFINITY;
          for (int32_t p : points)
          {
            const Vector3P &v = level.Point(p);
            double along = x * double(v.x) + y * double(v.y) + z * double(v.z);
            if (along > top) top = along, best = p;
          }
          const Vector3P &v = level.Point(best);
          std::array<double, 3> w{v.x, v.y, v.z};
          if (std::find(_witnesses.begin(), _witnesses.end(), w) == _witnesses.end()) _witnesses.push_back(w);
        }
    _enabled = _witnesses.size() >= 3;
  }

  double Reach() const { return _reach; }

  bool Excludes(const Vector3P &pj, const Vector3P &pk) const
  {
    if (!_enabled) return false;
    double line[3] = {double(pk.x) - pj.x, double(pk.y) - pj.y, double(pk.z) - pj.z};
    double length = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
    if (length < _reach) return false;
    for (double &c : line) c /= length;
    return SurroundedAlong({pj.x, pj.y, pj.z}, line, _witnesses.data(), _witnesses.size(), _margin);
  }
};

// The first face: the most compact hull triangle over all ordered triples, the first in
// (j, k, l) order among equals. A triple is tested only when its measure would win, and
// a pair (j, k) is passed over when no third point can bring the measure below the best:
// perimeter over area is at least 4 / |jk| + 2 / h for a third point at height h from the
// line, and h is at most the diagonal of the points' box. Third points that the pair
// filter rules out are passed over too.
inline bool FirstFace(const ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace,
               ProgressBar<int> &progress, int32_t (&face)[3])
{
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int32_t p : points)
    for (int a = 0; a < 3; ++a)
      lo[a] = std::min(lo[a], double(level.Point(p)[a])), hi[a] = std::max(hi[a], double(level.Point(p)[a]));
  double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  bool bounded = std::isfinite(diagonal) && diagonal > 0;
  PairFilter filter(level, points, diagonal);
  double reach = filter.Reach();
  double best = NoMeasure;
  bool found = false;
  for (int32_t j : points)
  {
    if (progress.IsStopRequested()) return false;
    const Vector3P &pj = level.Point(j);
    for (int32_t k : points)
    {
      if (k == j) continue;
      if (bounded && found)
      {
        Vector3P e = level.Point(k) - pj;
        double base = std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
        if (base > 0 && (4.0 / base + 2.0 / diagonal) * (1 - 1e-4) > best) continue;
      }
      bool excluded = filter.Excludes(pj, level.Point(k));
      for (int32_t l : points)
      {
        if (l == j || l == k) continue;
        if (excluded)
        {
          const Vector3P &pl = level.Point(l);
          double lx = double(pl.x) - pj.x, ly = double(pl.y) - pj.y, lz = double(pl.z) - pj.z;
          if (lx * lx + ly * ly + lz * lz >= reach * reach) continue;
        }
        double m = Shape(level, j, k, l);
        if (!(m < best) || !isHullFace(j, k, l)) continue;
        best = m, found = true;
        face[0] = j, face[1] = k, face[2] = l;
      }
    }
  }
  return found;
}

// True when no plane through j and k has every point of q within reach of it on the
// outer side: the points of q, seen along the line jk, surround it with more than reach
// to spare. A triangle (j, k, l) that passes the float test has its float normal within
// its tilt t of the exact one, which is square to jk; turned square to jk, the normal
// leaves each point out by at most (test + t |q - j|) / cos t, which the caller's reach
// bounds. The 2D work rounds by far less than the room added to reach.
inline bool PairRuledOut(const std::array<double, 3> &pj, const std::array<double, 3> &pk,
                  const std::vector<std::array<double, 3>> &q, double reach, double diameter)
{
  if (q.size() < 3) return false;
  double line[3] = {pk[0] - pj[0], pk[1] - pj[1], pk[2] - pj[2]};
  double length = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
  if (!(length > 0)) return false;
  for (double &c : line) c /= length;
  return SurroundedAlong(pj, line, q.data(), std::min<size_t>(q.size(), 16), reach + 1e-9 * diameter);
}

// True when the float measure of the triangle (a, b, c), either turn and from any
// corner, is surely above best; perimeter is its exact perimeter. The float perimeter
// falls short of the exact one by at most 8u of it. The float area, a sixth of the sum
// of three float cross products of float legs, exceeds the exact one by at most a few u
// of the sum S of the legs' products at the corners, and S <= P^2 / 3: 8u P^2 covers it
// with room for the double sums here, which round by far less than u.
inline bool MeasureAbove(const std::array<double, 3> &a, const double (&b)[3], const double (&c)[3], double perimeter,
                  double best)
{
  constexpr double U = 5.9604644775390625e-8; // 2^-24
  double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // perimeter (1 - 1e-5) > best (|n| / 2 (1 + 1e-5) + 8u P^2), |n| being twice the area,
  // compared in squares.
  double left = perimeter * (1 - 1e-5) - best * 8 * U * perimeter * perimeter;
  double half = best * (1 + 1e-5) / 2;
  return left > 0 && left * left > half * half * (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The first face over the triples whose corners share a band: the same choice as the
// scan in (j, k, l) order, over fewer triples. A hull triangle outside them leans off by
// more than the allowance, so its measure is above LeanAtMeasure's inverse; when the best
// found is below that, nothing outside could have won. Returns 1 with the face, 0 when
// the caller must scan everything, -1 on a stop request.
//
// Which triples are looked at does not depend on which corner comes first: three
// corners share a band, whichever is j. So each set of three corners is taken once, at
// its lowest point j, and its six triangles (both turns, each from every corner) are
// tried then; the bounds below read the three corners alike. That takes the triangles
// out of the scan's order, which only ties read: a triangle of the same measure as the
// best wins only where the scan meets it first, at a smaller (j, k, l).
inline int32_t FirstFaceInBands(const ObjectData &level, const std::vector<int32_t> &points, const Bands &bands,
                         HullTest &isHullFace, ProgressBar<int> &progress, int32_t (&face)[3])
{
  size_t count = points.size();
  std::vector<uint64_t> mask(count, 0);
  // Room for every point after j, each taken once.
  std::vector<int32_t> near(count);
  struct Corner
  {
    double at[3], distance, floor;
    uint64_t mask;
    int32_t point;
    bool ruledOut, asked;
    int32_t met;       // pairs with it that passed the bounds
    uint32_t askedAt;  // the generation of the rejecting points it was asked with
  };
  std::vector<Corner> worth;
  std::vector<uint32_t> third; // the third corners worth a closer look, for one second
  struct alignas(16) Spot
  {
    double x, y, z, d;
  };
  std::vector<Spot> spots;
  std::vector<double> cut;
  std::vector<uint64_t> cmask;
  // Of the pairs of corners whose cells and floors were read first, how many passed.
  int64_t pairsSeen = 0, sharedSeen = 0;
  std::vector<std::array<double, 3>> witnesses;
  isHullFace.Witnesses(witnesses);
  uint32_t witnessesAt = isHullFace.Generation();
  double best = NoMeasure;
  bool found = false;
  int64_t asked = 0, ruled = 0; // corners asked whether they are ruled out, and so found
  int64_t eagerAsked = 0, eagerRuled = 0; // the same, of those asked all at once
  // The points that rejected the last triangles, read again as others join them (any
  // selected point would serve below; these serve best).
  std::vector<std::array<double, 3>> rejecters;
  isHullFace.Witnesses(rejecters);
  uint32_t rejectersAt = isHullFace.Generation();
  // For both turns of the corners a, k, l at once (shut[0] for (a, k, l), shut[1] for
  // (a, l, k)): whether one of those points lies surely behind the plane, as SurelyBehind
  // tells it, from all three corners alike. The exact normal n = ak x al is the same from
  // every corner and so is S <= |ak| |al| + (|ak| + |al|)^2; only the distance from the
  // corner the plane goes through differs, and |p - a| + max(|ak|, |al|) bounds it. The
  // float test then fails from every corner, as the witnesses would tell at more cost.
  // The rejecting points seen from the corner a: their offsets and distances, read again
  // when a or the points change.
  struct Seen
  {
    double ap[3], distance;
  };
  std::vector<Seen> seen;
  int32_t seenFrom = -1;
  auto shutTurns = [&](int32_t from, const Corner &ck, const Corner &cl, bool (&shut)[2]) {
    const std::array<double, 3> &a = bands.Position(from);
    if (rejectersAt != isHullFace.Generation() || seenFrom != from)
    {
      if (rejectersAt != isHullFace.Generation()) isHullFace.Witnesses(rejecters);
      rejectersAt = isHullFace.Generation(), seenFrom = from;
      seen.clear();
      for (const auto &p : rejecters)
      {
        Seen r{{p[0] - a[0], p[1] - a[1], p[2] - a[2]}, 0};
        r.distance = std::sqrt(r.ap[0] * r.ap[0] + r.ap[1] * r.ap[1] + r.ap[2] * r.ap[2]);
        seen.push_back(r);
      }
    }
    constexpr double U = Bands::U;
    double u[3] = {ck.at[0] - a[0], ck.at[1] - a[1], ck.at[2] - a[2]};
    double v[3] = {cl.at[0] - a[0], cl.at[1] - a[1], cl.at[2] - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    double e1 = ck.distance, e2 = cl.distance, legs = e1 * e2 + (e1 + e2) * (e1 + e2);
    // The float normal's turn is bounded only where its sums neither underflow nor
    // overflow: its length (three times n's) kept far inside the float range.
    if (!(9 * square >= 256 * U * U * legs * legs) || !(9 * square >= 1e-30 && 9 * square <= 1e30)) return;
    for (const Seen &p : seen)
    {
      double along = n[0] * p.ap[0] + n[1] * p.ap[1] + n[2] * p.ap[2];
      double d = p.distance + std::max(e1, e2);
      if (SurelyBehind::BeyondTurn(std::fabs(along), square, legs, d, SurelyBehind::Reach(bands, d)))
        shut[along > 0 ? 1 : 0] = true;
      if (shut[0] && shut[1]) return;
    }
  };
  // Whether the scan meets (a, b, c) before the best face.
  auto scannedFirst = [&](const int32_t (&t)[3]) {
    return std::lexicographical_compare(t, t + 3, face, face + 3);
  };
  // On sets too large for the cache the lowest corners j go in the tree's order: the
  // bands, masks and positions that one reads, its neighbour reads again while they are
  // still at hand. (On smaller sets everything stays at hand anyway, and the points'
  // own order served as well or better.) Which sets of three are looked at does not
  // depend on the order, and the best face does not either.
  bool walk = count >= 4096;
  // The float bound on the slacks, made again only when slackMost changes.
  float slackLimit = 0;
  double slackLimitOf = NAN;
  for (size_t jx = 0; jx < count; ++jx)
  {
    int32_t j = walk ? bands.WalkOrder()[jx] : int32_t(jx);
    if (progress.IsStopRequested()) return -1;
    std::span<const int32_t> cells = bands.TightCellsOf(j);
    // The tight bands hold the corners of triangles leaning off by up to Bands::Tight;
    // those that can still win lean off by at most the lean of the best so far, and only
    // points with a slack within that in a cell can be their corners there: j itself, and
    // the two others.
    double slackMost = bands.Test() + std::min(Bands::Tight, found ? bands.LeanAtMeasure(best) : INFINITY);
    bool slacks = bands.Slacks();
    // Bit b of a point's mask: it is in the band of the b-th cell of j. Each point is
    // written to the end of near and counted only where it passes and is new there,
    // which the branch predictor could not guess: near has room for every point.
    std::span<const uint32_t> places = bands.TightPlacesOf(j);
    const int32_t *items = bands.TightItems();
    const float *slack = bands.TightSlacks();
    // A float is within slackMost exactly where it is within the float nearest below it.
    if (slackMost != slackLimitOf) slackLimit = PackedLists::RoundDown(slackMost), slackLimitOf = slackMost;
    size_t nearCount = 0;
    for (size_t b = 0; b < cells.size(); ++b)
    {
      // Only the points after j: bands list their points in order.
      size_t after = size_t(places[b]) + 1, end = bands.TightEnd(cells[b]);
      uint64_t bit = b < 64 ? uint64_t(1) << b : ~uint64_t(0);
      if (!slacks)
      {
        for (size_t at = after; at < end; ++at)
        {
          int32_t x = items[at];
          uint64_t m = mask[size_t(x)];
          near[nearCount] = x, nearCount += m == 0;
          mask[size_t(x)] = m | bit;
        }
        continue;
      }
      // A cell where j itself is too far out gives nothing.
      end = slack[after - 1] <= slackLimit ? end : after;
      for (size_t at = after; at < end; ++at)
      {
        int32_t x = items[at];
        uint64_t pass = slack[at] <= slackLimit, m = mask[size_t(x)];
        near[nearCount] = x, nearCount += pass & (m == 0);
        mask[size_t(x)] = m | (bit & (0 - pass));
      }
    }
    std::sort(near.begin(), near.begin() + ptrdiff_t(nearCount));
    int32_t pj = points[size_t(j)];
    // Perimeter over area is at least 4 / e + 2 / h for each edge e, h the height of the
    // third corner over it, at most the diameter. Only the points whose floor is within
    // the best so far can be a corner: the best only falls, so the list stays a superset
    // of those worth trying. What the loops read of them lies together.
    worth.clear();
    for (int32_t x : std::span<const int32_t>(near.data(), nearCount))
    {
      if (x <= j) continue; // the set of three is taken at its lowest point
      const auto &p = bands.Position(x);
      double base = Length(bands.Position(j), p);
      double floor = base > 0 ? (4.0 / base + 2.0 / bands.Diameter()) * (1 - 1e-4) : 0;
      if (floor > best) continue;
      worth.push_back({{p[0], p[1], p[2]}, base, floor, mask[size_t(x)], points[size_t(x)], false, false, 0, 0});
    }
    // A point whose line from j the points that rejected the last triangles surround
    // (PairRuledOut) shares no hull face with j below the best, whichever corner the
    // face starts from: the normal of a triangle below the best tilts by at most lean /
    // diameter, lean its LeanAtMeasure, which bounds every corner alike. The reach only
    // shrinks as the best falls, so a point once ruled out stays so. Each is asked once, when the loops below first need
    // it (most pairs fail the bounds for less), and again only where again is set and
    // other points have rejected triangles since.
    auto ruledOut = [&](size_t x, bool again = false) {
      Corner &c = worth[x];
      if (c.ruledOut || !found || (c.asked && !(again && c.askedAt != isHullFace.Generation()))) return c.ruledOut;
      double lean = bands.LeanAtMeasure(best);
      if (!(lean < 1e-3 * bands.Diameter())) return false;
      c.asked = true, c.askedAt = isHullFace.Generation();
      // Read again only once others have joined them: in between they only change order,
      // which the outline does not read.
      if (witnessesAt != isHullFace.Generation()) isHullFace.Witnesses(witnesses), witnessesAt = isHullFace.Generation();
      double reach = (bands.Test() + lean) * (1 + 1e-3);
      c.ruledOut = PairRuledOut(bands.Position(j), {c.at[0], c.at[1], c.at[2]}, witnesses, reach, bands.Diameter());
      if (c.ruledOut && x < cut.size()) cut[x] = INFINITY;
      ++asked, ruled += c.ruledOut;
      return c.ruledOut;
    };
    // Where most corners asked so far were ruled out, as on sets with large flat or
    // ring-shaped bands, all are asked at once and those ruled out leave the list. Once
    // that has been done for a few corners, their share decides alone: the corners asked
    // one at a time are those the loops below meet most, and fewer of those are ruled
    // out, which would otherwise hold the choice back where asking all pays.
    if (eagerAsked < 64 ? 2 * ruled >= asked : 2 * eagerRuled >= eagerAsked)
    {
      int64_t askedBefore = asked, ruledBefore = ruled;
      size_t kept = 0;
      for (size_t x = 0; x < worth.size(); ++x)
        if (!ruledOut(x)) worth[kept++] = worth[x];
      worth.resize(kept);
      eagerAsked += asked - askedBefore, eagerRuled += ruled - ruledBefore;
    }
    // Below this squared length the edge kl alone bounds the measure above the best
    // (with room for the rounding of the test it stands for).
    // (4 / e + 2 / D) (1 - 1e-4) > best, for an edge e, as e room < 4.
    double room = 0;
    auto shortest = [&] {
      room = best / (1 - 1e-4) - 2.0 / bands.Diameter();
      if (!found || !(room > 0)) return 0.0;
      double length = 4.0 / room * (1 - 1e-9);
      return length * length;
    };
    double shortSquare = shortest();
    if (third.size() < worth.size() + 1) third.resize(worth.size() + 1);
    // What the first bounds read of the corners: the cells and the floors (a corner
    // ruled out has no floor within any best), one list each, and the position with the
    // distance from j together, as the bounds on the edge kl read them for the corners
    // that pass the first. One more, ruled out, rounds them up.
    {
      size_t n = worth.size() + 1;
      if (spots.size() < n) spots.resize(n), cut.resize(n), cmask.resize(n);
      for (size_t x = 0; x < worth.size(); ++x)
      {
        const Corner &c = worth[x];
        spots[x] = {c.at[0], c.at[1], c.at[2], c.distance};
        cut[x] = c.ruledOut ? INFINITY : c.floor, cmask[x] = c.mask;
      }
      spots[n - 1] = {0, 0, 0, 0}, cut[n - 1] = INFINITY, cmask[n - 1] = 0;
    }
    // Whether the corners sharing a cell with k whose floor is within the best are listed
    // first, and the bounds on the edge kl read for those alone: where nearly all pairs
    // pass that, all bounds at once take less. The share is seen on the corners of one
    // lowest point j in sixteen at least. Both list the same corners.
    const bool split = !found || jx % 16 == 0 || 4 * sharedSeen < 3 * pairsSeen;
    // The bounds on the edge kl of two third corners at once, against the best as it
    // stands: the edge kl too short, its length against the room, the perimeter against
    // the sides' products.
    auto edgeBounds = [&](const Corner &ck, __m128d top, const Spot &s0, const Spot &s1) __attribute__((always_inline)) {
      const __m128d none = _mm_setzero_pd(), limit = _mm_set1_pd(shortSquare), a = _mm_set1_pd(ck.distance);
      const __m128d roomAt = _mm_set1_pd(room), four = _mm_set1_pd(4.0), two = _mm_set1_pd(2);
      const __m128d shrink = _mm_set1_pd(1 - 1e-4), tiny = _mm_set1_pd(1e-5), diameter = _mm_set1_pd(bands.Diameter());
      __m128d xy0 = _mm_load_pd(&s0.x), zd0 = _mm_load_pd(&s0.z), xy1 = _mm_load_pd(&s1.x), zd1 = _mm_load_pd(&s1.z);
      __m128d x = _mm_sub_pd(_mm_set1_pd(ck.at[0]), _mm_unpacklo_pd(xy0, xy1)),
              y = _mm_sub_pd(_mm_set1_pd(ck.at[1]), _mm_unpackhi_pd(xy0, xy1)),
              z = _mm_sub_pd(_mm_set1_pd(ck.at[2]), _mm_unpacklo_pd(zd0, zd1));
      __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
      __m128d shortEdge = _mm_and_pd(_mm_cmpgt_pd(square, none), _mm_cmplt_pd(square, limit));
      __m128d base = _mm_sqrt_pd(square), b = _mm_unpackhi_pd(zd0, zd1);
      __m128d shortBase = _mm_and_pd(_mm_cmpgt_pd(base, none), _mm_cmplt_pd(_mm_mul_pd(base, roomAt), four));
      __m128d perimeter = _mm_add_pd(_mm_add_pd(a, b), base);
      __m128d product = _mm_min_pd(_mm_min_pd(_mm_mul_pd(a, b), _mm_mul_pd(b, base)), _mm_mul_pd(base, a));
      __m128d wide = _mm_cmpgt_pd(_mm_mul_pd(_mm_mul_pd(two, perimeter), shrink),
                                  _mm_mul_pd(top, _mm_add_pd(product, _mm_mul_pd(_mm_mul_pd(tiny, perimeter), diameter))));
      return _mm_or_pd(shortEdge, _mm_or_pd(shortBase, wide));
    };
    for (size_t kx = 0; kx < worth.size(); ++kx)
    {
      if (worth[kx].floor > best || worth[kx].ruledOut) continue;
      // Where asking pays, the second corner is asked again with the latest points.
      if (2 * ruled >= asked && ruledOut(kx, true)) continue;
      // The third corners that pass the first bounds with the best as it stands, listed
      // without a branch on each: the loop below reads the bounds again, as the best may
      // fall meanwhile, and no corner after the one it is at changes until it gets there.
      // First those sharing a cell with k whose floor is within the best (most corners
      // fail there), then of those the ones that the bounds on the edge kl leave, once a
      // face is found.
      size_t passing = 0;
      if (!split)
      {
        const Corner &ck = worth[kx];
        __m128i kmask = _mm_set1_epi64x(int64_t(ck.mask)), zero = _mm_setzero_si128();
        __m128d top = _mm_set1_pd(best);
        // The same sums as the loop below, lane by lane; the lane past the last corner is
        // the one ruled out.
        for (size_t lx = kx + 1; lx < worth.size(); lx += 2)
        {
          __m128d fail = _mm_or_pd(edgeBounds(ck, top, spots[lx], spots[lx + 1]), _mm_cmpgt_pd(_mm_loadu_pd(&cut[lx]), top));
          // No cell in common: both halves of the masks' common bits zero.
          __m128i common = _mm_cmpeq_epi32(_mm_and_si128(kmask, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cmask[lx]))), zero);
          common = _mm_and_si128(common, _mm_shuffle_epi32(common, _MM_SHUFFLE(2, 3, 0, 1)));
          int bits = ~_mm_movemask_pd(_mm_or_pd(fail, _mm_castsi128_pd(common)));
          third[passing] = uint32_t(lx), passing += bits & 1;
          third[passing] = uint32_t(lx + 1), passing += (bits >> 1) & 1;
        }
      }
      else
      {
        pairsSeen += int64_t(worth.size() - kx - 1);
        __m128i kmask = _mm_set1_epi64x(int64_t(worth[kx].mask)), zero = _mm_setzero_si128();
        __m128d top = _mm_set1_pd(best);
        // Two at a time; the lane past the last corner is the one ruled out.
        for (size_t lx = kx + 1; lx < worth.size(); lx += 2)
        {
          // No cell in common: both halves of the masks' common bits zero.
          __m128i common = _mm_cmpeq_epi32(_mm_and_si128(kmask, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cmask[lx]))), zero);
          common = _mm_and_si128(common, _mm_shuffle_epi32(common, _MM_SHUFFLE(2, 3, 0, 1)));
          int bits = ~_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(_mm_loadu_pd(&cut[lx]), top), _mm_castsi128_pd(common)));
          third[passing] = uint32_t(lx), passing += bits & 1;
          third[passing] = uint32_t(lx + 1), passing += (bits >> 1) & 1;
        }
        sharedSeen += int64_t(passing);
      }
      if (split && found && passing > 0)
      {
        const Corner &ck = worth[kx];
        __m128d top = _mm_set1_pd(best);
        // An odd count reads the corner past the last as its second lane, never kept.
        third[passing] = uint32_t(worth.size());
        size_t listed = passing;
        passing = 0;
        // The same sums as the loop below, lane by lane, two corners at a time; each is
        // written back in place once read.
        for (size_t at = 0; at < listed; at += 2)
        {
          uint32_t l0 = third[at], l1 = third[at + 1];
          __m128d fail = edgeBounds(ck, top, spots[l0], spots[l1]);
          int bits = ~_mm_movemask_pd(fail);
          third[passing] = l0, passing += bits & 1;
          third[passing] = l1, passing += (bits >> 1) & 1 & int(at + 1 < listed);
        }
      }
      for (size_t at = 0; at < passing; ++at)
      {
        size_t lx = third[at];
        const Corner &ck = worth[kx], &cl = worth[lx];
        if (!(ck.mask & cl.mask) || cl.floor > best || cl.ruledOut) continue;
        if (found)
        {
          double x = ck.at[0] - cl.at[0], y = ck.at[1] - cl.at[1], z = ck.at[2] - cl.at[2];
          double square = x * x + y * y + z * z;
          if (square > 0 && square < shortSquare) continue;
          // The same bounds multiplied out: the rounding of either form is far within
          // their slack of 1e-4.
          double base = std::sqrt(square);
          if (base > 0 && base * room < 4.0) continue;
          // Twice the area is at most the product of any two sides, and the float area
          // exceeds the true one by a few units of P times the diameter at most.
          double a = ck.distance, b = cl.distance, perimeter = a + b + base;
          double product = std::min({a * b, b * base, base * a});
          if (2 * perimeter * (1 - 1e-4) > best * (product + 1e-5 * perimeter * bands.Diameter())) continue;
          if (MeasureAbove(bands.Position(j), ck.at, cl.at, perimeter, best)) continue;
        }
        // Most triples that get this far are not hull faces; the witnesses say so for
        // less than the measure costs, and for less than asking whether a corner is ruled
        // out, but for a corner met in many pairs: that is asked first.
        if (++worth[kx].met > 3 && ruledOut(kx)) break;
        if (++worth[lx].met > 3 && ruledOut(lx)) continue;
        int32_t pk = ck.point, pl = cl.point;
        const int32_t orders[6][3] = {{pj, pk, pl}, {pk, pl, pj}, {pl, pj, pk},
                                      {pj, pl, pk}, {pl, pk, pj}, {pk, pj, pl}};
        bool shut[2] = {false, false};
        shutTurns(j, ck, cl, shut);
        bool open[6], any = false;
        for (int order = 0; order < 6; ++order)
          any |= open[order] =
              !shut[order / 3] && !isHullFace.WitnessRejects(orders[order][0], orders[order][1], orders[order][2]);
        if (!any) continue;
        if (ruledOut(kx)) break;
        if (ruledOut(lx)) continue;
        for (int order = 0; order < 6; ++order)
        {
          if (!open[order]) continue;
          const int32_t(&t)[3] = orders[order];
          double m = Shape(level, t[0], t[1], t[2]);
          if (!(m < best || (m == best && scannedFirst(t))) || !isHullFace(t[0], t[1], t[2])) continue;
          best = m, found = true;
          face[0] = t[0], face[1] = t[1], face[2] = t[2];
          shortSquare = shortest();
        }
      }
    }
    for (int32_t x : std::span<const int32_t>(near.data(), nearCount)) mask[size_t(x)] = 0;
  }
  if (!found || !(bands.LeanAtMeasure(best) <= Bands::Tight)) return 0;
  return 1;
}
} // namespace HullParts
