// The step between the files of a walk and the report of the provider's codes.
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Plays the editor for a walk. A test sets the window and the project, and through onPump can
// change them in the middle of a step, as a message handler would.
class FakeHost final : public ISccWalkHost
{
public:
  bool HasMainWindow() override { return window; }
  SccFunctions *GetProject() override { return project; }
  void PumpMessages() override
  {
    ++pumps;
    if (onPump)
      onPump();
  }
  void ShowError(const char *text) override { errors.push_back(text); }
  bool window = true;
  SccFunctions *project = nullptr;
  int pumps = 0;
  std::function<void()> onPump;
  std::vector<std::string> errors;
};

class SccWalkSteps : public testing::Test
{
protected:
  void SetUp() override
  {
    host.project = &project;
    // The host pointer and the abort flag are shared by the whole process. TearDown takes the
    // pointer back because the host is a member and ends with the fixture.
    SetSccWalkHost(&host);
    SccWalkAbort = false;
  }
  void TearDown() override
  {
    SetSccWalkHost(nullptr);
    SccWalkAbort = false;
  }
  SccFunctions project;
  FakeHost host;
};
} // namespace

TEST_F(SccWalkSteps, ContinuePumpsWhileWindowAndProjectAreThere)
{
  EXPECT_TRUE(SccWalkContinue(&project));
  EXPECT_EQ(host.pumps, 1);

  // Each row breaks just one of the three conditions, so each of them must be enough to stop the
  // walk.
  struct Case
  {
    bool window;
    bool sameProject;
    bool abort;
  } stops[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  SccFunctions other;
  for (const Case &c : stops)
  {
    host.pumps = 0;
    host.window = c.window;
    host.project = c.sameProject ? &project : &other;
    SccWalkAbort = c.abort;
    EXPECT_FALSE(SccWalkContinue(&project));
    EXPECT_EQ(host.pumps, 0) << "a walk that must stop pumps nothing";
  }
}

TEST_F(SccWalkSteps, WhatThePumpDidDecides)
{
  // The user closed the editor, or chose another database, while the messages ran.
  host.onPump = [&] { host.window = false; };
  // The window was there when the step began, so the answer is right only if window and project
  // are looked at again after pumping.
  EXPECT_FALSE(SccWalkContinue(&project));
  host.window = true;
  SccFunctions replacement;
  host.onPump = [&] { host.project = &replacement; };
  EXPECT_FALSE(SccWalkContinue(&project));
  // A stop request made by a message stops at the next step, not this one.
  host.project = &project;
  // The flag is read before the pump and not after it: the first call still returns true, and the
  // second finds the flag set.
  host.onPump = [] { SccWalkAbort = true; };
  EXPECT_TRUE(SccWalkContinue(&project));
  EXPECT_FALSE(SccWalkContinue(&project));
}

TEST_F(SccWalkSteps, WithoutAHostNoWalkGoesOn)
{
  SetSccWalkHost(nullptr);
  EXPECT_FALSE(SccWalkContinue(&project));
  // A null project must not count as a match for a missing host.
  EXPECT_FALSE(SccWalkContinue(nullptr));
}

TEST_F(SccWalkSteps, ReportShowsErrorsButNotSuccessOrCancel)
{
  EXPECT_TRUE(ReportSccError(0));
  EXPECT_FALSE(ReportSccError(2)) << "cancelled in the provider's own dialog";
  EXPECT_TRUE(host.errors.empty()) << "neither success nor a cancel says a word";
  EXPECT_FALSE(ReportSccError(-11));
  // Positive codes are errors as well; just 0 and 2 stay silent, and of these only 0 returns true.
  EXPECT_FALSE(ReportSccError(1));
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_EQ(host.errors[0], "Unexcepted source safe error reported (-11).");
  EXPECT_EQ(host.errors[1], "Unexcepted source safe error reported (1).");
}
