#pragma once
// The Wine tests of the Create menu's tools: the editor started with the cube open and
// the shape tools installed, dialogs shown to be driven, a command run while a step
// drives its dialog, and a picture of the frame.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorFixture.hpp"

#include <functional>
#include <string>

namespace ShapeToolsTests
{
// The visible dialog of the caption that has the control; null when none is up.
inline HWND FindDialog(const char *caption, int control)
{
  for (HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", caption); window;
       window = ::FindWindowExA(nullptr, window, "#32770", caption))
    if (::IsWindowVisible(window) && ::GetDlgItem(window, control)) return window;
  return nullptr;
}

inline std::string Text(HWND dialog, int id)
{
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
} // namespace ShapeToolsTests

class CubeDialogTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    Start();
    theApp._pendingFile = EditorTests::WindowsPath(TestDataPath("models/cube.p3d")).c_str();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  // Runs the command while the step drives its dialog (found by caption and a control)
  // and then presses the button; a dialog not found within 20 s is left, so a failing
  // test ends.
  void Drive(UINT command, const char *caption, int control, std::function<void(HWND)> fill, int button)
  {
    bool done = false;
    DWORD deadline = ::GetTickCount() + 20000;
    EditorTests::WhenUp([&] {
      HWND dialog = ShapeToolsTests::FindDialog(caption, control);
      if (!dialog) return int(::GetTickCount() - deadline) > 0;
      fill(dialog);
      ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(::GetDlgItem(dialog, button)));
      return done = true;
    });
    _driver.Command(command);
    EditorTests::ForgetStep();
    _driver.Pump();
    EXPECT_TRUE(done) << caption << " came up";
  }
  // The editor with nothing selected, drawn again, saved as the picture.
  void ShootFrame(const char *file) { EditorTests::ShootEditor(_driver, file); }
};
