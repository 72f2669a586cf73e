// Region selection: rectangle and click picking, growth to connected parts, and the
// combination of a new selection with the current one.
#include "document/selection/regionSelection.hpp"

#include "document/commands/comInt.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/objectData.hpp"
#include "model/proxy.hpp"
#include "base/Math/math3dP.hpp"

#include <algorithm>

namespace
{
// SetOwner is given a non-const level, while the functions here receive a const one.
ObjectData *Owner(const ObjectData &level) { return const_cast<ObjectData *>(&level); }

// Empties out and makes it a selection of the level.
void StartSelection(const ObjectData &level, Selection &out)
{
  out.SetOwner(Owner(level));
  out.Clear();
}

// Null when the level has no selection of that name; callers then treat no point or face as a
// proxy's.
const Selection *ShownProxies(const ObjectData &level)
{
  int32_t i = level.FindNamedSel(ShownProxiesName);
  return i < 0 ? nullptr : level.GetNamedSelConst(i);
}

// A face without corners passes this test but fails AnyPointIn.
bool AllPointsIn(const FaceRecord &face, const Selection &sel)
{
  for (int32_t j = 0; j < face.n; ++j)
    if (!sel.PointSelected(face.vs[j].point)) return false;
  return true;
}

bool AnyPointIn(const FaceRecord &face, const Selection &sel)
{
  for (int32_t j = 0; j < face.n; ++j)
    if (sel.PointSelected(face.vs[j].point)) return true;
  return false;
}
} // namespace

void RegionCandidatePoints(const ObjectData &level, std::vector<uint8_t> &out)
{
  const Selection &hidden = *level.GetHidden();
  const Selection *proxies = ShownProxies(level);
  out.assign(size_t(level.NPoints()), 0);
  for (int32_t i = 0; i < level.NPoints(); ++i)
    out[size_t(i)] = !hidden.PointSelected(i) && !(proxies && proxies->PointSelected(i));
}

void VisibleFaces(const ObjectData &level, std::vector<uint8_t> &out)
{
  const Selection &hidden = *level.GetHidden();
  const Selection *proxies = ShownProxies(level);
  out.assign(size_t(level.NFaces()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    out[size_t(f)] = !hidden.FaceSelected(f) && !(proxies && proxies->FaceSelected(f));
}

void SelectPointsInRect(const ObjectData &level, const G3dMatrix &combined, const ScreenRect &rect, Selection &out)
{
  StartSelection(level, out);
  // A drag may run in any direction, so the corners are put in order before Contains is asked.
  ScreenRect r = rect.Normalized();
  std::vector<uint8_t> candidate;
  RegionCandidatePoints(level, candidate);
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!candidate[size_t(i)]) continue;
    ScreenPoint s = ProjectToScreen(combined, level.Point(i));
    // The depth test is needed as well, because a point behind the camera can still project to a
    // place inside the rectangle.
    if (s.InFront() && r.Contains(s.x, s.y)) out.SetWeightRaw(i, 255);
  }
}

namespace
{
// The face of level, among those flagged in faces, whose triangle lies nearest in front
// at (x, y); where projects a point to the window. -1 for none.
template <class Where>
int32_t PickAmong(const ObjectData &level, const std::vector<uint8_t> &faces, Where where, float x, float y,
                  float &bestDepth)
{
  // Each point is projected once, however many faces share it.
  std::vector<ScreenPoint> screen(size_t(level.NPoints()));
  std::vector<uint8_t> projected(size_t(level.NPoints()), 0);
  // Projects on first use. The references it returns stay valid because screen is never resized,
  // which lets v below keep pointers to them.
  auto at = [&](int32_t p) -> const ScreenPoint & {
    if (!projected[size_t(p)])
    {
      screen[size_t(p)] = where(level.Point(p).Position());
      projected[size_t(p)] = 1;
    }
    return screen[size_t(p)];
  };
  // The window points run through the drawing context's strip hit test, which therefore
  // projects nothing; the probe is the window point at depth 0.
  C3DC strip;
  const Vector3P probe(x, y, 0);
  auto windowPoint = [](const ScreenPoint *s) { return Vector3P(s->x, s->y, s->z); };
  int32_t best = -1;
  // The first hit is taken whatever bestDepth held before, and of equal depths the earlier face
  // wins. Without a hit bestDepth is left untouched.
  auto consider = [&](int32_t f) {
    float depth = strip.GetLastDepth();
    if (best < 0 || depth < bestDepth) best = f, bestDepth = depth;
  };
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!faces[size_t(f)]) continue;
    const FaceRecord &face = level.Face(f);
    // v has room for four corners, and fewer than three make no triangle.
    if (face.n < 3 || face.n > 4) continue;
    const ScreenPoint *v[4];
    bool front = true;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t j = 0; j < face.n; ++j)
    {
      // The unsigned cast catches both ends in one test: -1 turns into a huge number and fails
      // like an index past the last point. The break below then comes before the point is looked
      // up.
      if (uint32_t(face.vs[j].point) >= uint32_t(level.NPoints())) front = false;
      if (!front) break;
      v[j] = &at(face.vs[j].point);
      front = v[j]->InFront();
      if (j == 0) minX = maxX = v[j]->x, minY = maxY = v[j]->y;
      minX = std::min(minX, v[j]->x), maxX = std::max(maxX, v[j]->x);
      minY = std::min(minY, v[j]->y), maxY = std::max(maxY, v[j]->y);
    }
    // Outside the box of its points the point lies in none of the face's triangles.
    if (!front || x < minX || x > maxX || y < minY || y > maxY) continue;
    // The strip 1, 2, 0, 3 makes the triangles (1, 2, 0) and (0, 2, 3): the fan in which
    // faces are filled, so a click hits what the view shows.
    strip.BeginStrip(windowPoint(v[1]), windowPoint(v[2]));
    if (strip.StripHitTest(windowPoint(v[0]), probe)) consider(f);
    if (face.n == 4 && strip.StripHitTest(windowPoint(v[3]), probe)) consider(f);
  }
  return best;
}
} // namespace

int32_t PickFace(const ObjectData &level, const G3dMatrix &combined, float x, float y, float *depth)
{
  std::vector<uint8_t> visible;
  VisibleFaces(level, visible);
  // Also what the caller's depth receives when no face is hit, so the return value has to be
  // checked first.
  float best = 0;
  int32_t face = PickAmong(level, visible, [&](const Vector3P &p) { return ProjectToScreen(combined, p); }, x, y, best);
  if (depth) *depth = best;
  return face;
}

bool PickPlacedModel(const ObjectData &model, const Matrix4P &place, const G3dMatrix &combined, float x, float y,
                     float &depth)
{
  std::vector<uint8_t> shown;
  const Selection &hidden = *model.GetHidden();
  shown.assign(size_t(model.NFaces()), 0);
  // Only the model's own hidden faces are left out; unlike VisibleFaces, this does not look for
  // shown proxies.
  for (int32_t f = 0; f < model.NFaces(); ++f) shown[size_t(f)] = !hidden.FaceSelected(f);
  // The placement must come first, since the combined matrix expects points that are already
  // placed.
  auto where = [&](const Vector3P &p) { return ProjectToScreen(combined, place.TransformPoint(p)); };
  return PickAmong(model, shown, where, x, y, depth) >= 0;
}

void GrowToConnectedParts(const ObjectData &level, Selection &sel)
{
  sel.Validate();
  int32_t nPoints = level.NPoints(), nFaces = level.NFaces();
  // The faces of each point, as one list with a start per point.
  std::vector<int32_t> start(size_t(nPoints) + 1, 0), faces;
  // Each count goes one slot past its point, so that the running sum below turns counts into
  // starts. Triangles 0-1-2 and 2-1-3 give 0, 1, 2, 2, 1 and then 0, 1, 3, 5, 6: the faces of
  // point 1 lie at 1 and 2, up to the start of point 2.
  for (int32_t f = 0; f < nFaces; ++f)
    for (int32_t j = 0; j < level.Face(f).n; ++j) ++start[size_t(level.Face(f).vs[j].point) + 1];
  for (int32_t i = 0; i < nPoints; ++i) start[size_t(i) + 1] += start[size_t(i)];
  faces.resize(size_t(start[size_t(nPoints)]));
  // A moving copy of the starts, one write position per point; start itself must stay unchanged
  // for the walk below.
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  for (int32_t f = 0; f < nFaces; ++f)
    for (int32_t j = 0; j < level.Face(f).n; ++j) faces[size_t(fill[size_t(level.Face(f).vs[j].point)]++)] = f;

  std::vector<int32_t> pending;
  std::vector<uint8_t> reached(size_t(nPoints), 0);
  // Growth starts from selected points only. A face flagged without any selected point adds
  // nothing, so callers must have the points in place first.
  for (int32_t i = 0; i < nPoints; ++i)
    if (sel.PointSelected(i)) pending.push_back(i), reached[size_t(i)] = 1;
  // With reached, this bounds the walk: each face is expanded once and each point is pushed at
  // most once, so it ends even where faces form a ring.
  std::vector<uint8_t> added(size_t(nFaces), 0);
  while (!pending.empty())
  {
    int32_t p = pending.back();
    pending.pop_back();
    for (int32_t k = start[size_t(p)]; k < start[size_t(p) + 1]; ++k)
    {
      int32_t f = faces[size_t(k)];
      if (added[size_t(f)]) continue;
      added[size_t(f)] = 1;
      sel.SetFaceFlagRaw(f, 1);
      const FaceRecord &face = level.Face(f);
      for (int32_t j = 0; j < face.n; ++j)
      {
        int32_t q = face.vs[j].point;
        // Set for points already reached too, so a partly weighted starting point rises to 255 if
        // it has a face; one without faces keeps its weight.
        sel.SetWeightRaw(q, 255);
        if (!reached[size_t(q)]) reached[size_t(q)] = 1, pending.push_back(q);
      }
    }
  }
}

void FaceClickSelection(const ObjectData &level, int32_t face, bool ctrl, bool shift, Selection &out)
{
  StartSelection(level, out);
  // Only the face flags are carried over from the current selection. Points that were selected
  // without a selected face are therefore dropped by the click.
  if (ctrl)
    for (int32_t f = 0; f < level.NFaces(); ++f) out.SetFaceFlagRaw(f, level.GetSelection()->FaceFlag(f));
  // With no face hit, Ctrl keeps the current faces as they are, and without Ctrl the result is
  // empty.
  if (face >= 0) out.SetFaceFlagRaw(face, ctrl && shift ? 0 : 1);
  out.SelectPointsFromFaces();
  // Must follow the step above, because growth starts from the points of the clicked face.
  if (shift && !ctrl) GrowToConnectedParts(level, out);
}

void CombineSelection(int32_t tool, Selection &sel, const ObjectData &level, bool shift, bool ctrl)
{
  sel.SetOwner(Owner(level));
  sel.Validate();
  if (tool == ToolSelectFaces)
  {
    // A single corner in the selection is enough here, unlike the test on whole faces that follows
    // for every tool.
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (AnyPointIn(level.Face(f), sel)) sel.SetFaceFlagRaw(f, 1);
  }
  else if (tool == ToolSelectObject)
    GrowToConnectedParts(level, sel);
  sel.SelectFacesFromPoints();

  // Works on a copy; the level's own selection is only read here, so the change is left to the
  // command that the caller runs.
  Selection result(*level.GetSelection());
  result.SetOwner(Owner(level));
  result.Validate();
  if (ctrl && shift)
  {
    result -= sel;
    // A face that lost even one corner to the subtraction may not stay selected, or its flag would
    // disagree with its points.
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (result.FaceSelected(f) && !AllPointsIn(level.Face(f), result)) result.SetFaceFlagRaw(f, 0);
  }
  else if (ctrl)
  {
    result += sel;
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      // Old and new points can complete a face together: with 0 and 1 selected before and 2 added
      // now, triangle 0-1-2 joins. Requiring a point from sel leaves alone a face whose corners
      // were all selected earlier but which was itself unselected.
      if (!result.FaceSelected(f) && AllPointsIn(face, result) && AnyPointIn(face, sel)) result.SetFaceFlagRaw(f, 1);
    }
  }
  else if (shift)
    result &= sel;
  else
    return;
  sel = result;
}

bool ApplyRectangleSelection(CComInt &interp, const char *actionName, ObjectData &level, const G3dMatrix &combined,
                             const ScreenRect &rect, int32_t tool, bool ctrl, bool shift)
{
  Selection sel(&level);
  SelectPointsInRect(level, combined, rect, sel);
  // Tests the points of the rectangle before they are combined. An empty rectangle still goes on
  // when something is selected, since without keys it clears the selection. All this precedes
  // BeginAction, so a drag that changes nothing opens no action.
  if (interp.IsLocked(false) || (sel.IsEmpty() && level.GetSelection()->IsEmpty())) return false;
  if (interp.BeginAction(actionName) != 0) return false;
  // The keys act only now, once the action is open; sel then holds the final selection for the
  // command.
  CombineSelection(tool, sel, level, shift, ctrl);
  return interp.Execute(new CISelect(sel)) == 0;
}

bool ApplyFaceClick(CComInt &interp, const char *actionName, ObjectData &level, const G3dMatrix &combined, float x,
                    float y, bool ctrl, bool shift)
{
  // Asked before anything is picked, so a locked interpreter costs no search through the faces.
  if (interp.IsLocked(true)) return false;
  Selection sel(&level);
  // A miss passes -1 on, which FaceClickSelection accepts; there is no early return for it as
  // there is for an empty rectangle.
  FaceClickSelection(level, PickFace(level, combined, x, y), ctrl, shift, sel);
  if (interp.BeginAction(actionName) != 0) return false;
  return interp.Execute(new CISelect(sel)) == 0;
}
