// The host of a script run: include folders, where includes are found, the
// preprocessor's error texts, and running the text in the run's outermost scope.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"
#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Host/scriptErrorTexts.hpp"
#include "script/Host/vxScriptHost.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace
{
// A test folder in the Windows form that paths take.
std::string WindowsFolder(const char *name)
{
  std::string folder = TestFolder(name);
  // The reference makes the change in place, so "a/b" comes back as "a\b".
  for (char &c : folder)
    if (c == '/') c = '\\';
  return folder;
}

std::string NativeName(const std::string &folder, const char *name)
{
  // The tests build each path in the backslash form that the host is given, and turn it into the
  // platform's own form only for direct file access.
  return Platform::NativePath((folder + "\\" + name).c_str());
}
} // namespace

TEST(ScriptHost, IncludeFoldersAreTheOptionFoldersThenTheProgramAndCurrentFolders)
{
  VxScriptClass host;
  // The empty pieces between ";;" and after the last ";" must not become folders: two options plus
  // the program and current folders make four.
  host.SetIncludePaths("x;;y;");
  const AutoArray<RString> &folders = host.GetIncludeFolders();
  ASSERT_EQ(folders.Size(), 4);
  EXPECT_STREQ(folders[0], "x");
  EXPECT_STREQ(folders[1], "y");
  std::string program = Platform::GetExecutablePath();
  // The cut at the last backslash drops both the file name and the separator, so the host's
  // program folder must come without a trailing one.
  EXPECT_EQ(std::string(folders[2].Data()), program.substr(0, program.rfind('\\')));
  EXPECT_EQ(std::string(folders[3].Data()), Platform::GetCurrentFolder());
  EXPECT_STREQ(host.GetName(), "") << "the outermost scope has no parent";
}

// Each header sets a local to a text naming its own folder, so the resulting array shows which
// copy every include took.
TEST(ScriptHost, IncludesResolveBesideTheIncludingFileThenInTheFolders)
{
  RecordingAppFrame frame;
  std::string script = WindowsFolder("vx_host_s");
  std::string library = WindowsFolder("vx_host_f");
  WriteWholeFile(NativeName(script, "main.qzvxs"),
                 "#include \"lib\\b.h\"\n#include \"c.h\"\n#include \"only.h\"\n[_a, _c, _o]\n");
  std::string lib = script + "\\lib";
  std::filesystem::create_directories(Platform::NativePath(lib.c_str()));
  // This include is one level deep. Both lib and the script's folder hold an a.h, so only a search
  // that starts beside b.h gives "lib a".
  WriteWholeFile(NativeName(lib, "b.h"), "#include \"a.h\"\n");
  WriteWholeFile(NativeName(lib, "a.h"), "_a = \"lib a\";\n");
  WriteWholeFile(NativeName(script, "a.h"), "_a = \"script a\";\n");
  WriteWholeFile(NativeName(script, "c.h"), "_c = \"script c\";\n");
  // The second c.h lies in an option folder and must lose to the one beside the script, while
  // only.h has no rival and proves that the option folders are searched at all.
  WriteWholeFile(NativeName(library, "c.h"), "_c = \"folder c\";\n");
  WriteWholeFile(NativeName(library, "only.h"), "_o = \"folder only\";\n");

  VxScriptClass host;
  host.SetIncludePaths(library.c_str());
  ASSERT_TRUE(host.LoadScriptFile((script + "\\main.qzvxs").c_str())) << host.GetPreprocessErrorText().Data();
  GameState state;
  GameValue result = host.Execute(state);
  EXPECT_STREQ(result.GetText(), "[\"lib a\",\"script c\",\"folder only\"]")
      << "a.h beside b.h; c.h beside the script again after b.h closed; only.h in the folder";
  // Index 0 after the run shows that Execute leaves no context of its own behind on the state.
  EXPECT_EQ(state.GetContextIndex(), 0);
}

TEST(ScriptHost, PreprocessErrorsNameTheCodeTheFileAndTheLine)
{
  RecordingAppFrame frame;
  std::string script = WindowsFolder("vx_host_e");
  WriteWholeFile(NativeName(script, "bad.qzvxs"), "1;\n#include \"missing.h\"\n");
  VxScriptClass host;
  // Without option folders there are still the program and current folders to search, so the test
  // relies on neither holding a missing.h.
  host.SetIncludePaths("");
  EXPECT_FALSE(host.LoadScriptFile((script + "\\bad.qzvxs").c_str()));
  std::string message = host.GetPreprocessErrorText().Data();
  EXPECT_EQ(message, "Preprocess error: 1 #include file not found at missing.h line 0")
      << "the preprocessor's place is the file it could not open";

  struct Case
  {
    int32_t code;
    const char *text;
  };
  // The last two rows pin the fallback: a code without a text of its own gets the number 13 in
  // front and its real value in brackets, so -1 reads "13 Unexcepted error (-1)".
  const Case cases[] = {{0, "0 OK"},
                        {5, "5 #define parametters syntax error"},
                        {12, "12 #EndIf excepted"},
                        {13, "13 Unexcepted error (13)"},
                        {-1, "13 Unexcepted error (-1)"}};
  for (const Case &c : cases) EXPECT_STREQ(PreprocessErrorCodeText(c.code), c.text) << c.code;
}

TEST(ScriptHost, TheScriptRunsInTheHostsScopeSoTopLevelLocalsWork)
{
  RecordingAppFrame frame;
  std::string script = WindowsFolder("vx_host_r");
  // Both comment forms must be gone before evaluation. The value of the last expression, 2 * 3, is
  // the result of the run.
  WriteWholeFile(NativeName(script, "run.qzvxs"), "/* comment */ _x = 2; // more\n_x * 3\n");
  VxScriptClass host;
  ASSERT_TRUE(host.LoadScriptFile((script + "\\run.qzvxs").c_str()));
  GameState state;
  EXPECT_EQ(host.Execute(state).GetScalar(), 6.0f);
  // The host object is itself the outermost scope, so the local can still be found in it after
  // Execute has returned.
  EXPECT_NE(host.FindHere("_x"), nullptr) << "the local lives in the host";
  EXPECT_EQ(state.GetLastError(), EvalOK);
}

TEST(ScriptErrorTexts, ErrorKeysReadAsTheStringTablesTextsAndOtherTextsStay)
{
  ScriptErrorTexts texts;
  EXPECT_STREQ(texts.Localize("STR_EVAL_GEN"), "Generic error in expression");
  EXPECT_STREQ(texts.Localize("STR_EVAL_VAR"), "Undefined variable in expression: %s");
  EXPECT_STREQ(texts.Localize("STR_EVAL_STACK OVERFLOW"), "Stack overflow");
  EXPECT_STREQ(texts.Localize("STR_EVAL_TYPEANY"), "Anything");
  // The prefix alone is not enough for a translation: OK, ERROR and the bare prefix come back
  // unchanged, just like texts that are no keys.
  for (const char *same : {"STR_EVAL_OK", "STR_EVAL_ERROR", "STR_EVAL_", "STR_OTHER", "plain text", ""})
    EXPECT_STREQ(texts.Localize(same), same);
  // Every code of the interpreter has a text.
  for (int32_t code = EvalGen; code <= EvalStackOverflow; ++code)
  {
    // An unknown key comes back as it is, so a result that differs from the key proves that a text
    // exists for this code.
    std::string key = std::string("STR_EVAL_") + GetEvalErrorName(code);
    EXPECT_STRNE(texts.Localize(key.c_str()), key.c_str()) << key;
  }

  // Installed, a script's error names its cause.
  RecordingAppFrame reports;
  // The pointer is global and texts is a local of this test, so the old value must be back before
  // the test ends; otherwise later scripts would localize through a destroyed object.
  LocalizeStringFunctions *before = GScriptLocalizeStringFunctions;
  GScriptLocalizeStringFunctions = &texts;
  GameState state;
  state.Execute("a = 1 / 0");
  GScriptLocalizeStringFunctions = before;
  bool named = false;
  // The run may report more than once, so one report with the cause in it is enough.
  for (const RecordingAppFrame::Report &report : reports.Reports())
    named |= report.text.find("Error Zero divisor") != std::string::npos;
  EXPECT_TRUE(named);
}
