// The point transforms: the numeric and the free-hand command, offset normals, preview
// and the centred pin.
#include "document/transforms/transformCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace
{
constexpr float DegreesToRadians = 3.14159265358979f / 180;
// Phases timed earlier lie outside the animation.
constexpr float FirstPhaseTime = -0.00001f;

// The point times m, divided by w when w is not 1.
Vector3P TransformPoint(const G3dMatrix &m, const Vector3P &p)
{
  G3dVector v{p.x, p.y, p.z, 1}, o;
  g3dTransformVector4(m, v, o);
  // Affine matrices leave w at 1, so only a projective one pays for the division.
  if (o.w != 1)
  {
    float inv = 1 / o.w;
    o.x *= inv, o.y *= inv, o.z *= inv;
  }
  return Vector3P(o.x, o.y, o.z);
}

bool IsFinite(const Vector3P &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// T(-c) * m * T(c).
void AboutCentre(const Vector3P &c, const G3dMatrix &m, G3dMatrix &out)
{
  // Points are row vectors, so the leftmost matrix acts first. Scaling by 2 about x = 10 takes 12
  // to 2, then 4, then 14, and leaves 10 in place.
  G3dMatrix to, back;
  g3dMatrixTranslation(to, -c.x, -c.y, -c.z);
  g3dMatrixTranslation(back, c.x, c.y, c.z);
  g3dMatrixMultiply(to, m, out);
  // Here out is both an operand and the result, so g3dMatrixMultiply has to allow that; the
  // rotation steps in MakeMatrix rely on it too.
  g3dMatrixMultiply(out, back, out);
}

void PutBool32(std::ostream &out, bool v) { ModelIo::PutU32(out, v ? 1 : 0); }
bool GetBool32(std::istream &in, bool &v)
{
  uint32_t raw;
  if (!ModelIo::GetU32(in, raw)) return false;
  v = raw != 0;
  return true;
}
} // namespace

// The order and widths are the recorded format, and LoadParams has to read them back identically.
void TransformParams::SaveParams(std::ostream &out) const
{
  PutBool32(out, allAnimations);
  PutBool32(out, allLods);
  PutBool32(out, selectedOnly);
  ModelIo::PutF32(out, x);
  ModelIo::PutF32(out, y);
  ModelIo::PutF32(out, z);
  ModelIo::PutU32(out, uint32_t(commandId));
}

bool TransformParams::LoadParams(std::istream &in)
{
  uint32_t id;
  if (!GetBool32(in, allAnimations) || !GetBool32(in, allLods) || !GetBool32(in, selectedOnly) ||
      !ModelIo::GetF32(in, x) || !ModelIo::GetF32(in, y) || !ModelIo::GetF32(in, z) || !ModelIo::GetU32(in, id))
    return false;
  // The id is taken unchecked; an unknown one becomes the identity in MakeMatrix.
  commandId = int32_t(id);
  // Neither the pin nor this flag is in the stream, so a reloaded rotation or scale turns about
  // the mean or the origin instead.
  relativeToPin = false;
  return true;
}

void TransformParams::MakeMatrix(const ObjectData &active, G3dMatrix &out) const
{
  // Set first, so that the early return for other command ids still hands back a usable matrix.
  g3dMatrixIdentity(out);
  if (commandId == TransformMove)
  {
    g3dMatrixTranslation(out, x, y, z);
    return;
  }
  if (commandId != TransformRotate && commandId != TransformScale) return;
  Vector3P centre(0, 0, 0);
  // With all phases or all levels there is no single set of points to average, so without a pin
  // the centre stays at the origin.
  if (relativeToPin) centre = pin;
  else if (!allAnimations && !allLods)
  {
    const Selection &sel = *active.GetSelection();
    int32_t count = 0;
    for (int32_t i = 0; i < active.NPoints(); ++i)
      if (!selectedOnly || sel.PointSelected(i)) centre += active.Point(i).Position(), ++count;
    // No point to take the mean of: the origin, never 0 / 0.
    centre = count ? centre * (1.0f / float(count)) : Vector3P(0, 0, 0);
  }
  G3dMatrix m, step;
  if (commandId == TransformRotate)
  {
    g3dMatrixRotationX(m, x * DegreesToRadians);
    g3dMatrixRotationY(step, y * DegreesToRadians);
    g3dMatrixMultiply(m, step, m);
    g3dMatrixRotationZ(step, z * DegreesToRadians);
    g3dMatrixMultiply(m, step, m);
  }
  else
    g3dMatrixScale(m, x, y, z);
  AboutCentre(centre, m, out);
}

namespace
{
// Moves points the whole way whatever their selection weight, and does not consult the locked
// points, unlike CIFreeHandTrns::Execute.
void ApplyToLevel(ObjectData &level, const G3dMatrix &m, bool selectedOnly, bool allAnimations)
{
  const Selection &sel = *level.GetSelection();
  auto moves = [&](int32_t i) { return !selectedOnly || sel.PointSelected(i); };
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (moves(i)) level.Point(i).SetPosition(TransformPoint(m, level.Point(i).Position()));
  if (!allAnimations) return;
  for (int32_t k = 0; k < level.NAnimations(); ++k)
  {
    AnimationPhase &phase = *level.GetAnimation(k);
    if (phase.GetTime() < FirstPhaseTime) continue;
    // Comes before the phase is indexed by the level's point numbers.
    phase.Validate();
    for (int32_t i = 0; i < level.NPoints(); ++i)
      if (moves(i)) phase[i] = TransformPoint(m, phase[i]);
  }
}
} // namespace

void TransformParams::BuildTransform(LODObject &model) const
{
  ObjectData *active = model.Active();
  if (!active) return;
  G3dMatrix m;
  // Built once, from the active level, so that every level gets the same transform.
  MakeMatrix(*active, m);
  if (!allLods)
  {
    ApplyToLevel(*active, m, selectedOnly, allAnimations);
    return;
  }
  // The levels' selections differ, so every point of every level moves, as the preview
  // shows it.
  for (int32_t i = 0; i < model.NLevels(); ++i) ApplyToLevel(*model.Level(i), m, false, allAnimations);
}

bool TransformParams::HasWork(const ObjectData &active) const
{
  // With all levels set, BuildTransform ignores the selection, so there is work even when nothing
  // is selected.
  return allLods || !selectedOnly || active.CountSelectedPoints() > 0;
}

// Returns 0 even when there is no active level and nothing was moved; CIFreeHandTrns::Execute
// returns -1 in that case.
int32_t CITransformPoints::Execute(LODObject *model)
{
  _params.BuildTransform(*model);
  return 0;
}

// The caller receives a newly allocated command, or null when the stream ends early.
CICommand *CITransformPoints::CreateFromStream(std::istream &in)
{
  TransformParams params;
  if (!params.LoadParams(in)) return nullptr;
  return new CITransformPoints(params);
}

// The phase factors start empty, so a new or reloaded command moves only the level's own points
// until SetPhaseFactors is called.
CIFreeHandTrns::CIFreeHandTrns(const G3dMatrix &transform, bool duplicateFirst, bool alongNormals)
    : _transform(transform), _duplicateFirst(duplicateFirst), _alongNormals(alongNormals)
{
}

void CIFreeHandTrns::SetPhaseFactors(int32_t count, const float *factors)
{
  // The factors are copied, and a negative count is treated as 0.
  _phaseFactors.assign(factors, factors + (count > 0 ? count : 0));
}

// The output must not be the input matrix, since it is overwritten with the identity before m is
// read. With f = 0.5, a scale of 3 becomes 3 * 0.5 + 0.5 = 2. A 90 degree turn about Z gives the
// row (0.5, 0.5, 0), which normalises to (0.707, 0.707, 0), a 45 degree turn.
void PhaseMatrix(const G3dMatrix &m, float f, G3dMatrix &out)
{
  g3dMatrixIdentity(out);
  bool rotates = false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
    {
      out(r, c) = m(r, c) * f + (r == c ? 1 - f : 0);
      if (r != c && out(r, c) != 0) rotates = true;
    }
  for (int c = 0; c < 3; ++c) out(3, c) = m(3, c) * f;
  // A purely diagonal matrix is a scale, and normalising its rows would undo it.
  if (!rotates) return;
  for (int r = 0; r < 3; ++r)
  {
    Vector3P row(out(r, 0), out(r, 1), out(r, 2));
    row.Normalize();
    out(r, 0) = row.x, out(r, 1) = row.y, out(r, 2) = row.z;
  }
}

namespace
{
float TranslationSum(const G3dMatrix &m) { return m(3, 0) + m(3, 1) + m(3, 2); }

// Moves a point (or its position in a phase) by its weight towards its target.
Vector3P Blend(const Vector3P &p, const Vector3P &target, float f)
{
  Vector3P q = p + (target - p) * f;
  // A result that is not finite is replaced by the origin, so no NaN or infinity is stored in the
  // model.
  return IsFinite(q) ? q : Vector3P(0, 0, 0);
}
} // namespace

int32_t CIFreeHandTrns::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  if (_duplicateFirst)
  {
    if (level->NNormals() == 0) level->RecalcNormals();
    // The copy is taken before anything moves, so the duplicate starts at the original positions.
    // A failed merge ends the command with no point moved.
    ObjectData part(*level);
    part.CropSelection();
    if (!level->Merge(part)) return -1;
  }
  std::vector<Vector3P> offsets;
  // Has to follow the merge: the offsets are indexed by point number, and merging can add points.
  if (_alongNormals) ComputeOffsetNormals(offsets, *level);
  const Selection &sel = *level->GetSelection();
  const Selection &locked = *level->GetLocked();
  // Shared by the level's points and its phases; the callback returns a reference to the position
  // to change. A weight of 51 moves a point 51 / 255 = 0.2 of the way.
  auto moveAll = [&](const G3dMatrix &m, auto &&position) {
    float t = TranslationSum(m);
    for (int32_t i = 0; i < level->NPoints(); ++i)
    {
      uint8_t w = sel.PointWeight(i);
      if (w == 0 || locked.PointSelected(i)) continue;
      Vector3P &p = position(i);
      Vector3P target = _alongNormals ? p + offsets[size_t(i)] * t : TransformPoint(m, p);
      p = Blend(p, target, float(w) / 255);
    }
  };
  moveAll(_transform, [&](int32_t i) -> Vector3P & { return level->Point(i); });
  // The shorter of the two lists decides, so neither is read past its end when animations were
  // added or removed after the factors were set.
  int32_t phases = std::min(int32_t(_phaseFactors.size()), level->NAnimations());
  for (int32_t k = 0; k < phases; ++k)
  {
    float f = _phaseFactors[size_t(k)];
    // A factor of 0 would give the identity, so the phase is left untouched.
    if (f == 0) continue;
    G3dMatrix m;
    PhaseMatrix(_transform, f, m);
    AnimationPhase &phase = *level->GetAnimation(k);
    phase.Validate();
    // The phases reuse the offset normals of the level's own geometry; only the distance changes,
    // through the translation scaled by f.
    moveAll(m, [&](int32_t i) -> Vector3P & { return phase[i]; });
  }
  return 0;
}

void CIFreeHandTrns::Save(std::ostream &out) const
{
  for (float v : _transform.m) ModelIo::PutF32(out, v);
  // The flags are single bytes here, not the 32-bit integers that TransformParams writes.
  out.put(char(_duplicateFirst ? 1 : 0));
  out.put(char(_alongNormals ? 1 : 0));
}

CICommand *CIFreeHandTrns::CreateFromStream(std::istream &in)
{
  G3dMatrix m;
  for (float &v : m.m)
    if (!ModelIo::GetF32(in, v)) return nullptr;
  char duplicate, along;
  if (!in.get(duplicate) || !in.get(along)) return nullptr;
  return new CIFreeHandTrns(m, duplicate != 0, along != 0);
}

// Works in two passes, because the angles need each point's finished mean normal. Where two faces
// with unit normals along X and Y meet, each lies 45 degrees from the mean and is scaled by 1.414;
// their average is (0.707, 0.707, 0).
void ComputeOffsetNormals(std::vector<Vector3P> &out, ObjectData &level)
{
  level.RecalcNormals();
  int32_t nPoints = level.NPoints();
  out.assign(size_t(nPoints), Vector3P(0, 0, 0));
  const Selection &sel = *level.GetSelection();
  // Entries of unselected faces are never filled in; the second pass repeats the same selection
  // test and so does not read them.
  std::vector<Vector3P> faceNormals(size_t(level.NFaces()));
  std::vector<Vector3P> mean(size_t(nPoints), Vector3P(0, 0, 0));
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(&level, f);
    face.CalculateNormal(faceNormals[size_t(f)]);
    const FaceRecord &rec = level.Face(f);
    for (int32_t j = 0; j < rec.n; ++j) mean[size_t(rec.vs[j].point)] += faceNormals[size_t(f)];
  }
  for (Vector3P &n : mean) n.Normalize();
  std::vector<int32_t> count(size_t(nPoints), 0);
  // Just below a right angle: a face this steep would push the point off to infinity.
  constexpr double Steepest = 1.57069632675;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    const Vector3P &fn = faceNormals[size_t(f)];
    const FaceRecord &rec = level.Face(f);
    for (int32_t j = 0; j < rec.n; ++j)
    {
      int32_t p = rec.vs[j].point;
      // Rounding can push the dot product just past 1, where acos would return NaN.
      double c = std::clamp(double(mean[size_t(p)].Dot(fn)), -1.0, 1.0);
      double theta = std::acos(c);
      // Negated so that a NaN angle is skipped as well.
      if (!(theta < Steepest)) continue;
      double t = std::tan(theta);
      // The square root of tan squared plus 1 equals 1 / cos.
      out[size_t(p)] += fn * float(std::sqrt(t * t + 1));
      ++count[size_t(p)];
    }
  }
  // Divides by the faces that were kept, not all adjacent ones; points without any keep (0, 0, 0).
  for (int32_t i = 0; i < nPoints; ++i)
    if (count[size_t(i)] > 0) out[size_t(i)] *= 1.0f / float(count[size_t(i)]);
}

Vector3P PreviewPointPosition(const G3dMatrix &m, bool alongNormals, const Vector3P &offsetNormal, const Vector3P &p,
                              float f)
{
  // The same target formula as in CIFreeHandTrns::Execute; change both together, or the preview
  // will not match the result.
  Vector3P q = alongNormals ? p + offsetNormal * TranslationSum(m) : TransformPoint(m, p);
  // A negative f means no blending, so the full move is shown.
  if (f >= 0) q = p + (q - p) * f;
  return q;
}

Vector3P CenterPinPosition(const ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  // Hidden points are left out only when there is no selection; a selected point counts even if it
  // is hidden.
  bool bySelection = !sel.IsEmpty();
  Vector3P sum(0, 0, 0);
  int32_t count = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (bySelection ? sel.PointSelected(i) : !hidden.PointSelected(i)) sum += level.Point(i).Position(), ++count;
  return count ? sum * (1.0f / float(count)) : Vector3P(0, 0, 0);
}

void RegisterTransformCommands()
{
  // Each id equals the command's GetMacroTypeId, which pairs a recorded command with the loader
  // that reads its Save format.
  GetCommandFactory()->Register(CITransformPoints::TypeId, &CITransformPoints::CreateFromStream);
  GetCommandFactory()->Register(CIFreeHandTrns::TypeId, &CIFreeHandTrns::CreateFromStream);
}
