// The document's retopology handlers: carving, the convexity commands and point removal,
// each one action of the tool's commands. The refresh also rebuilds the edge table.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"

namespace
{
using Retopology = IEditingTools::Retopology;

constexpr int32_t CarveNeedsFacesId = 362;
constexpr int32_t FindNonConvexId = 381;
constexpr int32_t MakeConvexId = 384;
constexpr int32_t CarveId = 10098;
constexpr int32_t RemovePointsId = 10101;
} // namespace

void DocumentCore::Carve()
{
  const auto &tool = GetEditingTools().retopology;
  ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  if (level->CountSelectedFaces() == 0)
  {
    Tell(CarveNeedsFacesId, nullptr, nullptr, IDocumentUi::Information);
    return;
  }
  RunAction(CarveId, tool.run(Retopology::Carve));
  RefreshViews();
}

void DocumentCore::FindNonConvexPoints()
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  RunAction(FindNonConvexId, tool.run(Retopology::FindNonConvexPoints));
  RefreshViews();
}

void DocumentCore::MakeConvex()
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  // The repair runs only on a volume that was built: a failed command has undone the
  // step already.
  if (RunAction(MakeConvexId, tool.run(Retopology::CreateConvexVolume)))
    GComInt->Execute(tool.run(Retopology::MakeConvex));
  RefreshViews();
}

void DocumentCore::ConvexityFineTune()
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  RunAction(MakeConvexId, tool.run(Retopology::MakeConvex));
  RefreshViews();
}

void DocumentCore::RemovePoints()
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  RunAction(RemovePointsId, tool.run(Retopology::RemovePoints));
  RefreshViews();
}
