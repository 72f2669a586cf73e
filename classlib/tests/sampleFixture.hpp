#pragma once
// The fixture of the class-library tests: the sample application started by the test
// driver with scripted answers, and stopped with a check that every window, frame and
// view is gone.
#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/tests/sampleApp.hpp"

#include <gtest/gtest.h>

class ClassLibTest : public ::testing::Test
{
protected:
  SampleApp _app;
  TestDriver _driver{_app};
  ScriptedAnswers _answers;

  void SetUp() override
  {
    GSample = SampleRecord();
    GScriptedAnswers = &_answers;
    // Each test starts without the settings and recent files of earlier ones.
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VxClassLibTest");
    ASSERT_TRUE(_driver.Start());
    ASSERT_NE(_app.GetFrame(), nullptr);
    _driver.Pump();
  }

  void TearDown() override
  {
    _driver.Stop();
    GScriptedAnswers = nullptr;
    GTimerClock = SystemTimerClock();
    // Every window is gone with its owner's map entry; frames and views deleted themselves.
    EXPECT_EQ(CWnd::GetMappedCount(), 0u);
    EXPECT_EQ(GSample.liveFrames, 0);
    EXPECT_EQ(GSample.liveViews, 0);
  }

  SampleFrame &Frame() { return *_app.GetFrame(); }
  HMENU Popup(int index) { return ::GetSubMenu(Frame().GetMenu(), index); }
};
