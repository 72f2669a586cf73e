// The editor started and stopped several times in one process, with the options dialog
// and the explorer file dialog in between, and threads of the class library that made
// windows: the heap stays whole and nothing faults or hangs at the end. Once, the window
// maps' thread-end destructors wrote into freed heap blocks and the options list
// destroyed the bars' shared pictures, so that a later start-up, dialog or exit faulted
// in the heap or waited for a lock a dead thread held.
#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/frame/mainFrame.hpp"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/thread.hpp"

#include "editorTestSupport.hpp"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

namespace
{
using EditorTests::HeapIsWhole;

// A class-library thread that makes a window with an owner and a temporary wrapper, as
// the busy watchdog does, and ends.
unsigned MakeWindows(void *)
{
  CWnd owned;
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  owned.Attach(window);
  HWND other = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd::FromHandle(other);
  ::DestroyWindow(other);
  owned.DestroyWindow();
  return 0;
}
} // namespace

TEST(EditorCycles, ClassLibraryThreadsThatMadeWindowsLeaveTheHeapWhole)
{
  for (int i = 0; i < 30; ++i)
  {
    CWinThread *thread = BeginThread(&MakeWindows, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->_autoDelete = false;
    thread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(thread->_thread, 10000), WAIT_OBJECT_0);
    delete thread;
  }
  EXPECT_TRUE(HeapIsWhole());
}

TEST(EditorCycles, StartsAndStopsFiveTimesWithTheOptionsDialogKeepingTheBarPictures)
{
  TestDriver driver{theApp};
  ScriptedAnswers answers;
  answers._showUnscriptedDialogs = true;
  GScriptedAnswers = &answers;
  theApp._cmdLine = "";
  for (int cycle = 0; cycle < 5; ++cycle)
  {
    ASSERT_TRUE(driver.Start()) << cycle;
    driver.Pump();
    int pictures = ImageList_GetImageCount(GBarImages);
    ASSERT_GT(pictures, 0);
    EditorTests::WhenUp([] {
      HWND dialog = ::FindWindowA(nullptr, "Config");
      if (!dialog)
        return false;
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return true;
    });
    static_cast<CMainFrame *>(theApp._mainWnd)->OnOptions();
    // The list shared the pictures: they outlive the dialog.
    EXPECT_EQ(ImageList_GetImageCount(GBarImages), pictures) << cycle;
    EXPECT_EQ(driver.Stop(), 0);
    EXPECT_TRUE(HeapIsWhole()) << cycle;
  }
  GScriptedAnswers = nullptr;
  EditorTests::ForgetStep();
}

TEST(EditorCycles, ExplorerFileDialogAfterStartShowsTheFolderButtonAndCloses)
{
  TestDriver driver{theApp};
  theApp._cmdLine = "";
  ASSERT_TRUE(driver.Start());
  driver.Pump();
  theApp.AddFolder("C:\\windows");
  CFileDialogEx dialog(true);
  HWND toolBar = nullptr;
  EditorTests::WhenUp([&dialog, &toolBar] {
    HWND shown = ::GetParent(dialog._hWnd);
    if (!dialog._hWnd || !shown || !::IsWindowVisible(shown))
      return false;
    toolBar = dialog.GetHistoryToolBar();
    ::PostMessageA(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(toolBar, nullptr) << "the folder-history button found no tool bar";
  EXPECT_EQ(driver.Stop(), 0);
  EXPECT_TRUE(HeapIsWhole());
  EditorTests::ForgetStep();
}
