// Script dialogs in the running editor: a script chosen in the Automation menu runs on its
// worker thread and opens a dialog owned by the main window (the run's current dialog);
// the user's answer reaches the model as the run's one undoable action, and Cancel
// leaves the model alone (leaves script_dialog_from_menu.bmp beside the test program).
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/res/scriptManager.h"
#include "shell/tests/editorFixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace
{
class ScriptDialogEditorTest : public EditorFrameTest
{
protected:
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }

  // Chooses the Automation menu's entry of the script while the step, called every
  // 50 ms with the script's dialog once it is up, answers it; the run window's timers
  // move on with the clock. True when the step saw the dialog.
  bool RunFromMenu(const std::string &path, const std::function<void(HWND)> &answer)
  {
    CMainFrame &frame = *static_cast<CMainFrame *>(theApp._mainWnd);
    ScriptMenuItem entry;
    entry.name = "Levels";
    entry.path = path;
    entry.id = 0;
    entry.flags = ScriptMenuItem::LastInLevel;
    frame.GetScriptManager().Items() = {entry};
    bool finished = false, ended = false, answered = false;
    EditorTests::WhenUp([&] {
      if (finished) return ended = true;
      _clock.Advance(20);
      HWND dialog = ::FindWindowA("#32770", "Levels to add");
      if (dialog && ::IsWindowVisible(dialog) && !answered)
      {
        answered = true;
        answer(dialog);
      }
      return false;
    });
    _driver.Command(ID_SCRIPT_MENU_FIRST);
    finished = true;
    EXPECT_TRUE(_driver.PumpUntil([&] { return ended; }, 2000));
    EditorTests::ForgetStep();
    _driver.Pump();
    return answered;
  }

  int32_t Levels() { return GDocument->GetModel()->NLevels(); }
};

TEST_F(ScriptDialogEditorTest, AMenuScriptAsksInADialogOwnedByTheMainWindowAndTheAnswerReachesTheModel)
{
  StartOnCube();
  ASSERT_NE(GDocument, nullptr);
  _answers._showUnscriptedDialogs = true;
  HWND main = theApp._mainWnd->_hWnd;
  char handle[32];
  std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(main)));
  std::string path = EditorTests::WindowsPath(TestFolder("scriptDialogMenu")) + "\\levels.qzvxs";
  // The script's result is the number of levels added, or -1 (nothing applied) when the
  // answer is Cancel or the current dialog was not the main window.
  std::ofstream(path, std::ios::binary) << R"(
    _current = ___current_dialog; _count = 1;
    _r = dialogBox [160, 40, "Levels to add", ["label", 60, 12, "Levels:", 0], ["textline", 60, 12, "_count", 0],
      ["break"], ["ok-button", 40, 12], ["cancel-button", 40, 12]];
    if (_r != 1 || _current != ")" << handle << R"(") then {-1} else {
      _i = 0; while {_i < _count} do {addLevel this; _i = _i + 1}; _count}
  )";

  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  bool shot = false;
  HWND owner = nullptr;
  EXPECT_TRUE(RunFromMenu(path, [&](HWND dialog) {
    owner = ::GetWindow(dialog, GW_OWNER);
    EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(dialog, 1000)), "1");
    ::SetDlgItemTextA(dialog, 1000, "3");
    shot = EditorTests::ShootWindow(dialog, "script_dialog_from_menu.bmp");
    // The dialog runs on the script's thread: the answer is posted to it.
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }));
  EXPECT_EQ(owner, main) << "the main window is the run's current dialog and owns the script's dialogs";
  EXPECT_TRUE(shot);
  EXPECT_EQ(Levels(), levels + 3) << "the typed answer reached the run";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "one undoable action";
  _driver.Command(ID_EDIT_UNDO);
  EXPECT_EQ(Levels(), levels);

  // Cancel: the script answers -1 and the model stays as it was.
  steps = GComInt->GetStepCount();
  EXPECT_TRUE(RunFromMenu(path, [](HWND dialog) {
    ::SetDlgItemTextA(dialog, 1000, "5");
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }));
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  EXPECT_TRUE(::IsWindowEnabled(main)) << "the main window takes input again";
}
} // namespace
