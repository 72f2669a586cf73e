/*
 * Checks a CRC-32, the reader of linker map files, the lookups on the symbols it keeps and the
 * shortening of decorated names. Map tests build their text from MapText and SymbolLine, write it
 * beside an imaginary program and load it through that program's command line, so path handling,
 * parsing and sorting run together. Lookups are then compared with fixed answers or with a plain
 * search. Some name tests replace a global undecorator through a guard object, because the
 * start-up may have set one.
 */
#include "base/Debugging/crc32.hpp"
#include "base/Debugging/mapFile.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace
{
void WriteText(const std::string &path, const std::string &text)
{
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// Five blanks stand before Lib:Object, the lower end of the five to seven that the loader takes.
const char *PublicsHeader = "  Address         Publics by Value              Rva+Base     Lib:Object";

// A map in the linker's layout, with the given header line and symbol lines.
std::string MapText(const char *header, const std::vector<std::string> &symbols)
{
  // The section table before the header and the entry point line after the symbols also hold
  // addresses; the sizes the tests expect show that neither may be taken for a symbol.
  std::string text = " prog\r\n\r\n Timestamp is 00000000\r\n\r\n";
  text += " Start         Length     Name                   Class\r\n 0001:00000000 00001000H .text CODE\r\n\r\n";
  text += std::string(header) + "\r\n\r\n";
  for (const std::string &line : symbols) text += line + "\r\n";
  text += "\r\n entry point at        0001:00000000\r\n";
  return text;
}

std::string SymbolLine(int section, uint32_t offset, const char *name, uint64_t address)
{
  // Section, offset and address are hexadecimal; the cast fits the argument to %llX where uint64_t
  // is an unsigned long.
  char line[256];
  std::snprintf(line, sizeof(line), " %04X:%08X       %-26s %016llX f   prog.o", section, offset, name,
                (unsigned long long)address);
  return line;
}

// Loads a map written into a temporary folder for a program "<folder>/prog.exe".
void LoadMap(MapFile &map, const std::string &text, const char *folderName = "vx_map_test")
{
  std::string folder = TestFolder(folderName);
  WriteText(folder + "/prog.map", text);
  // The path is passed without quotes and so ends at the first blank: the temporary folder's path
  // must hold none. The argument -a checks that the rest of the command line is left out.
  map.LoadFor((folder + "/prog.exe -a").c_str());
}
} // namespace

// ---- CRC-32 ----

TEST(Crc32, TheCheckValueOfTheDigitsIsThatOfTheBzip2Variant)
{
  EXPECT_EQ(Crc32::Of("123456789", 9), 0xFC891918u);
  // The start value of all ones and the final inversion cancel out when no byte comes between
  // them.
  EXPECT_EQ(Crc32::Of("", 0), 0u);
}

TEST(Crc32, ThePageSumEqualsTheSumOfItsBytesAndTheRunningValueAgrees)
{
  std::vector<uint8_t> page(Crc32::PageSize, 0);
  EXPECT_EQ(Crc32::PageSum(page.data()), Crc32::Of(page.data(), page.size()));
  std::mt19937 random(7);
  for (uint8_t &byte : page) byte = uint8_t(random());
  uint32_t sum = Crc32::PageSum(page.data());
  EXPECT_EQ(sum, Crc32::Of(page.data(), page.size()));
  Crc32 running;
  for (uint8_t byte : page) running.Add(byte);
  EXPECT_EQ(running.GetValue(), sum);
  // Reset has to bring back the start value, and the split at 100, which is no multiple of eight,
  // shows that the sum does not depend on how the bytes are divided into calls.
  running.Reset();
  running.Add(page.data(), 100);
  running.Add(page.data() + 100, page.size() - 100);
  EXPECT_EQ(running.GetValue(), sum);
}

TEST(Crc32, BlocksOfEveryLengthAndAlignmentSumAsTheirBytesOneByOne)
{
  // The block sum takes eight bytes per step; lengths around the step and starts off any
  // alignment must give what the byte-at-a-time sum gives.
  std::vector<uint8_t> bytes(64);
  std::mt19937 random(11);
  for (uint8_t &byte : bytes) byte = uint8_t(random());
  for (size_t start = 0; start < 8; ++start)
    for (size_t length = 0; start + length <= 40; ++length)
    {
      Crc32 one;
      for (size_t i = 0; i < length; ++i) one.Add(bytes[start + i]);
      EXPECT_EQ(Crc32::Of(bytes.data() + start, length), one.GetValue()) << "start " << start << " length " << length;
    }
}

// ---- loading ----

TEST(MapFileLoad, TheMapPathComesFromTheProgramPathOfTheCommandLine)
{
  // An extension counts in the last path component alone: the dot in dir.d is not one, so .map is
  // appended to p there. A drive without a backslash, as in C:p.exe, stays in front.
  struct Case
  {
    const char *commandLine;
    const char *mapPath;
  } cases[] = {
      {"\"C:\\x y\\p.exe\" -a", "C:\\x y\\p.map"},
      {"p.exe -a", "p.map"},
      {"C:\\dir.d\\p -a", "C:\\dir.d\\p.map"},
      {"C:p.exe", "C:p.map"},
  };
  for (const Case &c : cases)
  {
    MapFile map;
    map.LoadFor(c.commandLine);
    EXPECT_STREQ(map.GetMapPath(), c.mapPath) << c.commandLine;
    // Loaded means that a path was found and the load was tried, not that a file was read: these
    // programs have no map, yet the flag is set.
    EXPECT_TRUE(map.IsLoaded());
    EXPECT_TRUE(map.IsEmpty());
  }
}

TEST(MapFileLoad, AQuotedPathWithoutItsClosingQuoteLoadsNothingAndIsTriedAgain)
{
  RecordingAppFrame recorder;
  MapFile map;
  map.LoadFor("\"C:\\x y\\p.exe -a");
  EXPECT_FALSE(map.IsLoaded());
  EXPECT_THAT(recorder.Texts(RecordingAppFrame::Kind::Log),
              testing::ElementsAre("Cannot get program name from '\"C:\\x y\\p.exe -a'."));
  // The refused command line left the map not loaded, so a later one can still load it.
  map.LoadFor("p.exe");
  EXPECT_TRUE(map.IsLoaded());
}

TEST(MapFileLoad, ReadsTheSymbolsAfterTheHeaderSortedBySectionAndAddress)
{
  MapFile map;
  LoadMap(map, MapText(PublicsHeader, {
                                          SymbolLine(1, 0x200, "_Z1bv", 0x140001200),
                                          SymbolLine(2, 0x10, "GData", 0x140002010),
                                          SymbolLine(1, 0x100, "_Z1av", 0x140001100),
                                          SymbolLine(0, 0x0, "__ImageBase", 0x140000000),
                                          SymbolLine(0x20, 0x0, "beyond", 0x140005000),
                                          " 0001:00000300   ",
                                      }));
  // Three of the six lines are kept. Those of section 0 and section 0x20 and the one without a
  // name are dropped, and _Z1av comes before _Z1bv although it was written later.
  ASSERT_EQ(map.Size(), 3);
  EXPECT_STREQ(map[0].name, "_Z1av");
  EXPECT_EQ(map[0].section, 1);
  EXPECT_EQ(map[0].offset, 0x100u);
  EXPECT_EQ(map[0].physAddress, 0x140001100u);
  EXPECT_STREQ(map[1].name, "_Z1bv");
  EXPECT_STREQ(map[2].name, "GData");
  EXPECT_EQ(map.FirstAddress(), 0x140001100u);
  EXPECT_EQ(map.FirstOffset(), 0x100u);
  // The last symbol of section 1 ends the code.
  EXPECT_EQ(map.CodeEnd(), 0x140001200u);
}

TEST(MapFileLoad, TheHeaderMayHaveFiveToSevenBlanksBeforeLibObject)
{
  for (int blanks : {4, 5, 6, 7, 8})
  {
    std::string header = "  Address         Publics by Value              Rva+Base" + std::string(size_t(blanks), ' ') +
                         "Lib:Object";
    MapFile map;
    LoadMap(map, MapText(header.c_str(), {SymbolLine(1, 0, "_Z1av", 0x1000)}));
    EXPECT_EQ(map.Size(), blanks >= 5 && blanks <= 7 ? 1 : 0) << blanks << " blanks";
  }
  MapFile upper;
  LoadMap(upper, MapText("  ADDRESS         PUBLICS BY VALUE              RVA+BASE     LIB:OBJECT",
                         {SymbolLine(1, 0, "_Z1av", 0x1000)}));
  EXPECT_EQ(upper.Size(), 1);
}

TEST(MapFileLoad, AMissingFileGivesAnEmptyListAndLookupsFindNothing)
{
  MapFile map;
  map.LoadFor("no_such_folder_vx/prog.exe");
  EXPECT_TRUE(map.IsLoaded());
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.FindSymbol(0x1000), nullptr);
  EXPECT_EQ(map.FunctionStart(0x1000), 0u);
  // Set to 1 beforehand, so the later 0 shows that NameAt clears the start when it finds nothing.
  uint64_t start = 1;
  EXPECT_STREQ(map.NameAt(0x1000, &start), "???");
  EXPECT_EQ(start, 0u);
  EXPECT_STREQ(map.NameByOffset(0x10), "???");
  EXPECT_EQ(map.CodeEnd(), 2147483647u);
  EXPECT_EQ(map.KnownFunctionAddressInMap(), 0u);
}

TEST(MapFileLoad, AMapWhoseAddressesFallWithTheSectionsIsNotUsed)
{
  RecordingAppFrame recorder;
  MapFile map;
  // Sorting by section puts 0x5000 before 0x1000. A search by address needs rising addresses, so
  // the loader drops the list and logs why.
  LoadMap(map, MapText(PublicsHeader, {SymbolLine(1, 0, "_Z1av", 0x5000), SymbolLine(2, 0, "_Z1bv", 0x1000)}));
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_THAT(recorder.Texts(RecordingAppFrame::Kind::Log), testing::ElementsAre(HasSubstr("not in section order")));
}

// ---- lookups ----

TEST(MapFileLookup, AddressesBelowTheFirstHaveNoSymbolAndThoseAtOrAboveTheLastTakeIt)
{
  MapFile map;
  LoadMap(map, MapText(PublicsHeader, {SymbolLine(1, 0x000, "_Z1av", 0x1000), SymbolLine(1, 0x100, "_Z1bv", 0x1100),
                                       SymbolLine(2, 0x000, "GData", 0x3000)}));
  EXPECT_EQ(map.FindSymbol(0xFFF), nullptr);
  EXPECT_STREQ(map.FindSymbol(0x3000)->name, "GData");
  EXPECT_STREQ(map.FindSymbol(0x9000)->name, "GData");
  EXPECT_STREQ(map.FindSymbol(0x10FF)->name, "_Z1av");
  EXPECT_STREQ(map.FindSymbol(0x1100)->name, "_Z1bv");
  uint64_t start = 0;
  EXPECT_STREQ(map.NameAt(0x1150, &start), "b()");
  EXPECT_EQ(start, 0x1100u);
  EXPECT_STREQ(map.NameByOffset(0x50, &start), "a()");
  // By offset the start is an offset too: 0 is where _Z1av begins in its section, not its address
  // 0x1000.
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(map.FindByText("Data", MapFile::Field::Section), 2u);
  EXPECT_EQ(map.FindByText("nothing", MapFile::Field::Address), 0u);
  EXPECT_EQ(map.FindFieldAtOrBelow(0x1150, MapFile::Field::Address), 0x1100u);
  uint64_t found = 0;
  // Offsets repeat between sections: _Z1av and GData both begin at 0, so the section, here 2,
  // decides which is found.
  MapSymbol symbol = map.FindSymbolAtOrBelow(0x10, MapFile::Field::Offset, 2, found);
  EXPECT_STREQ(symbol.name, "GData");
}

TEST(MapFileLookup, InterpolationSearchAgreesWithALinearSearch)
{
  std::mt19937_64 random(11);
  std::vector<std::string> lines;
  std::vector<uint64_t> addresses;
  uint64_t address = 0x140001000;
  for (int i = 0; i < 3000; ++i)
  {
    // Uneven gaps and runs of equal addresses, as aliases give.
    if (random() % 5) address += 1 + random() % (random() % 7 == 0 ? 100000 : 300);
    // Both sections share one rising run of addresses; a fall at entry 2000 would make the loader
    // refuse the map.
    int section = i < 2000 ? 1 : 2;
    addresses.push_back(address);
    lines.push_back(SymbolLine(section, uint32_t(address - 0x140001000), ("_Z1fv" + std::to_string(i)).c_str(), address));
  }
  MapFile map;
  LoadMap(map, MapText(PublicsHeader, lines));
  ASSERT_EQ(map.Size(), 3000);
  for (int probe = 0; probe < 20000; ++probe)
  {
    // Probes run from 10 below the first address to 989 above the last, so both ends are covered.
    uint64_t at = addresses.front() - 10 + random() % (addresses.back() - addresses.front() + 1000);
    // The reference: the last symbol whose address is not above the probe.
    auto upper = std::upper_bound(addresses.begin(), addresses.end(), at);
    const MapSymbol *symbol = map.FindSymbol(at);
    if (upper == addresses.begin())
    {
      EXPECT_EQ(symbol, nullptr);
      continue;
    }
    ASSERT_NE(symbol, nullptr) << std::hex << at;
    // The address is compared, not the name, because several symbols can share one address and any
    // of them is a right answer.
    EXPECT_EQ(symbol->physAddress, *(upper - 1)) << std::hex << at;
  }
}

TEST(MapFileLookup, TheLoadOffsetMovesEverySymbolAndTheKnownFunctionIsFound)
{
  MapFile map;
  LoadMap(map, MapText(PublicsHeader, {SymbolLine(1, 0x0, "_Z1av", 0x1000),
                                       SymbolLine(1, 0x40, MapFile::KnownFunctionName, 0x1040)}));
  EXPECT_EQ(map.KnownFunctionAddressInMap(), 0x1040u);
  map.ApplyOffset(0x20000);
  EXPECT_EQ(map.KnownFunctionAddressInMap(), 0x21040u);
  EXPECT_STREQ(map.FindSymbol(0x21000)->name, "_Z1av");
  map.ApplyOffset(-0x20000);
  EXPECT_EQ(map.FirstAddress(), 0x1000u);
}

// ---- readable names ----

namespace
{
// Puts an undecorator in place of the one the start-up found (the platform's, where it
// has one) for a test's duration.
class UsingUndecorator
{
  Platform::UnDecorateFunction _previous;

public:
  // The old value is saved in the initializer list, before the body overwrites it. With null the
  // code's own reader is used.
  explicit UsingUndecorator(Platform::UnDecorateFunction function) : _previous(GUnDecorateSymbolName)
  {
    GUnDecorateSymbolName = function;
  }
  ~UsingUndecorator() { GUnDecorateSymbolName = _previous; }
};
} // namespace

TEST(UnDecorateName, TheOwnReaderShowsScopeAndNameOfDecoratedNames)
{
  UsingUndecorator ownReader(nullptr);
  struct Case
  {
    const char *decorated;
    const char *readable;
  } cases[] = {
      {"?Open@QFBank@@QAE_NXZ", "QFBank::Open"},
      {"??0RString@@QAE@PBD@Z", "RString::constructor"},
      {"?x@@3HA", "x"},
      {"??1RString@@QAE@XZ", "RString::destructor"},
      {"??_GRString@@UAEPAXI@Z", "RString::scalar delete"},
      {"??_ERString@@UAEPAXI@Z", "RString::vector delete"},
      {"??XVec@@QAEXM@Z", "Vec::operator??X"},
      {"?Add@?$AutoArray@HVMemAllocD@@@@QAEHABH@Z", "AutoArray<int,MemAllocD>::Add"},
      {"?Get@?$Ptr@PAUNode@@@@QBEPAUNode@@XZ", "Ptr<Node *>::Get"},
      {"plain_c_name", "plain_c_name"},
      {"?broken", "?"},
  };
  for (const Case &c : cases)
  {
    char out[256];
    UnDecorateName(out, c.decorated);
    EXPECT_STREQ(out, c.readable) << c.decorated;
  }
}

TEST(UnDecorateName, TheCompilersOwnNamesAreDemangledByTheRunTime)
{
  char out[256];
  UnDecorateName(out, "_ZN7Crasher5CrashEv");
  EXPECT_STREQ(out, "Crasher::Crash()");
  UnDecorateName(out, "_Z20KnownFunctionAddressv");
  EXPECT_STREQ(out, "KnownFunctionAddress()");
  // A name the run time cannot read is shown as it stands.
  UnDecorateName(out, "_Zbroken");
  EXPECT_STREQ(out, "_Zbroken");
}

TEST(UnDecorateName, LongAndDeeplyNestedNamesAreCutNotOverrun)
{
  UsingUndecorator ownReader(nullptr);
  // Each ?$T@ opens a template argument list inside the last one and none is closed, which could
  // lead a recursive reader 400 levels deep.
  std::string nested = "?f@";
  for (int i = 0; i < 400; ++i) nested += "?$T@";
  char out[256];
  UnDecorateName(out, nested.c_str());
  EXPECT_LT(std::strlen(out), 256u);
  std::string longName(2000, 'a');
  UnDecorateName(out, longName.c_str());
  // 255 characters and the final zero fill the buffer.
  EXPECT_EQ(std::strlen(out), 255u);
  std::string longDecorated = "?" + longName + "@@YAXXZ";
  UnDecorateName(out, longDecorated.c_str());
  EXPECT_EQ(std::strlen(out), 255u);
}

namespace
{
uint32_t FakeUndecorator(const char *, char *out, uint32_t size, uint32_t)
{
  std::snprintf(out, size, "%s", "public: virtual void __thiscall A::f(class B *)");
  return 1;
}
} // namespace

TEST(UnDecorateName, ThePlatformUndecoratorsTextIsShortened)
{
  UsingUndecorator fake(FakeUndecorator);
  char out[256];
  UnDecorateName(out, "?f@A@@UAEXPAVB@@@Z");
  // Access, virtual, the calling convention and the word class go; the return type stays.
  EXPECT_STREQ(out, "void A::f(B *)");
}
