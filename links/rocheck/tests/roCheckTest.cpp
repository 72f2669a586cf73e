// The read-only guard's decisions on a fake file system: when it shows its warning, the
// result for every way the warning can end and every state the file can be left in, and
// which of its buttons can be used.
#include "links/rocheck/roCheck.hpp"
#include "links/scc/sccFunctions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The defaults describe an existing read-only file, the one state that brings up the warning, so a
// test needs no setup for it.
struct FileState
{
  bool exists = true;
  bool writable = false;
  uint64_t time = 100;
};

// Holds one state for whatever path is asked. A missing file is never writable and has write time
// 0, which differs from the usual 100 and so counts as a change under flag 8.
class FakeFiles final : public IFileFacts
{
public:
  bool Exists(const char *) override { return state.exists; }
  bool CanWrite(const char *) override { return state.exists && state.writable; }
  uint64_t WriteTime(const char *) override { return state.exists ? state.time : 0; }
  FileState state;
};

// A guard whose warning "ends" as the case says, leaving the file in the case's state.
class ScriptedGuard final : public ROCheckCore
{
public:
  // Puts the fake in place of the system's file facts, which ROCheckCore uses by default.
  explicit ScriptedGuard(FakeFiles &files) : _fakes(files) { _files = &files; }
  RoDialogEnd end = RoDialogEnd::Closed;
  FileState after;
  int shown = 0;
  SccFunctions *projectSeen = nullptr;
  // Starts at -1, which no test passes, so a warning that never ran cannot look like one with
  // flags 0.
  int32_t flagsSeen = -1;

protected:
  // Plays the user. It notes what the guard handed over, then swaps the file's state, so that
  // Check's second look at the file finds the case's outcome. The project is read here because the
  // slot is filled only while this runs.
  RoDialogEnd RunDialog(const char *, int32_t flags) override
  {
    ++shown;
    flagsSeen = flags;
    projectSeen = RoCheckThreadProject();
    _fakes.state = after;
    return end;
  }

private:
  FakeFiles &_fakes;
};

// A project whose answers are set by the test. Calls are gathered in one string, so a single
// comparison checks which steps ran, in what order and on which path.
class StatusProject final : public SccFunctions
{
public:
  bool IsOpen() override { return open; }
  bool IsControlled(const char *) override { return controlled; }
  int32_t GetFile(const char *path) override
  {
    calls += std::string("get ") + path + ";";
    return getCode;
  }
  int32_t CheckOut(const char *path, const char *comment) override
  {
    // A comment that is not null would leave the word in the string.
    calls += std::string("checkout ") + path + (comment ? " comment" : "") + ";";
    return checkOutCode;
  }
  bool open = true, controlled = true;
  int32_t getCode = 0, checkOutCode = 0;
  std::string calls;
};
} // namespace

TEST(ReadOnlyGuard, AMissingOrWritableFileNeedsNoWarning)
{
  FakeFiles files;
  ScriptedGuard guard(files);
  files.state = {false, false, 0};
  EXPECT_EQ(guard.Check("C:\\m.p3d", 0), RoCheckGoOn);
  // Flags 15 set all four bits, so no flag brings up the warning for a writable file.
  files.state = {true, true, 5};
  EXPECT_EQ(guard.Check("C:\\m.p3d", 15), RoCheckGoOn);
  EXPECT_EQ(guard.Check(nullptr, 0), RoCheckGoOn);
  EXPECT_EQ(guard.shown, 0);
}

TEST(ReadOnlyGuard, ResultsByFlagsEndAndTheFileBeforeAndAfter)
{
  const FileState readOnly{true, false, 100};
  const FileState readOnlyNewer{true, false, 200};
  const FileState writable{true, true, 100};
  const FileState writableNewer{true, true, 200};
  const FileState gone{false, false, 0};
  // Each case starts from a read-only file with time 100; "after" is what the warning leaves
  // behind. With flag 8 and writableNewer, 100 against 200 is a change and the file is writable,
  // giving RoCheckChangedWritable; the same end without flag 8 gives RoCheckGoOn.
  struct Case
  {
    const char *what;
    int32_t flags;
    RoDialogEnd end;
    FileState after;
    int32_t result;
  } cases[] = {
    {"Ok, still read-only", 0, RoDialogEnd::Closed, readOnly, RoCheckStillReadOnly},
    {"Ok with flag 8, still read-only though newer", 8, RoDialogEnd::Closed, readOnlyNewer, RoCheckStillReadOnly},
    {"checked out, unchanged", 0, RoDialogEnd::Closed, writable, RoCheckGoOn},
    {"checked out a newer file without flag 8", 0, RoDialogEnd::Closed, writableNewer, RoCheckGoOn},
    {"checked out a newer file with flag 8", 8, RoDialogEnd::Closed, writableNewer, RoCheckChangedWritable},
    {"checked out unchanged with flag 8", 8, RoDialogEnd::Closed, writable, RoCheckGoOn},
    {"the file went away", 0, RoDialogEnd::Closed, gone, RoCheckGoOn},
    {"the file went away, flag 8 (time 0 differs)", 8, RoDialogEnd::Closed, gone, RoCheckChangedWritable},
    {"Save As", 0, RoDialogEnd::Accepted, readOnly, RoCheckSaveAs},
    {"Save As with flag 8 and a change", 8, RoDialogEnd::Accepted, readOnlyNewer, RoCheckSaveAs},
    {"Get Latest, unchanged", 4, RoDialogEnd::Accepted, readOnly, RoCheckGetLatestSame},
    {"Get Latest, changed without flag 8", 4, RoDialogEnd::Accepted, readOnlyNewer, RoCheckGetLatestSame},
    {"Get Latest, changed with flag 8", 12, RoDialogEnd::Accepted, readOnlyNewer, RoCheckGetLatestChanged},
    {"the warning could not be made", 12, RoDialogEnd::Failed, writableNewer, RoCheckStillReadOnly},
  };
  for (const Case &c : cases)
  {
    // New objects for each case, since RunDialog overwrites the file's state and counts in
    // "shown".
    FakeFiles files;
    ScriptedGuard guard(files);
    files.state = readOnly;
    guard.end = c.end;
    guard.after = c.after;
    EXPECT_EQ(guard.Check("C:\\m.p3d", c.flags), c.result) << c.what;
    // Once also for the warning that failed: the guard does not try again.
    EXPECT_EQ(guard.shown, 1) << c.what;
    EXPECT_EQ(guard.flagsSeen, c.flags) << c.what;
  }
}

TEST(ReadOnlyGuard, TheProjectIsTheThreadsOnlyWhileTheWarningRuns)
{
  FakeFiles files;
  ScriptedGuard guard(files);
  StatusProject project;
  guard._project = &project;
  // Leaves the file as it was; only the project matters here, so the result of Check is not looked
  // at.
  guard.after = files.state;
  EXPECT_EQ(RoCheckThreadProject(), nullptr);
  guard.Check("C:\\m.p3d", 0);
  EXPECT_EQ(guard.projectSeen, &project);
  EXPECT_EQ(RoCheckThreadProject(), nullptr) << "the slot is cleared afterwards";
}

TEST(ReadOnlyGuard, ButtonsFollowTheFlagsAndSourceControl)
{
  StatusProject project;
  // Where "project" is false a null pointer is passed, so the row's "open" and "controlled" play
  // no part. Flags 5 join 4 and 1: the button is renamed to "Get Latest" and disabled all the
  // same.
  struct Case
  {
    int32_t flags;
    bool project, open, controlled;
    RoCheckButtons buttons;  // saveAs, isGetLatest, explore, checkOut
  } cases[] = {
    {0, true, true, true, {true, false, true, true}},
    {0, false, false, false, {true, false, true, false}},
    {1, true, true, true, {false, false, true, true}},  // only Ok, explore or check out
    {2, true, true, false, {true, false, false, false}},
    {4, true, true, true, {true, true, true, true}},
    {4, false, false, false, {false, true, true, false}},  // Get Latest needs source control
    {4, true, false, true, {false, true, true, false}},   // a closed project
    {4, true, true, false, {false, true, true, false}},   // a file it does not control
    {5, true, true, true, {false, true, true, true}},
  };
  for (const Case &c : cases)
  {
    project.open = c.open;
    project.controlled = c.controlled;
    RoCheckButtons b = RoCheckButtonsFor(c.flags, c.project ? &project : nullptr, "C:\\m.p3d");
    // The rows have no names, so the trace tells which one failed.
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " project " << c.project << c.open << c.controlled);
    EXPECT_EQ(b.saveAs, c.buttons.saveAs);
    EXPECT_EQ(b.saveAsIsGetLatest, c.buttons.saveAsIsGetLatest);
    EXPECT_EQ(b.explore, c.buttons.explore);
    EXPECT_EQ(b.checkOut, c.buttons.checkOut);
  }
}

TEST(ReadOnlyGuard, CheckOutGetsTheLatestVersionFirstAndStopsAtAFailure)
{
  StatusProject project;
  EXPECT_EQ(RoCheckOutFile(&project, "C:\\m.p3d"), 0);
  EXPECT_EQ(project.calls, "get C:\\m.p3d;checkout C:\\m.p3d;") << "no comment is given";
  // Emptied so that the next comparison sees the calls of the next attempt only.
  project.calls.clear();
  // A failure of the first step comes back as it is, and the string shows that no check-out
  // followed.
  project.getCode = -11;
  EXPECT_EQ(RoCheckOutFile(&project, "C:\\m.p3d"), -11);
  EXPECT_EQ(project.calls, "get C:\\m.p3d;");
  project.getCode = 0;
  // Now the first step succeeds and the second one's code is returned.
  project.checkOutCode = -13;
  EXPECT_EQ(RoCheckOutFile(&project, "C:\\m.p3d"), -13);
  EXPECT_EQ(RoCheckOutFile(nullptr, "C:\\m.p3d"), -1);
}
