// The bands of the convex hull's search: for each cell of normal directions, the points a
// hull triangle with its normal there can use; and the test that a triangle surely fails.
#pragma once

#include "geometry/topology/hullPointTree.hpp"
#include "geometry/topology/hullShared.hpp"

namespace HullParts
{
// Where hull triangles can lie. The float hull test of (a, b, c) passes only when every
// point is in front of the computed plane through a within the tolerance plus the
// rounding of the test: with w the plane's outward unit normal, max over the points of
// w . (p - a) <= eps. The computed normal leans off the exact one by at most
// tilt = 8u S / (|N| - 8u S) (u the float unit round-off, S the sum of the products of
// the legs at each corner, |N| six times the area), so each corner x is within
// eps + tilt |x - a| of the outermost point along w. The directions are cut into cells
// (a cube's faces, K x K each); a cell with centre direction c holding w, within a chord
// r of it, has the outermost point p along c: w . (p - x) <= eps' gives
// c . (p - x) - r |p - x| <= eps'. A cell's band is the set of points meeting that with
// eps' = eps + Allowance. Every hull triangle whose corners lean off by at most the
// allowance has all three corners in the band of the cell of its normal; the search
// looks only at such triples, and the callers show that the others cannot matter.
class Bands
{
  const std::vector<std::array<double, 3>> &_pos;
  const PointTree &_tree;
  // Per cell its band, per point the cells whose band holds it; the same with the first
  // face's allowance, Tight.
  RangedLists _band, _tightBand;
  PackedLists _cellsOf, _tightCellsOf;
  // Along the tight cells of each point, where the point stands among the tight bands'
  // items (and slacks).
  UninitVector<uint32_t> _tightPlaces;
  std::vector<int32_t> _walkOrder; // the points in the tree's order, neighbours together
  // Along the tight bands' points, each one's slack in its cell, rounded down.
  UninitVector<float> _tightSlack;
  size_t _cellCount = 0;
  std::vector<int32_t> _top; // per cell, the outermost point along its centre direction
  std::vector<std::array<double, 3>> _centre; // per cell, its centre direction
  std::vector<double> _chord;                 // and how far its directions lie from it
  double _allowance = 0, _diameter = 0, _unit = 0, _test = 0;
  std::array<double, 3> _middle{}; // the middle of the points' box
  double _radius = 0;              // and the farthest point from it, or a little more
  int32_t _cells = 0;
  bool _enabled = false;

public:
  static constexpr double U = 5.9604644775390625e-8; // 2^-24
  // The first face's allowance: its measure bound keeps the lean far below this.
  static constexpr double Tight = 0.001;

  Bands(const std::vector<std::array<double, 3>> &pos, const PointTree &tree) : _pos(pos), _tree(tree)
  {
    size_t count = pos.size();
    if (count < 4) return;
    double largest = 0, lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : pos)
    {
      for (int a = 0; a < 3; ++a)
      {
        if (!std::isfinite(p[a]) || std::fabs(p[a]) > 1e15) return;
        lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      }
      largest = std::max(largest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    _diameter = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                          (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (!(_diameter > 0)) return;
    for (int a = 0; a < 3; ++a) _middle[a] = (lo[a] + hi[a]) / 2;
    for (const auto &p : pos) _radius = std::max(_radius, Length(p, _middle));
    _radius = _radius * (1 + 1e-9) + 1e-12 * _diameter;
    // The test's tolerance (0.001 of the normal's length, the float square and compare
    // rounding it by a few units) and the rounding of n . q + d at the points' distance
    // from the origin; double rounding of the band's own sums on top.
    double test = 0.001 * (1 + 1e-6) + 8.1 * U * largest + 1e-12 * (largest + 1);
    _test = test;
    _allowance = std::max(0.003, 64 * U * _diameter * _diameter);
    double band = test + _allowance, tight = test + Tight;
    // Narrower bands on large sets: on a round surface a band holds the points of a cap,
    // and the searches go over pairs of its points.
    int32_t cells = std::clamp(int32_t(std::sqrt(double(count)) * 0.5), 1, 48);
    // On few cells, wide ones, a band's slack is mostly its chord's: the first face's lean
    // would narrow it little, and the slacks are not kept.
    bool slacks = cells >= 8;
    // A flat set has its large faces across it, and on few cells their cells' bands take
    // in most of its points, which the first face then pairs up: such sets get cells of
    // no more than a quarter of the sides' width. (Finer cells take fewer instructions
    // still, but their lists' fresh memory costs more time than that saves.)
    double thinnest = std::min({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    double widest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (thinnest < 0.25 * widest) cells = std::max(cells, 8);
    _cells = cells;
    // The cells' centres and chords, in the order of the cells.
    auto direction = [](int face, double s, double t, double (&out)[3]) {
      int axis = face / 2, b = (axis + 1) % 3, c = (axis + 2) % 3;
      out[axis] = face % 2 ? -1 : 1, out[b] = s, out[c] = t;
      double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
      for (double &v : out) v /= length;
    };
    auto side = [cells](int32_t i) { return -1 + 2.0 * i / cells; };
    for (int face = 0; face < 6; ++face)
      for (int32_t iu = 0; iu < cells; ++iu)
        for (int32_t iv = 0; iv < cells; ++iv)
        {
          double s0 = side(iu), s1 = side(iu + 1), t0 = side(iv), t1 = side(iv + 1);
          double w[3], corner[3];
          direction(face, (s0 + s1) / 2, (t0 + t1) / 2, w);
          double chord = 0;
          for (double s : {s0, s1})
            for (double t : {t0, t1})
            {
              direction(face, s, t, corner);
              double x = corner[0] - w[0], y = corner[1] - w[1], z = corner[2] - w[2];
              chord = std::max(chord, std::sqrt(x * x + y * y + z * z));
            }
          chord = chord * (1 + 1e-9) + 1e-12;
          _centre.push_back({w[0], w[1], w[2]});
          _chord.push_back(chord);
          ++_cellCount;
        }
    // The tops and the bands, a block of cells at a time. With B a direction among the
    // block's and T any point, the top t of a cell c of the block has w . t >= w . T, and
    // w lies within d = |w - B| of B; so B . (T - t) - d |T - t| <= 0, and a point x of
    // its band (w . (t - x) - chord |t - x| <= band) has
    // B . (T - x) - (d + chord) |T - x| <= band + chord |t - T|. Two walks find the points
    // that meet these for every cell of the block (with a margin far above the rounding
    // of these sums, and T the outermost point along B); each cell then takes its top, the
    // first point in the tree's order with its largest w . x, as the tree's own search
    // for it would, and its band, by its own sums.
    // Smaller blocks on small sets: their cells are wide, and so is a block of them.
    const int32_t Block = cells >= 24 ? 3 : 2;
    double margin = 1e-9 * (largest + _diameter + 1);
    std::vector<int32_t> rank, close;
    // A bit per point, for putting a block's points in order: all clear between blocks.
    std::vector<uint64_t> nearBits((count + 63) / 64, 0);
    // The points the walks gather for a block, each at most once, at the front of
    // nearRoom, which has room for every point and one more.
    PlainRoom<int32_t> nearRoom;
    nearRoom.Grow(count + 1);
    size_t nearCount = 0;
    // The pairs found so far, at the front of these lists: their room past that is grown
    // ahead of each block, uninitialised, and only the pairs found are copied as it grows.
    PlainRoom<int32_t> memberPoints, closePoints;
    // Per cell where its pairs lie in those lists: a cell's pairs are found together
    // (every cell's, one block after another).
    UninitVector<size_t> memberFrom(_cellCount), memberTo(_cellCount), closeFrom(_cellCount), closeTo(_cellCount);
    PlainRoom<double> closeSlack; // per pair of the tight bands, the point's slack
    size_t members = 0, closes = 0;
    // The block's points, coordinate by coordinate, and their slacks in one cell, with
    // room for one more: two are taken at a time.
    std::vector<double> nearX, nearY, nearZ, nearSlack;
    double lastLift = 0;
    _top.assign(_cellCount, -1);
    int32_t outermost = -1;
    for (int face = 0; face < 6; ++face)
      for (int32_t bu = 0; bu < cells; bu += Block)
        for (int32_t bv = 0; bv < cells; bv += Block)
        {
          int32_t eu = std::min(bu + Block, cells), ev = std::min(bv + Block, cells);
          auto cellAt = [&](int32_t iu, int32_t iv) { return (face * cells + iu) * cells + iv; };
          double w[3];
          direction(face, (side(bu) + side(eu)) / 2, (side(bv) + side(ev)) / 2, w);
          // The points about the block's tops.
          outermost = tree.Extreme(w, outermost);
          const auto &base = pos[size_t(outermost)];
          double turn = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              const auto &c = _centre[size_t(cellAt(iu, iv))];
              double x = c[0] - w[0], y = c[1] - w[1], z = c[2] - w[2];
              turn = std::max(turn, std::sqrt(x * x + y * y + z * z));
            }
          turn = turn * (1 + 1e-9) + 1e-12;
          double reach = w[0] * base[0] + w[1] * base[1] + w[2] * base[2];
          __m128d w0 = _mm_set1_pd(w[0]), w1 = _mm_set1_pd(w[1]), w2 = _mm_set1_pd(w[2]);
          __m128d b0 = _mm_set1_pd(base[0]), b1 = _mm_set1_pd(base[1]), b2 = _mm_set1_pd(base[2]);
          __m128d reachAt = _mm_set1_pd(reach);
          auto gather = [&](double widen, double within) {
            nearCount = 0;
            tree.WalkLeaves(
                [&](const double *blo, const double *bhi) {
                  double along = 0, far = 0;
                  for (int a = 0; a < 3; ++a)
                  {
                    along += std::max(w[a] * blo[a], w[a] * bhi[a]);
                    double span = std::max(std::fabs(base[a] - blo[a]), std::fabs(base[a] - bhi[a]));
                    far += span * span;
                  }
                  return reach - along - widen * std::sqrt(far) > within;
                },
                [&](int32_t begin, int32_t end) {
                  // The same sums lane by lane, two points at a time; each point is written
                  // and counted only where it holds, the second only where it is the leaf's.
                  const int32_t *order = tree.Order();
                  const double *xs = tree.X(), *ys = tree.Y(), *zs = tree.Z();
                  size_t used = nearCount;
                  int32_t *out = nearRoom.Data();
                  for (int32_t k = begin; k < end; k += 2)
                  {
                    __m128d x = _mm_loadu_pd(xs + k), y = _mm_loadu_pd(ys + k), z = _mm_loadu_pd(zs + k);
                    __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, x), _mm_mul_pd(w1, y)), _mm_mul_pd(w2, z));
                    __m128d dx = _mm_sub_pd(b0, x), dy = _mm_sub_pd(b1, y), dz = _mm_sub_pd(b2, z);
                    __m128d length =
                        _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
                    __m128d value = _mm_sub_pd(_mm_sub_pd(reachAt, along), _mm_mul_pd(_mm_set1_pd(widen), length));
                    int bits = _mm_movemask_pd(_mm_cmple_pd(value, _mm_set1_pd(within)));
                    bool second = k + 1 < end;
                    out[used] = order[k], used += size_t(bits & 1);
                    out[used] = second ? order[k + 1] : -1, used += size_t((bits >> 1) & int(second));
                  }
                  nearCount = used;
                });
          };
          double widen = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              const auto &c = _centre[size_t(cell)];
              double x = c[0] - w[0], y = c[1] - w[1], z = c[2] - w[2];
              widen = std::max(widen, std::sqrt(x * x + y * y + z * z) + _chord[size_t(cell)]);
            }
          widen = widen * (1 + 1e-9) + 1e-12;
          // One walk for both the tops and the bands where it can: the band walk with a
          // guessed lift (the last one found, with room) takes in every point about the
          // tops as well (its widening and reach are both the larger), and once the tops
          // show the lift within the guess, it holds every point of the bands too. Only
          // a guess short of the lift walks again. More points than needed change
          // nothing: each cell takes its top and its band by its own sums.
          double guess = lastLift * 1.5;
          gather(widen, band + guess * (1 + 1e-9) + margin);
          if (eu - bu == 1 && ev - bv == 1)
            _top[size_t(cellAt(bu, bv))] = outermost; // a block of one cell has its top already
          else
          {
            if (rank.empty())
            {
              rank.resize(count);
              int32_t ranked = 0;
              tree.Walk([](const double *, const double *) { return false; }, [&](int32_t p) { rank[size_t(p)] = ranked++; });
            }
            // The points about the tops: the same sums as a walk for them would take.
            close.clear();
            for (int32_t p : nearRoom.Span(nearCount))
            {
              const auto &x = pos[size_t(p)];
              if (reach - (w[0] * x[0] + w[1] * x[1] + w[2] * x[2]) - turn * Length(base, x) <= margin) close.push_back(p);
            }
            for (int32_t iu = bu; iu < eu; ++iu)
              for (int32_t iv = bv; iv < ev; ++iv)
              {
                int32_t cell = cellAt(iu, iv), best = -1;
                const auto &c = _centre[size_t(cell)];
                double top = -INFINITY;
                for (int32_t p : close)
                {
                  // The same sum as the tree's search.
                  double along = c[0] * pos[size_t(p)][0] + c[1] * pos[size_t(p)][1] + c[2] * pos[size_t(p)][2];
                  if (along > top || (along == top && rank[size_t(p)] < rank[size_t(best)])) top = along, best = p;
                }
                _top[size_t(cell)] = best;
              }
          }
          double lift = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              lift = std::max(lift, _chord[size_t(cell)] * Length(pos[size_t(_top[size_t(cell)])], base));
            }
          // A block whose tops are all its base (one cell, or flat) tells nothing of the next.
          if (lift > 0) lastLift = lift;
          if (!(lift <= guess)) gather(widen, band + lift * (1 + 1e-9) + margin);
          std::span<int32_t> near(nearRoom.Data(), nearCount);
          // In point order. The points are distinct: where the bits of all points take few
          // words per point, they are marked and read back in order, which takes no
          // guessed comparisons.
          if (nearCount * 4 >= nearBits.size())
          {
            for (int32_t p : near) nearBits[size_t(p) >> 6] |= uint64_t(1) << (p & 63);
            size_t k = 0;
            for (size_t word = 0; word < nearBits.size(); ++word)
            {
              uint64_t bits = nearBits[word];
              nearBits[word] = 0;
              for (; bits != 0; bits &= bits - 1) near[k++] = int32_t(word * 64 + size_t(std::countr_zero(bits)));
            }
          }
          else
            std::sort(near.begin(), near.end());
          // Room for every pair the block may add: each is written there and counted only
          // where it holds, which the branch predictor cannot guess.
          size_t most = near.size() * size_t((eu - bu) * (ev - bv));
          memberPoints.Grow(members + most), closePoints.Grow(closes + most);
          closeSlack.Grow(closes + most);
          size_t n = near.size();
          nearX.resize(n + 1), nearY.resize(n + 1), nearZ.resize(n + 1), nearSlack.resize(n + 1);
          for (size_t i = 0; i < n; ++i)
          {
            const auto &x = pos[size_t(near[i])];
            nearX[i] = x[0], nearY[i] = x[1], nearZ[i] = x[2];
          }
          nearX[n] = nearY[n] = nearZ[n] = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              const auto &c = _centre[size_t(cell)];
              const auto &top = pos[size_t(_top[size_t(cell)])];
              double chord = _chord[size_t(cell)], topReach = c[0] * top[0] + c[1] * top[1] + c[2] * top[2];
              // The sums of the slack, topReach - c . x - chord |top - x|, in the same order
              // lane by lane.
              __m128d c0 = _mm_set1_pd(c[0]), c1 = _mm_set1_pd(c[1]), c2 = _mm_set1_pd(c[2]);
              __m128d t0 = _mm_set1_pd(top[0]), t1 = _mm_set1_pd(top[1]), t2 = _mm_set1_pd(top[2]);
              __m128d reachAt = _mm_set1_pd(topReach), chordAt = _mm_set1_pd(chord);
              for (size_t i = 0; i < n; i += 2)
              {
                __m128d x = _mm_loadu_pd(&nearX[i]), y = _mm_loadu_pd(&nearY[i]), z = _mm_loadu_pd(&nearZ[i]);
                __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(c0, x), _mm_mul_pd(c1, y)), _mm_mul_pd(c2, z));
                __m128d dx = _mm_sub_pd(t0, x), dy = _mm_sub_pd(t1, y), dz = _mm_sub_pd(t2, z);
                __m128d length =
                    _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
                _mm_storeu_pd(&nearSlack[i], _mm_sub_pd(_mm_sub_pd(reachAt, along), _mm_mul_pd(chordAt, length)));
              }
              memberFrom[size_t(cell)] = members, closeFrom[size_t(cell)] = closes;
              for (size_t i = 0; i < n; ++i)
              {
                int32_t p = near[i];
                double slack = nearSlack[i];
                memberPoints[members] = p, members += slack <= band;
                closePoints[closes] = p, closeSlack[closes] = slack, closes += slack <= tight;
              }
              memberTo[size_t(cell)] = members, closeTo[size_t(cell)] = closes;
            }
        }
    // Per cell its band in point order; per point its cells in cell order.
    _band.Adopt(std::move(memberPoints), std::move(memberFrom), std::move(memberTo));
    if (slacks)
    {
      _tightSlack.resize(closes);
      for (size_t i = 0; i < closes; ++i) _tightSlack[i] = PackedLists::RoundDown(closeSlack[i]);
    }
    _tightBand.Adopt(std::move(closePoints), std::move(closeFrom), std::move(closeTo));
    _cellsOf.AddOwners(count, _band, _cellCount);
    _tightCellsOf.AddOwners(count, _tightBand, _cellCount, &_tightPlaces);
    _walkOrder.reserve(count);
    tree.Walk([](const double *, const double *) { return false; }, [&](int32_t p) { _walkOrder.push_back(p); });
    _enabled = true;
  }

  bool Enabled() const { return _enabled; }
  // Every point once, in an order that keeps neighbours together.
  std::span<const int32_t> WalkOrder() const { return _walkOrder; }
  const std::array<double, 3> &Position(int32_t p) const { return _pos[size_t(p)]; }
  double Allowance() const { return _allowance; }
  // How far out along a float plane's normal a point may be and still pass the test.
  double Test() const { return _test; }
  double Diameter() const { return _diameter; }

  // Whether no point lies at least from along the line through a in direction line (unit)
  // either way, within the cone of the given sine (below 1) about it: along the line at
  // t from a the cone reaches t tan out, and the points lie in the ball about the middle,
  // so where |a + t line - middle| > radius + t tan for all t >= from cos there are none.
  bool ConesEmpty(const std::array<double, 3> &a, const double (&line)[3], double from, double sine) const
  {
    double cosine = std::sqrt(1 - sine * sine), tan = sine / cosine * (1 + 1e-9), start = from * cosine * (1 - 1e-9);
    double m[3] = {a[0] - _middle[0], a[1] - _middle[1], a[2] - _middle[2]};
    double along = line[0] * m[0] + line[1] * m[1] + line[2] * m[2], square = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    // (1 - tan^2) t^2 + 2 (+-along - radius tan) t + |m|^2 - radius^2 <= 0 between its roots.
    double lead = 1 - tan * tan, radius = _radius + 1e-11 * _diameter;
    if (!(lead > 0.5)) return false;
    for (double sign : {1.0, -1.0})
    {
      double half = sign * along - radius * tan, constant = square - radius * radius;
      double discriminant = half * half - lead * constant;
      if (!(discriminant >= 0)) continue;
      double last = (-half + std::sqrt(discriminant)) / lead;
      if (!(last * (1 + 1e-9) + 1e-12 * _diameter < start)) return false;
    }
    return true;
  }
  std::span<const int32_t> Band(int32_t cell) const { return _band[size_t(cell)]; }
  std::span<const int32_t> TightBand(int32_t cell) const { return _tightBand[size_t(cell)]; }
  // Along TightBand(cell), how far out each point's slack is: c . (t - x) - chord |t - x|
  // for the cell's centre c and top t, rounded down. A corner of a triangle whose normal
  // the cell holds, leaning off by at most lean, has a slack of at most Test() + lean.
  // Whether TightSlack answers.
  bool Slacks() const { return !_tightSlack.empty(); }
  std::span<const float> TightSlack(int32_t cell) const
  {
    return {_tightSlack.data() + _tightBand.Start(size_t(cell)), _tightBand[size_t(cell)].size()};
  }
  std::span<const int32_t> TightCellsOf(int32_t p) const { return _tightCellsOf[size_t(p)]; }
  // Along TightCellsOf(p), where p stands among all the tight bands' items: each cell's
  // band goes on from there to TightEnd(cell).
  std::span<const uint32_t> TightPlacesOf(int32_t p) const
  {
    return {_tightPlaces.data() + _tightCellsOf.Start(size_t(p)), _tightCellsOf[size_t(p)].size()};
  }
  size_t TightEnd(int32_t cell) const { return _tightBand.End(size_t(cell)); }
  const int32_t *TightItems() const { return _tightBand.Items(); }
  // The slacks along TightItems(), when Slacks().
  const float *TightSlacks() const { return _tightSlack.data(); }
  std::span<const int32_t> CellsOf(int32_t p) const { return _cellsOf[size_t(p)]; }
  int32_t Top(int32_t cell) const { return _top[size_t(cell)]; }
  // Cells along a side of each of the six faces: cell = (face * side + u) * side + v.
  int32_t CellsPerSide() const { return _cells; }
  const std::array<double, 3> &Centre(int32_t cell) const { return _centre[size_t(cell)]; }
  double Chord(int32_t cell) const { return _chord[size_t(cell)]; }

  // A cell whose directions (closed, within its chord of the centre) hold the direction
  // of x; x need not be of unit length. -1 for a zero or not finite x.
  int32_t CellOf(const double (&x)[3]) const
  {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(x[a]) > std::fabs(x[axis])) axis = a;
    double major = std::fabs(x[axis]);
    if (!(major > 0) || !std::isfinite(major)) return -1;
    int b = (axis + 1) % 3, c = (axis + 2) % 3;
    int32_t face = 2 * axis + (x[axis] < 0 ? 1 : 0);
    auto slot = [&](double v) { return std::clamp(int32_t((v / major + 1) * _cells / 2), 0, _cells - 1); };
    return (face * _cells + slot(x[b])) * _cells + slot(x[c]);
  }

  // The most that a corner of a triangle with measure (perimeter over area) at most
  // measure leans off: S <= P^2 / 3, |N| = 6 A >= 6 P / measure, legs from a <= P / 2,
  // P <= 3 x the diameter.
  double LeanAtMeasure(double measure) const
  {
    double denominator = 6 / (measure * (1 + 1e-5)) - 8 * U * _diameter;
    if (!(denominator > 0)) return INFINITY;
    return 12 * U * _diameter * _diameter / denominator;
  }
};

// Tells in double, for the triangles (a, b, c) over one edge a b, when the float hull
// test surely fails at one point p: the exact normal N leaves p behind the plane through
// a by more than the test's reach (Bands::Test) plus the most that the float normal can
// turn off N over p's distance d from a, tilt = 8u S / (|N| - 8u S) with S the sum of the
// products of the legs at each corner. Here |N| = 3 |n|, n = ab x ac, and S is bounded
// with |ac| <= sqrt 3 times its largest coordinate and |bc| <= |ab| + |ac|; where
// 3 |n| >= 16u S, tilt |n| <= 16u S / 3. So the test fails when
// -n . ap > ((1 + 1e-6) test + 1e-12 d) |n| + (1 + 1e-6) (16/3) u S d, compared in squares;
// the margins cover the rounding of the double sums.
class SurelyBehind
{
  std::array<double, 3> _a, _ab, _ap, _m; // _m = ab x ap: -n . ap = m . ac
  double _sb = 0, _distance = 0, _reach = 0;

public:
  SurelyBehind(const Bands &bands, const std::array<double, 3> &a, const std::array<double, 3> &b,
               const std::array<double, 3> &p)
      : _a(a), _ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, _ap{p[0] - a[0], p[1] - a[1], p[2] - a[2]}
  {
    _sb = std::sqrt(_ab[0] * _ab[0] + _ab[1] * _ab[1] + _ab[2] * _ab[2]);
    _distance = std::sqrt(_ap[0] * _ap[0] + _ap[1] * _ap[1] + _ap[2] * _ap[2]);
    _reach = Reach(bands, _distance);
    _m = {_ab[1] * _ap[2] - _ab[2] * _ap[1], _ab[2] * _ap[0] - _ab[0] * _ap[2], _ab[0] * _ap[1] - _ab[1] * _ap[0]};
  }

  // The test's reach at the distance from the plane's corner.
  static double Reach(const Bands &bands, double distance) { return bands.Test() * (1 + 1e-6) + 1e-12 * distance; }
  // Whether a point behind the exact plane by behind (the normal's length squared being
  // square) stays behind by more than reach once the float normal turns as far as the
  // legs' products and the point's distance let it.
  static bool BeyondTurn(double behind, double square, double legs, double distance, double reach)
  {
    double left = behind - (1 + 1e-6) * 16.0 / 3 * Bands::U * legs * distance;
    return left > 0 && left * left > reach * reach * square;
  }

  bool operator()(const std::array<double, 3> &c) const
  {
    constexpr double U = Bands::U;
    double ac[3] = {c[0] - _a[0], c[1] - _a[1], c[2] - _a[2]};
    // The triple product summed the other way round: its rounding, like that of the
    // form through n, is far within the margin of the float normal's turn below.
    double behind = _m[0] * ac[0] + _m[1] * ac[1] + _m[2] * ac[2];
    if (!(behind > 0)) return false;
    double n[3] = {_ab[1] * ac[2] - _ab[2] * ac[1], _ab[2] * ac[0] - _ab[0] * ac[2], _ab[0] * ac[1] - _ab[1] * ac[0]};
    double sc = 1.7320508075688774 * std::max({std::fabs(ac[0]), std::fabs(ac[1]), std::fabs(ac[2])});
    double legs = _sb * sc + (_sb + sc) * (_sb + sc);
    double square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(9 * square >= 256 * U * U * legs * legs)) return false;
    return BeyondTurn(behind, square, legs, _distance, _reach);
  }
};
} // namespace HullParts
