// The UV editor window's commands without the window: the filter, the records it loads
// from the active level, the view's events and the editing commands, each change run
// through the command interpreter as one "Edit UVMap" step (string 10115) holding a
// CIChangeUVMap, and the selection sent to the level as "Make Selection" (10012) with
// CISelect. The window (shell/uveditor/) owns one, binds it to the document's interpreter
// and turns menus, buttons and the view's events into its calls.
#pragma once

#include "base/Strings/rString.hpp"
#include "tools/uv/uvView.hpp"

#include <cstdint>
#include <vector>

class CComInt;
class ObjectData;
struct G3dMatrix;

class UVEditorSession
{
public:
  static constexpr int32_t EditUVMapId = 10115;
  static constexpr int32_t MakeSelectionId = 10012;

  UVEditorSession(UVViewState &view, CComInt &interp) : _view(view), _interp(interp) {}

  std::vector<RString> filter;
  bool autoSelect = false;
  // The colour-group table of the view's colour mode (16 entries), or null.
  const uint32_t *groupColours = nullptr;
  // The background level shown under the records (null: none).
  const ObjectData *backgroundLevel = nullptr;

  // The active level of the interpreter's model, or null.
  ObjectData *Level() const;

  // The shown faces of the active level through the filter, masks carried over by face; the
  // background level's records likewise (colour 0).
  void LoadRecords();
  // One "Edit UVMap" step of CIChangeUVMap over the records (those with a mask); the
  // interpreter's result.
  int32_t Commit(const UVRecords &records, const RString &name = RString(), bool isMaterial = false);

  // The view's events.
  void OnSelectionChanged();
  void OnRecordsEdited(const UVRecords &records);
  // The distinct records the references name (consecutive repeats skipped).
  void OnVerticesEdited(const UVRecords &records, const int32_t *refs, int32_t count);

  // The commands; each commits at most one step and reloads as the window does.
  void Unwrap();
  void Undeform();
  void Merge();
  void Align(int32_t variant);
  void SnapToNearPoint();
  void Delete();
  // False when nothing is selected or the clipboard failed; then failure, when given, is
  // the failed step's message (null when nothing was selected).
  bool Copy(const char **failure = nullptr);
  // Copy, then Delete only when the copy succeeded.
  void Cut(const char **failure = nullptr);
  void Paste();
  void SelectionToUV(const G3dMatrix &viewTransform);
  void GetSelectionFromObject();
  void SelectInObject();
  void SetAutoSelect(bool on);

  // The enabling states.
  bool SomeVertexSelected() const { return _view.AnyVertexSelected(); }
  bool SomeFaceFullySelected() const { return _view.AnyFaceFullySelected(); }
  bool LevelSelectionEmpty() const;

private:
  UVViewState &_view;
  CComInt &_interp;
};
