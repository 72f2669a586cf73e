// The convex hull of the selected points: straight-run removal, the first face and the
// advancing front, with the same choices as a scan of every point for every test. The
// front lives here; the searches it builds on have their own files (hull*.hpp).
#include "geometry/topology/convexHull.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/hullBands.hpp"
#include "geometry/topology/hullFirstFace.hpp"
#include "geometry/topology/hullPointTree.hpp"
#include "geometry/topology/hullShared.hpp"
#include "geometry/topology/hullStraightRuns.hpp"
#include "geometry/topology/hullTest.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "geometry/topology/planeQuery.hpp"
#include "geometry/topology/triangleMeasures.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <emmintrin.h>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace TM = TriangleMeasures;

double ElevationWithinReach(double size, double reach, double nearest)
{
  // Over d, (reach^2 - size^2 - d^2) / (2 size d) falls from the nearest distance on only
  // while reach >= size; for points nearer the middle than the point it rises up to
  // d = sqrt(size^2 - reach^2) and falls after.
  double d = nearest, inner = size * size - reach * reach;
  if (inner > 0) d = std::max(d, std::sqrt(inner));
  return (reach * reach - size * size - d * d) / (2 * size * d) + 1e-12;
}

bool IsHullFace(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  if (a == b || b == c || a == c) return false;
  uint32_t count = uint32_t(level.NPoints());
  if (uint32_t(a) >= count || uint32_t(b) >= count || uint32_t(c) >= count) return false;
  const Vector3P &pa = level.Point(a), &pb = level.Point(b), &pc = level.Point(c);
  if (TM::IsFlatCorner(pb - pa, pc - pa)) return false;
  Vector3P n = TM::RawNormal(pa, pb, pc);
  float d = -n.Dot(pa);
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i) && !PointInFrontOfPlane(level.Point(i), n, d)) return false;
  return true;
}

namespace
{
using namespace HullParts;

std::vector<int32_t> SelectedPoints(const ObjectData &level)
{
  std::vector<int32_t> points;
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i)) points.push_back(i);
  return points;
}

// Deletes the marked points together, as deleting them one at a time from the last
// would: the faces that use them go too, and the level's changed flag is left alone.
void DeletePoints(ObjectData &level, const std::vector<uint8_t> &gone)
{
  Selection doomed(&level);
  bool any = false;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (gone[i]) doomed.SetWeightRaw(i, 255), any = true;
  if (!any) return;
  bool dirty = level.IsDirty();
  level.SelectionDelete(&doomed);
  if (!dirty) level.ClearDirty();
}

// Whether every plane through a whose float normal falls in the cell leaves the cell's top
// behind beyond the test's reach: the float normal lies within the chord of the centre w,
// so the top t is out along it by at least w . (t - a) - chord |t - a|. No hull triangle
// with a as the plane's corner has its normal in such a cell.
bool TopBeyond(const Bands &bands, int32_t cell, const std::array<double, 3> &a)
{
  const auto &w = bands.Centre(cell), &t = bands.Position(bands.Top(cell));
  double q[3] = {t[0] - a[0], t[1] - a[1], t[2] - a[2]};
  double out = w[0] * q[0] + w[1] * q[1] + w[2] * q[2], length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  return out - bands.Chord(cell) * length * (1 + 1e-9) > bands.Test() * (1 + 1e-6) + 1e-12 * (bands.Diameter() + 1);
}

// What FrontCandidates keeps from call to call: per point and per cell the call that
// last took it, so that nothing is cleared after a call. A byte each: the marks of a
// band's points and of a point's cells then stay within the nearest caches whatever
// their numbers, and they are cleared once every 255 calls.
struct CandidateMarks
{
  // taken: the cells whose bands the call took.
  std::vector<uint8_t> point, cell, taken;
  uint8_t call = 0;
  // Per cell taken, the way of its step (-1: its whole band) and the list it adds.
  std::vector<int8_t> ways;
  std::vector<std::span<const int32_t>> lists;

  // Room for the marks of the cells up to largest, and for count cells taken (in cells
  // too). Grown only, and seldom: out of the calls' way.
  [[gnu::noinline]] void Reach(int32_t largest, size_t count, std::vector<int32_t> &cells)
  {
    if (largest >= 0 && cell.size() <= size_t(largest))
      cell.resize(size_t(largest) + 1, 0), taken.resize(size_t(largest) + 1, 0);
    if (cells.size() < count) cells.resize(count);
    if (lists.size() < count) lists.resize(count), ways.resize(count);
  }

  void Size(size_t points) { point.assign(points, 0), cell.clear(), taken.clear(), call = 0; }
  // A number no point or cell holds yet.
  uint8_t Next()
  {
    if (++call == 0) [[unlikely]]
      Restart();
    return call;
  }
  [[gnu::cold, gnu::noinline]] void Restart()
  {
    std::fill(point.begin(), point.end(), 0), std::fill(cell.begin(), cell.end(), 0);
    std::fill(taken.begin(), taken.end(), 0);
    call = 1;
  }
};

// Per cell, the points of its band that the band of a neighbour before it on the same
// face lacks (way 0: in its row, 1: in its column, 2 and 3: the two corners of the row
// before), found at their first use. Neighbouring cells' bands share most of their
// points: where a call takes a run of neighbouring cells, each cell after the first adds
// only its step, and the union is the same, since the neighbour's whole band is in.
class BandSteps
{
  const Bands *_bands = nullptr;
  int32_t _side = 0, _cells = 0; // cells along a face's side, and in all
  // Per cell and way, where its step starts among the items (-1 before it is found) and
  // how long it is.
  std::vector<int32_t> _start, _length;
  PlainRoom<int32_t> _items;
  size_t _used = 0;
  std::vector<uint32_t> _stamp;
  uint32_t _round = 0;
  uint32_t _moves = 0; // how many times the items moved to larger room

public:
  void Use(const Bands &bands, size_t points)
  {
    _bands = &bands;
    _side = 0, _cells = 0;
    // On few cells a front has few edges per cell, and finding the steps costs more
    // than they save.
    if (bands.CellsPerSide() < 24) return;
    _side = bands.CellsPerSide();
    _cells = 6 * _side * _side;
    _start.assign(Ways * size_t(_cells), -1), _length.assign(Ways * size_t(_cells), 0);
    _stamp.assign(points, 0), _round = 0, _used = 0;
    // Room for as many items as the faces' bands hold, which the steps seldom reach: grown
    // by doubling instead, the room is copied and its memory met afresh again and again.
    std::span<const int32_t> first = bands.Band(0), last = bands.Band(_cells - 1);
    _items.Grow(size_t(last.data() + last.size() - first.data()));
  }
  static constexpr int Ways = 4;
  int32_t Side() const { return _side; }
  int32_t Cells() const { return _cells; }
  // Changes whenever the items move: the steps given out before then are void.
  uint32_t Moves() const { return _moves; }
  // The neighbours before the cell along each way, -1 past the face's edge.
  void Before(int32_t cell, int32_t (&before)[Ways]) const
  {
    int32_t v = cell % _side, u = cell / _side % _side;
    before[0] = v > 0 ? cell - 1 : -1;
    before[1] = u > 0 ? cell - _side : -1;
    before[2] = u > 0 && v > 0 ? cell - _side - 1 : -1;
    before[3] = u > 0 && v + 1 < _side ? cell - _side + 1 : -1;
  }
  // The first way whose neighbour before the cell the call took (marked call in taken),
  // -1 where there is none.
  int FirstTaken(int32_t cell, const uint8_t *taken, uint8_t call) const
  {
    int32_t before[Ways];
    Before(cell, before);
    for (int way = 0; way < Ways; ++way)
      if (before[way] >= 0 && taken[size_t(before[way])] == call) return way;
    return -1;
  }
  std::span<const int32_t> Step(int32_t cell, int way)
  {
    size_t at = Ways * size_t(cell) + size_t(way);
    if (_start[at] < 0) Build(cell, way);
    return {_items.Data() + _start[at], size_t(_length[at])};
  }
  // The step of the cell along the way, at its first use.
  [[gnu::noinline]] void Build(int32_t cell, int way)
  {
    size_t at = Ways * size_t(cell) + size_t(way);
    if (++_round == 0) std::fill(_stamp.begin(), _stamp.end(), 0), _round = 1;
    int32_t before[Ways];
    Before(cell, before);
    for (int32_t x : _bands->Band(before[way])) _stamp[size_t(x)] = _round;
    // Written in place and kept where new, without a branch on it.
    std::span<const int32_t> band = _bands->Band(cell);
    size_t begin = _used, fill = begin;
    const int32_t *was = _items.Data();
    _items.Grow(begin + band.size());
    int32_t *items = _items.Data();
    _moves += items != was;
    const uint32_t *stamp = _stamp.data();
    const uint32_t round = _round;
    for (int32_t x : band) items[fill] = x, fill += stamp[size_t(x)] != round;
    _used = fill;
    _start[at] = int32_t(begin), _length[at] = int32_t(fill - begin);
  }
};

// The cells whose band holds h and whose top does not rule out every plane through h
// with its normal there (TopBeyond), in cell order.
void UsableCells(const Bands &bands, const std::array<double, 3> &ph, std::span<const int32_t> cells,
                 std::vector<int32_t> &out)
{
  for (int32_t cell : cells)
    if (!TopBeyond(bands, cell, ph)) out.push_back(cell);
}

// The points within nearest of ph that seen does not mark with call, marked and written
// from end on; answers the new end. Rare on the front's edges: out of its loop's way.
[[gnu::noinline]] int32_t *NearPoints(const std::vector<std::array<double, 3>> &pos, const PointTree &tree,
                                      const std::array<double, 3> &ph, double nearest, uint8_t *seen, uint8_t call,
                                      int32_t *end)
{
  tree.Walk(
      [&](const double *lo, const double *hi) {
        double gap = 0;
        for (int a = 0; a < 3; ++a)
        {
          double d = std::max({lo[a] - ph[a], ph[a] - hi[a], 0.0});
          gap += d * d;
        }
        return std::sqrt(gap) > nearest;
      },
      [&](int32_t p) {
        if (Length(ph, pos[size_t(p)]) <= nearest && seen[size_t(p)] != call) seen[size_t(p)] = call, *end++ = p;
      });
  return end;
}

// The points from rFrom on from ph that lie in the cones of the given sine along the
// line, or all of them when the cones are wide (sine at least 0.5), those not marked
// with call in seen: marked and written from end on; answers the new end. D is the
// points' diameter.
[[gnu::noinline]] int32_t *FarPoints(const std::vector<std::array<double, 3>> &pos, const PointTree &tree,
                                     const std::array<double, 3> &ph, const double (&line)[3], double rFrom,
                                     double sine, double D, uint8_t *seen, uint8_t call, int32_t *end)
{
  bool cones = sine < 0.5;
  double cosine = std::sqrt(1 - std::min(sine, 1.0) * std::min(sine, 1.0));
  tree.Walk(
      [&](const double *lo, const double *hi) {
        double reach = 0;
        for (int a = 0; a < 3; ++a)
        {
          double d = std::max(std::fabs(lo[a] - ph[a]), std::fabs(hi[a] - ph[a]));
          reach += d * d;
        }
        if (std::sqrt(reach) < rFrom) return true;
        if (!cones) return false;
        // The box lies within angle t of its centre's direction from h (sin t = radius
        // over distance); it is out of both cones when the line is more than t plus the
        // cones' angle away from that direction.
        double v[3], radius;
        double d = BoxFrom(lo, hi, ph, v, radius);
        radius = radius * (1 + 1e-9) + 1e-12 * D;
        if (!(d > radius)) return false;
        double sinT = radius / d, cosT = std::sqrt(std::max(0.0, 1 - sinT * sinT));
        double towards = std::fabs(line[0] * v[0] + line[1] * v[1] + line[2] * v[2]) / d;
        return towards < (cosT * cosine - sinT * sine) * (1 - 1e-9);
      },
      [&](int32_t p) {
        const auto &pk = pos[size_t(p)];
        double r = Length(ph, pk);
        if (r < rFrom || seen[size_t(p)] == call) return;
        if (cones)
        {
          double v[3] = {pk[0] - ph[0], pk[1] - ph[1], pk[2] - ph[2]};
          double c[3] = {v[1] * line[2] - v[2] * line[1], v[2] * line[0] - v[0] * line[2], v[0] * line[1] - v[1] * line[0]};
          if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) > sine * r * (1 + 1e-9) + 1e-12 * D) return;
        }
        seen[size_t(p)] = call, *end++ = p;
      });
  return end;
}

// The third points worth testing on the open edge g -> h (triangle (h, g, k), plane
// through h): those sharing a band with g and h (of the cells whose top does not rule out
// every plane through h with its normal there), and those so close to h that the
// triangle's normal may lean off by more than the allowance. The corner at h is not flat
// when the test passes, so sin >= 0.0446 there and |N| >= 0.1338 s r (s = |hg|,
// r = |hk|); S <= 5 max(s, r)^2. For r >= s the lean at k is at most
// 40u r^2 / (0.1338 s - 40u r), growing with r; for r <= s the lean at g is at
// most 40u s^2 / (0.1338 r - 40u s), within the allowance from r_near on. Points nearer
// than r_near or farther than where the first bound passes the allowance are tried as
// they are. With sin the corner's sine at h, |N| = 3 s r sin and the lean at k is at most
// 40u r^2 / (3 s sin - 40u r): a far point more than a small angle off the line gh
// (sin >= 40u D (D + A) / (3 s A), D the diameter) leans off by at most the allowance,
// so only the far points in the cones along the line are tried as they are. They come
// in no particular order, the first count of out, which has room for every point and
// one more; cells lists the cells whose whole bands are among them. alone is the distance
// from h to the nearest other point, or less; hCells are h's cells as UsableCells gives them.
// False when the bounds do not hold and every point must be tried.
[[gnu::hot]] bool FrontCandidates(const std::vector<std::array<double, 3>> &pos, const PointTree &tree, const Bands &bands,
                     int32_t g, int32_t h, double alone, std::span<const int32_t> hCells, CandidateMarks &marks,
                     BandSteps &steps, std::vector<int32_t> &out, size_t &count, std::vector<int32_t> &cells,
                     size_t &cellCount)
{
  constexpr double U = Bands::U;
  double s = Length(pos[size_t(g)], pos[size_t(h)]), D = bands.Diameter(), A = bands.Allowance();
  if (!(s > 1e-12 * D) || !(s > 1e-15)) return false;
  // Beyond rFar (the root of 40u r^2 + 40u A r = 0.1338 s A) the lean at k may pass the
  // allowance: such points are tried too.
  double c = 40 * U, rFar = (-c * A + std::sqrt(c * A * c * A + 4 * c * 0.1338 * s * A)) / (2 * c) * (1 - 1e-6);
  bool farToo = rFar < D;
  if (!(rFar > s)) return false;
  double rNear = 40 * U * s * (s / A + 1) / 0.1338 * (1 + 1e-6) + 1e-300;
  if (!(rNear < s)) return false;
  int32_t *end = out.data();
  // The exact normal is square to gh, and where the float normal turns off it by at most
  // Turn (r between rTurnNear and rTurnFar, or far but off the line), the cell holding
  // the float normal has its centre within Turn plus its chord of square to gh. Any Turn
  // will do: a narrower one takes fewer cells, but moves rTurnFar in, beyond which the
  // points near the line are tried as they are. So the narrowest (down to 0.002) that
  // keeps rTurnFar beyond the diameter, at most 0.02: T / (1 + T) >= 40u D / (0.1338 s).
  const double Turn = std::clamp(2 * 40 * U * D / (0.1338 * s), 0.002, 0.02);
  double rTurnNear = 40 * U * s * (1 + Turn) / (0.1338 * Turn) * (1 + 1e-6);
  double rTurnFar = 0.1338 * s * Turn / (40 * U * (1 + Turn)) * (1 - 1e-6);
  const auto &pg = pos[size_t(g)];
  double along[3] = {(pg[0] - pos[size_t(h)][0]) / s, (pg[1] - pos[size_t(h)][1]) / s, (pg[2] - pos[size_t(h)][2]) / s};
  // The cells of both g and h: g's are marked, and h's usable ones looked up.
  const uint8_t call = marks.Next();
  std::span<const int32_t> cg = bands.CellsOf(g);
  // The cells come in order: the last is the largest. The marks reach over both lists.
  int32_t largest = std::max(cg.empty() ? -1 : cg.back(), hCells.empty() ? -1 : hCells.back());
  // Grown only: the cells taken are the first cellCount, and at most all of h's.
  if ((largest >= 0 && marks.cell.size() <= size_t(largest)) || cells.size() < hCells.size() ||
      marks.lists.size() < hCells.size())
    marks.Reach(largest, hCells.size(), cells);
  uint8_t *seen = marks.point.data(), *cellSeen = marks.cell.data(), *taken = marks.taken.data();
  for (int32_t cell : cg) cellSeen[size_t(cell)] = call;
  size_t gathered = 0;
  // The cells taken: g's too, with the centre nearly square to gh, told without branches
  // (the outcomes come in no order).
  for (int32_t cell : hCells)
  {
    const auto &w = bands.Centre(cell);
    double off = std::fabs(w[0] * along[0] + w[1] * along[1] + w[2] * along[2]);
    cells[gathered] = cell;
    gathered += (cellSeen[size_t(cell)] == call) & (off <= Turn + bands.Chord(cell) + 1e-9);
  }
  // The cells come in order: a cell's neighbours before it in its row and column come
  // before it, and where the call took one, the cell adds only its step from it.
  const bool stepping = steps.Side() > 0;
  // Each list's first read is mostly a miss: all are asked for before the first is read,
  // so that the misses overlap.
  int8_t *ways = marks.ways.data();
  std::span<const int32_t> *lists = marks.lists.data();
  const uint32_t moves = steps.Moves();
  for (size_t at = 0; at < gathered; ++at)
  {
    int32_t cell = cells[at];
    taken[size_t(cell)] = call;
    int way = stepping && cell < steps.Cells() ? steps.FirstTaken(cell, taken, call) : -1;
    std::span<const int32_t> band = way < 0 ? bands.Band(cell) : steps.Step(cell, way);
    uintptr_t first = reinterpret_cast<uintptr_t>(band.data()), last = first + 4 * band.size() - 1;
    _mm_prefetch(reinterpret_cast<const char *>(first), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char *>(last), _MM_HINT_T0);
    lists[at] = band, ways[at] = int8_t(way);
  }
  // A step built after another was taken may have moved it.
  if (steps.Moves() != moves) [[unlikely]]
    for (size_t at = 0; at < gathered; ++at)
      if (ways[at] >= 0) lists[at] = steps.Step(cells[at], ways[at]);
  for (size_t at = 0; at < gathered; ++at)
  {
    // The bands of neighbouring cells share most of their points: each is written and
    // kept only when new, without a branch on it. The number is copied, so that it stays
    // in a register across the stores.
    int32_t *fill = end;
    const uint8_t tag = call;
    for (int32_t x : lists[at])
    {
      *fill = x;
      fill += seen[size_t(x)] != tag;
      seen[size_t(x)] = tag;
    }
    end = fill;
  }
  const auto &ph = pos[size_t(h)];
  double nearest = std::max(rNear, rTurnNear);
  // No other point lies that near when h's nearest lies farther: h itself is no third point.
  if (!(alone > nearest)) end = NearPoints(pos, tree, ph, nearest, seen, call, end);
  // The far points: those from a reach on that lie in the cones of a sine along the line
  // gh, or all of them when the cones are wide. Their legs bound S more closely than
  // 5 r^2: S <= s r + (s + r)^2, which is at most r^2 (t + (1 + t)^2) from r on with
  // t = s / r <= 1, so the 40u of the bounds above is 8u times that factor there.
  auto legs = [&](double rFrom) {
    if (!(rFrom >= s)) return 40 * U;
    double t = s / rFrom * (1 + 1e-9);
    return 8 * U * (t + (1 + t) * (1 + t)) * (1 + 1e-9);
  };
  double reaches[2], sines[2];
  int walks = 0;
  if (farToo) reaches[walks] = rFar, sines[walks++] = legs(rFar) * D * (D + A) / (3 * s * A) * (1 + 1e-6);
  // Beyond rTurnFar the float normal turns off by more than Turn only for points near
  // the line: 40u r / (3 s sin - 40u r) <= Turn once sin >= 40u D (1 + Turn) / (3 s Turn).
  if (rTurnFar < D)
    reaches[walks] = rTurnFar, sines[walks++] = legs(rTurnFar) * D * (1 + Turn) / (3 * s * Turn) * (1 + 1e-6);
  // Both in turn, through one copy of the look at their cones: mostly the cones hold no
  // point at all.
  for (int walk = 0; walk < walks; ++walk)
    if (!(sines[walk] < 0.5 && bands.ConesEmpty(ph, along, reaches[walk], sines[walk])))
      end = FarPoints(pos, tree, ph, along, reaches[walk], sines[walk], D, seen, call, end);
  cellCount = gathered;
  count = size_t(end - out.data());
  return true;
}

// The third points of one open edge g -> h (triangle (h, g, k), plane through h), most
// of them told at once. Seen along the line from h to g, each candidate lies at (x, y)
// in a frame (u, v) square to it, v pointing into the points (away from the centre of a
// gathered cell); the plane of (h, g, k) leaves a point p in front by
// (x_k y_p - y_k x_p) / r_k, r_k = |(x_k, y_k)|. For a k with x_k > 0 every candidate is
// in front by at least -E x_k exactly when k's slope y_k / x_k is at most (y_p + E) / x_p
// over the p with x_p > 0 and at least that over those with x_p < 0: two bounds over the
// candidates tell every k. E is a share of the test's lower reach T (0.001 less the
// rounding of n . p + d, mirroring Bands::Test); where the float normal's turn (bounded as
// in SurelyBehind) and the frame's rounding fit in the rest of T, the float test passes
// at every candidate. When k's float normal also falls in a cell whose whole band is
// among the candidates, that cell's top and tight band pass, and so does every point
// (see HullTest::BehindInBand). A k is surely rejected where one of three points (the
// two bounds' own and the deepest) is behind its plane by more than SurelyBehind's reach.
// Those near the limits are left to the float test.
class EdgeFan
{
  static constexpr double U = Bands::U;
  // The share of the lower reach the slopes are bounded with; the rest covers the turn of
  // the float normal and the rounding.
  static constexpr double Share = 0.95;
  std::vector<double> _x, _y, _t;
  std::span<const int32_t> _candidates, _cells;
  const std::vector<std::array<double, 3>> *_pos = nullptr;
  std::array<double, 3> _h{};
  double _s = 0, _diameter = 0, _test = 0, _lower = 0, _e = 0;
  // The slope bounds, each widened by its rounding: k passes between them.
  double _most = INFINITY, _least = -INFINITY;
  int32_t _star = -1, _starBelow = -1, _deep = -1;
  bool _blocked = false;
  double _reach = 0, _base = 0, _shortest2 = 0;

  // How far the frame's products may be off the true ones.
  static double Rounding(double D) { return 1e-13 * D * (D + 1); }

public:
  enum Verdict
  {
    Open,
    Passes // at every candidate, when the float normal's cell is gathered
  };

  // False when the frame cannot be set: every candidate is then open.
  [[gnu::hot]] bool Set(const Bands &bands, const std::vector<std::array<double, 3>> &pos, int32_t g, int32_t h,
           std::span<const int32_t> candidates, std::span<const int32_t> cells)
  {
    _candidates = candidates, _cells = cells, _pos = &pos;
    if (cells.empty()) return false;
    _test = bands.Test(), _diameter = bands.Diameter();
    _lower = 0.002 - _test; // 0.001 (1 - 1e-6) less the rounding Test adds
    if (!(_lower > 0)) return false;
    _e = Share * _lower;
    _h = pos[size_t(h)];
    const auto &pg = pos[size_t(g)];
    double e[3] = {pg[0] - _h[0], pg[1] - _h[1], pg[2] - _h[2]};
    _s = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (!(_s > 0)) return false;
    for (double &c : e) c /= _s;
    const auto &w = bands.Centre(cells[0]);
    double along = w[0] * e[0] + w[1] * e[1] + w[2] * e[2];
    double v[3] = {along * e[0] - w[0], along * e[1] - w[1], along * e[2] - w[2]};
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length >= 0.5)) return false;
    for (double &c : v) c /= length;
    double u[3] = {v[1] * e[2] - v[2] * e[1], v[2] * e[0] - v[0] * e[2], v[0] * e[1] - v[1] * e[0]};
    if (_x.size() <= candidates.size())
      _x.resize(candidates.size() + 1), _y.resize(candidates.size() + 1), _t.resize(candidates.size() + 1);
    // Two candidates at a time, without branches on the data (the signs and slopes come in
    // no order). The lanes keep the extreme values only, which leaves the registers to
    // the sums; the first candidate holding each is looked up after.
    const std::array<double, 3> *at = pos.data();
    const int32_t *candidate = candidates.data();
    double *xs = _x.data(), *ys = _y.data(), *ts = _t.data();
    const __m128d ux = _mm_set1_pd(u[0]), uy = _mm_set1_pd(u[1]), uz = _mm_set1_pd(u[2]);
    const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
    const __m128d hx = _mm_set1_pd(_h[0]), hy = _mm_set1_pd(_h[1]), hz = _mm_set1_pd(_h[2]);
    const __m128d lift = _mm_set1_pd(_e), sunk = _mm_set1_pd(-_e), zero = _mm_setzero_pd();
    const __m128d up = _mm_set1_pd(INFINITY), down = _mm_set1_pd(-INFINITY);
    __m128d most = up, least = down, deepest = down, farthest = zero, blocked = zero;
    // A value that is not a number leaves the extreme as it is, as the strict compares of
    // a pass in order would.
    auto step = [&](size_t i, const std::array<double, 3> &p, const std::array<double, 3> &r) {
      __m128d q0 = _mm_sub_pd(_mm_set_pd(r[0], p[0]), hx), q1 = _mm_sub_pd(_mm_set_pd(r[1], p[1]), hy),
              q2 = _mm_sub_pd(_mm_set_pd(r[2], p[2]), hz);
      __m128d x = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ux, q0), _mm_mul_pd(uy, q1)), _mm_mul_pd(uz, q2));
      __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, q0), _mm_mul_pd(vy, q1)), _mm_mul_pd(vz, q2));
      __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(q0, q0), _mm_mul_pd(q1, q1)), _mm_mul_pd(q2, q2));
      farthest = _mm_max_pd(square, farthest); // a square that is not a number leaves it
      _mm_storeu_pd(xs + i, x), _mm_storeu_pd(ys + i, y);
      __m128d t = _mm_div_pd(_mm_add_pd(y, lift), x);
      _mm_storeu_pd(ts + i, t);
      __m128d above = _mm_cmpgt_pd(x, zero), below = _mm_cmplt_pd(x, zero);
      most = _mm_min_pd(_mm_or_pd(_mm_and_pd(above, t), _mm_andnot_pd(above, up)), most);
      least = _mm_max_pd(_mm_or_pd(_mm_and_pd(below, t), _mm_andnot_pd(below, down)), least);
      deepest = _mm_max_pd(y, deepest);
      blocked = _mm_or_pd(blocked, _mm_andnot_pd(_mm_or_pd(above, below), _mm_cmplt_pd(y, sunk)));
    };
    size_t count = candidates.size(), i = 0;
    for (; i + 1 < count; i += 2) step(i, at[size_t(candidate[i])], at[size_t(candidate[i + 1])]);
    // An odd last candidate goes in both lanes: the room after the coordinates takes the copy.
    if (i < count) step(i, at[size_t(candidate[i])], at[size_t(candidate[i])]);
    double lanes[2], far[2];
    _mm_storeu_pd(lanes, most);
    double mostValue = std::min(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes, least);
    double leastValue = std::max(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes, deepest);
    double deepestValue = std::max(lanes[0], lanes[1]);
    // The first candidate with each extreme; none where only an infinite value was met,
    // which the strict compares with the infinite start would not have taken. Two at a
    // time: an odd count's copy in the room after the last holds the last one's values.
    auto first = [count](const double *values, double value, const double *xs, int sign) {
      const __m128d want = _mm_set1_pd(value), zero = _mm_setzero_pd();
      for (size_t k = 0; k < count; k += 2)
      {
        __m128d x = _mm_loadu_pd(xs + k), equal = _mm_cmpeq_pd(_mm_loadu_pd(values + k), want);
        if (sign > 0) equal = _mm_and_pd(equal, _mm_cmpgt_pd(x, zero));
        else if (sign < 0) equal = _mm_and_pd(equal, _mm_cmplt_pd(x, zero));
        if (int mask = _mm_movemask_pd(equal); mask != 0)
        {
          size_t at = k + ((mask & 1) ? 0 : 1);
          return at < count ? int32_t(at) : -1;
        }
      }
      return -1;
    };
    _star = mostValue < INFINITY ? first(ts, mostValue, xs, 1) : -1;
    _starBelow = leastValue > -INFINITY ? first(ts, leastValue, xs, -1) : -1;
    _deep = deepestValue > -INFINITY ? first(ys, deepestValue, xs, 0) : -1;
    _blocked = _mm_movemask_pd(blocked) != 0;
    _mm_storeu_pd(far, farthest);
    double farthestValue = std::max(far[0], far[1]);
    // The sum and the quotient round by at most 2.3e-16 of the bound each.
    _most = _star >= 0 ? mostValue - std::fabs(mostValue) * 1e-15 : INFINITY;
    _least = _starBelow >= 0 ? leastValue + std::fabs(leastValue) * 1e-15 : -INFINITY;
    // The rejection with the legs of the farthest candidate: a point behind by
    // more than reach r + base, once the tilt bound holds (r at least least).
    double D = _diameter, d = std::sqrt(farthestValue) * (1 + 1e-12), s = _s * (1 + 1e-12);
    double legs = s * d + (s + d) * (s + d);
    double reach = ((1 + 1e-6) * _test + 1e-12 * D) * (1 + 1e-9);
    _reach = reach;
    _base = (reach * 1e-14 * D + (1 + 1e-6) * 16.0 / 3 * U * legs * D / _s + Rounding(D)) * (1 + 1e-9);
    double shortest = 16 * U * legs / (3 * _s) * (1 + 1e-9) + 1e-14 * D;
    _shortest2 = shortest * shortest * (1 + 1e-9);
    return true;
  }

  // Whether the cell's whole band is among the candidates.
  bool Gathered(int32_t cell) const { return std::find(_cells.begin(), _cells.end(), cell) != _cells.end(); }

  // Writes the numbers of the candidates not surely rejected, in their order; answers how
  // many. out has room for every candidate and one more. The edge's own ends are among
  // them (they lie on its line, where nothing is rejected).
  [[gnu::hot]] size_t Survivors(int32_t *out) const
  {
    // A missing point stands at the line itself, where it is behind no plane.
    double x0 = _star >= 0 ? _x[size_t(_star)] : 0, y0 = _star >= 0 ? _y[size_t(_star)] : 0;
    double x1 = _deep >= 0 ? _x[size_t(_deep)] : 0, y1 = _deep >= 0 ? _y[size_t(_deep)] : 0;
    double x2 = _starBelow >= 0 ? _x[size_t(_starBelow)] : 0, y2 = _starBelow >= 0 ? _y[size_t(_starBelow)] : 0;
    const __m128d base = _mm_set1_pd(_base), reach = _mm_set1_pd(_reach), shortest2 = _mm_set1_pd(_shortest2);
    const __m128d ax = _mm_set1_pd(x0), ay = _mm_set1_pd(y0), bx = _mm_set1_pd(x1), by = _mm_set1_pd(y1),
                  cx = _mm_set1_pd(x2), cy = _mm_set1_pd(y2);
    // A point j rejects when behind = y x_j - x y_j - base > reach r: the deepest of the
    // three tells. (The reach's margin is far above the rounding of the root.)
    auto behind = [&](__m128d x, __m128d y, __m128d jx, __m128d jy) {
      return _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(y, jx), _mm_mul_pd(x, jy)), base);
    };
    const double *xs = _x.data(), *ys = _y.data();
    size_t kept = 0, count = _candidates.size();
    // In pairs; the coordinates have room for one more, whose verdict is not kept.
    for (size_t i = 0; i < count; i += 2)
    {
      __m128d x = _mm_loadu_pd(xs + i), y = _mm_loadu_pd(ys + i);
      __m128d r2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), limit = _mm_mul_pd(reach, _mm_sqrt_pd(r2));
      __m128d deepest = _mm_max_pd(_mm_max_pd(behind(x, y, ax, ay), behind(x, y, bx, by)), behind(x, y, cx, cy));
      __m128d fails = _mm_cmpgt_pd(deepest, limit);
      int mask = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(r2, shortest2), fails));
      out[kept] = int32_t(i);
      kept += !(mask & 1);
      out[kept] = int32_t(i + 1);
      kept += !(mask >> 1) & (i + 1 < count);
    }
    return kept;
  }

  // A survivor's verdict: open or passing.
  [[gnu::hot]] Verdict Judge(size_t i) const
  {
    double x = _x[i], y = _y[i], r2 = x * x + y * y;
    if (!(x > 0 && std::fabs(y) <= x && !_blocked)) return Open;
    double slope = y / x, slack = std::fabs(slope) * 1e-15;
    if (!(slope + slack <= _most && slope - slack >= _least)) return Open;
    // The frame's vectors are unit and square to within a few units of rounding, so its
    // products differ from the true ones by far less than Rounding, and r from |e x q| by
    // far less than 1e-14 D.
    double D = _diameter, low = std::sqrt(r2) - 1e-14 * D;
    double d = Length(_h, (*_pos)[size_t(_candidates[i])]) * (1 + 1e-12), s = _s * (1 + 1e-12);
    double legs = s * d + (s + d) * (s + d);
    // Where 3 |n| >= 16u S (|n| = s r), the float normal turns by at most 16u S / (3 |n|),
    // which moves a point at distance at most D by turn / r.
    if (!(3 * _s * low >= 16 * U * legs * (1 + 1e-9))) return Open;
    double turn = (1 + 1e-6) * 16.0 / 3 * U * legs * D / _s * (1 + 1e-9);
    return (_lower - _e) * low >= (turn + Rounding(D)) * (1 + 1e-9) ? Passes : Open;
  }
};

int32_t AddTriangle(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = 3;
  face.vs[0].point = a, face.vs[1].point = b, face.vs[2].point = c;
  // Adding the face sized every selection's face flags to the faces already.
  level.GetSelection()->SetFaceFlagRaw(f, 1);
  return f;
}

// The advancing front. Open entries are numbered in list order: an addition takes the
// next number, a removal leaves the others as they are, and a lookup finds the entry of
// a value with the lowest number. The hull triangles on an edge do not change while the
// front moves, so each edge's are found once.
//
// A step takes the best triangle over all entries, as a scan of the entries in list
// order and of each entry's triangles in point order would: the highest count, then the
// smallest measure, then the first met. Each entry keeps its own best, and a heap orders
// the entries by count, measure and number, which gives the scan's choice. A triangle
// changes only the open and closed pairs among its corners, and an entry's choice reads
// only pairs at its own two ends, so after a step only the entries at the new triangle's
// corners choose again. A measure that is not a number breaks that order (the scan keeps
// it only where it comes first in its count), so once one is met every step scans.
class Front
{
  // Within one cache line each: a step reads a few dozen entries, at random.
  struct alignas(32) Entry
  {
    int32_t g, h;
    uint32_t begin = 0, end = 0; // its third points and their measures in _thirds
    int32_t nextSame = -1;       // the next open entry of the same value
    uint32_t version = 0;        // of its choice in the heap
    uint32_t mask = 0;           // the Bit of each of its third points
    bool alive = true;
    bool skipped = false;        // its opposite pair is closed
    bool found = false;          // its third points are
  };
  static_assert(sizeof(Entry) == 32);
  struct Third
  {
    int32_t k;
    double measure;
  };
  struct Choice
  {
    int32_t count;
    double measure;
    int32_t entry, k;
    uint32_t version;
  };
  // Orders the heap so that its top is the choice the scan makes.
  struct Worse
  {
    bool operator()(const Choice &a, const Choice &b) const
    {
      if (a.count != b.count) return a.count < b.count;
      if (a.measure != b.measure) return a.measure > b.measure;
      return a.entry > b.entry;
    }
  };
  ObjectData &_level;
  const std::vector<int32_t> &_points;
  HullTest &_isHullFace;
  std::vector<Entry> _entries;
  // Per entry, whether it is alive and not skipped: the lists at the points drop the
  // others without reading their entries.
  std::vector<uint8_t> _live;
  std::vector<int32_t> _choosing; // the entries of a step that choose again
  // A value (x, to) that some entry ever held: how many open entries hold it now, the
  // one with the lowest number (the others follow by nextSame) and the last, and its list
  // of third points once found (-1 before).
  struct Pair
  {
    int32_t to, count, first, last, third;
  };
  // Per point x: the values (x, to) ever held, the closed pairs leaving it, and the
  // entries that end at it (dead ones dropped as they are met). A point's lists are
  // short, and the lookups of one step read those of its corners.
  std::vector<std::vector<Pair>> _openOut;
  // A set of points of a point's pairs: the first seven in one block that a lookup
  // compares at once, without a loop or a branch on where the value is, and its count,
  // kept negative (~count) where no point's number can match it; the rest, which few
  // points have, in a list.
  struct alignas(32) Block
  {
    int32_t to[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t count = ~0;
  };
  static bool Holds(const Block &block, const std::vector<int32_t> &more, int32_t y)
  {
    const __m128i *at = reinterpret_cast<const __m128i *>(&block);
    __m128i value = _mm_set1_epi32(y);
    __m128i equal = _mm_or_si128(_mm_cmpeq_epi32(_mm_load_si128(at), value), _mm_cmpeq_epi32(_mm_load_si128(at + 1), value));
    if (_mm_movemask_epi8(equal) != 0) return true;
    if (~block.count <= 7) return false;
    return std::find(more.begin(), more.end(), y) != more.end();
  }
  static void Add(Block &block, std::vector<int32_t> &more, int32_t y)
  {
    int32_t count = ~block.count;
    if (count < 7) block.to[count] = y;
    else Grown(more).push_back(y);
    block.count = ~(count + 1);
  }
  // Takes y (which the set holds) out: the last value takes its place.
  static void Remove(Block &block, std::vector<int32_t> &more, int32_t y)
  {
    int32_t count = ~block.count, last = count - 1;
    int32_t *at = nullptr;
    for (int32_t i = 0; i < std::min(count, 7); ++i)
      if (block.to[i] == y) at = &block.to[i];
    if (!at) at = &*std::find(more.begin(), more.end(), y);
    int32_t &moved = last < 7 ? block.to[last] : more[size_t(last - 7)];
    *at = moved;
    if (last < 7) block.to[last] = -1;
    else more.pop_back();
    block.count = ~last;
  }
  std::vector<Block> _closedOut, _openTo;
  std::vector<std::vector<int32_t>> _closedMore, _openMore;
  std::vector<std::vector<int32_t>> _atPoint;
  // The lists of third points one after another, and where each starts: the lists are
  // short and never change once made.
  std::vector<Third> _thirds;
  std::vector<uint32_t> _thirdStart{0};
  std::priority_queue<Choice, std::vector<Choice>, Worse> _heap;
  int64_t _skipped = 0;      // living entries whose opposite pair is closed
  int64_t _closedOpened = 0; // those summed over the steps
  bool _scan = false;
  // The bands narrow the points tried on an edge, when there are bands.
  const std::vector<std::array<double, 3>> *_pos = nullptr;
  const PointTree *_tree = nullptr;
  const Bands *_bands = nullptr;
  std::vector<int32_t> _localOf, _candidates, _gathered, _survivors;
  size_t _gatheredCount = 0;
  CandidateMarks _marks;
  BandSteps _steps;
  // Per point (local numbers) where its usable cells start in _usable, -1 before they are
  // found, and where they end.
  std::vector<int32_t> _usableStart, _usableEnd, _usable;
  std::vector<double> _alone;
  EdgeFan _fan;
  std::vector<std::array<double, 3>> _witnesses;

  // A point's list, with room for a hull point's usual neighbours from its first use:
  // the lists of the points the front reaches do not move again and again as they grow.
  template <class T>
  static std::vector<T> &Grown(std::vector<T> &list)
  {
    if (list.capacity() == 0) list.reserve(8);
    return list;
  }

  const Pair *FindPair(int32_t x, int32_t y) const
  {
    for (const Pair &pair : _openOut[size_t(x)])
      if (pair.to == y) return &pair;
    return nullptr;
  }
  Pair *FindPair(int32_t x, int32_t y) { return const_cast<Pair *>(std::as_const(*this).FindPair(x, y)); }
  // Whether an open entry holds the value (x, y): the points of x's values held now.
  bool IsOpen(int32_t x, int32_t y) const { return Holds(_openTo[size_t(x)], _openMore[size_t(x)], y); }
  bool IsClosed(int32_t x, int32_t y) const { return Holds(_closedOut[size_t(x)], _closedMore[size_t(x)], y); }
  void Close(int32_t x, int32_t y) { Add(_closedOut[size_t(x)], _closedMore[size_t(x)], y); }
  // Of the points (local numbers), the one that a plane turning about the line through
  // g and h, from the side of the first, meets last: every other point's plane through g
  // and h leaves it behind, so it is the point most worth trying first against them.
  // Where the points go round the line further than half a turn, just some point.
  int32_t Outermost(int32_t g, int32_t h, std::span<const int32_t> points) const
  {
    const auto &ph = (*_pos)[size_t(h)], &pg = (*_pos)[size_t(g)];
    double axis[3] = {pg[0] - ph[0], pg[1] - ph[1], pg[2] - ph[2]};
    int32_t outer = -1;
    double cross[3] = {0, 0, 0}; // axis x (outer - h)
    for (int32_t p : points)
    {
      const auto &pp = (*_pos)[size_t(p)];
      double v[3] = {pp[0] - ph[0], pp[1] - ph[1], pp[2] - ph[2]};
      // Behind the plane of (h, g, outer): then p is met later.
      if (outer < 0 || cross[0] * v[0] + cross[1] * v[1] + cross[2] * v[2] < 0)
      {
        outer = p;
        cross[0] = axis[1] * v[2] - axis[2] * v[1];
        cross[1] = axis[2] * v[0] - axis[0] * v[2];
        cross[2] = axis[0] * v[1] - axis[1] * v[0];
      }
    }
    return outer;
  }

  // The distance from the point (a local number) to the nearest other point, found once.
  double Alone(int32_t p)
  {
    double alone = _alone[size_t(p)];
    return alone >= 0 ? alone : FindAlone(p);
  }
  [[gnu::noinline]] double FindAlone(int32_t p)
  {
    double &alone = _alone[size_t(p)];
    const auto &pp = (*_pos)[size_t(p)];
    double best = INFINITY;
    _tree->WalkFrom(
        pp,
        [&](const double *lo, const double *hi) {
          double gap = 0;
          for (int a = 0; a < 3; ++a)
          {
            double d = std::max({lo[a] - pp[a], pp[a] - hi[a], 0.0});
            gap += d * d;
          }
          return std::sqrt(gap) >= best;
        },
        [&](int32_t q) {
          if (q != p) best = std::min(best, Length(pp, (*_pos)[size_t(q)]));
        });
    // A little less, for the rounding of the sums that compare with it.
    return alone = best * (1 - 1e-9);
  }

  [[gnu::noinline]] void FindUsable(int32_t p)
  {
    _usableStart[size_t(p)] = int32_t(_usable.size());
    UsableCells(*_bands, (*_pos)[size_t(p)], _bands->CellsOf(p), _usable);
    _usableEnd[size_t(p)] = int32_t(_usable.size());
  }

  // The point's usable cells (a local number), found once.
  std::span<const int32_t> UsableAt(int32_t p)
  {
    if (_usableStart[size_t(p)] < 0) FindUsable(p);
    return {_usable.data() + _usableStart[size_t(p)], size_t(_usableEnd[size_t(p)] - _usableStart[size_t(p)])};
  }

  // Adds k to the edge's third points where (h, g, k) is a hull triangle.
  [[gnu::hot, gnu::noinline]] void TryThird(int32_t h, int32_t g, int32_t k)
  {
    if (!_isHullFace(h, g, k)) return;
    double measure = FrontShape(_level, h, g, k);
    if (std::isnan(measure)) _scan = true;
    _thirds.push_back({k, measure});
  }

  // Every point tried as it is: where the bands' bounds do not hold. Rare.
  [[gnu::cold, gnu::noinline]] void AllThirds(int32_t g, int32_t h)
  {
    for (int32_t k : _points) TryThird(h, g, k);
  }

  // The candidates tried without the fan: the outermost point rejects most of the others
  // surely enough to be told in double. Rare: the fan's frame fails only on odd edges.
  [[gnu::cold, gnu::noinline]] void ThirdsWithoutFan(int32_t g, int32_t h, std::span<const int32_t> candidates)
  {
    int32_t gl = _localOf[size_t(g)], hl = _localOf[size_t(h)];
    int32_t outer = Outermost(gl, hl, candidates);
    if (outer < 0)
    {
      for (int32_t local : candidates) TryThird(h, g, _points[size_t(local)]);
      return;
    }
    const auto &ph = (*_pos)[size_t(hl)], &pg = (*_pos)[size_t(gl)];
    SurelyBehind rejects(*_bands, ph, pg, (*_pos)[size_t(outer)]);
    std::optional<SurelyBehind> rejecter;
    uint32_t read = _isHullFace.Generation() + 1;
    for (int32_t local : candidates)
    {
      const auto &pk = (*_pos)[size_t(local)];
      if (rejects(pk)) continue;
      if (read != _isHullFace.Generation())
      {
        read = _isHullFace.Generation();
        _isHullFace.Witnesses(_witnesses);
        if (_witnesses.empty()) rejecter.reset();
        else rejecter.emplace(*_bands, ph, pg, _witnesses[0]);
      }
      if (rejecter && (*rejecter)(pk)) continue;
      TryThird(h, g, _points[size_t(local)]);
    }
  }

  // The candidates the fan leaves, tried: most are told at once about the line gh.
  [[gnu::hot]] void ThirdsByFan(int32_t g, int32_t h, std::span<const int32_t> candidates)
  {
    int32_t gl = _localOf[size_t(g)], hl = _localOf[size_t(h)];
    const auto &ph = (*_pos)[size_t(hl)], &pg = (*_pos)[size_t(gl)];
    // The point that rejected the last triangles first mostly rejects those left here:
    // told in double, for less than the float test's own look at the points that did.
    std::optional<SurelyBehind> rejecter;
    uint32_t read = _isHullFace.Generation() + 1;
    if (_survivors.size() <= candidates.size()) _survivors.resize(candidates.size() + 1);
    size_t left = _fan.Survivors(_survivors.data());
    for (size_t at = 0; at < left; ++at)
    {
      size_t i = size_t(_survivors[at]);
      int32_t local = candidates[i];
      if (local == gl || local == hl) continue; // no triangle
      if (_fan.Judge(i) == EdgeFan::Passes)
      {
        int32_t k = _points[size_t(local)];
        const Vector3P &vh = _level.Point(h), &vg = _level.Point(g), &vk = _level.Point(k);
        // The test's own flat corner, and the cell its own normal falls in.
        if (TM::IsFlatCorner(vg - vh, vk - vh)) continue;
        Vector3P n = TM::RawNormal(vh, vg, vk);
        double w[3] = {-double(n.x), -double(n.y), -double(n.z)};
        double square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (square >= 1e-30 && square <= 1e30)
          if (int32_t cell = _bands->CellOf(w); cell >= 0 && _fan.Gathered(cell))
          {
            double measure = FrontShape(_level, h, g, k);
            if (std::isnan(measure)) _scan = true;
            _thirds.push_back({k, measure});
            continue;
          }
      }
      const auto &pk = (*_pos)[size_t(local)];
      if (read != _isHullFace.Generation())
      {
        read = _isHullFace.Generation();
        ReadWitnesses(rejecter, ph, pg);
      }
      if (rejecter && (*rejecter)(pk)) continue;
      TryThird(h, g, _points[size_t(local)]);
    }
  }

  // The rejection by the first of the points that rejected the last triangles, where
  // there are any.
  [[gnu::hot, gnu::noinline]] void ReadWitnesses(std::optional<SurelyBehind> &rejecter, const std::array<double, 3> &ph,
                                                 const std::array<double, 3> &pg)
  {
    _isHullFace.Witnesses(_witnesses);
    if (_witnesses.empty()) rejecter.reset();
    else rejecter.emplace(*_bands, ph, pg, _witnesses[0]);
  }

  [[gnu::hot]] int32_t ThirdPoints(int32_t g, int32_t h)
  {
    // Every entry's value has its pair; the entries of one value share its list.
    Pair *pair = FindPair(g, h);
    if (pair->third >= 0) return pair->third;
    pair->third = int32_t(_thirdStart.size() - 1);
    size_t count = 0;
    if (_bands && FrontCandidates(*_pos, *_tree, *_bands, _localOf[size_t(g)], _localOf[size_t(h)],
                                  Alone(_localOf[size_t(h)]), UsableAt(_localOf[size_t(h)]), _marks, _steps, _candidates, count,
                                  _gathered, _gatheredCount))
    {
      std::span<const int32_t> candidates(_candidates.data(), count);
      // The test's answers do not depend on the order they are asked in; the few that
      // pass are put in point order, which the scan's ties read.
      if (_isHullFace.UsesBands() && _fan.Set(*_bands, *_pos, _localOf[size_t(g)], _localOf[size_t(h)], candidates,
                                              std::span<const int32_t>(_gathered.data(), _gatheredCount)))
        ThirdsByFan(g, h, candidates);
      else
        ThirdsWithoutFan(g, h, candidates);
      // A few, each point once: in place, by insertion.
      Third *first = _thirds.data() + _thirdStart.back(), *last = _thirds.data() + _thirds.size();
      for (Third *at = first + 1; at < last; ++at)
      {
        Third moved = *at, *to = at;
        for (; to != first && to[-1].k > moved.k; --to) *to = to[-1];
        *to = moved;
      }
    }
    else
      AllThirds(g, h);
    _thirdStart.push_back(uint32_t(_thirds.size()));
    return int32_t(_thirdStart.size() - 2);
  }

  // The scan over the entry's triangles, on from the choice so far: a higher count
  // wins, an equal count only with a strictly smaller measure.
  [[gnu::hot]] void Scan(int32_t id, Choice &best) const
  {
    const Entry &entry = _entries[size_t(id)];
    int32_t g = entry.g, h = entry.h;
    for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
    {
      int32_t k = third->k;
      // Pairs close both ways at once: both lookups go to the lists of the entry's ends.
      if (IsClosed(g, k) || IsClosed(h, k)) continue;
      int32_t count = 1 + IsOpen(k, g) + IsOpen(h, k);
      if (count < best.count) continue;
      if (count > best.count || third->measure < best.measure)
        best.count = count, best.measure = third->measure, best.entry = id, best.k = k;
    }
  }

  // The entry's best triangle as things are now, into the heap; its earlier ones there
  // are out of date.
  [[gnu::hot]] void Choose(int32_t id)
  {
    Entry &entry = _entries[size_t(id)];
    if (!entry.alive) return;
    ++entry.version;
    bool skipped = IsClosed(entry.h, entry.g);
    if (skipped != entry.skipped) _skipped += skipped ? 1 : -1, entry.skipped = skipped, _live[size_t(id)] = !skipped;
    if (skipped || _scan) return;
    Find(entry);
    if (_scan) return;
    Choice best{-1, NoMeasure, id, -1, entry.version};
    Scan(id, best);
    if (best.count >= 0) _heap.push(best);
  }

  // The entry's third points, found once per value.
  [[gnu::hot]] void Find(Entry &entry)
  {
    if (entry.found) return;
    int32_t third = ThirdPoints(entry.g, entry.h);
    entry.begin = _thirdStart[size_t(third)], entry.end = _thirdStart[size_t(third) + 1], entry.found = true;
    uint32_t mask = 0;
    for (const Third *at = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; at != end; ++at) mask |= Bit(at->k);
    entry.mask = mask;
  }

  // A point's bit of 32: a list whose mask lacks a point's bit does not hold it.
  static uint32_t Bit(int32_t k) { return 1u << (uint32_t(k) * 0x9E3779B1u >> 27); }

  // Whether the entry's choice may differ from the one it made last: it has made none, or
  // a pair it reads joined or left the open or closed ones. The triangle over the corners
  // changed only pairs of two corners, and the entry reads the pairs of its two ends with
  // each other and with the third points of its list.
  bool MayChange(const Entry &entry, const int32_t (&corners)[3], uint32_t probe) const
  {
    if (!entry.found) return true;
    auto corner = [&](int32_t x) { return x == corners[0] || x == corners[1] || x == corners[2]; };
    if (corner(entry.g) && corner(entry.h)) return true;
    if (!(entry.mask & probe)) return false;
    for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
      if (corner(third->k)) return true;
    return false;
  }

  // The entries at the corners choose again, those whose choice may have changed; the
  // others' choices in the heap stand as they are.
  [[gnu::hot]] void ChooseAt(const int32_t (&corners)[3])
  {
    uint32_t probe = Bit(corners[0]) | Bit(corners[1]) | Bit(corners[2]);
    // First the three lists lose their dead and skipped entries, and the entries left are
    // asked for at once, then the lists of third points that the corners may be in: each
    // is a read at random, which overlap when asked for together. Only an entry's own
    // choice makes it skipped, so the lists need not wait for the choices at the corners
    // before them (an entry between two corners is only looked at from the first).
    std::vector<int32_t> *lists[3];
    for (int c = 0; c < 3; ++c)
    {
      std::vector<int32_t> &at = *(lists[c] = &_atPoint[size_t(corners[c])]);
      size_t kept = 0;
      // An entry found skipped stays so (closed pairs stay closed) and chooses nothing
      // again: it leaves the list with the dead ones.
      for (int32_t id : at)
      {
        at[kept] = id;
        kept += _live[size_t(id)];
        _mm_prefetch(reinterpret_cast<const char *>(&_entries[size_t(id)]), _MM_HINT_T0);
      }
      at.resize(kept);
    }
    for (int c = 0; c < 3; ++c)
      for (int32_t id : *lists[c])
        if (const Entry &entry = _entries[size_t(id)]; entry.mask & probe)
          _mm_prefetch(reinterpret_cast<const char *>(_thirds.data() + entry.begin), _MM_HINT_T0);
    // Whether an entry may change reads only its own list and the corners, which no
    // choice changes: the entries that choose are known before any does, and the sets
    // their scans read are asked for meanwhile. An entry between two corners chooses at
    // the first of them only.
    _choosing.clear();
    auto ask = [](const void *at) { _mm_prefetch(static_cast<const char *>(at), _MM_HINT_T0); };
    for (int c = 0; c < 3; ++c)
    {
      int32_t p = corners[c];
      for (int32_t id : *lists[c])
      {
        const Entry &entry = _entries[size_t(id)];
        int32_t other = entry.g ^ entry.h ^ p;
        if ((c > 0 && other == corners[0]) || (c > 1 && other == corners[1])) continue;
        if (!MayChange(entry, corners, probe)) continue;
        _choosing.push_back(id);
        ask(&_closedOut[size_t(other)]), ask(&_openTo[size_t(other)]);
        for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
          ask(&_openTo[size_t(third->k)]);
      }
    }
    // Choose may add to the heap but not to the lists.
    for (int32_t id : _choosing) Choose(id);
  }

  [[gnu::hot]] void Append(int32_t g, int32_t h)
  {
    int32_t id = int32_t(_entries.size());
    Entry &entry = _entries.emplace_back();
    _live.push_back(1);
    entry.g = g, entry.h = h;
    Pair *pair = FindPair(g, h);
    if (!pair) pair = &Grown(_openOut[size_t(g)]).emplace_back(Pair{h, 0, -1, -1, -1});
    if (pair->count > 0) _entries[size_t(pair->last)].nextSame = id;
    else pair->first = id, Add(_openTo[size_t(g)], _openMore[size_t(g)], h);
    pair->last = id, ++pair->count;
    Grown(_atPoint[size_t(g)]).push_back(id);
    Grown(_atPoint[size_t(h)]).push_back(id);
  }

  // Removes the first open entry of the value (x, y); false when there is none.
  [[gnu::hot]] bool RemoveFirst(int32_t x, int32_t y)
  {
    // The set of values held answers most at once, without a walk of x's pairs.
    if (!IsOpen(x, y)) return false;
    Pair *pair = FindPair(x, y);
    if (!pair || pair->count == 0) return false;
    Entry &entry = _entries[size_t(pair->first)];
    entry.alive = false, _live[size_t(pair->first)] = 0;
    if (entry.skipped) --_skipped, entry.skipped = false;
    pair->first = entry.nextSame, --pair->count;
    if (pair->count == 0) Remove(_openTo[size_t(x)], _openMore[size_t(x)], y);
    return true;
  }

public:
  Front(ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace)
      : _level(level), _points(points), _isHullFace(isHullFace), _openOut(size_t(level.NPoints())),
        _closedOut(size_t(level.NPoints())), _openTo(size_t(level.NPoints())), _closedMore(size_t(level.NPoints())),
        _openMore(size_t(level.NPoints())), _atPoint(size_t(level.NPoints()))
  {
    // Room for what a front over many points nearly on one round surface needs (its
    // entries run to a dozen per point, third points to dozens, its heap to a few): a
    // list that outgrows its room moves whole into fresh memory, which costs more than
    // the copy. Room not reached is not used.
    size_t count = points.size();
    _entries.reserve(count * 14);
    _live.reserve(count * 14);
    _thirdStart.reserve(count * 12);
    _thirds.reserve(count * 64);
    std::vector<Choice> room;
    room.reserve(count * 4);
    _heap = decltype(_heap)(Worse(), std::move(room));
    // And the level's faces, added one at a time: a closed surface of triangles over n
    // points has 2 n - 4 of them.
    int64_t faces = std::min<int64_t>(int64_t(level.NFaces()) + 2 * int64_t(count) + 16, INT32_MAX);
    level.ReserveCapacity(level.NPoints(), int32_t(faces));
  }

  void UseBands(const std::vector<std::array<double, 3>> &pos, const PointTree &tree, const Bands &bands)
  {
    _pos = &pos, _tree = &tree, _bands = &bands;
    _localOf.assign(size_t(_level.NPoints()), -1);
    for (size_t i = 0; i < _points.size(); ++i) _localOf[size_t(_points[i])] = int32_t(i);
    _marks.Size(_points.size());
    _steps.Use(bands, _points.size());
    _usableStart.assign(_points.size(), -1), _usableEnd.assign(_points.size(), -1);
    // A point on a round surface has a few dozen.
    _usable.reserve(_points.size() * 40);
    _alone.assign(_points.size(), -1);
    _candidates.assign(_points.size() + 1, 0);
  }

  // The first face's edges, in its order, open the front.
  void Start(const int32_t (&face)[3])
  {
    for (int32_t k = 0; k < 3; ++k) Append(face[k], face[(k + 1) % 3]);
    ChooseAt(face);
  }

  // How many times a step met an open entry whose opposite pair was already closed.
  int64_t ClosedOpened() const { return _closedOpened; }

  // Every entry's triangles, in list order: once a measure that is not a number is met.
  [[gnu::cold, gnu::noinline]] void ScanAll(Choice &best)
  {
    for (size_t e = 0; e < _entries.size(); ++e)
    {
      Entry &entry = _entries[e];
      if (!entry.alive) continue;
      if (IsClosed(entry.h, entry.g))
      {
        ++_closedOpened;
        continue;
      }
      Find(entry);
      Scan(int32_t(e), best);
    }
  }

  // Adds the best triangle on the front; false when there is none. Out of line: inlined,
  // it crowds out of the hull's body the calls the pass over straight runs inlines.
  [[gnu::hot, gnu::noinline]] bool Advance()
  {
    Choice best{-1, NoMeasure, -1, -1, 0};
    if (_scan) [[unlikely]]
      ScanAll(best);
    else
    {
      _closedOpened += _skipped;
      for (; !_heap.empty(); _heap.pop())
      {
        const Choice &top = _heap.top();
        const Entry &entry = _entries[size_t(top.entry)];
        if (entry.alive && entry.version == top.version)
        {
          best = top;
          break;
        }
      }
    }
    if (best.count < 0) return false;
    const Entry &chosen = _entries[size_t(best.entry)];
    int32_t face[3] = {chosen.h, chosen.g, best.k};
    // What the step reads at its corners, asked for at once: the reads are at random, and
    // overlap with each other and with the new face's record.
    for (int32_t x : face)
    {
      auto ask = [](const void *at) { _mm_prefetch(static_cast<const char *>(at), _MM_HINT_T0); };
      ask(&_openTo[size_t(x)]), ask(&_closedOut[size_t(x)]), ask(&_openOut[size_t(x)]), ask(&_atPoint[size_t(x)]);
    }
    AddTriangle(_level, face[0], face[1], face[2]);
    for (int32_t k = 0; k < 3; ++k)
    {
      int32_t x = face[k], y = face[(k + 1) % 3];
      if (RemoveFirst(y, x))
      {
        Close(x, y);
        Close(y, x);
      }
      else if (!IsClosed(y, x))
        Append(x, y);
    }
    ChooseAt(face);
    return true;
  }
};
} // namespace

void ConvexHull(ObjectData &level)
{
  // One unit per selected point for the pass over straight runs, then one per triangle
  // of the front: a hull of n points has at most 2n - 4 of them.
  std::vector<int32_t> selectedPoints = SelectedPoints(level);
  int32_t selected = int32_t(selectedPoints.size());
  ProgressBar<int> progress(3 * std::max(selected, 1));

  // Points between two others on a line go first.
  {
    std::vector<int32_t> points = std::move(selectedPoints);
    std::vector<uint8_t> gone(size_t(level.NPoints()), 0);
    StraightRuns runs(level);
    FastRuns fast(level, points);
    std::vector<uint8_t> goneLocal(points.size(), 0);
    std::vector<int32_t> kept;
    bool stopped = false;
    for (size_t local = 0; local < points.size(); ++local)
    {
      int32_t i = points[local];
      progress.AdvanceNext(1);
      if (progress.IsStopRequested())
      {
        stopped = true;
        break;
      }
      int32_t between = fast.Enabled() ? fast.IsBetween(int32_t(local), goneLocal, kept) : -1;
      if (between < 0) between = runs.IsBetween(i, points, gone);
      if (between) gone[i] = 1, goneLocal[local] = 1;
      else kept.push_back(int32_t(local));
    }
    DeletePoints(level, gone);
    if (stopped) return;
  }

  std::vector<int32_t> points = SelectedPoints(level);
  HullTest isHullFace(level, points);
  std::vector<std::array<double, 3>> pos;
  pos.reserve(points.size());
  for (int32_t p : points) pos.push_back({level.Point(p).x, level.Point(p).y, level.Point(p).z});
  PointTree tree(pos);
  Bands bands(pos, tree);
  isHullFace.UseBands(bands);
  int32_t first[3] = {-1, -1, -1};
  int32_t inBands = bands.Enabled() ? FirstFaceInBands(level, points, bands, isHullFace, progress, first) : 0;
  if (inBands < 0) return;
  if (inBands == 0 && !FirstFace(level, points, isHullFace, progress, first)) return;
  AddTriangle(level, first[0], first[1], first[2]);
  Front front(level, points, isHullFace);
  if (bands.Enabled()) front.UseBands(pos, tree, bands);
  front.Start(first);
  bool stopped = false;
  while (!stopped && front.Advance())
  {
    progress.AdvanceNext(1);
    stopped = progress.IsStopRequested();
  }
  // Once for the hull with the number of meetings, not once for every step that met one:
  // an entry left open is met again by every later step, and a line each floods the log
  // (tens of millions of lines for a sphere of 10 000 points) and stalls the hull.
  if (front.ClosedOpened() > 0)
    DiagLog("Some closed edge is opened. (%lld times)", static_cast<long long>(front.ClosedOpened()));
  if (stopped) return;

  std::vector<uint8_t> used(size_t(level.NPoints()), 0), gone(size_t(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < MeshEdges::VertexCount(face); ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) used[face.vs[k].point] = 1;
  }
  for (int32_t p : points) gone[p] = !used[p];
  DeletePoints(level, gone);
  level.Squarize();
}

void ComponentConvexHull(ObjectData &level)
{
  CreateComponents(level);
  char name[32];
  int32_t count = 0;
  do
    ComponentName(name, ++count);
  while (level.GetNamedSelByName(name));
  ProgressBar<int> progress(count - 1);
  for (int32_t a = 1; a < count; ++a)
  {
    ComponentName(name, a);
    if (!level.UseNamedSel(name, 0)) break;
    progress.AdvanceNext(1);
    level.SelectionDeleteFaces();
    ConvexHull(level);
    if (progress.IsStopRequested()) return;
  }
  CreateComponents(level);
  level.ClearSelection();
}
