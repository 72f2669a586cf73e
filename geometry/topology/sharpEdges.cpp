// Sharp edges from angles, selections, smoothing groups and vertex normals.
#include "geometry/topology/sharpEdges.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Containers/groupedLists.hpp"
#include "base/Containers/hashTable.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

using MeshEdges::VertexCount;

namespace
{

// Face f's vertex indices as a compact table: offsets into one array, by point or by
// normal, for the walks that start at a point or a normal.
GroupedLists Incidence(const ObjectData &level, int32_t size, int32_t FaceVertex::*field)
{
  GroupedLists faces;
  faces.Build(size, [&](auto &&visit) {
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t i = face.vs[k].*field;
        if (uint32_t(i) < uint32_t(size)) visit(i, f);
      }
    }
  });
  return faces;
}
} // namespace

namespace
{
// Numbers the distinct keys of N ints in the order they are first seen, in an open table:
// a lookup costs the same however many faces share a point.
template <size_t N>
class KeyNumbers
{
  using Key = std::array<int32_t, N>;
  std::vector<Key> _keys;
  std::vector<int32_t> _slots; // -1 or a number
  size_t _mask = 0;

  size_t Slot(const Key &key) const
  {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int32_t v : key) h = (h ^ uint32_t(v)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    size_t at = size_t(h) & _mask;
    while (_slots[at] >= 0 && _keys[size_t(_slots[at])] != key) at = (at + 1) & _mask;
    return at;
  }

public:
  explicit KeyNumbers(size_t expected)
  {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    _slots.assign(size, -1);
    _mask = size - 1;
    _keys.reserve(expected);
  }
  // The key's number, a new one when it is new; the table holds at most the expected count.
  int32_t Add(const Key &key)
  {
    size_t at = Slot(key);
    if (_slots[at] < 0)
    {
      _slots[at] = int32_t(_keys.size());
      _keys.push_back(key);
    }
    return _slots[at];
  }
  // The key's number, -1 when it was never added.
  int32_t Find(const Key &key) const { return _slots[Slot(key)]; }
  int32_t Count() const { return int32_t(_keys.size()); }
};

// Faces with the same count and the same points in the same order: they have the same
// normal and the same edges, and neighbour the same faces but for each other.
struct Shapes
{
  std::vector<int32_t> of;    // per face
  std::vector<int32_t> first; // per shape: its first face
  std::vector<int32_t> count; // per shape: its number of faces
};

// Sorts each bucket of items (items[start[k]] up to items[start[k + 1]]): most buckets hold
// a few items, and an insertion sort is the quicker there.
template <class T, class Less>
void SortBuckets(const std::vector<int32_t> &start, std::vector<T> &items, Less &&less)
{
  for (size_t k = 0; k + 1 < start.size(); ++k)
  {
    auto first = items.begin() + start[k], last = items.begin() + start[k + 1];
    if (last - first > 16)
      std::sort(first, last, less);
    else
      for (auto h = first; h != last; ++h)
        for (auto m = h; m != first && less(*m, *(m - 1)); --m) std::swap(*m, *(m - 1));
  }
}

Shapes FindShapes(const ObjectData &level)
{
  // Faces listed by their largest point (those without one in the level together; not by
  // the first, which around a pole is the pole in every face), each list sorted by shape
  // and then by face: the faces of a shape lie together, its first face in front.
  int32_t nFaces = level.NFaces(), nPoints = level.NPoints();
  auto bucket = [&](const FaceRecord &face) {
    int32_t p = -1;
    for (int32_t k = 0; k < VertexCount(face); ++k) p = std::max(p, face.vs[k].point);
    return uint32_t(p) < uint32_t(nPoints) ? p : nPoints;
  };
  GroupedLists byFirst;
  byFirst.Build(nPoints + 1, [&](auto &&visit) {
    for (int32_t f = 0; f < nFaces; ++f) visit(bucket(level.Face(f)), f);
  });
  auto compare = [&](int32_t f, int32_t g) {
    const FaceRecord &a = level.Face(f), &b = level.Face(g);
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    for (int32_t k = 0; k < VertexCount(a); ++k)
      if (a.vs[k].point != b.vs[k].point) return a.vs[k].point < b.vs[k].point ? -1 : 1;
    return 0;
  };
  SortBuckets(byFirst.start, byFirst.items, [&](int32_t f, int32_t g) {
    int32_t c = compare(f, g);
    return c != 0 ? c < 0 : f < g;
  });
  Shapes shapes;
  shapes.of.resize(size_t(nFaces));
  for (int32_t k = 0; k <= nPoints; ++k)
    for (int32_t i = byFirst.start[size_t(k)]; i < byFirst.start[size_t(k) + 1]; ++i)
    {
      int32_t f = byFirst.items[size_t(i)];
      if (i == byFirst.start[size_t(k)] || compare(byFirst.items[size_t(i) - 1], f) != 0)
        shapes.first.push_back(f), shapes.count.push_back(0);
      shapes.of[size_t(f)] = int32_t(shapes.first.size()) - 1;
      ++shapes.count.back();
    }
  return shapes;
}

// True when the face graph lists b among the neighbours of a: a face b other than a that
// runs some edge c -> d of a the other way, the vertex before its first c holding d.
bool InFaceGraph(const ObjectData &level, const FaceRecord &a, const FaceRecord &b)
{
  for (int32_t s = 0; s < a.n; ++s)
  {
    int32_t c = a.vs[s].point, d = a.vs[s + 1 < a.n ? s + 1 : 0].point;
    if (uint32_t(c) >= uint32_t(level.NPoints())) continue;
    int32_t at = 0;
    while (at < b.n && b.vs[at].point != c) ++at;
    if (at < b.n && b.vs[at > 0 ? at - 1 : b.n - 1].point == d) return true;
  }
  return false;
}

// The shapes that run each directed edge a -> b (at any slot), each shape once under an
// edge: listed by the larger of a and b (around a pole the pole is one end of every spoke),
// the edges of no point of the level together, then by b, a and shape.
class ShapeRuns
{
public:
  struct Run
  {
    int32_t a, b, shape;
  };

private:
  int32_t _nPoints;
  std::vector<int32_t> _start;
  std::vector<Run> _runs;

  static bool Less(const Run &x, const Run &y)
  {
    return x.b != y.b ? x.b < y.b : x.a != y.a ? x.a < y.a : x.shape < y.shape;
  }

public:
  ShapeRuns(const ObjectData &level, const Shapes &shapes) : _nPoints(level.NPoints())
  {
    auto each = [&](auto &&visit) {
      for (size_t s = 0; s < shapes.first.size(); ++s)
      {
        const FaceRecord &face = level.Face(shapes.first[s]);
        int32_t n = VertexCount(face);
        for (int32_t i = 0; i < n; ++i)
        {
          int32_t a = face.vs[(i + n - 1) % n].point, b = face.vs[i].point;
          bool again = false;
          for (int32_t j = 0; j < i && !again; ++j) again = face.vs[(j + n - 1) % n].point == a && face.vs[j].point == b;
          if (!again) visit(Run{a, b, int32_t(s)});
        }
      }
    };
    _start.assign(size_t(_nPoints) + 2, 0);
    each([&](const Run &run) { ++_start[size_t(Bucket(run.a, run.b)) + 1]; });
    for (size_t k = 1; k < _start.size(); ++k) _start[k] += _start[k - 1];
    _runs.resize(size_t(_start.back()));
    std::vector<int32_t> fill(_start.begin(), _start.end() - 1);
    each([&](const Run &run) { _runs[size_t(fill[size_t(Bucket(run.a, run.b))]++)] = run; });
    SortBuckets(_start, _runs, Less);
  }

  int32_t Bucket(int32_t a, int32_t b) const
  {
    int32_t p = std::max(a, b);
    return uint32_t(p) < uint32_t(_nPoints) ? p : _nPoints;
  }

  std::span<const Run> Of(int32_t a, int32_t b) const
  {
    int32_t k = Bucket(a, b);
    const Run *first = _runs.data() + _start[size_t(k)], *last = _runs.data() + _start[size_t(k) + 1];
    if (last - first > 16)
      first = std::lower_bound(first, last, Run{a, b, -1}, Less);
    else
      while (first != last && (first->b != b || first->a != a)) ++first;
    const Run *end = first;
    while (end != last && end->b == b && end->a == a) ++end;
    return std::span<const Run>(first, end);
  }

  // Calls visit (g) once for each shape g whose faces the face graph lists beside a face of
  // shape s (g may be s itself: the faces of a shape neighbour their copies).
  template <class Visit>
  void ForEachNeighbour(const ObjectData &level, const Shapes &shapes, int32_t s, std::vector<int32_t> &stamp, Visit &&visit) const
  {
    const FaceRecord &face = level.Face(shapes.first[size_t(s)]);
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t c = face.vs[k].point, d = face.vs[k + 1 < face.n ? k + 1 : 0].point;
      for (const Run &run : Of(d, c))
      {
        int32_t g = run.shape;
        if (stamp[size_t(g)] == s) continue;
        if (!InFaceGraph(level, face, level.Face(shapes.first[size_t(g)]))) continue;
        stamp[size_t(g)] = s;
        visit(g);
      }
    }
  }
};
} // namespace

void AutoSharpEdges(ObjectData &level, float angle)
{
  // An edge u -> w of a selected face F is sharp when a neighbour of F in the face graph
  // runs w -> u and meets F at more than the angle. Faces stacked on the same points
  // neighbour thousands of others over every edge, and so do copies of the same faces:
  // the faces are taken by shape, and for each edge only the shapes that run it the other
  // way are asked, so copies cost one look, not one per pair.
  float threshold = Vector3P(1 + std::cos(angle), std::sin(angle), 0).Size();
  int32_t nFaces = level.NFaces();
  const Selection &sel = *level.GetSelection();
  Shapes shapes = FindShapes(level);
  size_t nShapes = shapes.first.size();
  std::vector<uint8_t> wanted(nShapes, 0);
  for (int32_t f = 0; f < nFaces; ++f)
    if (sel.FaceSelected(f)) wanted[size_t(shapes.of[size_t(f)])] = 1;
  std::vector<Vector3P> normals(nShapes);
  for (size_t s = 0; s < nShapes; ++s) FaceT(&level, shapes.first[s]).CalculateNormal(normals[s]);
  ShapeRuns runs(level, shapes);

  std::vector<uint8_t> given(nShapes, 0);
  for (size_t s = 0; s < nShapes; ++s)
  {
    if (!wanted[s]) continue;
    const FaceRecord &face = level.Face(shapes.first[s]);
    int32_t n = VertexCount(face);
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t u = face.vs[(k + n - 1) % n].point, w = face.vs[k].point;
      for (const ShapeRuns::Run &run : runs.Of(w, u))
      {
        size_t g = size_t(run.shape);
        // A face is not its own neighbour; a copy of it is.
        if (g == s && shapes.count[s] < 2) continue;
        if ((normals[s] + normals[g]).Size() >= threshold) continue;
        if (!InFaceGraph(level, face, level.Face(shapes.first[g]))) continue;
        given[s] |= uint8_t(1u << k);
        break;
      }
    }
  }
  std::vector<SharpEdge> edges;
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    uint8_t bits = given[size_t(shapes.of[size_t(f)])];
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t k = 0; k < n; ++k)
      if (bits & (1u << k)) edges.push_back(SharpEdge{face.vs[(k + n - 1) % n].point, face.vs[k].point});
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void MakeSharpEdges(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  std::vector<SharpEdge> edges;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
      if (sel.PointSelected(a) && sel.PointSelected(b)) edges.push_back(SharpEdge{a, b});
    }
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
  level.RecalcNormals();
}

bool GetSmoothGroups(ObjectData &level, AutoArray<uint32_t> &groups)
{
  // A group grows in passes: the faces admitted last spread level 1 to their points and
  // mark their normals, the faces admitted the pass before raise their points to level
  // 2; a face joins when it shares a marked normal, touches no point of level 2 and
  // crosses no sharp edge between two points of level 1. A pass can change only the
  // faces around the points and normals that the spread just changed, so each pass
  // looks at those alone, and each group clears only what it touched.
  //
  // Many faces may share a point (a fan around a pole, faces stacked on the same
  // points): a group must not look at every face around each of its points, or a level
  // of many small groups on few points costs the square of its faces. Only a face with a
  // marked normal can join, so a changed point is answered by the faces listed under it
  // when one of their normals was marked; and the groups already given around a point
  // are kept as one mask per point.
  int32_t nFaces = level.NFaces();
  ProgressBar<int> progress(nFaces);
  level.RecalcNormals();
  int32_t nPoints = level.NPoints(), nNormals = level.NNormals();
  // The sharp edges as the edge table of them would list them (only where the first point
  // is in the level), in a set whose test does not search all the spokes of a pole.
  PairSet sharp;
  for (int32_t i = 0; i < level.NSharpEdges(); ++i)
  {
    const SharpEdge &edge = level.GetSharpEdge(i);
    if (uint32_t(edge.a) < uint32_t(nPoints)) sharp.Add(edge.a, edge.b);
  }
  sharp.Seal();
  GroupedLists byPoint = Incidence(level, nPoints, &FaceVertex::point),
               byNormal = Incidence(level, nNormals, &FaceVertex::normal);

  groups.Resize(nFaces);
  for (int32_t f = 0; f < nFaces; ++f) groups[f] = 0;
  std::vector<uint8_t> pointLevel(size_t(nPoints), 0), normalMark(size_t(nNormals), 0), state(size_t(nFaces), 0);
  std::vector<int32_t> seen(size_t(nFaces), -1);
  std::vector<int32_t> touchedPoints, touchedNormals, members, newest, older, changedPoints, changedNormals, admitted;
  // The bits of the faces around each point; the faces with a marked normal around each
  // point (for this group), and the points that have such a list.
  std::vector<uint32_t> bitsAround(size_t(nPoints), 0);
  std::vector<std::vector<int32_t>> markedAround(static_cast<size_t>(nPoints));
  std::vector<int32_t> listedPoints;
  // Points where a member already had bits of an earlier group: there the mask would
  // count the member's own bits, so the faces are looked at one by one.
  std::vector<uint8_t> scanPoint(size_t(nPoints), 0);
  std::vector<int32_t> scanPoints;
  int32_t pass = 0, shown = 0;
  auto levelOf = [&](int32_t p) { return uint32_t(p) < uint32_t(nPoints) ? pointLevel[p] : 0; };

  for (int32_t first = 0;; ++first)
  {
    while (first < nFaces && groups[first] != 0) ++first;
    if (first >= nFaces) return true;
    progress.AdvanceNext(first - shown);
    shown = first;
    state[first] = 1;
    members.assign(1, first);
    newest.assign(1, first);
    older.clear();
    for (;;)
    {
      changedPoints.clear(), changedNormals.clear();
      auto spread = [&](int32_t j) {
        const FaceRecord &face = level.Face(j);
        for (int32_t k = 0; k < VertexCount(face); ++k)
        {
          int32_t p = face.vs[k].point, m = face.vs[k].normal;
          if (uint32_t(p) < uint32_t(nPoints) && pointLevel[p] < state[j])
          {
            if (pointLevel[p] == 0) touchedPoints.push_back(p);
            pointLevel[p] = state[j];
            changedPoints.push_back(p);
          }
          if (uint32_t(m) < uint32_t(nNormals) && !normalMark[m])
          {
            normalMark[m] = 1;
            touchedNormals.push_back(m);
            changedNormals.push_back(m);
          }
        }
        ++state[j];
      };
      for (int32_t j : newest) spread(j);
      for (int32_t j : older) spread(j);
      older.swap(newest);

      ++pass;
      admitted.clear();
      auto consider = [&](int32_t j) {
        if (state[j] != 0 || seen[j] == pass) return;
        seen[j] = pass;
        const FaceRecord &face = level.Face(j);
        int32_t n = VertexCount(face);
        bool marked = false;
        int32_t highest = 0;
        for (int32_t k = 0; k < n; ++k)
        {
          int32_t m = face.vs[k].normal;
          marked |= uint32_t(m) < uint32_t(nNormals) && normalMark[m];
          highest = std::max<int32_t>(highest, levelOf(face.vs[k].point));
        }
        if (!marked || highest != 1) return;
        for (int32_t k = 0; k < n; ++k)
        {
          int32_t a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
          if (levelOf(a) == 1 && levelOf(b) == 1 && sharp.Has(a, b)) return;
        }
        admitted.push_back(j);
      };
      for (int32_t m : changedNormals)
        for (int32_t k = byNormal.start[m]; k < byNormal.start[m + 1]; ++k)
        {
          int32_t j = byNormal.items[k];
          if (state[j] != 0) continue;
          const FaceRecord &face = level.Face(j);
          for (int32_t c = 0; c < VertexCount(face); ++c)
          {
            int32_t p = face.vs[c].point;
            if (uint32_t(p) >= uint32_t(nPoints)) continue;
            if (markedAround[p].empty()) listedPoints.push_back(p);
            markedAround[p].push_back(j);
          }
        }
      for (int32_t p : changedPoints)
        for (int32_t j : markedAround[p]) consider(j);
      for (int32_t m : changedNormals)
        for (int32_t k = byNormal.start[m]; k < byNormal.start[m + 1]; ++k) consider(byNormal.items[k]);
      if (admitted.empty()) break;
      for (int32_t j : admitted) state[j] = 1;
      members.insert(members.end(), admitted.begin(), admitted.end());
      newest = admitted;
    }

    for (int32_t f : members)
    {
      if (groups[f] == 0) continue;
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(nPoints) && !scanPoint[p]) scanPoint[p] = 1, scanPoints.push_back(p);
      }
    }
    uint32_t taken = 0;
    for (int32_t p : touchedPoints)
    {
      if (!scanPoint[p])
      {
        taken |= bitsAround[p];
        continue;
      }
      for (int32_t k = byPoint.start[p]; k < byPoint.start[p + 1]; ++k)
      {
        int32_t f = byPoint.items[k];
        if (state[f] == 0) taken |= groups[f];
      }
    }
    uint32_t bit = 31;
    for (uint32_t b = 0; b < 32; ++b)
      if (!(taken & (1u << b)))
      {
        bit = b;
        break;
      }
    for (int32_t f : members)
    {
      groups[f] |= 1u << bit;
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(nPoints)) bitsAround[p] |= 1u << bit;
      }
    }

    for (int32_t p : touchedPoints) pointLevel[p] = 0;
    for (int32_t m : touchedNormals) normalMark[m] = 0;
    for (int32_t f : members) state[f] = 0;
    for (int32_t p : listedPoints) markedAround[p].clear();
    for (int32_t p : scanPoints) scanPoint[p] = 0;
    touchedPoints.clear(), touchedNormals.clear(), listedPoints.clear(), scanPoints.clear();
  }
}

// The importers' conversions take the faces by shape, like Sharp Edges from an angle, and
// the faces of a shape by what the conversion reads of them (the mask, the normals): a
// pair of neighbouring shapes is asked once for all the pairs of their faces.

void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &groups)
{
  // A pair of neighbours i < j whose masks share no bit makes the first edge of i that j
  // runs the other way sharp. Faces of one shape and one mask form a class; two classes
  // hold such a pair when their masks share no bit and the first face of one comes before
  // the last face of the other.
  int32_t nFaces = level.NFaces();
  Shapes shapes = FindShapes(level);
  size_t nShapes = shapes.first.size();
  auto mask = [&](int32_t f) { return f < groups.Size() ? groups[f] : 0u; };
  struct Class
  {
    uint32_t mask;
    int32_t first, last;
  };
  KeyNumbers<2> numbers(static_cast<size_t>(nFaces));
  std::vector<Class> classes;
  std::vector<int32_t> shapeOfClass;
  for (int32_t f = 0; f < nFaces; ++f)
  {
    int32_t c = numbers.Add({shapes.of[size_t(f)], int32_t(mask(f))});
    if (c == int32_t(classes.size())) classes.push_back(Class{mask(f), f, f}), shapeOfClass.push_back(shapes.of[size_t(f)]);
    classes[size_t(c)].last = f;
  }
  GroupedLists classesOf;
  classesOf.Build(int32_t(nShapes), [&](auto &&visit) {
    for (size_t c = 0; c < classes.size(); ++c) visit(shapeOfClass[c], int32_t(c));
  });
  ShapeRuns runs(level, shapes);
  std::vector<int32_t> stamp(nShapes, -1);
  std::vector<SharpEdge> edges;
  for (int32_t s = 0; s < int32_t(nShapes); ++s)
    runs.ForEachNeighbour(level, shapes, s, stamp, [&](int32_t g) {
      bool found = false;
      for (int32_t i = classesOf.start[size_t(s)]; i < classesOf.start[size_t(s) + 1] && !found; ++i)
        for (int32_t j = classesOf.start[size_t(g)]; j < classesOf.start[size_t(g) + 1] && !found; ++j)
        {
          const Class &a = classes[size_t(classesOf.items[size_t(i)])], &b = classes[size_t(classesOf.items[size_t(j)])];
          found = (a.mask & b.mask) == 0 && a.first < b.last;
        }
      int32_t p, q;
      if (found && FaceT(&level, shapes.first[size_t(s)]).FindSharedEdge(FaceT(&level, shapes.first[size_t(g)]), p, q))
        edges.push_back(SharpEdge{p, q});
    });
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void SharpEdgesFromNormals(ObjectData &level)
{
  level.RemoveAllSharpEdges();
  int32_t nFaces = level.NFaces(), nNormals = level.NNormals();
  Shapes shapes = FindShapes(level);
  size_t nShapes = shapes.first.size();
  // Faces of one shape whose vertices read the same normals (the same bits, or none that
  // can be read) form a class.
  KeyNumbers<17> numbers(static_cast<size_t>(nFaces));
  std::vector<int32_t> firstOfClass, countOfClass, shapeOfClass;
  for (int32_t f = 0; f < nFaces; ++f)
  {
    const FaceRecord &face = level.Face(f);
    std::array<int32_t, 17> key{};
    key[0] = shapes.of[size_t(f)];
    for (int32_t k = 0; k < VertexCount(face); ++k)
    {
      int32_t m = face.vs[k].normal;
      if (uint32_t(m) >= uint32_t(nNormals)) continue;
      const Vector3P &v = level.Normal(m);
      float xyz[3] = {v.x, v.y, v.z};
      key[size_t(k) * 4 + 1] = 1;
      std::memcpy(&key[size_t(k) * 4 + 2], xyz, sizeof xyz);
    }
    int32_t c = numbers.Add(key);
    if (c == int32_t(firstOfClass.size())) firstOfClass.push_back(f), countOfClass.push_back(0), shapeOfClass.push_back(key[0]);
    ++countOfClass[size_t(c)];
  }
  GroupedLists classesOf;
  classesOf.Build(int32_t(nShapes), [&](auto &&visit) {
    for (size_t c = 0; c < firstOfClass.size(); ++c) visit(shapeOfClass[c], int32_t(c));
  });
  // Normals that cannot be read differ from everything.
  auto differ = [&](int32_t m, int32_t n) {
    if (uint32_t(m) >= uint32_t(nNormals) || uint32_t(n) >= uint32_t(nNormals)) return true;
    return (level.Normal(m) - level.Normal(n)).SquareSize() > 0.01f;
  };
  ShapeRuns runs(level, shapes);
  std::vector<int32_t> stamp(nShapes, -1);
  std::vector<SharpEdge> edges;
  for (int32_t s = 0; s < int32_t(nShapes); ++s)
  {
    FaceT face(&level, shapes.first[size_t(s)]);
    runs.ForEachNeighbour(level, shapes, s, stamp, [&](int32_t g) {
      int32_t iF, jF, iG, jG;
      if (!face.FindSharedEdgeVertices(FaceT(&level, shapes.first[size_t(g)]), iF, jF, iG, jG)) return;
      for (int32_t i = classesOf.start[size_t(s)]; i < classesOf.start[size_t(s) + 1]; ++i)
        for (int32_t j = classesOf.start[size_t(g)]; j < classesOf.start[size_t(g) + 1]; ++j)
        {
          int32_t a = classesOf.items[size_t(i)], b = classesOf.items[size_t(j)];
          // A face is not its own neighbour; a copy of it is.
          if (a == b && countOfClass[size_t(a)] < 2) continue;
          FaceT one(&level, firstOfClass[size_t(a)]), other(&level, firstOfClass[size_t(b)]);
          if (differ(one.GetNormal(iF), other.GetNormal(iG)) || differ(one.GetNormal(jF), other.GetNormal(jG)))
          {
            edges.push_back(SharpEdge{face.GetPoint(iF), face.GetPoint(jF)});
            return;
          }
        }
    });
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void SelectedFacesSmoothingToSharpEdges(std::span<const uint32_t> masks, ObjectData &level)
{
  // One entry per edge: its two point indices, smaller first (the key), and the AND of
  // the masks of the selected faces that use it.
  struct EdgeMask
  {
    int32_t a, b;
    uint32_t mask;
  };
  static_assert(sizeof(EdgeMask) == 12);
  HashTable table;
  if (HashTableInit(&table, 10001, int32_t(sizeof(EdgeMask)), 0, 8, 0) != 0) return;
  const Selection &sel = *level.GetSelection();
  size_t next = 0;
  // A mask array shorter than the selection ends the walk: faces without a mask of their
  // own take none, rather than one read past the array.
  for (int32_t f = 0; f < level.NFaces() && next < masks.size(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    uint32_t m = masks[next++];
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t j = 1; j <= n; ++j)
    {
      int32_t a = face.vs[j - 1].point, b = face.vs[j % n].point;
      EdgeMask entry{std::min(a, b), std::max(a, b), m};
      if (auto *stored = static_cast<EdgeMask *>(HashTableFind(&table, &entry)))
        stored->mask &= m;
      else
        HashTableInsert(&table, &entry);
    }
  }
  std::vector<SharpEdge> edges;
  for (void *r = HashTableNext(&table, nullptr); r; r = HashTableNext(&table, r))
  {
    const EdgeMask &entry = *static_cast<const EdgeMask *>(r);
    if (entry.mask == 0) edges.push_back(SharpEdge{entry.a, entry.b});
  }
  HashTableDestroy(&table);
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}
