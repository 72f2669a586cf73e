// The wizard's numbers and texts that need no window: the required space, the guarded
// free-space line, the DirectX version text and the browsed folder with its subfolder.
#include "installer/setupWizardText.hpp"

#include "installer/setupObject.hpp"

#include <gtest/gtest.h>

#include <cstdio>

// Pins the exact results of the setup wizard's plain functions, so that a changed rounding,
// wording or rule shows as a failed comparison. Tables of inputs feed one function at a time, with
// the whole expected text beside each input. The space figures hang together: one gibibyte to
// install needs 1,191,601,766 bytes, which reads as 1.1098 GB here and as 1.11 in the fallback
// sentence. No test depends on another.
TEST(SetupWizardTextTest, TheRequiredSpaceIsTotalTimesOnePointOnePlusTenMebibytesTruncated)
{
  EXPECT_EQ(RequiredInstallBytes(1073741824), 1191601766) << "1,191,601,766.4 truncated";
  EXPECT_EQ(RequiredInstallBytes(0), 10485760);
  char shown[32];
  std::snprintf(shown, sizeof(shown), "%.4f", double(RequiredGigabytes(1073741824)));
  EXPECT_STREQ(shown, "1.1098");
  // The cast keeps the shift in 64 bits, since 3 shifted by 30 does not fit a 32-bit int.
  EXPECT_EQ(AvailableGigabytes(uint64_t(3) << 30), 3.0f);
}

// Two values are on offer, free space first, so a third conversion has nothing to print. A width,
// a length letter, a bare dot or a three-digit precision also gives the fallback, and %s or %n
// would take a double for a pointer.
TEST(SetupWizardTextTest, TheSpaceFormatTakesOnlyFloatConversionsAndOtherwiseTheFallback)
{
  const struct
  {
    const char *format;
    const char16_t *text;
  } cases[] = {
    {"Free: %.2f GB, needed: %.4f GB", u"Free: 2.50 GB, needed: 1.1098 GB"},
    {"%f and %f", u"2.500000 and 1.109766"},
    {"100%% sure: %.1f", u"100% sure: 2.5"},
    {"no numbers", u"no numbers"},
    {"", u""},
    {"%s crashes", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%n writes", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%f %f %f", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%d", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%10f", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%.123f", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%.f", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"trailing %", u"Space available: 2.50 GB, space required: 1.11 GB"},
    {"%lf", u"Space available: 2.50 GB, space required: 1.11 GB"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatSpaceText(c.format, 2.5, double(RequiredGigabytes(1073741824))), c.text) << c.format;
}

// Both numbers split into 16-bit halves: 0x50001 with 0x20003 reads 5.1.2.3. A high half of 4 is
// left out, so 0x40009 starts at 9, and the revision's high half follows: 0x50000 makes it 9.5.
TEST(SetupWizardTextTest, TheDirectXVersionReadsAsTheTableGivesIt)
{
  const struct
  {
    uint32_t version, revision;
    const char16_t *text;
  } cases[] = {
    {0x40009, 0x904, u"9.0"},
    {0x40009, 0x50000, u"9.5"},
    {0, 0, u"not found"},
    {0x30000, 0, u"3"},
    {0, 5, u"3"},
    {0x50001, 0x20003, u"5.1.2.3"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DirectXVersionText(c.version, c.revision, u"not found"), c.text) << std::hex << c.version;
}

TEST(SetupWizardTextTest, ABrowsedFolderGetsTheSubfolderAfterOneSeparator)
{
  CSetupObject setup;
  EXPECT_EQ(setup.AppendBrowseSubfolder(u"D:\\Games"), u"D:\\Games\\Tolvance");
  EXPECT_EQ(setup.AppendBrowseSubfolder(u"D:\\"), u"D:\\Tolvance");
  EXPECT_EQ(setup.AppendBrowseSubfolder(u"D:/Games/"), u"D:/Games/Tolvance");
  setup._browseSubfolder = u"Zephra";
  EXPECT_EQ(setup.AppendBrowseSubfolder(u"\\\\server\\share"), u"\\\\server\\share\\Zephra");
}

// An empty answer means the folder can be used. Names are checked along the whole path, not just
// at its end: "C:\Games.\Kestrel\" fails on its first name, while the closing separator of
// "C:\Games\Kestrel\" does no harm.
TEST(SetupWizardTextTest, AFolderNoWindowsPathCanBeIsRefusedWithTheReason)
{
  struct Case
  {
    const char16_t *folder;
    bool good;
  } cases[] = {
    {u"C:\\Program Files\\Skyward Test", true},
    {u"C:", true},
    {u"d:\\Games/Test", true},
    {u"\\\\server\\share\\Games", true},
    {u"//server/share", true},
    {u"Games\\Test", false},
    {u"Games", false},
    {u"\\Games", false},
    {u"/Games", false},
    {u"\\\\server", false},
    {u"\\\\server\\", false},
    {u"\\\\\\share", false},
    {u" C:\\Games", false},
    {u"C:\\Program Files\\Skyward TestC:\\Games\\Test", false},
    {u"C:Games", false},
    {u":\\Games", false},
    {u"1:\\Games", false},
    {u"C:\\Games\\a?b", false},
    {u"C:\\Games\\<b>", false},
    {u"C:\\Games\\a|b", false},
    {u"C:\\Games\\a*", false},
    {u"C:\\Games\\\"x\"", false},
    {u"C:\\Games\\tab\there", false},
    {u"C:\\Games\\Kestrel ", false},
    {u"C:\\Games\\Kestrel.", false},
    {u"C:\\Games \\Kestrel", false},
    {u"C:\\Games.\\Kestrel\\", false},
    {u"C:\\Games\\..\\Kestrel", false},
    {u"C:\\Games\\.\\Kestrel", false},
    {u"\\\\server\\share.\\Kestrel", false},
    {u"C:\\Games\\Kestrel\\", true},
    {u"C:\\Games\\ Kestrel.v2", true},
    {u"C:\\Games\\.Kestrel", true},
    {u"C:\\", true},
  };
  for (const Case &c : cases)
  {
    const WString problem = InstallFolderProblem(c.folder);
    EXPECT_EQ(problem.empty(), c.good) << WideToUtf8(c.folder) << ": " << WideToUtf8(problem);
  }
  // The reason is a fragment without a capital or a full stop; the message puts the folder before
  // it and closes the sentence.
  EXPECT_EQ(InstallFolderMessage(u"C:\\A:B", InstallFolderProblem(u"C:\\A:B")),
            u"The folder \"C:\\A:B\" cannot be used: a colon may only follow the drive letter at the start of the folder.");
  EXPECT_EQ(InstallFolderProblem(u"C:\\Games\\Kestrel "),
            u"the folder name \"Kestrel \" ends with a blank, which Windows drops from a folder's name");
  EXPECT_EQ(InstallFolderProblem(u"C:\\Games\\Kestrel."),
            u"the folder name \"Kestrel.\" ends with a full stop, which Windows drops from a folder's name");
  EXPECT_EQ(InstallFolderProblem(u"C:\\Games\\..\\Kestrel"),
            u"it holds the folder name \"..\", which stands for another folder; give the folder's own path");
}

TEST(SetupWizardTextTest, TheCopyPagesBarShowsTheCopyThenThePostCopyTasksAsItsLastStep)
{
  EXPECT_EQ(CopyPageProgress(10, 0, 1000), 0);
  EXPECT_EQ(CopyPageProgress(11, 0, 1000), 0);
  EXPECT_EQ(CopyPageProgress(11, 1, 100), 0);
  EXPECT_EQ(CopyPageProgress(11, 500, 1000), 47) << "the copy fills the first 95 steps";
  EXPECT_EQ(CopyPageProgress(11, 5000, 1000), 95) << "never past its share";
  EXPECT_EQ(CopyPageProgress(11, 10, 0), 0);
  // A small installation is copied within one tick: the next ticks run the tasks.
  std::vector<int32_t> after;
  // The byte counts stay at 0 of 1000, yet the first value is 95: from state 12 on, the state
  // alone decides and the bar does not fall back.
  for (int32_t state : {12, 20, 25, 28, 30, 40, 45, 48, 50, 100}) after.push_back(CopyPageProgress(state, 0, 1000));
  EXPECT_EQ(after, (std::vector<int32_t>{95, 95, 96, 96, 97, 98, 98, 99, 100, 100}));
}
