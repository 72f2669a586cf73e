// The side bars in the running editor under Wine: the history list and its action files,
// the named selections applied and renamed, the animation list's phases, previous frame,
// deletions and Time Range locks, the level list's new levels, reselection and dialog,
// the named properties, the typed pin, the bars' floating sizes and kept arrangement, and
// the list notifications the bars answer (double and right click, lost focus, released
// capture). Most cases put stand-ins in place of the document's commands; one runs the
// document's own. Leaves a picture of every bar, shell_side_bars.bmp, and of the bars after
// their commands ran, shell_side_bars_commands.bmp.
// The model's headers come before the Windows headers, whose macros they would meet.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "document/handlers/barCommands.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/resolutionNames.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/lodDialogs.hpp"
#include "shell/bars/sideBarCommands.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/tools/valueDialogs.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/menu.hpp"
#include "classlib/miniDockFrame.hpp"
#include "classlib/testDriver.hpp"
#include "base/Strings/stringRes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using EditorTests::ItemText;
using EditorTests::WhenUp;
using EditorTests::WindowsPath;

// Stand-ins of the commands other libraries define: each does what its class does to the
// model, so that the bars can be watched at work.
class FakeAnimSimple final : public CICommand
{
public:
  FakeAnimSimple(int32_t operation, int32_t phase, float value) : _operation(operation), _phase(phase), _value(value)
  {
    _recordable = false;
  }
  int32_t Execute(LODObject *model) override
  {
    ObjectData &level = *model->Active();
    switch (_operation)
    {
    case ID_ANIM_DELETE:
      if (_phase < 0 || _phase >= level.NAnimations())
        return 1;
      // The level deletes by time, not by index, so the index is first turned into that phase's
      // time. With phases at 0, 0.25, 0.5, 0.75 and 1, phase 3 becomes a deletion at 0.75. The
      // index is looked up when the command runs, so an earlier deletion shifts what it means.
      return level.DeleteAnimation(level.GetAnimation(_phase)->GetTime()) ? 0 : 1;
    case ID_ANIM_RENAME:
      if (_phase < 0 || _phase >= level.NAnimations())
        return 1;
      // A new time can put the phase out of order among its neighbours, hence the sort after the
      // change. If the change is refused, the && skips the sort and the result is 1.
      return level.ChangeAnimationTime(level.GetAnimation(_phase)->GetTime(), _value) && level.SortAnimations() ? 0 : 1;
    default:
      return -1;
    }
  }

private:
  int32_t _operation, _phase;
  float _value;
};

class FakeUseAnimation final : public CICommand
{
public:
  explicit FakeUseAnimation(int32_t phase) : _phase(phase)
  {
    _recordable = false;
    _marksModelChanged = false;
  }
  // The phase is handed on without a range check here, and the command reports success whatever
  // UseAnimation makes of it.
  int32_t Execute(LODObject *model) override
  {
    model->Active()->UseAnimation(_phase);
    return 0;
  }
  // The number must stay equal to the one CanMergeWith compares with, otherwise a run of phase
  // switches would no longer join into one step.
  int32_t GetMacroTypeId() const override { return 33; }
  // The phases themselves are not compared, so a switch to phase 2 merges with an earlier switch
  // to phase 0. A null previous command gives false before its id is asked for.
  bool CanMergeWith(const CICommand *previous) const override { return previous && previous->GetMacroTypeId() == 33; }

private:
  int32_t _phase;
};

class FakeLodInsert final : public CICommand
{
public:
  FakeLodInsert(float resolution, float source) : _resolution(resolution), _source(source) {}
  int32_t Execute(LODObject *model) override
  {
    // A source resolution that the model does not hold exactly gives a negative index, and the new
    // level then starts empty instead of as a copy.
    int32_t source = model->FindLevelExact(_source);
    ObjectData *level = source >= 0 ? new ObjectData(*model->Level(source)) : new ObjectData();
    int32_t index = model->InsertLevel(level, _resolution);
    if (index < 0)
    {
      // After a refused insert the model has not taken the level, so it is freed here. After a
      // successful one it must not be deleted, because the model goes on using that pointer.
      delete level;
      return 1;
    }
    // The inserted level becomes the active one, which the level list test relies on when it looks
    // for the new level's row to be selected.
    model->SetActive(index);
    return 0;
  }

private:
  float _resolution, _source;
};

class FakeLodSetActive final : public CICommand
{
public:
  explicit FakeLodSetActive(float resolution) : _resolution(resolution) { _marksModelChanged = false; }
  int32_t Execute(LODObject *model) override
  {
    // The level is looked up by resolution when the command runs, so the command does not depend
    // on an index that insertions or deletions could shift. When nothing is found, the negative
    // index itself is the result.
    int32_t index = model->FindLevel(_resolution);
    return index >= 0 && model->SetActive(index) ? 0 : index;
  }

private:
  float _resolution;
};

// The rename as the named selections' command does it: a name another selection has is
// refused with string 201.
class FakeRename final : public CICommand
{
public:
  // Both names are copied into strings, so the command can outlive the text buffers its caller
  // passed.
  FakeRename(const char *from, const char *to) : _from(from), _to(to) {}
  int32_t Execute(LODObject *model) override
  {
    ObjectData &level = *model->Active();
    // Comparing the two indices lets a selection keep its own name: "s1" to "s1" finds the same
    // index twice and passes, while "s1" to "s2" finds another selection and is refused.
    int32_t old = level.FindNamedSel(_from.c_str()), taken = level.FindNamedSel(_to.c_str());
    if (taken >= 0 && taken != old)
    {
      GetMessageBox()->ShowMessage(FormatResourceString(201, _to.c_str()), IMessageBox::Plain);
      // A refusal that has already shown its message gives -1; a rename that the level itself
      // turns down gives 1 without a message.
      return -1;
    }
    return level.RenameNamedSel(_from.c_str(), _to.c_str()) ? 0 : 1;
  }

private:
  std::string _from, _to;
};

class FakeSaveSelection final : public CICommand
{
public:
  explicit FakeSaveSelection(const char *name) : _name(name) {}
  int32_t Execute(LODObject *model) override { return model->Active()->SaveNamedSel(_name.c_str()) ? 0 : 1; }

private:
  std::string _name;
};

// The question of closing the sample model changed.
std::string NotSavedQuestion()
{
  // The text has to match the path given on the command line in SetUp, so it fits only while the
  // sample model is the open document. A test that opens another file has to build its own
  // question.
  return "Object \"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\" is not saved. Save now?";
}

// Hands the bar the notification its list control would send to its parent, without any mouse or
// focus event taking place. The header can live on the stack because SendMessage returns only
// after the bar has handled it.
void Notify(CWnd &bar, const CWnd &list, UINT code)
{
  // The sender's window and control id are those of the real list, so the bar can tell which
  // control the notification comes from.
  NMHDR header = {list._hWnd, UINT_PTR(::GetDlgCtrlID(list._hWnd)), code};
  bar.SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

std::vector<int> SelectedRows(const CListCtrl &list)
{
  std::vector<int> rows;
  // The search begins after the row it is given, so -1 includes row 0, and the result is in
  // ascending order. An empty selection gives an empty vector.
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

// A level of three points and one triangle whose selections are the points one by one.
void NamedSelectionsLevel(ObjectData &level)
{
  // The reserved points follow those the level already has, so callers find them as the last
  // three: NPoints() - 3 to NPoints() - 1.
  int32_t p = level.ReservePoints(3);
  for (int32_t k = 0; k < 3; ++k)
    level.Point(p + k).SetPosition(Vector3P(float(k), 0, 0));
  level.GetSelection()->Validate();
  for (int32_t k = 0; k < 3; ++k)
  {
    Selection one(&level);
    one.Validate();
    one.SetPointWeight(p + k, 255);
    // "s1" holds point p, "s2" point p + 1 and "s3" point p + 2. Several tests count on these
    // three being the last rows of the selection list, in this order.
    level.SaveNamedSel(("s" + std::to_string(k + 1)).c_str(), &one);
  }
}
} // namespace

class SideBarsTest : public EditorFrameTest
{
protected:
  // Points into the main frame and is set once in SetUp. It goes stale when the frame is closed,
  // so a test that starts the editor again has to read GMainFrame->_bars afterwards.
  SideBars *_bars = nullptr;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    // The command line has to be in place before Start, which opens the model named there. The
    // quotes keep a path with spaces together as one argument.
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    // One second on the test's own clock followed by a pump lets work that start-up left waiting
    // finish before a test looks at the bars.
    _clock.Advance(1000);
    _driver.Pump();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use GDocument
    // without checking it again.
    ASSERT_NE(GDocument, nullptr);
    _bars = &GMainFrame->_bars;
  }
  void TearDown() override
  {
    GetSideBarCommands() = SideBarCommands();
    // The entries as the editor fills them at start-up, for the tests after this one.
    GetEditingTools() = IEditingTools();
    // The assignment above leaves default entries in the tool table. Installing after it also
    // brings back entries that a test set to null, such as the weights tool.
    InstallEditorTools();
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  static LODObject &Model() { return *GDocument->GetModel(); }
  // Looks up the active level on every call. A rollback or a change of the active level can put
  // another object there, so after such a command a test should call this again and not use a
  // reference it kept.
  static ObjectData &Level() { return *Model().Active(); }
  // The model changed outside the interpreter: the history starts again and the bars show it.
  static void ModelChanged()
  {
    // The history is reset before the refresh, so that the bars are filled from the emptied
    // history. Tests that call this count their steps from 0 afterwards.
    GComInt->Reset(&Model());
    GDocument->RefreshAll();
  }
  // Five phases at 0, 0.25, 0.5, 0.75 and 1.
  static void FivePhases()
  {
    ObjectData &level = Level();
    // Phases the model came with are removed first, so that indices 0 to 4 are exactly the ones
    // added below.
    level.DeleteAllAnimations();
    for (int32_t i = 0; i < 5; ++i)
    {
      AnimationPhase phase(&level);
      phase.Redefine(&level);
      // Multiples of 0.25 have an exact float value, so the tests can compare phase times with
      // plain equality and no tolerance.
      phase.SetTime(0.25f * float(i));
      level.AddAnimation(phase);
    }
    ModelChanged();
  }
  void UseFakeAnimations()
  {
    SideBarCommands &commands = GetSideBarCommands();
    commands.animSimple.run = [](int32_t operation, int32_t phase, float value, const char *) -> CICommand * {
      return new FakeAnimSimple(operation, phase, value);
    };
    commands.useAnimation.run = [](int32_t phase) -> CICommand * { return new FakeUseAnimation(phase); };
  }
  // The selection name dialog, once it is up, gets the name and OK; offered takes the
  // name it started with.
  static void AnswerSelectionName(const char *name, std::string *offered = nullptr)
  {
    // Must be called before the command that opens the dialog: that call does not return until the
    // dialog closes, so nothing after it could fill the dialog in. Both pointers are kept as they
    // are, so the name and the string behind offered have to live until the dialog has been
    // answered.
    WhenUp([name, offered] {
      // When the frame has no popup, GetLastActivePopup returns the frame itself, which is why the
      // check below refuses that handle too. Returning false means the step is tried again later.
      HWND popup = ::GetLastActivePopup(GMainFrame->_hWnd);
      HWND combo = popup ? ::GetDlgItem(popup, IDC_SELECTION_NAME) : nullptr;
      if (!combo || popup == GMainFrame->_hWnd)
        return false;
      // The buffer keeps at most 63 characters; a longer offered name would come back cut. It is
      // read before the new name is written over it.
      char text[64] = {};
      ::GetWindowTextA(combo, text, sizeof text);
      if (offered)
        *offered = text;
      ::SetWindowTextA(combo, name);
      ::SendMessageA(popup, WM_COMMAND, IDOK, 0);
      return true;
    });
  }
  void SetRows(CListCtrl &list, std::initializer_list<int> rows, int focus)
  {
    // Index -1 addresses every row, so earlier marks and the focus are cleared first. The list
    // reports these state changes to the bar, which may react as it would to a user's marking; a
    // test that counts steps has to allow for that.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : rows)
      list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // The focus is set last, when the selected rows are already in place. A negative focus leaves
    // no row focused, which the menu tests need.
    if (focus >= 0)
      list.SetItemState(focus, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  // The pixel of the list's line in the client column x.
  static COLORREF LinePixel(const CListBox &list, int line, int x)
  {
    RECT item;
    // The line's rectangle is in client coordinates, like x, so the two can be used together. The
    // pixel is then taken at half the line's height.
    list.SendMessage(LB_GETITEMRECT, WPARAM(line), reinterpret_cast<LPARAM>(&item));
    ::UpdateWindow(list._hWnd);
    HDC dc = ::GetDC(list._hWnd);
    // Reads what is on the screen, so the pending paint is forced first and the point has to be
    // visible. For a point outside the clipping region GetPixel returns CLR_INVALID, which would
    // fail the colour comparison.
    COLORREF colour = ::GetPixel(dc, x, (item.top + item.bottom) / 2);
    ::ReleaseDC(list._hWnd, dc);
    return colour;
  }
};

TEST_F(SideBarsTest, ClickingTheFirstHistoryLineUndoesTheLaterActionsWhichTurnGrey)
{
  for (const char *name : {"a", "b", "c"})
  {
    ASSERT_EQ(GComInt->BeginAction(name), 0);
    // Each action sets a property with the action's own name, so whether a step is done or undone
    // can be read from the model: the property is there or it is not.
    ASSERT_EQ(GComInt->Execute(new CINamedProp(0, name, "1", nullptr)), 0);
  }
  CListBox &list = _bars->_history._list;
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(std::string(list.GetText(0)), "a");
  EXPECT_EQ(list.GetCurSel(), 2);
  RECT first;
  list.SendMessage(LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  LPARAM at = MAKELPARAM(4, (first.top + first.bottom) / 2);
  // Press and release are both posted before the pump, so the release is already waiting when the
  // list handles the press.
  list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.PostMessage(WM_LBUTTONUP, 0, at);
  _driver.Pump();
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_NE(Level().GetNamedProp("a"), nullptr);
  EXPECT_EQ(Level().GetNamedProp("b"), nullptr) << "undone";
  EXPECT_EQ(Level().GetNamedProp("c"), nullptr) << "undone";
  EXPECT_EQ(list.GetCurSel(), 0);
  RECT client;
  list.GetClientRect(&client);
  // Three pixels from the right edge is well past the one-letter names, so the pixel shows the
  // line's background and not its text.
  int x = client.right - 3;
  EXPECT_EQ(LinePixel(list, 0, x), ::GetSysColor(COLOR_HIGHLIGHT)) << "the current step";
  EXPECT_EQ(LinePixel(list, 1, x), ::GetSysColor(COLOR_BTNFACE)) << "an undone step is grey";
  EXPECT_EQ(LinePixel(list, 2, x), ::GetSysColor(COLOR_BTNFACE));

  // Every action undone: no line is the current step, and every line is drawn grey.
  _driver.Command(ID_EDIT_UNDO);
  // One step was left after the click, so a single Undo brings the count to 0. The undone lines
  // stay in the list, which is why three of them can still be checked below.
  ASSERT_EQ(GComInt->GetStepCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
  for (int line = 0; line < 3; ++line)
    EXPECT_EQ(LinePixel(list, line, x), ::GetSysColor(COLOR_BTNFACE)) << "line " << line << " is undone";
}

TEST_F(SideBarsTest, ARecordedActionFileReplaysAsOneLoadedStep)
{
  std::string path = WindowsPath(TestFolder("vx_side_bars") + "\\two.act");
  std::vector<std::string> files;
  // The answer is queued before the command, because the file dialog is opened and answered inside
  // the RunMenuCommand call.
  _answers.AnswerFileDialog(path.c_str());
  _bars->_history.RunMenuCommand(ID_HISTORY_START_RECORD, files);
  ASSERT_TRUE(GComInt->IsRecording());
  CMenu menu;
  _bars->_history.BuildMenu(menu, files);
  EXPECT_TRUE(menu.GetMenuState(ID_HISTORY_START_RECORD, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(menu.GetMenuState(ID_HISTORY_STOP_RECORD, MF_BYCOMMAND) & MF_GRAYED);

  // The records hold the mass, not the points: the selection is part of the start.
  Level().GetSelection()->SelectAll();
  ModelChanged();
  // Two different masses show that the replay runs both records in order: the second sets the
  // total to 9 and does not add to the 6.
  for (float mass : {6.0f, 9.0f})
  {
    ASSERT_EQ(GComInt->BeginAction("Set Mass"), 0);
    ASSERT_EQ(GComInt->Execute(new CISetMass(mass, false)), 0);
  }
  _bars->_history.RunMenuCommand(ID_HISTORY_STOP_RECORD, files);
  EXPECT_FALSE(GComInt->IsRecording());
  CMenu after;
  _bars->_history.BuildMenu(after, files);
  EXPECT_FALSE(after.GetMenuState(ID_HISTORY_START_RECORD, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(after.GetMenuState(ID_HISTORY_STOP_RECORD, MF_BYCOMMAND) & MF_GRAYED);

  // Back to the model without mass, then the file replayed.
  GComInt->GoToStep(0);
  // Clearing after the return to step 0 leaves the massless model with an empty history. In the
  // other order there would be no steps left to go back through.
  _bars->_history.RunMenuCommand(ID_HISTORY_CLEAR_NOW, files);
  EXPECT_EQ(_bars->_history._list.GetCount(), 0);
  EXPECT_DOUBLE_EQ(Level().GetTotalMass(), 0);
  _answers.AnswerFileDialog(path.c_str());
  _bars->_history.RunMenuCommand(ID_HISTORY_OPEN_ACTION, files);
  // The file holds two commands, yet the replay adds a single step, so one Undo would take the
  // whole file back.
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  ASSERT_EQ(_bars->_history._list.GetCount(), 1);
  EXPECT_EQ(std::string(_bars->_history._list.GetText(0)), "Loaded Action");
  EXPECT_NEAR(Level().GetTotalMass(), 9.0, 1e-4);

  // A file that cannot be read says so and changes nothing.
  _answers.AnswerFileDialog(WindowsPath(TestFolder("vx_side_bars") + "\\none.act").c_str());
  // This message box is scripted by its number; where the text depends on a name or path, the
  // tests pass the whole text instead.
  _answers.AnswerMessageBox(148, IDOK);
  _bars->_history.RunMenuCommand(ID_HISTORY_OPEN_ACTION, files);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
}

TEST_F(SideBarsTest, ClosingTheEditorWritesARecordingStillRunning)
{
  std::string path = WindowsPath(TestFolder("vx_side_bars") + "\\closed.act");
  std::vector<std::string> files;
  _answers.AnswerFileDialog(path.c_str());
  _bars->_history.RunMenuCommand(ID_HISTORY_START_RECORD, files);
  Level().GetSelection()->SelectAll();
  ASSERT_EQ(GComInt->BeginAction("Set Mass"), 0);
  ASSERT_EQ(GComInt->Execute(new CISetMass(6, false)), 0);
  // Setting the mass changed the model, so closing asks about saving. The answer No discards the
  // model, while the recording is still expected in its file.
  _answers.AnswerMessageBox(NotSavedQuestion().c_str(), IDNO);
  GMainFrame->PostMessage(WM_CLOSE);
  _driver.Pump();
  EXPECT_EQ(theApp._mainWnd, nullptr) << "closed";
  std::string bytes = EditorTests::ReadFile(path);
  // Nine bytes in all: an empty file, a half-written record or a second record would each give
  // another size.
  EXPECT_EQ(bytes.size(), 4u + 5u) << "one CISetMass record";
}

TEST_F(SideBarsTest, TheMenuListsAtMostAHundredActionFilesOfTheCurrentFolder)
{
  std::string folder = WindowsPath(TestFolder("vx_side_bars_files"));
  // 150 files are more than the menu takes, so a result of exactly 100 shows the limit at work and
  // not simply the number of files found.
  for (int i = 0; i < 150; ++i)
    WriteWholeFile(folder + "\\a" + std::to_string(i) + ".act", "");
  // The current folder belongs to the whole process. It is put back before the first assertion, so
  // that a failing one cannot leave the following tests in this folder.
  char previous[MAX_PATH];
  ::GetCurrentDirectoryA(sizeof previous, previous);
  ::SetCurrentDirectoryA(folder.c_str());
  CMenu menu;
  std::vector<std::string> files;
  _bars->_history.BuildMenu(menu, files);
  ::SetCurrentDirectoryA(previous);
  ASSERT_EQ(files.size(), 100u);
  EXPECT_EQ(files[0].rfind(folder + "\\", 0), 0u) << "full paths: " << files[0];
  // The file items are numbered from 1, so id n stands for files[n - 1]: the last item is 100 and
  // the item with id 1 shows files[0].
  EXPECT_EQ(menu.GetMenuItemID(menu.GetMenuItemCount() - 1), 100u);
  // The menu shows the bare file name. Skipping folder.size() + 1 characters drops the folder and
  // the backslash after it.
  EXPECT_EQ(std::string(menu.GetMenuString(1, MF_BYCOMMAND)), files[0].substr(folder.size() + 1));
}

TEST_F(SideBarsTest, ThreeSelectedItemsAreOneStepTheFirstReplacingTheOthersAdding)
{
  ObjectData &level = Level();
  NamedSelectionsLevel(level);
  // The selection is emptied before the history restarts, so the three points counted at the end
  // can come only from the marked rows.
  level.GetSelection()->Clear();
  ModelChanged();
  CSelectionList &bar = _bars->_selections;
  CListCtrl &list = bar._list;
  int count = list.GetItemCount();
  ASSERT_GE(count, 3);
  // The three selections added last occupy the last rows, whatever the sample model already
  // contains.
  int first = list.GetItemCount() - 3;
  // While the list holds the mouse the changes wait for its release.
  ::SetCapture(list._hWnd);
  SetRows(list, {first, first + 1, first + 2}, first);
  ::ReleaseCapture();
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "nothing applied while the mouse is held";
  // Releasing the capture is not enough, as the zero steps above show; the bar applies the waiting
  // changes when this notification arrives.
  Notify(bar, list, NM_RELEASEDCAPTURE);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  // The step is named after the first marked row, although it applies three selections.
  EXPECT_EQ(GComInt->GetLastActionName(), "Select using \"s1\"");
  int32_t points = level.NPoints();
  // For k from 1 to 3 this checks the last three points, the ones NamedSelectionsLevel reserved.
  // The exact count below then rules out any other selected point.
  for (int32_t k = 1; k <= 3; ++k)
    EXPECT_TRUE(level.GetSelection()->PointSelected(points - k)) << "point " << points - k;
  EXPECT_EQ(level.CountSelectedPoints(), 3) << "the first replaced what was selected";
  // A double click does nothing more.
  Notify(bar, list, NM_DBLCLK);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
}

TEST_F(SideBarsTest, RenamingToANameInUseSaysSoAndKeepsTheName)
{
  ObjectData &level = Level();
  NamedSelectionsLevel(level);
  ModelChanged();
  GetSideBarCommands().renameSelection.run = [](const char *from, const char *to) -> CICommand * {
    return new FakeRename(from, to);
  };
  CSelectionList &bar = _bars->_selections;
  int row = bar._list.GetItemCount() - 3;
  ASSERT_EQ(std::string(bar._list.GetItemText(row, 0)), "s1");
  // The row gets the focus but no selection mark, because the rename works on the focused item.
  SetRows(bar._list, {}, row);
  // Lets the editor's real dialog open where no scripted answer exists, so that the step set up by
  // AnswerSelectionName has a window to fill in.
  _answers._showUnscriptedDialogs = true;
  std::string offered;
  AnswerSelectionName("s2", &offered);
  std::string message = "Selection \"s2\" is already exist. Type another name.";
  // The refusal is shown by the rename command after the name dialog was confirmed, so both
  // answers have to be ready before the command is sent.
  _answers.AnswerMessageBox(message.c_str(), IDOK);
  bar.SendMessage(WM_COMMAND, ID_SELECTION_RENAME);
  _driver.Pump();
  EXPECT_EQ(offered, "s1") << "the editor starts with the item's text";
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back(), message);
  EXPECT_EQ(std::string(bar._list.GetItemText(row, 0)), "s1");
  EXPECT_GE(Level().FindNamedSel("s1"), 0);
  // The failed rename is no step: the current one is the use of the marked row's
  // selection.
  CListBox &history = _bars->_history._list;
  ASSERT_GE(history.GetCurSel(), 0);
  EXPECT_EQ(std::string(history.GetText(history.GetCurSel())), "Select using \"s1\"");
}

TEST_F(SideBarsTest, TheSelectionMenuGreysWhatTheFocusedItemCannotDo)
{
  // Levels are deleted from the end until one is left, since the entry that works on all levels
  // must be grey when there is only one.
  while (Model().NLevels() > 1)
    ASSERT_TRUE(Model().DeleteLevel(Model().NLevels() - 1));
  ObjectData &level = Level();
  NamedSelectionsLevel(level);
  ModelChanged();
  CSelectionList &bar = _bars->_selections;
  CMenu none;
  // With no focused row, the entries that act on an item must be grey, while creating, deleting
  // empty ones and the weights stay available.
  SetRows(bar._list, {}, -1);
  bar.BuildMenu(none);
  for (UINT id : {ID_SELECTION_DELETE, ID_SELECTION_RENAME, ID_SELECTION_PROXY, ID_SELECTION_SET_NORMALIZE_GROUP})
    EXPECT_TRUE(none.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
  EXPECT_FALSE(none.GetMenuState(ID_SELECTION_NEW, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(none.GetMenuState(ID_SELECTION_DELETE_EMPTY, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(none.GetMenuState(ID_SELECTION_WEIGHTS, MF_BYCOMMAND) & MF_GRAYED);

  // One point, no face, one level: no proxy, no extraction, no move to all levels.
  CMenu one;
  SetRows(bar._list, {}, bar._list.GetItemCount() - 1);
  bar.BuildMenu(one);
  EXPECT_TRUE(one.GetMenuState(ID_SELECTION_PROXY, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(one.GetMenuState(ID_SELECTION_EXTRACT_PROXY, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(one.GetMenuState(ID_SELECTION_MOVE_TO_PROXY_ALL, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(one.GetMenuState(ID_SELECTION_MOVE_TO_PROXY, MF_BYCOMMAND) & MF_GRAYED);

  // A missing tool says so and changes nothing (the editor fills the weights entry).
  GetEditingTools().weights.run = nullptr;
  _answers.AnswerMessageBox(MissingToolText("Weights (CWeights)").c_str(), IDOK);
  bar.SendMessage(WM_COMMAND, ID_SELECTION_WEIGHTS);
  EXPECT_EQ(_answers._asked.back(), MissingToolText("Weights (CWeights)"));
  // (The editor fills the proxy items at start-up: here they stand for a missing tool.)
  GetEditingTools().moveSelectionToProxy.run = nullptr;
  _answers.AnswerMessageBox(MissingToolText("Move Selection To Proxy (ExtractProxyAskFileName)").c_str(), IDOK);
  bar.SendMessage(WM_COMMAND, ID_SELECTION_MOVE_TO_PROXY);
  EXPECT_EQ(_answers._asked.back(), MissingToolText("Move Selection To Proxy (ExtractProxyAskFileName)"));
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(SideBarsTest, NewSelectionIsSavedAndItsNameEditedInPlace)
{
  GetSideBarCommands().saveSelection.run = [](const char *name) -> CICommand * { return new FakeSaveSelection(name); };
  GetSideBarCommands().renameSelection.run = [](const char *from, const char *to) -> CICommand * {
    return new FakeRename(from, to);
  };
  _answers._showUnscriptedDialogs = true;
  AnswerSelectionName("wheel");
  CSelectionList &bar = _bars->_selections;
  // The row count before the command is also the index the new row will get, because the new
  // selection is appended.
  int before = bar._list.GetItemCount();
  bar.SendMessage(WM_COMMAND, ID_SELECTION_NEW);
  _driver.Pump();
  EXPECT_GE(Level().FindNamedSel("wheel"), 0);
  // The selection is first saved under this provisional name and then renamed, which explains the
  // two steps expected below. Finding the name here would mean that the rename did not happen.
  EXPECT_LT(Level().FindNamedSel("New Selection"), 0);
  ASSERT_EQ(bar._list.GetItemCount(), before + 1);
  EXPECT_EQ(std::string(bar._list.GetItemText(before, 0)), "wheel");
  EXPECT_EQ(GComInt->GetStepCount(), 2) << "saved, then renamed";
}

TEST_F(SideBarsTest, DeletingPhasesOneAndThreeOfFiveDeletesThemAndTheirLockWeights)
{
  FivePhases();
  UseFakeAnimations();
  CAnimListBar &bar = _bars->_animations;
  ASSERT_EQ(bar._list.GetItemCount(), 5);
  EXPECT_EQ(std::string(bar._list.GetItemText(2, 0)), "0.500000");
  int32_t slot = bar._locks.AddSlot(bar._lockKey, 5);
  // The weights 1 to 5 are not realistic locks but labels: they show which phase each remaining
  // weight belonged to.
  for (int32_t i = 0; i < 5; ++i)
    bar._locks.SetValue(i, slot, float(i + 1));
  // Deleting by index shifts what follows: once phase 1 is gone, 0.75 sits at index 2 and index 3
  // is the phase at 1. The times checked below would show it if the bar deleted in ascending order
  // without allowing for that.
  SetRows(bar._list, {1, 3}, 1);
  bar.SendMessage(WM_COMMAND, ID_ANIM_DELETE);
  ObjectData &level = Level();
  ASSERT_EQ(level.NAnimations(), 3);
  EXPECT_EQ(level.GetAnimation(0)->GetTime(), 0.0f);
  EXPECT_EQ(level.GetAnimation(1)->GetTime(), 0.5f);
  EXPECT_EQ(level.GetAnimation(2)->GetTime(), 1.0f);
  int32_t count = 0;
  const float *weights = bar.GetLockWeights(count);
  ASSERT_EQ(count, 3);
  // Weights 2 and 4 belonged to the deleted phases at 0.25 and 0.75. If the locks were not moved
  // along with the phases, the result would be 1, 2, 3.
  EXPECT_EQ(std::vector<float>(weights, weights + 3), (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(bar._list.GetItemCount(), 3);
  EXPECT_EQ(GComInt->GetLastActionName(), "Del Animation Phase(s)");
}

TEST_F(SideBarsTest, DeletingEveryPhaseRedrawsTheViewsWithTheFirstPhasesPositions)
{
  FivePhases();
  // The first phase holds the cube at half its size; the points stay as they are.
  AnimationPhase &first = *Level().GetAnimation(0);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    first[i] = Level().Point(i).Position() * 0.5f;
  // The value is copied now because the command deletes the phase, after which the reference first
  // must not be used.
  const float first0x = first[0].x;
  std::vector<HWND> views;
  // The document may have views of other kinds; the cast keeps those that draw the model.
  for (CView *view : GDocument->GetViews())
    if (dynamic_cast<CMorphek2View *>(view))
      views.push_back(view->_hWnd);
  ASSERT_FALSE(views.empty());
  _driver.Pump();
  // With every view marked as painted after the pump, an update region found later must come from
  // the command. No pump may stand between the command and that check, since painting would empty
  // the region again.
  for (HWND view : views)
    ::ValidateRect(view, nullptr);
  _bars->_animations.SendMessage(WM_COMMAND, ID_ANIM_DELETE_ALL);
  EXPECT_EQ(Level().NAnimations(), 0);
  for (HWND view : views)
    EXPECT_NE(::GetUpdateRect(view, nullptr, FALSE), 0) << "every view draws the points as they now stand";
  EXPECT_FLOAT_EQ(Level().Point(0).Position().x, first0x) << "the points took the first phase's positions";
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_anim_delete_all.bmp"));
}

TEST_F(SideBarsTest, FocusingAPhaseUsesItAndSetsThePreviousFrame)
{
  FivePhases();
  // Dropping the phase at 1 leaves four phases, so the previous phase is calculated modulo 4.
  Level().DeleteAnimation(1.0f);
  ModelChanged();
  UseFakeAnimations();
  // The setting is an offset from the focused phase. With -1 and phase 0 in focus the result wraps
  // round to the last phase: (0 - 1) modulo 4 is 3.
  GConfig->SetString("-1", 1007, false);
  CAnimListBar &bar = _bars->_animations;
  ASSERT_EQ(bar._list.GetItemCount(), 4);
  SetRows(bar._list, {0}, 0);
  EXPECT_EQ(Level().CurrentAnimation(), 0);
  EXPECT_EQ(GDocument->_currentPhase, 0);
  EXPECT_EQ(GDocument->_previousPhase, 3);
  EXPECT_EQ(GComInt->GetLastActionName(), "Use Animation Phase 0");
  GConfig->SetString("5", 1007, false);
  // Focusing row 0 again with the offset 5 gives (0 + 5) modulo 4 = 1, so the 3 expected for row 2
  // is not simply left over from the first check.
  SetRows(bar._list, {0}, 0);
  bar._list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(GDocument->_previousPhase, 3) << "(2 + 5) modulo 4";
  // The switches join into one step because FakeUseAnimation accepts a previous command with its
  // own type id.
  EXPECT_EQ(GComInt->GetStepCount(), 1) << "a run of switches is one step";

  // Losing the focus leaves only the focused row selected.
  SetRows(bar._list, {0, 1, 3}, 3);
  Notify(bar, bar._list, NM_KILLFOCUS);
  EXPECT_EQ(SelectedRows(bar._list), std::vector<int>{3});
  // Neither -1 nor 5 is left in the configuration when the test ends.
  GConfig->SetString("0", 1007, false);
}

TEST_F(SideBarsTest, TimeRangeLocksThePhasesAroundTheFocusedOne)
{
  FivePhases();
  UseFakeAnimations();
  CAnimListBar &bar = _bars->_animations;
  SetRows(bar._list, {4}, 4);
  // The editor's own dialog asks the range.
  _answers._showUnscriptedDialogs = true;
  WhenUp([] {
    // The pointer is null until the dialog object exists and its window handle is null until the
    // window is created; in both cases the step waits. The range typed below uses a comma as its
    // decimal sign, and the weights show that it is read as 0.5.
    CTimeRangeDlg *dialog = CurrentTimeRange();
    if (!dialog || !dialog->_hWnd)
      return false;
    ::SetDlgItemTextA(dialog->_hWnd, IDC_TIME_RANGE_VALUE, "0,5");
    ::CheckDlgButton(dialog->_hWnd, IDC_TIME_RANGE_LOOP, BST_CHECKED);
    ::CheckDlgButton(dialog->_hWnd, IDC_TIME_RANGE_INTERPOLATE, BST_CHECKED);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  bar.SendMessage(WM_COMMAND, ID_ANIM_TIME_RANGE);
  std::vector<float> weights;
  GMainFrame->GetLockWeights(weights);
  // The focused phase is at time 1 and the range is 0.5. Interpolation gives 1 - distance / 0.5:
  // 0.75 is 0.25 away and gets 0.5, and 0.5 is at the edge and gets 0. The loop makes time 0 the
  // same moment as time 1, so phase 0 gets 1 and phase 1 gets 0.5.
  EXPECT_EQ(weights, (std::vector<float>{1, 0.5f, 0, 0.5f, 1}));
  // The document's transforms get them.
  theApp.GetLockWeights(weights);
  EXPECT_EQ(weights.size(), 5u);
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = 2;
  bar._list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, 3) << "weight 0 is unlocked";
  item.iItem = 1;
  bar._list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  // A partial weight such as 0.5 already shows the locked picture; it does not take a full 1.
  EXPECT_EQ(item.iImage, 4);
  bar.SendMessage(WM_COMMAND, ID_ANIM_UNLOCK_ALL);
  GMainFrame->GetLockWeights(weights);
  // With nothing locked the result is an empty vector, not five zeros, so callers have to accept a
  // size that differs from the number of phases.
  EXPECT_TRUE(weights.empty());
  // A new model forgets every lock. The refill dropped the rows' marks: the last is
  // marked again.
  SetRows(bar._list, {4}, 4);
  bar.SendMessage(WM_COMMAND, ID_ANIM_LOCK_SELECTED);
  GMainFrame->GetLockWeights(weights);
  EXPECT_EQ(weights, (std::vector<float>{0, 0, 0, 0, 1}));
  _answers.AnswerMessageBox(NotSavedQuestion().c_str(), IDNO);
  GDocument->OnNewDocument();
  bar._lockKey = 0;
  GMainFrame->GetLockWeights(weights);
  EXPECT_TRUE(weights.empty());
}

TEST_F(SideBarsTest, ANewLevelTakesTheNextResolutionAndAClickIsUndoneAfterASecond)
{
  LODObject &model = Model();
  while (model.NLevels() > 1)
    ASSERT_TRUE(model.DeleteLevel(model.NLevels() - 1));
  ASSERT_EQ(model.Resolution(0), 1.0f);
  ObjectData empty;
  model.AddLevel(empty, 0.0f);
  model.AddLevel(empty, 2.5f);
  // Levels are kept in order of resolution: 0 was added after 1 and still comes first, giving 0, 1
  // and 2.5.
  ASSERT_EQ(model.Resolution(0), 0.0f);
  model.SetActive(0);
  ModelChanged();
  GetSideBarCommands().lodInsert.run = [](float resolution, float source) -> CICommand * {
    return new FakeLodInsert(resolution, source);
  };
  GetSideBarCommands().lodSetActive.run = [](float resolution) -> CICommand * { return new FakeLodSetActive(resolution); };
  CLodList &bar = _bars->_lods;
  ASSERT_EQ(bar._list.GetItemCount(), 3);
  bar.SendMessage(WM_COMMAND, ID_LOD_NEW);
  ASSERT_EQ(model.NLevels(), 4);
  // The new resolution is the highest one plus 1, 2.5 + 1. It does not follow from the active
  // level, which was the one at 0 and would have given 1.
  EXPECT_EQ(model.Resolution(3), 3.5f);
  EXPECT_EQ(model.ActiveIndex(), 3);
  EXPECT_EQ(GComInt->GetLastActionName(), "Add LOD 3.500000");
  ASSERT_EQ(bar._list.GetItemCount(), 4);
  EXPECT_EQ(SelectedRows(bar._list), std::vector<int>{3}) << "the active level's row";

  // A click marks another row for a second only.
  SetRows(bar._list, {1}, 1);
  // The click notification starts the one-second wait. The two advances of 500 check both sides of
  // it: the clicked row is still marked halfway, and the active level's row is marked again at the
  // end.
  Notify(bar, bar._list, NM_CLICK);
  _clock.Advance(500);
  EXPECT_EQ(SelectedRows(bar._list), std::vector<int>{1});
  _clock.Advance(500);
  EXPECT_EQ(SelectedRows(bar._list), std::vector<int>{3});

  // A double click makes the row's level active.
  SetRows(bar._list, {1}, 1);
  Notify(bar, bar._list, NM_CLICK);
  Notify(bar, bar._list, NM_DBLCLK);
  _driver.Pump();
  EXPECT_EQ(model.ActiveIndex(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Edit LOD   1.000");
  _clock.Advance(1000);
  // The return to the active level still takes place after a double click, but row 1 now is the
  // active one, so the mark stays.
  EXPECT_EQ(SelectedRows(bar._list), std::vector<int>{1});
}

// Without stand-ins the bars run the document's own commands: a named selection saved,
// renamed in place and deleted, the empty ones deleted, a level added and two phases
// deleted, each one step of the history.
TEST_F(SideBarsTest, TheBarsRunTheDocumentsOwnCommands)
{
  LODObject &model = Model();
  while (model.NLevels() > 1)
    ASSERT_TRUE(model.DeleteLevel(model.NLevels() - 1));
  ObjectData &level = Level();
  NamedSelectionsLevel(level);
  // Validated but given no points, so that Delete Empty has something to remove while "s1", which
  // holds one point, must remain.
  Selection hollow(&level);
  hollow.Validate();
  level.SaveNamedSel("hollow", &hollow);
  level.GetSelection()->Clear();
  // One selected point gives the new selection its content, which is checked below under the final
  // name, and keeps Delete Empty from taking it.
  level.GetSelection()->SetPointWeight(0, 255);
  ModelChanged();

  _answers._showUnscriptedDialogs = true;
  AnswerSelectionName("wheel");
  CSelectionList &selections = _bars->_selections;
  selections.SendMessage(WM_COMMAND, ID_SELECTION_NEW);
  _driver.Pump();
  int32_t wheel = Level().FindNamedSel("wheel");
  ASSERT_GE(wheel, 0);
  EXPECT_LT(Level().FindNamedSel("New Selection"), 0);
  EXPECT_TRUE(Level().GetNamedSelConst(wheel)->PointSelected(0));
  EXPECT_EQ(GComInt->GetStepCount(), 2) << "saved, then renamed";

  selections.SendMessage(WM_COMMAND, ID_SELECTION_DELETE_EMPTY);
  EXPECT_LT(Level().FindNamedSel("hollow"), 0);
  EXPECT_GE(Level().FindNamedSel("s1"), 0);
  EXPECT_EQ(GComInt->GetStepCount(), 3);

  int row = -1;
  // The row is searched by name, because deleting the empty selections changed the list.
  for (int i = 0; i < selections._list.GetItemCount(); ++i)
    if (std::string(selections._list.GetItemText(i, 0)) == "wheel")
      row = i;
  ASSERT_GE(row, 0);
  SetRows(selections._list, {row}, row);
  _driver.Pump();
  // Counted after the row was marked and the messages handled, since marking a row can itself add
  // a step for using that selection. The check below then measures the deletion alone.
  int32_t steps = GComInt->GetStepCount();
  selections.SendMessage(WM_COMMAND, ID_SELECTION_DELETE);
  EXPECT_LT(Level().FindNamedSel("wheel"), 0);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Delete Named Selection \"wheel\"");

  // A new level after the only one (resolution 1) takes 2 and becomes the active one.
  CLodList &lods = _bars->_lods;
  lods.SendMessage(WM_COMMAND, ID_LOD_NEW);
  ASSERT_EQ(model.NLevels(), 2);
  EXPECT_EQ(model.Resolution(1), 2.0f);
  EXPECT_EQ(model.ActiveIndex(), 1);
  EXPECT_EQ(lods._list.GetItemCount(), 2);

  // The level just added is the active one, so the phases go into it and not into the level the
  // selections were tested on.
  FivePhases();
  CAnimListBar &animations = _bars->_animations;
  ASSERT_EQ(animations._list.GetItemCount(), 5);
  SetRows(animations._list, {1, 3}, 1);
  animations.SendMessage(WM_COMMAND, ID_ANIM_DELETE);
  ObjectData &active = Level();
  ASSERT_EQ(active.NAnimations(), 3);
  EXPECT_EQ(active.GetAnimation(0)->GetTime(), 0.0f);
  EXPECT_EQ(active.GetAnimation(1)->GetTime(), 0.5f);
  EXPECT_EQ(active.GetAnimation(2)->GetTime(), 1.0f);
  EXPECT_EQ(animations._list.GetItemCount(), 3);

  // The phase list floats by default; docked, it shows in the frame's picture.
  GMainFrame->DockControlBar(&animations);
  GMainFrame->ShowControlBar(&animations, TRUE);
  GMainFrame->RecalcLayout();
  _driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_side_bars_commands.bmp"));
}

// The pixels of the label of the list's row, as the screen shows them now, that differ from
// the label's background (its most common colour): none when the label is drawn blank.
int LabelInk(HWND list, int row)
{
  // LVM_GETITEMRECT reads the wanted part of the row from the left member and then overwrites the
  // rectangle with the result.
  RECT box = {LVIR_LABEL, 0, 0, 0};
  ::SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&box));
  // Inside the focus rectangle.
  ::InflateRect(&box, -2, -2);
  const int width = box.right - box.left, height = box.bottom - box.top;
  // A label without any area, for instance in a list squeezed to nothing, counts as no ink and
  // avoids creating an empty bitmap.
  if (width <= 0 || height <= 0)
    return 0;
  HDC dc = ::GetDC(list);
  HDC memory = ::CreateCompatibleDC(dc);
  BITMAPINFO info = {};
  // The negative height makes the rows run from top to bottom. At 32 bits a pixel the rows have no
  // padding, so the whole picture can be read below as width times height consecutive values.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, dc, box.left, box.top, SRCCOPY);
  ::GdiFlush();
  const uint32_t *pixel = static_cast<const uint32_t *>(bits);
  // The pixels belong to the bitmap, so they are copied before it is deleted.
  std::vector<uint32_t> colours(pixel, pixel + size_t(width) * size_t(height));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(list, dc);
  std::sort(colours.begin(), colours.end());
  size_t most = 0;
  for (size_t i = 0, run = 0; i < colours.size(); ++i)
  {
    // Sorting put equal colours side by side, so the longest run is the most common colour. For A,
    // A, A, B, C the runs count 1, 2, 3, 1, 1; the longest is 3 and the ink is 5 - 3 = 2.
    run = i > 0 && colours[i] == colours[i - 1] ? run + 1 : 1;
    most = std::max(most, run);
  }
  return int(colours.size() - most);
}

// A second click on the active level after a pause begins the label's edit, which opens
// "Select LOD"; Escape there leaves the level, the history and the label as they were, the
// label drawn with its name without anything else painting the list again.
TEST_F(SideBarsTest, ACancelledLevelRenameLeavesTheLabelShown)
{
  _answers._showUnscriptedDialogs = true;
  CLodList &lods = _bars->_lods;
  // The ink is measured on the screen, so the bar has to be visible and laid out first.
  GMainFrame->ShowControlBar(&lods, TRUE);
  GMainFrame->RecalcLayout();
  _driver.Pump();
  HWND list = lods._list._hWnd;
  const int row = lods._list.GetNextItem(-1, LVNI_FOCUSED);
  ASSERT_GE(row, 0);
  const std::string name = ItemText(list, 0, row);
  const float resolution = Model().Resolution(Model().ActiveIndex());
  const int32_t steps = GComInt->GetStepCount();
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::GdiFlush();
  const int ink = LabelInk(list, row);
  // Without a real amount of ink here, the comparison with half of it after the cancel would prove
  // nothing.
  ASSERT_GT(ink, 10) << "the label shows its name before the rename";

  // Tells "not opened yet" from "closed again": in both cases no window with the dialog's title is
  // found, so the wait below needs the flag as well.
  bool escaped = false;
  // Captures the locals by reference, which is valid because the test stays in this scope until
  // PumpUntil has seen the dialog close.
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Select LOD");
    if (!dialog)
      return false;
    // Out of the list's way, so that closing it paints nothing of the list again.
    RECT listBox, dialogBox;
    ::GetWindowRect(list, &listBox);
    ::GetWindowRect(dialog, &dialogBox);
    // Places the dialog to the left of the list with a gap of 8 pixels, or to the right where that
    // would start off the screen.
    int x = listBox.left - (dialogBox.right - dialogBox.left) - 8;
    if (x < 0)
      x = listBox.right + 8;
    ::SetWindowPos(dialog, nullptr, x, listBox.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Escape goes to the control with the focus, as a real key press would. It is posted because a
    // dialog translates its keys in the message loop, which a sent message would bypass.
    HWND focus = ::GetFocus();
    ::PostMessageA(focus ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    escaped = true;
    return true;
  });
  // What the list does at a slow second click on its focused row.
  lods._list.SendMessage(LVM_EDITLABELA, WPARAM(row));
  EXPECT_TRUE(_driver.PumpUntil([&] { return escaped && !::FindWindowA(nullptr, "Select LOD"); }, 20000));
  // Only what is waiting to be painted: the label must not wait for a later repaint.
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
    ::DispatchMessageA(&message);
  ::GdiFlush();

  EXPECT_EQ(ItemText(list, 0, row), name);
  EXPECT_EQ(Model().Resolution(Model().ActiveIndex()), resolution);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  // A blank label has no ink and fails. Half the earlier amount is enough, so a row drawn with a
  // different highlight or focus frame still passes.
  EXPECT_GT(LabelInk(list, row), ink / 2) << "the label is drawn again after the cancel";
  RECT shot;
  ::GetWindowRect(list, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_lod_rename_cancelled.bmp"));

  // The same edit with a number and OK renames the level.
  bool confirmed = false;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Select LOD");
    if (!dialog)
      return false;
    ::SetDlgItemTextA(dialog, IDC_LOD_CONFIG_NUMBER, "3");
    EditorTests::ClickButton(dialog, IDOK);
    confirmed = true;
    return true;
  });
  lods._list.SendMessage(LVM_EDITLABELA, WPARAM(row));
  EXPECT_TRUE(_driver.PumpUntil([&] { return confirmed && !::FindWindowA(nullptr, "Select LOD"); }, 20000));
  EXPECT_EQ(Model().Resolution(Model().ActiveIndex()), 3.0f);
  // The cancelled edit added nothing, so the confirmed one is the first step after the starting
  // count.
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  // The focused row is looked up again, because a new resolution can move the level to another
  // place in the list.
  EXPECT_EQ(ItemText(list, 0, lods._list.GetNextItem(-1, LVNI_FOCUSED)), LODResolToName(3.0f).Data());
}

TEST_F(SideBarsTest, TheLevelDialogShowsAShadowVolumeByNumberAndTheGeometryByName)
{
  _answers._showUnscriptedDialogs = true;
  struct Seen
  {
    std::string entry, number;
    bool enabled = false;
  };
  // Makes a step that copies what the dialog shows into the given record and confirms it
  // unchanged. The record is held by reference, so it must live until DoModal returns.
  auto look = [](Seen &seen) {
    return [&seen] {
      HWND dialog = ::FindWindowA(nullptr, "Select LOD");
      if (!dialog)
        return false;
      HWND list = ::GetDlgItem(dialog, IDC_LOD_CONFIG_LIST);
      int chosen = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
      // LB_GETTEXT takes no buffer size, so an entry has to fit into 127 characters and the
      // closing zero.
      char text[128] = {};
      ::SendMessageA(list, LB_GETTEXT, WPARAM(chosen), LPARAM(text));
      seen.entry = text;
      ::GetDlgItemTextA(dialog, IDC_LOD_CONFIG_NUMBER, text, sizeof text);
      seen.number = text;
      seen.enabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_LOD_CONFIG_NUMBER));
      ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
  };
  Seen shadow, geometry;
  CLodConfig first(GMainFrame);
  // The dialog splits this value into the entry's base 10000 and the number 5, and OK has to put
  // the two together again as 10005.
  first._resolution = 10005;
  WhenUp(look(shadow));
  EXPECT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(shadow.entry, "ShadowVolume");
  EXPECT_EQ(shadow.number, "5");
  EXPECT_TRUE(shadow.enabled);
  EXPECT_EQ(first._resolution, 10005.0f);
  CLodConfig second(GMainFrame);
  // The geometry level is one fixed resolution with no number of its own, so the number box is
  // disabled and the value must come back unchanged.
  second._resolution = 1e13f;
  WhenUp(look(geometry));
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(geometry.entry, "Geometry");
  EXPECT_FALSE(geometry.enabled);
  EXPECT_EQ(second._resolution, 1e13f);
}

TEST_F(SideBarsTest, ANewPropertyInAFullTableIsRolledBackAndShowsNoRow)
{
  ObjectData &level = Level();
  // Fills the table to its limit, so that the next new property has no room.
  for (int32_t i = 0; i < ObjectData::MaxNamedProp; ++i)
    level.SetNamedProp(("p" + std::to_string(i)).c_str(), "v");
  ModelChanged();
  CNamedPropDlg &bar = _bars->_namedProperties;
  ASSERT_EQ(bar._list.GetItemCount(), ObjectData::MaxNamedProp);
  // OK is given without typing anything, so the property keeps the dialog's default name
  // "Untitled" and an empty value.
  _answers.AnswerDialog(CEditPropDlg::TemplateId, IDOK);
  bar.SendMessage(WM_COMMAND, ID_NAMED_PROP_NEW);
  EXPECT_EQ(bar._list.GetItemCount(), ObjectData::MaxNamedProp) << "no row for a property that is not there";
  // The failed action is taken back completely and must not remain as a step that Undo could
  // reach.
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  // The rollback put a copy of the level in place.
  EXPECT_EQ(Level().GetNamedProp("Untitled"), nullptr);

  // Room again: New adds the row at the top; Delete asks first.
  Level().DeleteNamedProp("p0");
  ModelChanged();
  _answers.AnswerDialog(CEditPropDlg::TemplateId, IDOK);
  bar.SendMessage(WM_COMMAND, ID_NAMED_PROP_NEW);
  ASSERT_EQ(std::string(bar._list.GetItemText(0, 0)), "Untitled");
  EXPECT_NE(Level().GetNamedProp("Untitled"), nullptr);
  SetRows(bar._list, {0}, 0);
  // The two spaces before the closing quote are right: the value between them is empty.
  std::string question = "Do you really want to remove property: \" Untitled =  \" ?";
  _answers.AnswerMessageBox(question.c_str(), IDYES);
  bar.SendMessage(WM_COMMAND, ID_NAMED_PROP_DELETE);
  EXPECT_EQ(_answers._asked.back(), question);
  EXPECT_EQ(Level().GetNamedProp("Untitled"), nullptr);
  // "p0" made room for "Untitled", which has now gone as well, so the table is one short of its
  // limit.
  EXPECT_EQ(bar._list.GetItemCount(), ObjectData::MaxNamedProp - 1);
}

TEST_F(SideBarsTest, TypedPinCoordinatesMoveThePinOrBeep)
{
  CPtInfoBar &bar = _bars->_position;
  HWND x = ::GetDlgItem(bar._hWnd, IDC_POSITION_X), y = ::GetDlgItem(bar._hWnd, IDC_POSITION_Y),
       z = ::GetDlgItem(bar._hWnd, IDC_POSITION_Z);
  // The starting pin is copied, since the checks below compare with what it was before the typing.
  float pin[3] = {GDocument->_pin[0], GDocument->_pin[1], GDocument->_pin[2]};
  // "0.5*" typed into Y moves the pin up by 0.5 when Y loses the focus.
  ::SetFocus(y);
  ::SetWindowTextA(y, "0.5*");
  // Text set by the program does not count as typing; the key press makes the bar take the field
  // as typed, so that it reads the value when the focus leaves.
  _driver.Key(y, VK_END);
  ::SetFocus(x);
  _driver.Pump();
  EXPECT_EQ(GDocument->_pin[1], pin[1] + 0.5f);
  // "abc" typed into Z beeps and leaves the pin.
  int beeps = bar._beeps;
  ::SetFocus(z);
  ::SetWindowTextA(z, "abc");
  _driver.Key(z, 'C');
  ::SetFocus(x);
  _driver.Pump();
  EXPECT_EQ(bar._beeps, beeps + 1);
  EXPECT_EQ(GDocument->_pin[2], pin[2]);
  // "3" in X with only Tab pressed changes nothing.
  ::SetFocus(x);
  ::SetWindowTextA(x, "3");
  // Clears what the earlier fields left behind, so that the Tab key alone decides whether the
  // field counts as typed.
  bar._typed = false;
  _driver.Key(x, VK_TAB);
  _driver.Pump();
  EXPECT_NE(::GetFocus(), x) << "Tab moved on";
  EXPECT_EQ(GDocument->_pin[0], pin[0]);
}

TEST_F(SideBarsTest, ExtrudeSegmentsAndTheMeasuringBar)
{
  CExtrudeStepsBar &extrude = _bars->_extrude;
  EXPECT_EQ(extrude.GetSegments(), 1);
  NMUPDOWN change = {};
  change.hdr = {::GetDlgItem(extrude._hWnd, IDC_EXTRUDE_SPIN), IDC_EXTRUDE_SPIN, UDN_DELTAPOS};
  // The direction is reversed for this spin control: a delta of 1 lowers the number of segments
  // and -1 raises it. The two checks cover the ends of the range, 1 and 99.
  change.iDelta = 1;
  extrude.SendMessage(WM_NOTIFY, IDC_EXTRUDE_SPIN, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(extrude.GetSegments(), 1) << "down at 1 stays 1";
  ::SetDlgItemTextA(extrude._hWnd, IDC_EXTRUDE_SEGMENTS, "99");
  change.iDelta = -1;
  extrude.SendMessage(WM_NOTIFY, IDC_EXTRUDE_SPIN, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(extrude.GetSegments(), 99) << "up at 99 stays 99";

  CMeasureBar &measuring = _bars->_measuring;
  GMainFrame->ShowControlBar(&measuring, TRUE);
  GDocument->_pin[0] = GDocument->_pin[1] = GDocument->_pin[2] = 0;
  // With the pin at the origin, the cursor at (0, 0, 2) is 2 away along Z, which the bar shows as
  // an azimuth of 90 degrees.
  GMainFrame->ShowCursorPosition(0, 0, 2);
  char text[32] = {};
  ::GetDlgItemTextA(measuring._hWnd, IDC_MEASURE_DISTANCE, text, sizeof text);
  EXPECT_STREQ(text, "2.000");
  ::GetDlgItemTextA(measuring._hWnd, IDC_MEASURE_AZIMUTH, text, sizeof text);
  EXPECT_STREQ(text, "90.000");
  ::GetDlgItemTextA(GMainFrame->_bars._position._hWnd, IDC_POSITION_Z, text, sizeof text);
  EXPECT_STREQ(text, "2.000");
  // To the centre of the selection: nothing selected measures to the origin.
  Level().GetSelection()->Clear();
  ::CheckRadioButton(measuring._hWnd, IDC_MEASURE_TO_CURSOR, IDC_MEASURE_TO_SELECTION, IDC_MEASURE_TO_SELECTION);
  // Measured to the cursor, this would show about 8.660, the square root of 75. The expected 0.000
  // therefore proves that the bar uses the selection's centre and ignores the cursor.
  GMainFrame->ShowCursorPosition(5, 5, 5);
  ::GetDlgItemTextA(measuring._hWnd, IDC_MEASURE_DISTANCE, text, sizeof text);
  EXPECT_STREQ(text, "0.000");
}

TEST_F(SideBarsTest, AFloatingBarSnapsToSixteenPixelsAndTheArrangementIsKept)
{
  CHistoryBar &history = _bars->_history;
  GMainFrame->FloatControlBar(&history, POINT{200, 200});
  _driver.Pump();
  ASSERT_TRUE(history.IsFloating());
  HWND mini = ::GetParent(history._hWnd);
  // An empty rectangle grown by the window's borders gives their total width and height. These are
  // added to the sizes below, because WM_SIZING works on the whole window while the snapping
  // applies to the bar inside it.
  RECT frame = {0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, ::GetWindowLongA(mini, GWL_STYLE), FALSE, ::GetWindowLongA(mini, GWL_EXSTYLE));
  // Asks for a bar 161 pixels wide. The nearest multiple of 16 is 160, so the bar must write a
  // rectangle one pixel narrower back into sizing.
  RECT sizing = {200, 200, 200 + 161 + (frame.right - frame.left), 400};
  ::SendMessageA(mini, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(history._floatSize.cx, 160);
  EXPECT_EQ(sizing.right - sizing.left - (frame.right - frame.left), 160);
  // Here the rounding goes up: 201 lies between 192 and 208 and is nearer to 208.
  sizing.bottom = sizing.top + 201 + (frame.bottom - frame.top);
  ::SendMessageA(mini, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(history._floatSize.cy, 208);

  // Closing keeps the arrangement and the size; the next start brings both back.
  GMainFrame->ShowControlBar(&_bars->_animations, TRUE);
  GMainFrame->PostMessage(WM_CLOSE);
  _driver.Pump();
  _driver.Stop();
  Start();
  // Read through GMainFrame, since _bars still points into the frame that was closed.
  EXPECT_TRUE(GMainFrame->_bars._history.IsFloating());
  EXPECT_TRUE(GMainFrame->_bars._animations.IsVisible());
  EXPECT_EQ(GMainFrame->_bars._history._floatSize.cx, 160);
  _driver.Stop();
  EditorTests::SetKey(VK_SHIFT, true);
  Start();
  EXPECT_FALSE(GMainFrame->_bars._history.IsFloating()) << "Shift held gives the first-start arrangement";
  EXPECT_FALSE(GMainFrame->_bars._animations.IsVisible());
  EXPECT_TRUE(GMainFrame->_bars._lods.IsVisible());
}

TEST_F(SideBarsTest, ARightClickShowsTheBarsMenuWithItsItemsGreyed)
{
  CNamedPropDlg &bar = _bars->_namedProperties;
  GMainFrame->ShowControlBar(&bar, TRUE);
  _driver.Pump();
  SetRows(bar._list, {}, -1);
  bool shown = false, editGreyed = false;
  WhenUp([&] {
    // "#32768" is the window class Windows uses for popup menus. The step waits until such a
    // window exists.
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu)
      return false;
    shown = true;
    // Asks the menu window for its menu, so the entry's state is read while the menu is really
    // being shown.
    HMENU popup = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
    editGreyed = popup && (::GetMenuState(popup, ID_NAMED_PROP_EDIT, MF_BYCOMMAND) & MF_GRAYED);
    ::EndMenu();
    return true;
  });
  // Does not return while the popup menu is up, so the step above has to be waiting already, and
  // its EndMenu is what lets the test go on.
  Notify(bar, bar._list, NM_RCLICK);
  _driver.Pump();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(editGreyed) << "no row has the focus";
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(SideBarsTest, EveryBarShowsItsContent)
{
  ObjectData &level = Level();
  NamedSelectionsLevel(level);
  level.SetNamedProp("lodnoshadow", "1");
  level.SetNamedProp("autocenter", "0");
  for (int32_t i = 0; i < 4; ++i)
  {
    AnimationPhase phase(&level);
    phase.Redefine(&level);
    phase.SetTime(0.25f * float(i));
    level.AddAnimation(phase);
  }
  // Copied after the selections, properties and phases were added, so the two extra levels carry
  // them too.
  ObjectData geometry(level);
  int32_t levels = Model().NLevels();
  Model().AddLevel(geometry, LODObject::GeometryResolution);
  Model().AddLevel(geometry, 10000.0f);
  ModelChanged();
  for (const char *name : {"Move", "Set Mass"})
  {
    ASSERT_EQ(GComInt->BeginAction(name), 0);
    ASSERT_EQ(GComInt->Execute(new CINamedProp(0, name, "1", nullptr)), 0);
  }
  GDocument->RefreshAll();
  CAnimListBar &animations = _bars->_animations;
  int32_t slot = animations._locks.AddSlot(animations._lockKey, 4);
  // One locked phase out of four, so that the picture shows locked and unlocked rows together.
  animations._locks.SetValue(1, slot, 1);
  animations.Refresh();
  for (CControlBar *bar : std::initializer_list<CControlBar *>{&_bars->_animations, &_bars->_namedProperties,
                                                               &_bars->_mass, &_bars->_measuring, &_bars->_hierarchy})
    GMainFrame->ShowControlBar(bar, TRUE);
  GMainFrame->ShowCursorPosition(0.5f, 1.25f, -2.0f);
  _driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  _driver.Pump();
  EXPECT_EQ(_bars->_lods._list.GetItemCount(), levels + 2);
  EXPECT_EQ(_bars->_selections._list.GetItemCount(), 3);
  EXPECT_EQ(_bars->_history._list.GetCount(), 2);
  // Two properties were set directly and two by the history's actions, "Move" and "Set Mass",
  // which makes four.
  EXPECT_EQ(_bars->_namedProperties._list.GetItemCount(), 4);
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_side_bars.bmp"));
}

TEST_F(SideBarsTest, TheMassBarShowsTheModelJustOpenedAndNoValueOfTheOneBefore)
{
  HWND value = ::GetDlgItem(_bars->_mass._hWnd, IDC_MASS_VALUE);
  ObjectData geometry(Level());
  geometry.GetSelection()->SelectAll();
  geometry.SetSelectionMass(6, false);
  // AddLevel returns the index at which the level was put, and that level is made active at once,
  // because the mass bar shows a value for a geometry level.
  Model().SetActive(Model().AddLevel(geometry, LODObject::GeometryResolution));
  ModelChanged();
  EXPECT_EQ(EditorTests::WindowText(value), "6.000");

  // Another model whose active level is no geometry: the old value goes with its model.
  const std::string other = WindowsPath(TestFolder("mass_bar") + "\\other.p3d");
  // A copy under another name, so that the test can tell from the path that the second model is
  // really the open one.
  WriteWholeFile(other, ReadFileBytes(TestDataPath("models/cube.p3d")));
  _answers.AnswerFileDialog(other.c_str());
  // The changed model is not saved.
  _answers.AnswerMessageBox(("Object \"" + std::string(GDocument->_pathname) + "\" is not saved. Save now?").c_str(), IDNO);
  // Empties the list of questions, so that the failure message further down can name only what
  // opening the file asked.
  _answers._asked.clear();
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  ASSERT_NE(std::string(GDocument->_pathname).find("other.p3d"), std::string::npos)
      << "the other model is open; asked: " << (_answers._asked.empty() ? "" : _answers._asked[0]);
  // Makes sure the empty mass field is tested under the right condition: on an active geometry
  // level a value would be expected.
  ASSERT_FALSE(IsGeometryResolution(Model().Resolution(Model().ActiveIndex())));
  EXPECT_EQ(EditorTests::WindowText(value), "") << "no value of the model closed";
  EXPECT_FALSE(::IsWindowEnabled(value));
}

// After the options dialog the side bars are filled again from the model, the level list
// among them, as the views are drawn again.
TEST_F(SideBarsTest, TheOptionsDialogRefreshesEverySideBar)
{
  CListCtrl &selections = _bars->_selections._list, &levels = _bars->_lods._list;
  const int selectionRows = selections.GetItemCount(), levelRows = levels.GetItemCount();
  // Changes the bars have not heard of.
  ASSERT_TRUE(Level().SaveNamedSel("seen after the options"));
  Model().AddLevel(ObjectData(), 3);
  // Shows that the bars have not noticed the changes by themselves, so the extra rows found later
  // must come from the refresh after the dialog.
  ASSERT_EQ(selections.GetItemCount(), selectionRows);
  _driver.Command(ID_TOOLS_OPTIONS);
  _driver.Pump();
  EXPECT_EQ(selections.GetItemCount(), selectionRows + 1) << "the named selections bar";
  EXPECT_EQ(levels.GetItemCount(), levelRows + 1) << "the level list";
}
