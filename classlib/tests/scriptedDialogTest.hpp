// The fixture of the class library's tests that show dialogs: scripted answers that let a
// dialog without a queued answer show for the test to drive, and at the end no window
// object left in the thread's map.
#pragma once

#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"

#include <gtest/gtest.h>

class ScriptedDialogTest : public ::testing::Test
{
protected:
  ScriptedAnswers _answers;
  void SetUp() override
  {
    GScriptedAnswers = &_answers;
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    GScriptedAnswers = nullptr;
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::GetMappedCount(), 0u);
  }
};
