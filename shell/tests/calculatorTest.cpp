// The calculator in the running editor under Wine, with the cube open and a program
// folder of its own: the list of programs, the input values entered and run as one
// undoable "Use Calculator" step, the program editor (parse errors, names, the "~" mark,
// Set Varibles with its scrolling, Help), Delete, and programs without inputs. The
// dialogs run modally as the user meets them; a timer step of the test drives each one.
// Leaves shell_calculator.bmp, a picture of the input dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "tools/calc/calcProgram.hpp"

#include "shell/view/morphek2View.hpp"

#include "shell/app/shellOpen.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tools/calcInitDataDlg.hpp"
#include "shell/tools/calcModifyDlg.hpp"
#include "shell/tools/calculatorDlg.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using EditorTests::WindowsPath;

// Copies a window's caption or an edit field's content as one string. The buffer starts zeroed, so
// a control that is not there gives "". Longer text is cut at 511 characters.
std::string Text(HWND window)
{
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The dialog that is up with the caption and the control.
HWND FindDialog(const char *caption, int control)
{
  // The caption alone is not enough: the list of programs and the input dialog are both called
  // "Calculator", so the control asked for tells them apart. "#32770" is the window class of
  // standard dialogs. Each search goes on after the window found before, past hidden ones and
  // those without the control.
  for (HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", caption); window;
       window = ::FindWindowExA(nullptr, window, "#32770", caption))
    if (::IsWindowVisible(window) && ::GetDlgItem(window, control)) return window;
  return nullptr;
}

// Reads the list box from the top, in the order Choose counts its index by.
std::vector<std::string> ListItems(HWND dialog)
{
  HWND list = ::GetDlgItem(dialog, IDC_CALC_PROGRAMS);
  std::vector<std::string> items;
  for (int i = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
  {
    // LB_GETTEXT takes no length, so the buffer has to hold the longest name a test makes.
    char text[256] = {};
    ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    items.push_back(text);
  }
  return items;
}

// Sent, so the handler has finished when this returns and the next line can read its effect. The
// message goes to the dialog and not to the button, so a greyed button does not stop it.
void Click(HWND dialog, int id) { ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id))); }
// A click whose handler runs a modal dialog of its own: posted, so the step returns.
void PostClick(HWND dialog, int id) { ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id))); }

// LB_SETCURSEL moves the selection without telling the parent, so the notification a user's click
// would cause is sent by hand. Without it the dialog would not hear of the new choice.
void Choose(HWND dialog, int index)
{
  HWND list = ::GetDlgItem(dialog, IDC_CALC_PROGRAMS);
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CALC_PROGRAMS, LBN_SELCHANGE), LPARAM(list));
}

// The options of a run: every point, in model or in window coordinates.
void SetRunOptions(HWND list, bool toCamera)
{
  ::CheckDlgButton(list, IDC_CALC_SELECTED_ONLY, BST_UNCHECKED);
  ::CheckDlgButton(list, IDC_CALC_TO_CAMERA, toCamera ? BST_CHECKED : BST_UNCHECKED);
}

// Takes the place of the shell's open while a test runs: it keeps each path asked for and reports
// success, so Help starts no outside program.
class RecordingShellOpen final : public IShellOpen
{
public:
  bool Open(const char *path) override
  {
    _opened.push_back(path);
    return true;
  }
  std::vector<std::string> _opened;
};
} // namespace

// Starts the editor on the cube with two saved programs, "lift" and "spin", in a folder of the
// test's own. Each test hands RunCommand a step that is called again and again while the dialogs
// are up. The step copies what it sees into locals of the test, and most checks follow once the
// dialogs are gone.
class CalculatorTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    _folder = TestFolder("calculator");
    // Programs left by an earlier run would shift the rows the tests choose by index and break the
    // comparisons of the whole list.
    for (const char *name : {"lift.clc", "spin.clc", "spin2.clc", "broken.clc", "shift.clc"}) ::DeleteFileA((_folder + "\\" + name).c_str());
    char before[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, before);
    // Needed twice later: to go back in TearDown, and as the folder Shoot saves its pictures in.
    _before = before;
    ASSERT_TRUE(::SetCurrentDirectoryA(_folder.c_str()));
    // Any folder remembered before is dropped after the change of directory and before the first
    // CalcProgramPath, so that the programs saved below land in the test's folder.
    ForgetCalcProgramFolder();
    // lift: two inputs around a separator line; spin: no inputs.
    CalcProgram lift;
    // Each line makes one row of the input dialog: H is row 0, the line without a letter and colon
    // is the separator in row 1, S is row 2. The first test therefore fills rows 0 and 2.
    lift._inputs = "H:Height\n(scale below)\nS:Scale";
    lift._points = "vy=vy+H; vx=vx*S";
    // Values are indexed by letter, A being 0, so S is entry 18. H is not set here, and the first
    // test expects it to show as 0.000.
    lift._values['S' - 'A'] = 1;
    ASSERT_TRUE(lift.Save(CalcProgramPath("lift").c_str()));
    CalcProgram spin;
    spin._points = "vz=vz+1";
    ASSERT_TRUE(spin.Save(CalcProgramPath("spin").c_str()));
    // The fixture owns _opener, so the previous opener has to be put back before the fixture is
    // destroyed.
    _previousOpen = SetShellOpen(&_opener);
    // The quotes keep a path with spaces in one piece. The line has to be set before Start, which
    // opens the cube from it.
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    // From here on a dialog without a scripted answer really appears. The steps look for real
    // windows and would otherwise find none.
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    // The step goes first, so that no timer call can reach a test that is over. The program folder
    // is forgotten only after the directory is changed back, and the base fixture is torn down
    // last.
    EditorTests::ForgetStep();
    SetShellOpen(_previousOpen);
    ::SetCurrentDirectoryA(_before.c_str());
    ForgetCalcProgramFolder();
    EditorFrameTest::TearDown();
  }
  // The active level of the open model, looked up anew on each call.
  ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  // Copies the positions out, so a list taken before a run keeps the old values while the program
  // moves the model's points.
  std::vector<Vector3P> Points()
  {
    std::vector<Vector3P> points;
    for (int32_t i = 0; i < Level().NPoints(); ++i) points.push_back(Level().Point(i));
    return points;
  }
  // Runs the frame's command while the step drives its dialogs.
  // A step that finds no dialog for 20 s cancels what is up, so a failing test ends.
  void RunCommand(std::function<bool()> step)
  {
    bool done = false;
    DWORD deadline = ::GetTickCount() + 20000;
    EditorTests::WhenUp([&] {
      // The signed difference stays right when the tick count wraps to 0. With a deadline of 5 and
      // a count of 0xFFFFFFF0 it is -21, so the deadline still lies ahead.
      if (int(::GetTickCount() - deadline) > 0)
      {
        // One window is found for each caption in a call. The step stays in force by returning
        // false, so later calls cancel whatever is still up, until the command can return.
        for (const char *caption : {"Modify program", "Calculator"})
          if (HWND dialog = ::FindWindowExA(nullptr, nullptr, "#32770", caption))
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return false;
      }
      // The result is kept as well as returned: true ends the step and also tells the check below
      // that the last dialog was reached.
      return done = step();
    });
    // Returns only when the modal dialogs are closed. Until then the step is called from inside
    // this line.
    _driver.Command(ID_TOOLS_CALCULATOR);
    // The step refers to locals of this call and of the test, so it must not outlive them.
    EditorTests::ForgetStep();
    EXPECT_TRUE(done) << "every dialog was driven";
  }

  // A picture of the dialog beside the test program, not in the program folder the test
  // works in.
  void Shoot(HWND dialog, const char *name)
  {
    EXPECT_TRUE(EditorTests::ShootWindow(dialog, (_before + "\\" + name).c_str()));
  }

  std::string _folder, _before;
  RecordingShellOpen _opener;
  IShellOpen *_previousOpen = nullptr;
};

// Two stages: OK on the list with the first program chosen, then the input dialog, whose rows are
// recorded before two of them are filled in.
TEST_F(CalculatorTest, OkAsksForTheInputsAndMovesTheModelAsOneUndoableStep)
{
  std::vector<Vector3P> before = Points();
  ASSERT_FALSE(before.empty());
  int32_t steps = GComInt->GetStepCount();
  int stage = 0;
  std::vector<std::string> listed;
  // The rows are copied while the dialog is up, because its controls no longer exist when the
  // checks run.
  std::string labels[CCalcInitDataDlg::Rows], values[CCalcInitDataDlg::Rows];
  bool shown[CCalcInitDataDlg::Rows] = {};
  RunCommand([&] {
    if (stage == 0)
    {
      HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
      // The dialog may not be up yet. Returning false has the step called again, still in the same
      // stage.
      if (!list) return false;
      listed = ListItems(list);
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(list, IDOK))) << "the first program is chosen";
      SetRunOptions(list, false);
      // OK opens the input dialog from within its handler. A sent click would not return before
      // that dialog closed, so the step could never move on to fill it in.
      PostClick(list, IDOK);
      stage = 1;
      return false;
    }
    // The list has the same caption but no value field, so this cannot pick it by mistake.
    HWND inputs = FindDialog("Calculator", IDC_CALC_VALUE0);
    if (!inputs) return false;
    for (int row = 0; row < CCalcInitDataDlg::Rows; ++row)
    {
      // The label and value controls have consecutive ids, one for each row.
      labels[row] = Text(::GetDlgItem(inputs, IDC_CALC_LABEL0 + row));
      values[row] = Text(::GetDlgItem(inputs, IDC_CALC_VALUE0 + row));
      shown[row] = ::IsWindowVisible(::GetDlgItem(inputs, IDC_CALC_VALUE0 + row));
    }
    ::SetDlgItemTextA(inputs, IDC_CALC_VALUE0, "2,5");
    ::SetDlgItemTextA(inputs, IDC_CALC_VALUE0 + 2, "2");
    Shoot(inputs, "shell_calculator.bmp");
    // No further dialog follows, so this click can be sent.
    Click(inputs, IDOK);
    return true;
  });
  // The list leaves off the ".clc" and is sorted by name, which puts "lift" in row 0.
  EXPECT_EQ(listed, (std::vector<std::string>{"lift", "spin"}));
  EXPECT_EQ(labels[0], "Height");
  EXPECT_EQ(values[0], "0.000");
  EXPECT_EQ(labels[1], CCalcInitDataDlg::Separator);
  EXPECT_FALSE(shown[1]) << "a separator has no field";
  EXPECT_EQ(labels[2], "Scale");
  EXPECT_EQ(values[2], "1.000");
  EXPECT_FALSE(shown[3]) << "rows after the last line are hidden";

  std::vector<Vector3P> after = Points();
  // With H = 2.5 and S = 2 a point at (-1, 1, 3) ends at (-2, 3.5, 3). The 2.5 was typed as "2,5",
  // so this also checks that a decimal comma is read. No formula touches z, so it is compared
  // exactly.
  for (size_t i = 0; i < before.size(); ++i)
  {
    EXPECT_FLOAT_EQ(after[i].x, before[i].x * 2) << i;
    EXPECT_FLOAT_EQ(after[i].y, before[i].y + 2.5f) << i;
    EXPECT_EQ(after[i].z, before[i].z) << i;
  }
  // The run counts as one step however many points it moved.
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Use Calculator");
  CalcProgram saved;
  // Read back from the disk, not from the dialog, to see that the run stored its inputs.
  ASSERT_TRUE(saved.Load(CalcProgramPath("lift").c_str()));
  EXPECT_EQ(saved._values['H' - 'A'], 2.5f) << "the values entered are kept in the file";
  EXPECT_EQ(saved._values['S' - 'A'], 2);

  // 0 is the result of a successful Undo or Redo. One point is looked at for each direction: x
  // must be back at the old value, then y at the moved one.
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Points()[3].x, before[3].x);
  ASSERT_EQ(GComInt->Redo(), 0);
  EXPECT_FLOAT_EQ(Points()[3].y, after[3].y);
  // The run went through without a message box.
  EXPECT_TRUE(_answers._asked.empty());
}

// Row 1 is "spin", which has a formula but no input lines. OK can be sent here, since no second
// dialog is expected from its handler.
TEST_F(CalculatorTest, AProgramWithoutInputsRunsWithoutTheInputDialog)
{
  std::vector<Vector3P> before = Points();
  RunCommand([&] {
    HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
    if (!list) return false;
    Choose(list, 1);
    SetRunOptions(list, false);
    Click(list, IDOK);
    return true;
  });
  // Just the list was opened. An input dialog would show up here as a second entry.
  EXPECT_EQ(_answers._dialogsAsked, (std::vector<UINT>{IDD_CALCULATOR}));
  EXPECT_EQ(Points()[0].z, before[0].z + 1);
}

// The stages go from the list into the editor, on to Set Varibles, back to the editor and back to
// the list. The dialogs below stay open meanwhile, so each stage waits for a control that its own
// dialog has.
TEST_F(CalculatorTest, TheEditorRefusesWhatItCannotSaveAndSavesUnderTheName)
{
  int stage = 0;
  std::string loadedName, loadedPoints;
  std::pair<DWORD, DWORD> selection;
  std::vector<std::string> asked;
  std::vector<std::string> listed;
  std::string firstLabel, scrolledLabel, lastLabel;
  RunCommand([&] {
    switch (stage)
    {
    case 0:
    {
      HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
      if (!list) return false;
      Shoot(list, "shell_calculator_list.bmp");
      Choose(list, 1);
      PostClick(list, IDC_CALC_MODIFY);
      stage = 1;
      return false;
    }
    case 1:
    {
      HWND editor = FindDialog("Modify program", IDC_CALC_POINTS);
      if (!editor) return false;
      Shoot(editor, "shell_calculator_editor.bmp");
      loadedName = Text(::GetDlgItem(editor, IDC_CALC_NAME));
      loadedPoints = Text(::GetDlgItem(editor, IDC_CALC_POINTS));
      ::SetDlgItemTextA(editor, IDC_CALC_NAME, "");
      // The first refusal, for the missing name. The editor stays open after each refusal, so the
      // same window is used again below.
      Click(editor, IDOK);
      ::SetDlgItemTextA(editor, IDC_CALC_NAME, "spin2");
      ::SetDlgItemTextA(editor, IDC_CALC_POINTS, "vx=vx*2;\r\n;vy=1");
      // The second refusal: the formulas have a ";" with nothing before it at the start of the
      // second line.
      Click(editor, IDOK);
      // The refusal should leave the offending character selected. It is read now, before the text
      // is replaced and the selection lost.
      DWORD start = 0, end = 0;
      ::SendDlgItemMessageA(editor, IDC_CALC_POINTS, EM_GETSEL, WPARAM(&start), LPARAM(&end));
      selection = {start, end};
      ::SetDlgItemTextA(editor, IDC_CALC_POINTS, "vx=vx*2;\r\nvy=1");
      ::SetDlgItemTextA(editor, IDC_CALC_INPUTS, "A:a~b");
      // The third refusal. The formulas have been put right first, so the "~" in the inputs is the
      // one thing left to complain about.
      Click(editor, IDOK);
      ::SetDlgItemTextA(editor, IDC_CALC_INPUTS, "");
      Click(editor, IDC_CALC_HELP);
      // Set Varibles opens a modal dialog of its own, so the click is posted, as for OK on the
      // list.
      PostClick(editor, IDC_CALC_SET_VARIABLES);
      stage = 2;
      return false;
    }
    case 2:
    {
      // Set Varibles uses the same caption and value fields as the input dialog of a run, here
      // with a row for each letter.
      HWND values = FindDialog("Calculator", IDC_CALC_VALUE0);
      if (!values) return false;
      HWND bar = ::GetDlgItem(values, IDC_CALC_SCROLL);
      firstLabel = Text(::GetDlgItem(values, IDC_CALC_LABEL0));
      ::SetDlgItemTextA(values, IDC_CALC_VALUE0 + 1, "4");
      ::SendMessageA(values, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), LPARAM(bar));
      ::SendMessageA(values, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(bar));
      // Six lines down for the page and one for the line: the top row goes from A (0) to H (7).
      // The 4 typed into row 1 before scrolling belongs to B and must survive the move.
      scrolledLabel = Text(::GetDlgItem(values, IDC_CALC_LABEL0));
      ::SendMessageA(values, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), LPARAM(bar));
      // Position 25 would put Z in the top row. The scroll stops earlier, with Z in the last row,
      // so the -1.5 typed there belongs to Z.
      lastLabel = Text(::GetDlgItem(values, IDC_CALC_LABEL0 + CCalcInitDataDlg::Rows - 1));
      ::SetDlgItemTextA(values, IDC_CALC_VALUE0 + CCalcInitDataDlg::Rows - 1, "-1.5");
      Click(values, IDOK);
      stage = 3;
      return false;
    }
    case 3:
    {
      HWND editor = FindDialog("Modify program", IDC_CALC_POINTS);
      if (!editor) return false;
      // Nothing is left to refuse, so this OK saves the program under its new name and closes the
      // editor.
      Click(editor, IDOK);
      stage = 4;
      return false;
    }
    default:
    {
      HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
      // The list stays visible behind the editor, so finding it is not enough. Its rows are read
      // only once the editor is gone.
      if (!list || FindDialog("Modify program", IDC_CALC_POINTS)) return false;
      listed = ListItems(list);
      Click(list, IDCANCEL);
      return true;
    }
    }
  });
  EXPECT_EQ(loadedName, "spin.clc");
  EXPECT_EQ(loadedPoints, "vz=vz+1");
  // One message for each refused OK, in the order of the clicks. The last OK adds none.
  EXPECT_EQ(_answers._asked, (std::vector<std::string>{CCalcModifyDlg::NoNameText, CalcParseErrorText,
                                                       CCalcModifyDlg::SectionMarkText}));
  // The first line, "vx=vx*2;", fills offsets 0 to 7, CR and LF are 8 and 9, so the stray ";" is
  // at 10 and the selection ends at 11.
  EXPECT_EQ(selection, std::make_pair(DWORD(10), DWORD(11))) << "the second \";\" (after CR LF) is selected";
  ASSERT_EQ(_opener._opened.size(), 1u);
  EXPECT_NE(_opener._opened[0].find("\\clchelp.htm"), std::string::npos) << _opener._opened[0];
  EXPECT_EQ(firstLabel, "Varible A:");
  EXPECT_EQ(scrolledLabel, "Varible H:") << "a page is six lines, a line one";
  EXPECT_EQ(lastLabel, "Varible Z:") << "the thumb stops where the last page begins";
  EXPECT_EQ(listed, (std::vector<std::string>{"lift", "spin", "spin2"}));
  CalcProgram saved;
  ASSERT_TRUE(saved.Load(CalcProgramPath("spin2").c_str()));
  // The edit field separates lines with CR LF, while the loaded program holds a bare LF.
  EXPECT_EQ(saved._points, "vx=vx*2;\nvy=1");
  // Entry 1 is B and entry 25 is Z, the two rows filled in before and after scrolling.
  EXPECT_EQ(saved._values[1], 4);
  EXPECT_EQ(saved._values[25], -1.5f);
  EXPECT_EQ(EditorTests::ReadFile(CalcProgramPath("spin").c_str()).find("vx"), std::string::npos)
      << "spin itself is unchanged";
}

// With the broken file added the rows are "broken", "lift" and "spin". The first stage deletes
// "spin", declines for "lift" and opens "broken" in the editor. The last one deletes what is left,
// to see the buttons of an empty list.
TEST_F(CalculatorTest, DeleteAsksAndUnreadableProgramsOpenTheEditorEmpty)
{
  {
    // The bare name lands in the program folder, which SetUp made the current directory.
    FILE *broken = std::fopen("broken.clc", "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("not a program\r\n", broken);
    std::fclose(broken);
  }
  auto question = [](const char *name) {
    return std::string("Do you really want to delete the calculator program \"") + name + "\"?";
  };
  // The answers are given in the order the questions come. "lift" is asked about twice, first with
  // No and then with Yes.
  _answers.AnswerMessageBox(question("spin").c_str(), IDYES);
  _answers.AnswerMessageBox(question("lift").c_str(), IDNO);
  _answers.AnswerMessageBox(question("broken").c_str(), IDYES);
  _answers.AnswerMessageBox(question("lift").c_str(), IDYES);
  int stage = 0;
  std::vector<std::string> afterDelete, afterNo;
  std::string brokenPoints = "?", brokenName = "?";
  bool okWhenEmpty = true, modifyWhenEmpty = true, deleteWhenEmpty = true;
  RunCommand([&] {
    if (stage == 0)
    {
      HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
      if (!list) return false;
      Choose(list, 2);
      // This can be sent although it asks a question: the scripted answer replies, and no message
      // box waits for the step.
      Click(list, IDC_CALC_DELETE);
      afterDelete = ListItems(list);
      Choose(list, 1);
      Click(list, IDC_CALC_DELETE);
      afterNo = ListItems(list);
      Choose(list, 0);
      PostClick(list, IDC_CALC_MODIFY);
      stage = 1;
      return false;
    }
    if (stage == 1)
    {
      HWND editor = FindDialog("Modify program", IDC_CALC_POINTS);
      if (!editor) return false;
      brokenPoints = Text(::GetDlgItem(editor, IDC_CALC_POINTS));
      brokenName = Text(::GetDlgItem(editor, IDC_CALC_NAME));
      Click(editor, IDCANCEL);
      stage = 2;
      return false;
    }
    HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
    if (!list || FindDialog("Modify program", IDC_CALC_POINTS)) return false;
    // Row 0 twice: once "broken" is gone, "lift" has moved up into its place.
    Choose(list, 0);
    Click(list, IDC_CALC_DELETE);
    Choose(list, 0);
    Click(list, IDC_CALC_DELETE);
    okWhenEmpty = ::IsWindowEnabled(::GetDlgItem(list, IDOK));
    modifyWhenEmpty = ::IsWindowEnabled(::GetDlgItem(list, IDC_CALC_MODIFY));
    deleteWhenEmpty = ::IsWindowEnabled(::GetDlgItem(list, IDC_CALC_DELETE));
    Click(list, IDCANCEL);
    return true;
  });
  EXPECT_EQ(afterDelete, (std::vector<std::string>{"broken", "lift"}));
  EXPECT_EQ(afterNo, (std::vector<std::string>{"broken", "lift"})) << "No keeps the file";
  EXPECT_EQ(::GetFileAttributesA("spin.clc"), INVALID_FILE_ATTRIBUTES) << "Yes deletes the file";
  EXPECT_EQ(brokenPoints, "");
  EXPECT_EQ(brokenName, "") << "an unreadable program opens the editor empty";
  // The load error stands between the two rounds of deleting, where the editor was opened on
  // "broken".
  std::vector<std::string> expected{question("spin"), question("lift"), "Unable to load file. Load error.",
                                    question("broken"), question("lift")};
  EXPECT_EQ(_answers._asked, expected);
  EXPECT_FALSE(okWhenEmpty) << "OK is greyed while no program is chosen";
  EXPECT_FALSE(modifyWhenEmpty);
  EXPECT_FALSE(deleteWhenEmpty);
  // Each scripted answer was used, so no question was left out.
  EXPECT_EQ(_answers.GetPendingCount(), 0u);
}

// A point's place in the window is compared before and after a program that adds 10 to x. In
// window coordinates that must be 10 pixels to the side, wherever the camera stands.
TEST_F(CalculatorTest, TransformToCameraRunsTheProgramInTheActiveViewsWindowPixels)
{
  CalcProgram shift;
  shift._points = "vx=vx+10";
  ASSERT_TRUE(shift.Save(CalcProgramPath("shift").c_str()));
  CMorphek2View *view = nullptr;
  for (CView *each : GDocument->GetViews())
    if ((view = dynamic_cast<CMorphek2View *>(each))) break;
  ASSERT_NE(view, nullptr);
  // The program runs in the window coordinates of the active view, so the view measured here has
  // to be that one.
  view->SetFocus();
  _driver.Pump();
  ASSERT_EQ(CMorphek2View::GetActiveView(), view);
  // Project works with the view's stored matrices, so they are brought up to date before each
  // round of measuring.
  view->UpdateMatrices();
  std::vector<ScreenPoint> before;
  for (const Vector3P &p : Points()) before.push_back(view->_matrices.Project(p));
  RunCommand([&] {
    HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
    if (!list) return false;
    // "shift" sorts between "lift" and "spin", which makes it row 1.
    Choose(list, 1);
    SetRunOptions(list, true);
    Click(list, IDOK);
    return true;
  });
  view->UpdateMatrices();
  std::vector<Vector3P> after = Points();
  for (size_t i = 0; i < after.size(); ++i)
  {
    ScreenPoint moved = view->_matrices.Project(after[i]);
    // The points go into window coordinates and back in floating point, so a hundredth of a pixel
    // is allowed.
    EXPECT_NEAR(moved.x, before[i].x + 10, 0.01) << i;
    EXPECT_NEAR(moved.y, before[i].y, 0.01) << i;
  }
  // The options are kept for the next run.
  bool keptCamera = false;
  // The second run only opens the list, reads the box and cancels, so it moves no points.
  RunCommand([&] {
    HWND list = FindDialog("Calculator", IDC_CALC_PROGRAMS);
    if (!list) return false;
    keptCamera = ::IsDlgButtonChecked(list, IDC_CALC_TO_CAMERA) == BST_CHECKED;
    Click(list, IDCANCEL);
    return true;
  });
  EXPECT_TRUE(keptCamera);
}
