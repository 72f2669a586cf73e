#pragma once
// The fixture of the editor tests that drive its timers: scripted answers
// for its questions, a manual clock for its timers, fresh settings, and the editor
// started on demand and stopped at the end with no key left down.

#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "base/tests/support/testFiles.hpp"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

class EditorFrameTest : public ::testing::Test
{
protected:
  TestDriver _driver{theApp};
  ScriptedAnswers _answers;
  ManualTimerClock _clock;

  void SetUp() override
  {
    GScriptedAnswers = &_answers;
    GTimerClock = &_clock;
    EditorTests::ResetSettings();
    theApp._cmdLine = "";
  }
  void TearDown() override
  {
    if (_driver.IsRunning())
      _driver.Stop();
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
      EditorTests::SetKey(key, false);
    GTimerClock = SystemTimerClock();
    GScriptedAnswers = nullptr;
  }
  CMainFrame &Start()
  {
    EXPECT_TRUE(_driver.Start());
    _driver.Pump();
    return *GMainFrame;
  }
  // Starts the editor with testdata/models/cube.p3d open, past its first tick.
  void StartOnCube()
  {
    theApp._cmdLine = ("\"" + EditorTests::WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
  }
};
