// The document's transform frame: showing and editing the local axis and the gizmo, the
// frame from faces and from a proxy, the selection stored with the local axis, and the
// gizmo mapping around its dialog.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/transformFrame.hpp"
#include "document/handlers/localAxisCommand.hpp"
#include "model/lodObject.hpp"

#include <cstring>
#include <utility>

namespace
{
constexpr int32_t CreateProxyId = 10089;
constexpr int32_t GizmoMappingId = 307;
} // namespace

void DocumentCore::ShowLocalAxis()
{
  _frameMode = _frameMode != 0 && _frameIsLocalAxis ? 0 : 1;
  _frameIsLocalAxis = 1;
  if (_frameMode != 0)
    _usePin = 1;
  RefreshViews();
}

void DocumentCore::EditLocalAxis()
{
  _frameIsLocalAxis = 1;
  _usePin = 1;
  _frameMode = _frameMode == 2 ? 1 : 2;
  RefreshViews();
}

void DocumentCore::ShowGizmo()
{
  _frameMode = _frameMode == 0 || _frameIsLocalAxis ? 1 : 0;
  if (_frameMode != 0)
    _usePin = 1;
  _frameIsLocalAxis = 0;
  RefreshViews();
}

void DocumentCore::EditGizmo()
{
  _frameMode = _frameMode == 2 || _frameIsLocalAxis ? 1 : 2;
  _usePin = 1;
  _frameIsLocalAxis = 0;
  RefreshViews();
}

void DocumentCore::ResetGizmo()
{
  std::memcpy(_framePrevious, _frame, sizeof _framePrevious);
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column = 0; column < 4; ++column)
      _frame[row][column] = row == column ? 1.0f : 0.0f;
  RefreshViews();
}

void DocumentCore::UndoGizmo()
{
  std::swap(_frame, _framePrevious);
  RefreshViews();
}

void DocumentCore::ToggleUsePin()
{
  _usePin = !_usePin;
  RefreshViews();
}

void DocumentCore::DirectionFromFaces()
{
  if (const ObjectData *level = _lodObject->Active(); level && ::DirectionFromFaces(_frame, *level))
    RefreshViews();
}

void DocumentCore::FrameFromProxy()
{
  if (const ObjectData *level = _lodObject->Active())
    ::FrameFromProxy(_frame, *level);
}

void DocumentCore::SelectionWithLocalAxis(const char *name)
{
  if (name)
    RunAction(CreateProxyId, new CICreateSelWithLocalAxis(_frame, name));
  RefreshViews();
  UpdateBars(1);
}

void DocumentCore::GizmoMapping()
{
  // Another operation holds the actions: the item does nothing, without a word.
  if (GComInt && GComInt->IsLocked(false))
    return;
  const ToolEntry<CICommand *(DocumentCore &)> &tool = GetEditingTools().gizmoMapping;
  ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  int32_t mode = _frameMode;
  uint8_t usePin = _usePin;
  if (GComInt)
    GComInt->LockActions();
  ObjectData kept(*level);
  Selection &sel = *level->GetSelection();
  sel.ValidatePoints();
  for (int32_t i = 0; i < level->NPoints(); ++i)
    sel.SetWeightRaw(i, 0);
  _frameMode = 2;
  _usePin = 1;
  RefreshViews();
  CICommand *mapping = tool.run(*this);
  // Whatever the dialog previewed goes; the level is the kept one again.
  *level = kept;
  if (GComInt)
    GComInt->UnlockActions();
  _frameMode = mode;
  _usePin = usePin;
  if (mapping)
    RunAction(GizmoMappingId, mapping);
  RefreshViews();
}
