// The document's simple mesh operations and the handlers that build or combine
// selections: the store's operators, one side, triangles, all levels squarized, points in
// many selections, faces and points by flags, the multiple pin cull, texel statistics.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/handlers/lodCommands.hpp"
#include "document/handlers/selectionTools.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/transforms/transformCommands.hpp"
#include "model/lodObject.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int32_t SimpleFirstId = 32919, SimpleLastId = 32954;
// The action of code c is string c + 10027; codes 33 and 34 name their own, since the
// animation list names its commands with those two strings.
constexpr int32_t SimpleNameBase = 10027;
constexpr int32_t RecalculateNormals = 1, Triangulate = 5, Squarize = 6, FacesFromPoints = 27, PointsFromFaces = 28;
constexpr int32_t InvertSelectionId = 10011, MakeSelectionId = 10012, SelectUsingId = 10004, PinCullId = 10051,
                  CombineSelectionsId = 10085, SquarizeAllId = 10093, UnselectTrianglesId = 10100,
                  NoPointsFoundId = 320;
constexpr int32_t StoreFirstId = 33830, StoreLastId = 33835;

// The selection menu's commands: the action's string, the operation and its flag.
struct SelectionMenuCommand
{
  int32_t id, nameId, operation;
  bool flag;
};
constexpr SelectionMenuCommand SelectionMenuCommands[] = {
  {32865, 10005, CISelOperation::HideOrUnhide, true},    {32866, 10007, CISelOperation::HideOrUnhide, false},
  {32867, 10006, CISelOperation::LockOrUnlock, true},    {32868, 10008, CISelOperation::LockOrUnlock, false},
  {57642, 10009, CISelOperation::SelectAllOrNone, true}, {32869, 10010, CISelOperation::SelectAllOrNone, false},
  {32870, 10011, CISelOperation::Invert, false},
};

std::string SelectUsing(const char *text)
{
  const char *format = GStringRes.Get(SelectUsingId);
  int length = std::snprintf(nullptr, 0, format, text);
  std::string name(size_t(length > 0 ? length : 0), '\0');
  std::snprintf(name.data(), name.size() + 1, format, text);
  return name;
}
} // namespace

bool DocumentCore::RunSelect(const char *actionName, const Selection &sel)
{
  return RunNamedAction(actionName, new CISelect(sel));
}

void DocumentCore::SimpleCommand(int32_t id)
{
  const ToolEntry<CICommand *(int32_t)> &tool = GetEditingTools().simpleCommand;
  ObjectData *level = _lodObject->Active();
  if (id < SimpleFirstId || id > SimpleLastId || !level || !ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  int32_t code = id - SimpleFirstId + 1;
  // Each action is named by its row of the table, also Show and Hide proxy objects, whose
  // rows hold "Half Rate Animation" and "From Matrices": histories and journals know them so.
  const char *name = GStringRes.Get(SimpleNameBase + code);
  if (!GComInt || GComInt->GetModel() != _lodObject.get() || GComInt->BeginAction(name) != 0) return;
  bool ok = true;
  if (level->NNormals() < 1 && code != RecalculateNormals) ok = GComInt->Execute(tool.run(RecalculateNormals)) == 0;
  if (ok) GComInt->Execute(tool.run(code));
  if (id == 32921 || (id >= 32925 && id <= 32928) || id == 32942) UpdateBars(1);
  RefreshViews();
  if (id == 32939 || id == 32940) UpdateEdges();
  // The UV editor follows Delete, Remove and Merge through the model's change notice.
}

bool DocumentCore::SelectionOperation(int32_t id)
{
  for (const SelectionMenuCommand &command : SelectionMenuCommands)
  {
    if (command.id != id)
      continue;
    // Built as a menu command: a selection change alone does not make the model unsaved.
    bool ran = RunAction(command.nameId, new CISelOperation(command.operation, command.flag, false));
    RefreshViews();
    if (_services.host)
      _services.host->RefreshUVEditor(this);
    return ran;
  }
  return false;
}

void DocumentCore::CenterPin()
{
  Vector3P center = _lodObject->Active() ? CenterPinPosition(*_lodObject->Active()) : Vector3P(0, 0, 0);
  _pin[0] = center[0];
  _pin[1] = center[1];
  _pin[2] = center[2];
  _pin[3] = 1;
  RefreshViews();
}

void DocumentCore::SelectOneSide()
{
  RunAction(InvertSelectionId, new CISelOperation(CISelOperation::Thin, false, false));
  RefreshViews();
  UpdateBars(2);
}

void DocumentCore::UnselectTriangles()
{
  RunAction(UnselectTrianglesId, new CISelOperation(CISelOperation::DropTriangles, true, false));
  RefreshViews();
  UpdateBars(2);
}

void DocumentCore::SquarizeAllLods()
{
  const ToolEntry<CICommand *(int32_t)> &tool = GetEditingTools().simpleCommand;
  if (!ToolBuilt(tool.IsBuilt(), tool.tool) || !GComInt || GComInt->GetModel() != _lodObject.get() ||
      GComInt->BeginAction(GStringRes.Get(SquarizeAllId)) != 0)
    return;
  float active = _lodObject->Resolution(_lodObject->ActiveIndex());
  // The resolutions first: the stack does not change its levels here, but its commands
  // run one by one.
  std::vector<float> resolutions;
  for (int32_t i = 0; i < _lodObject->NLevels(); ++i) resolutions.push_back(_lodObject->Resolution(i));
  for (float resolution : resolutions)
  {
    if (GComInt->Execute(new CILodSetActive(resolution)) != 0 ||
        GComInt->Execute(new CISelOperation(CISelOperation::SelectAllOrNone, true, false)) != 0 ||
        GComInt->Execute(tool.run(Triangulate)) != 0 || GComInt->Execute(tool.run(Squarize)) != 0)
      break;
  }
  GComInt->Execute(new CILodSetActive(active));
  UpdateBars(0);
  RefreshViews();
}

void DocumentCore::FindPointsInManySelections()
{
  const ToolEntry<CICommand *(int32_t)> &tool = GetEditingTools().simpleCommand;
  ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool)) return;
  Selection found(level);
  if (!SelectPointsInManySelections(*level, found))
  {
    Tell(NoPointsFoundId, nullptr, nullptr, IDocumentUi::Information);
    return;
  }
  if (RunSelect(GStringRes.Get(MakeSelectionId), found)) GComInt->Execute(tool.run(FacesFromPoints));
  RefreshViews();
}

void DocumentCore::FindFlags()
{
  ObjectData *level = _lodObject->Active();
  std::string text;
  if (!level || !_services.host || !_services.host->InputText("Find Flags", text)) return;
  Selection found(level);
  SelectByFlags(*level, ParseFlagsHex(text.c_str()), found);
  RunSelect(SelectUsing(text.c_str()).c_str(), found);
  RefreshViews();
}

void DocumentCore::MultiplePinCull()
{
  ObjectData *level = _lodObject->Active();
  std::string name;
  if (!level || !_services.host || !_services.host->ChoosePinCullSelection(*level, name) || name.empty()) return;
  Selection result(level);
  ::MultiplePinCull(*level, name.c_str(), result);
  RunSelect(GStringRes.Get(PinCullId), result);
  RefreshViews();
}

void DocumentCore::TexelStatistics()
{
  const auto &texel = GetEditingTools().texelStatistics;
  const ToolEntry<CICommand *(int32_t)> &simple = GetEditingTools().simpleCommand;
  ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(texel.IsBuilt(), texel.tool)) return;
  Selection left(level);
  if (texel.run(*level, left) && RunSelect(SelectUsing("").c_str(), left) && simple.IsBuilt())
    GComInt->Execute(simple.run(PointsFromFaces));
  RefreshViews();
}

void DocumentCore::WeightAutomation()
{
  const auto &automation = GetEditingTools().weightAutomation;
  if (!_lodObject->Active() || !ToolBuilt(automation.IsBuilt(), automation.tool)) return;
  automation.run(*_lodObject);
  RefreshAll();
  UpdateBars(0);
}

void DocumentCore::SelectionStore(int32_t id)
{
  ObjectData *level = _lodObject->Active();
  if (!level || id < StoreFirstId || id > StoreLastId) return;
  if (!_storedSelection) _storedSelection = std::make_unique<Selection>(level);
  // Rebound to the active level, whichever it is now.
  _storedSelection->SetOwner(level);
  _storedSelection->Validate();
  const Selection &current = *level->GetSelection();
  ApplyStoreOperator(id, *_storedSelection, current);
  if (SameSelection(*_storedSelection, current)) return;
  RunSelect(GStringRes.Get(CombineSelectionsId), *_storedSelection);
  RefreshViews();
}
