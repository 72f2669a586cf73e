// The data binding of script dialogs on a fake set of controls: the store rule per kind,
// initialisation and refresh, list refills, list-view rows, events and their
// bookkeeping, stop depths and timer names.
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Dialogs/dialogBinding.hpp"
#include "script/Dialogs/dialogDescription.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// One control as the fake keeps it.
struct FakeControl
{
  std::string className;
  uint32_t style = 0;
  std::string text;
  bool checked = false;
  std::vector<std::string> items;
  // -1 means that no item is current.
  int32_t current = -1;
  // Holds item indices for list boxes and row indices for list views. Being a set, it hands them
  // back in ascending order without duplicates.
  std::set<int32_t> selected;
  int32_t steps = 0;
  std::vector<int32_t> tics;
  int32_t position = 0;
  // The base for fractional column widths: a width of 0.5 becomes 150.
  int32_t width = 300;
  std::vector<std::tuple<std::string, int32_t, int32_t>> columns;
  uint32_t extended = 0;
  bool single = false;
  std::vector<std::vector<std::string>> rows;
};

class FakeControls : public IScriptDialogControls
{
public:
  // References into a std::map stay valid when more entries are added, so a test may hold on to
  // one control while others exist beside it.
  std::map<int32_t, FakeControl> controls;
  // The ids in the order they were added, which the map, sorted by id, would not preserve.
  std::vector<int32_t> order;

  FakeControl &Add(int32_t id, const char *className, uint32_t style)
  {
    order.push_back(id);
    FakeControl &control = controls[id];
    control.className = className;
    control.style = style;
    return control;
  }
  // Returns null for an unknown id. The overrides below test for that, so setters on such an id do
  // nothing and getters return an empty, zero or -1 result.
  FakeControl *At(int32_t id)
  {
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
  }

  RString ControlClass(int32_t id) override { return At(id) ? RString(At(id)->className.c_str()) : RString(); }
  uint32_t GetStyle(int32_t id) override { return At(id) ? At(id)->style : 0; }
  RString GetText(int32_t id) override { return At(id) ? RString(At(id)->text.c_str()) : RString(); }
  void SetText(int32_t id, const char *text) override
  {
    if (At(id)) At(id)->text = text;
  }
  bool IsChecked(int32_t id) override { return At(id) && At(id)->checked; }
  void SetChecked(int32_t id, bool checked) override
  {
    if (At(id)) At(id)->checked = checked;
  }
  void ClearItems(int32_t id) override
  {
    // Clearing the items also drops the current item and the selection, since their indices would
    // point at entries that are gone.
    if (At(id)) At(id)->items.clear(), At(id)->current = -1, At(id)->selected.clear();
  }
  void AddItem(int32_t id, const char *text) override
  {
    if (At(id)) At(id)->items.push_back(text);
  }
  void SetCurrentItem(int32_t id, int32_t index) override
  {
    // An index outside the list clears the current item instead of being kept: with two items,
    // index 2 gives -1. Items must therefore be added before one is made current.
    if (At(id)) At(id)->current = index >= 0 && index < int32_t(At(id)->items.size()) ? index : -1;
  }
  int32_t GetCurrentItem(int32_t id) override { return At(id) ? At(id)->current : -1; }
  void SetItemSelected(int32_t id, int32_t index, bool selected) override
  {
    if (!At(id) || index < 0 || index >= int32_t(At(id)->items.size())) return;
    if (selected)
      At(id)->selected.insert(index);
    else
      At(id)->selected.erase(index);
  }
  void ClearItemSelection(int32_t id) override
  {
    if (At(id)) At(id)->selected.clear();
  }
  std::vector<int32_t> GetSelectedItems(int32_t id) override
  {
    return At(id) ? std::vector<int32_t>(At(id)->selected.begin(), At(id)->selected.end()) : std::vector<int32_t>();
  }
  void SetTrackRange(int32_t id, int32_t steps) override
  {
    if (At(id)) At(id)->steps = steps;
  }
  void SetTrackTic(int32_t id, int32_t position) override
  {
    if (At(id)) At(id)->tics.push_back(position);
  }
  void SetTrackPosition(int32_t id, int32_t position) override
  {
    if (At(id)) At(id)->position = position;
  }
  int32_t GetTrackPosition(int32_t id) override { return At(id) ? At(id)->position : 0; }
  void SetProgressPosition(int32_t id, int32_t position) override
  {
    if (At(id)) At(id)->position = position;
  }
  int32_t GetListViewWidth(int32_t id) override { return At(id) ? At(id)->width : 0; }
  void InsertColumn(int32_t id, int32_t, const char *title, int32_t width, int32_t align) override
  {
    if (At(id)) At(id)->columns.emplace_back(title, width, align);
  }
  void SetListViewStyle(int32_t id, uint32_t extendedStyle, bool singleSelection) override
  {
    if (At(id)) At(id)->extended = extendedStyle, At(id)->single = singleSelection;
  }
  int32_t GetRowCount(int32_t id) override { return At(id) ? int32_t(At(id)->rows.size()) : 0; }
  void InsertRow(int32_t id, int32_t row) override
  {
    if (!At(id)) return;
    auto &rows = At(id)->rows;
    // The clamp turns a position past the end into an append: with three rows, row 9 inserts at
    // index 3, and a negative row inserts at 0.
    rows.insert(rows.begin() + std::clamp<int32_t>(row, 0, int32_t(rows.size())), std::vector<std::string>());
  }
  void DeleteRow(int32_t id, int32_t row) override
  {
    if (At(id) && row >= 0 && row < int32_t(At(id)->rows.size())) At(id)->rows.erase(At(id)->rows.begin() + row);
  }
  void SetCell(int32_t id, int32_t row, int32_t column, const char *text) override
  {
    // The row has to exist already, while the cells grow on demand: writing column 2 of a new row
    // creates three cells, the first two empty.
    if (!At(id) || row < 0 || row >= int32_t(At(id)->rows.size())) return;
    auto &cells = At(id)->rows[size_t(row)];
    if (int32_t(cells.size()) <= column) cells.resize(size_t(column) + 1);
    cells[size_t(column)] = text;
  }
  void SetRowSelected(int32_t id, int32_t row, bool selected) override
  {
    if (!At(id) || row < 0 || row >= int32_t(At(id)->rows.size())) return;
    if (selected)
      At(id)->selected.insert(row);
    else
      At(id)->selected.erase(row);
  }
  void ClearRowSelection(int32_t id) override
  {
    if (At(id)) At(id)->selected.clear();
  }
  // Rows and items share the one selection set, so the item version serves both.
  std::vector<int32_t> GetSelectedRows(int32_t id) override { return GetSelectedItems(id); }
  std::vector<int32_t> GetChildIds() override { return order; }
};

// A dialog built from a description, with a fake control for every item that took an
// id, each of the class and style its template entry gives.
class DialogBinding : public ::testing::Test
{
protected:
  RecordingAppFrame frame;
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
  GameState state;
  GameVarSpace scope;
  ScriptDialogState dialog;
  FakeControls controls;

  DialogBinding()
  {
    state.BeginContext(&scope);
    dialog._state = &state;
    // Handlers see this text as ___current_dialog, which is why a test below expects "1234:2".
    dialog._windowText = "1234";
  }
  ~DialogBinding() override { state.EndContext(); }

  // Evaluates the description, builds the dialog's state from it, adds one fake control per
  // control entry and then loads the variables into them. The variables a test binds should be set
  // before this call, or the controls do not start with their values.
  void Build(const char *description)
  {
    GameValue value = state.Evaluate(description);
    ScriptDialogTemplate bytes;
    ASSERT_TRUE(BuildScriptDialog(&state, value.GetArray(), bytes, dialog)) << description;
    dialog.ForEachControl([&](const ScriptDialogControl &control) {
      std::string kind = control.Kind().Data();
      // Bit 8 of the flags in the descriptor's element 4 adds 0x20, the password style of a
      // Windows edit control.
      if (kind == "textline") controls.Add(control._id, "Edit", 0x00830180 | ((DialogNumber(control._descriptor[4]) & 8) ? 0x20 : 0));
      else if (kind == "check-box") controls.Add(control._id, "Button", 0x2D03);
      else if (kind == "radio-button") controls.Add(control._id, "Button", 0x2D09);
      else if (kind == "button" || kind == "browse-button") controls.Add(control._id, "Button", 0x2F00);
      else if (kind == "select") controls.Add(control._id, "ComboBox", 0x00A30403);
      else if (kind == "combo-edit") controls.Add(control._id, "ComboBox", 0x00A30442);
      else if (kind.find("listbox") != std::string::npos) controls.Add(control._id, "ListBox", 0x00B30181);
      else if (kind == "mclist") controls.Add(control._id, "SysListView32", 0x00838009);
      else if (kind.find("trackbar") != std::string::npos) controls.Add(control._id, "msctls_trackbar32", 0);
      else if (kind == "progressbar") controls.Add(control._id, "msctls_progress32", 0);
      else controls.Add(control._id, "Static", 0);
    });
    // Has to come after the controls exist, because the fake ignores calls for ids it doesn't
    // know.
    InitDialogControls(dialog, controls);
  }
  // "<type> <text>", a string's text without quotes.
  std::string Var(const char *name)
  {
    // The type goes in front of the text so that a stored number 3.75 can be told from a string
    // 3.75.
    GameValue value = state.VarGet(name);
    switch (value.GetType())
    {
    case GameScalar: return std::string("Number ") + value.GetText().Data();
    case GameString: return std::string("String ") + value.GetString().Data();
    case GameBool: return std::string("Bool ") + value.GetText().Data();
    case GameArray: return std::string("Array ") + value.GetText().Data();
    default: return std::string("Other ") + value.GetText().Data();
    }
  }
  // The value is evaluated as script code, so a string needs its own quotes inside the C++
  // literal.
  void Set(const char *name, const char *value) { state.VarSet(name, state.Evaluate(value)); }
};
} // namespace

TEST_F(DialogBinding, TextRuleStoresNumbersStringsAndExpressions)
{
  // The type of the value before the store picks the rule. Over the number 2.5, "3,75" is read
  // with the comma as decimal point, "1,5 kg" gives 1.5 and "abc" is stored as a string; over a
  // string, "3,75" stays text. A leading # evaluates the rest whichever type was there, except in
  // a password.
  struct Case
  {
    const char *before;
    const char *typed;
    int32_t flags;
    const char *stored;
  } cases[] = {
      {"2.5", "3,75", 0, "Number 3.75"},
      {"2.5", "abc", 0, "String abc"},
      {"2.5", "1,5 kg", 0, "Number 1.5"},
      // A text that does not read as a number keeps its commas.
      {"2.5", "a,b", 0, "String a,b"},
      {"\"x\"", "3,75", 0, "String 3,75"},
      {"2.5", "#1+2", 0, "Number 3"},
      {"\"x\"", "#1+2", 0, "Number 3"},
      // A password is never evaluated, and stored as typed.
      {"\"x\"", "#1+2", 8, "String #1+2"},
      {"2.5", "#1+", 8, "String #1+"},
  };
  for (const Case &c : cases)
  {
    // A new dialog state and new controls for each case, so the text line gets id 1000 every time.
    ScriptDialogState fresh;
    fresh._state = &state;
    FakeControls fake;
    GameValue value = state.Evaluate((std::string("[10, 10, \"\", [\"textline\", 10, 10, \"_v\", ") +
                                      std::to_string(c.flags) + "]]")
                                         .c_str());
    ScriptDialogTemplate bytes;
    ASSERT_TRUE(BuildScriptDialog(&state, value.GetArray(), bytes, fresh));
    // The fake edit has the same style in every case, without the password bit. The password rule
    // can thus only come from the flags in the description.
    fake.Add(1000, "Edit", 0x00830180).text = c.typed;
    Set("_v", c.before);
    // The controls were never initialised from the variable, so the typed text is still there to
    // be stored.
    StoreDialogControl(fresh, fake, 1000);
    EXPECT_EQ(Var("_v"), c.stored) << c.before << " " << c.typed;
  }
  // The password's failed expression was never read, so nothing was logged.
  for (const RecordingAppFrame::Report &report : frame.Reports())
    EXPECT_EQ(report.text.find("#1+"), std::string::npos) << report.text;
}

TEST_F(DialogBinding, RadioPairStoresTheCheckedValue)
{
  // 7 belongs to neither button, so none starts checked, and storing with none checked must leave
  // the variable as it was.
  Set("_r", "7");
  Build(R"([100, 50, "", ["radio-button", 10, 10, "one", "_r", 1], ["radio-button", 10, 10, "two", "_r", 2]])");
  EXPECT_FALSE(controls.At(1000)->checked);
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_r"), "Number 7");
  controls.At(1001)->checked = true;
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_r"), "Number 2");
  Set("_r", "1");
  // Refreshing goes the other way, from variable to controls: it checks the button whose value is
  // 1 and has to uncheck the other.
  RefreshDialogControls(dialog, controls, "_r");
  EXPECT_TRUE(controls.At(1000)->checked);
  EXPECT_FALSE(controls.At(1001)->checked);
}

TEST_F(DialogBinding, TrackbarPositionsAndStores)
{
  Set("_t", "4");
  // The range 0 to 10 is divided into 5 steps, so the value 4 lies at 4 / 10 * 5 = 2. Three tics
  // ask for 0, 2.5 and 5, and the middle one lands on 2.
  Build(R"([100, 50, "", ["htrackbar", 10, 10, "_t", 0, 10, 3, 5]])");
  FakeControl &bar = *controls.At(1000);
  EXPECT_EQ(bar.steps, 5);
  EXPECT_EQ(bar.tics, (std::vector<int32_t>{0, 2, 5}));
  EXPECT_EQ(bar.position, 2);
  // Storing the unmoved position must give back the value it came from: 2 / 5 * 10 = 4.
  bar.position = 2;
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_t"), "Number 4");
  bar.position = 5;
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_t"), "Number 10");

  // The edge cases of the arithmetic: a single tic sits at 0, no tics give an empty list, equal
  // bounds give position 0 and the bound itself, and zero steps put everything at 0. None of them
  // may divide by zero.
  struct Case
  {
    float minimum, maximum;
    int32_t tics, steps;
    float value;
    std::vector<int32_t> expectedTics;
    int32_t position;
    float stored;
  } cases[] = {
      {0, 10, 1, 5, 4, {0}, 2, 4},
      {0, 10, 0, 5, 4, {}, 2, 4},
      {3, 3, 4, 6, 3, {0, 2, 4, 6}, 0, 3},
      {0, 10, 2, 0, 4, {0, 0}, 0, 0},
  };
  for (const Case &c : cases)
  {
    TrackbarSetting setting{c.minimum, c.maximum, c.tics, c.steps};
    EXPECT_EQ(setting.TicPositions(), c.expectedTics);
    EXPECT_EQ(setting.Position(c.value), c.position);
    // Converts the position back, not the original value, so with zero steps the value 4 comes
    // back as the minimum 0.
    EXPECT_EQ(setting.Value(c.position), c.stored);
  }
}

TEST_F(DialogBinding, ListsSelectAndStoreTheirIndices)
{
  Set("_s", "1");
  Set("_m", "[0, 2]");
  Set("_c", "\"typed\"");
  Set("_k", "true");
  Set("_p", "40");
  Build(R"([100, 50, "", ["select", 10, 10, "_s", ["a", "b", 3]], ["multi-listbox", 10, 10, "_m", ["a", "b", "c"]],
           ["combo-edit", 10, 10, "_c", ["x"]], ["check-box", 10, 10, "k", "_k"], ["progressbar", 10, 10, "_p"]])");
  // The number 3 in the item list is no string and becomes an empty entry. It keeps its place, so
  // the indices of the items still match the description.
  EXPECT_EQ(controls.At(1000)->items, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(controls.At(1000)->current, 1);
  EXPECT_EQ(controls.At(1001)->selected, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(controls.At(1002)->text, "typed");
  EXPECT_TRUE(controls.At(1003)->checked);
  EXPECT_EQ(controls.At(1004)->position, 40);
  // Changes the controls directly, as a user would. Ids follow the order of the description: 1000
  // is the select, 1001 the multiple list box, 1002 the combo edit and 1003 the check box.
  controls.At(1000)->current = 2;
  controls.At(1001)->selected = {1};
  controls.At(1002)->text = "other";
  controls.At(1003)->checked = false;
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_s"), "Number 2");
  EXPECT_EQ(Var("_m"), "Array [1]");
  EXPECT_EQ(Var("_c"), "String other");
  EXPECT_EQ(Var("_k"), "Bool false");
  EXPECT_EQ(Var("_p"), "Number 40");

  GameValue items = state.Evaluate(R"(["p", "q"])");
  // Refilling replaces the items only. The variable keeps 2 although the new list ends at index 1.
  RefillDialogLists(dialog, controls, "_s", items.GetArray());
  EXPECT_EQ(controls.At(1000)->items, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(Var("_s"), "Number 2");
}

TEST_F(DialogBinding, ListViewColumnsStyleAndRowArithmetic)
{
  Set("_l", "[]");
  // A width below 1 is a share of the control's width, 0.5 * 300 = 150, while 60 is taken as it
  // is. The negative width and the one left out for the fourth column both become 0. The leading
  // <, = or > is removed from the title and gives alignment 0, 1 or 2.
  Build(R"([200, 50, "", ["mclist", 100, 40, "_l", ["<Name", "=Mid", ">Size", "Plain"], [0.5, 60, -3], "gs"]])");
  FakeControl &list = *controls.At(1000);
  ASSERT_EQ(list.columns.size(), 4u);
  EXPECT_EQ(list.columns[0], std::make_tuple(std::string("Name"), 150, 0));
  EXPECT_EQ(list.columns[1], std::make_tuple(std::string("Mid"), 60, 1));
  EXPECT_EQ(list.columns[2], std::make_tuple(std::string("Size"), 0, 2));
  EXPECT_EQ(list.columns[3], std::make_tuple(std::string("Plain"), 0, 0));
  EXPECT_EQ(list.extended, 0x4021u);
  EXPECT_TRUE(list.single);

  // The outer array holds the arguments and its first element is the list of rows. The result is
  // the number of rows after the update.
  GameValue twoRows = state.Evaluate(R"([[["a", "b"], ["c", "d"]]])");
  EXPECT_EQ(UpdateDialogListView(dialog, controls, "_l", twoRows.GetArray()), 2);
  // The arguments after the rows are the position and the number of rows to delete there: 2 - 2 +
  // 1 leaves one row. The number 5 is shown as its text.
  GameValue replace = state.Evaluate(R"([[["x", 5]], 0, 2])");
  EXPECT_EQ(UpdateDialogListView(dialog, controls, "_l", replace.GetArray()), 1);
  EXPECT_EQ(list.rows[0], (std::vector<std::string>{"x", "5"}));
  // One level of nesting less: the first element holds cells instead of rows, so the array itself
  // is the list of rows. Without a position the row is appended.
  GameValue plain = state.Evaluate(R"([["p", "q"]])");
  EXPECT_EQ(UpdateDialogListView(dialog, controls, "_l", plain.GetArray()), 2);
  EXPECT_EQ(list.rows[1], (std::vector<std::string>{"p", "q"}));
  // A variable that no list view is bound to gives -1, which can't be mistaken for a count of zero
  // rows.
  EXPECT_EQ(UpdateDialogListView(dialog, controls, "_none", plain.GetArray()), -1);
  // A count far past the rows deletes only the rows there are.
  GameValue clear = state.Evaluate(R"([[], 0, 1e9])");
  EXPECT_EQ(UpdateDialogListView(dialog, controls, "_l", clear.GetArray()), 0);

  // Twelve empty rows make the indices 1 and 3 valid. The selection is stored in ascending order,
  // not in the order it was written.
  list.rows.assign(12, {});
  list.selected = {3, 1};
  StoreDialogControls(dialog, controls);
  EXPECT_EQ(Var("_l"), "Array [1,3]");
}

TEST_F(DialogBinding, EventsKeepTheFocusAndChangedFlag)
{
  Set("_v", "2.5");
  Set("_log", "[]");
  Build(R"([100, 50, "", ["textline", 10, 10, "_v", 0],
           ["onexitchanged", "_log set [count _log, ""changed "" + str _v]"],
           ["onexit", "_log set [count _log, ""exit "" + str _v]"]])");
  FireDialogEvent(dialog, controls, 1000, DialogEventEnter, nullptr, true);
  // The fake raises no events of its own, so the change of text has to be followed by a change
  // event fired by hand.
  controls.At(1000)->text = "3,75";
  FireDialogEvent(dialog, controls, 1000, DialogEventChange, nullptr, true);
  EXPECT_TRUE(dialog._changed);
  // Leaving the control stores the text first, so both handlers already see 3.75. The handler for
  // a changed exit runs before the plain one, and the changed flag is cleared afterwards.
  FireDialogEvent(dialog, controls, 1000, DialogEventExit, nullptr, true);
  EXPECT_EQ(Var("_log"), R"(Array ["changed 3.75","exit 3.75"])");
  EXPECT_FALSE(dialog._changed);
  FireDialogEvent(dialog, controls, 1000, DialogEventEnter, nullptr, true);
  // Nothing changed since the control was entered again, so only the plain exit handler adds to
  // the log.
  FireDialogEvent(dialog, controls, 1000, DialogEventExit, nullptr, true);
  EXPECT_EQ(Var("_log"), R"(Array ["changed 3.75","exit 3.75","exit 3.75"])");
  // A change of another control than the focused one sets nothing.
  FireDialogEvent(dialog, controls, 1001, DialogEventChange, nullptr, true);
  EXPECT_FALSE(dialog._changed);
}

TEST_F(DialogBinding, HandlersSeeTheDialogAndTheirResultsDecide)
{
  Set("_a", "1");
  // The click handler ends with an array of variable names, and the controls bound to them are
  // refreshed: that is how the text becomes 5.
  Build(R"([100, 50, "", ["textline", 10, 10, "_a", 0], ["onclick", "_a = 5; [""_a""]"],
           ["onexitdlg", "___current_dialog + "":"" + str _this"], ["onrclick", "false"], ["ondblclick", "true"]])");
  EXPECT_TRUE(FireDialogEvent(dialog, controls, 1000, DialogEventClick, nullptr, false));
  EXPECT_EQ(controls.At(1000)->text, "5");
  // The handler's result is inverted here: a handler that ends in false makes the call return
  // true, one that ends in true makes it return false. An event without a handler also returns
  // false.
  EXPECT_TRUE(FireDialogEvent(dialog, controls, 1000, DialogEventRClick, nullptr, false));
  EXPECT_FALSE(FireDialogEvent(dialog, controls, 1000, DialogEventDblClick, nullptr, false));
  EXPECT_FALSE(FireDialogEvent(dialog, controls, 1000, DialogEventEnter, nullptr, false));
  // The exit code reaches the handler as _this and makes up the part after the colon.
  GameValue code(2.0f);
  EXPECT_EQ(std::string(RunDialogHandler(dialog, dialog.FindEvent(DialogItself, DialogEventExitDialog)->_handler, &code)
                            .GetString()),
            "1234:2");
  // The handler's own scope is gone: the caller's scope never held the dialog's name.
  EXPECT_TRUE(state.VarGet("___current_dialog").IsNil());
  EXPECT_EQ(dialog._handlerDepth, 0);
}

TEST_F(DialogBinding, ExitDialogHandlerKeepsTheDialogOpen)
{
  Set("_a", "1");
  Set("_b", "2");
  Set("_keep", "false");
  // With _keep false the handler yields true and the dialog may close. With _keep true it yields
  // the names of two variables, which keeps the dialog open and refreshes their controls.
  Build(R"([100, 50, "", ["textline", 10, 10, "_a", 0], ["textline", 10, 10, "_b", 0],
           ["onexitdlg", "if (_keep) then {_a = 10; _b = 20; [""_a"", ""_b""]} else {true}"]])");
  controls.At(1000)->text = "7";
  // With code 1 the controls are stored on the way out, so the typed 7 reaches _a.
  EXPECT_TRUE(DialogMayClose(dialog, controls, 1));
  EXPECT_EQ(Var("_a"), "Number 7");
  Set("_keep", "true");
  // Both variables were changed by the handler, so both texts must follow, not just the first name
  // in the array.
  EXPECT_FALSE(DialogMayClose(dialog, controls, 2));
  EXPECT_EQ(controls.At(1000)->text, "10");
  EXPECT_EQ(controls.At(1001)->text, "20");
}

TEST_F(DialogBinding, CancelStoresNothing)
{
  Set("_a", "1");
  Build(R"([100, 50, "", ["textline", 10, 10, "_a", 0]])");
  controls.At(1000)->text = "9";
  // Code 2 closes without storing, and the typed 9 is dropped.
  EXPECT_TRUE(DialogMayClose(dialog, controls, 2));
  EXPECT_EQ(Var("_a"), "Number 1");
}

TEST(ScriptDialogDepths, StopRequestsFollowTheHandlerDepth)
{
  ScriptDialogState dialog;
  // A request made at depth 1 still lets the work continue. One made at depth 2 stops it and keeps
  // it stopped back at depth 1, until leaving the outermost handler resets the stop depth to
  // NoStop.
  dialog.EnterHandler();
  dialog.StopEvent();
  EXPECT_TRUE(dialog.MayContinue());
  dialog.EnterHandler();
  dialog.StopEvent();
  EXPECT_FALSE(dialog.MayContinue());
  dialog.LeaveHandler();
  EXPECT_FALSE(dialog.MayContinue());
  dialog.LeaveHandler();
  EXPECT_EQ(dialog._stopDepth, ScriptDialogState::NoStop);
  dialog.EnterHandler();
  // Unlike StopEvent, this stops at depth 1 already, but it too is forgotten once the handler is
  // left.
  dialog.StopAllEvents();
  EXPECT_FALSE(dialog.MayContinue());
  dialog.LeaveHandler();
  EXPECT_TRUE(dialog.MayContinue());
  // Takes effect with no handler entered at all.
  dialog.StopForEnd();
  EXPECT_FALSE(dialog.MayContinue());
}

TEST(ScriptDialogTimers, NamesAndIds)
{
  // The id is written as eight upper-case hexadecimal digits with leading zeros: 1000 is 0x3E8.
  EXPECT_EQ(std::string(ScriptTimerName(1000)), "Timer000003E8");
  EXPECT_EQ(std::string(ScriptTimerName(1001)), "Timer000003E9");
  // Parsing is looser than writing: fewer digits, lower-case digits and a 0x prefix are accepted,
  // but the word Timer must match in case and at least one hexadecimal digit must follow. Nine
  // digits exceed 32 bits and give the largest id.
  struct Case
  {
    const char *name;
    bool matches;
    uint32_t id;
  } cases[] = {
      {"Timer3E8", true, 1000}, {"Timer000003E9", true, 1001}, {"Timer0x3e8", true, 1000},
      {"timer3E8", false, 0},   {"Timer", false, 0},           {"TimerZ", false, 0},
      {"Timer123456789", true, 0xFFFFFFFFu},
  };
  for (const Case &c : cases)
  {
    uint32_t id = 0;
    EXPECT_EQ(ParseScriptTimerName(c.name, id), c.matches) << c.name;
    // The id is compared only after a match, so its value after a failed parse is left open.
    if (c.matches)
    {
      EXPECT_EQ(id, c.id) << c.name;
    }
  }
  // The counter may already have been moved by other code in the process, so the test compares
  // with its starting value instead of a fixed number.
  uint32_t first = PeekScriptTimerId();
  AdvanceScriptTimerId(first);
  EXPECT_EQ(PeekScriptTimerId(), first + 1);
  // A stale id does not move the counter again.
  AdvanceScriptTimerId(first);
  EXPECT_EQ(PeekScriptTimerId(), first + 1);
}

TEST(ScriptDialogRegistry, OnlyRegisteredDialogsOfTheStateAreFound)
{
  GameState state;
  GameState other;
  ScriptDialogState dialog;
  dialog._state = &state;
  EXPECT_EQ(FindScriptDialog(0x1234, &state), nullptr);
  RegisterScriptDialog(0x1234, &dialog);
  EXPECT_EQ(FindScriptDialog(0x1234, &state), &dialog);
  // The handle alone is not enough: a lookup with another game state must not find the dialog.
  EXPECT_EQ(FindScriptDialog(0x1234, &other), nullptr);
  EXPECT_EQ(FindScriptDialog(0x1235, &state), nullptr);
  // The registry was given a pointer to the local dialog, so the entry is removed before the
  // dialog goes out of scope.
  UnregisterScriptDialog(0x1234);
  EXPECT_EQ(FindScriptDialog(0x1234, &state), nullptr);
}

TEST_F(DialogBinding, AnExpressionWithTheContextStackFullLeavesTheStackBalanced)
{
  Set("_e", "1");
  Build(R"([100, 50, "", ["textline", 10, 10, "_e", 0]])");
  controls.At(1000)->text = "#1+2";
  // The scopes are held by pointer because the context stack refers to them: growing the vector
  // moves the pointers, not the scopes themselves.
  std::vector<std::unique_ptr<GameVarSpace>> scopes;
  // Fills the stack up to its last index, so that evaluating the typed expression finds no room
  // for a context of its own.
  while (state.GetContextIndex() < GameState::MaxContexts - 1)
  {
    scopes.push_back(std::make_unique<GameVarSpace>(&scope));
    state.BeginContext(scopes.back().get());
  }
  int32_t top = state.GetContextIndex();
  StoreDialogControl(dialog, controls, 1000);
  // Only the balance is checked, not the stored value. An extra EndContext after a failed begin
  // would remove a scope that belongs to the caller.
  EXPECT_EQ(state.GetContextIndex(), top);
  // Ends exactly as many contexts as the loop above began, which must bring back the fixture's own
  // scope.
  for (size_t i = 0; i < scopes.size(); ++i) state.EndContext();
  EXPECT_EQ(state.GetLocalSpace(), &scope);
}
