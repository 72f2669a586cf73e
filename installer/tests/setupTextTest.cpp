// Localised texts, formatting, message boxes, the user's language and the loading of the
// localisation table.
#include "installer/setupText.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/PreprocC/setupPreproc.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupWizardText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

namespace
{
// The functions under test take no platform, file system or table as arguments. They work on
// process-wide state, so each test has to start from cleared tables and leave nothing behind for
// the next one.
class SetupTextTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ClearStringtables();
    SetStringtableLanguage("English");
    SetupTexts() = SetupTextState();
    // The preprocessor functions are a global pointer. The old value is saved before it is
    // replaced so that TearDown can put it back; otherwise later tests in the same program would
    // go on using the installer's set.
    _previous = GPreprocessorFunctions;
    GPreprocessorFunctions = &GSetupPreprocessorFunctions;
  }
  void TearDown() override
  {
    GPreprocessorFunctions = _previous;
    ClearStringtables();
    SetupTexts() = SetupTextState();
  }
  // Feeds a CSV text straight into the "global" table and so bypasses LoadSetupLocalisation, its
  // search for a file and its choice of language. The language stays the English chosen in SetUp.
  void Load(const std::string &text)
  {
    QIStrStream in(text.data(), QFileSize(text.size()));
    GetStringtable().Load("global", in, 0, true);
  }

  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  PreprocessorFunctions *_previous = nullptr;
};
} // namespace

TEST_F(SetupTextTest, EscapesInTableTexts)
{
  // There are two levels of escaping here: "\\n" reaches the table as a backslash and an n, while
  // "\n" ends the row. In the ALL row the unknown escape \y keeps both its characters, and the
  // backslash standing last before the row's end stays a backslash.
  Load("LANGUAGE,English\n"
       "TWO_LINES,first\\nsecond\n"
       "ALL,q\\\" a\\' b\\\\ r\\r t\\t x\\y end\\\n"
       "UTF8,caf\xC3\xA9\n");
  EXPECT_EQ(LocalizeSetupText(u"TWO_LINES"), u"first\nsecond");
  EXPECT_EQ(LocalizeSetupText(u"ALL"), u"q\" a' b\\ r\r t\t x\\y end\\");
  EXPECT_EQ(LocalizeSetupText(u"UTF8"), u"caf\u00E9");
}

TEST_F(SetupTextTest, MissingAndEmptyTextsAreMarkedNotLocalized)
{
  // EMPTY has a row but no English text, and SETUP_STR_NONE has no row at all. Both give the id
  // followed by the marker, so a gap in the table shows on screen by its name instead of as a
  // blank.
  Load("LANGUAGE,English\nEMPTY,\n");
  EXPECT_EQ(LocalizeSetupText(u"EMPTY"), u"EMPTY ... not localized!");
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_NONE"), u"SETUP_STR_NONE ... not localized!");
}

TEST_F(SetupTextTest, FormattingReplacesOneAndTwo)
{
  EXPECT_EQ(FormatSetupText(u"%1 and %1", u"x"), u"x and x");
  // The placeholders may come in any order, and whatever is not %1 or %2 stays as written: %3, a
  // percent sign after a number and a lone one at the end.
  EXPECT_EQ(FormatSetupText(u"%2%1 %3 100% %", u"a", u"b"), u"ba %3 100% %");
  // The inserted text is itself "%2". A second pass over the result would turn it into "b", so a
  // path or name containing a percent sign comes through unchanged.
  EXPECT_EQ(FormatSetupText(u"%1", u"%2", u"b"), u"%2") << "arguments are not formatted again";
  EXPECT_EQ(FormatSetupText(u"%2", u"a"), u"%2") << "one argument leaves %2";
}

TEST_F(SetupTextTest, LanguagesFromThePrimaryLanguageId)
{
  // The low ten bits of a Windows language id hold the primary language and the bits above them
  // the regional variant. Both 0x0407 and 0x0C07 reduce to 0x07 and so give German, while 0x041B
  // reduces to 0x1B, which has no entry of its own and falls back to English with an empty suffix.
  struct Case
  {
    uint16_t id;
    const char *name;
    const char *suffix;
  } cases[] = {
    {0x0405, "Czech", ".czech"},     {0x0407, "German", ".german"},   {0x0C07, "German", ".german"},
    {0x0C0A, "Spanish", ".spanish"}, {0x040C, "French", ".french"},   {0x0410, "Italian", ".italian"},
    {0x0415, "Polish", ".polish"},   {0x0419, "Russian", ".russian"}, {0x0409, "English", ""},
    {0x041B, "English", ""}, // Slovak
  };
  for (const Case &c : cases)
  {
    SetupLanguage language = LanguageFromLangId(c.id);
    EXPECT_STREQ(language.name, c.name) << c.id;
    EXPECT_STREQ(language.suffix, c.suffix) << c.id;
  }
}

TEST_F(SetupTextTest, MessageBoxesNameTheApplication)
{
  SetupTexts().applicationName = u"Game";
  SetupTexts().title = u"Setup of Game";
  // The fake returns this preset answer, so the check on the return value shows that the user's
  // choice is passed back to the caller unchanged.
  platform.answer = SetupIdYes;
  // The box replaces %0 with the application name by itself. %1 is left alone because filling it
  // is the work of FormatSetupText.
  EXPECT_EQ(SetupMessageBox(u"Install %0 now? %1", SetupMbYesNo | SetupMbIconQuestion), SetupIdYes);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, u"Install Game now? %1");
  EXPECT_EQ(platform.shown[0].caption, u"Setup of Game");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbYesNo | SetupMbIconQuestion));
}

TEST_F(SetupTextTest, FileReportsSetTheResult)
{
  Load("LANGUAGE,English\nSETUP_STR_ERR_FILE_NOT_FOUND,Missing %1\nSETUP_STR_ERR_FILE_READ,Cannot read %1\n");
  files.AddFile(u"C:\\Setup\\here.txt", "x");
  int32_t result = 0;
  // The file was added as here.txt, so finding it as HERE.TXT shows that names are compared
  // without regard to case. A file that exists leaves the result untouched even when reporting is
  // on.
  EXPECT_TRUE(SetupFileExists(u"C:\\Setup\\HERE.TXT", true, &result));
  // With reporting off, a missing file gives just the return value: no box is shown and the result
  // stays 0. The same call with reporting on, further down, shows the box and sets the result to
  // 1.
  EXPECT_FALSE(SetupFileExists(u"C:\\Setup\\gone.txt", false, &result));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(SetupFileExists(u"C:\\Setup\\gone.txt", true, &result));
  EXPECT_EQ(result, 1);
  // The result pointer may be null, in which case the message is still shown.
  ReportReadError(u"x.dat", nullptr);
  ASSERT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(platform.shown[0].text, u"Missing C:\\Setup\\gone.txt");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconError));
  EXPECT_EQ(platform.shown[1].text, u"Cannot read x.dat");
}

TEST_F(SetupTextTest, ResourcesAreFoundByUpperCasedNameInTheSourceModule)
{
  // Resources are keyed by module path and name, and the empty path stands for the running
  // program. The keys are in upper case, so the lookups below succeed because the requested name
  // is converted first.
  platform.resources[{u"", u"SETUP.DAT"}] = "own";
  platform.resources[{u"D:\\data\\pack.exe", u"SETUP.DAT"}] = "packed";
  const void *data;
  uint32_t size;
  ASSERT_TRUE(FindSetupResource(u"", u"setup.dat", data, size));
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "own");
  ASSERT_TRUE(FindSetupResource(u"D:\\data\\pack.exe", u"Setup.Dat", data, size));
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "packed");
  // A module without the resource fails the lookup. It does not fall back to the program's own
  // SETUP.DAT, which is present here.
  EXPECT_FALSE(FindSetupResource(u"D:\\other.exe", u"setup.dat", data, size));
}

TEST_F(SetupTextTest, TheTableComesFromTheCurrentFolderFirst)
{
  platform.languageId = 0x0407;
  files.AddFile(u"C:\\Setup\\setup.csv", "LANGUAGE,English,German\nSETUP_STR_APP_NAME,Setup,Installation\n");
  // The embedded table gives the same id the text "res", so reading it in place of the file in the
  // current folder would show in the last check.
  platform.resources[{u"", u"SETUP.CSV"}] = "LANGUAGE,English,German\nSETUP_STR_APP_NAME,res,res\n";
  EXPECT_TRUE(LoadSetupLocalisation(u""));
  EXPECT_STREQ(SetupTexts().languageName, "German");
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Installation");
}

TEST_F(SetupTextTest, AnIdTheGamesTableLacksShowsTheInstallersOwnEnglishText)
{
  platform.languageId = 0x0407;
  // SETUP_STR_RESULT_ERROR has a row with both columns empty, whereas SETUP_STR_ERR_FILE_WRITE has
  // no row. Just the second case brings in the built-in English text; an id that is present but
  // empty counts as the table's answer and gets the marker.
  files.AddFile(u"C:\\Setup\\setup.csv", "LANGUAGE,English,German\nSETUP_STR_APP_NAME,Setup,Installation\n"
                                         "SETUP_STR_RESULT_ERROR,,\n");
  EXPECT_TRUE(LoadSetupLocalisation(u""));
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Installation") << "the game's own text first";
  EXPECT_EQ(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_WRITE"), u"C:\\a.pak"),
            u"The file C:\\a.pak cannot be written.");
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_RESULT_ERROR"), u"SETUP_STR_RESULT_ERROR ... not localized!")
    << "an empty text is the table's own";
  EXPECT_EQ(LocalizeSetupText(u"GAME_TEXT"), u"GAME_TEXT ... not localized!");
}

TEST_F(SetupTextTest, TheResourceTableIsLoadedThroughATemporaryCopy)
{
  files.AddFolder(u"C:\\Temp");
  // The text begins with a UTF-8 byte order mark. It must not become part of the first field, or
  // the LANGUAGE row would not be recognised.
  platform.resources[{u"D:\\pack.exe", u"SETUP.CSV"}] = "\xEF\xBB\xBFLANGUAGE,English\nSETUP_STR_APP_NAME,Packed\n";
  EXPECT_TRUE(LoadSetupLocalisation(u"D:\\pack.exe"));
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Packed");
  EXPECT_FALSE(files.FileExists(u"C:\\Temp\\__localizeSetup.csv")) << "the copy is deleted after loading";
  std::vector<WString> reads = files.Reads();
  ASSERT_FALSE(reads.empty());
  // The last file read is the temporary copy, which shows that the embedded table went through the
  // disk and not straight from memory.
  EXPECT_EQ(reads.back(), u"C:\\Temp\\__localizeSetup.csv");
}

TEST_F(SetupTextTest, WithoutATableTheTextsAreTheInstallersOwnEnglishNamingTheirFiles)
{
  // False means that no table was loaded, yet the built-in texts are available afterwards, so
  // messages can still be shown.
  EXPECT_FALSE(LoadSetupLocalisation(u""));
  platform.resources[{u"", u"SETUP.CSV"}] = "LANGUAGE,English\nA,a\n";
  // The embedded table exists this time, but without a temporary folder it cannot be copied out,
  // and the load fails just as it does without a table.
  platform.temp.clear();
  platform.languageId = 0x0407;
  EXPECT_FALSE(LoadSetupLocalisation(u"")) << "no temporary folder";
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Setup") << "English for a German user too";
  EXPECT_EQ(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_READ"), u"C:\\Setup\\setup.dat"),
            u"The file C:\\Setup\\setup.dat is missing or cannot be read.");
  EXPECT_EQ(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_NOT_FOUND"), u"C:\\Setup\\game.exe"),
            u"The file C:\\Setup\\game.exe is missing.");
  EXPECT_EQ(LocalizeSetupText(u"SETUP_WIZARD_STP_SOURCE"), u"From:") << "the wizard's texts too";
  EXPECT_EQ(FormatSpaceText(LocalizeString("SETUP_WIZARD_DIR_SPACE_AVAILABLE").Data(), 1.5, 0.25),
            u"Space available: 1.50 GB, space required: 0.25 GB");
  EXPECT_EQ(LocalizeSetupText(u"GAME_TEXT"), u"GAME_TEXT ... not localized!") << "only the installer's own ids";
  // Every id the installer asks for has its text.
  for (const char16_t *id :
       {u"SETUP_STR_BIN_FILE_NOT_FOUND", u"SETUP_STR_CANCEL_SETUP_VERIFY", u"SETUP_STR_DIRECTX_NOT_FOUND",
        u"SETUP_STR_ERR_CREATE_FILE", u"SETUP_STR_ERR_FILE_CRC", u"SETUP_STR_ERR_FILE_WRITE", u"SETUP_STR_NOT_ENOUGH_SPACE",
        u"SETUP_STR_NO_ACCESS", u"SETUP_STR_OPEN_AL_ACCESS_DENIED", u"SETUP_STR_OPEN_AL_ERROR",
        u"SETUP_STR_OPEN_AL_ERROR_PATH", u"SETUP_STR_OPEN_AL_REBOOT", u"SETUP_STR_PLEASE_SELECT_DIRECTORY",
        u"SETUP_STR_RESULT_CANCELUSER", u"SETUP_STR_RESULT_DIRECTX_ERROR", u"SETUP_STR_RESULT_ERROR",
        u"SETUP_STR_RESULT_INTERERR", u"SETUP_STR_RESULT_RESTART", u"SETUP_STR_UNABLE_CREATE_PATH",
        u"SETUP_WIZARD_ALL_USERS_TITLE", u"SETUP_WIZARD_WELCOME_MESSAGE", u"SETUP_WIZARD_ALL_USERS",
        u"SETUP_WIZARD_INFO_TITLE", u"SETUP_WIZARD_DIR_TITLE", u"SETUP_WIZARD_DIR_MESSAGE", u"SETUP_WIZARD_DIR_CHANGE",
        u"SETUP_WIZARD_DRX_TITLE", u"SETUP_WIZARD_DRX_MESSAGE1", u"SETUP_WIZARD_DRX_MESSAGE2", u"SETUP_WIZARD_DRX_SETUP",
        u"SETUP_WIZARD_STP_TITLE", u"SETUP_WIZARD_STP_MESSAGE", u"SETUP_WIZARD_STP_DESTINATION",
        u"SETUP_RESULTOK_TITLE", u"SETUP_RESULTOK_MESSAGE", u"SETUP_RESULTOK_OK", u"SETUP_INSERT_CDROM",
        u"SETUP_DIALOG_CANCEL"})
    EXPECT_EQ(LocalizeSetupText(id).find(u"not localized"), WString::npos) << WideToUtf8(id);
}

TEST_F(SetupTextTest, StartedFromAnotherFolderTheFilesBesideTheProgramAreUsed)
{
  // A console at C:\ runs C:\Setup\setup.exe.
  files.AddFolder(u"C:\\Other");
  // The root folder holds neither setup.dat nor setup.csv, so the search has to go on to the
  // program's own folder.
  ASSERT_TRUE(files.SetCurrentFolder(u"C:\\"));
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\n");
  files.AddFile(u"C:\\Setup\\setup.csv", "LANGUAGE,English\nSETUP_STR_APP_NAME,Beside the program\n");
  EXPECT_EQ(FindSetupSourceFolder(u""), u"C:\\Setup\\");
  EXPECT_TRUE(LoadSetupLocalisation(u""));
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Beside the program");

  // The current folder comes first: its own setup.dat, or an embedded one.
  files.AddFile(u"C:\\Other\\setup.dat", "L:1\r\n");
  files.AddFile(u"C:\\Other\\setup.csv", "LANGUAGE,English\nSETUP_STR_APP_NAME,Current folder\n");
  // Both folders now hold a script and a table. The current one wins, and loading again replaces
  // the text that the earlier load gave the same id.
  ASSERT_TRUE(files.SetCurrentFolder(u"C:\\Other"));
  EXPECT_EQ(FindSetupSourceFolder(u""), u"C:\\Other\\");
  EXPECT_TRUE(LoadSetupLocalisation(u""));
  EXPECT_EQ(LocalizeSetupText(u"SETUP_STR_APP_NAME"), u"Current folder");
  files.RemoveFile(u"C:\\Other\\setup.dat");
  EXPECT_EQ(FindSetupSourceFolder(u""), u"C:\\Setup\\");
  // An embedded script needs no setup.dat on disk, so the current folder is the source again
  // although the program's folder still has that file.
  platform.resources[{u"", u"SETUP.DAT"}] = "L:1\r\n";
  EXPECT_EQ(FindSetupSourceFolder(u""), u"C:\\Other\\") << "the script is the program's own";
  platform.resources.clear();
  // Neither: the current folder, whose missing setup.dat the preparation names.
  files.RemoveFile(u"C:\\Setup\\setup.dat");
  EXPECT_EQ(FindSetupSourceFolder(u""), u"C:\\Other\\");
}
