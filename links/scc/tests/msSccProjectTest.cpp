// The provider's binding and the project over it, on fake entry points that record every
// call: what each operation of the interface hands the provider, and what it makes of
// the provider's answers.
#include "links/scc/msSccProject.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the fake provider was asked, one line per call, and what it answers.
struct FakeProvider
{
  // Tests compare whole lines, so both the order of calls and the exact text given to Record are
  // checked. They clear this list to leave out calls made while setting up.
  std::vector<std::string> calls;
  std::map<std::string, int32_t> codes;   // by entry name, default 0
  int32_t status = SccStatusControlled;   // what SccQueryInfo reports
  bool leaveStatus = false;               // SccQueryInfo writes no status word
  // FakeGetProjPath copies these into the caller's buffers without a length check, so they must
  // fit in SccPathLength, terminating zero included.
  std::string chosenProject = "$/picked", chosenLocal = "C:\\picked";
  SccTextOutputFn lastTextOutput = nullptr;
  // Record overwrites this on each call, with null for the entries that take no window, so it
  // describes the latest call only.
  void *lastWindow = nullptr;
  // Starts at a value that is neither 0 nor 1, so a test that reads either of them knows the
  // picker was really called.
  int32_t lastNewProject = -7;
  int32_t addOptionsSeen = -1;
};
// The entry points are plain functions, so they reach the running test's fake through this
// pointer. It must be set before a project is constructed and stay set until that project is
// destroyed, because both ends call the provider.
FakeProvider *GFake = nullptr;
// Only its address matters: FakeInitialize hands it out as the context and FakeUninitialize checks
// that the same one comes back.
int GContext = 0;

int32_t Code(const char *name)
{
  // Looks up with find, since operator[] would add an entry for each name asked about. An entry
  // without a code succeeds.
  auto found = GFake->codes.find(name);
  return found == GFake->codes.end() ? 0 : found->second;
}

// Two names "a" and "b" give "2:a,b", and a count of zero gives "0:" without touching the array.
std::string List(int32_t count, const char **names)
{
  std::string text = std::to_string(count) + ":";
  for (int32_t i = 0; i < count; ++i)
    text += std::string(i ? "," : "") + names[i];
  return text;
}

void Record(const std::string &line, void *window)
{
  GFake->calls.push_back(line);
  GFake->lastWindow = window;
}

int32_t FakeInitialize(void **context, void *window, const char *caller, char *name, int32_t *caps, char *label,
                       int32_t *checkoutLength, int32_t *commentLength)
{
  *context = &GContext;
  // All 32 bytes are filled and no zero is written, so reading the name as a string would run past
  // the buffer unless the project terminates it.
  std::memset(name, 'N', SccProviderNameLength);  // unterminated: the project must end it
  *caps = 0x55;
  std::strcpy(label, "Database:");
  *checkoutLength = 10;
  *commentLength = 20;
  // Records only whether a caller name was given, so the tests do not depend on its wording.
  Record(std::string("Initialize ") + (caller && *caller ? "caller" : "none"), window);
  return Code("SccInitialize");
}
int32_t FakeUninitialize(void *context)
{
  // A wrong context gives a different line, which makes the comparison of the recorded calls fail.
  Record(context == &GContext ? "Uninitialize" : "Uninitialize ?", nullptr);
  return 0;
}
int32_t FakeOpenProject(void *, void *window, char *user, char *project, const char *local, char *aux,
                        const char *comment, SccTextOutputFn output, int32_t flags)
{
  GFake->lastTextOutput = output;
  // The texts are appended as C strings, so none may be null; the project has to turn a missing
  // text into an empty one before calling. The line's order is user, project, local path,
  // auxiliary path, comment, flags.
  Record(std::string("OpenProject ") + user + "|" + project + "|" + local + "|" + aux + "|" + comment + "|" +
             std::to_string(flags),
         window);
  return Code("SccOpenProject");
}
int32_t FakeCloseProject(void *)
{
  Record("CloseProject", nullptr);
  return Code("SccCloseProject");
}
int32_t FakeGetProjPath(void *, void *window, char *user, char *project, char *local, char *aux, int32_t allowChange,
                        int32_t *isNew)
{
  // Keeps the value the project passed in, which says whether a new project may be made. The fake
  // writes nothing back to it.
  GFake->lastNewProject = *isNew;
  Record(std::string("GetProjPath ") + user + "|" + project + "|" + local + "|" + aux + "|" +
             std::to_string(allowChange),
         window);
  int32_t code = Code("SccGetProjPath");
  // Success replaces the project and local path only, so user and auxiliary path keep their
  // presets. Any other code leaves all four buffers as they came.
  if (code == 0)
  {
    std::strcpy(project, GFake->chosenProject.c_str());
    std::strcpy(local, GFake->chosenLocal.c_str());
  }
  return code;
}
int32_t FakeGet(void *, void *window, int32_t count, const char **names, int32_t options, void *data)
{
  // The " data" suffix appears only for a non-null pointer, so an expected line without it also
  // checks that no option data was passed.
  Record("Get " + List(count, names) + " " + std::to_string(options) + (data ? " data" : ""), window);
  return Code("SccGet");
}
int32_t FakeCheckout(void *, void *window, int32_t count, const char **names, const char *comment, int32_t options,
                     void *)
{
  Record("Checkout " + List(count, names) + " [" + comment + "] " + std::to_string(options), window);
  return Code("SccCheckout");
}
int32_t FakeUncheckout(void *, void *window, int32_t count, const char **names, int32_t options, void *)
{
  Record("Uncheckout " + List(count, names) + " " + std::to_string(options), window);
  return Code("SccUncheckout");
}
int32_t FakeCheckin(void *, void *window, int32_t count, const char **names, const char *comment, int32_t options,
                    void *)
{
  Record("Checkin " + List(count, names) + " [" + comment + "] " + std::to_string(options), window);
  return Code("SccCheckin");
}
int32_t FakeAdd(void *, void *window, int32_t count, const char **names, const char *comment, int32_t *options, void *)
{
  int32_t sum = 0;
  // Joining the words with OR gives 0 only when each of them is 0. The loop reads one word per
  // name, so the project must supply an array as long as the list.
  for (int32_t i = 0; i < count; ++i)
    sum |= options[i];
  GFake->addOptionsSeen = sum;
  Record("Add " + List(count, names) + " [" + comment + "]", window);
  return Code("SccAdd");
}
int32_t FakeRemove(void *, void *window, int32_t count, const char **names, const char *comment, int32_t, void *)
{
  Record("Remove " + List(count, names) + " [" + comment + "]", window);
  return Code("SccRemove");
}
int32_t FakeRename(void *, void *window, const char *from, const char *to)
{
  Record(std::string("Rename ") + from + ">" + to, window);
  return Code("SccRename");
}
int32_t FakeDiff(void *, void *window, const char *name, int32_t flags, void *)
{
  Record(std::string("Diff ") + name + " " + std::to_string(flags), window);
  return Code("SccDiff");
}
int32_t FakeHistory(void *, void *window, int32_t count, const char **names, int32_t, void *)
{
  Record("History " + List(count, names), window);
  return Code("SccHistory");
}
int32_t FakeProperties(void *, void *window, const char *name)
{
  Record(std::string("Properties ") + name, window);
  return Code("SccProperties");
}
int32_t FakeQueryInfo(void *, int32_t count, const char **names, int32_t *status)
{
  Record("QueryInfo " + List(count, names), nullptr);
  // When told to leave the words alone, the fake still returns its code, normally 0. The project
  // then sees a successful query whose words hold whatever it stored there before the call.
  if (!GFake->leaveStatus)
    for (int32_t i = 0; i < count; ++i)
      status[i] = GFake->status;
  return Code("SccQueryInfo");
}
int32_t FakeDirQueryInfo(void *, int32_t count, const char **names, int32_t *status)
{
  Record("DirQueryInfo " + List(count, names), nullptr);
  for (int32_t i = 0; i < count; ++i)
    status[i] = GFake->status;
  return Code("SccDirQueryInfo");
}
// Fills the table places of entries the tests do not watch. Some of those take arguments this
// function does not declare, so it is there to be bound, not called.
int32_t FakeNothing() { return 0; }

std::map<std::string, void *> Entries()
{
  std::map<std::string, void *> entries;
  // Each name of the provider's table gets the filler first, so Bind finds them all; the watched
  // entries are replaced afterwards. A misspelled name below would add a useless key and leave the
  // filler in the real place.
  for (const char *name : MsSccProvider::EntryNames)
    entries[name] = reinterpret_cast<void *>(&FakeNothing);
  entries["SccInitialize"] = reinterpret_cast<void *>(&FakeInitialize);
  entries["SccUninitialize"] = reinterpret_cast<void *>(&FakeUninitialize);
  entries["SccOpenProject"] = reinterpret_cast<void *>(&FakeOpenProject);
  entries["SccCloseProject"] = reinterpret_cast<void *>(&FakeCloseProject);
  entries["SccGetProjPath"] = reinterpret_cast<void *>(&FakeGetProjPath);
  entries["SccGet"] = reinterpret_cast<void *>(&FakeGet);
  entries["SccCheckout"] = reinterpret_cast<void *>(&FakeCheckout);
  entries["SccUncheckout"] = reinterpret_cast<void *>(&FakeUncheckout);
  entries["SccCheckin"] = reinterpret_cast<void *>(&FakeCheckin);
  entries["SccAdd"] = reinterpret_cast<void *>(&FakeAdd);
  entries["SccRemove"] = reinterpret_cast<void *>(&FakeRemove);
  entries["SccRename"] = reinterpret_cast<void *>(&FakeRename);
  entries["SccDiff"] = reinterpret_cast<void *>(&FakeDiff);
  entries["SccHistory"] = reinterpret_cast<void *>(&FakeHistory);
  entries["SccProperties"] = reinterpret_cast<void *>(&FakeProperties);
  entries["SccQueryInfo"] = reinterpret_cast<void *>(&FakeQueryInfo);
  entries["SccDirQueryInfo"] = reinterpret_cast<void *>(&FakeDirQueryInfo);
  return entries;
}

// Has the shape Bind expects of a lookup function. The context must point to exactly this map
// type, since the cast checks nothing, and null is the answer for a name that is absent.
void *Lookup(void *context, const char *name)
{
  auto &entries = *static_cast<std::map<std::string, void *> *>(context);
  auto found = entries.find(name);
  return found == entries.end() ? nullptr : found->second;
}

int32_t TextOutput(const char *, uint32_t) { return 0; }
// Two separate objects whose addresses serve as window handles, so a test can tell the parent
// window from the one the callback gives.
int GWindow = 0, GOtherWindow = 0;
void *WindowOfCallback() { return &GOtherWindow; }
void *NoWindow() { return nullptr; }

// Gives each test a freshly bound provider. A project created in a test body is destroyed before
// TearDown runs, so its closing calls still find GFake set and the provider alive.
class ProjectOverFakeProvider : public testing::Test
{
protected:
  void SetUp() override
  {
    GFake = &fake;
    entries = Entries();
    ASSERT_EQ(provider.Bind(&Lookup, &entries), 0);
    ASSERT_TRUE(provider.IsLoaded());
    // The text output is set on the class, not on one provider object, so it would carry over into
    // later tests if TearDown did not reset it.
    MsSccProvider::SetTextOutput(&TextOutput);
  }
  void TearDown() override
  {
    MsSccProvider::SetTextOutput(nullptr);
    GFake = nullptr;
  }
  FakeProvider fake;
  std::map<std::string, void *> entries;
  MsSccProvider provider;
};
} // namespace

TEST(SccProvider, EveryEntryPointMustBePresent)
{
  FakeProvider fake;
  GFake = &fake;
  auto entries = Entries();
  // One name is enough to show the rule: the other thirty are still found, yet Bind must refuse
  // the whole table.
  entries.erase("SccWillCreateSccFile");
  MsSccProvider provider;
  EXPECT_EQ(provider.Bind(&Lookup, &entries), MsSccProvider::EntryMissing);
  EXPECT_FALSE(provider.IsLoaded()) << "a provider without every entry is never called";
  EXPECT_EQ(provider.Load(), MsSccProvider::NoProvider) << "no registry here, and no bound table either";
  entries = Entries();
  EXPECT_EQ(provider.Bind(&Lookup, &entries), 0);
  EXPECT_TRUE(provider.IsLoaded());
  EXPECT_EQ(provider.Load(), 0) << "a usable provider loads at once";
  GFake = nullptr;
}

TEST(SccProvider, OnlyAFullPathIsLoaded)
{
  MsSccProvider provider;
  EXPECT_EQ(provider.Load("scc-stub.dll"), MsSccProvider::LibraryNotLoaded)
      << "a bare name would be searched for in the current folder";
  EXPECT_EQ(provider.Load("..\\scc-stub.dll"), MsSccProvider::LibraryNotLoaded);
  EXPECT_FALSE(provider.IsLoaded());
  // Covers both slash styles, both cases of the drive letter and a network share.
  for (const char *full : {"C:\\scc\\stub.dll", "c:/scc/stub.dll", "\\\\server\\share\\stub.dll"})
    EXPECT_TRUE(IsFullFilePath(full)) << full;
  // "\\scc\\stub.dll" depends on the current drive and "C:stub.dll" on the current folder of drive
  // C, so neither is full. In "1:\\x" the drive is not a letter.
  for (const char *relative : {"stub.dll", "\\scc\\stub.dll", "C:stub.dll", "", "1:\\x"})
    EXPECT_FALSE(IsFullFilePath(relative)) << relative;
}

TEST(SccProvider, EntryNamesAreTheThirtyOneOfTheInterfaceInTableOrder)
{
  EXPECT_STREQ(MsSccProvider::EntryNames[0], "SccGetVersion");
  EXPECT_STREQ(MsSccProvider::EntryNames[30], "SccWillCreateSccFile");
  // Counts distinct names: if one were listed twice, the map would hold fewer than 31 keys.
  std::map<std::string, int> seen;
  for (const char *name : MsSccProvider::EntryNames)
    ++seen[name];
  EXPECT_EQ(seen.size(), 31u);
}

TEST_F(ProjectOverFakeProvider, ConstructionInitialisesAndDestructionClosesThenUninitialises)
{
  {
    // The inner block ends the project's life before the last check, so the calls made by its
    // destructor can be compared.
    MsSccProject project(provider, &GWindow);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Initialize caller"});
    EXPECT_EQ(std::strlen(project.GetProviderName()), size_t(SccProviderNameLength - 1))
        << "the provider's name is terminated inside its buffer";
    EXPECT_FALSE(project.IsOpen());
    // No code is set for SccCloseProject, so the fake would answer 0; the -2 therefore comes from
    // the project itself.
    EXPECT_EQ(project.Close(), -2) << "closing a closed project";
    ASSERT_EQ(project.Open("$/models", "C:\\work", "\\\\srv\\db", "anna"), 0);
    fake.calls.clear();
  }
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"CloseProject", "Uninitialize"}));
}

TEST_F(ProjectOverFakeProvider, OpenPassesTheTextsAndTheTextOutputAndKeepsThemOnSuccess)
{
  MsSccProject project(provider, &GWindow);
  fake.calls.clear();
  ASSERT_EQ(project.Open("$/models", "C:\\work", "\\\\srv\\db", "anna"), 0);
  // The empty place between the last two bars is the comment, and the final 0 is the flags.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"OpenProject anna|$/models|C:\\work|\\\\srv\\db||0"});
  EXPECT_EQ(fake.lastTextOutput, &TextOutput);
  EXPECT_EQ(fake.lastWindow, &GWindow) << "without a window callback the parent window";
  EXPECT_TRUE(project.IsOpen());
  EXPECT_STREQ(project.GetProjectName(), "$/models");
  EXPECT_STREQ(project.GetLocalPath(), "C:\\work");
  EXPECT_STREQ(project.GetAuxPath(), "\\\\srv\\db");
  EXPECT_STREQ(project.GetUserName(), "anna");

  fake.calls.clear();
  // The project is still open from the first part, so this second Open has to close it before it
  // asks the provider, and the failure then leaves it closed.
  fake.codes["SccOpenProject"] = -4;
  EXPECT_EQ(project.Open(nullptr, "C:\\w", nullptr, nullptr), -4) << "the provider's code unchanged";
  EXPECT_EQ(fake.calls.front(), "CloseProject") << "an open project is closed first";
  EXPECT_FALSE(project.IsOpen());
  EXPECT_EQ(fake.calls.back().find("OpenProject "), 0u);
  // The line reads user, then "||C:\\w|||0". Only the middle is searched for, because the test
  // does not fix which user name stands in for a null one.
  EXPECT_NE(fake.calls.back().find("||C:\\w||"), std::string::npos) << "null project and aux path are empty texts";
  EXPECT_STRNE(project.GetUserName(), nullptr);
}

TEST_F(ProjectOverFakeProvider, LongTextsAreCutToTheirBuffers)
{
  MsSccProject project(provider, nullptr);
  std::string longUser(100, 'u'), longPath(1000, 'p');
  // The result is not checked, as only the stored texts matter here: 100 characters of user name
  // become 31 and 1000 of path become 300, leaving room for the terminating zero.
  project.Open(longPath.c_str(), longPath.c_str(), longPath.c_str(), longUser.c_str());
  EXPECT_EQ(std::strlen(project.GetUserName()), size_t(SccUserLength - 1));
  EXPECT_EQ(std::strlen(project.GetProjectName()), size_t(SccPathLength - 1));
  EXPECT_EQ(std::strlen(project.GetLocalPath()), size_t(SccPathLength - 1));
}

TEST_F(ProjectOverFakeProvider, FileOperationsPassCountListCommentAndZeroOptions)
{
  MsSccProject project(provider, &GWindow);
  project.SetWindowCallback(&WindowOfCallback);
  const char *two[] = {"C:\\a.paa", "C:\\b.paa"};
  // Each case holds its call as a function, so it runs inside the loop after the log has been
  // cleared. The folder cases show how options are built: 1 for a folder, and 1 | 2 = 3 when
  // subfolders are included.
  struct Case
  {
    std::function<int32_t()> call;
    const char *expected;
  } cases[] = {
    {[&] { return project.GetFiles(two, 2); }, "Get 2:C:\\a.paa,C:\\b.paa 0"},
    {[&] { return project.GetFile("C:\\m.p3d"); }, "Get 1:C:\\m.p3d 0"},
    {[&] { return project.GetFolder("C:\\dir", false); }, "Get 1:C:\\dir 1"},
    {[&] { return project.GetFolder("C:\\dir", true); }, "Get 1:C:\\dir 3"},
    {[&] { return project.CheckOutFiles(two, 2, "why"); }, "Checkout 2:C:\\a.paa,C:\\b.paa [why] 0"},
    {[&] { return project.CheckOut("C:\\m.p3d", nullptr); }, "Checkout 1:C:\\m.p3d [] 0"},
    {[&] { return project.CheckInFiles(two, 2, "done"); }, "Checkin 2:C:\\a.paa,C:\\b.paa [done] 0"},
    {[&] { return project.CheckIn("C:\\m.p3d", "c"); }, "Checkin 1:C:\\m.p3d [c] 0"},
    {[&] { return project.UndoCheckOutFiles(two, 2); }, "Uncheckout 2:C:\\a.paa,C:\\b.paa 0"},
    {[&] { return project.UndoCheckOut("C:\\m.p3d"); }, "Uncheckout 1:C:\\m.p3d 0"},
    {[&] { return project.AddFiles(two, 2, "new"); }, "Add 2:C:\\a.paa,C:\\b.paa [new]"},
    {[&] { return project.Add("C:\\m.p3d", nullptr); }, "Add 1:C:\\m.p3d []"},
    {[&] { return project.RemoveFiles(two, 2, "old"); }, "Remove 2:C:\\a.paa,C:\\b.paa [old]"},
    {[&] { return project.Remove("C:\\m.p3d", "x"); }, "Remove 1:C:\\m.p3d [x]"},
    {[&] { return project.Diff("C:\\m.p3d"); }, "Diff C:\\m.p3d 0"},
    {[&] { return project.HistoryFiles(two, 2); }, "History 2:C:\\a.paa,C:\\b.paa"},
    {[&] { return project.History("C:\\m.p3d"); }, "History 1:C:\\m.p3d"},
    {[&] { return project.Properties("C:\\m.p3d"); }, "Properties C:\\m.p3d"},
  };
  for (const Case &c : cases)
  {
    fake.calls.clear();
    // Cleared so that a window left by the case before cannot satisfy the check below. The size
    // check on the log likewise shows that one operation makes exactly one provider call.
    fake.lastWindow = nullptr;
    EXPECT_EQ(c.call(), 0) << c.expected;
    ASSERT_EQ(fake.calls.size(), 1u) << c.expected;
    EXPECT_EQ(fake.calls[0], c.expected);
    EXPECT_EQ(fake.lastWindow, &GOtherWindow) << "the window callback's window: " << c.expected;
  }
  EXPECT_EQ(fake.addOptionsSeen, 0) << "one zero option word per added file";

  // Codes come back unchanged; the callback giving no window means the parent window.
  project.SetWindowCallback(&NoWindow);
  // A cancelled check-in has to stay distinguishable from an error, since ReportSccError keeps
  // silent for 2 and shows a message for negative codes.
  fake.codes["SccCheckin"] = 2;
  fake.codes["SccGet"] = -11;
  EXPECT_EQ(project.CheckIn("C:\\m.p3d", "c"), 2);
  EXPECT_EQ(fake.lastWindow, &GWindow);
  EXPECT_EQ(project.GetFile("C:\\m.p3d"), -11);
  // Rename answers a bool instead of the code: -1 becomes false and 0 becomes true.
  fake.codes["SccRename"] = -1;
  EXPECT_FALSE(project.Rename("C:\\a", "C:\\b"));
  fake.codes["SccRename"] = 0;
  EXPECT_TRUE(project.Rename("C:\\a", "C:\\b"));
  EXPECT_EQ(fake.calls.back(), "Rename C:\\a>C:\\b");
}

TEST_F(ProjectOverFakeProvider, StatusBitsAndTheirFailures)
{
  MsSccProject project(provider, nullptr);
  // Checked out means by this user: 0x1 | 0x2 = 0x3 expects false, and adding 0x1000 gives 0x1003,
  // which expects true. In -1 all bits are set, so testing bits without first ruling out -1 would
  // answer yes to all three questions.
  struct Case
  {
    int32_t status;
    int32_t queryCode;
    bool leave;
    bool controlled, checkedOut, deleted;
  } cases[] = {
    {0x1, 0, false, true, false, false},
    {0x1 | 0x2, 0, false, true, false, false},  // checked out by someone else
    {0x1 | 0x2 | 0x1000, 0, false, true, true, false},
    {0x1 | 0x40, 0, false, true, false, true},
    {0, 0, false, false, false, false},
    {-1, 0, false, false, false, false},        // -1: unknown, not controlled
    {0x1041, -3, false, false, false, false},   // a failing query knows nothing
    {0x1041, 0, true, false, false, false},     // the provider left the word
  };
  for (const Case &c : cases)
  {
    // The fake is set up again for each case, since the same project serves them all. The status
    // 0x1041 carries the controlled and deleted bits, so the last two cases would answer true if
    // the failed or unwritten query were overlooked.
    fake.status = c.status;
    fake.codes["SccQueryInfo"] = c.queryCode;
    fake.leaveStatus = c.leave;
    SCOPED_TRACE(testing::Message() << "status " << std::hex << c.status << " code " << std::dec << c.queryCode);
    EXPECT_EQ(project.IsControlled("C:\\f"), c.controlled);
    EXPECT_EQ(project.IsCheckedOut("C:\\f"), c.checkedOut);
    EXPECT_EQ(project.IsDeleted("C:\\f"), c.deleted);
    // The || binds tighter than the ?:, so either a failing code or an unwritten word makes the
    // expected status -1.
    EXPECT_EQ(project.GetStatus("C:\\f"), c.queryCode || c.leave ? -1 : c.status);
  }
  fake.codes["SccQueryInfo"] = 0;
  fake.leaveStatus = false;
  // Both words start at 7, a value the fake does not report here, so reading 0x41 shows that each
  // one was written.
  int32_t words[2] = {7, 7};
  const char *two[] = {"a", "b"};
  fake.status = 0x41;
  EXPECT_EQ(project.QueryInfoFiles(two, 2, words), 0);
  EXPECT_EQ(words[0], 0x41);
  EXPECT_EQ(words[1], 0x41);
  fake.status = 0x1;
  EXPECT_TRUE(project.IsFolderControlled("C:\\dir"));
  // Folders are asked about through SccDirQueryInfo, which has its own code; SccQueryInfo still
  // succeeds at this point, so the false comes from the folder query.
  fake.codes["SccDirQueryInfo"] = -1;
  EXPECT_FALSE(project.IsFolderControlled("C:\\dir"));
}

TEST_F(ProjectOverFakeProvider, SelectingUsesThePickerThenOpensTheChoice)
{
  MsSccProject project(provider, &GWindow);
  fake.calls.clear();
  EXPECT_EQ(project.SelectProjectEx("$/start", "C:\\start", "db", "anna"), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0], "GetProjPath anna|$/start|C:\\start|db|1");
  EXPECT_EQ(fake.lastNewProject, 0) << "SelectProjectEx allows no new project";
  // The project and local path are the picker's choice, while "anna" and "db" are the presets,
  // which the fake picker left in their buffers.
  EXPECT_EQ(fake.calls[1], "OpenProject anna|$/picked|C:\\picked|db||0");
  EXPECT_TRUE(project.IsOpen());

  fake.calls.clear();
  EXPECT_EQ(project.SelectProjectDefault(), 0);
  // The selection before left a project open, so it is closed before the picker appears.
  EXPECT_EQ(fake.calls[0], "CloseProject");
  EXPECT_EQ(fake.calls[1].find("GetProjPath "), 0u);
  // With project, local path and auxiliary path empty, the line ends in "||||1" after the user
  // name. The search matches the end of it and leaves the user open.
  EXPECT_NE(fake.calls[1].find("|||1"), std::string::npos) << "no presets: " << fake.calls[1];
  EXPECT_EQ(fake.lastNewProject, 0);

  // The picker cancelled: its code, nothing opened.
  fake.calls.clear();
  fake.codes["SccGetProjPath"] = 2;
  EXPECT_EQ(project.SelectProjectEx("$/x", nullptr, nullptr, "anna"), 2);
  // The project opened by SelectProjectDefault is gone as well: cancelling the picker does not
  // bring the earlier project back.
  EXPECT_FALSE(project.IsOpen());
  EXPECT_EQ(fake.calls.back().find("GetProjPath "), 0u);

  // The chosen project does not open: that is no success.
  fake.codes["SccGetProjPath"] = 0;
  // Codes stay set between steps, so the picker is put back to success first; the -9 can then come
  // only from opening the choice.
  fake.codes["SccOpenProject"] = -9;
  EXPECT_EQ(project.SelectProjectEx("$/x", nullptr, nullptr, "anna"), -9);
  EXPECT_FALSE(project.IsOpen());
}

TEST_F(ProjectOverFakeProvider, SelectProjectAnswersTrueWhenTheSelectionFailed)
{
  // Its sense is inverted against the other selections, and callers rely on it.
  MsSccProject project(provider, nullptr);
  EXPECT_FALSE(project.SelectProject("$/a", "C:\\a", "db", "anna")) << "a chosen and opened project: false";
  EXPECT_EQ(fake.lastNewProject, 1) << "new projects allowed";
  EXPECT_TRUE(project.IsOpen());
  // The project is open again here, so the two failing selections also show that it does not stay
  // open after them.
  fake.codes["SccGetProjPath"] = 2;
  EXPECT_TRUE(project.SelectProject("$/a", "C:\\a", "db", "anna")) << "cancelled: true";
  fake.codes["SccGetProjPath"] = -1;
  EXPECT_TRUE(project.SelectProject("$/a", "C:\\a", "db", "anna")) << "failed: true";
  EXPECT_FALSE(project.IsOpen());
}

TEST_F(ProjectOverFakeProvider, CloneOpensTheSameProjectOrIsNull)
{
  MsSccProject project(provider, &GWindow);
  project.SetWindowCallback(&WindowOfCallback);
  // A closed project has nothing to reopen, so its copy is closed but not null. The caller owns
  // what Clone returns and must delete it.
  SccFunctions *closedCopy = project.Clone();
  ASSERT_NE(closedCopy, nullptr);
  EXPECT_FALSE(closedCopy->IsOpen());
  delete closedCopy;

  ASSERT_EQ(project.Open("$/m", "C:\\m", "db", "anna"), 0);
  fake.calls.clear();
  SccFunctions *copy = project.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsOpen());
  // The copy initialises the provider for itself before it opens, and it passes the four texts the
  // original was opened with.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize caller", "OpenProject anna|$/m|C:\\m|db||0"}));
  // Clone returns the general interface, so the window and callback are reached through a checked
  // cast; null here would mean a different kind of project.
  auto *copyBase = dynamic_cast<MsSccProjectBase *>(copy);
  ASSERT_NE(copyBase, nullptr);
  EXPECT_EQ(copyBase->GetParentWindow(), &GOtherWindow) << "the callback's window becomes the copy's parent";
  EXPECT_EQ(copyBase->GetWindowCallback(), &WindowOfCallback);
  delete copy;

  // Only opening fails, so the copy is still constructed and initialised. A caller of Clone must
  // therefore expect null even when the original is open.
  fake.codes["SccOpenProject"] = -1;
  EXPECT_EQ(project.Clone(), nullptr) << "a copy that cannot open the project is deleted";
}

TEST(SccFunctionsDefaults, TheBaseReportsNothingControlledAndDoesNothing)
{
  // The base class can be created directly and needs no provider; its operations answer without
  // one.
  SccFunctions none;
  const char *one[] = {"C:\\f"};
  int32_t status[1] = {5};
  EXPECT_EQ(none.Open("p", "l", "a", "u"), 0);
  EXPECT_EQ(none.Close(), 0);
  EXPECT_FALSE(none.IsOpen());
  // False is the success answer of SelectProject, so it agrees with the 0 that the other
  // operations return.
  EXPECT_FALSE(none.SelectProject("p", "l", "a", "u"));
  EXPECT_EQ(none.SelectProjectDefault(), 0);
  EXPECT_EQ(none.GetFile("C:\\f"), 0);
  EXPECT_EQ(none.CheckOut("C:\\f", nullptr), 0);
  EXPECT_EQ(none.CheckInFiles(one, 1, "c"), 0);
  EXPECT_EQ(none.AddFiles(one, 1, "c"), 0);
  EXPECT_EQ(none.History("C:\\f"), 0);
  EXPECT_EQ(none.QueryInfoFiles(one, 1, status), -1);
  // Operations report success but the status is unknown, so a caller that asks first sees no file
  // as controlled, checked out or deleted.
  EXPECT_EQ(none.GetStatus("C:\\f"), -1);
  EXPECT_FALSE(none.IsControlled("C:\\f"));
  EXPECT_FALSE(none.IsCheckedOut("C:\\f"));
  EXPECT_FALSE(none.IsDeleted("C:\\f"));
  // The texts are null and not empty, which is why FormatSccOption replaces a null part with an
  // empty one before joining.
  EXPECT_EQ(none.GetUserName(), nullptr);
  EXPECT_EQ(none.GetLocalPath(), nullptr);
  EXPECT_EQ(none.Clone(), nullptr);
  // The folder answer is true although the file answers are false, so one cannot be derived from
  // the other on the base class.
  EXPECT_TRUE(none.IsFolderControlled("C:\\d"));
  EXPECT_FALSE(none.Rename("a", "b"));
}
