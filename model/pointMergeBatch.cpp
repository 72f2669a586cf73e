// Joining near points of many selections in turn, with one renumbering of the level.
#include "model/pointMergeBatch.hpp"

#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "model/pointJoins.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace
{
float Axis(const Vector3P &v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
void SetAxis(Vector3P &v, int a, float value) { (a == 0 ? v.x : a == 1 ? v.y : v.z) = value; }
} // namespace

PointMergeBatch::PointMergeBatch(ObjectData &level, double distance) : _level(level), _distance(distance) {}

// Builds the tables for the current numbering. It runs on the first Live or Merge, and again on
// the first one after a renumbering; _clean is left alone because it outlives the numbering.
void PointMergeBatch::Start()
{
  int32_t n = _level.NPoints(), nFaces = _level.NFaces();
  _map.resize(size_t(n));
  _ring.resize(size_t(n));
  std::iota(_map.begin(), _map.end(), 0);
  std::iota(_ring.begin(), _ring.end(), 0);
  auto eachCorner = [&](auto &&visit) {
    for (int32_t f = 0; f < nFaces; ++f)
    {
      const FaceRecord &face = _level.Face(f);
      // Corners naming a point outside the level are passed over, since they have no list to go
      // into.
      for (int32_t k = 0; k < std::clamp(face.n, 0, 4); ++k)
        if (uint32_t(face.vs[k].point) < uint32_t(n)) visit(face.vs[k].point, f);
    }
  };
  _facesOfPoint.Build(n, eachCorner);
  _faceStamp.assign(size_t(nFaces), 0);
  // The tree counts from 1, with point p held at p + 1, hence the extra entry.
  _joinedTree.assign(size_t(n) + 1, 0);
  _stamp = 0;
  _live = n;
  _pending = false;
  _boxKnown = false;
  _moved.clear();
  PointJoins::Prepare(_level);
  _started = true;
}

int32_t PointMergeBatch::Live(int32_t p)
{
  if (!_started) Start();
  if (uint32_t(p) >= uint32_t(_map.size())) return p;
  while (_map[size_t(p)] != p)
  {
    // With 5 joined into 3 and 3 into 2, this step points 5 straight at 2, and the next lookup of
    // 5 takes one step.
    _map[size_t(p)] = _map[size_t(_map[size_t(p)])];
    p = _map[size_t(p)];
  }
  return p;
}

void PointMergeBatch::ScanBox()
{
  _min = Vector3P(FLT_MAX, FLT_MAX, FLT_MAX);
  _max = Vector3P(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  std::fill(std::begin(_holder), std::end(_holder), -1);
  for (int32_t i = 0; i < int32_t(_map.size()); ++i)
  {
    if (_map[size_t(i)] != i) continue;
    const Vector3P &p = _level.Point(i).Position();
    // The comparisons of Vector3P::CheckMinMax, which MergePoints takes its box from.
    for (int a = 0; a < 3; ++a)
    {
      // The strict comparison leaves the lowest numbered of several equal points as the holder.
      if (Axis(p, a) < Axis(_min, a)) SetAxis(_min, a, Axis(p, a)), _holder[a] = i;
      if (Axis(p, a) > Axis(_max, a)) SetAxis(_max, a, Axis(p, a)), _holder[a + 3] = i;
    }
  }
  _boxKnown = true;
  _moved.clear();
}

bool PointMergeBatch::BoxHolds() const
{
  if (!_boxKnown) return false;
  for (int a = 0; a < 3; ++a)
  {
    int32_t low = _holder[a], high = _holder[a + 3];
    // A join can retire the holder or move it to a mass centre; either way the bound may have
    // shrunk, and only a new scan can tell.
    if (low >= 0 && (_map[size_t(low)] != low || Axis(_level.Point(low).Position(), a) != Axis(_min, a))) return false;
    if (high >= 0 && (_map[size_t(high)] != high || Axis(_level.Point(high).Position(), a) != Axis(_max, a)))
      return false;
  }
  for (int32_t m : _moved)
  {
    if (_map[size_t(m)] != m) continue;
    const Vector3P &p = _level.Point(m).Position();
    for (int a = 0; a < 3; ++a)
      if (Axis(p, a) < Axis(_min, a) || Axis(p, a) > Axis(_max, a)) return false;
  }
  return true;
}

int32_t PointMergeBatch::JoinedBelow(int32_t p) const
{
  int32_t count = 0;
  // Each step strips the lowest set bit: for p = 6 it adds entries 6 and 4, which together cover
  // points 0 to 5, so p itself is not counted.
  for (int32_t i = p; i > 0; i -= i & -i) count += _joinedTree[size_t(i)];
  return count;
}

void PointMergeBatch::CountJoined(int32_t p)
{
  // The climb visits each entry whose range includes p: for p = 2 these are 3, 4, 8 and so on.
  for (int32_t i = p + 1; i < int32_t(_joinedTree.size()); i += i & -i) ++_joinedTree[size_t(i)];
}

bool PointMergeBatch::KeepsSurface(int32_t f)
{
  FaceRecord &face = _level.Face(f);
  int32_t n = std::clamp(face.n, 0, 4), points[4];
  for (int32_t k = 0; k < n; ++k) points[k] = Live(face.vs[k].point);
  // The last corner is noted before repeats are dropped, because the removal shifts the array.
  int32_t last = n > 0 ? points[n - 1] : 0, kept = n;
  if (!PointJoins::RemoveRepeatedPointIndices(points, kept)) return false;
  // Corners keep their old numbers here; the next renumbering takes them through the map.
  if (kept == n) return true;
  // A face that lost a corner is changed now, as MergePoints changes it: its corners go to
  // the points they became, and the place left over past its new count keeps the number
  // its last corner had in that call (before the points joined by it were dropped).
  for (int32_t k = 0; k < kept; ++k) face.vs[k].point = points[k];
  // If the last corner became point 10 and three lower points were joined in earlier calls, 7 is
  // stored. The index is in range because kept is below n.
  face.vs[kept].point = last - JoinedBelow(last);
  face.n = kept;
  return true;
}

int32_t PointMergeBatch::Merge(std::vector<int32_t> points)
{
  if (!_started) Start();
  size_t kept = 0;
  for (int32_t p : points)
    if (uint32_t(p) < uint32_t(_map.size())) points[kept++] = Live(p);
  points.resize(kept);
  std::sort(points.begin(), points.end());
  // Points given separately may already have become one; JoinNearPoints needs an ascending list of
  // points that are still their own.
  points.erase(std::unique(points.begin(), points.end()), points.end());

  if (!BoxHolds()) ScanBox();
  // The points moved by the last merge have now been checked or scanned, so the list is free to
  // take this call's.
  _moved.clear();
  double d = PointJoins::JoinDistanceInBox(_distance, _min, _max);
  int32_t joined = 0;
  if (_live > 1 && d > 0 && std::isfinite(d))
    joined = PointJoins::JoinNearPoints(_level, points.data(), int32_t(points.size()), d, _map.data());

  // The first merge since the faces were last renumbered drops their repeated points,
  // as every MergePoints call does.
  bool renumber = !_clean;
  if (joined > 0)
  {
    _pending = true;
    _live -= joined;
    std::vector<int32_t> &roots = _moved;
    for (int32_t p : points)
    {
      if (_map[size_t(p)] == p) continue;
      // p was its own before the call: its ring joins the ring of the point it became.
      int32_t r = Live(p);
      // Swapping the successors of two separate rings splices them: ring 4 and ring 2, 7 become 2,
      // 4, 7. Within one ring the same swap would split it, so each joined point is spliced just
      // once.
      std::swap(_ring[size_t(p)], _ring[size_t(r)]);
      roots.push_back(r);
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    // A new stamp makes the earlier marks stale without clearing them, and a face that names
    // several affected points is checked once per call.
    ++_stamp;
    for (int32_t r : roots)
    {
      int32_t m = r;
      do
      {
        // Faces are listed under the points they named at Start, so the whole ring has to be
        // walked, not just the surviving point.
        for (int32_t i = _facesOfPoint.start[size_t(m)]; i < _facesOfPoint.start[size_t(m) + 1]; ++i)
        {
          int32_t f = _facesOfPoint.items[size_t(i)];
          if (_faceStamp[size_t(f)] == _stamp) continue;
          _faceStamp[size_t(f)] = _stamp;
          // The walk goes on after a lost face, because the remaining faces may still need their
          // corners changed.
          if (!KeepsSurface(f)) renumber = true;
        }
        m = _ring[size_t(m)];
      } while (m != r);
    }
    // Counted only after the faces are handled, since KeepsSurface needs the count from before
    // this call.
    for (int32_t p : points)
      if (_map[size_t(p)] != p) CountJoined(p);
  }
  if (renumber) Renumber();
  return joined;
}

void PointMergeBatch::Renumber()
{
  PointJoins::RemoveJoinedPoints(_level, _map.data());
  _clean = true;
  _pending = false;
  // The map, rings and face lists refer to the old numbers, so the next use must build them
  // afresh.
  _started = false;
}

void PointMergeBatch::Finish()
{
  // With no joins pending the level is left as it is, so the destructor can follow an explicit
  // Finish without a second renumbering.
  if (_started && _pending) Renumber();
  _started = false;
}
