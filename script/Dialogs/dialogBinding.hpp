#pragma once
// The data binding of script dialogs: how each kind of control is filled from its
// variable, refreshed, stored back, how item lists are refilled and list-view rows
// replaced, and how event handlers run. The rules work on the controls through
// IScriptDialogControls, which the window half answers from the dialog's child windows
// and the tests from a fake.

#include "script/Dialogs/scriptDialogState.hpp"

#include <vector>

class GameState;

// The dialog's controls, addressed by control id. Questions about an id with no control
// answer empty values; changes to it do nothing.
class IScriptDialogControls
{
public:
  virtual ~IScriptDialogControls() = default;

  // The window class name ("Edit", "Button", "SysListView32", ...) and the window style.
  virtual RString ControlClass(int32_t id) = 0;
  virtual uint32_t GetStyle(int32_t id) = 0;
  virtual RString GetText(int32_t id) = 0;
  virtual void SetText(int32_t id, const char *text) = 0;
  // Check boxes and radio buttons.
  virtual bool IsChecked(int32_t id) = 0;
  virtual void SetChecked(int32_t id, bool checked) = 0;
  // List boxes and combo boxes: items, the single selection (-1 for none), and the
  // selection state of one item of a multiple-selection list box.
  virtual void ClearItems(int32_t id) = 0;
  virtual void AddItem(int32_t id, const char *text) = 0;
  virtual void SetCurrentItem(int32_t id, int32_t index) = 0;
  virtual int32_t GetCurrentItem(int32_t id) = 0;
  virtual void SetItemSelected(int32_t id, int32_t index, bool selected) = 0;
  virtual void ClearItemSelection(int32_t id) = 0;
  // The selected items in the list's order.
  virtual std::vector<int32_t> GetSelectedItems(int32_t id) = 0;
  // Trackbars and progress bars.
  virtual void SetTrackRange(int32_t id, int32_t steps) = 0;
  virtual void SetTrackTic(int32_t id, int32_t position) = 0;
  virtual void SetTrackPosition(int32_t id, int32_t position) = 0;
  virtual int32_t GetTrackPosition(int32_t id) = 0;
  virtual void SetProgressPosition(int32_t id, int32_t position) = 0;
  // List views: the width columns share (the client width less the frame and the
  // vertical scroll bar), columns (align 0 left, 1 centre, 2 right), the extended style
  // and single selection, rows and cells, the selection of rows.
  virtual int32_t GetListViewWidth(int32_t id) = 0;
  virtual void InsertColumn(int32_t id, int32_t index, const char *title, int32_t width, int32_t align) = 0;
  virtual void SetListViewStyle(int32_t id, uint32_t extendedStyle, bool singleSelection) = 0;
  virtual int32_t GetRowCount(int32_t id) = 0;
  virtual void InsertRow(int32_t id, int32_t row) = 0;
  virtual void DeleteRow(int32_t id, int32_t row) = 0;
  virtual void SetCell(int32_t id, int32_t row, int32_t column, const char *text) = 0;
  virtual void SetRowSelected(int32_t id, int32_t row, bool selected) = 0;
  virtual void ClearRowSelection(int32_t id) = 0;
  // Ascending.
  virtual std::vector<int32_t> GetSelectedRows(int32_t id) = 0;
  // The ids of the dialog's child windows in the platform's child order.
  virtual std::vector<int32_t> GetChildIds() = 0;
};

// "" for a nil or undefined variable, the string itself, or the value's text form.
RString VariableDisplayText(GameState *state, const char *name);

// Trackbar arithmetic. A tic count of 1 places only tic 0; a zero range or zero steps
// gives position 0, and stores the minimum.
struct TrackbarSetting
{
  float _minimum = 0;
  float _maximum = 0;
  int32_t _tics = 0;
  int32_t _steps = 0;

  static TrackbarSetting FromDescriptor(const GameArrayType &descriptor);
  std::vector<int32_t> TicPositions() const;
  int32_t Position(float value) const;
  float Value(int32_t position) const;
};

// Initialisation: every control filled from its variable, in id order (the list views'
// columns and styles among them).
void InitDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls);
void RefreshDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name);
void StoreDialogControl(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t id);
void StoreDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls);
void RefillDialogLists(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name,
                       const GameArrayType &items);

// `dlgUpdateMCList` on the dialog: the list's row count afterwards, -1 when no control
// is bound to the name. The argument's shape is checked by the caller.
int32_t UpdateDialogListView(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name,
                             const GameArrayType &argument);

// Runs a handler in a new scope under the current local scope, with "___current_dialog"
// naming the dialog and "_this" set when given; the handler depth counts it.
GameValue RunDialogHandler(ScriptDialogState &dialog, const GameValue &handler, const GameValue *thisValue);
// Whether a handler's result consumes its event: false, or an array, whose strings are
// then refreshed as names.
bool HandlerConsumed(ScriptDialogState &dialog, IScriptDialogControls &controls, const GameValue &result);
// The focus and changed-flag bookkeeping, then the event's handler if the dialog has
// one; true when the handler consumed the event.
bool FireDialogEvent(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t control, int32_t code,
                     const GameValue *thisValue, bool store);
// A command that closes (ids below 1000): true when the dialog is to end with the id.
bool DialogMayClose(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t id);
