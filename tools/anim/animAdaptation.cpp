// Animation adaptation and normalization against a reference level.
#include "tools/anim/animAdaptation.hpp"

#include "base/Common/progressBar.hpp"
#include "document/commands/commandStream.hpp"
#include "document/commands/comIntPorts.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "tools/toolGeometry.hpp"

#include <istream>
#include <ostream>
#include <vector>

// A weight only decides whether a point counts, not how much: points at x = 0 and x = 4 give 2
// whatever their non-zero weights.
bool SelectionCentre(const ObjectData &level, const Selection &sel, Vector3P &out)
{
  Vector3P sum;
  int32_t count = 0;
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (sel.PointSelected(p))
    {
      sum += level.Point(p).Position();
      ++count;
    }
  if (count == 0) return false;
  out = sum * (1.0f / float(count));
  return true;
}

namespace
{
// A phase of the level at the time, holding the level's current points.
AnimationPhase PhaseOfCurrentPoints(ObjectData &level, float time)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  phase.Redefine(&level);
  return phase;
}
} // namespace

CIToolAdaptaceAnimace::CIToolAdaptaceAnimace(float resolution) : _resolution(resolution) { _recordable = false; }

int32_t CIToolAdaptaceAnimace::Execute(LODObject *model)
{
  ObjectData *active = model->Active();
  int32_t referenceIndex = model->FindLevel(_resolution);
  if (!active || referenceIndex < 0) return -1;
  ObjectData &a = *active;
  ObjectData &r = *model->Level(referenceIndex);

  // The centres below and the new first phase are taken from the active level's current points, so
  // its phase 0 has to be current first.
  if (a.NAnimations() > 0) a.UseAnimation(0);
  if (r.NAnimations() == 0)
  {
    GetMessageBox()->ShowMessage("No animations in reference object", IMessageBox::Plain);
    return -1;
  }
  r.UseAnimation(0);

  // The selections both levels have, each with a centre in both at phase 0.
  struct Pair
  {
    int32_t reference, active;
    Vector3P offset; // Ca - Cr
    Vector3P centre; // Ca
  };
  std::vector<Pair> pairs;
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    const NamedSelection *rs = r.GetNamedSelConst(i);
    if (!rs) continue;
    // Selections are matched by name, since the same name may sit in different slots of the two
    // levels.
    int32_t k = a.FindNamedSel(rs->Name());
    if (k < 0) continue;
    Vector3P cr, ca;
    if (!SelectionCentre(r, *rs, cr) || !SelectionCentre(a, *a.GetNamedSelConst(k), ca)) continue;
    pairs.push_back({i, k, ca - cr, ca});
  }

  // Read before the deletion below: when both levels are the same object, its phases and their
  // times go away with it.
  float firstTime = r.GetAnimation(r.CurrentAnimation())->GetTime();
  a.DeleteAllAnimations();
  a.AddAnimation(PhaseOfCurrentPoints(a, firstTime));
  a.UseAnimation(0);

  // The reference may be the active level itself, which has one phase left now.
  int32_t count = r.NAnimations();
  ProgressBar<int> progress(count);
  for (int32_t t = 1; t < count; ++t)
  {
    progress.AdvanceNext(1);
    r.UseAnimation(t);
    float time = r.GetAnimation(t)->GetTime();
    // Phase 0 is current here, so each new phase starts from the phase 0 shape and the moves do
    // not build up from one phase to the next.
    a.AddAnimation(PhaseOfCurrentPoints(a, time));
    int32_t phase = a.AnimationIndex(time);
    if (phase < 0) continue;
    a.UseAnimation(phase);
    for (const Pair &pair : pairs)
    {
      const NamedSelection *rs = r.GetNamedSelConst(pair.reference);
      const NamedSelection *as = a.GetNamedSelConst(pair.active);
      Vector3P now;
      if (!rs || !as || !SelectionCentre(r, *rs, now)) continue;
      // The active centre cancels out, leaving now - Cr. With Cr = (1,0,0), Ca = (5,0,0) and now =
      // (1,2,0), this is (-4,2,0) + (4,0,0) = (0,2,0).
      Vector3P move = (now - pair.centre) + pair.offset;
      for (int32_t p = 0; p < a.NPoints(); ++p)
        if (as->PointSelected(p)) a.Point(p).SetPosition(a.Point(p).Position() + move);
    }
    // Back to phase 0, whose points the next pass copies into its new phase.
    a.UseAnimation(0);
  }
  r.UseAnimation(0);
  return 0;
}

CIToolNormalAnim::CIToolNormalAnim(float resolution, const char *selection, bool selectedOnly)
    : _selection(selection ? selection : ""), _resolution(resolution), _selectedOnly(selectedOnly)
{
}

namespace
{
// The first selected face of the named selection and its frame in the level's current
// points; false when there is no such face or it has no frame.
bool AnchorFrame(ObjectData &level, const char *name, int32_t &face, G3dMatrix &frame)
{
  // Works on whichever phase is current, so callers choose the phase beforehand. The face index
  // stays -1 when nothing is selected, and the final test then keeps it from reaching FaceFrame.
  const NamedSelection *sel = level.GetNamedSelByName(name);
  if (!sel) return false;
  face = -1;
  for (int32_t f = 0; f < level.NFaces() && face < 0; ++f)
    if (sel->FaceSelected(f)) face = f;
  return face >= 0 && FaceFrame(FaceT(&level, face), frame);
}
} // namespace

// Each phase is carried by one rigid matrix, built from its own anchor frame and the reference
// frame. The reference frame is copied before any phase switch, so it holds still even when the
// reference is the active level. Without phases nothing moves and the result is 0.
int32_t CIToolNormalAnim::Execute(LODObject *model)
{
  ObjectData *active = model->Active();
  int32_t referenceIndex = model->FindLevel(_resolution);
  if (!active || referenceIndex < 0) return -1;
  ObjectData &a = *active;
  int32_t face;
  G3dMatrix reference, frame;
  if (!AnchorFrame(*model->Level(referenceIndex), _selection.c_str(), face, reference)) return -1;
  // Overwrites the face index found in the reference level: from here on it belongs to the active
  // level, whose numbering may differ. The frame itself is computed again for each phase.
  if (!AnchorFrame(a, _selection.c_str(), face, frame)) return -1;

  const Selection &selected = *a.GetSelection();
  int32_t current = a.CurrentAnimation();
  int32_t result = 0;
  for (int32_t k = 0; k < a.NAnimations() && result == 0; ++k)
  {
    a.UseAnimation(k);
    if (!FaceFrame(FaceT(&a, face), frame))
    {
      result = -1;
      // Leaves only the loop, so the phase that was current at the start is still restored below.
      break;
    }
    G3dMatrix inverse, m;
    g3dMatrixInvert(frame, inverse);
    // Points are row vectors, so the inverse acts first: it takes a point into the anchor face's
    // frame, and the reference frame takes it out again. If the frames differ only in origin,
    // (3,0,0) against (1,0,0), every point moves by -2 in x.
    g3dMatrixMultiply(inverse, reference, m);
    for (int32_t p = 0; p < a.NPoints(); ++p)
    {
      if (_selectedOnly && !selected.PointSelected(p)) continue;
      const Vector3P &v = a.Point(p).Position();
      Vector3P moved;
      // Row 3 of the matrix holds the translation. The result is gathered in a separate vector
      // because all three components need the old coordinates.
      for (int c = 0; c < 3; ++c) moved[c] = v.x * m(0, c) + v.y * m(1, c) + v.z * m(2, c) + m(3, c);
      a.Point(p).SetPosition(moved);
    }
  }
  if (a.NAnimations() > 0) a.UseAnimation(current);
  return result;
}

// The order and sizes written here must stay in step with CreateFromStream, which reads the fields
// back one by one.
void CIToolNormalAnim::Save(std::ostream &out) const
{
  WriteStreamString(_selection.c_str(), out);
  ModelIo::PutF32(out, _resolution);
  out.put(char(_selectedOnly ? 1 : 0));
}

CICommand *CIToolNormalAnim::CreateFromStream(std::istream &in)
{
  char name[256];
  ReadStreamString(256, in, name);
  float resolution;
  if (in.fail() || !ModelIo::GetF32(in, resolution)) return nullptr;
  // Kept as an int so that the end of the stream stays distinct from a byte of 255; any non-zero
  // byte counts as true.
  int flag = in.get();
  if (flag == std::char_traits<char>::eof()) return nullptr;
  return new CIToolNormalAnim(resolution, name, flag != 0);
}
