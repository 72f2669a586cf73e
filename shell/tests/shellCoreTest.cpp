// The shell's rules that need no window: log lines, option typing and parsing, the
// folder history, path helpers, stream texts, TGA bytes and the progress arithmetic.
#include "shell/app/appUtil.hpp"
#include "shell/app/folderHistory.hpp"
#include "shell/app/options.hpp"
#include "shell/app/progress.hpp"
#include "shell/app/vxAppFuncts.hpp"

#include "base/tests/support/testFiles.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// A profile in memory: section and entry to text.
class MemoryProfile final : public IProfileAccess
{
public:
  // A missing entry reads as an empty text, so a reader cannot tell it from one stored as "". The
  // lookup uses find and not operator[], which would insert the missing key and spoil the tests
  // that count the entries of _values.
  std::string GetProfileText(const char *section, const char *entry) override
  {
    auto found = _values.find({section, entry});
    return found == _values.end() ? std::string() : found->second;
  }
  // Each call counts in _writes, even one that stores the same text again, so the tests can tell
  // "nothing was written" from "the same values were written".
  bool WriteProfileText(const char *section, const char *entry, const char *value) override
  {
    _values[{section, entry}] = value;
    ++_writes;
    return true;
  }
  std::map<std::pair<std::string, std::string>, std::string> _values;
  int _writes = 0;
};

// VxAppFuncts::Log takes a va_list, so this wrapper turns a plain argument list into one. The
// arguments must match the format, as with printf.
void Log(VxAppFuncts &log, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  log.Log(format, args);
  va_end(args);
}
} // namespace

TEST(LogFile, EntryStartsWithTimeAndTheLowSixteenBitsOfTheThread)
{
  std::tm time = {};
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  // The thread id is cut to its low 16 bits and padded to four hex digits: 0x1234ABCD gives ABCD
  // and 0x2A gives 002A. The fixed width keeps the prefix at one length, which the byte offsets in
  // the tests below rely on.
  EXPECT_EQ(FormatLogPrefix(time, 0x1234ABCDu), "\n09:05:07 - [ABCD]");
  EXPECT_EQ(FormatLogPrefix(time, 0x2Au), "\n09:05:07 - [002A]");
}

TEST(LogFile, IsNamedAfterTheProgramAndRewrittenAtEachStart)
{
  EXPECT_EQ(LogPathOf("C:\\Tools\\Vorlix2.exe"), "C:\\Tools\\Vorlix2.log");
  // The last dot here belongs to the folder "v.1" and not to the file name, so ".log" is appended.
  // Cutting at that dot would give "/opt/v.log". An empty program path stays empty and does not
  // become ".log".
  EXPECT_EQ(LogPathOf("/opt/v.1/editor"), "/opt/v.1/editor.log");
  EXPECT_EQ(LogPathOf(""), "");

  std::string path = TempFileName("editor.log");
  {
    // The block ends the first object before the second one opens the same path.
    VxAppFuncts first(path.c_str());
    Log(first, "first run %d", 1);
  }
  {
    VxAppFuncts second(path.c_str());
    ASSERT_TRUE(second.IsOpen());
    // Reports of the libraries reach the log through the installed object.
    AppFrameFunctions *previous = GAppFrameFunctions;
    // The installed object is a local of this block, so the previous one is put back before the
    // block ends. Otherwise the global pointer would be left pointing at a destroyed log.
    GAppFrameFunctions = &second;
    DiagWarning("warned %s", "once");
    DiagDataError("a message ending in a line feed\n");
    GAppFrameFunctions = previous;
  }
  std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.find("first run"), std::string::npos) << bytes;
  // Each entry starts a new line (CR LF); a message's own line feed leaves an empty line.
  // "\r\nhh:mm:ss - [XXXX]" is 19 bytes.
  ASSERT_EQ(bytes.size(), 19 + 11 + 19 + 33u);
  EXPECT_EQ(bytes.substr(0, 2), "\r\n");
  EXPECT_EQ(bytes.substr(10, 4), " - [");
  // The first entry is 19 bytes of prefix and 11 of text, so the second starts at 30 and its text
  // at 30 + 19 = 49.
  EXPECT_EQ(bytes.substr(19, 11), "warned once");
  EXPECT_EQ(bytes.substr(30, 2), "\r\n");
  // The text is 31 characters, and its own line feed is written as CR LF, which makes the 33 bytes
  // counted in the total of 82.
  EXPECT_EQ(bytes.substr(49), "a message ending in a line feed\r\n");
}

TEST(LogFile, TheListenedThreadsLinesAlsoReachItsListener)
{
  std::string path = TempFileName("listened.log");
  std::vector<std::string> heard;
  {
    VxAppFuncts log(path.c_str());
    // The callback is a lambda without captures, as it has to convert to a plain function pointer.
    // The vector travels as the context pointer instead, and it is declared outside the block so
    // that it outlives the log.
    log.SetThreadListener(
        Platform::CurrentThreadId(),
        [](void *context, const char *line) { static_cast<std::vector<std::string> *>(context)->push_back(line); },
        &heard);
    Log(log, "heard %d", 1);
    // The other thread is joined before the next call, so the order of the lines is fixed. Its
    // line must reach the file but not the vector.
    std::thread other([&] { Log(log, "another thread's line"); });
    other.join();
    Log(log, "heard %s", "twice");
    // Thread 0 with a null callback takes the listener off. The line after it goes to the file
    // alone.
    log.SetThreadListener(0, nullptr, nullptr);
    Log(log, "after the end");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"heard 1", "heard twice"}));
  std::string bytes = ReadFileBytes(path);
  for (const char *line : {"heard 1", "another thread's line", "heard twice", "after the end"})
    EXPECT_NE(bytes.find(line), std::string::npos) << "the log keeps every line: " << line;

  // Without a log file the listener still hears its thread.
  VxAppFuncts unopened((TestFolder("log") + "/missing/folder/y.log").c_str());
  heard.clear();
  unopened.SetThreadListener(
      Platform::CurrentThreadId(),
      [](void *context, const char *line) { static_cast<std::vector<std::string> *>(context)->push_back(line); },
      &heard);
  // The listener gets the formatted text without the time prefix, and it gets it even though the
  // file could not be opened.
  Log(unopened, "no file %d", 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"no file 3"}));
}

TEST(LogFile, UnopenableLogWritesNothing)
{
  // The folder "missing" is not there, so opening fails. The object can still be used: Log has to
  // return without a file to write to.
  VxAppFuncts log((TestFolder("log") + "/missing/folder/x.log").c_str());
  EXPECT_FALSE(log.IsOpen());
  Log(log, "nothing %d", 2);
}

TEST(LogFile, LinesOfManyThreadsStayWhole)
{
  std::string path = TempFileName("threads.log");
  {
    VxAppFuncts log(path.c_str());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < 200; ++i)
          Log(log, "thread %d line %03d", t, i);
      });
    for (std::thread &thread : threads)
      thread.join();
  }
  std::string bytes = ReadFileBytes(path);
  // Each entry begins with its line break. Skipping the first CR LF keeps getline from reporting
  // an empty line ahead of the first entry.
  std::istringstream lines(bytes.substr(2));
  std::string line;
  int count = 0;
  while (std::getline(lines, line))
  {
    ++count;
    ASSERT_EQ(line.size(), 17 + 17 + (count == 800 ? 0u : 1u)) << line;
  }
  EXPECT_EQ(count, 800);
}

TEST(LogFile, SourceControlTextsAreNamedByTheirTypeAndLoggedAsText)
{
  struct Case
  {
    uint32_t type;
    const char *line;
  } cases[] = {{1, "(SS) Note: depot %d\r\n"},   {2, "(SS) Warning: depot %d\r\n"},
               {3, "(SS) Error: depot %d\r\n"},  {4, "(SS) Status: depot %d\r\n"},
               {7, "(SS) Unknown: depot %d\r\n"}, {0, "(SS) Unknown: depot %d\r\n"}};
  // Types 1 to 4 have names of their own, while 0 and 7 stand for values outside that range and
  // fall back to "Unknown". The "%d" must come out unchanged, since the provider's text is
  // inserted as data.
  for (const Case &c : cases)
    EXPECT_EQ(FormatSccTextOutput("depot %d", c.type), c.line) << c.type;
  // The provider's text is never a format: "%d" reaches the log as it is.
  std::string path = TempFileName("scc.log");
  {
    VxAppFuncts log(path.c_str());
    AppFrameFunctions *previous = GAppFrameFunctions;
    GAppFrameFunctions = &log;
    EXPECT_EQ(SccTextOutput("depot %d %s", 7), 0);
    GAppFrameFunctions = previous;
  }
  EXPECT_NE(ReadFileBytes(path).find("(SS) Unknown: depot %d %s"), std::string::npos);
}

TEST(Options, TypeComesFromTheFirstCharacterOfTheName)
{
  struct Case
  {
    int32_t id;
    OptionType type;
  } cases[] = {
    {1000, OptionType::Program}, {1001, OptionType::Folder},  {1003, OptionType::SourceControl},
    {1004, OptionType::Check},   {1007, OptionType::Number},  {1017, OptionType::Text},
    {1020, OptionType::Colour},  {1022, OptionType::Folder},  {1038, OptionType::Check},
    {999, OptionType::Unknown},  {1039, OptionType::Unknown},
  };
  // 999 and 1039 lie just outside the table. OptionName still has to return a text for them that
  // OptionTypeOfName can read, and that text must give Unknown.
  for (const Case &c : cases)
    EXPECT_EQ(OptionTypeOfName(OptionName(c.id)), c.type) << c.id;
  // This walks the whole table, so an option whose name starts with a character that stands for no
  // type fails here with its id.
  for (int32_t id = FirstOptionId; id < FirstOptionId + OptionCount; ++id)
    EXPECT_NE(OptionTypeOfName(OptionName(id)), OptionType::Unknown) << id;
  // The leading backslash is the type character and stays part of the name. It is stored in the
  // profile with the name.
  EXPECT_STREQ(OptionName(1001), "\\DLL Folder");
  EXPECT_STREQ(OptionName(1022), "\\Path for \"Save to server\"");
}

TEST(Options, NumbersAndColoursParseWholeOrNotAtAll)
{
  struct Case
  {
    const char *text;
    bool isInt;
    int32_t intValue;
    bool isHex;
    uint32_t hexValue;
  } cases[] = {
    {"12", true, 12, true, 0x12},          {" -7 ", true, -7, false, 0},
    {"12a", false, 0, true, 0x12A},        {"ff00", false, 0, true, 0xFF00},
    {"", false, 0, false, 0},              {"2147483647", true, INT32_MAX, false, 0},
    {"2147483648", false, 0, false, 0},    {"-2147483648", true, INT32_MIN, false, 0},
    {"00FFFFFF", false, 0, true, 0xFFFFFF}, {"123456789", true, 123456789, false, 0},
    {"0x1F", false, 0, true, 0x1F},        {"1 2", false, 0, false, 0},
  };
  // The two parsers judge the same text separately. "12a" is no decimal number but is hex 0x12A.
  // "123456789" fits an int, yet its nine hex digits exceed 32 bits. "2147483648" is one above
  // INT32_MAX and has ten hex digits, so both refuse it. Blanks around a number are accepted, as
  // in " -7 ", but not inside it, as in "1 2".
  for (const Case &c : cases)
  {
    // 99 marks an untouched output. A parser that fails must leave the caller's variable as it
    // was, so the caller can put a default there beforehand.
    int32_t i = 99;
    uint32_t h = 99;
    EXPECT_EQ(ParseOptionInt(c.text, i), c.isInt) << c.text;
    EXPECT_EQ(i, c.isInt ? c.intValue : 99) << c.text;
    EXPECT_EQ(ParseOptionHex(c.text, h), c.isHex) << c.text;
    EXPECT_EQ(h, c.isHex ? c.hexValue : 99u) << c.text;
  }
  // The same text can be valid for one type and not for another: "12a" is refused as a number but
  // accepted as free text.
  EXPECT_FALSE(IsValidOptionText(OptionType::Number, "12a"));
  EXPECT_TRUE(IsValidOptionText(OptionType::Colour, "ff00"));
  EXPECT_TRUE(IsValidOptionText(OptionType::Text, "12a"));
}

TEST(Options, ReadersGiveDefaultsAndIdsOutsideTheTableAreRefused)
{
  MemoryProfile profile;
  OptionStore options;
  options.SetProfile(&profile);
  // The entries go in before Load, since the store reads the profile there. "yes" counts as set,
  // and the absent 1008 as not set.
  profile._values[{"CCONFIG", "#View normals"}] = "yes";
  profile._values[{"CCONFIG", "0Rotate step"}] = "15";
  profile._values[{"CCONFIG", "CBackgroun Color"}] = "zz";
  options.Load();
  EXPECT_TRUE(options.GetBool(1009));
  EXPECT_FALSE(options.GetBool(1008));
  EXPECT_EQ(options.GetInt(1013, 5), 15);
  EXPECT_EQ(options.GetInt(1014, 5), 5);
  // "zz" is not a hex number, so the background falls back to white, 0xFFFFFF.
  EXPECT_EQ(options.GetBackgroundColor(), 0xFFFFFFu);
  // With false as the last argument the change stays in memory. The write count at the end of the
  // test is still 0.
  options.SetString("ff00", 1020, false);
  EXPECT_EQ(options.GetBackgroundColor(), 0xFF00u);

  EXPECT_STREQ(options.GetString(999), "");
  EXPECT_STREQ(options.GetString(1039), "");
  // A negative id gives the caller's default instead of indexing the table. SetString below
  // refuses an id past the end before it saves anything, even though saving is asked for.
  EXPECT_EQ(options.GetInt(-5, 3), 3);
  EXPECT_FALSE(options.SetString("x", 1039, true));
  EXPECT_EQ(profile._writes, 0);
}

TEST(Options, SavingWritesAllUnderTheirWholeNames)
{
  MemoryProfile profile;
  OptionStore options;
  options.SetProfile(&profile);
  options.Load();
  ASSERT_TRUE(options.SetString("P:\\", 1002, true));
  // Saving one option writes the whole table, so a single SetString causes OptionCount writes.
  EXPECT_EQ(profile._writes, OptionCount);
  EXPECT_EQ(profile._values[(std::pair<std::string, std::string>{"CCONFIG", "\\Path for textures"})], "P:\\");
  EXPECT_EQ(profile._values[(std::pair<std::string, std::string>{"CCONFIG", "\\DLL Folder"})], "");
  // Only the folder part is kept, with its closing backslash: "D:\models\car.p3d" is stored as
  // "D:\models\". The second store proves that it also reached the profile, since it shares
  // nothing with the first but that profile.
  ASSERT_TRUE(options.StoreLastFolder(1023, "D:\\models\\car.p3d"));
  EXPECT_STREQ(options.GetString(1023), "D:\\models\\");
  OptionStore reread;
  reread.SetProfile(&profile);
  reread.Load();
  EXPECT_STREQ(reread.GetString(1023), "D:\\models\\");
}

TEST(FolderHistory, AddingPutsFirstAndDropsEqualFoldersWithoutRegardToCase)
{
  MemoryProfile profile;
  FolderHistory history;
  history.SetProfile(&profile);
  history.AddFolder("c:\\models");
  history.AddFolder("D:\\other");
  // Before this call the list is D:\other, c:\models. The new folder equals the second entry
  // except for case, so that one is dropped and the new spelling goes to the front, leaving two
  // entries.
  history.AddFolder("C:\\Models");
  EXPECT_STREQ(history.GetFolder(0), "C:\\Models");
  EXPECT_STREQ(history.GetFolder(1), "D:\\other");
  EXPECT_EQ(history.GetFolder(2), nullptr);
  // Adding folders without a Load leaves the count at 0, although GetFolder already returns them.
  // A loop over the folders added this way has to stop at GetFolder's null and not at the count.
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_EQ(profile.GetProfileText("HistoryPaths", "Path00"), "C:\\Models");
  EXPECT_EQ(profile.GetProfileText("HistoryPaths", "Path01"), "D:\\other");
}

TEST(FolderHistory, OnlyTwentyAreWrittenAndLoadingStopsAtTheFirstGap)
{
  MemoryProfile profile;
  // The entry names have two digits, Path00 to Path24, so numbers below ten need the leading zero.
  for (int i = 0; i < 25; ++i)
    profile._values[{"HistoryPaths", "Path" + std::string(i < 10 ? "0" : "") + std::to_string(i)}] =
      "F:\\f" + std::to_string(i);
  FolderHistory history;
  history.SetProfile(&profile);
  history.Load();
  EXPECT_EQ(history.GetCount(), 25);
  // With the profile emptied first, its size afterwards is exactly what Save wrote: 20 of the 25
  // loaded folders.
  profile._values.clear();
  history.Save();
  EXPECT_EQ(profile._values.size(), 20u);
  EXPECT_EQ(profile.GetProfileText("HistoryPaths", "Path19"), "F:\\f19");
  history.AddFolder("G:\\new");
  EXPECT_EQ(history.GetCount(), 21);
  EXPECT_EQ(profile.GetProfileText("HistoryPaths", "Path00"), "G:\\new");
  // The new folder takes Path00 and moves the others down by one. F:\f18 lands in the last slot,
  // Path19, and F:\f19 is no longer saved.
  EXPECT_EQ(profile.GetProfileText("HistoryPaths", "Path19"), "F:\\f18");

  // An empty entry ends the list just as a missing one does. Path00 to Path02 are loaded, and the
  // entries after the gap are ignored although they still hold text.
  profile._values[{"HistoryPaths", "Path03"}] = "";
  history.Load();
  EXPECT_EQ(history.GetCount(), 3);
}

TEST(PathHelpers, TextureRootMatchesOnlyAtAFolderBoundary)
{
  struct Case
  {
    const char *root;
    const char *path;
    const char *relative;
    const char *stripped;  // null: no match
  } cases[] = {
    {"P:\\", "p:\\data\\a.paa", "data\\a.paa", "data\\a.paa"},
    {"P:\\data", "P:\\dat", "P:\\dat", nullptr},
    {"P:\\data", "P:\\database\\a.paa", "P:\\database\\a.paa", nullptr},
    {"P:\\data", "P:\\DATA\\a.paa", "\\a.paa", "a.paa"},
    {"C:\\tex", "c:\\TEX\\wood.paa", "\\wood.paa", "wood.paa"},
    {"", "x\\y.paa", "x\\y.paa", "x\\y.paa"},
    {"C:\\tex", "D:\\tex\\w.paa", "D:\\tex\\w.paa", nullptr},
  };
  // MakeTexturePathRelative cuts off just the root, so a root without a closing backslash leaves
  // one at the front: "\a.paa". StripPathPrefix drops that separator as well. Without a match the
  // first returns the path unchanged and the second null. "P:\database" begins with "P:\data", but
  // the next character is no backslash, so it is not inside that root.
  for (const Case &c : cases)
  {
    EXPECT_STREQ(MakeTexturePathRelative(c.path, c.root), c.relative) << c.root << " " << c.path;
    EXPECT_STREQ(StripPathPrefix(c.root, c.path), c.stripped) << c.root << " " << c.path;
  }
  EXPECT_EQ(MakeTexturePathRelative(nullptr, "P:\\"), nullptr);
}

TEST(PathHelpers, LongFoldersAreShortenedForTheMenu)
{
  // The drive root stays, and "..." replaces the first folder. The result still has 35 characters,
  // so callers must not count on a limit of 30.
  EXPECT_EQ(ShortenFolderText("C:\\Documents\\Models\\Vehicles\\Car\\Textures"), "C:\\...\\Models\\Vehicles\\Car\\Textures");
  // 3 + 27 gives exactly 30 characters, the longest text tested here that has no need of
  // shortening.
  std::string thirty = "C:\\" + std::string(27, 'a');
  EXPECT_EQ(ShortenFolderText(thirty.c_str()), thirty);
  // At 43 characters this is too long, but no backslash follows the root, so there is no place to
  // cut and the text stays whole.
  std::string noBackslash = "C:\\" + std::string(40, 'b');
  EXPECT_EQ(ShortenFolderText(noBackslash.c_str()), noBackslash);
}

TEST(PathHelpers, InputFilterTakesTheExtensionOfAPath)
{
  // The format takes the pattern twice, once for the text shown and once for the filter itself.
  const char *format = "%s files|%s|All files (*.*)|*.*||";
  EXPECT_EQ(FileFilterFor(".p3d", format), "*.p3d files|*.p3d|All files (*.*)|*.*||");
  EXPECT_EQ(FileFilterFor(nullptr, format), "*.* files|*.*|All files (*.*)|*.*||");
  EXPECT_EQ(FileFilterFor("", format), "*.* files|*.*|All files (*.*)|*.*||");
  EXPECT_EQ(FileFilterFor("C:\\a.b\\model.p3d", format), "*.p3d files|*.p3d|All files (*.*)|*.*||");
  // The dot of "a.b" belongs to the folder. The file has no extension, so the pattern is a bare
  // "*", unlike the "*.*" given for a null or empty input.
  EXPECT_EQ(FileFilterFor("C:\\a.b\\noext", format), "* files|*|All files (*.*)|*.*||");
}

TEST(TgaFile, HeaderAndFooterBytes)
{
  std::ostringstream out;
  WriteTgaHeader(32, out, 0x1234, 2);
  WriteTgaHeader(8, out, 1, 1);
  WriteTgaFooter(out);
  std::string bytes = out.str();
  ASSERT_EQ(bytes.size(), 18u + 18u + 26u);
  // Width and height are stored low byte first, so 0x1234 appears as 34 12. The length is passed
  // to std::string because the bytes contain zeros, which would otherwise end the text at once.
  EXPECT_EQ(bytes.substr(0, 18), std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x34\x12\2\0\x20\x08", 18));
  // The second header starts at byte 18. Its image type is 3 for grey where the 32-bit one has 2
  // for true colour, while the last byte, the descriptor, is 8 in both.
  EXPECT_EQ(bytes[18 + 2], 3);
  EXPECT_EQ(bytes[18 + 17], 8);
  // After two headers of 18 bytes the footer starts at 36: two zero offsets of four bytes each,
  // then the 18-byte signature including its closing zero.
  EXPECT_EQ(bytes.substr(36), std::string("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26));
}

TEST(ModelHelpers, AddFaceByPointsAppendsOneFaceOnTheGivenPointsAndRefusesWhatNoFaceCanHold)
{
  ObjectData level;
  // The points get the indices 0 to 4, so 5 in the refused cases below is the first index that
  // does not exist.
  for (int32_t i = 0; i < 5; ++i)
    level.NewPoint()->SetPosition(Vector3P(float(i), 0, 0));
  // The return value is the index of the new face, and the points keep the order given. That order
  // is checked below, as it decides which way the face looks.
  EXPECT_EQ(AddFaceByPoints(level, 4, 3, 1, 0, 2), 0);
  EXPECT_EQ(AddFaceByPoints(level, 3, 4, 2, 1), 1);
  ASSERT_EQ(level.NFaces(), 2);
  FaceT quad(&level, 0), triangle(&level, 1);
  EXPECT_EQ(quad.N(), 4);
  EXPECT_EQ(triangle.N(), 3);
  const int32_t quadPoints[] = {3, 1, 0, 2}, trianglePoints[] = {4, 2, 1};
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(quad.GetPoint(i), quadPoints[i]) << i;
    EXPECT_EQ(quad.GetNormal(i), 0) << i;
    EXPECT_EQ(quad.GetU(i), 0.0f) << i;
    EXPECT_EQ(quad.GetV(i), 0.0f) << i;
  }
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(triangle.GetPoint(i), trianglePoints[i]) << i;
  EXPECT_TRUE(quad.GetTexture().IsEmpty());
  // A face record holds four vertices, and each must name a point of the level.
  EXPECT_EQ(AddFaceByPoints(level, 5, 0, 1, 2, 3, 4), -1) << "five vertices";
  EXPECT_EQ(AddFaceByPoints(level, 2, 0, 1), -1) << "no face of two vertices";
  EXPECT_EQ(AddFaceByPoints(level, 3, 0, 1, 5), -1) << "point 5 does not exist";
  EXPECT_EQ(AddFaceByPoints(level, 3, -1, 1, 2), -1) << "a negative index";
  EXPECT_EQ(level.NFaces(), 2) << "a refused face adds nothing";
}

TEST(StandardOutput, AStringTableTextIsFormattedWithItsArgumentsAndWrittenAsItIs)
{
  // 10004 is 'Select using "%s"'; the argument is never read as a format.
  ::testing::internal::CaptureStdout();
  PrintResourceToStdout(10004, "50% %s");
  PrintResourceToStdout(240, 8, 6, "???", 1, 2, 3);
  std::string written = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(written, "Select using \"50% %s\"Points: 8, Faces: 6, Sections: ???, Selected points: 1, "
                     "Selected faces: 2, Size on disk: 3 KB");
}

namespace
{
// The clock of the progress tests. It moves only when a test changes it, so no result depends on
// the speed of the machine.
uint32_t GFakeNow = 0;
uint32_t FakeTick() { return GFakeNow; }

void SetMessage(VxProgressBarFunctions &progress, int32_t id, ...)
{
  va_list args;
  va_start(args, id);
  progress.SetMessage(id, args);
  va_end(args);
}
} // namespace

TEST(Progress, AnnouncedDurationRulesUntilItHasPassed)
{
  VxProgressBarFunctions progress;
  progress._tick = FakeTick;
  ProgressBarFunctions *previous = SetProgressFunctions(&progress);
  // The chain of bars is read under the lock. With no bar linked the result is -1000, which
  // callers can tell from a bar at 0.
  progress.Lock();
  EXPECT_EQ(progress.ProgressThousandths(), -1000);
  progress.Unlock();
  {
    ProgressBar<int> bar(10);
    // Two of ten units are done after FinishStep, hence 200 thousandths. This is the value that
    // returns once the announced duration is over.
    bar.AdvanceNext(2);
    bar.FinishStep();
    EXPECT_EQ(progress.ProgressThousandths(), 200);
    GFakeNow = 4000000000u;  // an announcement across the tick counter's wrap
    SetMessage(progress, VxProgressBarFunctions::MessageEstimate, 10000);
    GFakeNow += 5000;
    // 5000 of the announced 10000 ms have passed, so the result is 500 and the bar's own 200 is
    // hidden.
    EXPECT_EQ(progress.ProgressThousandths(), 500);
    GFakeNow += 5000;
    EXPECT_EQ(progress.ProgressThousandths(), 200);
    // At the full 10000 ms the announcement ends. The call that noticed it also set the start to
    // 0, so reading the progress changes state.
    EXPECT_EQ(progress._estimateStart, 0u);
    // A duration of more than 71 minutes does not overflow the thousandths.
    SetMessage(progress, VxProgressBarFunctions::MessageEstimate, 100 * 60 * 1000);
    GFakeNow += 90 * 60 * 1000;
    // 90 of 100 minutes are 5,400,000 ms. Multiplied by 1000 that is more than 32 bits hold, so
    // the product needs a wider type to give 900.
    EXPECT_EQ(progress.ProgressThousandths(), 900);
  }
  SetProgressFunctions(previous);
}

TEST(Progress, StopPermissionLastsWhileTheBarThatAllowedItLives)
{
  VxProgressBarFunctions progress;
  ProgressBarFunctions *previous = SetProgressFunctions(&progress);
  {
    ProgressBar<int> outer(4);
    {
      ProgressBar<int> inner(2);
      inner.SetMessage(VxProgressBarFunctions::MessageStopAllowed);
      EXPECT_TRUE(progress._stopAllowed);
      // The depth recorded is the position in the chain of the bar that gave the permission, here
      // the second.
      EXPECT_EQ(progress._stopDepth, 2);
      progress.RequestStop();
      // The request belongs to the whole operation, so the outer bar sees it too.
      EXPECT_TRUE(inner.IsStopRequested());
      EXPECT_TRUE(outer.IsStopRequested());
    }
    // The bar at depth 2 is gone and took its permission with it, although the outer bar is still
    // running.
    EXPECT_FALSE(progress._stopAllowed);
  }
  SetProgressFunctions(previous);
}

// The hook runs once per bar linked, with the chain already holding it and the lock
// free for another thread; unlinking, and a reader's Lock and Unlock, do not run it.
TEST(Progress, TheLinkHookRunsOncePerBarOutsideTheLock)
{
  VxProgressBarFunctions progress;
  ProgressBarFunctions *previous = SetProgressFunctions(&progress);
  std::vector<int32_t> lengths;
  std::vector<bool> lockFree;
  std::vector<std::thread> readers;
  progress._barLinked = [&] {
    lengths.push_back(progress.ChainLength());
    // The flag is shared because the reader may still be running when the wait below gives up. A
    // local flag would then be written after the hook had returned.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    // Another thread has to try the lock. The thread that links the bar can take it again even
    // while holding it, as the nested Lock calls below show, so a try from here would prove
    // nothing.
    readers.emplace_back([&progress, taken] {
      progress.Lock();
      progress.Unlock();
      *taken = true;
    });
    // The wait is limited to 1000 times 10 ms. If the lock were held during the hook, the test
    // would record false and fail instead of hanging.
    for (int i = 0; i < 1000 && !*taken; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lockFree.push_back(*taken);
  };
  {
    ProgressBar<int> outer(4);
    {
      ProgressBar<int> inner(2);
      progress.Lock();
      progress.Lock();
      progress.Unlock();
      progress.Unlock();
    }
    ProgressBar<int> second(1);
  }
  // The threads are joined while the progress object they lock still exists. Destroying a thread
  // that was not joined would also end the process.
  for (std::thread &reader : readers) reader.join();
  // The outer bar makes the length 1 and the inner one 2. The inner bar is unlinked before the
  // last is made, so that one finds a length of 2 again.
  EXPECT_EQ(lengths, (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(lockFree, (std::vector<bool>{true, true, true}));
  // The hook holds references to locals of this test, so it is removed before they go.
  progress._barLinked = nullptr;
  SetProgressFunctions(previous);
}

TEST(Progress, MessageIsAStringTableTextFormattedWithItsArguments)
{
  VxProgressBarFunctions progress;
  EXPECT_TRUE(progress._messageChanged);
  // The flag starts out as true, so it has to be cleared first. Otherwise the check at the end
  // would hold without SetMessage doing anything.
  progress._messageChanged = false;
  SetMessage(progress, 368, 12);
  EXPECT_EQ(progress._message, "Remaining (estimated) time: 12 seconds");
  EXPECT_TRUE(progress._messageChanged);
}

TEST(Progress, RemainingTimeFollowsThePaceOfWholePercents)
{
  RemainingTimeEstimate estimate;
  int32_t seconds = -1;
  EXPECT_FALSE(estimate.Update(0.995f, 1000, seconds));  // 100 percent: no estimate
  // The first sight only takes the time, not the percent: the pace is then measured
  // from 0 percent, 1000 ms for 20 percent, 80 to go.
  EXPECT_FALSE(estimate.Update(0.10f, 1000, seconds));
  EXPECT_TRUE(estimate.Update(0.20f, 2000, seconds));
  EXPECT_EQ(seconds, 4);
  // The same whole percent again gives no new estimate, however much time has passed.
  EXPECT_FALSE(estimate.Update(0.20f, 2500, seconds));
  EXPECT_FALSE(estimate.Update(0.15f, 3000, seconds));  // going back starts over
  EXPECT_EQ(estimate._estimateCount, 0);
  EXPECT_EQ(estimate._lastPercent, 15);

  // Late in a long uptime the sum of five finish times needs more than 32 bits: the
  // estimates are those of the same run early in the uptime.
  RemainingTimeEstimate early, late;
  int32_t earlySeconds = 0, lateSeconds = 0;
  early.Update(0.01f, 1000, earlySeconds);
  late.Update(0.01f, 1000 + 3000000000u, lateSeconds);
  // One percent per second. The loop makes eleven estimates, but the count stays at 5, so just the
  // latest ones enter the average.
  for (int p = 2; p <= 12; ++p)
  {
    uint32_t t = 1000 + uint32_t(p) * 1000;
    ASSERT_TRUE(early.Update(float(p) / 100.0f, t, earlySeconds));
    ASSERT_TRUE(late.Update(float(p) / 100.0f, t + 3000000000u, lateSeconds));
    EXPECT_EQ(lateSeconds, earlySeconds) << p;
  }
  EXPECT_EQ(early._estimateCount, 5);
  // At 12 percent, 88 remain at one second each. The tolerance leaves room for rounding in the
  // averaged finish times.
  EXPECT_NEAR(earlySeconds, 88, 8);

  struct Case
  {
    int32_t seconds;
    uint32_t id;
    int32_t value;
  } cases[] = {{45, 368, 45}, {60, 368, 60}, {61, 367, 1}, {90, 367, 2}};
  // Up to 60 the value stays in seconds with text 368. Above that, text 367 takes minutes rounded
  // to the nearest: 61 gives 1 and 90 gives 2.
  for (const Case &c : cases)
  {
    uint32_t id;
    int32_t value;
    RemainingTimeEstimate::TextFor(c.seconds, id, value);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(value, c.value);
  }
}
