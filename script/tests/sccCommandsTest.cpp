// The scripts' source-control commands over a journalling project, a fake provider and
// fake prompts: the gate (mask, prompt level, operation rank, Cancel), the console line
// and the refusal lines, the pending comment, login shapes, browse, and the read-only
// tests with the save dialog.
#include "script/Services/scriptScc.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameState.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{
// Script texts run through a GameState, and each test compares the result and error code with what
// the fakes recorded. GScriptScc() keeps the bound project, mask, level and cancelled state
// between commands and outlives a test, so the fixture resets it on both sides. A test binds a
// project with HandOver, logs in, or lets the first command get one from the provider. Fakes must
// be loaded with codes and answers before the command that uses them. The journal is reached
// through this pointer because projects made by the provider or by Clone must write to the same
// vector as the fixture's own.
std::vector<std::string> *GJournal;

// A project that writes every call into the test's journal and answers code.
class JournalProject : public SccFunctions
{
public:
  // Read at the moment of each call, so a test can change it between two commands on the project
  // it handed over. Zero is success; the tests use -11 for a failure.
  int32_t code = 0;
  int32_t selectCode = 0;
  int32_t openCode = 0;
  std::string local = "C:\\work";

  void Note(const std::string &line) { GJournal->push_back(line); }
  // Joins the names with commas and no spaces, so "e" and "f" become "e,f". A count of zero gives
  // an empty text.
  static std::string List(const char *const *files, int32_t count)
  {
    std::string out;
    for (int32_t i = 0; i < count; ++i)
      out += (i ? "," : "") + std::string(files[i]);
    return out;
  }
  int32_t Open(const char *p, const char *l, const char *a, const char *u) override
  {
    Note("Open " + std::string(p) + "|" + l + "|" + a + "|" + u);
    return openCode;
  }
  // The two unnamed parameters are not recorded, so no test here depends on what is passed for
  // them.
  int32_t SelectProjectEx(const char *p, const char *, const char *, const char *u) override
  {
    Note("Select " + std::string(p) + "|" + u);
    return selectCode;
  }
  int32_t CheckOut(const char *f, const char *c) override { Note("CheckOut " + std::string(f) + "|" + c); return code; }
  int32_t CheckOutFiles(const char *const *f, int32_t n, const char *c) override
  {
    Note("CheckOutFiles " + List(f, n) + "|" + c);
    return code;
  }
  int32_t CheckIn(const char *f, const char *c) override { Note("CheckIn " + std::string(f) + "|" + c); return code; }
  int32_t RemoveFiles(const char *const *f, int32_t n, const char *c) override
  {
    Note("RemoveFiles " + List(f, n) + "|" + c);
    return code;
  }
  int32_t Add(const char *f, const char *c) override { Note("Add " + std::string(f) + "|" + c); return code; }
  int32_t GetFolder(const char *f, bool r) override
  {
    Note("GetFolder " + std::string(f) + (r ? " recursive" : ""));
    return code;
  }
  int32_t GetFile(const char *f) override { Note("GetFile " + std::string(f)); return code; }
  int32_t UndoCheckOut(const char *f) override { Note("UndoCheckOut " + std::string(f)); return code; }
  int32_t History(const char *f) override { Note("History " + std::string(f)); return code; }
  // Turns the code into the bool this call answers: 0 gives true, -11 gives false.
  bool Rename(const char *o, const char *n) override { Note("Rename " + std::string(o) + "|" + n); return code == 0; }
  // Ignores the code and answers true, so a "false" from SSIsControled in these tests cannot have
  // come from this fake.
  bool IsControlled(const char *f) override { Note("IsControlled " + std::string(f)); return true; }
  // Leaves no line in the journal, so expected journals do not mention it. The pointer lives only
  // as long as the project and its unchanged text.
  const char *GetLocalPath() override { return local.c_str(); }
  // The caller gets a raw pointer that this object does not keep. The copy starts with default
  // codes, and its different folder lets a test tell whether an answer came from the copy or from
  // the original.
  SccFunctions *Clone() override
  {
    Note("Clone");
    auto *copy = new JournalProject;
    copy->local = "C:\\picked";
    return copy;
  }
};

class FakeProvider : public IScriptSccProvider
{
public:
  bool loads = true;
  int32_t selectCode = 0;
  int32_t openCode = 0;
  // Counts the projects created, which lets a test prove that a malformed login was turned away
  // before any project existed.
  int32_t made = 0;
  bool Load() override { return loads; }
  std::unique_ptr<SccFunctions> CreateProject() override
  {
    ++made;
    auto project = std::make_unique<JournalProject>();
    // The codes are copied at creation, so a test must set them on the provider before the command
    // that makes the project; a later change does not reach it.
    project->selectCode = selectCode;
    project->openCode = openCode;
    return project;
  }
  std::string UserName() override { return "tester"; }
};

// Answers from queues in place of dialogs and records what was asked. An exhausted queue falls
// back to a default: Yes for a confirmation, 0 for the read-only guard, and a cancelled dialog for
// a save name.
class FakePrompts : public IScriptSccPrompts
{
public:
  bool settingsOk = true;
  uint32_t setMask = 0;  // 0: keep the mask
  int32_t setLevel = -1; // -1: keep the level
  int32_t settingsShown = 0;
  std::deque<Answer> answers; // Yes when empty
  std::vector<std::string> questions;
  std::string console;
  std::deque<int32_t> guard;
  std::vector<std::string> guarded;
  std::deque<std::string> saveNames;

  bool ShowSettings(uint32_t &mask, int32_t &level) override
  {
    // Counted before the outcome is decided, so a cancelled dialog counts as well. Mask and level
    // are left untouched in that case.
    ++settingsShown;
    if (settingsOk && setMask)
      mask = setMask;
    if (settingsOk && setLevel >= 0)
      level = setLevel;
    return settingsOk;
  }
  Answer Confirm(const std::string &owner, const std::string &text, const std::string &caption) override
  {
    // An empty owner leaves a leading colon, as in ":CheckIn:CheckIn "a.p3d"".
    questions.push_back(owner + ":" + caption + ":" + text);
    if (answers.empty())
      return Answer::Yes;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void PutConsoleLine(const std::string &line) override { console += line; }
  int32_t CheckReadOnly(const std::string &path, SccFunctions *project, const std::string &owner, int32_t flags) override
  {
    // Records only whether a project was passed, which is enough to show if the guard could offer
    // a check-out.
    guarded.push_back(path + "|" + (project ? "project" : "none") + "|" + owner + "|" + std::to_string(flags));
    int32_t answer = guard.empty() ? 0 : guard.front();
    if (!guard.empty())
      guard.pop_front();
    return answer;
  }
  bool AskSaveName(const std::string &, std::string &name) override
  {
    if (saveNames.empty())
      return false;
    name = saveNames.front();
    saveNames.pop_front();
    return true;
  }
};

class SccCommands : public ::testing::Test
{
protected:
  std::vector<std::string> journal;
  FakeProvider provider;
  FakePrompts prompts;
  JournalProject editorProject;
  RecordingAppFrame reports;
  GameState state;
  GameVarSpace scope;

  // The journal pointer is set first because a project call writes through it without a check.
  // Reset comes last, so the run begins with the fakes already in place.
  SccCommands()
  {
    GJournal = &journal;
    RegisterSccCommands(state);
    state.BeginContext(&scope);
    GScriptScc().SetPrompts(&prompts);
    GScriptScc().SetProvider(&provider);
    GScriptScc().Reset();
  }
  // The context ends while scope is still alive, since members are destroyed after this body.
  // Reset then drops the pointer to editorProject before that member goes, and the default prompts
  // and provider return for later users of the shared object.
  ~SccCommands() override
  {
    state.EndContext();
    GScriptScc().Reset();
    GScriptScc().SetPrompts(&DefaultScriptSccPrompts());
    GScriptScc().SetProvider(&DefaultScriptSccProvider());
  }
  // "<result text>|<error code>"
  std::string Run(const std::string &text)
  {
    // Clears the error an earlier command may have left, so the code after the bar belongs to this
    // text alone. Text results keep their quotes: an empty one reads as two quotes, then "|0".
    state.SetError(EvalOK);
    GameValue result = state.EvaluateMultiple(text.c_str());
    return std::string(result.GetText().Data()) + "|" + std::to_string(state.GetLastError());
  }
};

TEST_F(SccCommands, StartSettingsAskForCheckInButNotForCheckOut)
{
  GScriptScc().HandOver(&editorProject);
  EXPECT_EQ(Run("SSCheckIn \"a.p3d\""), "true|0");
  EXPECT_EQ(Run("SSCheckOut \"b.p3d\""), "true|0");
  EXPECT_EQ(prompts.settingsShown, 1) << "the settings dialog once per run";
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0], ":CheckIn:CheckIn \"a.p3d\"");
  EXPECT_EQ(journal, (std::vector<std::string>{"CheckIn a.p3d|", "CheckOut b.p3d|"}));
}

// Each row fixes a mask and a level. The rows show check-out needing 0x01, the check-in, add,
// remove and rename group 0x02, getting files 0x04 and undo 0x08. A recursive get needs both 0x10
// and 0x04: 0x10 alone is refused, 0x14 runs. The level is a threshold, as getting a folder asks
// at 3 but not at 2. A masked-out command does not ask even at level 3.
TEST_F(SccCommands, TheGateFollowsMaskLevelAndRank)
{
  struct Case
  {
    const char *command;
    uint32_t mask;
    int32_t level;
    bool asks, runs;
  } cases[] = {
      {"SSCheckOut \"f\"", 0x1F, 2, true, true},
      {"SSCheckOut \"f\"", 0x1E, 3, false, false},
      {"SSCheckIn \"f\"", 0x1F, 0, false, true},
      {"SSCheckIn \"f\"", 0x1D, 3, false, false},
      {"SSAdd \"f\"", 0x02, 1, true, true},
      {"SSRemove [\"f\",\"g\"]", 0x02, 0, false, true},
      {"SSRemove [\"f\",\"g\"]", 0x1D, 0, false, false},
      {"SSGetLatestVersion \"f\"", 0x04, 2, false, true},
      {"SSGetLatestVersionDir \"d\"", 0x1F, 2, false, true},
      {"SSGetLatestVersionDir \"d\"", 0x1F, 3, true, true},
      {"SSGetLatestVersionDirRecursive \"d\"", 0x0F, 0, false, false},
      {"SSGetLatestVersionDirRecursive \"d\"", 0x10, 0, false, false},
      {"SSGetLatestVersionDirRecursive \"d\"", 0x14, 0, false, true},
      {"SSUndoCheckOut \"f\"", 0x08, 3, true, true},
      {"SSUndoCheckOut \"f\"", 0x17, 0, false, false},
      {"\"a\" SSRename \"b\"", 0x02, 1, true, true},
      {"\"a\" SSRename \"b\"", 0x01, 0, false, false},
  };
  for (const Case &c : cases)
  {
    // The settings are shown once per run, so without a new run the mask and level of this row
    // would never be read.
    GScriptScc().Reset();
    GScriptScc().HandOver(&editorProject);
    prompts.setMask = c.mask;
    prompts.setLevel = c.level;
    prompts.questions.clear();
    prompts.console.clear();
    journal.clear();
    EXPECT_EQ(Run(c.command), "true|0") << c.command << " answers true whether it runs or not";
    EXPECT_EQ(prompts.questions.size(), c.asks ? 1u : 0u) << c.command << " mask " << c.mask << " level " << c.level;
    // The result is the same for a refusal, so the journal is what proves whether the command
    // reached the project.
    EXPECT_EQ(journal.size(), c.runs ? 1u : 0u) << c.command;
    EXPECT_EQ(prompts.console.find("(refused)"), std::string::npos) << c.command << ": a refusal is quiet on the console";
  }
}

// The first command shows the settings and is stopped by No. The second does not need them until
// Cancel brings them back, which makes the count 2, and the check-in then goes through.
TEST_F(SccCommands, NoInAConfirmationRefusesAndCancelShowsTheSettingsAgain)
{
  GScriptScc().HandOver(&editorProject);
  prompts.answers = {IScriptSccPrompts::Answer::No};
  EXPECT_EQ(Run("SSCheckIn \"a\""), "true|0");
  EXPECT_TRUE(journal.empty());
  prompts.answers = {IScriptSccPrompts::Answer::Cancel, IScriptSccPrompts::Answer::Yes};
  EXPECT_EQ(Run("SSCheckIn \"a\""), "true|0");
  EXPECT_EQ(prompts.settingsShown, 2);
  EXPECT_EQ(journal, std::vector<std::string>{"CheckIn a|"});
}

TEST_F(SccCommands, CancelInTheSettingsDisablesEveryCommandForTheRun)
{
  GScriptScc().HandOver(&editorProject);
  prompts.settingsOk = false;
  EXPECT_EQ(Run("SSCheckOut \"a.p3d\""), "true|0");
  EXPECT_EQ(Run("SSIsCanceled"), "true|0");
  EXPECT_EQ(Run("SSIsActive"), "true|0") << "the no-source-control object counts as bound";
  EXPECT_EQ(Run("SSCheckIn [\"a\",\"b\"]"), "true|0");
  EXPECT_EQ(Run("SSUndoCheckOut \"a\""), "true|0");
  // The fake project would answer true, so this false comes from the object bound in its place.
  EXPECT_EQ(Run("SSIsControled \"a\""), "false|0");
  EXPECT_EQ(Run("SSGetProjectFolder"), "\"\"|0");
  EXPECT_EQ(Run("SSBrowse \"x\""), "\"\"|0");
  EXPECT_EQ(prompts.settingsShown, 1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Run("SSHistory \"a\""), "false|0") << "no history without source control";
  EXPECT_EQ(prompts.console, "") << "refused operations do nothing, also on the console";
  int32_t logged = 0;
  for (const RecordingAppFrame::Report &r : reports.Reports())
    logged += r.text.find("(refused)") != std::string::npos;
  // The three match the check-out, the check-in and the undo above; the queries, the browse and
  // the history add no such line.
  EXPECT_EQ(logged, 3) << "each refusal is in the log";

  // The next run starts again.
  GScriptScc().HandOver(&editorProject);
  // settingsOk is still false here, so this answer also shows that the query does not open the
  // settings dialog itself.
  EXPECT_EQ(Run("SSIsCanceled"), "false|0");
}

TEST_F(SccCommands, ConsoleLineWhenOutputToConsoleIsOn)
{
  GScriptScc().HandOver(&editorProject);
  // The low part, 0x1F, permits the operations as in the gate's table; the added 0x10000 turns the
  // console output on.
  prompts.setMask = 0x1001F;
  EXPECT_EQ(Run("SSCheckOut \"a.p3d\""), "true|0");
  EXPECT_EQ(prompts.console, "(SourceSafe) CheckOut \"a.p3d\"\r\n");
}

TEST_F(SccCommands, ACommentGoesToTheNextCommentedOperationOnly)
{
  GScriptScc().HandOver(&editorProject);
  prompts.setLevel = 0;
  EXPECT_EQ(Run("SSComment \"c\""), "true|0");
  // The comment was set in an earlier evaluation, so it has to survive between runs of script
  // text. The first check-in uses it up and the second gets an empty one.
  EXPECT_EQ(Run("SSCheckIn \"a\"; SSCheckIn \"b\""), "true|0");
  EXPECT_EQ(Run("SSComment \"d\"; SSGetLatestVersion \"x\"; SSCheckOut [\"e\",\"f\"]"), "true|0");
  EXPECT_EQ(journal, (std::vector<std::string>{"CheckIn a|c", "CheckIn b|", "GetFile x", "CheckOutFiles e,f|d"}))
      << "GetLatestVersion takes no comment, so the next check-out has it";
}

TEST_F(SccCommands, ProviderCodesAreAnswered)
{
  GScriptScc().HandOver(&editorProject);
  prompts.setLevel = 0;
  editorProject.code = -11;
  EXPECT_EQ(Run("SSCheckOut \"a\""), "false|0");
  EXPECT_EQ(Run("\"a\" SSRename \"b\""), "false|0");
  EXPECT_EQ(Run("SSHistory \"a\""), "false|0");
  editorProject.code = 0;
  EXPECT_EQ(Run("SSHistory \"a\""), "true|0") << "0 is success";
  EXPECT_EQ(Run("SSIsControled \"a\""), "true|0");
  EXPECT_EQ(Run("SSGetProjectFolder"), "\"C:\\work\"|0");
}

// Covers arrays of the wrong shape, the three-element form where the provider supplies the user,
// and the four-element form that names one. It then separates two failures: a refused Open leaves
// nothing bound, while a provider that does not load marks the run as cancelled.
TEST_F(SccCommands, LoginShapes)
{
  for (const char *malformed : {"SSLogin [\"db\", \"proj\"]", "SSLogin [\"db\", 1, \"C:\\w\"]"})
  {
    Run(malformed);
    EXPECT_EQ(state.GetLastError(), EvalType) << malformed;
  }
  EXPECT_EQ(provider.made, 0);
  EXPECT_EQ(Run("SSLogin [\"\\\\srv\\db\", \"$/proj\", \"C:\\w\"]"), "true|0");
  // The project name arrives in quotes, and the order changes from database, project, folder to
  // project, folder, database, user.
  EXPECT_EQ(journal, std::vector<std::string>{"Open \"$/proj\"|C:\\w|\\\\srv\\db|tester"});
  EXPECT_EQ(GScriptScc().Level(), 0);
  EXPECT_EQ(Run("SSCheckIn \"a\""), "true|0");
  EXPECT_EQ(prompts.settingsShown, 0) << "a login stands for the settings";
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(Run("SSLogin [\"db\", \"p\", \"l\", \"u\"]"), "false|0") << "already bound";

  GScriptScc().Reset();
  provider.openCode = -1;
  journal.clear();
  EXPECT_EQ(Run("SSLogin [\"db\", \"\", \"l\", \"me\"]"), "false|0");
  // An empty project name stays empty and gets no quotes, and the given "me" replaces the
  // provider's "tester".
  EXPECT_EQ(journal, std::vector<std::string>{"Open |l|db|me"});
  EXPECT_FALSE(GScriptScc().IsActive()) << "a failed login binds nothing";

  GScriptScc().Reset();
  provider.loads = false;
  EXPECT_EQ(Run("SSLogin [\"db\", \"p\", \"l\"]"), "false|0");
  EXPECT_TRUE(GScriptScc().IsCanceled());
}

// No project is handed over here, so the first browse creates one through the provider and answers
// its folder.
TEST_F(SccCommands, FirstUseMakesAProjectOrBindsNone)
{
  EXPECT_EQ(Run("SSBrowse \"$/start\""), "\"C:\\work\"|0");
  EXPECT_EQ(journal, std::vector<std::string>{"Select $/start|tester"});
  journal.clear();
  EXPECT_EQ(Run("SSBrowse \"$/other\""), "\"C:\\picked\"|0") << "a bound project is browsed on a copy";
  EXPECT_EQ(journal, (std::vector<std::string>{"Clone", "Select $/other|tester"}));

  GScriptScc().Reset();
  provider.selectCode = 2;
  // Asking this binds nothing yet. The next command is the first to need a project, meets the
  // select code 2, and only then does the answer turn to true.
  EXPECT_EQ(Run("SSIsCanceled"), "false|0");
  EXPECT_EQ(Run("SSIsControled \"a\""), "false|0");
  EXPECT_EQ(Run("SSIsCanceled"), "true|0") << "a cancelled pick binds the no-source-control object";
}

TEST_F(SccCommands, ReadOnlyTestsGoThroughTheGuard)
{
  GScriptScc().HandOver(&editorProject);
  // The guard receives this variable's text as its owner. It lives in the script state, so it is
  // still there after the Reset further down.
  state.VarSet("___current_dialog", GameValue("1a2b"));
  prompts.guard = {0};
  EXPECT_EQ(Run("SSTestRO \"C:\\a.p3d\""), "true|0");
  prompts.guard = {1};
  EXPECT_EQ(Run("SSTestRO \"C:\\a.p3d\""), "false|0");
  // Here 2 asks for another name: a.p3d gives 2, b.p3d gives 2 again, and c.p3d gives 0 and
  // becomes the answer. The plain test passes flag 1 to the guard, the saving one 0.
  prompts.guard = {2, 2, 0};
  prompts.saveNames = {"C:\\b.p3d", "C:\\c.p3d"};
  EXPECT_EQ(Run("SSTestROSave \"C:\\a.p3d\""), "\"C:\\c.p3d\"|0");
  EXPECT_EQ(prompts.guarded, (std::vector<std::string>{"C:\\a.p3d|project|1a2b|1", "C:\\a.p3d|project|1a2b|1",
                                                       "C:\\a.p3d|project|1a2b|0", "C:\\b.p3d|project|1a2b|0",
                                                       "C:\\c.p3d|project|1a2b|0"}));
  prompts.guard = {2};
  EXPECT_EQ(Run("SSTestROSave \"C:\\a.p3d\""), "\"\"|0") << "a cancelled save dialog";

  // Without check-outs enabled the guard gets no project.
  GScriptScc().Reset();
  GScriptScc().HandOver(&editorProject);
  // Everything in 0x1F except 0x01, the bit that check-outs need.
  prompts.setMask = 0x1E;
  prompts.guarded.clear();
  prompts.guard = {0};
  Run("SSCheckIn \"x\""); // the settings come first
  EXPECT_EQ(Run("SSTestRO \"C:\\a.p3d\""), "true|0");
  EXPECT_EQ(prompts.guarded.back(), "C:\\a.p3d|none|1a2b|1");
}

TEST(SccSaveFilter, TheNameExtensionWithZeroSeparators)
{
  std::string filter = ScriptSccSaveFilter("C:\\m\\a.p3d");
  // The length is spelled out because a std::string built from the literal alone would end at the
  // first zero. The pieces with their zeros take 15, 6, 16 and 4 characters, and the closing zero
  // makes 42.
  EXPECT_EQ(filter, std::string("Filter (*.p3d)\0*.p3d\0All files (*.*)\0*.*\0\0", 42));
}

// The first list holds argument kinds that are accepted, and only the error code is compared, not
// the result. The second holds kinds that must fail with code 20.
TEST_F(SccCommands, EachCommandTakesItsArgumentKinds)
{
  GScriptScc().HandOver(&editorProject);
  prompts.setLevel = 0;
  for (const char *text : {"SSAdd [\"a\"]", "SSCheckOut [\"a\"]", "SSCheckIn [\"a\"]", "SSGetLatestVersion [\"a\"]",
                           "SSUndoCheckOut [\"a\"]", "SSHistory [\"a\"]", "SSRemove [\"a\"]", "SSIsCheckedOut \"a\"",
                           "SSIsDeleted \"a\""})
    EXPECT_EQ(Run(text).substr(Run(text).size() - 2), "|0") << text;
  for (const char *text : {"SSCheckOut 1", "SSGetLatestVersionDir [\"a\"]", "SSComment [\"a\"]", "SSLogin \"a\"",
                           "SSTestRO [\"a\"]"})
  {
    // A new state for each text keeps an error or variable from carrying over. Its context has to
    // end before the local scope, declared after the state, is destroyed.
    GameState fresh;
    RegisterSccCommands(fresh);
    GameVarSpace local;
    fresh.BeginContext(&local);
    fresh.EvaluateMultiple(text);
    EXPECT_EQ(fresh.GetLastError(), 20) << text;
    fresh.EndContext();
  }
}
} // namespace
