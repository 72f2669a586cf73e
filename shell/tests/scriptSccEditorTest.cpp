// The scripts' source-control commands in the running editor under Wine, with the
// stand-in provider named in the registry: a script on a worker thread checks a file out
// and in with a comment, the test thread answering the in-memory settings dialog and the
// check-in question; the provider's journal shows the calls; SSTestRO shows the real
// read-only warning, whose "Check Out" makes the file writable (leaves
// scc_script_settings.bmp beside the test program).
#include "base/tests/support/testFiles.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptScc.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "links/rocheck/winROCheck_win.hpp"
#include "links/scc/msSccProvider.hpp"
#include "links/stubs/sccStubSetup_win.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using EditorTests::AppKey;
using EditorTests::WindowsPath;

void SetOption(int32_t id, const std::string &value)
{
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(AppKey) + "\\CCONFIG").c_str(), OptionName(id), REG_SZ,
                    value.c_str(), DWORD(value.size() + 1));
}

struct ScriptRun
{
  std::string text;
  std::string result;
};

DWORD WINAPI RunScript(void *context)
{
  ScriptRun &run = *static_cast<ScriptRun *>(context);
  GameState state;
  GameVarSpace scope;
  RegisterSccCommands(state);
  state.BeginContext(&scope);
  GameValue value = state.EvaluateMultiple(run.text.c_str());
  run.result = std::string(value.GetText().Data()) + "|" + std::to_string(state.GetLastError());
  state.EndContext();
  return 0;
}

// Runs the script on a thread of its own while this thread keeps its windows' messages
// (and the test's step timer) going.
std::string RunOnWorker(const std::string &text)
{
  ScriptRun run{text, ""};
  HANDLE thread = ::CreateThread(nullptr, 0, RunScript, &run, 0, nullptr);
  DWORD deadline = ::GetTickCount() + 30000;
  while (::MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0)
  {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (int(::GetTickCount() - deadline) > 0)
      break;
  }
  ::WaitForSingleObject(thread, 30000);
  ::CloseHandle(thread);
  return run.result;
}

class ScriptSccEditorTest : public EditorFrameTest
{
protected:
  std::string depot, local, journal;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    ASSERT_FALSE(SccStubSetup::DllPath().empty());
    GSccProvider.Unload();
    SccStubSetup::Folders folders = SccStubSetup::Fresh(WindowsPath(TestFolder("vx_scriptscc")));
    depot = folders.depot;
    local = folders.local;
    journal = folders.journal;
    ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath()));
    SetOption(1003, depot + "*tester*$/models*" + local);
    SetOption(1002, local + "\\");
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    GScriptScc().Reset();
    EditorFrameTest::TearDown();
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
    GSccProvider.Unload();
  }
};

TEST_F(ScriptSccEditorTest, AScriptChecksAFileOutAndInWithItsComment)
{
  Start();
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_NE(theApp.GetSccProject(), nullptr);
  std::string file = local + "\\a.p3d";
  WriteWholeFile(depot + "\\a.p3d", "depot");
  WriteWholeFile(file, "depot");
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);

  // The runner's step before a run.
  GScriptScc().Reset();
  GScriptScc().HandOver(theApp.GetSccProject());
  _answers._showUnscriptedDialogs = true;
  bool shot = false, settingsAnswered = false, questionAnswered = false;
  std::string question;
  EditorTests::WhenUp([&] {
    if (!settingsAnswered)
    {
      HWND settings = ::FindWindowA(nullptr, "Script Source Control settings");
      if (!settings || !::IsWindowVisible(settings))
        return false;
      EXPECT_EQ(::IsDlgButtonChecked(settings, 1000), BST_CHECKED);
      EXPECT_EQ(::IsDlgButtonChecked(settings, 1016), BST_UNCHECKED);
      EXPECT_EQ(::IsDlgButtonChecked(settings, 1101), BST_CHECKED);
      EXPECT_EQ(::GetWindow(settings, GW_OWNER), nullptr) << "owned by no window";
      ::SendMessageA(::GetDlgItem(settings, 1016), BM_CLICK, 0, 0);
      shot = EditorTests::ShootWindow(settings, "scc_script_settings.bmp");
      ::SendMessageA(::GetDlgItem(settings, IDOK), BM_CLICK, 0, 0);
      settingsAnswered = true;
      return false;
    }
    HWND box = ::FindWindowA(nullptr, "CheckIn");
    if (!box || !::IsWindowVisible(box))
      return false;
    char text[256] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    question = text;
    ::SendMessageA(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    questionAnswered = true;
    return true;
  });
  std::string quoted = "\"" + file + "\"";
  std::string result =
      RunOnWorker("SSComment \"fix\"; [SSCheckOut " + quoted + ", SSCheckIn " + quoted + ", SSIsCanceled]");
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(result, "[true,true,false]|0");
  EXPECT_TRUE(settingsAnswered);
  EXPECT_TRUE(questionAnswered) << "check-in asks at the start level, check-out does not";
  EXPECT_TRUE(shot);
  std::string lines = EditorTests::ReadFile(journal);
  size_t checkOut = lines.find("SccCheckout|");
  size_t checkIn = lines.find("SccCheckin|");
  ASSERT_NE(checkOut, std::string::npos) << lines;
  ASSERT_NE(checkIn, std::string::npos) << lines;
  std::string outLine = lines.substr(checkOut, lines.find('\n', checkOut) - checkOut);
  std::string inLine = lines.substr(checkIn, lines.find('\n', checkIn) - checkIn);
  EXPECT_NE(outLine.find("a.p3d|fix|"), std::string::npos) << outLine;
  EXPECT_NE(inLine.find("a.p3d||"), std::string::npos) << inLine << ": the comment went to the first operation";

  // A read-only file for SSTestROSave: "Save As..." in the guard's warning, then a name.
  std::string other = local + "\\b.p3d";
  std::string renamed = local + "\\b copy.p3d";
  WriteWholeFile(other, "local");
  ::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY);
  _answers.AnswerDialog(WinROCheck::AnswerId, IDOK);
  _answers.AnswerFileDialog(renamed.c_str());
  EXPECT_EQ(RunOnWorker("SSTestROSave \"" + other + "\""), "\"" + renamed + "\"|0");
  _answers.AnswerDialog(WinROCheck::AnswerId, IDCANCEL);
  EXPECT_EQ(RunOnWorker("SSTestRO \"" + other + "\""), "false|0") << "\"Ok\" leaves it read-only";
  ::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_NORMAL);

  // The real warning for SSTestRO of a read-only file under source control: "Save As..."
  // is not offered, "Check Out" is, and choosing it checks the file out, so the script
  // finds it writable.
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string shown;
  bool saveAsOffered = true, checkOutOffered = false;
  EditorTests::WhenUp([&] {
    HWND warning = ::FindWindowA("#32770", "Read only warning");
    if (!warning || !::IsWindowVisible(warning))
      return false;
    shown = EditorTests::WindowText(::GetDlgItem(warning, WinROCheck::IdPath));
    saveAsOffered = ::IsWindowEnabled(::GetDlgItem(warning, IDOK));
    checkOutOffered = ::IsWindowEnabled(::GetDlgItem(warning, WinROCheck::IdCheckOut));
    // The warning runs on the script's thread: the click is posted to it.
    ::PostMessageA(warning, WM_COMMAND, MAKEWPARAM(WinROCheck::IdCheckOut, BN_CLICKED),
                   LPARAM(::GetDlgItem(warning, WinROCheck::IdCheckOut)));
    return true;
  });
  _answers._showUnscriptedDialogs = true;
  EXPECT_EQ(RunOnWorker("SSTestRO " + quoted), "true|0");
  _answers._showUnscriptedDialogs = false;
  EditorTests::ForgetStep();
  EXPECT_EQ(shown, file);
  EXPECT_FALSE(saveAsOffered);
  EXPECT_TRUE(checkOutOffered);
  EXPECT_EQ(::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  lines = EditorTests::ReadFile(journal);
  EXPECT_NE(lines.find("SccCheckout|", lines.find("SccCheckin|")), std::string::npos) << lines;
}
} // namespace
