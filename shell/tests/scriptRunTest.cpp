// A script run inside the editor apart from its windows: the copy bound to `this`, the
// exit code, the result put in the document's place as one "Run script" action, and the
// runs that leave the document alone.
#include "document/tests/comIntFixture.hpp"
#include "model/objectData.hpp"
#include "script/Evaluator/gameState.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "shell/script/scriptConfig.hpp"
#include "shell/script/scriptRun.hpp"
#include "shell/tests/memoryScriptConfigKey.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace
{
// A script file in the test folder, in the Windows form paths take.
std::string ScriptFile(const char *name, const char *text)
{
  std::string path = TempFileName(name);
  std::ofstream(path, std::ios::binary) << text;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

} // namespace

class ScriptRunTest : public ComIntTest
{
protected:
  // Runs the script on a worker thread as the frame does, then applies its result; the
  // exit code.
  int32_t Run(const char *text, IScriptConfigKey *config = nullptr, bool abort = false)
  {
    ScriptRun run;
    ScriptRunSettings settings;
    settings._scriptPath = ScriptFile("run.qzvxs", text);
    settings._document = &model;
    settings._documentPath = "C:\\models\\house.p3d";
    settings._dialogParent = "1a2b";
    settings._config = config;
    if (!run.Prepare(settings))
    {
      errorText = run.GetErrorText();
      return -100;
    }
    if (abort) run.Control().SetRunMode(ScriptDebuggerBase::ModeAbort);
    int32_t code = 0;
    std::thread worker([&] { code = run.Execute(); });
    worker.join();
    applied = ApplyScriptResult(interp, run.TakeResult(code), "Run script");
    errors = run.Control().GetErrorCount();
    run.Finish();
    return code;
  }

  std::string errorText;
  bool applied = false;
  int32_t errors = 0;
};

TEST_F(ScriptRunTest, AScriptThatAddsALevelIsOneRunScriptActionThatUndoTakesBack)
{
  for (const char *last : {"0", "nil", "2.5", "3.5"})
  {
    SCOPED_TRACE(last);
    std::string text = std::string("addLevel this; ") + last;
    int32_t code = Run(text.c_str());
    EXPECT_EQ(code, std::string(last) == "2.5" ? 2 : std::string(last) == "3.5" ? 4 : 0);
    EXPECT_TRUE(applied);
    EXPECT_EQ(model.NLevels(), 2);
    EXPECT_EQ(interp.GetLastActionName(), "Run script");
    EXPECT_EQ(interp.Undo(), 0);
    EXPECT_EQ(ModelBytes(model), initial);
  }
}

TEST_F(ScriptRunTest, ANegativeResultAStoppedRunAndAPreprocessingErrorLeaveTheDocumentAlone)
{
  EXPECT_EQ(Run("addLevel this; -1"), -1);
  EXPECT_FALSE(applied);
  EXPECT_EQ(Run("addLevel this; 1", nullptr, true), 0);
  EXPECT_FALSE(applied);
  EXPECT_EQ(Run("#include \"missing.h\"\naddLevel this"), -100);
  EXPECT_NE(errorText.find("Preprocess error: 1 #include file not found"), std::string::npos) << errorText;
  EXPECT_EQ(ModelBytes(model), initial);
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(ScriptRunTest, ThisNamesTheDocumentsPathAndTheDialogParentIsSet)
{
  MemoryScriptConfigKey key;
  EXPECT_EQ(Run("cfg_name = nameOf this; cfg_parent = ___current_dialog; cfg_levels = count this; -1", &key), -1);
  ASSERT_EQ(key.values.size(), 3u);
  GameState state;
  LoadScriptConfig(key, state);
  EXPECT_STREQ(state.EvaluateMultiple("[cfg_name, cfg_parent, cfg_levels]").GetText(),
               "[\"C:\\models\\house.p3d\",\"1a2b\",1]");
}

TEST(ScriptExitCode, HalvesGoToEvenAndWhatIsNoNumberIsZero)
{
  EXPECT_EQ(ScriptExitCode(2.5f, true), 2);
  EXPECT_EQ(ScriptExitCode(-2.5f, true), -2);
  EXPECT_EQ(ScriptExitCode(1.6f, true), 2);
  EXPECT_EQ(ScriptExitCode(7, false), 0);
  EXPECT_EQ(ScriptExitCode(std::nanf(""), true), 0);
  EXPECT_EQ(ScriptExitCode(1e20f, true), INT32_MAX);
  EXPECT_EQ(ScriptExitCode(-1e20f, true), INT32_MIN);
}

TEST_F(ScriptRunTest, ARunThatChangesNothingOrFailsWithoutAChangeLeavesNoStep)
{
  RecordingAppFrame reports;
  // Lines of the log; the transient message display is no log line.
  auto logged = [&](const char *part) {
    int n = 0;
    for (const RecordingAppFrame::Report &report : reports.Reports())
      n += report.kind != RecordingAppFrame::Kind::Message && report.text.find(part) != std::string::npos;
    return n;
  };
  // Reads the model, echoes, changes nothing.
  EXPECT_EQ(Run("echo \"looked at it\"; _n = count this; 1"), 1);
  EXPECT_FALSE(applied) << "no step for a run that changed nothing";
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(logged("looked at it"), 1) << "an echo is one line of the log";
  // Runs into the loop limit: the error is counted and shown, nothing is applied.
  reports.Clear();
  EXPECT_EQ(Run("_k = 0; while {true} do {_k = _k + 1}; 1"), 0);
  EXPECT_FALSE(applied);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(logged("Error in expression <"), 1);
  EXPECT_EQ(logged("STR_EVAL_GEN"), 1) << "shown once, not again by the run";
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  // A change is still one step.
  Run("addLevel this; 1");
  EXPECT_TRUE(applied);
  EXPECT_EQ(interp.GetStepCount(), 1);
}
