// The convex hull of the selected points: straight-run removal, the first face and the
// advancing front, with the same choices as a scan of every point for every test.
#include "geometry/topology/convexHull.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "geometry/topology/planeQuery.hpp"
#include "geometry/topology/triangleMeasures.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using MeshEdges::PairKey;
namespace TM = TriangleMeasures;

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
constexpr double NoMeasure = 1e50;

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

// True when the cosine of the angle between u and w, as the vector library computes
// it, is -0.999 or less: the corner point lies between the two others.
bool Opposite(const Vector3P &u, const Vector3P &w) { return u.CosAngle(w) <= -0.999f; }

// Finds the points that lie between two other selected points. A point found is gone
// for the points after it; a point kept stays kept, since removing points never puts a
// point between two others. Directions from the point under test go into a grid on
// the unit cube; a partner for a direction can only lie in the cells around its
// opposite, so only those are tested, with the exact float test.
class StraightRuns
{
  static constexpr double Cell = 0.15; // above |d1 + d2| for any pair the test accepts
  static constexpr int32_t Cells = 14; // 14 cells of 0.15 cover [-1, 1]
  const ObjectData &_level;
  std::vector<std::vector<int32_t>> _grid;
  std::vector<int32_t> _used;
  std::vector<double> _dir;

  static int32_t CellOf(double v) { return std::clamp(int32_t((v + 1.0) / Cell), 0, Cells - 1); }

public:
  explicit StraightRuns(const ObjectData &level) : _level(level), _grid(size_t(Cells * Cells * Cells)) {}

  bool IsBetween(int32_t i, const std::vector<int32_t> &points, const std::vector<uint8_t> &gone)
  {
    const Vector3P &pi = _level.Point(i);
    _dir.resize(size_t(_level.NPoints()) * 3);
    std::vector<int32_t> unusual;
    bool found = false;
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
        unusual.push_back(p);
        continue;
      }
      double dx = u.x, dy = u.y, dz = u.z, len = std::sqrt(dx * dx + dy * dy + dz * dz);
      dx /= len, dy /= len, dz /= len;
      int32_t cx = CellOf(-dx), cy = CellOf(-dy), cz = CellOf(-dz);
      for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, Cells - 1) && !found; ++x)
        for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, Cells - 1) && !found; ++y)
          for (int32_t z = std::max(cz - 1, 0); z <= std::min(cz + 1, Cells - 1) && !found; ++z)
            for (int32_t q : _grid[size_t((x * Cells + y) * Cells + z)])
            {
              const double *e = &_dir[size_t(q) * 3];
              double sx = dx + e[0], sy = dy + e[1], sz = dz + e[2];
              if (sx * sx + sy * sy + sz * sz > Cell * Cell) continue;
              if (Opposite(u, _level.Point(q) - pi))
              {
                found = true;
                break;
              }
            }
      if (found) break;
      double *e = &_dir[size_t(p) * 3];
      e[0] = dx, e[1] = dy, e[2] = dz;
      int32_t cell = (CellOf(dx) * Cells + CellOf(dy)) * Cells + CellOf(dz);
      if (_grid[cell].empty()) _used.push_back(cell);
      _grid[cell].push_back(p);
    }
    for (int32_t cell : _used) _grid[cell].clear();
    _used.clear();
    for (size_t a = 0; a < unusual.size() && !found; ++a)
      for (int32_t q : points)
        if (q != i && q != unusual[a] && !gone[q] && Opposite(_level.Point(unusual[a]) - pi, _level.Point(q) - pi))
        {
          found = true;
          break;
        }
    return found;
  }
};

// The hull face test over a fixed set of selected points: the points that rejected the
// last triangles are tried first, since a plane that cuts through the points usually
// has one of them behind it; then the box tree answers.
class HullTest
{
  const ObjectData &_level;
  PointPlaneIndex _index;
  int32_t _witness[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

public:
  HullTest(const ObjectData &level, const std::vector<int32_t> &points) : _level(level), _index(level, points) {}

  bool operator()(int32_t a, int32_t b, int32_t c)
  {
    if (a == b || b == c || a == c) return false;
    const Vector3P &pa = _level.Point(a), &pb = _level.Point(b), &pc = _level.Point(c);
    if (TM::IsFlatCorner(pb - pa, pc - pa)) return false;
    Vector3P n = TM::RawNormal(pa, pb, pc);
    float d = -n.Dot(pa);
    for (int32_t k = 0; k < 8 && _witness[k] >= 0; ++k)
      if (!PointInFrontOfPlane(_level.Point(_witness[k]), n, d))
      {
        std::rotate(_witness, _witness + k, _witness + k + 1);
        return false;
      }
    int32_t behind = -1;
    _index.AnyBehind(n, d, [&](int32_t p) {
      behind = p;
      return false;
    });
    if (behind < 0) return true;
    std::copy_backward(_witness, _witness + 7, _witness + 8);
    _witness[0] = behind;
    return false;
  }
};

double Shape(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  return TM::Shape(level.Point(a), level.Point(b), level.Point(c));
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
    // Two unit vectors across the line.
    double helper[3] = {0, 0, 0};
    helper[std::fabs(line[0]) < 0.6 ? 0 : std::fabs(line[1]) < 0.6 ? 1 : 2] = 1;
    double e1[3] = {helper[1] * line[2] - helper[2] * line[1], helper[2] * line[0] - helper[0] * line[2],
                    helper[0] * line[1] - helper[1] * line[0]};
    double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double &c : e1) c /= n1;
    double e2[3] = {line[1] * e1[2] - line[2] * e1[1], line[2] * e1[0] - line[0] * e1[2],
                    line[0] * e1[1] - line[1] * e1[0]};
    std::vector<std::array<double, 2>> flat;
    for (const auto &w : _witnesses)
    {
      double v[3] = {w[0] - pj.x, w[1] - pj.y, w[2] - pj.z};
      flat.push_back({v[0] * e1[0] + v[1] * e1[1] + v[2] * e1[2], v[0] * e2[0] + v[1] * e2[1] + v[2] * e2[2]});
    }
    // Their convex outline (monotone chain, counter-clockwise); the line's point must lie
    // inside every edge by more than the margin.
    std::sort(flat.begin(), flat.end());
    std::vector<std::array<double, 2>> hull(flat.size() * 2);
    size_t count = 0;
    auto cross = [](const std::array<double, 2> &o, const std::array<double, 2> &a, const std::array<double, 2> &b) {
      return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    for (size_t i = 0; i < flat.size(); ++i)
    {
      while (count >= 2 && cross(hull[count - 2], hull[count - 1], flat[i]) <= 0) --count;
      hull[count++] = flat[i];
    }
    for (size_t i = flat.size() - 1, lower = count + 1; i-- > 0;)
    {
      while (count >= lower && cross(hull[count - 2], hull[count - 1], flat[i]) <= 0) --count;
      hull[count++] = flat[i];
    }
    if (count < 4) return false; // fewer than three corners
    for (size_t i = 0; i + 1 < count; ++i)
    {
      double ex = hull[i + 1][0] - hull[i][0], ey = hull[i + 1][1] - hull[i][1];
      double edge = std::sqrt(ex * ex + ey * ey);
      // The signed distance of the origin to the left of the edge.
      double inside = (ex * -hull[i][1] - ey * -hull[i][0]) / edge;
      if (!(inside > _margin)) return false;
    }
    return true;
  }
};

// The first face: the most compact hull triangle over all ordered triples, the first in
// (j, k, l) order among equals. A triple is tested only when its measure would win, and
// a pair (j, k) is passed over when no third point can bring the measure below the best:
// perimeter over area is at least 4 / |jk| + 2 / h for a third point at height h from the
// line, and h is at most the diagonal of the points' box. Third points that the pair
// filter rules out are passed over too.
bool FirstFace(const ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace,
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

int32_t AddTriangle(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = 3;
  face.vs[0].point = a, face.vs[1].point = b, face.vs[2].point = c;
  level.GetSelection()->SetFaceFlag(f, 1);
  return f;
}

// The advancing front. Open entries keep their list order by number (removal keeps the
// order of the rest, additions go to the end); a lookup finds the first entry of a value.
// The hull triangles on an edge do not change while the front moves, so each edge's are
// found once.
class Front
{
  struct Entry
  {
    int32_t g, h;
  };
  ObjectData &_level;
  const std::vector<int32_t> &_points;
  HullTest &_isHullFace;
  std::vector<Entry> _entries;
  std::vector<uint8_t> _alive;
  std::unordered_map<uint64_t, std::deque<int32_t>> _open;
  std::unordered_set<uint64_t> _closed;
  std::unordered_map<uint64_t, std::vector<int32_t>> _thirdPoints;

  bool IsOpen(int32_t x, int32_t y) const
  {
    auto found = _open.find(PairKey(x, y));
    return found != _open.end() && !found->second.empty();
  }
  bool IsClosed(int32_t x, int32_t y) const { return _closed.count(PairKey(x, y)) != 0; }

  const std::vector<int32_t> &ThirdPoints(int32_t g, int32_t h)
  {
    auto [at, inserted] = _thirdPoints.try_emplace(PairKey(g, h));
    if (inserted)
      for (int32_t k : _points)
        if (_isHullFace(h, g, k)) at->second.push_back(k);
    return at->second;
  }

public:
  Front(ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace)
      : _level(level), _points(points), _isHullFace(isHullFace)
  {
  }

  void Append(int32_t g, int32_t h)
  {
    _open[PairKey(g, h)].push_back(int32_t(_entries.size()));
    _entries.push_back(Entry{g, h});
    _alive.push_back(1);
  }

  // Adds the best triangle on the front; false when there is none.
  bool Advance()
  {
    int32_t bestCount = -1;
    double bestMeasure = NoMeasure;
    int32_t best[3] = {-1, -1, -1};
    size_t kept = 0;
    for (size_t e = 0; e < _entries.size(); ++e)
    {
      if (!_alive[e]) continue;
      // Dead entries leave the list as the walk passes them, so later walks are shorter.
      size_t at = kept++;
      _entries[at] = _entries[e], _alive[at] = 1;
      if (at != e)
      {
        auto &ids = _open[PairKey(_entries[at].g, _entries[at].h)];
        *std::find(ids.begin(), ids.end(), int32_t(e)) = int32_t(at);
      }
      int32_t g = _entries[at].g, h = _entries[at].h;
      if (IsClosed(h, g))
      {
        DiagLog("Some closed edge is opened.");
        continue;
      }
      for (int32_t k : ThirdPoints(g, h))
      {
        if (IsClosed(g, k) || IsClosed(k, h)) continue;
        int32_t count = 1 + IsOpen(k, g) + IsOpen(h, k);
        if (count < bestCount) continue;
        double m = Shape(_level, h, g, k);
        if (count > bestCount || m < bestMeasure)
        {
          bestCount = count, bestMeasure = m;
          best[0] = h, best[1] = g, best[2] = k;
        }
      }
    }
    _entries.resize(kept);
    _alive.resize(kept);
    if (bestCount < 0) return false;
    AddTriangle(_level, best[0], best[1], best[2]);
    for (int32_t k = 0; k < 3; ++k)
    {
      int32_t x = best[k], y = best[(k + 1) % 3];
      auto found = _open.find(PairKey(y, x));
      if (found != _open.end() && !found->second.empty())
      {
        _closed.insert(PairKey(x, y));
        _closed.insert(PairKey(y, x));
        _alive[found->second.front()] = 0;
        found->second.pop_front();
      }
      else if (!IsClosed(y, x))
        Append(x, y);
    }
    return true;
  }
};
} // namespace

void ConvexHull(ObjectData &level)
{
  ProgressBar<int> progress(level.NPoints());

  // Points between two others on a line go first.
  {
    std::vector<int32_t> points = SelectedPoints(level);
    std::vector<uint8_t> gone(size_t(level.NPoints()), 0);
    StraightRuns runs(level);
    bool stopped = false;
    for (int32_t i : points)
    {
      if (progress.IsStopRequested())
      {
        stopped = true;
        break;
      }
      if (runs.IsBetween(i, points, gone)) gone[i] = 1;
    }
    DeletePoints(level, gone);
    if (stopped) return;
  }

  std::vector<int32_t> points = SelectedPoints(level);
  HullTest isHullFace(level, points);
  int32_t first[3] = {-1, -1, -1};
  if (!FirstFace(level, points, isHullFace, progress, first)) return;
  AddTriangle(level, first[0], first[1], first[2]);
  Front front(level, points, isHullFace);
  front.Append(first[0], first[1]);
  front.Append(first[1], first[2]);
  front.Append(first[2], first[0]);
  while (front.Advance())
    if (progress.IsStopRequested()) return;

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
  for (int32_t a = 1;; ++a)
  {
    ComponentName(name, a);
    if (!level.UseNamedSel(name, 0)) break;
    level.SelectionDeleteFaces();
    ConvexHull(level);
  }
  CreateComponents(level);
  level.ClearSelection();
}
