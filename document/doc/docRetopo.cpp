// The document's retopology handlers: carving, the convexity commands and point removal,
// each one action of the tool's commands. The refresh also rebuilds the edge table.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"

namespace
{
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
  RunRetopology(CarveId, RetopologyKind::Carve);
}

void DocumentCore::FindNonConvexPoints() { RunRetopology(FindNonConvexId, RetopologyKind::FindNonConvexPoints); }

void DocumentCore::MakeConvex()
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  // The repair runs only on a volume that was built: a failed command has undone the
  // step already.
  if (RunAction(MakeConvexId, tool.run(RetopologyKind::CreateConvexVolume)))
    GComInt->Execute(tool.run(RetopologyKind::MakeConvex));
  RefreshViews();
}

void DocumentCore::ConvexityFineTune() { RunRetopology(MakeConvexId, RetopologyKind::MakeConvex); }

void DocumentCore::RemovePoints() { RunRetopology(RemovePointsId, RetopologyKind::RemovePoints); }

void DocumentCore::RunRetopology(int32_t nameId, RetopologyKind kind)
{
  const auto &tool = GetEditingTools().retopology;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  RunAction(nameId, tool.run(kind));
  RefreshViews();
}
