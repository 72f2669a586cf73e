#include "tools/retopo/convexVolume.hpp"

#include "base/Common/progressBar.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Real = long double;

struct Vec
{
  Real x, y, z;
  Vec operator-(const Vec &b) const { return {x - b.x, y - b.y, z - b.z}; }
  Vec operator+(const Vec &b) const { return {x + b.x, y + b.y, z + b.z}; }
  Vec operator*(Real s) const { return {x * s, y * s, z * s}; }
  Real Dot(const Vec &b) const { return x * b.x + y * b.y + z * b.z; }
  Vec Cross(const Vec &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct Plane
{
  Vec n;
  Real d;
  Real Side(const Vec &p) const { return n.Dot(p) + d; }
};

// The x87 unit computes long double at the precision its control word sets; a thread may
// start at double precision (the Windows default), so the hull switches it to the full
// 64-bit mantissa and restores the word afterwards.
class ExtendedPrecision
{
public:
#if defined(__i386__) || defined(__x86_64__)
  ExtendedPrecision()
  {
    __asm__ volatile("fnstcw %0" : "=m"(_saved));
    uint16_t extended = uint16_t(_saved | 0x300);
    __asm__ volatile("fldcw %0" : : "m"(extended));
  }
  ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(_saved)); }

private:
  uint16_t _saved = 0;
#endif
};

constexpr Real InFront = 0.00001L;
constexpr Real SamePlane = 0.1L;

// The plane through a, b and c: normal (a - c) x (b - c), normalised, through c.
bool PlaneThrough(const Vec &a, const Vec &b, const Vec &c, Plane &out)
{
  Vec n = (a - c).Cross(b - c);
  Real size = std::sqrt(n.Dot(n));
  n = n * (1 / size);
  out.n = n;
  out.d = -n.Dot(c);
  return n.IsFinite() && std::isfinite(out.d);
}

// Where three planes meet; not finite when two of them are parallel.
Vec Intersect(const Plane &a, const Plane &b, const Plane &c)
{
  Vec bc = b.n.Cross(c.n), ca = c.n.Cross(a.n), ab = a.n.Cross(b.n);
  Real det = a.n.Dot(bc);
  return (bc * -a.d + ca * -b.d + ab * -c.d) * (1 / det);
}

// -1, 0 or 1: the distance first, then the normal's z, y and x, values within 0.1 equal.
int32_t ComparePlanes(const Plane &a, const Plane &b)
{
  const Real va[4] = {a.d, a.n.z, a.n.y, a.n.x}, vb[4] = {b.d, b.n.z, b.n.y, b.n.x};
  for (int32_t k = 0; k < 4; ++k)
  {
    if (std::fabs(va[k] - vb[k]) < SamePlane) continue;
    return va[k] < vb[k] ? -1 : 1;
  }
  return 0;
}

// A merge sort that stays within its arrays whatever the comparison says: the plane and
// corner orders treat near values as equal and are not strict weak orders.
template <class T, class Before>
void MergeSort(std::vector<T> &items, Before before)
{
  std::vector<T> buffer(items.size());
  size_t n = items.size();
  for (size_t width = 1; width < n; width *= 2)
  {
    for (size_t lo = 0; lo < n; lo += 2 * width)
    {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = before(items[j], items[i]) ? items[j++] : items[i++];
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
}

// The plane through (pi, pk, pj) for a third point k that leaves every point behind it,
// found in two scans; false when there is none.
bool FindPlane(const std::vector<Vec> &points, int32_t i, int32_t j, Plane &out)
{
  int32_t n = int32_t(points.size());
  int32_t candidate = -1;
  Plane plane{};
  for (int32_t scan = 0; scan < 2; ++scan)
    for (int32_t k = 0; k < n; ++k)
    {
      if (k == i || k == j || k == candidate) continue;
      if (candidate >= 0 && plane.Side(points[k]) <= InFront) continue;
      if (candidate >= 0 && k < candidate)
      {
        candidate = -1;
        break;
      }
      Plane next;
      if (PlaneThrough(points[i], points[k], points[j], next)) plane = next, candidate = k;
    }
  out = plane;
  return candidate >= 0;
}
} // namespace

void CreateConvexVolume(ObjectData &level)
{
  ProgressBar<float> progress(1.0f);
  ExtendedPrecision precision;
  std::vector<int32_t> selected;
  std::vector<Vec> points;
  Vec lo{}, hi{};
  for (int32_t p = 0; p < level.NPoints(); ++p)
  {
    if (!level.GetSelection()->PointSelected(p)) continue;
    selected.push_back(p);
    const PointRecord &v = level.Point(p);
    Vec q{v.x, v.y, v.z};
    if (!q.IsFinite()) continue;
    if (points.empty())
      lo = hi = q;
    else
    {
      lo = {std::fmin(lo.x, q.x), std::fmin(lo.y, q.y), std::fmin(lo.z, q.z)};
      hi = {std::fmax(hi.x, q.x), std::fmax(hi.y, q.y), std::fmax(hi.z, q.z)};
    }
    points.push_back(q);
  }
  if (selected.empty()) return;
  Real extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));

  int32_t n = int32_t(points.size());
  std::vector<Plane> planes;
  for (int32_t i = 0; i < n; ++i)
  {
    progress.AdvanceNext(0.7f / float(n));
    for (int32_t j = 0; j < n; ++j)
    {
      Plane plane;
      if (j != i && FindPlane(points, i, j, plane)) planes.push_back(plane);
    }
  }
  MergeSort(planes, [](const Plane &a, const Plane &b) { return ComparePlanes(a, b) < 0; });
  std::vector<Plane> unique;
  for (const Plane &plane : planes)
    if (unique.empty() || ComparePlanes(unique.back(), plane) != 0) unique.push_back(plane);

  for (size_t k = selected.size(); k-- > 0;) level.DeletePoint(selected[k]);

  int32_t count = int32_t(unique.size());
  for (int32_t i = 0; i < count; ++i)
  {
    progress.AdvanceNext(0.2f / float(count));
    std::vector<Vec> corners;
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = j + 1; k < count; ++k)
      {
        if (j == i || k == i) continue;
        Vec x = Intersect(unique[i], unique[j], unique[k]);
        if (!x.IsFinite()) continue;
        bool keep = true;
        for (const Vec &c : corners)
          if ((c - x).Dot(c - x) < 1e-6L)
          {
            keep = false;
            break;
          }
        for (int32_t m = 0; keep && m < count; ++m)
          if (m != i && unique[m].Side(x) > InFront) keep = false;
        if (keep) corners.push_back(x);
      }
    if (corners.size() < 3) continue;
    const Vec r = corners[0];
    const Vec normal = unique[i].n;
    std::vector<Vec> rest(corners.begin() + 1, corners.end());
    MergeSort(rest, [&](const Vec &p, const Vec &q) { return (p - r).Dot(normal.Cross(q - r)) > 0; });
    int32_t first = level.ReservePoints(int32_t(corners.size()));
    level.Point(first).SetPosition(Vector3P(float(r.x), float(r.y), float(r.z)));
    for (size_t m = 0; m < rest.size(); ++m)
      level.Point(first + 1 + int32_t(m)).SetPosition(Vector3P(float(rest[m].x), float(rest[m].y), float(rest[m].z)));
    for (int32_t m = 0; m < int32_t(corners.size()); ++m) level.GetSelection()->SetPointWeight(first + m, 255);
    for (int32_t m = 2; m < int32_t(corners.size()); ++m)
    {
      int32_t f = level.NewFace();
      FaceRecord &face = level.Face(f);
      face.n = 3;
      face.vs[0].point = first;
      face.vs[1].point = first + m - 1;
      face.vs[2].point = first + m;
    }
  }
  progress.AdvanceNext(0.1f);
  level.MergePoints(true, nullptr, double(extent) / 100);
  level.SelectFacesFromPoints();
  level.Squarize();
  level.RecalcNormals();
}

int32_t CICreateConvexVolume::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) CreateConvexVolume(*level);
  return 0;
}
