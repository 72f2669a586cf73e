// The data binding of script dialogs: filling, refreshing and storing controls by kind,
// list refills, list-view rows, and running the event handlers.
#include "script/Dialogs/dialogBinding.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "script/Dialogs/dialogDescription.hpp"
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/gameState.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
bool KindIs(const ScriptDialogControl &control, const char *kind)
{
  return std::strcmp(control.Kind(), kind) == 0;
}

bool IsMultiList(const ScriptDialogControl &control)
{
  return KindIs(control, "multi-listbox") || KindIs(control, "extended-listbox");
}

bool IsSingleList(const ScriptDialogControl &control)
{
  return KindIs(control, "select") || KindIs(control, "listbox");
}

// The kinds whose element 4 is a list of item texts, and so the ones RefillDialogLists may refill.
bool IsItemList(const ScriptDialogControl &control)
{
  return IsSingleList(control) || IsMultiList(control) || KindIs(control, "combo-edit");
}

// Answers nil for an element the descriptor is too short to have. The nil is static, so the
// reference stays valid after the call. A negative index is not caught.
const GameValue &Element(const ScriptDialogControl &control, int32_t i)
{
  static const GameValue none;
  return i < control._descriptor.Size() ? control._descriptor[i] : none;
}

// An index read from a value: rounded, within the number limit.
int32_t IndexOf(const GameValue &value)
{
  return DialogNumber(value);
}

int32_t RoundPosition(double value)
{
  if (!std::isfinite(value)) return 0;
  double rounded = std::nearbyint(value);
  if (rounded > double(INT32_MAX)) return INT32_MAX;
  if (rounded < double(INT32_MIN)) return INT32_MIN;
  return int32_t(rounded);
}

// An item that is not a string is still added, as empty text, so list indices keep matching the
// script's array: in ["a", 5, "c"] the "c" stays at index 2.
void FillItems(IScriptDialogControls &controls, int32_t id, const GameValue &items)
{
  if (items.GetType() != GameArray) return;
  const GameArrayType &list = items.GetArray();
  for (int32_t i = 0; i < list.Size(); ++i)
    controls.AddItem(id, list[i].GetType() == GameString ? list[i].GetString().Data() : "");
}

// The member pointer lets list box items and list view rows share one loop. It only adds to the
// selection, so a caller that wants to replace one clears it first. A value that is not an array
// selects nothing.
void SelectEach(const GameValue &value, int32_t id, void (IScriptDialogControls::*select)(int32_t, int32_t, bool),
                IScriptDialogControls &controls)
{
  if (value.GetType() != GameArray) return;
  const GameArrayType &indices = value.GetArray();
  for (int32_t i = 0; i < indices.Size(); ++i) (controls.*select)(id, IndexOf(indices[i]), true);
}

void SetTrackbar(IScriptDialogControls &controls, const ScriptDialogControl &control, const GameValue &value,
                 bool withTics)
{
  // The range goes before the position, since a trackbar holds its position within the range it
  // has at that moment.
  TrackbarSetting setting = TrackbarSetting::FromDescriptor(control._descriptor);
  if (withTics)
  {
    controls.SetTrackRange(control._id, setting._steps);
    for (int32_t tic : setting.TicPositions()) controls.SetTrackTic(control._id, tic);
  }
  controls.SetTrackPosition(control._id, setting.Position(value.GetScalar()));
}

// Check boxes, radio buttons, trackbars and progress bars, alike at initialisation and
// refresh (trackbars get their range and tics only at initialisation); false for any
// other kind.
bool SetPlainControl(IScriptDialogControls &controls, const ScriptDialogControl &control, const GameValue &value,
                     bool initialising)
{
  // A radio button is checked when the variable equals its element 5, the same value
  // StoreDialogControl writes back. Buttons bound to one variable with different values therefore
  // show as a group.
  int32_t id = control._id;
  if (KindIs(control, "check-box"))
    controls.SetChecked(id, value.GetBool());
  else if (KindIs(control, "radio-button"))
    controls.SetChecked(id, value.IsEqualTo(Element(control, 5)));
  else if (KindIs(control, "htrackbar") || KindIs(control, "vtrackbar"))
    SetTrackbar(controls, control, value, initialising);
  else if (KindIs(control, "progressbar"))
    controls.SetProgressPosition(id, IndexOf(value));
  else
    return false;
  return true;
}

void InitListView(IScriptDialogControls &controls, const ScriptDialogControl &control, const GameValue &value)
{
  int32_t id = control._id;
  double available = controls.GetListViewWidth(id);
  const GameArrayType &titles = Element(control, 4).GetArray();
  const GameArrayType &widths = Element(control, 5).GetArray();
  for (int32_t i = 0; i < titles.Size(); ++i)
  {
    double width = i < widths.Size() ? widths[i].GetScalar() : 0;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with the
    // negative widths.
    if (!(width > 0)) width = 0;
    // Below 2 a width is a share of the available width, from 2 on it is pixels. With 400
    // available, 0.25 gives 100 and 1 gives 400, while 150 stays 150.
    if (width < 2.0) width *= available;
    RString title = titles[i].GetString();
    const char *shown = title;
    int32_t align = 0;
    // One leading mark sets the alignment and is cut from the title: "=Name" shows "Name" centred.
    // Only the first character counts, so "<=x" shows "=x" at the left.
    if (*shown == '<' || *shown == '=' || *shown == '>')
    {
      align = *shown == '<' ? 0 : *shown == '=' ? 1 : 2;
      ++shown;
    }
    controls.InsertColumn(id, i, shown, RoundPosition(width), align);
  }
  SelectEach(value, id, &IScriptDialogControls::SetRowSelected, controls);
  uint32_t extended = 0x4020;
  bool single = false;
  // Letters work in either case and any order, and unknown ones are ignored. Single selection is
  // not a bit of the extended style, so it travels as its own flag.
  for (const char *c = Element(control, 6).GetString(); *c; ++c)
    switch (*c)
    {
    case 'g': case 'G': extended |= 0x1; break;
    case 't': case 'T': extended |= 0x8; break;
    case 'h': case 'H': extended |= 0x800; break;
    case 'c': case 'C': extended |= 0x1000; break;
    case '1': extended |= 0x40; break;
    case '2': extended |= 0x80; break;
    case 's': case 'S': single = true; break;
    default: break;
    }
  controls.SetListViewStyle(id, extended, single);
}

// The kind is tested first because element 4 means something else elsewhere: for the list kinds it
// holds the items.
bool IsPasswordField(const ScriptDialogControl &control)
{
  return (KindIs(control, "textline") || KindIs(control, "textarea")) && (DialogNumber(Element(control, 4)) & 8);
}

// A number typed with a decimal comma reads as one with a point.
void DecimalCommaToPoint(std::string &text)
{
  for (char &c : text)
    if (c == ',') c = '.';
}

// The value a text stores, by the text rule.
GameValue TextValue(GameState *state, const ScriptDialogControl &control, const RString &text,
                    const GameValue &current)
{
  // A password is data, never code: evaluating it would show it in an error report.
  if (text.Data()[0] == '#' && !IsPasswordField(control))
  {
    // The text "#1+2" evaluates "1+2" in a scope of its own. EndContext runs whether or not the
    // context was entered, and the value stays nil if it was not.
    GameVarSpace scope;
    int32_t before = state->GetContextIndex();
    state->BeginContext(&scope);
    GameValue value;
    // A refused context (the stack is full) is balanced by its pop and evaluates nothing.
    if (state->GetContextIndex() != before) value = state->Evaluate(text.Data() + 1);
    state->EndContext();
    return value;
  }
  // A variable that holds a number stays a number when the text starts with one, so "2,5" stores
  // 2.5. If the end pointer has not moved, no number was read and the text itself is stored.
  if (current.GetType() == GameScalar && !current.IsNil())
  {
    std::string number = text.Data();
    DecimalCommaToPoint(number);
    const char *end = nullptr;
    double read = LeadingDecimal(number.c_str(), &end);
    if (end != number.c_str()) return GameValue(float(read));
  }
  return GameValue(text);
}

// No selection gives an empty array, not nil.
GameValue IndicesValue(const std::vector<int32_t> &indices)
{
  GameArrayType array;
  for (int32_t index : indices) array.Add(GameValue(float(index)));
  return GameValue(array);
}
} // namespace

RString VariableDisplayText(GameState *state, const char *name)
{
  if (!name || !*name) return RString();
  GameValue value = state->VarGet(name);
  if (value.IsNil()) return RString();
  if (value.GetType() == GameString) return value.GetString();
  return value.GetText();
}

// A descriptor with fewer than 8 elements leaves every field 0, which Position and Value both
// answer with 0.
TrackbarSetting TrackbarSetting::FromDescriptor(const GameArrayType &descriptor)
{
  TrackbarSetting setting;
  if (descriptor.Size() < 8) return setting;
  setting._minimum = descriptor[4].GetScalar();
  setting._maximum = descriptor[5].GetScalar();
  setting._tics = DialogNumber(descriptor[6]);
  setting._steps = DialogNumber(descriptor[7]);
  return setting;
}

// Spreads the tics evenly with both ends included: 5 tics over 100 steps fall on 0, 25, 50, 75 and
// 100. The division rounds down, so 3 tics over 5 steps give 0, 2 and 5. A single tic is handled
// apart, as it would divide by zero, and the 64-bit counter keeps the product from overflowing.
std::vector<int32_t> TrackbarSetting::TicPositions() const
{
  std::vector<int32_t> tics;
  if (_tics == 1) tics.push_back(0);
  for (int64_t k = 0; _tics > 1 && k < _tics; ++k) tics.push_back(int32_t(k * _steps / (_tics - 1)));
  return tics;
}

// Scales the value to steps: in a range of 0 to 10 with 100 steps, 2.5 gives 25. A range that runs
// backwards works too, as both differences change sign: from 10 to 0 the same value gives 75.
// Values outside the range are not clamped to it here.
int32_t TrackbarSetting::Position(float value) const
{
  if (_steps == 0 || _maximum == _minimum) return 0;
  return RoundPosition((double(value) - _minimum) * _steps / (double(_maximum) - _minimum));
}

// The inverse of Position: step 25 of 100 in a range of 0 to 10 gives 2.5.
float TrackbarSetting::Value(int32_t position) const
{
  if (_steps == 0) return _minimum;
  return float(_minimum + (double(_maximum) - _minimum) * position / _steps);
}

void InitDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls)
{
  GameState *state = dialog._state;
  dialog.ForEachControl([&](const ScriptDialogControl &control) {
    int32_t id = control._id;
    // A control without a name has no variable to read, but still goes through the branches below,
    // so its items or columns are set up.
    GameValue value = control._name.IsEmpty() ? GameValue() : state->VarGet(control._name);
    if (KindIs(control, "select") || KindIs(control, "listbox"))
    {
      // Items come before the selection, because an index can only select an item that is already
      // there.
      FillItems(controls, id, Element(control, 4));
      controls.SetCurrentItem(id, IndexOf(value));
    }
    else if (KindIs(control, "combo-edit"))
    {
      FillItems(controls, id, Element(control, 4));
      // The edit part shows the variable's text, not an item picked by index.
      controls.SetText(id, VariableDisplayText(state, control._name));
    }
    else if (IsMultiList(control))
    {
      FillItems(controls, id, Element(control, 4));
      SelectEach(value, id, &IScriptDialogControls::SetItemSelected, controls);
    }
    else if (KindIs(control, "mclist"))
      InitListView(controls, control, value);
    else
      SetPlainControl(controls, control, value, true);
  });
}

void RefreshDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name)
{
  GameState *state = dialog._state;
  GameValue value = state->VarGet(name);
  dialog.ForEachControl([&](const ScriptDialogControl &control) {
    // The match is exact, including case, and does not stop at the first hit: each control bound
    // to the name is refreshed. Kinds that no branch below handles get the variable's display
    // text.
    if (std::strcmp(control._name, name) != 0) return;
    int32_t id = control._id;
    if (IsSingleList(control))
      controls.SetCurrentItem(id, IndexOf(value));
    else if (IsMultiList(control))
    {
      // SelectEach only adds, so items selected earlier would stay selected without this.
      controls.ClearItemSelection(id);
      SelectEach(value, id, &IScriptDialogControls::SetItemSelected, controls);
    }
    else if (KindIs(control, "mclist"))
    {
      controls.ClearRowSelection(id);
      SelectEach(value, id, &IScriptDialogControls::SetRowSelected, controls);
    }
    else if (!SetPlainControl(controls, control, value, false))
      controls.SetText(id, VariableDisplayText(state, name));
  });
}

// Reads one control back into its variable. A control that has no name, or whose name starts with
// '#', is left out.
void StoreDialogControl(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t id)
{
  const ScriptDialogControl *found = dialog.FindControl(id);
  if (!found || found->_name.IsEmpty() || found->_name.Data()[0] == '#') return;
  const ScriptDialogControl &control = *found;
  GameState *state = dialog._state;
  GameValue current = state->VarGet(control._name);
  // The window's class and style choose what is stored, not the descriptor's kind; only a list box
  // asks IsMultiList whether to store an array or one index. A progress bar stores nothing.
  // Classes not named below, and combo boxes whose low two style bits are not 3, go through
  // TextValue.
  RString className = controls.ControlClass(id);
  uint32_t style = controls.GetStyle(id);
  GameValue stored;
  // The low four style bits tell the button types apart: 2 and 3 store the checked state as a
  // bool, 4 and 9 store the control's element 5.
  if (CompareNoCaseAscii(className, "Button") == 0 && ((style & 15) == 2 || (style & 15) == 3))
    stored = GameValue(controls.IsChecked(id));
  else if (CompareNoCaseAscii(className, "Button") == 0 && ((style & 15) == 4 || (style & 15) == 9))
  {
    // An unchecked button must not write: with three buttons on one variable and the second
    // checked, only the second's value is stored, whatever order they are visited in.
    if (!controls.IsChecked(id)) return;
    stored = Element(control, 5);
  }
  else if (CompareNoCaseAscii(className, "ComboBox") == 0 && (style & 3) == 3)
    stored = GameValue(float(controls.GetCurrentItem(id)));
  else if (CompareNoCaseAscii(className, "ListBox") == 0)
    stored = IsMultiList(control) ? IndicesValue(controls.GetSelectedItems(id))
                                  : GameValue(float(controls.GetCurrentItem(id)));
  else if (CompareNoCaseAscii(className, "SysListView32") == 0)
    stored = IndicesValue(controls.GetSelectedRows(id));
  else if (CompareNoCaseAscii(className, "msctls_trackbar32") == 0)
    stored = GameValue(TrackbarSetting::FromDescriptor(control._descriptor).Value(controls.GetTrackPosition(id)));
  else if (CompareNoCaseAscii(className, "msctls_progress32") == 0)
    return;
  else
    stored = TextValue(state, control, controls.GetText(id), current);
  state->VarSet(control._name, stored);
}

void StoreDialogControls(ScriptDialogState &dialog, IScriptDialogControls &controls)
{
  // Child order matters when several controls share a name: the last one that writes decides the
  // value.
  for (int32_t id : controls.GetChildIds()) StoreDialogControl(dialog, controls, id);
}

void RefillDialogLists(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name,
                       const GameArrayType &items)
{
  GameValue list(items);
  dialog.ForEachControl([&](const ScriptDialogControl &control) {
    if (std::strcmp(control._name, name) != 0 || !IsItemList(control)) return;
    // Only the items are replaced. The selection is not set again from the variable; that takes a
    // RefreshDialogControls.
    controls.ClearItems(control._id);
    FillItems(controls, control._id, list);
  });
}

int32_t UpdateDialogListView(ScriptDialogState &dialog, IScriptDialogControls &controls, const char *name,
                             const GameArrayType &argument)
{
  const ScriptDialogControl *target = nullptr;
  dialog.ForEachControl([&](const ScriptDialogControl &control) {
    // Only the first control bound to the name is updated.
    if (!target && std::strcmp(control._name, name) == 0) target = &control;
  });
  if (!target || argument.Size() < 1) return -1;
  int32_t id = target->_id;
  const GameArrayType &rows = argument[0].GetArray();
  // The first element decides the shape: ["a","b"] is one row of two cells, [["a","b"],["c","d"]]
  // is two rows. An empty array brings no rows, so the call only deletes.
  bool many = rows.Size() > 0 && rows[0].GetType() == GameArray;
  int64_t n = rows.Size() == 0 ? 0 : many ? rows.Size() : 1;
  int64_t start = argument.Size() > 1 ? DialogNumber(argument[1]) : -1;
  int64_t count = argument.Size() > 2 ? DialogNumber(argument[2]) : -1;
  int64_t rowCount = controls.GetRowCount(id);
  // A missing or negative start means after the last row, and a missing or negative count means up
  // to the end.
  if (start < 0) start = rowCount;
  if (count < 0) count = rowCount - start;
  // Replaces count rows at start with n new ones. When n is larger, the extra rows are inserted
  // before the cells are written, so that each has a row to go to: start 2, count 1 and n 3 insert
  // two rows at 2, then fill rows 2 to 4.
  for (int64_t i = count; i < n; ++i) controls.InsertRow(id, int32_t(start));
  for (int64_t r = 0; r < n; ++r)
  {
    const GameArrayType &cells = many ? rows[int32_t(r)].GetArray() : rows;
    for (int32_t i = 0; i < cells.Size(); ++i)
    {
      RString text = cells[i].GetType() == GameString ? cells[i].GetString() : cells[i].GetText();
      controls.SetCell(id, int32_t(start + r), i, text);
    }
  }
  // Rows past the end are not there to delete; the walk starts at the last one there is.
  int64_t last = std::min(start + count - 1, int64_t(controls.GetRowCount(id)) - 1);
  // Runs only when fewer rows came than are replaced, and from the bottom up, so a deletion does
  // not shift rows still to be deleted. Start 2, count 3 and n 1 overwrite row 2, then delete rows
  // 4 and 3.
  for (int64_t row = last; n < count && row >= start + n; --row) controls.DeleteRow(id, int32_t(row));
  return controls.GetRowCount(id);
}

GameValue RunDialogHandler(ScriptDialogState &dialog, const GameValue &handler, const GameValue *thisValue)
{
  CodeScope run(dialog._state);
  // Leaving here skips EnterHandler as well, so the handler depth stays balanced.
  if (!run.Entered()) return GameValue();
  run.Scope().VarLocal("___current_dialog");
  run.Scope().VarSet("___current_dialog", GameValue(dialog._windowText), false);
  if (thisValue)
  {
    run.Scope().VarLocal("_this");
    run.Scope().VarSet("_this", *thisValue, false);
  }
  dialog.EnterHandler();
  // A handler that is not a string runs as empty code instead of being skipped.
  GameValue result = run.Run(handler.GetType() == GameString ? handler : GameValue(""));
  dialog.LeaveHandler();
  return result;
}

bool HandlerConsumed(ScriptDialogState &dialog, IScriptDialogControls &controls, const GameValue &result)
{
  if (result.IsNil()) return false;
  // The sense is inverted: a handler returns false to consume the event and true to let it go on.
  if (result.GetType() == GameBool) return !result.GetBool();
  if (result.GetType() != GameArray) return false;
  GameArrayType names = result.GetArray();
  for (int32_t i = 0; i < names.Size(); ++i)
    if (names[i].GetType() == GameString) RefreshDialogControls(dialog, controls, names[i].GetString());
  // Even an empty array consumes the event, though it refreshes nothing.
  return true;
}

// Entering control 5 makes it the focused one and clears the flag, a change on 5 sets it, and
// leaving 5 then fires the exit-changed event before the exit event itself. The inner call clears
// the flag before its handler runs, so one edit is reported once. Its result is dropped: only the
// handler of the event passed in decides the return value.
bool FireDialogEvent(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t control, int32_t code,
                     const GameValue *thisValue, bool store)
{
  switch (code)
  {
  case DialogEventEnter:
    dialog._focused = control;
    dialog._changed = false;
    break;
  case DialogEventExitChanged: dialog._changed = false; break;
  case DialogEventChange:
    // Changes to a control other than the focused one do not count as an edit.
    if (control == dialog._focused) dialog._changed = true;
    break;
  case DialogEventExit:
    if (control == dialog._focused && dialog._changed)
      FireDialogEvent(dialog, controls, control, DialogEventExitChanged, nullptr, true);
    break;
  default: break;
  }
  // Looked up after the bookkeeping, so the focus and the flag are right even for events without a
  // handler.
  const ScriptDialogEvent *event = dialog.FindEvent(control, code);
  if (!event) return false;
  // Taken out first, because storing may evaluate '#' text and the handler is script too; the
  // event pointer is not used after either has run.
  GameValue handler = event->_handler;
  // Storing comes before the handler so that the script finds the controls' present contents in
  // its variables.
  if (store) StoreDialogControls(dialog, controls);
  GameValue result = RunDialogHandler(dialog, handler, thisValue);
  return HandlerConsumed(dialog, controls, result);
}

bool DialogMayClose(ScriptDialogState &dialog, IScriptDialogControls &controls, int32_t id)
{
  // Id 2 closes without storing, so the variables keep their values; any other id stores first,
  // and the exit handler already sees the result.
  if (id != 2) StoreDialogControls(dialog, controls);
  const ScriptDialogEvent *event = dialog.FindEvent(DialogItself, DialogEventExitDialog);
  if (!event) return true;
  GameValue handler = event->_handler;
  GameValue code{float(id)};
  // The handler gets the id as "_this". A consumed event keeps the dialog open: false or an array
  // refuses the close, while true, nil or another type lets it end.
  return !HandlerConsumed(dialog, controls, RunDialogHandler(dialog, handler, &code));
}
