// Gizmo mapping.
#include "tools/mapping/gizmoMap.hpp"

#include "base/Strings/leadingDecimal.hpp"
#include "document/commands/comInt.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace
{
// Maps the selected faces through the inverse of a gizmo matrix and one of four projections, then
// writes the resulting coordinates and a texture into the model. Dialog values pass from
// ReadGizmoBounds into the shared state, and StoreGizmoSettings copies them from there into the
// parameter block, so the bounds must be read before they are stored. Create inverts the matrix
// once; Execute, Save and CreateFromStream then work with the inverse alone.
constexpr double Pi = 3.14159265358979323846;
} // namespace

// The position in this list is the projection number that GizmoProject switches on and that saved
// records hold, so names and cases must keep the same order.
const char *const GizmoProjectionNames[4] = {"Cylindric (X,angle)", "Cylindric (X,distance)",
                                             "Speherical (One sing.)", "Speherical (Two sing.)"};

void GizmoMapParams::SetTexture(const char *name)
{
  // Clearing all 257 bytes first ends the name, as strncpy writes at most 256 of them, and keeps
  // the rest of a longer earlier name out of the bytes that ToBytes copies.
  std::memset(_texture, 0, sizeof _texture);
  if (name) std::strncpy(_texture, name, TextureBytes - 1);
}

void GizmoMapParams::ToBytes(char out[Bytes]) const
{
  // The offsets leave no padding: four floats fill 0 to 15, the projection 16 to 19, the flags 20
  // to 22, and the name runs from 23 to 279.
  ModelIo::StoreF32(out + 0, _uFrom);
  ModelIo::StoreF32(out + 4, _uTo);
  ModelIo::StoreF32(out + 8, _vFrom);
  ModelIo::StoreF32(out + 12, _vTo);
  ModelIo::StoreU32(out + 16, uint32_t(_projection));
  out[20] = char(_wrapU);
  out[21] = char(_wrapV);
  out[22] = char(_swapUV);
  std::memcpy(out + 23, _texture, TextureBytes);
}

GizmoMapParams GizmoMapParams::FromBytes(const char in[Bytes])
{
  GizmoMapParams p;
  p._uFrom = ModelIo::LoadF32(in + 0);
  p._uTo = ModelIo::LoadF32(in + 4);
  p._vFrom = ModelIo::LoadF32(in + 8);
  p._vTo = ModelIo::LoadF32(in + 12);
  p._projection = int32_t(ModelIo::LoadU32(in + 16));
  p._wrapU = uint8_t(in[20]);
  p._wrapV = uint8_t(in[21]);
  p._swapUV = uint8_t(in[22]);
  std::memcpy(p._texture, in + 23, TextureBytes);
  p._texture[TextureBytes - 1] = 0;
  return p;
}

void GizmoProject(int32_t projection, float x, float y, float z, float &u, float &v)
{
  double r = std::sqrt(double(x) * x + double(y) * y);
  switch (projection)
  {
  case 0:
    // The seam lies at positive y: (0, -1) gives u = 0.5, (1, 0) gives 0.25, and on either side of
    // (0, 1) u jumps between 0 and 1.
    u = float(0.5 - std::atan2(double(x), -double(y)) / (2 * Pi));
    v = float((1 - double(z)) / 2);
    return;
  case 1:
    // Here u is the plain distance from the z axis, so it passes 1 for points farther out than one
    // gizmo unit.
    u = float(r);
    v = float((1 - double(z)) / 2);
    return;
  case 2:
  {
    double a = std::atan2(double(x), double(y));
    double e = std::atan2(-double(z), r);
    // s is the distance from the centre of the texture: 0 at the negative z pole, 0.25 at z = 0
    // and 0.5 at the positive z pole, which is therefore spread over a whole circle. The point (1,
    // 0, 0) lands on (0.5, 0.75).
    double s = (1 - (e / Pi + 0.5)) / 2;
    u = float(0.5 + s * std::cos(a));
    v = float(0.5 + s * std::sin(a));
    return;
  }
  case 3:
    // u runs from -0.5 to 0.5 here, not from 0 to 1; v goes from 0 at positive z to 1 at negative
    // z.
    u = float(std::atan2(double(x), double(y)) / (2 * Pi));
    v = float(std::atan2(-double(z), r) / Pi + 0.5);
    return;
  default:
    u = v = 0;
  }
}

GizmoMappingState &GetGizmoMappingState()
{
  static GizmoMappingState state;
  return state;
}

void StoreGizmoSettings(GizmoMappingState &state, int32_t projection, bool wrapU, bool wrapV, bool swapUV,
                        const char *texture)
{
  GizmoMapParams &p = state.lastApplied;
  p._projection = projection;
  p._wrapU = wrapU ? 1 : 0;
  p._wrapV = wrapV ? 1 : 0;
  p._swapUV = swapUV ? 1 : 0;
  p.SetTexture(texture);
  p._uFrom = state.bounds[0];
  p._uTo = state.bounds[1];
  p._vFrom = state.bounds[2];
  p._vTo = state.bounds[3];
}

void ReadGizmoBounds(GizmoMappingState &state, const char *const texts[4])
{
  for (int32_t i = 0; i < 4; ++i)
  {
    float value = float(LeadingDecimal(texts[i] ? texts[i] : ""));
    // A number such as 1e39 is finite as a double but not as a float, hence the test after the
    // narrowing.
    state.bounds[i] = std::isfinite(value) ? value : 0;
  }
}

double G3dDeterminant(const G3dMatrix &m)
{
  // Laplace expansion along the first row over 2x2 minors of the lower two rows.
  auto e = [&m](int r, int c) { return double(m.m[4 * r + c]); };
  // s0 to s5 are the minors of the upper two rows and c0 to c5 those of the lower two. Each
  // product pairs an s with the c of the two remaining columns: s0 uses columns 0 and 1, c5
  // columns 2 and 3.
  double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

CIGizmoMap *CIGizmoMap::Create(const G3dMatrix &gizmo, const GizmoMapParams &params)
{
  double det = G3dDeterminant(gizmo);
  // Written as a negated comparison so that a determinant that is not a number is refused too. A
  // uniform scale of 1e-5 has determinant 1e-15 and is refused.
  if (!(std::fabs(det) >= 1e-12)) return nullptr;
  G3dMatrix inverse;
  g3dMatrixInvert(gizmo, inverse);
  for (float e : inverse.m)
    if (!std::isfinite(e)) return nullptr;
  return new CIGizmoMap(inverse, params);
}

int32_t CIGizmoMap::Execute(LODObject *model)
{
  // Done before the level is looked up, so the lists are marked even when there is no active
  // level.
  if (GComInt) GComInt->SetTextureListsStale(true);
  ObjectData *level = model->Active();
  if (!level) return 0;
  const Selection &sel = *level->GetSelection();
  const float *m = _toGizmo.m;
  struct Cached
  {
    float u, v;
    bool computed;
  };
  // Faces share points, so each projection is kept by point index. The separate flag is needed
  // because (0, 0) is also a valid result.
  std::vector<Cached> cache(size_t(level->NPoints()), Cached{0, 0, false});
  // Banked once; each face then holds another reference to it.
  LockedRString texture;
  texture.SetBanked(RString(_params._texture));
  float du = _params._uTo - _params._uFrom, dv = _params._vTo - _params._vFrom;
  for (int32_t f = 0; f < level->NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(level, f);
    int32_t n = face.N();
    float us[4], vs[4];
    for (int32_t i = 0; i < n; ++i)
    {
      int32_t p = face.GetPoint(i);
      // The unsigned comparison catches negative indices as well as those past the end; such a
      // vertex projects to (0, 0).
      if (uint32_t(p) >= cache.size())
      {
        us[i] = vs[i] = 0;
        continue;
      }
      Cached &c = cache[size_t(p)];
      if (!c.computed)
      {
        const PointRecord &pt = level->Point(p);
        float x = pt[0] * m[0] + pt[1] * m[4] + pt[2] * m[8] + m[12];
        float y = pt[0] * m[1] + pt[1] * m[5] + pt[2] * m[9] + m[13];
        float z = pt[0] * m[2] + pt[1] * m[6] + pt[2] * m[10] + m[14];
        GizmoProject(_params._projection, x, y, z, c.u, c.v);
        c.computed = true;
      }
      us[i] = c.u;
      vs[i] = c.v;
    }
    // An assignment takes the string bank's lock: skipped where the face has the name.
    if (level->Face(f).texture != texture) level->Face(f).texture = texture;
    // Brings the values into [0, 1), then lifts those more than half a turn below the largest: 0.9
    // and 0.1 become 0.9 and 1.1, so the face does not stretch back across the whole texture. It
    // works on the face's own copies, leaving the cached values intact for neighbouring faces.
    auto wrap = [n](float *w) {
      float largest = -1e10f;
      for (int32_t i = 0; i < n; ++i)
      {
        w[i] -= std::floor(w[i]);
        if (w[i] > largest) largest = w[i];
      }
      for (int32_t i = 0; i < n; ++i)
        if (largest - w[i] > 0.5f) w[i] += 1;
    };
    // Wrapping comes before the swap, so each flag refers to the projected axis and not to the
    // final one.
    if (_params._wrapU) wrap(us);
    if (_params._wrapV) wrap(vs);
    for (int32_t i = 0; i < n; ++i)
    {
      float u = us[i], v = vs[i];
      if (_params._swapUV) std::swap(u, v);
      // With bounds 2 to 4, a projected 0.5 becomes 3 and a wrapped 1.1 becomes 4.2. Bounds in
      // falling order mirror the texture.
      face.SetUV(i, _params._uFrom + u * du, _params._vFrom + v * dv);
    }
  }
  return 0;
}

void CIGizmoMap::Save(std::ostream &out) const
{
  for (float e : _toGizmo.m) ModelIo::PutF32(out, e);
  char bytes[GizmoMapParams::Bytes];
  _params.ToBytes(bytes);
  out.write(bytes, sizeof bytes);
}

CICommand *CIGizmoMap::CreateFromStream(std::istream &in)
{
  char bytes[RecordBytes];
  if (!in.read(bytes, sizeof bytes)) return nullptr;
  G3dMatrix toGizmo;
  for (int32_t i = 0; i < 16; ++i) toGizmo.m[i] = ModelIo::LoadF32(bytes + 4 * i);
  // The stored matrix is already the inverse, so it goes straight to the constructor; Create would
  // invert it again.
  return new CIGizmoMap(toGizmo, GizmoMapParams::FromBytes(bytes + 64));
}
