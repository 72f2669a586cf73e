// Ear clipping of outlines, and outlines from selected points.
#include "geometry/polygon/polygonBuild.hpp"

#include "model/faceT.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace PolygonMath
{
// Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos has no value;
// the ends are answered directly.
float AcosClamped(float cosine)
{
  if (cosine >= 1) return 0;
  if (cosine <= -1) return 3.1415927f;
  return std::acos(cosine);
}

// The angle is 0 when the path runs straight on and pi when it turns back. The path (0,0,0),
// (1,0,0), (1,1,0) has out x in = (0,0,-1), so it turns by -pi/2 for the reference (0,0,1) and by
// pi/2 for (0,0,-1).
float SignedTurnAngle(const Vector3P &a, const Vector3P &b, const Vector3P &c, const Vector3P &reference)
{
  Vector3P in = b - a, out = c - b;
  float angle = AcosClamped(in.CosAngle(out));
  return reference.Dot(out.CrossProduct(in)) < 0 ? -angle : angle;
}

bool IsWellFormedCorner(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  Vector3P e1 = c - b, e2 = a - b;
  // The squared cross product is both squared lengths times the squared sine, so the test asks for
  // a squared sine above 1/4 without a root or a division. A side of zero length gives 0 < 0 and
  // fails.
  return e1.SquareSize() * e2.SquareSize() < 4 * e1.CrossProduct(e2).SquareSize();
}

namespace
{
// The part of v across the direction of side.
Vector3P Across(const Vector3P &v, const Vector3P &side)
{
  Vector3P unit = side.Normalized();
  return v - unit * v.Dot(unit);
}
} // namespace

bool IsPointInTriangle(const Vector3P &a, const Vector3P &b, const Vector3P &c, const Vector3P *positions, int32_t n)
{
  // Each normal stands on one side and points to the corner opposite it; its product with a point
  // of that side is the limit to pass. For (0,0,0), (4,0,0), (0,4,0) the limits are -8, 0 and 0.
  // The position (1,1,9) gives -4, 4 and 4 and counts as inside, since height above the plane has
  // no effect.
  Vector3P n1 = Across(a - b, c - b), n2 = Across(b - a, c - a), n3 = Across(c - a, b - a);
  float d1 = n1.Dot(b), d2 = n2.Dot(a), d3 = n3.Dot(a);
  for (int32_t k = 0; k < n; ++k)
  {
    const Vector3P &p = positions[k];
    // The list usually holds the corners themselves, and other outline points may coincide with
    // them; neither may block the triangle.
    if (p == a || p == b || p == c) continue;
    if (n1.Dot(p) > d1 && n2.Dot(p) > d2 && n3.Dot(p) > d3) return true;
  }
  return false;
}
} // namespace PolygonMath

using namespace PolygonMath;

namespace
{
// Fills face f with the outline slots given, in order.
void FillFace(ObjectData &level, int32_t f, const int32_t *slots, int32_t count, const int32_t *points,
              const float *uv, const RString *texture, const RString *material)
{
  // Slots are places in the outline, not point indices: points turns a slot into a point of the
  // level, and uv is read at twice the slot.
  FaceT face(&level, f);
  face.SetN(count);
  for (int32_t k = 0; k < count; ++k) face.SetPoint(k, points[slots[k]]);
  if (uv)
    for (int32_t k = count - 1; k >= 0; --k) face.SetUV(k, uv[2 * slots[k]], uv[2 * slots[k] + 1]);
  if (texture) face.SetTexture(*texture);
  if (material) face.SetMaterial(*material);
  level.GetSelection()->SetFaceFlag(f, 1);
}

// The normal that makes the outline's convex corners turn positively.
Vector3P ReferenceNormal(const std::vector<Vector3P> &p)
{
  int32_t n = int32_t(p.size());
  // Looks for a corner with a clear angle, starting at the last point, so that the cross product
  // below has a usable direction. When none passes, the last one tried serves.
  int32_t corner = n - 1;
  for (int32_t tried = 0; tried < n; ++tried)
  {
    corner = (n - 1 + tried) % n;
    if (IsWellFormedCorner(p[(corner + n - 1) % n], p[corner], p[(corner + 1) % n])) break;
  }
  const Vector3P &a = p[(corner + n - 1) % n], &b = p[corner], &c = p[(corner + 1) % n];
  Vector3P normal = (c - b).CrossProduct(a - b);
  normal.Normalize();
  float sum = 0;
  // The corner may be convex or reflex, so the sum of all turns settles the sign. For a convex
  // outline the first normal gives about -2 pi and is reversed, after which its corners turn
  // positively.
  for (int32_t k = 0; k < n; ++k) sum += SignedTurnAngle(p[(k + n - 1) % n], p[k], p[(k + 1) % n], normal);
  return sum < 0 ? -normal : normal;
}
} // namespace

bool BuildPolygon(ObjectData &level, int32_t n, const int32_t *points, const float *uv, const char *texture,
                  const char *material)
{
  RString textureName, materialName;
  if (texture) textureName = RString(texture);
  if (material) materialName = RString(material);
  const RString *t = texture ? &textureName : nullptr, *m = material ? &materialName : nullptr;
  // Up to three points need no cutting. A count of zero or less still adds a face, with no
  // vertices.
  if (n < 4)
  {
    int32_t slots[3] = {0, 1, 2};
    FillFace(level, level.NewFace(), slots, std::max(n, int32_t(0)), points, uv, t, m);
    return true;
  }

  std::vector<Vector3P> p(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) p[k] = level.Point(points[k]).Position();
  Vector3P normal = ReferenceNormal(p);

  // Each step cuts the ear whose largest turning angle is smallest, first in the order
  // the free points follow the lowest free one. The value of an ear depends only on its
  // three points and on the fixed list of all positions, so it is computed once and
  // again only for the two ears a cut changes; the candidates stay ordered by value,
  // then by index.
  std::vector<int32_t> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
  // The free points form a ring linked both ways, so that cutting a tip changes just two links.
  for (int32_t k = 0; k < n; ++k) next[k] = (k + 1) % n, prev[k] = (k + n - 1) % n;
  const float pi = 3.1415927f;
  std::vector<float> value(static_cast<size_t>(n));
  std::set<std::pair<float, int32_t>> ears;
  auto evaluate = [&](int32_t b) {
    int32_t a = prev[b], c = next[b];
    // These are the turns at b, c and a. An equilateral triangle has a largest turn of 2 pi / 3
    // (2.09), a right isosceles one 3 pi / 4 (2.36), so the first is cut earlier. At a reflex tip
    // the turns are negative, and a flat triangle reaches pi; neither is usable.
    float largest = std::max({SignedTurnAngle(p[a], p[b], p[c], normal), SignedTurnAngle(p[b], p[c], p[a], normal),
                              SignedTurnAngle(p[c], p[a], p[b], normal)});
    bool usable = largest > 0 && largest < pi && !IsPointInTriangle(p[a], p[b], p[c], p.data(), n);
    value[b] = usable ? largest : -1;
    if (usable) ears.emplace(largest, b);
  };
  // Finds the entry by its stored value, so it must run before evaluate overwrites that value. A
  // value of -1 means that the set has no entry.
  auto forget = [&](int32_t b) {
    if (value[b] >= 0) ears.erase({value[b], b});
  };
  for (int32_t k = 0; k < n; ++k) evaluate(k);

  int32_t first = level.ReserveFaces(n - 2), lowest = 0;
  for (int32_t step = 0; step < n - 2; ++step)
  {
    // Without a usable ear the point after the lowest free one is cut, so that each step still
    // fills one of the n - 2 reserved faces.
    int32_t tip = next[lowest];
    if (!ears.empty())
    {
      auto best = ears.begin();
      tip = best->second;
      // The lowest free point comes last among ears of equal value.
      if (tip == lowest)
      {
        auto after = std::next(best);
        if (after != ears.end() && after->first == best->first) tip = after->second;
      }
    }
    int32_t a = prev[tip], c = next[tip];
    int32_t slots[3] = {a, tip, c};
    FillFace(level, first + step, slots, 3, points, uv, t, m);
    // The three entries leave the set before the links change. Only a and c are valued again, as
    // the tip is no longer free.
    forget(tip), forget(a), forget(c);
    next[a] = c, prev[c] = a;
    if (tip == lowest) lowest = c;
    evaluate(a), evaluate(c);
  }
  return true;
}

bool CreatePolygonFromPoints(ObjectData &level, const Selection &points, const Selection *mapping)
{
  std::vector<int32_t> chosen;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (points.PointWeight(i) != 0) chosen.push_back(i);
  int32_t n = int32_t(chosen.size());
  Vector3P centre;
  points.WeightedCenter(centre);

  Vector3P normal(0, 0, 0);
  // The points come in index order, not around the outline, so the triangles from the first point
  // can wind either way. Each is turned to agree with the sum so far, or opposite ones would
  // cancel out.
  for (int32_t k = 2; k < n; ++k)
  {
    Vector3P a = level.Point(chosen[0]).Position(), b = level.Point(chosen[k - 1]).Position(),
             c = level.Point(chosen[k]).Position();
    Vector3P raw = (a - c).CrossProduct(b - c) + (b - a).CrossProduct(c - a) + (c - b).CrossProduct(a - b);
    normal += raw.Dot(normal) < 0 ? -raw : raw;
  }
  normal.Normalize();

  std::vector<float> angle(static_cast<size_t>(n));
  // The first point gets the smallest possible angle and so leads the order. The others are
  // measured against it as seen from the centre: the point opposite has 0, those a quarter turn to
  // either side have -pi/2 and pi/2.
  for (int32_t k = 0; k < n; ++k)
    angle[k] = k == 0 ? -3.1415927f
                      : SignedTurnAngle(level.Point(chosen[k]).Position(), centre, level.Point(chosen[0]).Position(),
                                        normal);
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return angle[x] < angle[y]; });
  std::vector<int32_t> outline(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) outline[k] = chosen[order[k]];

  std::vector<float> uv;
  if (mapping)
  {
    std::vector<float> stored(2 * size_t(level.NPoints()), 0.0f);
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      if (!mapping->FaceSelected(f)) continue;
      FaceT face(&level, f);
      for (int32_t k = 0; k < face.N(); ++k)
      {
        int32_t point = face.GetPoint(k);
        // The unsigned comparison turns away negative indices along with those past the end.
        if (uint32_t(point) >= uint32_t(level.NPoints())) continue;
        UVPair pair = face.GetUV(k);
        stored[2 * size_t(point)] = pair.u, stored[2 * size_t(point) + 1] = pair.v;
      }
    }
    // BuildPolygon reads the coordinates by outline slot, so they are copied over from the order
    // of the level's points.
    uv.resize(2 * size_t(n));
    for (int32_t k = 0; k < n; ++k)
      uv[2 * k] = stored[2 * size_t(outline[k])], uv[2 * k + 1] = stored[2 * size_t(outline[k]) + 1];
  }
  return BuildPolygon(level, n, outline.data(), mapping ? uv.data() : nullptr, nullptr, nullptr);
}
