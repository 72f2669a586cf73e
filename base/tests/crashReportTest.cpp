/*
 * Checks crash reporting without a crash: decoding calls, walking and filtering a stack, the text
 * report, the binary stack dump and the trimming of long reports. ProgramCode, PublicsMap and
 * BuildStack describe one small program, so a changed address in one must be matched in the others
 * and in the expected listings. WalkStack turns memory and map into frames, FilterFrames reduces
 * them in place, and CrashReport writes the listings to prog.RPT. The tests close the report
 * before they read that file back.
 */
#include "base/Debugging/crashReport.hpp"
#include "base/Debugging/crc32.hpp"
#include "base/tests/support/debugOutputCapture.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::Not;

namespace
{
// Each search starts one character after the last hit, so overlapping hits count as well: a run of
// 70 equal signs would count as two lines of 69.
int Count(const std::string &text, const std::string &part)
{
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Memory made of regions at chosen addresses; code regions count as executable.
class ImageMemory final : public MemoryView
{
public:
  // Regions are keyed by their start, so adding at the same address replaces the old one. They
  // must not overlap, because a lookup considers only the nearest start at or below the address.
  void Add(uint64_t address, std::vector<uint8_t> bytes, bool code)
  {
    _regions[address] = {std::move(bytes), code};
  }
  // All eight bytes must lie inside one region added before; otherwise the assertion fails and
  // nothing is written. The value is stored in the byte order of the machine, as Read hands it
  // back.
  void Put64(uint64_t address, uint64_t value)
  {
    Region *region = Find(address, 8);
    ASSERT_NE(region, nullptr);
    std::memcpy(region->bytes.data() + (address - RegionStart(address)), &value, 8);
  }
  // A read succeeds whole or not at all: when it runs past the end of its region, out stays
  // untouched. Regions that touch are not joined.
  bool Read(uint64_t address, void *out, size_t size) const override
  {
    const Region *region = Find(address, size);
    if (!region) return false;
    std::memcpy(out, region->bytes.data() + (address - RegionStart(address)), size);
    return true;
  }
  bool IsCode(uint64_t address) const override
  {
    const Region *region = Find(address, 1);
    return region && region->code;
  }

private:
  struct Region
  {
    std::vector<uint8_t> bytes;
    bool code;
  };
  // Valid only after Find has succeeded for the address. With no region at or below it,
  // upper_bound gives begin() and stepping back from there is undefined.
  uint64_t RegionStart(uint64_t address) const { return std::prev(_regions.upper_bound(address))->first; }
  const Region *Find(uint64_t address, size_t size) const
  {
    // upper_bound gives the first region that starts after the address, so the one before it is
    // the only candidate. For 0x600 bytes at 0x1000, eight bytes at 0x15FC would end at 0x1604,
    // past 0x1600, and the answer is null.
    auto next = _regions.upper_bound(address);
    if (next == _regions.begin()) return nullptr;
    auto it = std::prev(next);
    if (address + size > it->first + it->second.bytes.size()) return nullptr;
    return &it->second;
  }
  Region *Find(uint64_t address, size_t size)
  {
    // Reuses the const lookup. Casting const away is valid because this overload is called on an
    // object that is not const.
    return const_cast<Region *>(static_cast<const ImageMemory *>(this)->Find(address, size));
  }
  std::map<uint64_t, Region> _regions;
};

// A small program image: function A at 0x1000 calls B (at 0x1200) directly at 0x1020
// (return 0x1025) and calls through a register at 0x1040 (return 0x1042); B calls C (at
// 0x1400) at 0x1230 (return 0x1235). C faults at 0x1410.
constexpr uint64_t FunctionA = 0x1000, FunctionB = 0x1200, FunctionC = 0x1400, CodeEnd = 0x1600;

std::vector<uint8_t> ProgramCode()
{
  // Everything starts as one-byte no-operation instructions, so any address that is not
  // overwritten below has neither a call before it nor a function start at it.
  std::vector<uint8_t> code(CodeEnd - FunctionA, 0x90);
  auto at = [&](uint64_t address) { return code.begin() + std::ptrdiff_t(address - FunctionA); };
  auto call = [&](uint64_t from, uint64_t target) {
    // The displacement counts from the end of the five-byte call instruction. For the call at
    // 0x1020 to 0x1200 it is 0x1200 - 0x1025 = 0x1DB.
    int32_t displacement = int32_t(target - (from + 5));
    *at(from) = 0xE8;
    std::memcpy(&*at(from + 1), &displacement, 4);
  };
  const uint8_t prologueA[] = {0x48, 0x83, 0xEC, 0x28};                         // sub rsp, 40
  const uint8_t prologueB[] = {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x20}; // push rbp; mov rbp, rsp; sub rsp, 32
  const uint8_t prologueC[] = {0x48, 0x81, 0xEC, 0x00, 0x01, 0x00, 0x00};       // sub rsp, 256
  std::copy(std::begin(prologueA), std::end(prologueA), at(FunctionA));
  std::copy(std::begin(prologueB), std::end(prologueB), at(FunctionB));
  std::copy(std::begin(prologueC), std::end(prologueC), at(FunctionC));
  call(0x1020, FunctionB);
  *at(0x1040) = 0xFF; // call rax
  *at(0x1041) = 0xD0;
  call(0x1230, FunctionC);
  return code;
}

// Offsets in the first column count from FunctionA, so 0x200 there stands beside 0x1200. The names
// are mangled; the report tests expect them as A(), B(int) and C().
std::string PublicsMap()
{
  char text[2048];
  std::snprintf(text, sizeof(text),
                " prog\r\n\r\n  Address         Publics by Value              Rva+Base     Lib:Object\r\n\r\n"
                " 0001:00000000       _Z1Av                      %016llX f   prog.o\r\n"
                " 0001:00000200       _Z1Bi                      %016llX f   prog.o\r\n"
                " 0001:00000400       _Z1Cv                      %016llX f   prog.o\r\n"
                " 0001:00000600       _Z3endv                    %016llX f   prog.o\r\n"
                " 0002:00000000       GData                      %016llX     prog.o\r\n",
                (unsigned long long)FunctionA, (unsigned long long)FunctionB, (unsigned long long)FunctionC,
                (unsigned long long)CodeEnd, 0x3000ull);
  return text;
}

void LoadProgramMap(MapFile &map)
{
  std::string folder = TestFolder("vx_crash_map");
  // The stream is a temporary that closes at the end of this statement, so the map is complete on
  // disk before LoadFor looks for it beside the program path. The program file itself need not
  // exist.
  std::ofstream(folder + "/prog.map", std::ios::binary) << PublicsMap();
  map.LoadFor((folder + "/prog.exe").c_str());
  ASSERT_EQ(map.Size(), 5);
}

// Far above CodeEnd, so an address on the test stack cannot be taken for one in the code.
constexpr uint64_t StackBase = 0x100000;
} // namespace

// ---- paths and names ----

TEST(CrashReportPath, TheExtensionOfTheFileNameIsReplacedWithoutWritingPastTheName)
{
  struct Case
  {
    const char *program;
    const char *report;
  } cases[] = {
      {"C:\\game\\prog.exe", "C:\\game\\prog.RPT"},
      {"C:\\game\\prog.ex", "C:\\game\\prog.RPT"},
      {"C:\\game\\prog.", "C:\\game\\prog.RPT"},
      {"C:\\game\\prog", "C:\\game\\prog.RPT"},
      {"C:\\game.d\\prog", "C:\\game.d\\prog.RPT"},
      {"C:prog", "C:prog.RPT"},
      {"/tmp/a.b/prog.exe", "/tmp/a.b/prog.RPT"},
  };
  // Only a dot in the file name starts an extension: the dots in "game.d" and "a.b" belong to
  // folders and must stay. A name without a dot gets the extension added.
  for (const Case &c : cases)
  {
    char out[260];
    ASSERT_TRUE(ReplaceExtension(out, sizeof(out), c.program, ".RPT")) << c.program;
    EXPECT_STREQ(out, c.report);
  }
  char small[12];
  std::memset(small, 'x', sizeof(small));
  // The result would need 16 characters and a zero, which 12 bytes cannot hold. The buffer must
  // then hold an empty string and not a cut path; filling it with 'x' first proves that the zero
  // was written.
  EXPECT_FALSE(ReplaceExtension(small, sizeof(small), "C:\\game\\prog.exe", ".RPT"));
  EXPECT_STREQ(small, "");
  // "prog.RPT" has eight characters, so nine bytes are just enough with the closing zero.
  char exact[9];
  EXPECT_TRUE(ReplaceExtension(exact, sizeof(exact), "prog.exe", ".RPT"));
  EXPECT_STREQ(exact, "prog.RPT");
}

TEST(CrashReportNames, WellKnownExceptionCodesHaveTheirNames)
{
  EXPECT_STREQ(ExceptionName(0xC0000005), "ACCESS_VIOLATION");
  EXPECT_STREQ(ExceptionName(0x80000003), "BREAKPOINT");
  EXPECT_STREQ(ExceptionName(0xC00000FD), "STACK_OVERFLOW");
  EXPECT_STREQ(ExceptionName(0xC0000094), "INT_DIVIDE_BY_ZERO");
  // A code without a name gives null, and the exception entry then uses the system's message text,
  // as the last test shows.
  EXPECT_EQ(ExceptionName(0xE06D7363), nullptr);
}

// ---- reading code ----

TEST(CrashStackWalk, TheCallBeforeAReturnAddressIsDecoded)
{
  ImageMemory memory;
  memory.Add(FunctionA, ProgramCode(), true);
  // The five bytes before 0x1025 are a direct call with displacement 0x1DB, and 0x1025 + 0x1DB =
  // 0x1200.
  EXPECT_EQ(CallTargetOf(memory, 0x1025), FunctionB);
  EXPECT_EQ(CallTargetOf(memory, 0x1235), FunctionC);
  // Zero and NoCall differ: zero means that a call is there but its target is not in the code
  // bytes, while NoCall means that the address cannot be a return address. The stack scan keeps
  // the first kind and drops the second.
  EXPECT_EQ(CallTargetOf(memory, 0x1042), 0u);     // call rax
  EXPECT_EQ(CallTargetOf(memory, 0x1100), NoCall); // no call before it
  EXPECT_EQ(CallTargetOf(memory, 0x1003), NoCall); // the bytes before it cannot be read
}

TEST(CrashStackWalk, TheFrameSizeIsReadFromTheFunctionsFirstInstructions)
{
  RecordingAppFrame recorder;
  ImageMemory memory;
  memory.Add(FunctionA, ProgramCode(), true);
  EXPECT_EQ(StackSizeOf(memory, FunctionA), 40u);
  EXPECT_EQ(StackSizeOf(memory, FunctionB), 40u); // 32 and the pushed frame pointer
  EXPECT_EQ(StackSizeOf(memory, FunctionC), 256u);
  // Neither a place without a known stack adjustment nor an unreadable address is an error; both
  // give a size of zero and, as checked below, no log line.
  EXPECT_EQ(StackSizeOf(memory, 0x1100), 0u);
  EXPECT_EQ(StackSizeOf(memory, 0), 0u);
  EXPECT_TRUE(recorder.Texts(RecordingAppFrame::Kind::Log).empty());

  ImageMemory odd;
  // This function reserves 0x2C = 44 bytes, which is no multiple of 8. The size comes back rounded
  // down to 40, and the log names the original value in hex.
  odd.Add(0x5000, {0x48, 0x83, 0xEC, 0x2C, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90}, true);
  EXPECT_EQ(StackSizeOf(odd, 0x5000), 40u);
  EXPECT_THAT(recorder.Texts(RecordingAppFrame::Kind::Log), testing::ElementsAre("Stack not aligned - 2c"));
}

namespace
{
// A stack at StackBase as a scan meets it: data, a code word with no call before it, a
// stale return address of an earlier call of B from A, C's caller B, a stale return
// address of an indirect call in A, and B's caller A.
void BuildStack(ImageMemory &memory)
{
  memory.Add(FunctionA, ProgramCode(), true);
  // Only the first seven words are set below. The zeros after them lie outside the code range, so
  // a scan passes over them.
  memory.Add(StackBase, std::vector<uint8_t>(0x200, 0), false);
  memory.Put64(StackBase + 0x00, 0x12345678);
  memory.Put64(StackBase + 0x08, 0x1100);
  memory.Put64(StackBase + 0x10, 0x1025);
  memory.Put64(StackBase + 0x18, 0x1235);
  memory.Put64(StackBase + 0x20, 0x1042);
  memory.Put64(StackBase + 0x28, 0x1025);
  memory.Put64(StackBase + 0x30, 0x9999999); // outside the code
}
} // namespace

// The program's map and the stack of BuildStack, scanned.
class CrashStackScan : public testing::Test
{
protected:
  void SetUp() override
  {
    // The order matters: the code range comes from the loaded map, and the walk needs both the map
    // and the finished stack. Each test gets its own fixture object, so FilterFrames may change
    // the frames without affecting another test.
    LoadProgramMap(map);
    BuildStack(memory);
    code = {map.FirstAddress(), map.CodeEnd()};
    // A frame pointer of zero asks for a scan of every stack word between the two bounds; any
    // other value would follow the chain of saved frame pointers.
    count = WalkStack(memory, map, code, 0, StackBase, StackBase + 0x200, frames, 16);
  }
  MapFile map;
  ImageMemory memory;
  CodeRange code{};
  StackFrameInfo frames[16];
  int32_t count = 0;
};

TEST_F(CrashStackScan, AScanFindsTheReturnAddressesThatFollowACall)
{
  // Seven words give four frames: 0x12345678 and 0x9999999 are outside the code, and 0x1100 is
  // inside it but follows no call.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(frames[0].returnAddress, 0x1025u);
  EXPECT_EQ(frames[0].function, FunctionA);
  EXPECT_EQ(frames[0].callTarget, FunctionB);
  EXPECT_EQ(frames[0].stackSize, 40u);
  EXPECT_EQ(frames[1].returnAddress, 0x1235u);
  // A frame belongs to the function that holds its return address: 0x1235 lies between B at 0x1200
  // and C at 0x1400.
  EXPECT_EQ(frames[1].function, FunctionB);
  EXPECT_EQ(frames[1].callTarget, FunctionC);
  EXPECT_EQ(frames[1].stackSize, 40u);
  EXPECT_EQ(frames[2].returnAddress, 0x1042u);
  EXPECT_EQ(frames[2].callTarget, 0u);
  EXPECT_EQ(frames[3].returnAddress, 0x1025u);
  // The maximum is kept.
  EXPECT_EQ(WalkStack(memory, map, code, 0, StackBase, StackBase + 0x200, frames, 2), 2);
}

TEST(CrashStackWalk, TheFramePointerChainIsFollowedUntilItEnds)
{
  MapFile map;
  LoadProgramMap(map);
  ImageMemory memory;
  memory.Add(FunctionA, ProgramCode(), true);
  memory.Add(StackBase, std::vector<uint8_t>(0x200, 0), false);
  memory.Put64(StackBase + 0x40, StackBase + 0x80); // C's frame: next frame, return into B
  memory.Put64(StackBase + 0x48, 0x1235);
  memory.Put64(StackBase + 0x80, 0);                // B's frame: the last, return into A
  memory.Put64(StackBase + 0x88, 0x1025);
  StackFrameInfo frames[16];
  CodeRange code{map.FirstAddress(), map.CodeEnd()};
  // The walk reads the next frame at the frame pointer and the return address eight bytes above
  // it. It goes from 0x100040 to 0x100080, where the link is zero; that last frame still counts,
  // which makes two.
  int32_t count = WalkStack(memory, map, code, StackBase + 0x40, StackBase, StackBase + 0x200, frames, 16);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(frames[0].returnAddress, 0x1235u);
  EXPECT_EQ(frames[1].returnAddress, 0x1025u);
  EXPECT_EQ(frames[1].callTarget, FunctionB);
  // A frame pointer below the stack that cannot be read gives no frames.
  EXPECT_EQ(WalkStack(memory, map, code, 0x20000, StackBase, StackBase + 0x200, frames, 16), 0);
}

TEST_F(CrashStackScan, FilteringDropsStaleFramesAndKeepsTheCallers)
{
  ASSERT_EQ(count, 4);
  // The indirect call between B's frame and A's, which called B, is stale; so is the
  // first call of B, which is on no frame below and is not the faulting function.
  EXPECT_EQ(FilterFrames(map, 0x1410, frames, count), 2);
  // Kept frames move to the front of the same array, so old entries 1 and 3 are now 0 and 1.
  // Together they form an unbroken chain: A calls B, B calls C, and C holds the fault at 0x1410.
  EXPECT_EQ(frames[0].returnAddress, 0x1235u);
  EXPECT_EQ(frames[1].returnAddress, 0x1025u);

  // A frame whose direct call target is the faulting function stays.
  StackFrameInfo direct[1] = {{0x1235, FunctionB, FunctionC, 0}};
  // 0x1410 lies in C, which this frame calls, so it is kept and the array stays usable for the
  // next line. 0x1010 lies in A, which the frame does not call, so there it is dropped.
  EXPECT_EQ(FilterFrames(map, 0x1410, direct, 1), 1);
  EXPECT_EQ(FilterFrames(map, 0x1010, direct, 1), 0);
}

// ---- the text report ----

namespace
{
std::string ReportFolder(const char *name)
{
  std::string folder = TestFolder(name);
  // Opening a report adds to what the file already holds, so a report left by an earlier run would
  // mix with the new text and upset the comparisons and counts.
  std::filesystem::remove(folder + "/prog.RPT");
  return folder;
}
} // namespace

TEST(CrashReportText, TheCallStackNamesEachFrameFromTheMap)
{
  RecordingAppFrame recorder;
  std::string folder = ReportFolder("vx_crash_report");
  MapFile map;
  LoadProgramMap(map);
  ImageMemory memory;
  BuildStack(memory);
  CrashReport report;
  ASSERT_TRUE(report.SetProgramPath((folder + "/prog.exe").c_str()));
  report.OpenReport();
  ASSERT_TRUE(report.IsOpen());
  {
    DebugOutputCapture capture;
    report.WriteCallStack(memory, map, 0x1410, 0, StackBase, 0);
  }
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");

  // The range printed is the stack pointer and an end 0x40000 above it: 0x100000 + 0x40000 =
  // 0x140000. Only 0x200 bytes of it can be read here, and the listing must cope with that.
  EXPECT_THAT(text, HasSubstr("\r\nCall stack:\r\n\r\nStack 00100000 00140000\r\n"));
  EXPECT_THAT(text, HasSubstr("/prog.map (empty 0)\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("Stack frames used")));
  EXPECT_THAT(text, HasSubstr(" Address  Logical            Function                 Stack size\r\n"));
  // The fault line names C; each frame names its function and, when it did not call the
  // function on the line before, what it called.
  std::string full = "    1410      400       10 + C()\r\n"
                     "    1025        0       25 + A()                              40     ->     1200\r\n"
                     "    1235      200       35 + B(int)                           40     ->     1400\r\n"
                     "    1042        0       42 + A()                              40     (Indirect)\r\n"
                     "    1025        0       25 + A()                              40     ->     1200\r\n";
  // The columns are the address, the function's offset in its section and the distance into the
  // function, in hex, then the frame size in decimal. For 0x1235 that is 200 and 35, because
  // 0x1235 = 0x1000 + 0x200 + 0x35.
  EXPECT_THAT(text, HasSubstr(full));
  std::string optimised = "\r\n------- Begin:: Optimized callstack:\r\n"
                          " Address  Logical            Function                 Stack size\r\n"
                          "    1410      400       10 + C()\r\n"
                          "    1235      200       35 + B(int)                           40\r\n"
                          "    1025        0       25 + A()                              40\r\n"
                          "\r\n------- End  :: Optimized callstack:\r\n";
  // After filtering, each frame calls the function named on the line above it, so no line carries
  // an arrow or a call target.
  EXPECT_THAT(text, HasSubstr(optimised));
}

TEST(CrashReportText, TheStackListingOfFramePointerModeHasNoOptimisedListing)
{
  std::string folder = ReportFolder("vx_crash_report_fp");
  MapFile map;
  LoadProgramMap(map);
  ImageMemory memory;
  memory.Add(FunctionA, ProgramCode(), true);
  memory.Add(StackBase, std::vector<uint8_t>(0x200, 0), false);
  // A zero link makes this the only frame, so the listing shows B alone as the caller of C.
  memory.Put64(StackBase + 0x40, 0);
  memory.Put64(StackBase + 0x48, 0x1235);
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  report.OpenReport();
  {
    DebugOutputCapture capture;
    report.WriteCallStack(memory, map, 0x1410, StackBase + 0x40, StackBase, 0);
  }
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");
  EXPECT_THAT(text, HasSubstr("\r\nStack frames used\r\n"));
  EXPECT_THAT(text, HasSubstr("+ B(int)"));
  EXPECT_THAT(text, Not(HasSubstr("Optimized")));
}

TEST(CrashReportText, WithoutAMapTheListingStopsAfterTheMapLine)
{
  std::string folder = ReportFolder("vx_crash_report_nomap");
  MapFile map;
  // A map file that is not there leaves the map empty, which the report shows as "(empty 1)".
  map.LoadFor((folder + "/absent.exe").c_str());
  ImageMemory memory;
  BuildStack(memory);
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  report.OpenReport();
  {
    DebugOutputCapture capture;
    report.WriteCallStack(memory, map, 0x1410, 0, StackBase, 0);
    std::string debug = capture.Finish();
    // The debugger output gets the same lines, each ending in one line feed.
    EXPECT_THAT(debug, HasSubstr("\nCall stack:\n"));
    EXPECT_THAT(debug, HasSubstr("absent.map (empty 1)\n"));
  }
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");
  EXPECT_THAT(text, HasSubstr("absent.map (empty 1)\r\n"));
  // Compares the very end of the file, so even a column heading written after the map line would
  // fail the test.
  EXPECT_EQ(text.substr(text.size() - std::strlen("(empty 1)\r\n")), "(empty 1)\r\n");
}

TEST(CrashReportText, TheLoadOffsetIsAppliedWhenTheKnownFunctionMoved)
{
  RecordingAppFrame recorder;
  std::string folder = TestFolder("vx_crash_offset");
  std::ofstream(folder + "/prog.map", std::ios::binary)
      << " p\r\n\r\n  Address         Publics by Value              Rva+Base     Lib:Object\r\n\r\n"
         " 0001:00000000       _Z1Av                      0000000000001000 f\r\n"
         " 0001:00000100       _Z20KnownFunctionAddressv  0000000000001100 f\r\n";
  MapFile map;
  map.LoadFor((folder + "/prog.exe").c_str());
  CrashReport report;
  ImageMemory memory;
  {
    DebugOutputCapture capture;
    // The map places the known function at 0x1100 and the caller says it is at 0x5100, so all
    // addresses move by 0x4000. On the second call both agree, so there must be just one log line
    // and no second shift.
    report.WriteCallStack(memory, map, 0x5000, 0, StackBase, 0x5100);
    report.WriteCallStack(memory, map, 0x5000, 0, StackBase, 0x5100);
  }
  EXPECT_THAT(recorder.Texts(RecordingAppFrame::Kind::Log), testing::ElementsAre("Applying offset 4000 to mapfile"));
  EXPECT_EQ(map.FirstAddress(), 0x5000u);
}

TEST(CrashReportText, TheRunHeaderIsWrittenOncePerRun)
{
  std::string folder = ReportFolder("vx_crash_header");
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  report.OpenReport();
  report.ReportPrintf("first %d\r\n", 1);
  report.CloseReport();
  // The same object opens its report again, which counts as the same run: the text is added after
  // the first part, without a new header.
  report.OpenReport();
  report.ReportPrintf("second\r\n");
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");
  std::string line69(69, '=');
  EXPECT_EQ(text.rfind("\r\n\r\n" + line69 + "\r\n== ", 0), 0u) << text;
  // One header holds two such lines, so a header repeated at the second opening would give four.
  EXPECT_EQ(Count(text, line69), 2);
  // The run time's time text ends in its own line feed.
  size_t version = text.find("Exe version: ");
  ASSERT_NE(version, std::string::npos);
  size_t lineFeed = text.find('\n', version);
  EXPECT_NE(text[lineFeed - 1], '\r');
  EXPECT_EQ(text.substr(lineFeed, 3), "\n\r\n");
  EXPECT_THAT(text, HasSubstr("first 1\r\nsecond\r\n"));
}

TEST(CrashReportText, ATextGetsItsStackListingOnlyTheFirstTimeUnlessAskedEveryTime)
{
  std::string folder = ReportFolder("vx_crash_text");
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  {
    DebugOutputCapture capture;
    // The last two arguments ask for a stack listing and for having it every time. The first call
    // lists, the second repeats a known text and does not, the third asks for none, and the fourth
    // insists: three texts but two listings. No OpenReport is needed before these calls.
    report.ReportText(0, 0, StackBase, "texture missing", true, false);
    report.ReportText(0, 0, StackBase, "texture missing", true, false);
    report.ReportText(0, 0, StackBase, "other", false, false);
    report.ReportText(0, 0, StackBase, "texture missing", true, true);
  }
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");
  EXPECT_EQ(Count(text, "texture missing\r\n"), 3);
  EXPECT_EQ(Count(text, "other\r\n"), 1);
  EXPECT_EQ(Count(text, "Call stack:"), 2);
}

TEST(CrashReportText, ALineIsFormattedIntoTheReport)
{
  std::string folder = ReportFolder("vx_crash_line");
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  // ReportLine works without OpenReport and ends the line itself; the format has no line end, yet
  // the file must show one.
  report.ReportLine("value %d of %s", 7, "x");
  report.CloseReport();
  EXPECT_THAT(ReadFileBytes(folder + "/prog.RPT"), HasSubstr("value 7 of x\r\n"));
}

// ---- the binary stack dump ----

TEST(CrashStackDump, TheFileHoldsContextNamesPageSumsAndTheStack)
{
  std::string folder = TestFolder("vx_crash_dump");
  std::string path = folder + "/prog.qzdmp";
  ImageMemory memory;
  // A code section of 10000 bytes: two whole pages are summed, the rest is not.
  std::vector<uint8_t> code(10000);
  for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i * 7 + 3);
  // The second page is all zeros, which shows that such a page still gets its own sum in the file
  // and is not left out.
  std::fill(code.begin() + 4096, code.begin() + 8192, 0);
  memory.Add(0x140001000, code, true);
  // The stack can be read for 1000 bytes above the stack pointer.
  std::vector<uint8_t> stack(1000);
  for (size_t i = 0; i < stack.size(); ++i) stack[i] = uint8_t(i);
  memory.Add(StackBase, stack, false);
  uint8_t context[40];
  for (size_t i = 0; i < sizeof(context); ++i) context[i] = uint8_t(0xA0 + i);

  StackDumpInput input{17, context, sizeof(context), "prog.exe", "HOST", 123456, 0x140001000, 10000, 0x140001234, StackBase};
  ASSERT_TRUE(WriteStackDumpFile(path.c_str(), input, memory));
  std::string bytes = ReadFileBytes(path);

  // The fixed start of the file takes 17 bytes: a tag of five with its zero, then three 32-bit
  // numbers at 5, 9 and 13. The last of them is the length of the context that follows.
  ASSERT_GE(bytes.size(), 17u + sizeof(context));
  EXPECT_EQ(bytes.substr(0, 5), std::string("STK7\0", 5));
  EXPECT_EQ(LittleU32(bytes, 5), 102u);
  EXPECT_EQ(LittleU32(bytes, 9), 17u);
  EXPECT_EQ(LittleU32(bytes, 13), sizeof(context));
  EXPECT_EQ(bytes.substr(17, sizeof(context)), std::string(reinterpret_cast<char *>(context), sizeof(context)));
  size_t at = 17 + sizeof(context);
  // A stored name has its length in front, and that length includes the closing zero. "prog.exe"
  // counts 9, so the next field starts 4 + 9 = 13 bytes on; "HOST" counts 5 and takes 9.
  EXPECT_EQ(LittleU32(bytes, at), 9u);
  EXPECT_EQ(bytes.substr(at + 4, 9), std::string("prog.exe\0", 9));
  at += 13;
  EXPECT_EQ(LittleU32(bytes, at), 5u);
  EXPECT_EQ(bytes.substr(at + 4, 5), std::string("HOST\0", 5));
  at += 9;
  EXPECT_EQ(LittleU32(bytes, at), 123456u);
  EXPECT_EQ(uint8_t(bytes[at + 4]), 0u);
  // The step covers the four-byte number and the two bytes after it, the first of which was just
  // checked to be zero.
  at += 6;
  EXPECT_EQ(LittleU64(bytes, at), 0x140001000u);
  EXPECT_EQ(LittleU32(bytes, at + 8), 10000u);
  EXPECT_EQ(LittleU64(bytes, at + 12), 0x140001234u);
  at += 20;
  // 10000 bytes hold two whole pages of 4096, so two sums of four bytes each follow, and the last
  // 1808 bytes have none.
  EXPECT_EQ(LittleU32(bytes, at), Crc32::Of(code.data(), 4096));
  EXPECT_EQ(LittleU32(bytes, at + 4), Crc32::Of(std::vector<uint8_t>(4096, 0).data(), 4096));
  at += 8;
  // The copy ends where the four bytes below the end can be read, in steps of 16 bytes
  // down from 16384: 1000 bytes readable gives 992.
  EXPECT_EQ(LittleU64(bytes, at), StackBase + 992);
  // A length of 1008 fails because its last four bytes, 1004 to 1007, lie past the 1000 readable
  // ones; the next step down, 992, needs only bytes 988 to 991.
  EXPECT_EQ(LittleU32(bytes, at + 8), 992u);
  at += 12;
  EXPECT_EQ(bytes.size(), at + 992);
  EXPECT_EQ(bytes.substr(at), std::string(reinterpret_cast<char *>(stack.data()), 992));
}

TEST(CrashStackDump, AnUnreadableStackGivesAnEmptyCopy)
{
  std::string path = TestFolder("vx_crash_dump") + "/empty.qzdmp";
  ImageMemory memory;
  StackDumpInput input{0, "", 0, "p", "", 0, 0, 0, 0, StackBase};
  ASSERT_TRUE(WriteStackDumpFile(path.c_str(), input, memory));
  std::string bytes = ReadFileBytes(path);
  // With nothing copied, the file ends in the eight-byte end address, equal to the stack pointer,
  // and a four-byte length of zero. The dump still counts as written.
  EXPECT_EQ(LittleU64(bytes, bytes.size() - 12), StackBase);
  EXPECT_EQ(LittleU32(bytes, bytes.size() - 4), 0u);
}

// ---- trimming ----

TEST(CrashReportTrim, AReportAbove2MiBKeepsItsLastPartFromALineStart)
{
  std::string folder = TestFolder("vx_crash_trim");
  std::string path = folder + "/big.RPT";
  std::string line = "0123456789 abcdefghij 0123456789 abcdefghij 0123456789\r\n";
  std::string text;
  while (text.size() < 2600000) text += line;
  text += "last line\r\n";
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_TRUE(TrimReport(path.c_str()));
  std::string trimmed = ReadFileBytes(path);
  EXPECT_LE(trimmed.size(), 2097152u);
  // The cut moves forward to the next line start, which loses less than one line of 56 bytes, so
  // more than 2097096 bytes must remain.
  EXPECT_GT(trimmed.size(), 2097152u - line.size());
  EXPECT_EQ(trimmed, text.substr(text.size() - trimmed.size()));
  EXPECT_EQ(trimmed.rfind(line, 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A path so long that its name with ".tmp" passes 299 characters: the file that a cut
  // temporary name would hit stays as it was.
  size_t nameLength = 297 - folder.size() - 1;
  // Keeps the single file name short enough for common file systems. It also catches a folder path
  // too long for the subtraction, where the unsigned result would wrap to a huge number.
  ASSERT_LT(nameLength, 250u);
  std::string longPath = folder + "/" + std::string(nameLength, 'r');
  ASSERT_EQ(longPath.size(), 297u);
  std::ofstream(longPath, std::ios::binary) << text;
  std::ofstream(longPath + ".t", std::ios::binary) << "another file";
  // The stream gives no sign when a path this long cannot be created, so the check runs only where
  // the file really exists.
  if (std::filesystem::exists(longPath + ".t"))
  {
    // Where the system's file names stop short of the temporary name, the report is left
    // whole; it is never written over another file.
    if (TrimReport(longPath.c_str()))
    {
      EXPECT_EQ(ReadFileBytes(longPath), trimmed);
      EXPECT_FALSE(std::filesystem::exists(longPath + ".tmp"));
    }
    else
      EXPECT_EQ(ReadFileBytes(longPath), text);
    EXPECT_EQ(ReadFileBytes(longPath + ".t"), "another file");
  }

  std::string small = folder + "/small.RPT";
  std::ofstream(small, std::ios::binary) << "short\r\n";
  // A report below the limit is a success too, and its bytes stay as they are.
  ASSERT_TRUE(TrimReport(small.c_str()));
  EXPECT_EQ(ReadFileBytes(small), "short\r\n");
}

// ---- the exception entry ----

TEST(CrashReportText, TheExceptionEntryHasCodeFaultAddressAndRegisters)
{
  std::string folder = ReportFolder("vx_crash_entry");
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  uint8_t context[16] = {};
  // The braces set every field to zero, so registers not assigned below, such as R9 and R14, must
  // appear as zeros in the entry.
  Platform::FaultInfo fault{};
  fault.code = 0xC0000094;
  fault.address = 0x1234; // never mapped: the first 64 KiB of a process hold nothing
  fault.context = context;
  fault.contextSize = sizeof(context);
  // The values differ from one another, so two registers swapped in the listing would be noticed.
  Platform::FaultRegisters &r = fault.registers;
  r.rax = 1, r.rbx = 2, r.rcx = 3, r.rdx = 4, r.rsi = 5, r.rdi = 6, r.rbp = 7, r.rsp = StackBase, r.rip = 0x1234;
  r.r8 = 8, r.r15 = 15, r.flags = 0x202, r.cs = 0x33, r.ss = 0x2B, r.ds = 0x2B;
  report.OpenReport();
  {
    DebugOutputCapture capture;
    report.WriteExceptionReport(fault);
  }
  report.CloseReport();
  std::string text = ReadFileBytes(folder + "/prog.RPT");

  std::string entry = std::string(55, '=') + "\r\nDate: ";
  ASSERT_NE(text.find(entry), std::string::npos) << text;
  EXPECT_THAT(text, HasSubstr("  Time: "));
  EXPECT_THAT(text, HasSubstr("\r\n" + std::string(55, '-') + "\r\nException code: C0000094 INT_DIVIDE_BY_ZERO at 00001234\r\n"));
  // No module holds the address 0x1234, so the section is 00, the offset is the whole address and
  // the module name is replaced by "Unknown module".
  EXPECT_THAT(text, HasSubstr("Version 0.00.0\r\nFault address:  00001234 00:00001234 Unknown module\r\n"));
  // The code around the fault cannot be read here: no code-byte lines.
  EXPECT_THAT(text, Not(HasSubstr("code bytes")));
  EXPECT_THAT(text, HasSubstr("\r\nRegisters:\r\n"
                              "RAX:0000000000000001 RBX:0000000000000002\r\n"
                              "RCX:0000000000000003 RDX:0000000000000004\r\n"
                              "RSI:0000000000000005 RDI:0000000000000006\r\n"
                              "R8:0000000000000008  R9:0000000000000000\r\n"));
  EXPECT_THAT(text, HasSubstr("R14:0000000000000000 R15:000000000000000F\r\n"
                              "CS:RIP:0033:0000000000001234\r\n"
                              "SS:RSP:002B:0000000000100000  RBP:0000000000000007\r\n"
                              "DS:002B  ES:0000  FS:0000  GS:0000\r\n"
                              "Flags:00000202\r\n" +
                              std::string(55, '=') + "\r\n\r\nCall stack:\r\n"));
  // The entry ends with an empty line after the call stack.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");

  // The stack dump is written beside the report.
  std::string dump = ReadFileBytes(folder + "/prog.qzdmp");
  // The context length sits at bytes 13 to 16, so the dump must be longer than 17 bytes before it
  // is read.
  ASSERT_GT(dump.size(), 17u);
  EXPECT_EQ(LittleU32(dump, 13), sizeof(context));
}

TEST(CrashReportText, AnUnknownExceptionCodeGetsTheSystemsText)
{
  std::string folder = ReportFolder("vx_crash_unknown");
  CrashReport report;
  report.SetProgramPath((folder + "/prog.exe").c_str());
  Platform::FaultInfo fault{};
  fault.code = 0xE06D7363;
  fault.context = "";
  report.OpenReport();
  {
    DebugOutputCapture capture;
    report.WriteExceptionReport(fault);
  }
  report.CloseReport();
  char message[512];
  // The expected text is fetched from the system by the same call, so the test does not depend on
  // the system's language. The address prints as 00000000 because the fault left it at zero.
  Platform::SystemMessageText(0xE06D7363, message, sizeof(message));
  EXPECT_THAT(ReadFileBytes(folder + "/prog.RPT"), HasSubstr("Exception code: E06D7363 " + std::string(message) + " at 00000000\r\n"));
}
