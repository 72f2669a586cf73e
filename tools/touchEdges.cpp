// The Touch Edges tool: searches under the mouse, splitting clicks, edge points.
#include "tools/touchEdges.hpp"

#include "document/commands/comInt.hpp"
#include "document/handlers/edgeCommands.hpp"
#include "model/objectData.hpp"

namespace
{
// The walk both searches share: measure gives the distance of candidate (vertex k of
// face f) from the ray and its point, or false to skip it.
template <class Measure>
bool Search(const ObjectData &level, Vector3P &point, TouchList *list, Measure measure)
{
  // Until something is found this is the reach of the search: with the factor below, a first
  // candidate may lie up to 1.1 from the ray.
  float best = 1.0f;
  bool found = false;
  if (list) list->Clear();
  const Selection &hidden = *level.GetHidden();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (hidden.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      Vector3P q;
      float d;
      // The negated comparison also rejects a distance that is not a number.
      if (!measure(face, k, q, d) || !(d <= 1.1f * best)) continue;
      // With best at 0.5, a distance of 0.4 is below 0.45 and restarts the list, 0.52 joins it
      // only if its point lies within 0.55 of the current one, and 0.56 was already refused above.
      if (d < 0.9f * best)
      {
        if (list) list->Clear();
      }
      else if (found && (q - point).Size() > 1.1f * best)
        continue;
      point = q;
      best = d;
      found = true;
      if (list && list->count < TouchList::Capacity) list->pairs[list->count++] = TouchList::Pair{k, f};
    }
  }
  return found;
}
} // namespace

bool FindTouchedEdges(const ToolLine &ray, const ObjectData &level, Vector3P &point, TouchList *list)
{
  return Search(level, point, list, [&](const FaceRecord &face, int32_t k, Vector3P &q, float &d) {
    const Vector3P &a = level.Point(face.vs[k].point).Position();
    // The remainder closes the outline: edge 3 of a quad runs from vertex 3 to vertex 0.
    const Vector3P &b = level.Point(face.vs[(k + 1) % face.n].point).Position();
    Vector3P e = b - a;
    // The edge is passed as line a, so q lies on the edge's line and not on the ray.
    d = ClosestPointsOfLines(ToolLine{a, e}, ray, nullptr, &q);
    float ee = e.Dot(e);
    if (!(ee > 0)) return false;
    // The lines have no ends, so q can fall beyond the edge. On an edge of length 4, a q at 5
    // gives t = 1.25 and the edge is skipped, not clamped to its end.
    float t = (q - a).Dot(e) / ee;
    return t >= 0 && t <= 1;
  });
}

bool FindTouchedVertices(const ToolLine &ray, const ObjectData &level, Vector3P &point, TouchList *list)
{
  return Search(level, point, list, [&](const FaceRecord &face, int32_t k, Vector3P &q, float &d) {
    q = level.Point(face.vs[k].point).Position();
    d = ClosestPointOnLine(ray, q);
    return true;
  });
}

TouchEdgesState &GetTouchEdgesState()
{
  static TouchEdgesState state;
  return state;
}

bool TouchEdgesClick(const ToolLine &ray, const ObjectData &level, float tolerance, bool vertex)
{
  TouchList touched;
  Vector3P point;
  bool found = vertex && FindTouchedVertices(ray, level, point, &touched);
  // Edges are the fallback when no vertex is in reach; the search empties the list first, so
  // nothing remains of the earlier attempt.
  if (!found) found = FindTouchedEdges(ray, level, point, &touched);
  if (!found) return false;
  TouchEdgesState &state = GetTouchEdgesState();
  const TouchList::Pair *from = nullptr, *to = nullptr;
  for (int32_t i = 0; i < state.list.count && !from; ++i)
    for (int32_t j = 0; j < touched.count && !from; ++j)
      if (state.list.pairs[i].face == touched.pairs[j].face) from = &state.list.pairs[i], to = &touched.pairs[j];
  // Without a common face, or with the same index in it, the click falls through and replaces the
  // first point.
  if (from && from->vertex != to->vertex)
  {
    if (GComInt && GComInt->BeginAction("SplitFaces") == 0)
      GComInt->Execute(new CISplitFaceEx(state.first, point, from->face, from->vertex, to->vertex, tolerance));
    // The pair from points into this state's list, so the command has to be built before the state
    // is cleared.
    state.Clear();
    return true;
  }
  state.first = point;
  state.list = touched;
  return true;
}

bool InsertEdgePoints(const ToolLine &ray, const ObjectData &level)
{
  TouchList touched;
  Vector3P point;
  if (!FindTouchedEdges(ray, level, point, &touched)) return false;
  if (!GComInt || GComInt->BeginAction("Insert Edge Point") != 0) return false;
  int32_t index = -1;
  for (int32_t i = 0; i < touched.count; ++i)
  {
    const TouchList::Pair pair = touched.pairs[i];
    auto *command = new CIPointAtEdge(point, pair.face, pair.vertex, index);
    if (GComInt->Execute(command) != 0) return false;
    // The first command gets -1, and the later ones get the index it reports, so that the faces
    // share one point.
    index = command->GetPointIndex();
    // Later pairs with a higher face index are moved down by one after each command: for faces 3,
    // 7, 5, handling 3 turns the rest into 6 and 4.
    for (int32_t j = i + 1; j < touched.count; ++j)
      if (touched.pairs[j].face > pair.face) --touched.pairs[j].face;
  }
  return true;
}
