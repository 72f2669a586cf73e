// The stream commands as scripts use them: the table, the look-ahead rules of the tests
// and scans on memory streams, positions and files, and the bytes read ahead that go
// back to the input before anyone else reads it or uses its position.
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/fileIo.hpp"
#include "script/Services/ioStream.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A temporary folder in the Windows form, ending with a backslash, removed afterwards.
class TempFolder
{
public:
  // The temporary file serves to obtain an unused name. It is removed, and a folder of that name
  // is created in its place.
  TempFolder()
  {
    std::string file = Platform::CreateTempFileIn(Platform::GetTempFolder().c_str(), "vxs");
    Platform::RemoveFileAt(file.c_str());
    Platform::CreateFolderAt(file.c_str());
    _path = file + "\\";
  }
  // The closing backslash is cut off because Remove puts its own between the folder and a name.
  ~TempFolder() { Remove(_path.substr(0, _path.size() - 1)); }
  const std::string &Path() const { return _path; }
  // The path as a script text literal.
  std::string Quoted(const char *name = "") const { return "\"" + _path + name + "\""; }

  static void Write(const std::string &path, const std::string &bytes)
  {
    Platform::FileHandle file = Platform::OpenFileWrite(path.c_str());
    // ASSERT returns from this function alone: the test that called it goes on after a failed
    // open.
    ASSERT_NE(file, Platform::InvalidFile) << path;
    Platform::WriteFileData(file, bytes.data(), uint32_t(bytes.size()));
    Platform::CloseFile(file);
  }
  static std::string Read(const std::string &path)
  {
    Platform::FileHandle file = Platform::OpenFileRead(path.c_str());
    // A text of its own, so that a missing file can be told from an empty one, which gives "".
    if (file == Platform::InvalidFile) return "<missing>";
    std::string bytes(size_t(Platform::GetFileSizeOf(file)), '\0');
    Platform::ReadFileAt(file, 0, bytes.data(), uint32_t(bytes.size()));
    Platform::CloseFile(file);
    return bytes;
  }

private:
  // Empties the folder, calling itself for folders inside it, before removing the folder itself.
  static void Remove(const std::string &path)
  {
    struct Names
    {
      std::vector<std::pair<std::string, bool>> entries;
    } names;
    // The names are gathered first and deleted after the listing has ended, so the folder does not
    // change while it is being read. The lambda captures nothing, so the list reaches it through
    // the context pointer; each name is copied into a string there.
    Platform::ListFolder(
        path.c_str(),
        [](void *context, const char *name, bool isFolder) {
          static_cast<Names *>(context)->entries.emplace_back(name, isFolder);
        },
        &names);
    for (auto &[name, isFolder] : names.entries)
    {
      std::string full = path + "\\" + name;
      if (isFolder) Remove(full);
      else Platform::RemoveFileAt(full.c_str());
    }
    Platform::RemoveFolderAt(path.c_str());
  }
  std::string _path;
};
} // namespace

TEST(StreamCommands, RegistersTheTypeAndThirteenBinaryTwentySixUnarySixNularEntries)
{
  ServicesState s;
  EXPECT_EQ(s.Run("typeName (openMemoryStream \"\")"), "\"IOStream\"|0");
  // The tables are searched in lower case, although scripts write names such as exploreFor.
  for (const char *name : {"<<", "explorefor", "skipuntil", "get", "ignore", "testxmltag", "seekoutput", "seekinput",
                           "copyfileto", "shell", "renamefileto"})
    EXPECT_NE(s.state.FindOperators(name), nullptr) << name;
  // One overload formats a number, the other a text.
  EXPECT_EQ(s.state.FindOperators("inform")->_overloads.Size(), 2);
  EXPECT_EQ(s.state.FindOperators("inform")->_priority, 5);
  EXPECT_EQ(s.state.FindOperators("get")->_priority, 4);
  for (const char *name :
       {"openfile", "opennetworkstream", "opennetworkserver", "openmemorystream", "openhybridstream", "eatws",
        "eatwseol", "testnumber", "testnumberint", "testidentifier", "getxmltag", "eof", "shellcmdopenpipe", "getline",
        "getbuffer", "tellinput", "tellouput", "filesize", "deletefile", "backupfile", "createfolder",
        "createfolderex", "shellcmd", "shellcmdnowait", "setcd"})
    EXPECT_NE(s.state.FindFunctions(name), nullptr) << name;
  // "!" of a stream joins the engine's "!" as an overload.
  EXPECT_EQ(s.state.FindFunctions("!")->_overloads.Size(), 2);
}

TEST(StreamCommands, TestsLookAheadWithoutConsuming)
{
  // A successful test marks the bytes it matched but leaves them in the stream. After that, get 0
  // takes the marked bytes, get with a negative count takes that many fewer, and a positive count
  // takes that many bytes. With "123abc" and three digits marked, get -1 gives "12", and get 2
  // goes on with "3a". The number after the bar is the error code: a broken pattern such as "("
  // gives 26.
  ExpectCases({
      // The failed test looked at one byte: "get" 0 takes it.
      {"_s = openMemoryStream \"abc\"; testNumber _s; _s get 0", "\"a\"|0"},
      {"_s = openMemoryStream \"123abc\"; [_s exploreFor \"[0-9]+\", _s get 0, _s get 3]", "[true,\"123\",\"abc\"]|0"},
      {"_s = openMemoryStream \"123abc\"; _s exploreFor \"[0-9]+\"; [_s get -1, _s get 2]", "[\"12\",\"3a\"]|0"},
      // Every alternative is held at the front: the y further on is not a match.
      {"_s = openMemoryStream \"zy\"; [_s exploreFor \"x|y\", _s get 2]", "[false,\"zy\"]|0"},
      {"_s = openMemoryStream \"-12.5e3x\"; [testNumber _s, _s get 0]", "[true,\"-12.5e3\"]|0"},
      {"_s = openMemoryStream \"+7.x\"; [testNumberInt _s, _s get 0]", "[true,\"+7\"]|0"},
      {"_s = openMemoryStream \"_a1 b\"; [testIdentifier _s, _s get 0, testIdentifier _s]", "[true,\"_a1\",false]|0"},
      {"_s = openMemoryStream \"abc\"; _s ignore 1; [_s get 5, eof _s, !_s]", "[\"bc\",true,false]|0"},
      // A skip past the end of memory is a failure, not the end.
      {"_s = openMemoryStream \"ab\"; _s ignore 5; [eof _s, !_s]", "[false,true]|0"},
      {"_s = openMemoryStream \"ab\"; _s exploreFor \"(\"", "<null>|26"},
  });
}

TEST(StreamCommands, WhiteSpaceLinesAndSearches)
{
  std::string blanks(1000, ' ');
  // The cases hold plain pointers. The joined text of the first one is a temporary that lives
  // until this call ends, so it must not move into a table built beforehand. eatWSEOL leaves the
  // blanks and the line end marked, so get 0 returns them. For getLine, \r, \n, \r\n and \r\r\n
  // each end one line, but \r\r before another character ends two and gives an empty line between.
  // skipUntil stops in front of the match, so get 3 still returns "thr".
  ExpectCases({
      {("_s = openMemoryStream \"" + blanks + "q\"; eatWS _s; _s get 1").c_str(), "\"q\"|0"},
      {"_s = openMemoryStream CEsc \"  \\r\\nq\"; eatWSEOL _s; [_s get 0, _s get 1]", "[\"\r\n\",\"q\"]|0"},
      {"_s = openMemoryStream CEsc \"\\nq\"; eatWSEOL _s; [_s get 0, _s get 1]", "[\"\n\",\"q\"]|0"},
      {"_s = openMemoryStream CEsc \" \\nq\"; eatWSEOL _s; [_s get 0, _s get 1]", "[\" \n\",\"q\"]|0"},
      {"_s = openMemoryStream CEsc \"a\\rb\\r\"; [getLine _s, eof _s, getLine _s, eof _s]",
       "[\"a\",false,\"b\",true]|0"},
      {"_s = openMemoryStream CEsc \"a\\r\\r\\nb\\nc\"; [getLine _s, getLine _s, getLine _s, eof _s]",
       "[\"a\",\"b\",\"c\",true]|0"},
      {"_s = openMemoryStream CEsc \"a\\r\\rb\"; [getLine _s, getLine _s, getLine _s]", "[\"a\",\"\",\"b\"]|0"},
      {"_s = openMemoryStream \"one two three\"; _s skipUntil \"thr\"; _s get 3", "\"thr\"|0"},
      // Not found: nothing consumed, the rest kept in the look-ahead.
      {"_s = openMemoryStream \"one two\"; _s skipUntil \"xyz\"; _s get 3", "\"one\"|0"},
  });
}

TEST(StreamCommands, XmlTagsAreTestedAndParsed)
{
  // For "item" the answer is 1 for an opening tag, 2 for a tag that closes itself and 0 for a
  // closing one; an empty name matches nothing. getXMLTag returns a flat list, the tag's name
  // followed by attribute names and values in turn. It takes the tag out of the stream when a test
  // came before: then get 1 gives the "x" behind the tag, otherwise still the "<". An attribute
  // value without quotes is error 26. Doubled quotes in the script texts stand for one.
  ExpectCases({
      {"_r = []; {_r set [count _r, (openMemoryStream _x) testXMLTag \"item\"]} forEach [\"<item>\", \"<item/>\", "
       "\"</item>\"]; _r",
       "[1,2,0]|0"},
      {"_r = []; {_r set [count _r, (openMemoryStream _x) testXMLTag \"/item\"]} forEach [\"<item>\", \"<item/>\", "
       "\"</item>\"]; _r",
       "[1,1,0]|0"},
      {"(openMemoryStream \"< item ab=\"\"1\"\"  cd=\"\"x y\"\" >\") testXMLTag \"item\"", "1|0"},
      {"(openMemoryStream \"<item>\") testXMLTag \"\"", "0|0"},
      {"_s = openMemoryStream \"<a>x\"; _s testXMLTag \"a\"; [getXMLTag _s, _s get 1]", "[[\"a\"],\"x\"]|0"},
      {"_s = openMemoryStream \"<a bc=\"\"1\"\" de=\"\"2\"\"/>x\"; _s testXMLTag \"a\"; [getXMLTag _s, _s get 1]",
       "[[\"a\",\"bc\",\"1\",\"de\",\"2\"],\"x\"]|0"},
      // Without a test nothing is consumed.
      {"_s = openMemoryStream \"<a>x\"; [getXMLTag _s, _s get 1]", "[[\"a\"],\"<\"]|0"},
      {"_s = openMemoryStream \"<a b=1>\"; _s testXMLTag \"a\"; getXMLTag _s", "0|26"},
  });
}

TEST(StreamCommands, MemoryStreamsWriteTellSeekAndKeepTheirPositions)
{
  // Seeking the output overwrites in place: "X" at position 1 turns "abcd" into "aXcd", and the
  // position is then 2. fileSize counts the whole stream, also after bytes were skipped.
  // testIdentifier has to look at the blank to find the end of "abc", so the input stands at 4,
  // not 3. Assigning a stream shares it, so ignoring a byte through _s moves _b too. getBuffer of
  // a hybrid stream is nil, as the stream has no buffer to give.
  ExpectCases({
      {"_s = openMemoryStream \"\"; _s << \"ab\" << \"cd\"; getBuffer _s", "\"abcd\"|0"},
      {"_s = openMemoryStream \"\"; _s << \"abcd\"; _s seekOutput 1; _s << \"X\"; [getBuffer _s, tellOuput _s]",
       "[\"aXcd\",2]|0"},
      {"_s = openMemoryStream \"abcdef\"; _s ignore 2; [fileSize _s, tellInput _s, _s get 1]", "[6,2,\"c\"]|0"},
      {"_s = openMemoryStream \"abcdef\"; _s seekInput 4; [tellInput _s, _s get 9]", "[4,\"ef\"]|0"},
      // The bytes a test read ahead are back in the input for its position.
      {"_s = openMemoryStream \"abc def\"; testIdentifier _s; tellInput _s", "4|0"},
      {"_s = openMemoryStream \"abc\"; _b = _s; _s ignore 1; _b get 1", "\"b\"|0"},
      {"isNil {getBuffer (openHybridStream [openMemoryStream \"a\", openStandardIO])}", "true|0"},
      {"openHybridStream [1, 2]", "<null>|20"},
      {"str (openMemoryStream \"abc\")", "\"MemoryStream\"|0"},
  });
}

TEST(StreamCommands, TextFormShowsTheExaminedAndTheFollowingBytes)
{
  // The brackets hold the matched digits, and the a that ended the number follows them. The b is
  // not shown.
  ExpectCases({
      {"_s = openMemoryStream \"12ab\"; testNumber _s; str _s", "\"MemoryStream \"(12)a\"\"|0"},
  });
}

// Both values read one input but keep their own look-ahead. _a holds the 4 bytes "abc ", the
// hybrid takes bytes 4 to 6 and leaves the input at 7. _a get 4 then returns what _a holds and
// does not move the input.
TEST(StreamCommands, HybridStreamsReadWhatTheFirstLookAheadLeftInTheInput)
{
  // The first value's test took "abc " (it looked one byte past the identifier); the
  // bytes it read ahead went back, so the hybrid reads on from there.
  ExpectCases({
      {"_a = openMemoryStream \"abc def\"; testIdentifier _a; _h = openHybridStream [_a, _a]; "
       "[_h get 3, _a get 4, tellInput _a]",
       "[\"def\",\"abc \",7]|0"},
  });
}

TEST(StreamCommands, FilesShareOnePositionBetweenReadingAndWriting)
{
  // Declared before the state, so it is destroyed after it: the streams still held by script
  // variables are gone before the folder is removed.
  TempFolder folder;
  std::string path = folder.Path() + "f.txt";
  TempFolder::Write(path, "hello world");
  RecordingAppFrame frame;
  ServicesState s;
  std::string name = folder.Quoted("f.txt");
  // The test read up to the blank; the write lands right after it, not after what the
  // look-ahead read ahead.
  EXPECT_EQ(s.Run("_f = openFile [" + name + ", 3]; testIdentifier _f; _f << \"X\"; [tellInput _f, _f get 3, fileSize _f, tellInput _f]"),
            "[7,\"hel\",11,7]|0");
  // Dropping the last value that holds the stream closes the file, so that its bytes can be read
  // back below. The 0 gives the run a result.
  EXPECT_EQ(s.Run("_f = nil; 0"), "0|0");
  // "hello" and the blank are 6 bytes, so the X replaced the w at offset 6. The position after it
  // was 7 and the size stayed 11.
  EXPECT_EQ(TempFolder::Read(path), "hello Xorld");

  // Mode 2 starts the file anew: the 3 bytes of "new" replace all 11. Opening a missing file in
  // mode 1 gives nil without an error code.
  EXPECT_EQ(s.Run("_g = openFile [" + name + ", 2]; _g << \"new\"; _g = nil; isNil {openFile [" +
                  folder.Quoted("missing.txt") + ", 1]}"),
            "true|0");
  EXPECT_EQ(TempFolder::Read(path), "new");
  // Writing to a stream opened in mode 1 neither changes what is read nor leaves an error code.
  EXPECT_EQ(s.Run("_h = openFile [" + name + ", 1]; _h << \"x\"; [getLine _h, eof _h]"), "[\"new\",true]|0");
  EXPECT_EQ(s.Run("openFile [1, 2]"), "<null>|20");
}

TEST(StreamCommands, SkipOnAnOutputFileWritesZeroBytes)
{
  TempFolder folder;
  std::string path = folder.Path() + "z.bin";
  {
    // The inner block ends the life of the pair, so the file is closed before it is read back.
    ArchiveStreamPair pair;
    ASSERT_TRUE(OpenFilePair(path.c_str(), 2, pair));
    // Skipping on an output produces bytes: 300 zeros are written and the position moves by as
    // many.
    EXPECT_EQ(pair.output->Skip(300), ArchiveOk);
    EXPECT_EQ(pair.output->Tell(), 300);
  }
  EXPECT_EQ(TempFolder::Read(path), std::string(300, '\0'));
}

TEST(ArchiveStreams, MemoryReadsShortThenNothingAndOutputDoubles)
{
  char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ArchiveStreamMemoryIn in(ten, 10);
  char into[16];
  // Of the 16 bytes asked for, the 10 there are get delivered, and the result reports the
  // shortage.
  EXPECT_EQ(in.DataExchange(into, 16), ArchiveShortRead);
  EXPECT_EQ(in.Delivered(), 10);
  // The earlier shortage stays with the stream. A stream that is merely at its end, as the next
  // one after Skip(10), reports that nothing was read.
  EXPECT_EQ(in.DataExchange(into, 1), ArchiveShortRead) << "sticky";
  ArchiveStreamMemoryIn again(ten, 10);
  again.Skip(10);
  EXPECT_EQ(again.DataExchange(into, 16), ArchiveNothingRead);

  ArchiveStreamMemoryOut out;
  char hundred[100] = {};
  EXPECT_EQ(out.DataExchange(hundred, 100), ArchiveOk);
  // The buffer grows by doubling, so 100 bytes end in a capacity of 128, while Length counts what
  // was written.
  EXPECT_EQ(out.Capacity(), 128);
  EXPECT_EQ(out.Length(), 100);
  // Rewinding an output also empties it, which is why the negative position below ends at 0.
  out.Rewind();
  EXPECT_EQ(out.Length(), 0);
  out.Seek(-5, 1);
  EXPECT_EQ(out.Tell(), 0) << "a negative position becomes the length";

  char fixed[4];
  // Over a caller's buffer the stream cannot grow, so 5 bytes do not go into 4.
  ArchiveStreamMemoryOut full(fixed, 4);
  EXPECT_EQ(full.DataExchange(hundred, 5), ArchiveNothingRead);
}

TEST(FileCommands, FormatNumbersAndTextsByACFormat)
{
  // The text is the middle of a C format: flags, width, a point and the precision. "4.2" cuts
  // "abcdef" to 2 characters and pads them to 4. "0" is a flag without a width, so the usual 6
  // decimals appear. Error 26 answers an empty text, a lone "." or "-", any character that does
  // not belong there, and a width or precision as large as 99999 or 9999. The "*" is among those
  // refused because in C it would read its value from a further argument.
  ExpectCases({
      {"3.14159 inForm \"6.2\"", "\"  3.14\"|0"},
      {"\"abc\" inForm \"-5\"", "\"abc  \"|0"},
      {"\"abcdef\" inForm \"4.2\"", "\"  ab\"|0"},
      {"7 inForm \"05.1\"", "\"007.0\"|0"},
      // The width and the precision may each be left out, as in any C format.
      {"3.14159 inForm \".2\"", "\"3.14\"|0"},
      {"\"abcdef\" inForm \"-.3\"", "\"abc\"|0"},
      {"3.7 inForm \"4.\"", "\"   4\"|0"},
      {"1 inForm \"0\"", "\"1.000000\"|0"},
      {"1 inForm \".\"", "<null>|26"},
      {"1 inForm \"-\"", "<null>|26"},
      {"1 inForm \"1$\"", "<null>|26"},
      {"_v = 1 inForm \"\"; isNil \"_v\"", "<null>|26"},
      {"1 inForm \"5.*\"", "<null>|26"},
      {"1 inForm \"5s\"", "<null>|26"},
      {"1 inForm \"99999\"", "<null>|26"},
      {"\"a\" inForm \"5.9999\"", "<null>|26"},
      {"eoln", "\"\r\n\"|0"},
  });
}

TEST(FileCommands, ManageFilesAndFoldersOnATempTree)
{
  TempFolder folder;
  TempFolder::Write(folder.Path() + "a.txt", "A");
  TempFolder::Write(folder.Path() + "b.txt", "B");
  RecordingAppFrame frame;
  ServicesState s;
  auto q = [&](const char *name) { return folder.Quoted(name); };
  // Copying onto an existing file fails and keeps it.
  EXPECT_EQ(s.Run(q("a.txt") + " copyFileTo " + q("b.txt")), "false|0");
  EXPECT_EQ(TempFolder::Read(folder.Path() + "b.txt"), "B");
  EXPECT_EQ(s.Run(q("a.txt") + " copyFileTo " + q("c.txt")), "true|0");
  EXPECT_EQ(TempFolder::Read(folder.Path() + "c.txt"), "A");
  // Renaming does not replace an existing file either; c.txt is still there for the next line.
  EXPECT_EQ(s.Run(q("c.txt") + " renameFileTo " + q("b.txt")), "false|0");
  EXPECT_EQ(s.Run(q("c.txt") + " renameFileTo " + q("d.txt")), "true|0");
  EXPECT_EQ(s.Run("[deleteFile " + q("d.txt") + ", deleteFile " + q("d.txt") + "]"), "[true,false]|0");

  // A missing file: its backup name, nothing made.
  EXPECT_EQ(s.Run("backupFile " + q("none.txt")), "\"" + folder.Path() + "none.txt.bak\"|0");
  EXPECT_EQ(TempFolder::Read(folder.Path() + "none.txt.bak"), "<missing>");
  // The backup moves the file: its content is then under the .bak name and a.txt is gone.
  EXPECT_EQ(s.Run("backupFile " + q("a.txt")), "\"" + folder.Path() + "a.txt.bak\"|0");
  EXPECT_EQ(TempFolder::Read(folder.Path() + "a.txt.bak"), "A");
  EXPECT_EQ(TempFolder::Read(folder.Path() + "a.txt"), "<missing>");

  // A folder level in the way is a file: the folder is not there afterwards.
  EXPECT_EQ(s.Run("createFolderEx " + q("x\\y\\z")), "true|0");
  EXPECT_EQ(s.Run("createFolderEx " + q("b.txt\\y")), "false|0");
  // The second call returns false because the folder is there already.
  EXPECT_EQ(s.Run("[createFolder " + q("w") + ", createFolder " + q("w") + "]"), "[true,false]|0");

  // The current folder belongs to the whole process. It is put back for later tests and because
  // Windows does not remove a folder that is current. The check between uses EXPECT, which goes on
  // after a failure, so the restoring line is still reached.
  std::string here = Platform::GetCurrentFolder();
  EXPECT_EQ(s.Run("[SetCD " + q("x") + ", GetCD]"), "[true,\"" + folder.Path() + "x\"]|0");
  Platform::SetCurrentFolder(here.c_str());
  // homeFolder must be the leading part of the hostingApp path, and its last character, read with
  // @ -1, a backslash.
  EXPECT_EQ(s.Run("(hostingApp find homeFolder) == 0 && (homeFolder @ -1) == \"\\\""),
            "true|0");
}

TEST(FileCommands, BackupOfAReadOnlyFileIsRefused)
{
  TempFolder folder;
  std::string path = folder.Path() + "r.txt";
  TempFolder::Write(path, "R");
  // ASSERT, because without the read-only mark the refusals below would prove nothing.
  ASSERT_TRUE(Platform::SetReadOnlyAt(path.c_str(), true));
  RecordingAppFrame frame;
  ServicesState s;
  // A refused backup answers with an empty name, where a missing file still gets its .bak name.
  // Deleting is refused as well.
  EXPECT_EQ(s.Run("[backupFile " + folder.Quoted("r.txt") + ", deleteFile " + folder.Quoted("r.txt") + "]"),
            "[\"\",false]|0");
  EXPECT_EQ(TempFolder::Read(path), "R");
}
