// The shape tools' handlers of the document: Extrude and Shape with the segments of the
// extrude bar, Flatten Points and Unwrap structure. The tools make the commands; the
// document runs each in its action and refreshes.
#include "document/doc/docCore.hpp"

#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"

namespace
{
constexpr int32_t ExtrudeId = 10074, ShapeId = 10076, FlattenPointsId = 10090, UnwrapId = 10097;
} // namespace

void DocumentCore::Extrude(bool shape)
{
  const auto &tool = GetEditingTools().extrude;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  int32_t segments = _services.host ? _services.host->GetExtrudeSegments() : 1;
  RunAction(shape ? ShapeId : ExtrudeId, tool.run(segments, shape));
  RefreshViews();
}

void DocumentCore::FlattenPoints()
{
  const auto &tool = GetEditingTools().flattenPoints;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  if (CICommand *command = tool.run(*this))
  {
    RunAction(FlattenPointsId, command);
    RefreshViews();
  }
}

void DocumentCore::UnwrapStructure()
{
  const auto &tool = GetEditingTools().unwrap;
  const ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  RunAction(UnwrapId, tool.run(*level, _pin));
  RefreshViews();
}
