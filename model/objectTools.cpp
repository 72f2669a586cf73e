#include "base/BTree/bTree.hpp"
#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"
#include "model/pointJoins.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <emmintrin.h>
#include <memory>
#include <optional>
#include <vector>

// Joining near points.

namespace
{
struct WeldCell
{
  uint32_t flags = 0;
  int64_t x = 0, y = 0, z = 0;
  int32_t point = -1;
  int32_t partner = -1;
  float partnerDistance = FLT_MAX;

  bool operator<(const WeldCell &o) const
  {
    if (flags != o.flags) return flags < o.flags;
    if (x != o.x) return x < o.x;
    if (y != o.y) return y < o.y;
    return z < o.z;
  }
};

// Cell coordinates are kept in a range where the neighbour offsets cannot overflow.
int64_t CellCoordinate(float value, double cellSize)
{
  double cell = std::floor(double(value) / cellSize);
  constexpr double Limit = 4.0e18;
  if (cell > Limit) return int64_t(Limit);
  if (cell < -Limit) return -int64_t(Limit);
  return int64_t(cell);
}

constexpr int8_t NeighbourOffsets[27][3] = {
  {0, 0, 0},   {0, 1, 0},   {0, -1, 0},  {1, 0, 0},   {-1, 0, 0},  {0, 0, 1},   {0, 0, -1},
  {0, 1, 1},   {0, -1, 1},  {1, 0, 1},   {-1, 0, 1},  {0, 1, -1},  {0, -1, -1}, {1, 0, -1},
  {-1, 0, -1}, {-1, 1, 0},  {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 1},  {1, 1, 1},
  {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, -1},
};

Vector3P WeightedMean(const Vector3P &q, float wq, const Vector3P &r, float wr, float divisor)
{
  return Vector3P((wq * q.x + wr * r.x) / divisor, (wq * q.y + wr * r.y) / divisor, (wq * q.z + wr * r.z) / divisor);
}
} // namespace

double PointJoins::JoinDistanceInBox(double distance, const Vector3P &min, const Vector3P &max)
{
  double dx = double(max.x) - min.x, dy = double(max.y) - min.y, dz = double(max.z) - min.z;
  double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  // When every point lies in one place the box says nothing about the distance.
  return diagonal > 0 && std::isfinite(diagonal) ? std::min(distance, 1.5 * diagonal) : distance;
}

void PointJoins::Prepare(ObjectData &level)
{
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    if (NamedSelection *named = level.GetNamedSel(i)) named->ValidatePoints();
  level.GetLocked()->ValidatePoints();
  level.GetHidden()->ValidatePoints();
  for (int32_t k = 0; k < level.NAnimations(); ++k) level.GetAnimation(k)->Validate();
}

int32_t PointJoins::JoinNearPoints(ObjectData &level, const int32_t *points, int32_t count, double d, int32_t *map)
{
  ProgressBar<int> progress(count);
  double d2 = d * d;
  PointAttrib<float> &mass = level.Mass();
  Selection &locked = *level.GetLocked(), &hidden = *level.GetHidden();
  auto join = [&](int32_t q, int32_t r) {
    float wq = 1, wr = 1, divisor = 2;
    if (q < mass.Size() && r < mass.Size())
    {
      float mr = mass[r], mq = mass[q], sum = mr + mq;
      mass[r] = sum;
      if (sum > 0) wq = mq, wr = mr, divisor = sum;
    }
    level.Point(r).SetPosition(WeightedMean(level.Point(q), wq, level.Point(r), wr, divisor));
    for (int32_t k = 0; k < level.NAnimations(); ++k)
    {
      AnimationPhase &phase = *level.GetAnimation(k);
      phase[r] = WeightedMean(phase[q], wq, phase[r], wr, divisor);
    }
    for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    {
      NamedSelection *named = level.GetNamedSel(i);
      if (!named) continue;
      int32_t mean = (int32_t(named->PointWeight(r)) + named->PointWeight(q) + 1) / 2;
      named->SetWeightRaw(r, uint8_t(std::clamp(mean, 0, 255)));
    }
    if (locked.PointSelected(q)) locked.SetWeightRaw(r, 255);
    if (!hidden.PointSelected(q)) hidden.SetWeightRaw(r, 0);
    map[q] = r;
  };

  int32_t total = 0;
  // The subdivisions a pass has run at since the last join: with nothing joined the level
  // is as it was, so a pass at one of them again would only repeat itself.
  std::vector<bool> runWithoutJoin;
  for (int32_t s = 1;;)
  {
    double cellSize = d / s;
    BTree<WeldCell> tree;
    BTreeIterator<WeldCell> column(tree);
    int32_t inPass = 0, joined = 0, finite = 0;
    for (int32_t j = 0; j < count; ++j)
    {
      int32_t i = points[j];
      if (map[i] != i) continue;
      ++inPass;
      const PointRecord &point = level.Point(i);
      // No distance to a point off the finite space is below d: it would only take a
      // cell that a real point needs.
      if (!point.IsFinite()) continue;
      ++finite;
      WeldCell key;
      key.flags = point.flags;
      key.x = CellCoordinate(point.x, cellSize);
      key.y = CellCoordinate(point.y, cellSize);
      key.z = CellCoordinate(point.z, cellSize);
      // The three cells along z of each of the nine columns around the point lie next
      // to each other in key order: one seek per column finds them.
      WeldCell *around[3][3][3] = {};
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
        {
          WeldCell probe = key;
          probe.x += dx, probe.y += dy, probe.z -= 1;
          column.Seek(probe);
          while (WeldCell *cell = column.Next())
          {
            if (cell->flags != key.flags || cell->x != probe.x || cell->y != probe.y || cell->z > key.z + 1) break;
            around[dx + 1][dy + 1][cell->z - key.z + 1] = cell;
          }
        }
      WeldCell *best = nullptr;
      float bestDistance = FLT_MAX;
      for (const auto &offset : NeighbourOffsets)
      {
        WeldCell *cell = around[offset[0] + 1][offset[1] + 1][offset[2] + 1];
        if (!cell) continue;
        float e = (level.Point(cell->point) - point).SquareSize();
        if (e < d2 && e < cell->partnerDistance && e < bestDistance) best = cell, bestDistance = e;
      }
      if (best)
      {
        best->partner = i;
        best->partnerDistance = bestDistance;
      }
      else if (!around[1][1][1])
      {
        key.point = i;
        tree.Insert(key);
      }
    }
    BTreeIterator<WeldCell> walk(tree);
    while (WeldCell *cell = walk.Next())
    {
      if (cell->partner < 0) continue;
      progress.AdvanceNext(1);
      join(cell->partner, cell->point);
      ++joined;
    }
    total += joined;
    // Fewer cells than an eighth of the points: finer cells, also after a pass that joined
    // nothing: points hidden behind a far point of their cell meet only in finer cells.
    // Where every finite point has a cell of its own, finer cells part nothing more; only
    // points that are not numbers, which take no cell, keep the count short, and asking
    // for finer cells again and again would never end.
    bool finer = int64_t(tree.Size()) * 8 < inPass;
    if (joined == 0 && int64_t(tree.Size()) == finite) finer = false;
    const int32_t ran = s;
    if (finer)
      ++s;
    else if (s > 1)
      --s;
    if (joined > 0)
    {
      runWithoutJoin.clear();
      continue;
    }
    if (s <= 1) break;
    if (size_t(ran) >= runWithoutJoin.size()) runWithoutJoin.resize(size_t(ran) + 1, false);
    runWithoutJoin[size_t(ran)] = true;
    // Back at a subdivision that joined nothing: the passes would go round for ever.
    if (size_t(s) < runWithoutJoin.size() && runWithoutJoin[size_t(s)]) break;
  }
  return total;
}

void PointJoins::RemoveJoinedPoints(ObjectData &level, int32_t *map)
{
  int32_t n = level.NPoints();
  Selection joinedAway(&level);
  for (int32_t i = 0; i < n; ++i)
  {
    int32_t r = map[i];
    while (map[r] != r) r = map[r];
    map[i] = r;
    if (r != i) joinedAway.SetWeightRaw(i, 255);
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t k = 0; k < face.N(); ++k) face.SetPoint(k, map[face.GetPoint(k)]);
    if (!face.RemoveRepeatedPoints()) joinedAway.SetFaceFlagRaw(f, 1);
  }
  // Joined ends may meet or swap order: the edges are put back in order, and an edge
  // whose ends became one point is dropped.
  std::vector<SharpEdge> edges;
  edges.reserve(size_t(level.NSharpEdges()));
  for (int32_t i = 0; i < level.NSharpEdges(); ++i)
  {
    int32_t a = map[level.GetSharpEdge(i).a], b = map[level.GetSharpEdge(i).b];
    if (a != b) edges.push_back(SharpEdge{std::min(a, b), std::max(a, b)});
  }
  level.RemoveAllSharpEdges();
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
  level.SelectionDelete(&joinedAway);
}

bool ObjectData::MergePoints(bool selectedOnly, const Selection *sel, double distance)
{
  if (!sel) sel = &_selected;
  int32_t n = NPoints();
  AutoArray<int32_t> map;
  map.Resize(n);
  for (int32_t i = 0; i < n; ++i) map[i] = i;

  Vector3P min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const PointRecord &point : _points) point.CheckMinMax(min, max);
  double d = PointJoins::JoinDistanceInBox(distance, min, max);
  AutoArray<int32_t> takingPart;
  for (int32_t i = 0; i < n; ++i)
    if (!selectedOnly || sel->PointSelected(i)) takingPart.Add(i);

  PointJoins::Prepare(*this);
  if (n > 1 && d > 0 && std::isfinite(d)) PointJoins::JoinNearPoints(*this, takingPart.Data(), takingPart.Size(), d, map.Data());
  PointJoins::RemoveJoinedPoints(*this, map.Data());
  return true;
}

// Splitting and joining faces.

bool ObjectData::DetachSelectedFaces()
{
  int32_t n0 = NPoints(), n = n0;
  _selected.Validate();
  AutoArray<int32_t> map;
  map.Resize(n0);
  for (int32_t i = 0; i < n0; ++i) map[i] = i;
  for (int32_t f = 0; f < NFaces(); ++f)
  {
    if (_selected.FaceSelected(f)) continue;
    const FaceRecord &face = _faces[f];
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t p = face.vs[k].point;
      if (_selected.PointSelected(p) && map[p] == p) map[p] = n++;
    }
  }
  if (n == n0) return false;
  ReservePoints(n - n0);
  for (int32_t i = 0; i < n0; ++i)
  {
    int32_t to = map[i];
    if (to == i) continue;
    _points[to] = _points[i];
    for (auto &phase : _phases) (*phase)[to] = (*phase)[i];
    _selected.SetWeightRaw(i, 0);
    _selected.SetWeightRaw(to, 255);
    for (auto &named : _namedSel)
      if (named) named->SetWeightRaw(to, named->PointWeight(i));
  }
  for (int32_t f = 0; f < NFaces(); ++f)
  {
    if (!_selected.FaceSelected(f)) continue;
    FaceRecord &face = _faces[f];
    for (int32_t k = 0; k < face.n; ++k) face.vs[k].point = map[face.vs[k].point];
  }
  return true;
}

void ObjectData::Triangulate(bool all)
{
  int32_t count = NFaces();
  for (int32_t i = 0; i < count; ++i)
  {
    if (!all && !_selected.FaceSelected(i)) continue;
    if (_faces[i].n <= 3) continue;
    int32_t added = NewFace();
    FaceT source(this, i), face(this, added);
    source.CopyFaceToIndex(added);
    face.CopyVertex(1, 2);
    face.CopyVertex(2, 3);
    face.SetN(3);
    source.SetN(3);
    _dirty = true;
    if (_selected.FaceSelected(i)) _selected.SetFaceFlagRaw(added, 1);
    for (auto &named : _namedSel)
      if (named && named->FaceSelected(i)) named->SetFaceFlagRaw(added, 1);
  }
}

namespace
{
// The selected triangles that hold each point, in face order, one list per point laid end
// to end: a face's points change only when it becomes a quad, which is never a candidate
// again, so the lists are built once. Each entry carries the triangle's points, so that
// a pair sharing fewer than two is passed over without reading the face; a turn only
// reorders them. The faces are asked for from the highest down, so each list's end only
// moves down: the faces at or above the asking face are cut off as it passes them. A
// point outside the level holds no listed face.
class TrianglesByPoint
{
public:
  struct Entry
  {
    int32_t face;
    int32_t points[3];
  };
  using Range = std::pair<const Entry *, const Entry *>;

private:
  std::vector<int32_t> _start, _end;
  // Every slot is written before any is read: no zeros first.
  std::unique_ptr<Entry[]> _items;

public:
  TrianglesByPoint(const ObjectData &level, const Selection &selected)
  {
    int32_t points = level.NPoints(), faces = level.NFaces();
    // Each selected triangle once, with the list each corner puts it in: its point's, or
    // one more list past the points' (never read) for a point outside the level and for
    // a point the face holds at an earlier corner, which is listed once.
    std::vector<Entry> triangles;
    std::vector<std::array<int32_t, 3>> lists;
    triangles.reserve(size_t(faces));
    lists.reserve(size_t(faces));
    _start.assign(size_t(points) + 2, 0);
    for (int32_t f = 0; f < faces; ++f)
    {
      const FaceRecord &face = level.Face(f);
      if (face.n != 3 || !selected.FaceSelected(f)) continue;
      int32_t p0 = face.vs[0].point, p1 = face.vs[1].point, p2 = face.vs[2].point;
      auto inside = [&](int32_t p) { return uint32_t(p) < uint32_t(points); };
      std::array<int32_t, 3> list{inside(p0) ? p0 : points, inside(p1) && p1 != p0 ? p1 : points,
                                  inside(p2) && p2 != p0 && p2 != p1 ? p2 : points};
      for (int32_t k : list) ++_start[size_t(k) + 1];
      triangles.push_back(Entry{f, {p0, p1, p2}});
      lists.push_back(list);
    }
    for (size_t k = 0; k <= size_t(points); ++k) _start[k + 1] += _start[k];
    _items.reset(new Entry[size_t(_start[size_t(points) + 1])]);
    _end.assign(_start.begin(), _start.end() - 1);
    for (size_t t = 0; t < triangles.size(); ++t)
      for (int32_t k : lists[t]) _items[size_t(_end[size_t(k)]++)] = triangles[t];
    _end.resize(size_t(points));
  }
  // The faces below `below` that hold the point, lowest first; `below` never grows
  // between calls.
  Range Below(int32_t point, int32_t below)
  {
    if (point < 0 || size_t(point) >= _end.size()) return {nullptr, nullptr};
    int32_t first = _start[size_t(point)], end = _end[size_t(point)];
    while (end > first && _items[size_t(end - 1)].face >= below) --end;
    _end[size_t(point)] = end;
    return {_items.get() + first, _items.get() + end};
  }
};

// Which of a face's three vertices have points a listed triangle holds, bit k for vertex
// k: the face's points are in lanes 0 to 2 of `points`, the entry's are compared with
// each lane at once. The bits follow the face's vertex order as loaded; the entry's
// order does not matter, so a turn of the listed triangle changes nothing here.
inline uint32_t HeldVertices(__m128i points, const TrianglesByPoint::Entry &entry)
{
  static_assert(sizeof(TrianglesByPoint::Entry) == 16, "an entry is loaded whole");
  __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&entry));
  __m128i held = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(points, _mm_shuffle_epi32(e, _MM_SHUFFLE(1, 1, 1, 1))),
                                           _mm_cmpeq_epi32(points, _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 2, 2, 2)))),
                              _mm_cmpeq_epi32(points, _mm_shuffle_epi32(e, _MM_SHUFFLE(3, 3, 3, 3))));
  return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(held))) & 7;
}
// Two or three vertices held (masks 3, 5, 6 and 7); fewer, and a pair stops before
// anything changes.
inline bool SharesTwo(uint32_t held) { return (0xE8 >> held) & 1; }

// One pair tried through face accessors: the general form, for levels whose UV sets a
// detached face cannot hold one to a slot. True when face a joined face b.
bool JoinThroughFaces(ObjectData &level, int32_t a, int32_t b)
{
  FaceT fa(&level, a), fb(&level, b);
  if (fb.N() != 3) return false;
  int32_t shared[2], found = 0;
  for (int32_t k = 0; k < 3 && found < 2; ++k)
    if (fb.ContainsPoint(fa.GetPoint(k))) shared[found++] = k;
  if (found < 2) return false;
  Vector3P na, nb;
  fa.CalculateNormal(na);
  fb.CalculateNormal(nb);
  if (na.Dot(nb) < 0.999f) return false;
  bool match = true;
  for (int32_t s = 0; s < 2 && match; ++s)
  {
    int32_t ka = shared[s], kb = fb.FindPoint(fa.GetPoint(ka));
    UVPair ua = fa.GetUV(ka), ub = fb.GetUV(kb);
    match = fa.GetNormal(ka) == fb.GetNormal(kb) && std::fabs(ua.u - ub.u) <= 0.001f &&
            std::fabs(ua.v - ub.v) <= 0.001f;
  }
  if (!match) return false;
  int32_t s0 = fa.GetPoint(shared[0]), s1 = fa.GetPoint(shared[1]);
  while (fa.GetPoint(0) != s0) fa.RotateTriangleLeft();
  while (fb.GetPoint(0) != s0) fb.RotateTriangleLeft();
  int32_t s1InA = fa.FindPoint(s1);
  if (s1InA == fb.FindPoint(s1)) return false;
  int32_t y = fb.GetPoint(1) == s1 ? 2 : 1;
  FaceT quad(fa);
  quad.SetN(4);
  if (s1InA == 1)
  {
    // (S0, S1, X) becomes (S0, Y, S1, X).
    quad.CopyVertex(3, 2);
    quad.CopyVertex(2, 1);
    fb.CopyVertexTo(quad, 1, y);
  }
  else
  {
    // (S0, X, S1) becomes (S0, X, S1, Y).
    fb.CopyVertexTo(quad, 3, y);
  }
  if (!quad.IsPlanar()) return false;
  quad.CopyFaceTo(fb);
  return true;
}

// Vectors of the four lanes x, y, z and 0, for the normals below: each lane does the
// same single-precision operations, in the same order, as Vector3P does on that
// component, so every sum and every test gives the value FaceT's normals give.
namespace Lanes
{
inline __m128 Load(const PointRecord &p)
{
  // The fourth float of a point record is its flags: cleared, so that it never computes.
  const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  return _mm_and_ps(_mm_loadu_ps(&p.x), xyz);
}
// Vector3P::CrossProduct: x = a.y b.z - b.y a.z, y = b.x a.z - a.x b.z, z = b.y a.x - a.y b.x.
inline __m128 Cross(__m128 a, __m128 b)
{
  __m128 aYzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)), bZxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
  __m128 aZxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)), bYzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  return _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(aZxy, bYzx));
}
// Vector3P::SquareSize: x x + y y, then + z z.
inline float SquareSize(__m128 v)
{
  __m128 square = _mm_mul_ps(v, v);
  float xy = _mm_cvtss_f32(square) + _mm_cvtss_f32(_mm_shuffle_ps(square, square, _MM_SHUFFLE(1, 1, 1, 1)));
  return xy + _mm_cvtss_f32(_mm_shuffle_ps(square, square, _MM_SHUFFLE(2, 2, 2, 2)));
}
// Vector3P::Normalized, which Normalize stores.
inline __m128 Normalized(__m128 v)
{
  float squareSize = SquareSize(v);
  if (squareSize <= MinSquareSizeP) return v;
  return _mm_mul_ps(v, _mm_set1_ps(InvSqrt(squareSize)));
}
// The corner terms of FaceT's raw normal: corner j is (c - p) x (q - p) for the vertices
// before, at and after it.
template <int32_t N>
inline void Corners(const __m128 (&at)[N], __m128 (&corner)[N])
{
  for (int32_t j = 0; j < N; ++j)
  {
    __m128 p = at[(j + N - 1) % N];
    corner[j] = Cross(_mm_sub_ps(at[j], p), _mm_sub_ps(at[(j + 1) % N], p));
  }
}
// Their sum from zero, corner by corner.
template <int32_t N>
inline __m128 Sum(const __m128 (&corner)[N])
{
  __m128 sum = _mm_setzero_ps();
  for (int32_t j = 0; j < N; ++j) sum = _mm_add_ps(sum, corner[j]);
  return sum;
}
} // namespace Lanes

// The same pairs tried on the level's records directly, for levels whose UV sets have
// distinct ids of 0 or more, at most as many as a detached face has slots: then the
// detached quad above holds each set in a slot of its own and writes every one of them
// back, and a turn swaps each set's pairs in place, so the records and sets can be
// changed as those would be without building a face. A triangle's unit normal is kept
// until the triangle turns; the sums run in the accessor's order, so every value is the
// one it computes.
class DirectJoin
{
  ObjectData &_level;
  const UVSet *_active;
  std::vector<UVSet *> _sets;
  std::vector<Vector3P> _normal;
  std::vector<uint8_t> _normalKnown;

  const PointRecord &At(const FaceRecord &face, int32_t k) const { return _level.Point(face.vs[k].point); }

  const Vector3P &Normal(int32_t f)
  {
    if (!_normalKnown[size_t(f)])
    {
      const FaceRecord &face = _level.Face(f);
      __m128 at[3], corner[3];
      for (int32_t k = 0; k < 3; ++k) at[k] = Lanes::Load(At(face, k));
      Lanes::Corners(at, corner);
      alignas(16) float sum[4];
      _mm_store_ps(sum, Lanes::Normalized(Lanes::Sum(corner)));
      _normal[size_t(f)] = Vector3P(sum[0], sum[1], sum[2]);
      _normalKnown[size_t(f)] = 1;
    }
    return _normal[size_t(f)];
  }

  UVPair ActiveUV(int32_t k, int32_t f) const { return _active ? _active->GetUV(k, f) : UVPair{0, 0}; }

  // The first vertex that holds the point, -1 when none does.
  static int32_t Find(const FaceRecord &face, int32_t point)
  {
    return face.vs[0].point == point ? 0 : face.vs[1].point == point ? 1 : face.vs[2].point == point ? 2 : -1;
  }

  // A write to a slot past a set's end validates the set first, as UVSet::SetUV does:
  // done once before writing the face's slots up to `last` in place.
  static AutoArray<UVPair> &Writable(UVSet &set, int32_t f, int32_t last)
  {
    if (int64_t(f) * 4 + last >= set.Size()) set.Validate();
    return set.Coords();
  }

  // FaceT::RotateTriangleLeft until the point is the first vertex: each turn swaps
  // vertices 0 and 1, then 1 and 2, with every set's pairs, so one or two turns move
  // the vertices and pairs round once or twice.
  void TurnTo(int32_t f, int32_t point)
  {
    FaceRecord &face = _level.Face(f);
    int32_t turns = Find(face, point);
    if (turns <= 0) return;
    FaceVertex v[3] = {face.vs[0], face.vs[1], face.vs[2]};
    for (int32_t k = 0; k < 3; ++k) face.vs[k] = v[(k + turns) % 3];
    for (UVSet *set : _sets)
    {
      // Slots past the end read (0, 0), as the zeros validation adds.
      UVPair pairs[3] = {set->GetUV(0, f), set->GetUV(1, f), set->GetUV(2, f)};
      AutoArray<UVPair> &coords = Writable(*set, f, 2);
      for (int32_t k = 0; k < 3; ++k) coords[f * 4 + k] = pairs[(k + turns) % 3];
    }
    _normalKnown[size_t(f)] = 0;
  }

  // FaceT::IsPlanar of the four corners: the unit normal of their sum, then each
  // corner's own unit normal against it.
  static bool IsPlanar(const PointRecord *const points[4])
  {
    __m128 at[4], corner[4];
    for (int32_t k = 0; k < 4; ++k) at[k] = Lanes::Load(*points[k]);
    Lanes::Corners(at, corner);
    __m128 normal = Lanes::Normalized(Lanes::Sum(corner));
    for (int32_t j = 0; j < 4; ++j)
      if (Lanes::SquareSize(_mm_sub_ps(Lanes::Normalized(corner[j]), normal)) > 0.01f) return false;
    return true;
  }

public:
  explicit DirectJoin(ObjectData &level)
      : _level(level), _active(level.GetActiveUVSet()), _normal(size_t(level.NFaces())),
        _normalKnown(size_t(level.NFaces()), 0)
  {
    for (int32_t s = 0; s < level.NUVSets(); ++s) _sets.push_back(level.GetUVSetAt(s));
  }

  static bool Fits(const ObjectData &level)
  {
    int32_t count = level.NUVSets();
    if (count > DetachedFace::UVSlots) return false;
    for (int32_t s = 0; s < count; ++s)
    {
      int32_t id = level.GetUVSetAt(s)->GetId();
      if (id < 0) return false;
      for (int32_t t = 0; t < s; ++t)
        if (level.GetUVSetAt(t)->GetId() == id) return false;
    }
    return true;
  }

  // True when face a joined face b, which holds the points of a's vertices in `held`
  // (two or three of them).
  bool Try(int32_t a, int32_t b, uint32_t held)
  {
    const FaceRecord &fa = _level.Face(a);
    FaceRecord &fb = _level.Face(b);
    if (fb.n != 3) return false;
    // The first two of a's vertices whose points b holds.
    int32_t shared[2] = {held & 1 ? 0 : 1, (held & 3) == 3 ? 1 : 2};
    if (Normal(a).Dot(Normal(b)) < 0.999f) return false;
    for (int32_t s = 0; s < 2; ++s)
    {
      int32_t ka = shared[s], kb = Find(fb, fa.vs[ka].point);
      UVPair ua = ActiveUV(ka, a), ub = ActiveUV(kb, b);
      if (!(fa.vs[ka].normal == fb.vs[kb].normal && std::fabs(ua.u - ub.u) <= 0.001f &&
            std::fabs(ua.v - ub.v) <= 0.001f))
        return false;
    }
    int32_t s0 = fa.vs[shared[0]].point, s1 = fa.vs[shared[1]].point;
    TurnTo(a, s0);
    TurnTo(b, s0);
    int32_t s1InA = Find(fa, s1);
    if (s1InA == Find(fb, s1)) return false;
    int32_t y = fb.vs[1].point == s1 ? 2 : 1;
    // (S0, S1, X) becomes (S0, Y, S1, X); (S0, X, S1) becomes (S0, X, S1, Y): which of
    // a's vertices or b's vertex y each corner takes.
    static constexpr int32_t FromA[2][4] = {{0, -1, 1, 2}, {0, 1, 2, -1}};
    const int32_t *from = FromA[s1InA == 1 ? 0 : 1];
    const PointRecord *corners[4];
    for (int32_t k = 0; k < 4; ++k) corners[k] = from[k] >= 0 ? &At(fa, from[k]) : &At(fb, y);
    if (!IsPlanar(corners)) return false;
    // Every set's pairs of the quad, read before b changes.
    FaceVertex vertices[4];
    for (int32_t k = 0; k < 4; ++k) vertices[k] = from[k] >= 0 ? fa.vs[from[k]] : fb.vs[y];
    for (UVSet *set : _sets)
    {
      UVPair pairs[4];
      for (int32_t k = 0; k < 4; ++k) pairs[k] = from[k] >= 0 ? set->GetUV(from[k], a) : set->GetUV(y, b);
      AutoArray<UVPair> &coords = Writable(*set, b, 3);
      for (int32_t k = 0; k < 4; ++k) coords[b * 4 + k] = pairs[k];
    }
    fb = fa;
    fb.n = 4;
    for (int32_t k = 0; k < 4; ++k) fb.vs[k] = vertices[k];
    return true;
  }
};
} // namespace

// A triangle joins the highest selected triangle below it that it can form a flat quad
// with; the pairs tried are exactly those an all-pairs walk from the highest face down
// would try, in the same order, because a rejected pair may still have turned both
// triangles. Only faces holding two of the triangle's corners are tried (one shared
// point stops a pair before anything changes), and the joined faces are deleted together
// at the end: faces below the one that goes keep their indices.
void ObjectData::Squarize()
{
  int32_t nFaces = NFaces();
  TrianglesByPoint index(*this, _selected);
  std::optional<DirectJoin> direct;
  if (DirectJoin::Fits(*this)) direct.emplace(*this);

  AutoArray<bool> gone;
  gone.Resize(nFaces);
  for (int32_t f = 0; f < nFaces; ++f) gone[f] = false;
  int32_t goneCount = 0;
  for (int32_t a = nFaces - 1; a >= 0; --a)
  {
    if (!_selected.FaceSelected(a) || _faces[a].n != 3) continue;
    // A pair needs the face's points at two of its three corners, so it holds the point
    // of one of any two corners: the two corners with the fewest faces are enough.
    TrianglesByPoint::Range ranges[3];
    for (int32_t k = 0; k < 3; ++k) ranges[k] = index.Below(_faces[a].vs[k].point, a);
    // Shortest first, equal lengths in corner order.
    auto shorter = [&](int32_t i, int32_t j) {
      return ranges[i].second - ranges[i].first < ranges[j].second - ranges[j].first;
    };
    if (shorter(1, 0)) std::swap(ranges[0], ranges[1]);
    if (shorter(2, 1))
    {
      std::swap(ranges[1], ranges[2]);
      if (shorter(1, 0)) std::swap(ranges[0], ranges[1]);
    }
    const TrianglesByPoint::Entry *first0 = ranges[0].first, *last0 = ranges[0].second;
    const TrianglesByPoint::Entry *first1 = ranges[1].first, *last1 = ranges[1].second;
    // The face's points by vertex, loaded again after a pair that may have turned it.
    const FaceRecord &face = _faces[a];
    auto load = [&] { return _mm_setr_epi32(face.vs[0].point, face.vs[1].point, face.vs[2].point, face.vs[2].point); };
    __m128i points = load();
    while (last0 != first0 || last1 != first1)
    {
      // The next lower face of the two lists, from the top; a face in both (or two
      // corners on one point) is tried once.
      int32_t b0 = last0 != first0 ? last0[-1].face : -1;
      int32_t b1 = last1 != first1 ? last1[-1].face : -1;
      int32_t b = std::max(b0, b1);
      const TrianglesByPoint::Entry &entry = b0 == b ? last0[-1] : last1[-1];
      if (b0 == b) --last0;
      if (b1 == b) --last1;
      uint32_t held = HeldVertices(points, entry);
      if (!SharesTwo(held)) continue;
      if (direct ? direct->Try(a, b, held) : JoinThroughFaces(*this, a, b))
      {
        gone[a] = true;
        ++goneCount;
        break;
      }
      points = load();
    }
  }
  if (goneCount) DeleteFacesFlagged(gone);
  if (_normals.IsEmpty()) NewNormal();
}

void ObjectData::DeleteFacesFlagged(const AutoArray<bool> &gone)
{
  // The same level as deleting each flagged face on its own from the highest: every
  // selection and UV set is first validated to the face count, then loses the slots.
  // Each kept slot is copied down, whether it moves or not, so that nothing waits on
  // which faces go.
  int32_t nFaces = NFaces();
  ForEachSelection([&](Selection &sel) {
    sel.ValidateFaces();
    uint8_t *flags = sel.FaceFlags().Data();
    int32_t kept = 0;
    for (int32_t f = 0; f < nFaces; ++f)
    {
      flags[kept] = flags[f];
      kept += gone[f] ? 0 : 1;
    }
  });
  for (auto &set : _uvSets)
  {
    set->Validate();
    UVPair *coords = set->Coords().Data();
    int32_t kept = 0;
    for (int32_t f = 0; f < nFaces; ++f)
    {
      for (int32_t j = 0; j < 4; ++j) coords[kept * 4 + j] = coords[f * 4 + j];
      kept += gone[f] ? 0 : 1;
    }
  }
  int32_t kept = 0;
  for (int32_t f = 0; f < nFaces; ++f)
    if (!gone[f])
    {
      if (kept != f) _faces[kept] = _faces[f];
      ++kept;
    }
  _faces.Resize(kept);
  for (auto &set : _uvSets) set->Validate();
  ForEachSelection([](Selection &sel) { sel.ValidateFaces(); });
}

void ObjectData::PinCull(const Vector3P &location)
{
  _selected.Clear();
  for (int32_t f = 0; f < NFaces(); ++f)
  {
    FaceT face(this, f);
    if (face.N() == 0) continue;
    auto facesAway = [&](const Vector3P &normal, const Vector3P &first) {
      return normal.Dot((first - location).Normalized()) <= -0.05f;
    };
    Vector3P normal;
    face.CalculateNormal(normal);
    bool marked = facesAway(normal, face.Position(0));
    for (int32_t i = 0; i < NAnimations() && marked; ++i)
    {
      const AnimationPhase &phase = *_phases[i];
      face.CalculateNormalInPhase(normal, phase);
      int32_t first = face.GetPoint(0);
      marked = facesAway(normal, first < phase.Size() ? phase[first] : face.Position(0));
    }
    _selected.SetFaceFlagRaw(f, marked ? 1 : 0);
  }
  SelectOnlyPointsOfFaces();
}

void ObjectData::SelectByFacePlane(const FaceT &face)
{
  _selected.Validate();
  for (int32_t i = 0; i < NPoints(); ++i) _selected.SetWeightRaw(i, face.IsPointInFront(_points[i]) ? 255 : 0);
  for (int32_t f = 0; f < NFaces(); ++f) _selected.SetFaceFlagRaw(f, face.IsFaceInFront(FaceT(this, f)) ? 1 : 0);
}
