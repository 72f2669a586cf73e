// The editor's dialogs under Wine beyond their typed input: double clicks in the options
// list, the remaining-time text of the progress window, number fields with a decimal
// comma and the folder browser.
#include "shell/app/busyWatchdog.hpp"
#include "shell/app/config.hpp"
#include "shell/app/appUtil_win.hpp"
#include "shell/app/dialogUtil.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include "editorTestSupport.hpp"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

namespace
{
const char *const ConfigKey = "Software\\Velmora\\shell_app_tests\\CCONFIG";

// "<missing>" sets an absent value apart from an empty one. The difference matters, since a check
// that is switched off is stored as an empty text.
std::string RegText(const char *name)
{
  char value[1024] = {};
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_CURRENT_USER, ConfigKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return value;
}

// The first option of the type: its list item (items follow the option ids).
int FirstOfType(OptionType type)
{
  // The result is the position in the list, counted from 0. Add FirstOptionId to get the option's
  // id; -1 means that no option has the type.
  for (int32_t i = 0; i < OptionCount; ++i)
    if (OptionTypeOfName(OptionName(FirstOptionId + i)) == type)
      return i;
  return -1;
}

class EditorDialogTest : public ::testing::Test
{
protected:
  TestDriver _driver{theApp};
  ScriptedAnswers _answers;

  void SetUp() override
  {
    // The scripted answers and the empty command line must be in place before Start, so that a
    // dialog during start-up already finds them. If Start fails, the test body is skipped but
    // TearDown still runs.
    GScriptedAnswers = &_answers;
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora\\shell_app_tests");
    theApp._cmdLine = "";
    ASSERT_TRUE(_driver.Start());
    _driver.Pump();
  }
  void TearDown() override
  {
    // The editor stops while the scripted answers are still installed. The global pointer is
    // cleared after that, before the fixture and its answers are destroyed.
    _driver.Stop();
    GScriptedAnswers = nullptr;
    EditorTests::ForgetStep();
  }
};
} // namespace

TEST_F(EditorDialogTest, DoubleClicksToggleChecksAndOpenTheChoosersOfProgramsAndColours)
{
  int check = FirstOfType(OptionType::Check);
  int program = FirstOfType(OptionType::Program);
  int colour = FirstOfType(OptionType::Colour);
  ASSERT_GE(check, 0);
  ASSERT_GE(program, 0);
  ASSERT_GE(colour, 0);
  // The first character of the name is its type, so the readable name begins one further on.
  std::string checkName = OptionName(FirstOptionId + check) + 1;
  std::string programName = OptionName(FirstOptionId + program) + 1;
  std::string colourName = OptionName(FirstOptionId + colour) + 1;
  std::string checkBefore = GConfig->GetString(FirstOptionId + check);
  std::string colourBefore = GConfig->GetString(FirstOptionId + colour);

  // Without this the options dialog, which has no scripted answer, would not open for real. The
  // choosers opened from it take the two answers below.
  _answers._showUnscriptedDialogs = true;
  // The program's chooser is the editor's file dialog; the colour chooser is cancelled.
  _answers.AnswerFileDialog("C:\\tools\\viewer.exe");
  _answers.AnswerDialog(0, IDCANCEL);
  std::string shownCheck, shownProgram, shownColour;
  // The step is set up before OnOptions, because that call returns only when the dialog closes. It
  // reports false until the window exists, then does all its work and closes the dialog with OK,
  // which ends the call.
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Config");
    if (!dialog)
      return false;
    HWND list = ::GetDlgItem(dialog, IDC_CONFIG_LIST);
    EditorTests::DoubleClickItem(list, check);
    shownCheck = EditorTests::ItemText(list, 1, check);
    EditorTests::DoubleClickItem(list, program);
    shownProgram = EditorTests::ItemText(list, 1, program);
    EditorTests::DoubleClickItem(list, colour);
    shownColour = EditorTests::ItemText(list, 1, colour);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  });
  static_cast<CMainFrame *>(theApp._mainWnd)->OnOptions();

  // The toggle depends on the state found: an empty text becomes "On", and any other text becomes
  // empty.
  std::string on = checkBefore.empty() ? "On" : "";
  EXPECT_EQ(shownCheck, on) << checkName;
  EXPECT_EQ(shownProgram, "C:\\tools\\viewer.exe");
  EXPECT_EQ(shownColour, colourBefore) << "a cancelled colour chooser changes nothing";
  EXPECT_EQ(RegText((std::string(OptionName(FirstOptionId + check))).c_str()), on);
  EXPECT_EQ(RegText(OptionName(FirstOptionId + program)), "C:\\tools\\viewer.exe");
  // Both scripted answers were used up, so both choosers really were opened by the double clicks.
  EXPECT_EQ(_answers.GetPendingCount(), 0u);
}

TEST_F(EditorDialogTest, ProgressWindowShowsTheRemainingTimeOnceTheBarMoves)
{
  DlgInProgress window;
  // The template is created without a parent and without a modal loop, so the test itself drives
  // the window with timer messages and Pump.
  ASSERT_TRUE(window.Create(DlgInProgress::TemplateId, nullptr));
  HWND remaining = ::GetDlgItem(window._hWnd, IDC_PROGRESS_REMAINING);
  ASSERT_NE(remaining, nullptr);
  ::SetWindowTextA(remaining, "");
  // Each refresh tick with the bar further on: from the second move an estimate shows.
  for (int percent = 10; percent <= 40; percent += 10)
  {
    // The first tick only gives the estimate its starting time, so several moves are needed. The
    // timer message is posted by hand and does not wait for the window's own timer.
    window.SetProgress(float(percent) / 100.0f);
    ::Sleep(30);
    ::PostMessageA(window._hWnd, WM_TIMER, 1, 0);
    _driver.Pump();
  }
  char text[128] = {};
  ::GetWindowTextA(remaining, text, sizeof text);
  // rfind with position 0 can match just at the start, so this checks the beginning of the text.
  EXPECT_EQ(std::string(text).rfind("Remaining (estimated) time: ", 0), 0u) << text;
  // Seconds at this pace; minutes only if a loaded machine stretched the ticks a lot.
  std::string shown = text;
  EXPECT_TRUE(shown.find(" seconds") != std::string::npos || shown.find(" minutes") != std::string::npos) << text;
  window.DestroyWindow();
}

TEST_F(EditorDialogTest, DecimalCommaBecomesAPointInTheListedFieldsKeepingTheSelection)
{
  CWnd parent;
  ASSERT_TRUE(parent.Attach(
      ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr)));
  // The child's id is passed in the menu argument, as Windows expects for child windows.
  // ReplaceDecimalComma finds the fields by these ids.
  auto edit = [&parent](int id, const char *text) {
    HWND control = ::CreateWindowExA(0, "EDIT", text, WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 20, parent._hWnd,
                                     HMENU(INT_PTR(id)), nullptr, nullptr);
    return control;
  };
  HWND first = edit(1001, "1,5,2");
  HWND second = edit(1002, "3,25");
  HWND unlisted = edit(1004, "7,5");
  ::SendMessageA(first, EM_SETSEL, 2, 4);
  // The list ends with 0. The missing 1003 stands before 1002 to show that a gap does not end the
  // work.
  const int ids[] = {1001, 1003, 1002, 0}; // 1003 does not exist and is skipped
  ReplaceDecimalComma(&parent, ids);
  char text[32];
  ::GetWindowTextA(first, text, sizeof text);
  EXPECT_STREQ(text, "1.5,2") << "only the first comma changes";
  ::GetWindowTextA(second, text, sizeof text);
  EXPECT_STREQ(text, "3.25");
  ::GetWindowTextA(unlisted, text, sizeof text);
  EXPECT_STREQ(text, "7,5");
  DWORD start = 0, end = 0;
  ::SendMessageA(first, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The selection from 2 to 4 was set before the call. Setting an edit field's text resets its
  // selection, so it has to be put back afterwards.
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 4u);
  char none[] = "12";
  // Without a comma the result is false and the buffer keeps its text.
  EXPECT_FALSE(ReplaceFirstComma(none));
  EXPECT_STREQ(none, "12");
  parent.DestroyWindow();
}

// A popup built from a menu keeps every item's text of up to 1024 characters whole, its
// state, its id and its submenu.
TEST_F(EditorDialogTest, APopupMenuKeepsItemTextsOfUpTo1024Characters)
{
  // One text is exactly at the limit and the other 76 characters beyond it.
  const std::string longest(1024, 'x'), longer(1100, 'y');
  HMENU loaded = ::CreateMenu();
  HMENU sub = ::CreatePopupMenu();
  ::AppendMenuA(sub, MF_STRING, 41, "inner");
  ::AppendMenuA(loaded, MF_STRING | MF_GRAYED, 40, longest.c_str());
  ::AppendMenuA(loaded, MF_POPUP, UINT_PTR(sub), "Sub");
  ::AppendMenuA(loaded, MF_STRING, 42, longer.c_str());
  CMenu popup;
  BuildPopupMenu(loaded, popup);
  ASSERT_EQ(popup.GetMenuItemCount(), 3);
  // The buffer is larger than both texts, so a cut at 1024 can only come from BuildPopupMenu and
  // not from reading the text back.
  std::vector<char> text(2048);
  ::GetMenuStringA(popup, 40, text.data(), int(text.size()), MF_BYCOMMAND);
  EXPECT_EQ(std::string(text.data()), longest) << "the whole 1024 characters";
  EXPECT_TRUE(::GetMenuState(popup, 40, MF_BYCOMMAND) & MF_GRAYED);
  ::GetMenuStringA(popup, 42, text.data(), int(text.size()), MF_BYCOMMAND);
  EXPECT_EQ(std::string(text.data()), longer.substr(0, 1024)) << "cut after 1024";
  // The handle is the same, not a copy. The item sits at position 1 because the order of the
  // loaded menu is kept.
  EXPECT_EQ(::GetSubMenu(popup, 1), sub) << "the submenu moved over and lives on";
  EXPECT_EQ(::GetMenuItemID(sub, 0), 41u);
}

TEST_F(EditorDialogTest, FolderBrowserReturnsTheChosenFolderOrNullWhenCancelled)
{
  // Cancelled (a scripted cancel): null.
  EXPECT_EQ(BrowseForFolder(theApp._mainWnd), nullptr);
  // The real browser: a folder is selected and confirmed as the user would.
  GScriptedAnswers = nullptr;
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  // This tells a browser that never appeared from one that appeared but returned the wrong folder.
  bool seen = false;
  EditorTests::WhenUp([&] {
    HWND browser = ::FindWindowA("#32770", nullptr);
    // "#32770" is the class of standard Windows dialogs in general, so the owner has to match as
    // well before the window is taken for the browser.
    if (!browser || ::GetWindow(browser, GW_OWNER) != theApp._mainWnd->_hWnd)
      return false;
    // The selection is sent and so is complete before OK is handled. OK is only posted, which lets
    // this step return before the browser closes.
    seen = true;
    ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(windows));
    ::PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  });
  const char *chosen = BrowseForFolder(theApp._mainWnd);
  // The scripts are put back before the checks, since a failed ASSERT leaves the test at once.
  GScriptedAnswers = &_answers;
  EXPECT_TRUE(seen);
  ASSERT_NE(chosen, nullptr);
  // Windows paths do not depend on case, so the two are compared without regard to it.
  EXPECT_EQ(lstrcmpiA(chosen, windows), 0) << chosen;
}
