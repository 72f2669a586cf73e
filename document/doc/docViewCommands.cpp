// The model commands of the views: a new point, primitives, bevel, linear deform, edge
// turns and the automap selection. Those that need a tool say so while it is missing.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/handlers/faceCommands.hpp"
#include "model/lodObject.hpp"

namespace
{
constexpr int32_t NewPointId = 10017, CreatePrimitiveId = 10022, BevelId = 10092, TurnEdgeId = 382;
constexpr int32_t DrawTriangleId = 10018, DrawQuadId = 10019, DrawStripId = 10020, DrawFanId = 10021,
                  CreatePolygonId = 10108;
} // namespace

// Builds all the faces first, then runs them inside one action, so the whole strip or fan is a
// single undo step. False when there are too few points, no action could begin or a command
// failed.
bool DocumentCore::DrawFaces(DrawnFaces kind, const std::vector<int32_t> &points, void *sender)
{
  const int32_t n = int32_t(points.size());
  const int32_t *p = points.data();
  int32_t nameId = 0;
  std::vector<CICommand *> faces;
  switch (kind)
  {
  case DrawnFaces::Triangle:
    // Points beyond the needed number are ignored; with fewer, the list stays empty and the method
    // returns before an action is begun.
    if (n >= 3) faces.push_back(new CINewFace(3, p[0], p[1], p[2]));
    nameId = DrawTriangleId;
    break;
  case DrawnFaces::Quad:
    if (n >= 4) faces.push_back(new CINewFace(4, p[0], p[1], p[2], p[3]));
    nameId = DrawQuadId;
    break;
  // n points give n - 2 triangles. Four points give (0, 1, 2) and then (2, 1, 3): the second has
  // its first two corners swapped, since its plain order would face the other way.
  case DrawnFaces::Strip:
    // Every other triangle is turned back so that all face the same way.
    for (int32_t i = 2; i < n; ++i)
      faces.push_back(i % 2 == 0 ? new CINewFace(3, p[i - 2], p[i - 1], p[i]) : new CINewFace(3, p[i - 1], p[i - 2], p[i]));
    nameId = DrawStripId;
    break;
  // Every triangle shares the first point: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  case DrawnFaces::Fan:
    for (int32_t i = 2; i < n; ++i) faces.push_back(new CINewFace(3, p[0], p[i - 1], p[i]));
    nameId = DrawFanId;
    break;
  // Unlike a strip or fan, this makes one face with all n points.
  case DrawnFaces::Polygon:
    if (n >= 3) faces.push_back(new CINewPolygon(n, p));
    nameId = CreatePolygonId;
    break;
  }
  if (faces.empty()) return false;
  // The commands belong to this method until Execute gets them, so when the action can't begin
  // they are all deleted here. The model test keeps faces meant for this document out of another
  // model's history.
  if (!GComInt || GComInt->GetModel() != _lodObject.get() || GComInt->BeginAction(GStringRes.Get(nameId)) != 0)
  {
    for (CICommand *face : faces) delete face;
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < faces.size(); ++i)
  {
    // A failed command undoes the step; the faces not run yet are dropped.
    if (!ok)
      delete faces[i];
    else
      ok = GComInt->Execute(faces[i]) == 0;
  }
  RefreshViews(sender);
  return ok;
}

void DocumentCore::InsertPoint(const Vector3P &at, void *sender)
{
  RunAction(NewPointId, new CIInsertPoint(at.x, at.y, at.z));
  RefreshViews(sender);
}

void DocumentCore::CreatePrimitive(int32_t kind, const G3dMatrix &placement, void *sender)
{
  const auto &tool = GetEditingTools().primitive;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  // The tool may return null, and then there is no undo step and no refresh.
  if (CICommand *command = tool.run(kind, placement))
  {
    RunAction(CreatePrimitiveId, command);
    RefreshViews(sender);
  }
}

void DocumentCore::Bevel(bool x, bool y, bool z, void *sender)
{
  const auto &tool = GetEditingTools().bevel;
  ObjectData *level = _lodObject->Active();
  // The level is tested first, so without an active level the user gets no message about a missing
  // tool.
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  if (CICommand *command = tool.run(*level, x, y, z))
  {
    RunAction(BevelId, command);
    RefreshViews(sender);
  }
}

void DocumentCore::LinearDeform(const G3dMatrix &view)
{
  const auto &tool = GetEditingTools().linearDeform;
  ObjectData *level = _lodObject->Active();
  // The tool gets the level itself and returns no command to this method, so no action is begun
  // and no view refreshed here, unlike in Bevel.
  if (level && ToolBuilt(tool.IsBuilt(), tool.tool)) tool.run(view, *level);
}

void DocumentCore::TurnEdge(const Vector3P &start, const Vector3P &direction, void *sender)
{
  const auto &tool = GetEditingTools().turnEdge;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  RunAction(TurnEdgeId, tool.run(start, direction));
  RefreshViews(sender);
}
