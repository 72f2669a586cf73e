// The application object of setup in-process under Wine: the command line, the language
// of the user, the table and the title, the installer's services put in place for the run
// and taken back, and the exit code by the installation's result.
#include "installer/app/setupApp.hpp"

#include "base/Common/configServices.hpp"
#include "classlib/testDriver.hpp"
#include "installer/PreprocC/setupPreproc.hpp"
#include "installer/app/tests/setupAppFixture.hpp"
#include "installer/setupText.hpp"

#include <filesystem>

TEST(SetupAppTest, OneArgumentIsTheDebugSwitchOrTheSourceModule)
{
  const struct
  {
    const wchar_t *commandLine;
    bool debug;
    const char16_t *module;
  } cases[] = {
    {L"setup.exe -DEBUG", true, u""},
    {L"setup.exe -debug", true, u""},
    {L"setup.exe -debug extra", false, u""},
    {L"setup.exe D:\\data\\pack.exe", false, u"D:\\data\\pack.exe"},
    {L"\"C:\\My Setup\\setup.exe\" \"D:\\my data\\pack.exe\"", false, u"D:\\my data\\pack.exe"},
    {L"setup.exe", false, u""},
  };
  CTalSetupApp app;
  for (const auto &c : cases)
  {
    app.ReadArguments(c.commandLine);
    EXPECT_EQ(app._setup._debug, c.debug) << WideToUtf8(FromWide(c.commandLine));
    EXPECT_EQ(app._setup._sourceModule, c.module) << WideToUtf8(FromWide(c.commandLine));
  }
}

namespace
{
// A start in an empty folder: the table comes from setup.csv there, and without a
// setup.dat the installation ends with its internal error.
class SetupAppStartTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetupTexts() = SetupTextState();
    folder = TestFolder("setupApp");
    WriteWholeFile(folder + "\\setup.csv", ReadFileBytes(TestDataPath("installer/setup.csv")));
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    _current = current;
    ::SetCurrentDirectoryW(std::filesystem::path(folder).wstring().c_str());
    GScriptedAnswers = &answers;
  }
  void TearDown() override
  {
    GScriptedAnswers = nullptr;
    ::SetCurrentDirectoryW(_current.c_str());
    ClearStringtables();
    SetupTexts() = SetupTextState();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  ScriptedAnswers answers;
  TestSetupPlatform platform;
  std::string folder;
  std::wstring _current;
};
} // namespace

TEST_F(SetupAppStartTest, ASlovakUserReadsEnglishAndAMissingScriptEndsWithItsError)
{
  PreprocessorFunctions *before = GPreprocessorFunctions;
  platform.languageId = 0x41B;
  int exitCode = -1;
  std::string language;
  WString title;
  CString nameDuringRun;
  {
    CTalSetupApp app;
    app._commandLine = L"setup.exe -DEBUG";
    CString name = app._appName;
    TestDriver driver(app);
    EXPECT_FALSE(driver.Start()) << "setup has no message loop";
    exitCode = app.ExitInstance();
    EXPECT_TRUE(app._setup._debug);
    EXPECT_EQ(app._setup._state, 999);
    EXPECT_EQ(app._appName, name) << "the class library's name is back";
    language = SetupTexts().languageName;
    title = SetupTexts().title;
  }
  EXPECT_EQ(language, "English");
  EXPECT_EQ(title, u"%0 Setup") << "the English column; no script named the application";
  EXPECT_EQ(exitCode, 1) << "the internal error of a script that cannot be read";
  // The test program's folder is the program's own, where setup looked too.
  const WString current = Utf8ToWide(std::filesystem::path(folder).string()) + u"\\";
  const WString own = SetupProgramFolder();
  EXPECT_EQ(platform.BoxTexts(),
            (std::vector<WString>{u"The file " + current + u"setup.dat cannot be read.\n\nsetup.dat is neither in "
                                    u"the current folder " + current + u" nor in the folder of setup, " + own + u".",
                                  u"The installation failed: a file could not be read."}));
  EXPECT_EQ(GPreprocessorFunctions, before) << "the program's preprocessor service is taken back";
  EXPECT_EQ(GSetupPlatform, &platform) << "the test's platform stayed in place";
}

TEST_F(SetupAppStartTest, AGermanUserReadsTheGermanColumn)
{
  platform.languageId = 0x407;
  WString title;
  {
    CTalSetupApp app;
    app._commandLine = L"setup.exe";
    TestDriver driver(app);
    driver.Start();
    title = SetupTexts().title;
    EXPECT_EQ(app.ExitInstance(), 1);
  }
  EXPECT_EQ(title, u"%0 Installation");
}
