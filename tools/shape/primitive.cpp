// The primitive generators. Each works in a unit space (the shape spans -1 to 1 on its
// axes) and puts every point through one matrix: half the sizes, the transform, then the
// alignment. Points and faces are reserved once at their exact counts, so a primitive of
// a million faces costs one allocation per array.
#include "tools/shape/primitive.hpp"

#include "model/binaryStream.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

// Builds plane, circle, cylinder, box and sphere meshes into a level, and reads, writes and counts
// their parameters. CreatePrimitive first asks PrimitiveFits, which relies on Counts, then raises
// zero segment counts to 1, composes the matrix and calls the generator of the kind. Each
// generator states its totals to a Builder, which reserves the slots and hands them out in order,
// so the totals, the loops and Counts must change together. Cylinder and box write their caps
// first, and their sides reuse the caps' rim points.
void PrimitiveParams::SaveParams(std::ostream &out) const
{
  ModelIo::PutU32(out, segmentsX);
  ModelIo::PutU32(out, segmentsY);
  ModelIo::PutU32(out, segmentsZ);
  ModelIo::PutF32(out, sizeX);
  ModelIo::PutF32(out, sizeY);
  ModelIo::PutF32(out, sizeZ);
  ModelIo::PutF32(out, radius);
  ModelIo::PutU32(out, uint32_t(kind));
}

bool PrimitiveParams::LoadParams(std::istream &in)
{
  align = PrimitiveCentreToPin;
  centre = 0;
  uint32_t rawKind;
  if (!ModelIo::GetU32(in, segmentsX) || !ModelIo::GetU32(in, segmentsY) || !ModelIo::GetU32(in, segmentsZ) ||
      !ModelIo::GetF32(in, sizeX) || !ModelIo::GetF32(in, sizeY) || !ModelIo::GetF32(in, sizeZ) ||
      !ModelIo::GetF32(in, radius) || !ModelIo::GetU32(in, rawKind))
    return false;
  // The kind is not checked: an unknown one loads, Counts gives it zero points and faces, and
  // CreatePrimitive adds no geometry but still clears the selection.
  kind = int32_t(rawKind);
  for (uint32_t count : {segmentsX, segmentsY, segmentsZ})
    if (count < MinSegments || count > MaxSegments) return false;
  for (float size : {sizeX, sizeY, sizeZ, radius})
    if (!std::isfinite(size)) return false;
  return true;
}

void PrimitivePlacement(const G3dMatrix &world, const Vector3P &pin, float azimuth, float elevation, G3dMatrix &out)
{
  G3dMatrix m, step;
  // With row vectors the products read left to right: world, the shift that takes the transformed
  // pin to the origin, then two turns that leave the origin in place. The inverse therefore sends
  // the origin back to the pin; turning before the shift would lose this.
  Vector3P t = TransformPrimitivePoint(world, pin);
  g3dMatrixTranslation(step, -t.x, -t.y, -t.z);
  g3dMatrixMultiply(world, step, m);
  g3dMatrixRotationZ(step, azimuth);
  g3dMatrixMultiply(m, step, m);
  g3dMatrixRotationX(step, elevation);
  g3dMatrixMultiply(m, step, m);
  g3dMatrixInvert(m, out);
}

Vector3P TransformPrimitivePoint(const G3dMatrix &m, const Vector3P &p)
{
  G3dVector o;
  g3dTransformVector4(m, G3dVector{p.x, p.y, p.z, 1}, o);
  if (o.w != 1)
  {
    float inv = 1 / o.w;
    o.x *= inv, o.y *= inv, o.z *= inv;
  }
  return Vector3P(o.x, o.y, o.z);
}

namespace
{
constexpr double Pi = 3.14159265358979323846;

// Writes points and faces into slots reserved in advance, in the generators' order.
class Builder
{
public:
  // The level and the matrix are held by reference and must outlive the Builder. Faces are
  // reserved before the UV set is validated, because SetUV is then called with the new face
  // indices. Without an active UV set _uv is null and UV writes are skipped.
  Builder(ObjectData &level, const G3dMatrix &m, int32_t points, int32_t faces) : _level(level), _m(m)
  {
    _nextPoint = level.ReservePoints(points);
    _nextFace = level.ReserveFaces(faces);
    _uv = level.GetActiveUVSet();
    if (_uv && faces > 0) _uv->Validate();
  }

  int32_t Point(float x, float y, float z)
  {
    _level.Point(_nextPoint).SetPosition(TransformPrimitivePoint(_m, Vector3P(x, y, z)));
    return _nextPoint++;
  }
  // A face of 3 or 4 points; uvs, when given, one pair per vertex.
  int32_t Face(std::initializer_list<int32_t> points, const UVPair *uvs = nullptr)
  {
    FaceRecord &face = _level.Face(_nextFace);
    face.n = int32_t(points.size());
    int32_t k = 0;
    for (int32_t p : points) face.vs[k++] = FaceVertex{p, 0};
    if (uvs && _uv)
      for (int32_t j = 0; j < face.n; ++j) _uv->SetUV(j, _nextFace, uvs[j]);
    return _nextFace++;
  }
  // Reverses the vertex order of a face already written (with its UVs).
  void Reverse(int32_t f)
  {
    FaceRecord &face = _level.Face(f);
    std::reverse(face.vs, face.vs + face.n);
    if (!_uv) return;
    // The UVs are all read before one is written; reversing in place through SetUV would read
    // corners already overwritten.
    UVPair uv[4];
    for (int32_t j = 0; j < face.n; ++j) uv[j] = _uv->GetUV(face.n - 1 - j, f);
    for (int32_t j = 0; j < face.n; ++j) _uv->SetUV(j, f, uv[j]);
  }

  int32_t NextFace() const { return _nextFace; }

private:
  ObjectData &_level;
  const G3dMatrix &_m;
  UVSet *_uv = nullptr;
  int32_t _nextPoint, _nextFace;
};

float Ratio(uint32_t k, uint32_t n) { return float(k) / float(n); }
float Cos(uint32_t k, uint32_t n) { return float(std::cos(2 * Pi * k / n)); }
float Sin(uint32_t k, uint32_t n) { return float(std::sin(2 * Pi * k / n)); }

int32_t PlanePoints(uint32_t a, uint32_t b) { return int32_t((a + 1) * (b + 1)); }
// Without a centre the polygon is cut into quads, plus one triangle when n is odd: 5 points give 3
// / 2 + 1 = 2 faces, 6 give 4 / 2 + 0 = 2. The test for n < 3 also keeps the unsigned n - 2 from
// wrapping.
int32_t CircleFaces(uint32_t n, bool centre) { return centre ? int32_t(n) : n < 3 ? 0 : int32_t((n - 2) / 2 + n % 2); }
int32_t BoxRing(uint32_t a, uint32_t b) { return int32_t(2 * a + 2 * b); }

// The grid of a plane at height z, row by row; the first point's index.
int32_t PlanePointsAt(Builder &b, uint32_t sx, uint32_t sy, float z)
{
  int32_t first = -1;
  for (uint32_t r = 0; r <= sy; ++r)
    for (uint32_t c = 0; c <= sx; ++c)
    {
      int32_t p = b.Point(2 * Ratio(c, sx) - 1, 2 * Ratio(r, sy) - 1, z);
      if (first < 0) first = p;
    }
  return first;
}

void PlaneFaces(Builder &b, int32_t first, uint32_t sx, uint32_t sy, bool reversed)
{
  for (uint32_t r = 0; r < sy; ++r)
    for (uint32_t c = 0; c < sx; ++c)
    {
      // A row holds sx + 1 points, so with sx = 2 and first = 0 the cell r = 0, c = 1 has the
      // corners 1, 2, 5, 4. This rests on the order in which PlanePointsAt wrote them.
      int32_t p = first + int32_t(r * (sx + 1) + c);
      int32_t w = int32_t(sx);
      UVPair uv[4] = {{Ratio(c, sx), Ratio(r, sy)},
                      {Ratio(c + 1, sx), Ratio(r, sy)},
                      {Ratio(c + 1, sx), Ratio(r + 1, sy)},
                      {Ratio(c, sx), Ratio(r + 1, sy)}};
      int32_t f = b.Face({p, p + 1, p + w + 2, p + w + 1}, uv);
      if (reversed) b.Reverse(f);
    }
}

// A circle at height z: its centre (when asked) and ring points, then its faces. The
// index of the ring's first point.
int32_t Circle(Builder &b, uint32_t n, float radius, bool centre, float z, bool reversed)
{
  int32_t middle = centre ? b.Point(0, 0, z) : -1;
  int32_t ring = -1;
  for (uint32_t k = 0; k < n; ++k)
  {
    // The matrix scales by half the sizes, so the factor 2 makes the final radius the radius times
    // the size: radius 1 and size 1 give 2 * 0.5 = 1.
    int32_t q = b.Point(2 * radius * Cos(k, n), 2 * radius * Sin(k, n), z);
    if (k == 0) ring = q;
  }
  int32_t firstFace = b.NextFace();
  if (centre)
    for (uint32_t k = 0; k < n; ++k) b.Face({middle, ring + int32_t(k), ring + int32_t((k + 1) % n)});
  else
  {
    // The two ends walk towards each other. With 6 points from 0 the quads are 5, 0, 1, 4 and 4,
    // 1, 2, 3; with 5 points they are 4, 0, 1, 3 and then the triangle 3, 1, 2. One or two points
    // give no face.
    int32_t a = ring, z2 = ring + int32_t(n) - 1;
    while (z2 - 1 > a + 1) b.Face({z2, a, a + 1, z2 - 1}), ++a, --z2;
    if (z2 - 1 == a + 1) b.Face({z2, a, a + 1});
  }
  if (reversed)
    for (int32_t f = firstFace; f < b.NextFace(); ++f) b.Reverse(f);
  return ring;
}

void BuildPlane(ObjectData &level, const PrimitiveParams &p, const G3dMatrix &m)
{
  Builder b(level, m, PlanePoints(p.segmentsX, p.segmentsY), int32_t(p.segmentsX * p.segmentsY));
  int32_t first = PlanePointsAt(b, p.segmentsX, p.segmentsY, 0);
  PlaneFaces(b, first, p.segmentsX, p.segmentsY, false);
}

void BuildCircle(ObjectData &level, const PrimitiveParams &p, const G3dMatrix &m)
{
  bool centre = p.centre != 0;
  Builder b(level, m, int32_t(p.segmentsX) + (centre ? 1 : 0), CircleFaces(p.segmentsX, centre));
  Circle(b, p.segmentsX, p.radius, centre, 0, false);
}

// The side quads between two rings of the same length, with their UVs.
void RingFaces(Builder &b, const int32_t *lower, const int32_t *upper, int32_t n, auto &&uvs)
{
  for (int32_t k = 0; k < n; ++k)
  {
    int32_t k1 = (k + 1) % n;
    UVPair uv[4];
    // The callback must fill uv in the vertex order used below: upper k, upper k + 1, lower k + 1,
    // lower k.
    uvs(k, uv);
    b.Face({upper[k], upper[k1], lower[k1], lower[k]}, uv);
  }
}

void BuildCylinder(ObjectData &level, const PrimitiveParams &p, const G3dMatrix &m)
{
  uint32_t n = p.segmentsX, z = p.segmentsZ;
  bool centre = p.centre != 0;
  int32_t circlePoints = int32_t(n) + (centre ? 1 : 0);
  // The caps take 2 * circlePoints and the z - 1 inner rings n each. With n = 8, z = 3 and no
  // centre that is 16 + 16 = 32 points and 2 * 3 + 24 = 30 faces.
  Builder b(level, m, 2 * circlePoints + int32_t(n * (z - 1)), 2 * CircleFaces(n, centre) + int32_t(n * z));
  int32_t bottom = Circle(b, n, p.radius, centre, -1, false);
  int32_t top = Circle(b, n, p.radius, centre, 1, true);
  std::vector<int32_t> lower(n), upper(n);
  for (uint32_t k = 0; k < n; ++k) lower[k] = bottom + int32_t(k);
  for (uint32_t i = 1; i <= z; ++i)
  {
    // The last band takes the top cap's ring instead of new points, as the first takes the
    // bottom's, so caps and side share vertices.
    for (uint32_t k = 0; k < n; ++k)
      upper[k] = i < z ? b.Point(2 * p.radius * Cos(k, n), 2 * p.radius * Sin(k, n), 2 * Ratio(i, z) - 1)
                       : top + int32_t(k);
    RingFaces(b, lower.data(), upper.data(), int32_t(n), [&](int32_t k, UVPair *uv) {
      // u1 is not wrapped: in the last column it reaches 1 while the vertex index returns to 0, so
      // the texture does not run backwards there.
      float u0 = Ratio(uint32_t(k), n), u1 = Ratio(uint32_t(k) + 1, n);
      uv[0] = {u0, Ratio(i, z)}, uv[1] = {u1, Ratio(i, z)}, uv[2] = {u1, Ratio(i - 1, z)}, uv[3] = {u0, Ratio(i - 1, z)};
    });
    lower.swap(upper);
  }
}

// The box's ring walk from (-1, -1): x rising along y = -1, y rising along x = 1, x falling
// along y = 1, y falling along x = -1. Calls at (side, step, steps of the side, c, r)
// with c, r the grid column and row of the point.
void WalkBoxRing(uint32_t a, uint32_t b, auto &&at)
{
  // Each side gives its starting corner and leaves its end to the next side, so no corner comes
  // twice. For a = 2, b = 1 the (c, r) pairs are (0, 0), (1, 0), (2, 0), (2, 1), (1, 1), (0, 1).
  for (uint32_t t = 0; t < a; ++t) at(t, a, t, 0u);
  for (uint32_t t = 0; t < b; ++t) at(t, b, a, t);
  for (uint32_t t = 0; t < a; ++t) at(t, a, a - t, b);
  for (uint32_t t = 0; t < b; ++t) at(t, b, 0u, b - t);
}

void BuildBox(ObjectData &level, const PrimitiveParams &p, const G3dMatrix &m)
{
  uint32_t a = p.segmentsX, bs = p.segmentsY, z = p.segmentsZ;
  int32_t ringSize = BoxRing(a, bs);
  Builder b(level, m, 2 * PlanePoints(a, bs) + ringSize * int32_t(z - 1), int32_t(2 * a * bs) + ringSize * int32_t(z));
  int32_t bottom = PlanePointsAt(b, a, bs, -1);
  PlaneFaces(b, bottom, a, bs, false);
  int32_t top = PlanePointsAt(b, a, bs, 1);
  PlaneFaces(b, top, a, bs, true);
  // Turns ring slots into the indices of a cap's rim: with a = 2, bs = 1 and first = 0 they are 0,
  // 1, 2, 5, 4, 3.
  auto gridRing = [&](int32_t first, std::vector<int32_t> &ring) {
    ring.clear();
    WalkBoxRing(a, bs, [&](uint32_t, uint32_t, uint32_t c, uint32_t r) { ring.push_back(first + int32_t(r * (a + 1) + c)); });
  };
  // The step along its side and the side's length of each ring slot.
  std::vector<uint32_t> step, length;
  WalkBoxRing(a, bs, [&](uint32_t t, uint32_t l, uint32_t, uint32_t) { step.push_back(t), length.push_back(l); });
  std::vector<int32_t> lower, upper;
  gridRing(bottom, lower);
  for (uint32_t i = 1; i <= z; ++i)
  {
    if (i < z)
    {
      upper.clear();
      float h = 2 * Ratio(i, z) - 1;
      WalkBoxRing(a, bs, [&](uint32_t, uint32_t, uint32_t c, uint32_t r) {
        upper.push_back(b.Point(2 * Ratio(c, a) - 1, 2 * Ratio(r, bs) - 1, h));
      });
    }
    else
      gridRing(top, upper);
    RingFaces(b, lower.data(), upper.data(), ringSize, [&](int32_t k, UVPair *uv) {
      uint32_t t = step[size_t(k)], l = length[size_t(k)];
      // The side's v runs from 1/Z at its bottom edge to (Z + 1)/Z at its top edge.
      float v1 = Ratio(i + 1, z), v0 = Ratio(i, z);
      uv[0] = {Ratio(t, l), v1}, uv[1] = {Ratio(t + 1, l), v1}, uv[2] = {Ratio(t + 1, l), v0}, uv[3] = {Ratio(t, l), v0};
    });
    lower.swap(upper);
  }
}

void BuildSphere(ObjectData &level, const PrimitiveParams &p, const G3dMatrix &m)
{
  // An odd vertical count rounds down: 7 gives h = 3, and with 8 around that is 2 + 8 * 2 = 18
  // points and 24 faces. A count of 1 gives h = 0, a single point and no face.
  uint32_t n = p.segmentsX, h = p.segmentsY / 2;
  int32_t points = h == 0 ? 1 : 2 + int32_t(n * (h - 1));
  Builder b(level, m, points, int32_t(n * h));
  int32_t bottom = b.Point(0, 0, -1);
  for (uint32_t i = 1; i < h; ++i)
  {
    // Rings are spaced by equal angles, not equal heights, and rho keeps the points on the unit
    // sphere. With h = 3 and i = 1, z is -0.5 and rho about 0.866.
    float z = float(-std::cos(Pi * i / h));
    float rho = std::sqrt(1 - z * z);
    for (uint32_t k = 0; k < n; ++k) b.Point(rho * Cos(k, n), rho * Sin(k, n), z);
  }
  // This return must stand before the top point: for h = 0 just one slot was reserved.
  if (h == 0) return;
  int32_t top = b.Point(0, 0, 1);
  // Ring i's point at step k; rings 0 and h are the poles.
  auto at = [&](uint32_t i, uint32_t k) { return i == 0 ? bottom : i == h ? top : bottom + 1 + int32_t((i - 1) * n + k); };
  for (uint32_t i = 1; i <= h; ++i)
    for (uint32_t k = 0; k < n; ++k)
    {
      uint32_t k1 = (k + 1) % n;
      float u0 = Ratio(k, n), u1 = Ratio(k + 1, n), v0 = Ratio(i - 1, h), v1 = Ratio(i, h);
      if (i == 1)
      {
        UVPair uv[3] = {{u0, v1}, {u1, v1}, {u0, v0}};
        b.Face({at(i, k), at(i, k1), bottom}, uv);
      }
      else if (i == h)
      {
        UVPair uv[3] = {{u0, v1}, {u1, v0}, {u0, v0}};
        b.Face({top, at(i - 1, k1), at(i - 1, k)}, uv);
      }
      else
      {
        UVPair uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        b.Face({at(i - 1, k), at(i, k), at(i, k1), at(i - 1, k1)}, uv);
      }
    }
}
} // namespace

void PrimitiveParams::Counts(int64_t &points, int64_t &faces) const
{
  // The generators' own counts, in 64 bits.
  int64_t x = std::max(segmentsX, 1u), y = std::max(segmentsY, 1u), z = std::max(segmentsZ, 1u);
  // Must agree with CircleFaces, and the cases below with the totals the generators reserve, since
  // PrimitiveFits judges by them. A box of 1000 segments on each axis gives 2 * 1001 * 1001 + 4000
  // * 999 = 6000002 points.
  auto circleFaces = [&](int64_t n) -> int64_t { return centre ? n : n < 3 ? 0 : (n - 2) / 2 + n % 2; };
  points = faces = 0;
  switch (kind)
  {
  case PrimitivePlane: points = (x + 1) * (y + 1), faces = x * y; break;
  case PrimitiveCircle: points = x + (centre ? 1 : 0), faces = circleFaces(x); break;
  case PrimitiveCylinder:
    points = 2 * (x + (centre ? 1 : 0)) + x * (z - 1), faces = 2 * circleFaces(x) + x * z;
    break;
  case PrimitiveBox:
    points = 2 * (x + 1) * (y + 1) + (2 * x + 2 * y) * (z - 1), faces = 2 * x * y + (2 * x + 2 * y) * z;
    break;
  case PrimitiveSphere:
  {
    int64_t h = y / 2;
    points = h == 0 ? 1 : 2 + x * (h - 1), faces = x * h;
    break;
  }
  default: break;
  }
}

bool PrimitiveFits(const ObjectData &level, const PrimitiveParams &params, uint64_t availableBytes, std::string &why)
{
  int64_t points, faces;
  params.Counts(points, faces);
  return level.GrowthFits(points, faces, "The primitive's", why, availableBytes);
}

bool CreatePrimitive(ObjectData &level, const PrimitiveParams &params, const G3dMatrix &transform, std::string *why,
                     uint64_t availableBytes)
{
  std::string reason;
  if (!PrimitiveFits(level, params, availableBytes, reason))
  {
    if (why) *why = reason;
    return false;
  }
  PrimitiveParams p = params;
  // Zero must be raised before a generator runs: Ratio would divide by it, and the unsigned z - 1
  // would wrap.
  p.segmentsX = std::max(p.segmentsX, 1u);
  p.segmentsY = std::max(p.segmentsY, 1u);
  p.segmentsZ = std::max(p.segmentsZ, 1u);
  G3dMatrix m, step;
  g3dMatrixScale(m, p.sizeX / 2, p.sizeY / 2, p.sizeZ / 2);
  g3dMatrixMultiply(m, transform, m);
  if (p.align == PrimitiveAlignBottom || p.align == PrimitiveAlignTop)
  {
    // Applied after the transform, so the shift is not turned by it: size Z 2 with bottom
    // alignment adds 1 to y.
    g3dMatrixTranslation(step, 0, p.align == PrimitiveAlignBottom ? p.sizeZ / 2 : -p.sizeZ / 2, 0);
    g3dMatrixMultiply(m, step, m);
  }
  // Taken before the build: new elements are appended, so those from these indices on are the
  // primitive's own.
  int32_t points = level.NPoints(), faces = level.NFaces();
  switch (p.kind)
  {
  case PrimitivePlane: BuildPlane(level, p, m); break;
  case PrimitiveCircle: BuildCircle(level, p, m); break;
  case PrimitiveCylinder: BuildCylinder(level, p, m); break;
  case PrimitiveBox: BuildBox(level, p, m); break;
  case PrimitiveSphere: BuildSphere(level, p, m); break;
  default: break;
  }
  Selection &sel = *level.GetSelection();
  sel.Clear();
  for (int32_t i = points; i < level.NPoints(); ++i) sel.SetWeightRaw(i, 255);
  for (int32_t i = faces; i < level.NFaces(); ++i) sel.SetFaceFlagRaw(i, 1);
  return true;
}
