// The document's transforms in the view plane and the recorded transform.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docIds.h"
#include "document/doc/editingTools.hpp"
#include "document/doc/recordedTransform.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/transforms/transformCommands.hpp"
#include "model/lodObject.hpp"

#include <cstring>

namespace
{
constexpr int32_t DeselectId = 10010;
constexpr int32_t TransformPointsId = 10024;
constexpr int32_t RotatePointsId = 205;
constexpr int32_t ScalePointsId = 206;
constexpr int32_t RecordedTransformFilterId = 472;
constexpr float DegreesToRadians = 3.1415927f / 180;

enum Transform2DCommand : int32_t
{
  Rotate2D = 33089,
  Scale2D = 33090,
  MirrorX2D = 33091,
  MirrorY2D = 33092
};

enum SwitchCommand : int32_t
{
  FirstSwitch = 33231,
  SecondSwitch = 33232,
  BothSwitches = 33234
};

// Copies the sixteen floats as they lie, with no transposing, so a matrix that goes through here
// and Store comes back unchanged.
G3dMatrix AsMatrix(const float m[4][4])
{
  G3dMatrix out;
  std::memcpy(out.m, m, sizeof out.m);
  return out;
}

void Store(const G3dMatrix &m, float out[4][4]) { std::memcpy(out, m.m, sizeof m.m); }

void SetIdentity(float m[4][4])
{
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 4; ++column)
      m[row][column] = row == column ? 1.0f : 0.0f;
}
} // namespace

// Gathers a request, from the value dialog or straight from the mirror command, has the active
// view turn it into a matrix, and applies that matrix to the edited frame, the selected points or
// both.
void DocumentCore::Transform2D(int32_t id)
{
  IDocumentHost::ViewTransform request;
  if (id == Rotate2D || id == Scale2D)
  {
    const auto &tool = GetEditingTools().transform2DValue;
    if (!ToolBuilt(tool.IsBuilt(), tool.tool))
      return;
    bool rotate = id == Rotate2D;
    Transform2DValue value;
    value.titleId = rotate ? RotatePointsId : ScalePointsId;
    value.mode = rotate ? 0 : 1;
    // The dialog opens with the value last confirmed, kept apart for rotation and scale; a
    // cancelled dialog leaves it as it was.
    value.value = rotate ? _lastRotation : _lastScale;
    value.usePin = _usePin != 0;
    if (!tool.run(*this, value))
      return;
    (rotate ? _lastRotation : _lastScale) = value.value;
    request.kind = rotate ? IDocumentHost::ViewTransform::Rotate : IDocumentHost::ViewTransform::Scale;
    // The dialog and _lastRotation hold degrees, while the request wants radians: 90 becomes about
    // 1.5708. A scale factor passes unchanged.
    request.value = rotate ? value.value * DegreesToRadians : value.value;
    request.aboutPin = value.usePin;
    // The frame's own axes count only for a rotation about the pin while a local axis frame is in
    // use; otherwise localAxis stays null and the view turns in its own plane.
    if (rotate && _frameIsLocalAxis && _frameMode != 0 && value.usePin)
      request.localAxis = _frame;
  }
  else if (id == MirrorX2D || id == MirrorY2D)
  {
    request.kind = id == MirrorX2D ? IDocumentHost::ViewTransform::MirrorX : IDocumentHost::ViewTransform::MirrorY;
    request.aboutPin = _usePin != 0;
  }
  else
    return;

  G3dMatrix m;
  // False also when no view is active. Nothing has been moved up to this point, so leaving is
  // enough.
  if (!_services.host || !_services.host->MakeViewTransform(request, m))
    return;
  // Mode 2 means that the frame itself is being edited, as in TransformPoints.
  bool frameEdited = _frameMode == 2;
  if (frameEdited)
  {
    // _framePrevious keeps the frame from before this step and is also the left factor of the
    // product, so the transform is added to what the frame already holds.
    std::memcpy(_framePrevious, _frame, sizeof _framePrevious);
    G3dMatrix moved;
    g3dMatrixMultiply(AsMatrix(_framePrevious), m, moved);
    Store(moved, _frame);
  }
  // A rotation turns the edited frame alone; the others move the selected points too.
  const ObjectData *level = _lodObject->Active();
  // With the frame edited, a rotation stops at the frame, while a scale or mirror goes on to the
  // points. With no point selected no command is made, so no empty undo step appears.
  if ((id != Rotate2D || !frameEdited) && level && level->CountSelectedPoints() > 0)
    RunAction(TransformPointsId, FreeHandCommand(m, false, false));
  RefreshViews();
}

void DocumentCore::TransformPoints(int32_t id)
{
  const auto &tool = GetEditingTools().transformValues;
  ObjectData *level = _lodObject->Active();
  if (!level || !ToolBuilt(tool.IsBuilt(), tool.tool))
    return;
  TransformParams params;
  params.commandId = id;
  params.relativeToPin = _usePin != 0;
  params.pin = Vector3P(_pin[0], _pin[1], _pin[2]);
  bool gizmo = _frameMode == 2;
  if (!tool.run(*this, params, gizmo))
    return;
  // Points and frame are handled apart: when the values leave nothing to do for the points, the
  // frame can still move, and the frame's move is not part of the undoable command.
  if (params.HasWork(*level))
    RunAction(TransformPointsId, new CITransformPoints(params));
  if (gizmo)
    TransformGizmo(params);
  RefreshViews();
}

void DocumentCore::TransformGizmo(const TransformParams &params)
{
  std::memcpy(_framePrevious, _frame, sizeof _framePrevious);
  G3dMatrix m, moved;
  // Needs an active level, which is used without a test; TransformPoints has checked it before
  // calling.
  params.MakeMatrix(*_lodObject->Active(), m);
  g3dMatrixMultiply(AsMatrix(_framePrevious), m, moved);
  Store(moved, _frame);
}

void DocumentCore::ToggleRecording()
{
  // Starting begins again from the identity, so an earlier recording is lost. Stopping leaves the
  // matrix in place for UseRecordedTransform and SaveRecordedTransform.
  _recordingTransform = !_recordingTransform;
  if (_recordingTransform)
    SetIdentity(_recordedTransform);
}

void DocumentCore::UseRecordedTransform()
{
  // Recording is switched off before the matrix is applied. ToggleRecording resets the matrix only
  // when it switches on, so the recorded one survives this call.
  if (_recordingTransform)
    ToggleRecording();
  SetFreeHandPreview(AsMatrix(_recordedTransform));
  RefreshViews();
  ApplyFreeHandTransform(false);
  // The preview has served its purpose once the transform is applied; the refresh after it draws
  // the views without it.
  _freeHandPreview = false;
  RefreshViews();
}

void DocumentCore::SaveRecordedTransform()
{
  std::string chosen;
  if (!_services.host ||
      !_services.host->ChooseFile(false, "trn", GStringRes.Get(RecordedTransformFilterId), "", "", chosen))
    return;
  if (!WriteRecordedTransform(chosen.c_str(), _recordedTransform))
    Tell(IDS_DOC_SAVE_ERROR, nullptr, chosen.c_str(), IDocumentUi::Error);
}

void DocumentCore::LoadRecordedTransform()
{
  std::string chosen;
  if (!_services.host ||
      !_services.host->ChooseExistingFile("trn", GStringRes.Get(RecordedTransformFilterId), "", "", chosen))
    return;
  // A file that is not exactly one whole matrix leaves the recorded transform as it was.
  if (!ReadRecordedTransform(chosen.c_str(), _recordedTransform))
    Tell(IDS_DOC_LOAD_ERROR, nullptr, nullptr, IDocumentUi::Error);
}

// Keeps the rule that the second flag is never set without the first. From 0,0 the second switch
// gives 1,1; from 1,1 the first switch gives 0,0, while the second gives 1,0.
void DocumentCore::Transform2DSwitch(int32_t id)
{
  bool deselect = false;
  if (id == FirstSwitch)
  {
    _transform2DFlags[0] = !_transform2DFlags[0];
    if (!_transform2DFlags[0])
      _transform2DFlags[1] = 0;
  }
  else if (id == SecondSwitch)
  {
    _transform2DFlags[1] = !_transform2DFlags[1];
    if (_transform2DFlags[1])
      _transform2DFlags[0] = 1, deselect = true;
  }
  else if (id == BothSwitches)
  {
    _transform2DFlags[0] = _transform2DFlags[1] = 1;
    deselect = true;
  }
  // Only turning the second flag on, alone or through the switch for both, clears the selection.
  // The switch for both does so even when both were set already.
  if (!deselect)
    return;
  RunAction(DeselectId, new CISelOperation(CISelOperation::SelectAllOrNone, false, false));
  RefreshViews();
}
