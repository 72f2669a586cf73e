// The UV editor's operations.
#include "tools/uv/uvOperations.hpp"

#include "tools/uv/unwrapWorkList.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Math/g3dMatrix.hpp"
#include "model/edges.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Takes a corner number of the face, not a point index: the corner is looked up in the level's
// face to find its point. Neither index is checked here, so callers must have tested the face
// against NFaces and the corner against the face's n.
const Vector3P &PointOf(const ObjectData &level, int32_t face, int32_t vertex)
{
  return level.Point(level.Face(face).vs[vertex].point).Position();
}

// Tests all four slots even for a triangle, so slot 3 must hold a finite value there too.
bool Finite(const UVFaceRecord &r)
{
  for (int32_t k = 0; k < 4; ++k)
    if (!std::isfinite(r.uv[k][0]) || !std::isfinite(r.uv[k][1])) return false;
  return true;
}

// sqrt(1 - c^2), 0 where rounding put c past 1.
float SineOf(float c) { return std::sqrt(std::max(0.0f, 1 - c * c)); }

bool NoFilter(const ObjectData &, int32_t) { return true; }
} // namespace

// Works in a frame where the shared edge runs from w at (0, 0) to v at (1, 0), places the other
// corners there from 3D angles and length ratios, then carries the frame onto the parent's UV
// edge. Because lengths are divided by the 3D edge, the parent's UV scale carries over to f. On
// false, out is untouched.
bool UnfoldFace(const ObjectData &level, int32_t f, const UVFaceRecord &parent, UVFaceRecord &out)
{
  const FaceRecord &face = level.Face(f);
  const FaceRecord &other = level.Face(parent.face);
  int32_t n = face.n, m = other.n;
  if ((n != 3 && n != 4) || (m != 3 && m != 4)) return false;
  // w, v: consecutive vertices of f (v after w) whose points the parent runs the other way.
  int32_t w = -1, v = -1, pw = -1, pv = -1;
  // The first matching edge wins. Neighbours wound alike run a shared edge in opposite directions,
  // so f's a, b must appear in the parent as b, a; an edge that both faces run the same way is not
  // accepted.
  for (int32_t a = 0; a < n && w < 0; ++a)
  {
    int32_t b = (a + 1) % n;
    for (int32_t k = 0; k < m; ++k)
    {
      int32_t kNext = (k + 1) % m;
      if (other.vs[k].point == face.vs[b].point && other.vs[kNext].point == face.vs[a].point)
      {
        w = a, v = b, pw = kNext, pv = k;
        break;
      }
    }
  }
  if (w < 0) return false;
  const Vector3P &Pw = PointOf(level, f, w), &Pv = PointOf(level, f, v);
  Vector3P wv = Pw - Pv;
  float edge = wv.Size();
  // The edge is the unit of length and a divisor below, so a zero length has to leave before the
  // ratios are formed.
  if (edge == 0) return false;
  float local[4][2];
  local[w][0] = 0, local[w][1] = 0;
  local[v][0] = 1, local[v][1] = 0;
  int32_t d = (v + 1) % n;
  Vector3P vd = PointOf(level, f, d) - Pv;
  float cosAlpha = wv.CosAngle(vd);
  float rhoD = vd.Size() / edge;
  // The angle is measured at v, back towards w, so its cosine counts leftwards from x = 1. A right
  // angle with equal sides gives (1, 1); an obtuse angle has a negative cosine and puts D beyond x
  // = 1.
  local[d][0] = 1 - rhoD * cosAlpha;
  local[d][1] = rhoD * SineOf(cosAlpha);
  if (n == 4)
  {
    // Corners run w, v, d, e, so e is also w's neighbour and is placed from w, with its angle
    // measured against the direction to v.
    int32_t e = (d + 1) % n;
    Vector3P we = PointOf(level, f, e) - Pw;
    float cosBeta = (Pv - Pw).CosAngle(we);
    // E's own distance from w: D's ratio would squeeze or stretch a quad that is not a
    // parallelogram out of its shape.
    float rhoE = we.Size() / edge;
    local[e][0] = rhoE * cosBeta;
    local[e][1] = rhoE * SineOf(cosBeta);
  }
  float Au = parent.uv[pw][0], Av = parent.uv[pw][1];
  float du = parent.uv[pv][0] - Au, dv = parent.uv[pv][1] - Av;
  UVFaceRecord r;
  r.face = f;
  r.n = n;
  for (int32_t k = 0; k < n; ++k)
  {
    float x = local[k][0], y = local[k][1];
    // The frame's x follows the parent's edge (du, dv) and its y follows (dv, -du), the same
    // length at a right angle. With w at (0.5, 0.5), v at (0.75, 0.5) and a square face, D = (1,
    // 1) lands on (0.5 + 0.25, 0.5 - 0.25) = (0.75, 0.25).
    r.uv[k][0] = Au + x * du + y * dv;
    r.uv[k][1] = Av + x * dv - y * du;
  }
  r.selMask = r.FullMask();
  if (!Finite(r)) return false;
  out = r;
  return true;
}

namespace
{
// Spreads outward from the seeds through a work list of (face, parent, normal) candidates;
// WorkList decides which candidate comes next, and the rest is common to both choices. done stops
// a face from being handled twice, while written marks those whose UVs in output are valid.
template <class WorkList>
UVRecords Unwrap(UVViewState &view, const ObjectData &level, bool *refused)
{
  CEdges graph;
  CEdges sharp;
  // The graph is built before Break touches the view, so a refusal can return with the view
  // unchanged.
  bool built = level.BuildFaceGraph(graph, sharp, NoFilter);
  if (refused) *refused = !built;
  if (!built) return UVRecords();
  view.Break();
  int32_t nFaces = level.NFaces();
  std::vector<uint8_t> done(size_t(nFaces), 0);
  // Shown faces that are not fully selected start out as done, which turns them into barriers:
  // their candidates are dropped when taken and nothing spreads through them.
  for (const UVFaceRecord &r : view.records)
    if (r.face >= 0 && r.face < nFaces && !r.IsFullySelected()) done[size_t(r.face)] = 1;

  std::vector<UVFaceRecord> output(static_cast<size_t>(nFaces));
  std::vector<uint8_t> written(size_t(nFaces), 0);
  WorkList work;
  for (const UVFaceRecord &r : view.records)
    if (r.IsFullySelected() && r.face >= 0 && r.face < nFaces)
    {
      // A parent of -1 marks a seed: its UVs are already in output, so the loop skips the
      // unfolding and only pushes its neighbours.
      work.Push({r.face, -1, Vector3P(0, 0, 0)});
      output[size_t(r.face)] = r;
      written[size_t(r.face)] = 1;
    }

  Vector3P reference(0, 0, 0);
  FaceT face;
  while (!work.Empty())
  {
    unwrap::Candidate entry = work.Take(reference);
    // A face is pushed once for each neighbour that reaches it, so the list can hold it several
    // times; the first candidate taken settles its parent and later ones are dropped here.
    if (done[size_t(entry.face)]) continue;
    // Set before the unfolding is tried, so a face that fails is not retried from another
    // neighbour and does not pass the spread on.
    done[size_t(entry.face)] = 1;
    if (entry.parent >= 0)
    {
      UVFaceRecord unfolded;
      if (!UnfoldFace(level, entry.face, output[size_t(entry.parent)], unfolded)) continue;
      output[size_t(entry.face)] = unfolded;
      written[size_t(entry.face)] = 1;
    }
    // The neighbours of a face sit in consecutive layers of the graph, ended by a negative entry.
    // Those already done are pushed as well and filtered out when taken.
    for (int32_t layer = 0;; ++layer)
    {
      int32_t g = graph.GetEdge(entry.face, layer);
      if (g < 0) break;
      // The cast is needed because Attach takes a non-const level; the face is used here just to
      // calculate its normal.
      face.Attach(const_cast<ObjectData *>(&level), g);
      Vector3P normal;
      face.CalculateNormal(normal);
      work.Push({g, entry.face, normal});
    }
    // The next choice is made against the normal of the face unfolded last. Seeds carry a zero
    // normal and must not replace it.
    if (entry.parent >= 0) reference = entry.normal;
  }
  UVRecords result;
  // Goes by written, not done, since done also covers the barriers and the faces whose unfolding
  // failed.
  for (int32_t f = 0; f < nFaces; ++f)
    if (written[size_t(f)]) result.push_back(output[size_t(f)]);
  return result;
}
} // namespace

UVRecords UnwrapRecords(UVViewState &view, const ObjectData &level, bool *refused)
{
  return Unwrap<unwrap::GroupedList>(view, level, refused);
}

UVRecords UnwrapRecordsByScan(UVViewState &view, const ObjectData &level) { return Unwrap<unwrap::ScanList>(view, level, nullptr); }

// Takes the angle at vertex 1 and the ratio of edge 1-2 to edge 1-0 from 3D, and applies both to
// the UV edge 1-0, whose place, direction and length stay.
UVRecords UndeformRecords(const UVViewState &view, const ObjectData &level)
{
  UVRecords result;
  for (const UVFaceRecord &r : view.records)
  {
    if (!r.IsFullySelected() || r.face < 0 || r.face >= level.NFaces()) continue;
    // Corners of the record are matched with corners of the face by index, so a record whose
    // corner count no longer agrees with the level is left out.
    if (level.Face(r.face).n != r.n) continue;
    const Vector3P &PA = PointOf(level, r.face, 0), &PB = PointOf(level, r.face, 1), &PC = PointOf(level, r.face, 2);
    Vector3P ba = PA - PB, bc = PC - PB;
    float length = ba.Size();
    if (length == 0) continue;
    float cosTheta = ba.CosAngle(bc), sinTheta = SineOf(cosTheta);
    float ratio = bc.Size() / length;
    UVFaceRecord out = r;
    float x = r.uv[0][0] - r.uv[1][0], y = r.uv[0][1] - r.uv[1][1];
    // Turns the UV vector from vertex 1 to vertex 0 by theta and scales it by ratio. With vertex 1
    // at (0, 0), vertex 0 at (1, 0), a right angle and ratio 2, vertex 2 becomes (0, 2); for a
    // rectangle vertex 3 then becomes (1, 2).
    out.uv[2][0] = r.uv[1][0] + ratio * (x * cosTheta - y * sinTheta);
    out.uv[2][1] = r.uv[1][1] + ratio * (x * sinTheta + y * cosTheta);
    if (r.n == 4)
    {
      out.uv[3][0] = r.uv[0][0] + (out.uv[2][0] - r.uv[1][0]);
      out.uv[3][1] = r.uv[0][1] + (out.uv[2][1] - r.uv[1][1]);
    }
    if (Finite(out)) result.push_back(out);
  }
  return result;
}

// Makes two passes, since the mean must be known before a vertex can move. A corner shared by
// several selected records counts once for each of them: u values 0, 0 and 3 give 1.
UVRecords MergeRecords(const UVViewState &view)
{
  double su = 0, sv = 0;
  int64_t count = 0;
  for (const UVFaceRecord &r : view.records)
    for (int32_t k = 0; k < r.n && k < 4; ++k)
      if (r.IsVertexSelected(k))
      {
        su += r.uv[k][0];
        sv += r.uv[k][1];
        ++count;
      }
  UVRecords result;
  // Without a selected vertex there is no mean, and the division below would be by zero.
  if (count == 0) return result;
  float mu = float(su / double(count)), mv = float(sv / double(count));
  for (const UVFaceRecord &r : view.records)
  {
    if (!r.selMask) continue;
    UVFaceRecord out = r;
    for (int32_t k = 0; k < r.n && k < 4; ++k)
      if (r.IsVertexSelected(k)) out.uv[k][0] = mu, out.uv[k][1] = mv;
    result.push_back(out);
  }
  return result;
}

// The low two bits of variant pick the side and the value 4 and up picks whole records. Variant 6
// gives side 2, so axis 0 (u), the box's umax, and records shifted as a whole. Top is vmin, as v
// grows downwards.
UVRecords AlignRecords(const UVViewState &view, int32_t variant)
{
  UVRecords result;
  if (variant < 0 || variant > 7) return result;
  UVBox box = view.GetBounds(true);
  int32_t side = variant & 3;
  int32_t axis = side == 0 || side == 2 ? 0 : 1;
  bool low = side < 2;
  float edge = side == 0 ? box.umin : side == 1 ? box.vmin : side == 2 ? box.umax : box.vmax;
  for (const UVFaceRecord &r : view.records)
  {
    if (!r.selMask) continue;
    UVFaceRecord out = r;
    if (variant < 4)
    {
      for (int32_t k = 0; k < r.n && k < 4; ++k)
        if (r.IsVertexSelected(k)) out.uv[k][axis] = edge;
    }
    else
    {
      float e = r.uv[0][axis];
      for (int32_t k = 0; k < r.n && k < 4; ++k)
        if (r.IsVertexSelected(k)) e = low ? std::min(e, r.uv[k][axis]) : std::max(e, r.uv[k][axis]);
      // One shift is applied to all corners, unselected ones included, so the record keeps its
      // shape: with e = 0.3 and edge = 0.1 each corner moves by -0.2.
      float shift = edge - e;
      for (int32_t k = 0; k < r.n && k < 4; ++k) out.uv[k][axis] += shift;
    }
    result.push_back(out);
  }
  return result;
}

bool FindNearestSnapPairByScan(const UVViewState &view, UVPoint &s, UVPoint &t)
{
  float best = FLT_MAX;
  bool met = false;
  for (const UVFaceRecord &a : view.records)
    for (int32_t i = 0; i < a.n && i < 4; ++i)
    {
      if (!a.IsVertexSelected(i)) continue;
      for (const UVFaceRecord &b : view.records)
      {
        // A record with even one selected vertex offers no targets, so a selection cannot snap to
        // its own record.
        if (b.selMask) continue;
        for (int32_t j = 0; j < b.n && j < 4; ++j)
        {
          float du = b.uv[j][0] - a.uv[i][0], dv = b.uv[j][1] - a.uv[i][1];
          float distance = du * du + dv * dv;
          // The strict comparison keeps the first of equal pairs. It also rejects NaN and infinite
          // distances, so s and t stay untouched when no finite pair exists.
          if (distance < best)
          {
            best = distance;
            s = {a.uv[i][0], a.uv[i][1]};
            t = {b.uv[j][0], b.uv[j][1]};
            met = true;
          }
        }
      }
    }
  return met;
}

namespace
{
// The vertices of the unselected records in scan order, in a static 2-d tree: each node
// splits its range at the median by u or v (alternating), so a query descends to the near
// side first and skips a far side whose plane alone is farther than the best found. The
// distances are the scan's float expressions, and one axis of a float difference never
// exceeds the whole squared distance, so no pair the scan would take is skipped.
class SnapTargets
{
public:
  struct Point
  {
    float u, v;
    // The vertex's position in the scan, which breaks ties between equal distances.
    int32_t order;
  };

  explicit SnapTargets(std::vector<Point> points) : _points(std::move(points)) { Build(0, _points.size(), 0); }

  // The target nearest (u, v) by (distance, order), among those not farther than bound;
  // order -1 when none is.
  void Nearest(float u, float v, float bound, float &distance, int32_t &order) const
  {
    _u = u, _v = v;
    _best = bound;
    _bestOrder = -1;
    Search(0, _points.size(), 0);
    distance = _best;
    order = _bestOrder;
  }
  // The target of the given scan order (one of the tree's).
  const Point &At(int32_t order) const
  {
    // The binary search needs _byOrder ascending, as the points were handed in. Orders may have
    // gaps, so they cannot serve as indices.
    return *std::lower_bound(_byOrder.begin(), _byOrder.end(), order,
                             [](const Point &p, int32_t o) { return p.order < o; });
  }

private:
  void Build(size_t begin, size_t end, int32_t axis)
  {
    // True for the outermost call alone, and it must come first: nth_element is about to shuffle
    // _points out of scan order.
    if (begin == 0 && end == _points.size()) _byOrder = _points;
    if (end - begin <= 8) return;
    // The tree has no node objects; the median's position is the node. Search has to repeat the
    // same midpoint, leaf size and starting axis, or it would read the ranges wrongly. Twenty
    // points split at 10 into 0-9 and 11-19.
    size_t mid = begin + (end - begin) / 2;
    std::nth_element(_points.begin() + ptrdiff_t(begin), _points.begin() + ptrdiff_t(mid), _points.begin() + ptrdiff_t(end),
                     [axis](const Point &a, const Point &b) { return axis ? a.v < b.v : a.u < b.u; });
    Build(begin, mid, axis ^ 1);
    Build(mid + 1, end, axis ^ 1);
  }

  void Consider(const Point &p) const
  {
    float du = p.u - _u, dv = p.v - _v;
    float distance = du * du + dv * dv;
    // On equal distance the lower scan order wins, whatever order the tree visits. While nothing
    // has been found, a point exactly at the bound is accepted too.
    if (distance < _best || (distance == _best && _bestOrder >= 0 && p.order < _bestOrder) ||
        (distance == _best && _bestOrder < 0))
    {
      _best = distance;
      _bestOrder = p.order;
    }
  }

  void Search(size_t begin, size_t end, int32_t axis) const
  {
    if (end - begin <= 8)
    {
      for (size_t i = begin; i < end; ++i) Consider(_points[i]);
      return;
    }
    size_t mid = begin + (end - begin) / 2;
    const Point &split = _points[mid];
    float plane = axis ? split.v - _v : split.u - _u;
    bool nearIsLow = plane > 0;
    float across = plane * plane;
    if (nearIsLow)
      Search(begin, mid, axis ^ 1);
    else
      Search(mid + 1, end, axis ^ 1);
    Consider(split);
    // Equality must still cross the plane, because a point at the same distance with a lower order
    // may lie beyond it. With the plane 0.3 away and a best squared distance of 0.04, 0.09 is
    // larger and the far side is skipped.
    if (across <= _best)
    {
      if (nearIsLow)
        Search(mid + 1, end, axis ^ 1);
      else
        Search(begin, mid, axis ^ 1);
    }
  }

  std::vector<Point> _points;
  std::vector<Point> _byOrder;
  // State of the running query, kept here instead of being passed down the recursion; one object
  // therefore cannot answer two queries at the same time.
  mutable float _u = 0, _v = 0, _best = 0;
  mutable int32_t _bestOrder = -1;
};
} // namespace

// Gives the scan's answer with one tree query per selected vertex. The best distance so far is
// passed in as the bound, so each later query prunes harder.
bool FindNearestSnapPair(const UVViewState &view, UVPoint &s, UVPoint &t)
{
  std::vector<SnapTargets::Point> points;
  int32_t count = 0;
  for (const UVFaceRecord &b : view.records)
    if (!b.selMask)
      for (int32_t j = 0; j < b.n && j < 4; ++j)
      {
        // A target with a coordinate that is not finite is never nearer than the start value.
        int32_t order = count++;
        if (std::isfinite(b.uv[j][0]) && std::isfinite(b.uv[j][1])) points.push_back({b.uv[j][0], b.uv[j][1], order});
      }
  if (points.empty()) return false;
  SnapTargets targets(std::move(points));
  float best = FLT_MAX;
  bool met = false;
  // A step per selected record.
  ProgressBar<int> progress(int32_t(std::count_if(view.records.begin(), view.records.end(),
                                                  [](const UVFaceRecord &r) { return r.selMask != 0; })));
  for (const UVFaceRecord &a : view.records)
  {
    if (a.selMask) progress.AdvanceNext(1);
    for (int32_t i = 0; i < a.n && i < 4; ++i)
    {
      if (!a.IsVertexSelected(i)) continue;
      float distance;
      int32_t order;
      targets.Nearest(a.uv[i][0], a.uv[i][1], best, distance, order);
      // A later selected vertex wins only when strictly nearer.
      if (order >= 0 && distance < best)
      {
        best = distance;
        s = {a.uv[i][0], a.uv[i][1]};
        t = {targets.At(order).u, targets.At(order).v};
        met = true;
      }
    }
  }
  return met;
}

bool SnapToNearPoint(UVViewState &view)
{
  UVPoint s, t;
  if (!FindNearestSnapPair(view, s, t)) return false;
  // Moves the whole selection by one offset: s = (0.2, 0.5) and t = (0.25, 0.4) give (0.05, -0.1).
  view.TransformSelected(UVAffine::Translate(t.u - s.u, t.v - s.v));
  return true;
}

UVRecords SelectionToUVRecords(const UVViewState &view, const ObjectData &level, const G3dMatrix &viewTransform)
{
  UVRecords result;
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    if (face.n != 3 && face.n != 4) continue;
    UVFaceRecord r;
    r.face = f;
    r.n = face.n;
    for (int32_t k = 0; k < face.n; ++k)
    {
      const Vector3P &p = level.Point(face.vs[k].point).Position();
      G3dVector v{p.x, p.y, p.z, 1}, out;
      g3dTransformVector4(viewTransform, v, out);
      // A perspective transform leaves w other than 1: x = 400 with w = 2 means pixel 200. At w =
      // 0 the division gives a non-finite value, which the test at the end of the loop catches.
      if (out.w != 1)
      {
        out.x /= out.w;
        out.y /= out.w;
      }
      UVPoint uv = view.ToUV(out.x, out.y);
      r.uv[k][0] = uv.u;
      r.uv[k][1] = uv.v;
    }
    r.selMask = r.FullMask();
    if (Finite(r)) result.push_back(r);
  }
  return result;
}

UVRecords DeleteRecords(const UVViewState &view)
{
  UVRecords result;
  for (const UVFaceRecord &r : view.records)
    if (r.IsFullySelected())
    {
      // Starts from a fresh record instead of a copy, so the old UVs are not carried along.
      UVFaceRecord out;
      out.face = r.face;
      out.n = r.n;
      out.selMask = r.FullMask();
      result.push_back(out);
    }
  return result;
}

// Edits a copy of the records and hands it back through SetRecords. A record whose face is outside
// the level ends up unselected.
void SelectionFromLevel(UVViewState &view, const ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  UVRecords records = view.records;
  for (UVFaceRecord &r : records)
  {
    r.selMask = 0;
    if (r.face < 0 || r.face >= level.NFaces()) continue;
    if (sel.FaceSelected(r.face))
    {
      r.selMask = r.FullMask();
      continue;
    }
    const FaceRecord &face = level.Face(r.face);
    // Bit k stands for corner k: weighted points at corners 0 and 2 give 1 | 4 = 5.
    for (int32_t k = 0; k < r.n && k < face.n; ++k)
      if (sel.PointSelected(face.vs[k].point)) r.selMask |= 1u << k;
  }
  view.SetRecords(records, false);
}

// Replaces what out held. A partly selected record contributes its points but no face flag.
void SelectionToLevel(const UVViewState &view, ObjectData &level, Selection &out)
{
  out = Selection(&level);
  out.Validate();
  for (const UVFaceRecord &r : view.records)
  {
    if (!r.selMask || r.face < 0 || r.face >= level.NFaces()) continue;
    const FaceRecord &face = level.Face(r.face);
    for (int32_t k = 0; k < r.n && k < face.n; ++k)
      if (r.IsVertexSelected(k)) out.SetPointWeight(face.vs[k].point, 255);
    if (r.IsFullySelected()) out.SetFaceFlag(r.face, 1);
  }
}
