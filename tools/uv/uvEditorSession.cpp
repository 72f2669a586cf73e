// The UV editor's commands through the command interpreter.
#include "tools/uv/uvEditorSession.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"
#include "tools/uv/changeUVMap.hpp"
#include "tools/uv/uvClipboard.hpp"
#include "tools/uv/uvEditorLogic.hpp"
#include "tools/uv/uvOperations.hpp"

#include <algorithm>

// Carries the editor's commands between the view's records and the active level, which is looked
// up anew for each command and may be null. An editing command usually checks the selection, has
// new records computed, runs them through Commit and then calls LoadRecords, so that the view
// shows what the level now holds. The view's own edit events and SnapToNearPoint commit records
// the view already has, without a reload. Selections go to the level as a command of their own in
// SelectInObject and come back through GetSelectionFromObject.
ObjectData *UVEditorSession::Level() const
{
  LODObject *model = _interp.GetModel();
  return model ? model->Active() : nullptr;
}

void UVEditorSession::LoadRecords()
{
  ObjectData *level = Level();
  _view.SetRecords(level ? LoadUVRecords(*level, filter, groupColours) : UVRecords(), true);
  // The active level is not loaded a second time as its own background.
  if (backgroundLevel && backgroundLevel != level)
    _view.backgroundRecords = LoadUVRecords(*backgroundLevel, filter, nullptr);
  else
    _view.backgroundRecords.clear();
  // Snap points indexed from the previous records would no longer match the ones just loaded.
  _view.DropSnapIndex();
}

int32_t UVEditorSession::Commit(const UVRecords &records, const RString &name, bool isMaterial)
{
  // A non-zero result ends here, before a command is created.
  if (int32_t result = _interp.BeginAction(GStringRes.Get(EditUVMapId))) return result;
  return _interp.Execute(new CIChangeUVMap(records, name, isMaterial));
}

void UVEditorSession::OnSelectionChanged()
{
  if (autoSelect) SelectInObject();
}

void UVEditorSession::OnRecordsEdited(const UVRecords &records) { Commit(records); }

void UVEditorSession::OnVerticesEdited(const UVRecords &records, const int32_t *refs, int32_t count)
{
  UVRecords touched;
  int32_t last = -1;
  for (int32_t i = 0; i < count; ++i)
  {
    // A reference is record x 4 + corner: 4, 6, 7, 9 name records 1, 1, 1, 2, so records 1 and 2
    // are committed. Only neighbouring repeats are dropped, so the references should come grouped
    // by record.
    int32_t index = refs[i] / 4;
    if (index == last || index < 0 || size_t(index) >= records.size()) continue;
    last = index;
    touched.push_back(records[size_t(index)]);
  }
  Commit(touched);
}

void UVEditorSession::Unwrap()
{
  ObjectData *level = Level();
  if (!level || !SomeFaceFullySelected()) return;
  bool refused = false;
  UVRecords unwrapped = UnwrapRecords(_view, *level, &refused);
  // A refusal leaves the level and the view's records as they were.
  if (refused)
  {
    GetMessageBox()->ShowMessage(ObjectData::FaceGraphRefused, IMessageBox::Plain);
    return;
  }
  Commit(unwrapped);
  LoadRecords();
}

void UVEditorSession::Undeform()
{
  ObjectData *level = Level();
  if (!level || !SomeFaceFullySelected()) return;
  Commit(UndeformRecords(_view, *level));
  LoadRecords();
}

void UVEditorSession::Merge()
{
  UVRecords merged = MergeRecords(_view);
  // An empty result means there is nothing to commit, so no undo step is made.
  if (merged.empty()) return;
  Commit(merged);
  LoadRecords();
}

void UVEditorSession::Align(int32_t variant)
{
  if (!SomeVertexSelected()) return;
  Commit(AlignRecords(_view, variant));
  LoadRecords();
}

void UVEditorSession::SnapToNearPoint()
{
  // The :: is needed because the member of the same name hides the free function. That function
  // works on the view's own records, so no reload follows.
  if (::SnapToNearPoint(_view)) Commit(_view.records);
}

void UVEditorSession::Delete()
{
  if (!SomeFaceFullySelected()) return;
  Commit(DeleteRecords(_view));
  LoadRecords();
  _view.Break();
}

bool UVEditorSession::Copy(const char **failure)
{
  // Cleared first, so that an empty selection returns false with no message.
  if (failure) *failure = nullptr;
  if (!SomeVertexSelected()) return false;
  Platform::ClipboardPut step = CopyUVRecords(_view.records);
  if (failure) *failure = UVCopyFailureText(step);
  return step == Platform::ClipboardPut::Done;
}

void UVEditorSession::Cut(const char **failure)
{
  if (Copy(failure)) Delete();
}

void UVEditorSession::Paste()
{
  ObjectData *level = Level();
  if (!level) return;
  UVRecords pasted;
  PasteUVRecords(level->NFaces(), pasted);
  RString name;
  bool isMaterial;
  UVPasteName(filter, name, isMaterial);
  Commit(pasted, name, isMaterial);
  // The pasted faces come out selected as they were copied: their masks carry over by face.
  std::stable_sort(pasted.begin(), pasted.end(), [](const UVFaceRecord &a, const UVFaceRecord &b) { return a.face < b.face; });
  // Puts the pasted masks in place as the ones LoadRecords carries over; without this the earlier
  // selection would be carried instead.
  _view.SetRecords(pasted, false);
  LoadRecords();
}

void UVEditorSession::SelectionToUV(const G3dMatrix &viewTransform)
{
  ObjectData *level = Level();
  if (!level || LevelSelectionEmpty()) return;
  RString name;
  bool isMaterial;
  UVPasteName(filter, name, isMaterial);
  Commit(SelectionToUVRecords(_view, *level, viewTransform), name, isMaterial);
  // The reload comes before the selection is fetched, because faces whose UVs were all zero until
  // now had no record to select.
  LoadRecords();
  GetSelectionFromObject();
  _view.Break();
}

void UVEditorSession::GetSelectionFromObject()
{
  if (ObjectData *level = Level()) SelectionFromLevel(_view, *level);
}

void UVEditorSession::SelectInObject()
{
  ObjectData *level = Level();
  if (!level) return;
  Selection selection(level);
  SelectionToLevel(_view, *level, selection);
  if (_interp.BeginAction(GStringRes.Get(MakeSelectionId)) == 0) _interp.Execute(new CISelect(selection));
}

void UVEditorSession::SetAutoSelect(bool on)
{
  autoSelect = on;
  // Sends the present selection at once; OnSelectionChanged would only do so at the next change.
  if (on) SelectInObject();
}

bool UVEditorSession::LevelSelectionEmpty() const
{
  ObjectData *level = Level();
  return !level || level->GetSelection()->IsEmpty();
}
