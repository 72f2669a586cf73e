// The document's face order, clipboard and merge handlers.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "document/doc/editingTools.hpp"
#include "document/handlers/faceOrder.hpp"
#include "document/handlers/mergeCommands.hpp"
#include "model/lodObject.hpp"

#include <memory>

namespace
{
constexpr int32_t CutId = 10043;
constexpr int32_t PasteId = 10072;
constexpr int32_t MergeNearId = 10078;
constexpr int32_t SplitHoleId = 10079;
constexpr int32_t FaceOrderId = 10081;
constexpr int32_t CreateLevelsQuestionId = 349;
constexpr int32_t ClipboardCopyFailedId = 403;
// The simple mesh operation that deletes the selection.
constexpr int32_t DeleteSelectionCode = 15;
} // namespace

void DocumentCore::MoveFaces(int32_t mode)
{
  RunAction(FaceOrderId, new CIMoveFaces(mode));
  RefreshViews();
}

void DocumentCore::CopySelection()
{
  // A missing level and a failed copy give the same message.
  ObjectData *level = _lodObject->Active();
  if (!level || !level->CopySelectionToClipboard(ModelClipboardFormat()))
    Tell(ClipboardCopyFailedId, nullptr, nullptr, IDocumentUi::Error);
}

void DocumentCore::CutSelection()
{
  // Without the delete a cut would only copy: nothing happens at all.
  const ToolEntry<CICommand *(int32_t)> &tool = GetEditingTools().simpleCommand;
  ObjectData *level = _lodObject->Active();
  // The copy is the last test, so it runs only when the delete can follow, and a failed copy
  // leaves the selection in the model. Unlike CopySelection, this shows no clipboard message of
  // its own.
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool) || !level->CopySelectionToClipboard(ModelClipboardFormat()))
    return;
  // Code 15 is the one SimpleCommand derives from menu id 32933 (32933 - 32919 + 1). Run from
  // here, the action carries the cut's name instead.
  RunAction(CutId, tool.run(DeleteSelectionCode));
  UpdateBars(0);
  RefreshViews();
}

void DocumentCore::Paste()
{
  // The level is held by unique_ptr until it moves into the command, so a failed clipboard load
  // frees it on return.
  auto level = std::make_unique<ObjectData>();
  if (!level->LoadFromClipboard(ModelClipboardFormat()))
    return;
  RunAction(PasteId, new CIMerge(std::move(level), nullptr));
  UpdateBars(0);
  RefreshViews();
}

void DocumentCore::MergeFile(bool asSelection)
{
  std::string chosen;
  if (!_services.host ||
      !_services.host->ChooseFile(true, GStringRes.Get(IDS_DOC_DEFAULT_EXT), GStringRes.Get(IDS_DOC_OPEN_FILTER), "", "",
                                  chosen))
    return;
  auto source = std::make_unique<LODObject>(0.0f);
  int32_t loaded = LODObject::Load(*source, chosen.c_str());
  // A negative result is a failure, a positive one a file read in part, and 0 a whole file. A file
  // without levels is refused as well, since there would be nothing to merge.
  if (loaded < 0 || source->NLevels() == 0)
  {
    Tell(IDS_DOC_LOAD_ERROR, nullptr, nullptr, IDocumentUi::Error);
    return;
  }
  // A file read in part merges the levels read, as File Open takes them.
  if (loaded > 0)
    TellReadInPart(*source);
  // Stays false for a merge as selection, where the question about creating levels is not asked.
  bool createLevels = false;
  std::string name;
  if (asSelection)
    name = MergeSelectionName(*_lodObject, chosen.c_str());
  else
    createLevels = Ask(CreateLevelsQuestionId, nullptr, IDocumentUi::YesNo) == IDocumentUi::Yes;
  // The source moves into the command and must not be used afterwards. A null name marks the plain
  // merge; as a selection, barrel.p3d comes in as "-barrel.p3d" when that name is free. The action
  // shares its name string with Paste.
  RunAction(PasteId, new CIMergeAll(std::move(source), createLevels, asSelection ? name.c_str() : nullptr));
  UpdateBars(0);
  RefreshViews();
}

void DocumentCore::MergeNear()
{
  ObjectData *level = _lodObject->Active();
  float distance = 0;
  // The distance counts only when the host's dialog returns true; a cancelled dialog leaves the
  // model and the history as they were.
  if (!level || !_services.host || !_services.host->ChooseMergeNearDistance(*level, distance))
    return;
  RunAction(MergeNearId, new CIMergeNear(distance));
  RefreshViews();
}

void DocumentCore::SplitHole()
{
  const ToolEntry<CICommand *()> &tool = GetEditingTools().splitHole;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  // The tool may give no command, and then no action is started and the views are not refreshed.
  if (CICommand *command = tool.run())
  {
    RunAction(SplitHoleId, command);
    RefreshViews();
  }
}
