/*
 * Exercises the stream and file buffer layer, from readers over memory up to files on disk. Input
 * streams fetch windows of bytes from a buffer or from the file server, and keep the end of the
 * data, a failure and an error code apart. Output streams collect bytes, which reach the file
 * through the same server. Tests that need faults or a record of requests set up a
 * FaultyFileServer before they open a file, and messages are caught by a RecordingAppFrame.
 */
#include "base/QStream/fileBuffer.hpp"
#include "base/QStream/fileServer.hpp"
#include "base/QStream/qStream.hpp"
#include "base/tests/support/faultyFileServer.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::HasSubstr;

TEST(QIStream, EmptyMemoryStreamEndsWithoutFailing)
{
  QIStrStream in(nullptr, 0);
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.Eof());
  EXPECT_FALSE(in.Fail());
}

TEST(QIStream, ShortReadSetsBothFlagsAndAFurtherReadChangesNothing)
{
  const char data[] = "abcdefgh";
  QIStrStream in(data, 8);
  in.SeekG(4);
  char to[10];
  EXPECT_EQ(in.Read(to, 10), 4u);
  EXPECT_TRUE(in.Eof());
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(in.Read(to, 10), 0u);
  EXPECT_EQ(in.tellg(), 8u);
}

TEST(QIStream, SeekBeyondTheDataMovesToTheEnd)
{
  QIStrStream in("abc", 3);
  in.SeekG(100);
  EXPECT_EQ(in.tellg(), 3u);
  EXPECT_EQ(in.Get(), -1);
  in.SeekG(-2, 2);
  EXPECT_EQ(in.Get(), 'b');
  EXPECT_TRUE(in.Eof()) << "a seek inside the window keeps the end flag";
}

TEST(QIStream, LineEndsOfEveryKind)
{
  // A carriage return with a line feed after it is one line end, and a lone one counts too, even
  // as the last byte. Without a line end NextLine runs to the end of the data and returns false,
  // as for "ab".
  struct Case
  {
    std::string data;
    bool result;
    int next;
  } cases[] = {{"a\r\nb", true, 'b'}, {"a\rb", true, 'b'}, {"a\r", true, -1}, {"a\nb", true, 'b'}, {"ab", false, -1}};
  for (const Case &c : cases)
  {
    QIStrStream in(c.data.data(), QFileSize(c.data.size()));
    EXPECT_EQ(in.NextLine(), c.result) << c.data;
    EXPECT_EQ(in.Get(), c.next) << c.data;
  }
  std::string text = "abcdef\nxyz";
  QIStrStream in(text.data(), QFileSize(text.size()));
  // Four bytes hold three characters and the terminator. ReadLine keeps "abc", drops "def" and
  // still consumes the line feed, so the next byte is 'x'. The last call returns false for the
  // missing line end and yet delivers "yz", so a caller that stops on false must take the text
  // first.
  char line[4];
  EXPECT_TRUE(in.ReadLine(line, sizeof(line)));
  EXPECT_STREQ(line, "abc");
  EXPECT_EQ(in.Get(), 'x');
  EXPECT_FALSE(in.ReadLine(line, sizeof(line)));
  EXPECT_STREQ(line, "yz");
}

TEST(MemoryLineReader, ReadsLinesAsTheStreamsDo)
{
  // Random texts of short lines with every kind of line end, read with several line
  // sizes by both readers: the results, the lines and the positions agree.
  uint32_t seed = 12345;
  // The seed is fixed, so a failing text comes back on a rerun. The comma operator updates the
  // seed, which wraps modulo 2^32, and then returns bits 16 to 30, since the low bits of such a
  // generator repeat quickly.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char alphabet[] = "ab\r\n";
  for (int round = 0; round < 300; ++round)
  {
    std::string text(next() % 40, ' ');
    for (char &c : text) c = alphabet[next() % 4];
    size_t size = 1 + next() % 6;
    QIStrStream stream(text.data(), QFileSize(text.size()));
    MemoryLineReader memory(text.data(), uint32_t(text.size()));
    for (int line = 0; line < 50; ++line)
    {
      std::vector<char> a(size, 'x'), b(size, 'y');
      bool skip = (next() & 3) == 0;
      bool ra = skip ? stream.NextLine() : stream.ReadLine(a.data(), size);
      bool rb = skip ? memory.NextLine() : memory.ReadLine(b.data(), size);
      ASSERT_EQ(ra, rb) << text;
      if (!skip) { ASSERT_STREQ(a.data(), b.data()) << text; }
      if (!ra) break;
    }
    EXPECT_EQ(stream.Get(), memory.Get());
  }
}

// Unget at the start does nothing here, whereas QIStrStream stops on an assertion for the same
// call. The end flag comes from the Get that finds nothing, not from reading the last byte. That
// Get does not move the position, so one Unget gives 'b' again.
TEST(MemoryLineReader, EndFlagAndUnget)
{
  MemoryLineReader in("ab", 2);
  in.Unget();
  EXPECT_EQ(in.Get(), 'a') << "nothing to put back at the start";
  EXPECT_EQ(in.Get(), 'b');
  EXPECT_FALSE(in.Eof());
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.Eof());
  in.Unget();
  EXPECT_EQ(in.Get(), 'b');
  char line[3];
  MemoryLineReader empty(nullptr, 0);
  EXPECT_FALSE(empty.ReadLine(line, sizeof(line)));
  EXPECT_STREQ(line, "");
}

TEST(QOStream, MemoryStreamGrowsByDoublingAndKeepsEverything)
{
  QOStrStream out;
  std::string data = PatternBytes(100000);
  // The second write crosses a growth step: 65536 bytes would hold the first 60000 but not all
  // 100000, so doubling ends at 131072. What was written earlier must survive the growth.
  out.Write(data.data(), 60000);
  out.Write(data.data() + 60000, 40000);
  EXPECT_EQ(out.GetBuffer()->GetSize(), 131072u);
  EXPECT_EQ(out.GetWrittenSize(), 100000u);
  EXPECT_EQ(std::string(out.GetData(), 100000), data);

  QIStrStream in;
  in.InitFromOutput(out);
  EXPECT_EQ(in.GetDataSize(), 100000u);
  in.SeekG(70000);
  EXPECT_EQ(in.Get(), (unsigned char)data[70000]);
}

TEST(LSError, TextsAndTheMappingOfSystemErrors)
{
  EXPECT_STREQ(GetErrorText(LSOK), "No error");
  EXPECT_STREQ(GetErrorText(LSNoFile), "No such file");
  EXPECT_STREQ(GetErrorText(LSDiskFull), "Disk full");
  EXPECT_STREQ(GetErrorText(LSNoEntry), "No entry");
  EXPECT_STREQ(GetErrorText(LSUnknownError), "Unknown error");
  struct
  {
    uint32_t win32;
    int32_t code;
  } cases[] = {{2, 1}, {5, 8}, {19, 8}, {32, 8}, {33, 8}, {65, 8}, {23, 9}, {29, 9}, {30, 9}, {39, 7}};
  for (auto c : cases) EXPECT_EQ(Win32ErrorToLSError(c.win32), c.code) << c.win32;
  RecordingAppFrame frame;
  EXPECT_EQ(Win32ErrorToLSError(112), LSUnknownError);
  auto logs = frame.Texts(RecordingAppFrame::Kind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], HasSubstr("Unknown error 112 "));
}

TEST(LSErrorDeathTest, CodeElevenHasNoText)
{
  // The block runs in a child process and its error output is what gets matched, so the frame has
  // to be built inside the block.
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        GetErrorText(11);
      },
      HasSubstr("LSError"));
}

namespace
{
// A stream kind that forgets to release its window before the base destructor runs.
class WindowKeepingStream : public QIStream
{
public:
  WindowKeepingStream() { _buf = QIStreamWindow(new QIStreamBuffer(4), 0, 4); }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize) override { return buf; }
  bool PreRead(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  QFileSize GetDataSize() const override { return 4; }
};
} // namespace

TEST(QIStreamDeathTest, MisuseStopsWithTheCheckedCondition)
{
  struct Case
  {
    void (*misuse)();
    const char *text;
  };
  // Each case breaks one precondition: Unget at position 0, 16 used bytes in a buffer of 8, a size
  // of 2^33 that QFileSize cannot hold, a page of 100 bytes, and a window still held at
  // destruction. The texts quote the asserted expressions, so rewording an assertion changes this
  // table too.
  const Case cases[] = {
      {[] {
         QIStrStream in("ab", 2);
         in.Unget();
       },
       "Assertion failed '_readFromBuf>0'"},
      {[] {
         Ref<QIStreamBuffer> buffer = new QIStreamBuffer(4);
         buffer->Resize(8, 16);
       },
       "Assertion failed '_bufferSize>=(QFileSize)used'"},
      {[] { CheckedFileSize(int64_t(1) << 33); }, "Assertion failed 'QFileSize(value)==value'"},
      {[] { Ref<QIStreamBuffer> page = new QIStreamBufferPage(100); }, "Assertion failed 'size ==pageSize'"},
      {[] { WindowKeepingStream stream; }, "Assertion failed '_buf==0'"},
  };
  for (const Case &each : cases)
    EXPECT_DEATH(
        {
          RecordingAppFrame frame(true);
          each.misuse();
        },
        HasSubstr(each.text));
}

// A missing file makes the stream fail but is no system error: Fail is set and the code stays 0.
// Removing a file that is not there counts as success, so clean-up needs no check for existence.
TEST(QIFStream, MissingFileFailsWithoutAnErrorCode)
{
  QIFStream in;
  in.Open(TempFileName("missing").c_str());
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(in.GetDataSize(), 0u);
  EXPECT_EQ(in.Get(), -1);
  EXPECT_EQ(in.GetError(), 0);
  EXPECT_EQ(FileSize(TempFileName("missing").c_str()), 0u);
  EXPECT_TRUE(FileRemove(TempFileName("missing").c_str()));
}

TEST(QIFStream, RangesOfAFile)
{
  std::string name = TempFileName("ranges");
  std::string data = PatternBytes(20000);
  WriteWholeFile(name, data);
  {
    QIFStream in;
    in.Open(name.c_str(), 10000, 50);
    EXPECT_FALSE(in.Fail());
    EXPECT_EQ(in.GetDataSize(), 50u);
    char got[60];
    EXPECT_EQ(in.Read(got, 60), 50u);
    EXPECT_EQ(std::string(got, 50), data.substr(10000, 50));
  }
  {
    QIFStream in;
    in.Open(name.c_str(), 30000);
    EXPECT_EQ(in.GetDataSize(), 0u);
    EXPECT_EQ(in.Get(), -1);
  }
  EXPECT_EQ(FileSize(name.c_str()), 20000u);
  EXPECT_TRUE(FileExists(name.c_str()));
  EXPECT_TRUE(FileRemove(name.c_str()));
  EXPECT_FALSE(FileExists(name.c_str()));
}

TEST(QIFStream, ReadsPageByPageAndRereadsAfterASeekBack)
{
  std::string name = TempFileName("pages");
  std::string data = PatternBytes(20000);
  WriteWholeFile(name, data);
  FaultyFileServer server;
  QIFStream in;
  in.Open(name.c_str());
  std::string got;
  for (int c; (c = in.Get()) >= 0;) got.push_back(char(c));
  EXPECT_EQ(got, data);
  // 20000 bytes fill two pages of 8192 and 3616 bytes of a third. The Get that finds the end asks
  // once more for the page holding position 20000, which is again 16384.
  EXPECT_EQ(server.pagesRead, (std::vector<QFileSize>{0, 8192, 16384, 16384}));
  in.SeekG(0);
  EXPECT_FALSE(in.Eof());
  EXPECT_FALSE(in.Fail());
  EXPECT_EQ(in.Get(), (unsigned char)data[0]);

  server.preloads.clear();
  in.PreReadSequential(100000);
  EXPECT_EQ(server.preloads.size(), 1u) << "the file has only 20000 bytes";
  in.Close();
  FileRemove(name.c_str());
}

TEST(FileBuffer, PreloadSequentialGoesInStepsOfThirtyTwoKiB)
{
  std::string name = TempFileName("preload");
  WriteWholeFile(name, PatternBytes(200000));
  FaultyFileServer server;
  Ref<FileBufferLoading> buffer = new FileBufferLoading(name.c_str());
  buffer->PreloadSequential(0, 100000);
  EXPECT_EQ(server.preloads, (std::vector<std::pair<QFileSize, QFileSize>>{
                                 {0, 32768}, {32768, 32768}, {65536, 32768}, {98304, 1696}}));
  EXPECT_EQ(server.preloadPriorities, (std::vector<int32_t>{1, 1, 1, 1}));
  buffer.Free();
  FileRemove(name.c_str());
}

TEST(FileBuffer, PartsShareThePagesOfTheWholeFile)
{
  std::string name = TempFileName("sub");
  std::string data = PatternBytes(16384);
  WriteWholeFile(name, data);
  Ref<FileBufferLoading> file = new FileBufferLoading(name.c_str());
  // The size asked for is far beyond the file and is cut to what follows the start: 16384 - 10000
  // = 6384.
  Ref<FileBufferSub> part = new FileBufferSub(file.GetRef(), 10000, 0xFFFFFFFE);
  EXPECT_EQ(part->GetSize(), 6384u);
  QIStreamWindow window;
  window = part->ReadBuffer(window, 0);
  // The window is the whole file's page, counted from the part's start. Position 10000 lies in the
  // page at 8192, so the window starts at 8192 - 10000 = -1808. A start below zero is therefore
  // valid and must stay signed.
  EXPECT_EQ(window._start, -1808);
  EXPECT_EQ(window._len, 8192u);

  QIStreamDataSource in;
  in.SetSource(part.GetRef());
  EXPECT_EQ(in.Get(), (unsigned char)data[10000]);
  char rest[7000];
  EXPECT_EQ(in.Read(rest, sizeof(rest)), 6383u);
  EXPECT_EQ(std::string(rest, 6383), data.substr(10001));

  Ref<FileBufferSub> beyond = new FileBufferSub(file.GetRef(), 20000, 10);
  EXPECT_EQ(beyond->GetSize(), 0u);
  in.SetSource(nullptr);
  part.Free();
  beyond.Free();
  file.Free();
  FileRemove(name.c_str());
}

TEST(FileBuffer, ReadFromMemoryGoesInWindowsOfFourKiB)
{
  Ref<FileBufferMemory> memory = new FileBufferMemory(6000);
  std::string data = PatternBytes(6000);
  std::memcpy(memory->GetWritableData(), data.data(), 6000);
  std::string got(10000, '\0');
  // From position 1000 on there are 5000 bytes, more than one window of 4096 holds, so the copy
  // has to join windows.
  EXPECT_EQ(memory->Read(got.data(), 1000, 10000), 5000u);
  EXPECT_EQ(got.substr(0, 5000), data.substr(1000));
}

TEST(FileBuffer, ReadErrorIsNotTheEndOfTheFile)
{
  std::string name = TempFileName("readerror");
  WriteWholeFile(name, PatternBytes(30000));
  FaultyFileServer server;
  // Position 9000 lies in the second page, so the first 8192 bytes still arrive. The error code is
  // what tells this short read from the end of the file.
  server.readErrorAt = 9000;
  QIFStream in;
  in.Open(name.c_str());
  char chunk[30000];
  EXPECT_EQ(in.Read(chunk, sizeof(chunk)), 8192u);
  EXPECT_TRUE(in.Fail());
  EXPECT_EQ(in.GetError(), LSDiskError);
  in.Close();
  FileRemove(name.c_str());
}

TEST(FileBuffer, LoadedFileAndItsShortRead)
{
  std::string name = TempFileName("loaded");
  std::string data = PatternBytes(5000);
  WriteWholeFile(name, data);
  Ref<FileBufferLoaded> loaded = new FileBufferLoaded(name.c_str(), 100, 50);
  ASSERT_EQ(loaded->GetSize(), 50u);
  EXPECT_EQ(std::string(loaded->GetData(), 50), data.substr(100, 50));
  Ref<FileBufferLoaded> missing = new FileBufferLoaded(TempFileName("nothere").c_str());
  EXPECT_EQ(missing->GetSize(), 0u);
  EXPECT_FALSE(missing->GetError());
  FileRemove(name.c_str());
}

TEST(QOFStream, SeekBackIntoTheBufferOverwritesInPlace)
{
  std::string name = TempFileName("seekback");
  {
    QOFStream out(name.c_str());
    out.WriteString("hello world");
    // Putting '!' at 4 replaces the 'o', and "XY" then covers the blank and the 'w' at 5 and 6.
    // The flush between them must neither move the position nor cut off the "orld" behind it.
    out.SeekP(4);
    out.Put('!');
    EXPECT_EQ(out.TellP(), 5u);
    out.Flush(0);
    out.WriteString("XY");
    out.Close();
    EXPECT_FALSE(out.Fail());
  }
  EXPECT_EQ(ReadFileBytes(name), "hell!XYorld");
  FileRemove(name.c_str());
}

TEST(QOFStream, LongNamesWithSlashesOpen)
{
  // Longer than any fixed buffer for the conversion of slashes.
  std::string name = TempFileName("long");
  for (int i = 0; i < 8; ++i) name += "/" + std::string(90, char('a' + i));
  QOFStream out(name.c_str());
  EXPECT_TRUE(out.Fail()) << "the folders do not exist";
  out.Close();

  std::string folder = TempFileName("dir");
  Platform::CreateFolderAt(folder.c_str());
  std::string inFolder = folder + "/f.txt";
  QOFStream file(inFolder.c_str());
  file.WriteString("x");
  file.Close();
  EXPECT_FALSE(file.Fail());
  EXPECT_EQ(ReadFileBytes(inFolder), "x");
  FileRemove(inFolder.c_str());
  Platform::RemoveFolderAt(folder.c_str());
}

TEST(QOFStream, UnwritableFileFailsWithACode)
{
  QOFStream out(TempFileName("no/such/folder/file").c_str());
  EXPECT_TRUE(out.Fail());
  EXPECT_NE(out.GetError(), LSOK);
  out.WriteString("dropped");
  out.Close();
}

TEST(QOFStream, FullDiskAndFailedSeekAndCloseAreReported)
{
  std::string name = TempFileName("full");
  {
    // In each block the server is declared before the stream, so the stream is destroyed first,
    // while the server is still there to answer it.
    FaultyFileServer server;
    server.writeLimit = 70000;
    QOFStream out(name.c_str());
    std::string data = PatternBytes(200000);
    out.Write(data.data(), QFileSize(data.size()));
    out.Close();
    EXPECT_TRUE(out.Fail());
    EXPECT_EQ(out.GetError(), LSDiskFull);
  }
  EXPECT_EQ(ReadFileBytes(name).size(), 70000u) << "nothing more is written after the short write";
  {
    FaultyFileServer server;
    server.failSeek = true;
    QOFStream out(name.c_str());
    out.WriteString("abc");
    // Position 100000 lies beyond the three buffered bytes, so the stream needs a real seek from
    // the server, and that is the call made to fail.
    out.SeekP(100000);
    EXPECT_TRUE(out.Fail());
    EXPECT_EQ(out.GetError(), LSDiskError);
  }
  {
    FaultyFileServer server;
    server.failClose = true;
    QOFStream out(name.c_str());
    out.WriteString("abc");
    out.Close();
    EXPECT_TRUE(out.Fail());
    EXPECT_EQ(out.GetError(), LSDiskError);
  }
  FileRemove(name.c_str());
}

TEST(FileServer, TimeStampAndCopy)
{
  EXPECT_STREQ(GFileServerFunctions->GetHandleName(0x1c4), "Handle 1c4");
  std::string name = TempFileName("stamp");
  WriteWholeFile(name, "content");
  uint32_t stamp = FileTimeStamp(name.c_str());
  EXPECT_GT(stamp, 1500000000u);
  std::string copy = TempFileName("copy");
  GFileServerFunctions->Copy(name.c_str(), copy.c_str());
  EXPECT_EQ(ReadFileBytes(copy), "content");
  FileRemove(name.c_str());
  FileRemove(copy.c_str());
}

TEST(QIPreprocessedStream, WindowsEndAtLineFeedsAndCountLines)
{
  const char text[] = "x\ny\n";
  QIPreprocessedStream in(new QIStrStream(text, 4));
  in.SetSourceInfo(RString("config.cpp"), 1);
  EXPECT_EQ(in.Get(), 'x');
  EXPECT_EQ(in.GetSourceInfo().line, 1);
  EXPECT_EQ(in.Get(), '\n');
  EXPECT_EQ(in.Get(), 'y');
  EXPECT_EQ(in.GetSourceInfo().line, 2);
  EXPECT_STREQ(in.GetSourceInfo().name, "config.cpp");
  EXPECT_EQ(in.Get(), '\n');
  EXPECT_EQ(in.Get(), -1);
  EXPECT_EQ(in.GetDataSize(), 4u);
}

TEST(QIPreprocessedStream, ReadsFilesPageByPage)
{
  std::string name = TempFileName("lines");
  std::string data;
  // The lines add up to 28890 bytes, which is four pages, so some lines run across a page boundary
  // and arrive in two pieces. A piece that ends with its page and not with a line feed must not
  // count as a line.
  for (int i = 0; i < 3000; ++i) data += "line " + std::to_string(i) + "\n";
  WriteWholeFile(name, data);
  QIFStream *file = new QIFStream;
  file->Open(name.c_str());
  QIPreprocessedStream in(file);
  std::string got;
  for (int c; (c = in.Get()) >= 0;) got.push_back(char(c));
  EXPECT_EQ(got, data);
  EXPECT_EQ(in.GetSourceInfo().line, 3001) << "reading on past the last line feed starts a line";
  FileRemove(name.c_str());
}

TEST(FileBuffer, MappedRangesOfAFile)
{
  std::string name = TempFileName("mapped");
  std::string data = PatternBytes(100000);
  WriteWholeFile(name, data);
  GUseFileMapping = true;
  {
    // The size comes first here, then the name and the start. 70001 is no multiple of a memory
    // page, while a mapping has to begin on one, so the buffer must map from further back and skip
    // to the start.
    Ref<FileBufferMapped> mapped = new FileBufferMapped(5000, name.c_str(), 70001);
    ASSERT_FALSE(mapped->GetError());
    EXPECT_EQ(mapped->GetSize(), 5000u);
    EXPECT_EQ(std::string(mapped->GetData(), 5000), data.substr(70001, 5000));
    QIStreamDataSource in;
    in.SetSource(mapped.GetRef());
    in.SeekG(4999);
    EXPECT_EQ(in.Get(), (unsigned char)data[75000]);
    in.SetSource(nullptr);

    Ref<FileBufferMapped> tail = new FileBufferMapped(50000, name.c_str(), 90000);
    EXPECT_EQ(tail->GetSize(), 10000u);
    Ref<FileBufferMapped> missing = new FileBufferMapped(10, TempFileName("absent").c_str(), 0);
    EXPECT_TRUE(missing->GetError());
  }
  GUseFileMapping = false;
  FileRemove(name.c_str());
}
