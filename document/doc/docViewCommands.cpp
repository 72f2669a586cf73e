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
} // namespace

void DocumentCore::InsertPoint(const Vector3P &at, void *sender)
{
  RunAction(NewPointId, new CIInsertPoint(at.x, at.y, at.z));
  RefreshViews(sender);
}

void DocumentCore::CreatePrimitive(int32_t kind, const G3dMatrix &placement, void *sender)
{
  const auto &dialog = GetEditingTools().primitiveDialog;
  if (!ToolBuilt(dialog.IsBuilt(), dialog.tool)) return;
  PrimitiveParams params;
  params.kind = kind;
  if (!dialog.run(params)) return;
  RunAction(CreatePrimitiveId, new CICreatePrim(params, placement));
  RefreshViews(sender);
}

void DocumentCore::Bevel(bool x, bool y, bool z, void *sender)
{
  const auto &tool = GetEditingTools().bevel;
  ObjectData *level = _lodObject->Active();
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
  if (level && ToolBuilt(tool.IsBuilt(), tool.tool)) tool.run(view, *level);
}

void DocumentCore::TurnEdge(const Vector3P &start, const Vector3P &direction, void *sender)
{
  const auto &tool = GetEditingTools().turnEdge;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  RunAction(TurnEdgeId, tool.run(start, direction));
  RefreshViews(sender);
}

void DocumentCore::SetAutomapSelection(void *sender)
{
  ObjectData *level = _lodObject->Active();
  if (!level) return;
  _storedSelection = std::make_unique<Selection>(*level->GetSelection());
  _automapActive = _storedSelection->NFaces() > 0;
  RefreshViews(sender);
}
