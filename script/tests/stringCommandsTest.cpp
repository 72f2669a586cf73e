// The string and array commands as scripts use them: their table, "@" by index and by
// range, searching, conversions, and the sort of "sortBy" with its comparisons.
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Services/stringCommands.hpp"
#include "script/tests/scriptTestSupport.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Runs short scripts through a ServicesState and compares the outcomes as text: the value, a bar,
// and a number that is 0 when the script ran through and 20 for operands of a wrong type or count.
// Other cases call the StringCommands functions directly. For the sort, shuffled numbers go
// through a reference quicksort that records the pairs it compares, then through "sortBy" and the
// QuickSort template, which must ask about the same pairs in the same order. The last cases count
// statements and the memory held by values, so their numbers depend on exactly what ran or was
// alive before.
TEST(StringCommands, RegistersEightBinaryThenTenUnaryEntries)
{
  ServicesState s;
  const GameOperators *at = s.state.FindOperators("@");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->_priority, 9);
  // In the table's order: array and text by index, then by range.
  const GameType operands[][2] = {{GameArray, GameScalar}, {GameString, GameScalar}, {GameArray, GameArray},
                                  {GameString, GameArray}};
  // Asserted, not expected: the loop below indexes four overloads.
  ASSERT_EQ(at->_overloads.Size(), 4);
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(at->_overloads[i]._operator->GetLeftType(), operands[i][0]) << i;
    EXPECT_EQ(at->_overloads[i]._operator->GetRightType(), operands[i][1]) << i;
  }
  // The lookups use lower-case names, though scripts write "sortBy" and "strCmp".
  for (const char *name : {"find", "findi", "sortby", "strcmp"})
  {
    const GameOperators *group = s.state.FindOperators(name);
    ASSERT_NE(group, nullptr) << name;
    EXPECT_EQ(group->_priority, 4) << name;
  }
  // "find" and "count" join the engine's groups as overloads, after the engine's own.
  EXPECT_EQ(s.state.FindOperators("find")->_overloads.Size(), 2);
  EXPECT_EQ(s.state.FindFunctions("count")->_overloads.Size(), 2);
  for (const char *name : {"cesc", "chr", "asc", "splitpath", "val", "fromhex", "tohex", "tolower", "toupper"})
    EXPECT_NE(s.state.FindFunctions(name), nullptr) << name;
}

// An index is rounded to the nearest whole number, halves to the even one: 0.5 takes element 0 and
// 1.5 takes element 2. Negative indexes count from the end, and one outside the array gives nil.
TEST(StringCommands, AtTakesElementsAndRangesOfArrays)
{
  // A range is [start, end) and its end may be left out. Negative bounds count from the end: on
  // five elements [1,-2] runs from 1 up to 3. A negative start with a plain end runs from that end
  // up to the start, so [-1,2] takes positions 2 and 3. Bounds too far out are cut to the array,
  // but a start at or past its length gives nil, while crossed plain bounds as in [3,1] give an
  // empty array.
  ExpectCases({
      {"[1,2,3] @ -1", "3|0"},
      {"[1,2,3] @ 0", "1|0"},
      {"[1,2,3] @ 0.5", "1|0"},
      {"[1,2,3] @ 1.5", "3|0"},
      {"_v = [1,2,3] @ 3; isNil \"_v\"", "true|0"},
      {"_v = [1,2,3] @ -4; isNil \"_v\"", "true|0"},
      {"_v = [1,2,3] @ 1e20; isNil \"_v\"", "true|0"},
      {"[1,2,3,4,5] @ [1,3]", "[2,3]|0"},
      {"[1,2,3,4,5] @ [1,-2]", "[2,3]|0"},
      {"[1,2,3,4,5] @ [-2]", "[4,5]|0"},
      {"[1,2,3,4,5] @ [-1,-3]", "[5]|0"},
      {"[1,2,3,4,5] @ [-1,2]", "[3,4]|0"},
      {"[1,2,3,4,5] @ [-9]", "[1,2,3,4,5]|0"},
      {"[1,2,3,4,5] @ [3,1]", "[]|0"},
      {"[1,2,3,4,5] @ [2,99]", "[3,4,5]|0"},
      {"_v = [1,2,3] @ [5]; isNil \"_v\"", "true|0"},
      {"_v = [] @ [0]; isNil \"_v\"", "true|0"},
      {"[1,2,3] @ [1, \"s\"]", "<null>|20"},
      {"[1,2,3] @ []", "<null>|20"},
      {"[1,2,3] @ [1,2,3]", "<null>|20"},
      // The parts share their elements with the array.
      {"_a = [[1]]; _b = _a @ [0]; (_b select 0) set [0, 9]; _a", "[[9]]|0"},
      // "@" binds tighter than "+".
      {"[1,2] @ 0 + 5", "6|0"},
  });
}

TEST(StringCommands, AtTakesCharactersAndPartsOfTexts)
{
  // Unlike with arrays, a single index outside the text gives an empty text, not nil; a range that
  // starts at the length still gives nil. [-2, 1] on six characters turns -2 into 4 and takes
  // positions 1 to 3.
  ExpectCases({
      {"\"abcdef\" @ [2,4]", "\"cd\"|0"},
      {"\"abcdef\" @ 10", "\"\"|0"},
      {"\"abcdef\" @ -1", "\"f\"|0"},
      {"\"abcdef\" @ -7", "\"\"|0"},
      {"\"abcdef\" @ [-2]", "\"ef\"|0"},
      {"\"abcdef\" @ [-2, 1]", "\"bcd\"|0"},
      {"\"abcdef\" @ [4, 1]", "\"\"|0"},
      {"_v = \"abc\" @ [3]; isNil \"_v\"", "true|0"},
      {"\"abc\" @ [true]", "<null>|20"},
      {"\"abc\" @ 1 + \"x\"", "\"bx\"|0"},
  });
}

TEST(StringCommands, FindsAndComparesTexts)
{
  // A search without a hit is nil, which prints as "scalar" when it is the result itself. "strCmp"
  // gives only the sign, and compares bytes as unsigned: chr 200 sorts after "a", although "asc"
  // reads the same byte as -56.
  ExpectCases({
      {"\"abcabc\" find \"ca\"", "2|0"},
      {"\"abc\" find \"\"", "0|0"},
      {"_v = \"abc\" find \"x\"; isNil \"_v\"", "true|0"},
      {"\"abc\" find \"B\"", "scalar|0"},
      {"\"ABC\" findi \"bc\"", "1|0"},
      {"\"abc\" findi \"BC\"", "1|0"},
      {"[1,2] find 2", "1|0"},
      {"\"b\" strCmp \"a\"", "1|0"},
      {"\"a\" strCmp \"b\"", "-1|0"},
      {"\"a\" strCmp \"a\"", "0|0"},
      {"\"A\" strCmp \"a\"", "-1|0"},
      {"(chr 200) strCmp \"a\"", "1|0"},
      {"count \"abc\"", "3|0"},
      {"count \"\"", "0|0"},
      {"count [1,2]", "2|0"},
  });
}

TEST(StringCommands, ConvertsCharacterCodesEscapesAndNumbers)
{
  // "chr" rounds halves to even and keeps the low byte: 321 - 256 = 65 is "A", and 256 leaves 0,
  // an empty text. "CEsc" also keeps the low byte, so \x4142 becomes 0x42, "B", and a zero byte
  // ends the text. "toHex" holds values too large or too small at FFFFFFFF and 80000000; "fromHex"
  // holds nine digits at the 32-bit maximum. "val" reads the leading decimal number and gives 0
  // where there is none. "toupper" leaves bytes such as 233 alone and returns a new text.
  ExpectCases({
      {"asc (chr 200)", "-56|0"},
      {"asc \"A\"", "65|0"},
      {"_v = asc \"\"; isNil \"_v\"", "true|0"},
      {"chr 256", "\"\"|0"},
      {"chr 321", "\"A\"|0"},
      {"chr -191", "\"A\"|0"},
      {"chr 65.5", "\"B\"|0"},
      {"chr 66.5", "\"B\"|0"},
      {"CEsc \"a\\x41\\n\"", "\"aA\n\"|0"},
      {"CEsc \"a\\0101\"", "\"aA\"|0"},
      {"CEsc \"a\\\\b\"", "\"a\\b\"|0"},
      {"CEsc \"\\r\\t\\q\"", "\"\r\tq\"|0"},
      {"CEsc \"a\\x4142\"", "\"aB\"|0"},
      {"CEsc \"a\\xg\"", "\"a\"|0"},
      {"CEsc \"x\\0y\"", "\"x\"|0"},
      {"CEsc \"x\\\"", "\"x\"|0"},
      {"toHex -1", "\"FFFFFFFF\"|0"},
      {"toHex 255", "\"FF\"|0"},
      {"toHex 0", "\"0\"|0"},
      {"toHex 254.5", "\"FE\"|0"},
      {"toHex 255.5", "\"100\"|0"},
      {"toHex 1e10", "\"FFFFFFFF\"|0"},
      {"toHex -3e9", "\"80000000\"|0"},
      {"toHex 3e9", "\"B2D05E00\"|0"},
      {"fromHex \"ff\"", "255|0"},
      {"fromHex \"0xFF\"", "255|0"},
      {"fromHex \" 1a\"", "26|0"},
      {"fromHex \"-1\"", "4.29497e+09|0"},
      {"fromHex \"123456789\"", "4.29497e+09|0"},
      {"fromHex \"zz\"", "0|0"},
      {"val \"3.5abc\"", "3.5|0"},
      {"val \"  -2e2x\"", "-200|0"},
      {"val \"abc\"", "0|0"},
      {"val \"0x10\"", "0|0"},
      {"val \"inf\"", "0|0"},
      {"val \"1,5\"", "1|0"},
      {"tolower \"AbC1\"", "\"abc1\"|0"},
      {"toupper \"abc\"", "\"ABC\"|0"},
      {"toupper (chr 233)", "\"\xe9\"|0"},
      {"_t = \"abc\"; _u = toupper _t; [_t, _u]", "[\"abc\",\"ABC\"]|0"},
  });
}

TEST(StringCommands, SplitsAPathIntoDriveFolderTitleAndExtension)
{
  // There are four parts even when some are empty. The root's backslash goes with the drive, the
  // folder keeps its last backslash, and the extension starts at the last dot, so "f.tar.gz"
  // splits into "f.tar" and ".gz".
  ExpectCases({
      {"splitPath \"C:\\a\\b.txt\"", "[\"C:\\\",\"a\\\",\"b\",\".txt\"]|0"},
      {"splitPath \"C:\\x\"", "[\"C:\\\",\"\",\"x\",\"\"]|0"},
      {"splitPath \"C:\\d\\e\\f.tar.gz\"", "[\"C:\\\",\"d\\e\\\",\"f.tar\",\".gz\"]|0"},
      {"(splitPath \"b.txt\") @ [2]", "[\"b\",\".txt\"]|0"},
      {"splitPath \"\"", "[\"\",\"\",\"\",\"\"]|0"},
  });
}

TEST(StringCommands, TheHexReaderAndWriterAgreeAcrossTheirRange)
{
  // 0xFFFFFF00 is the largest 32-bit value a float holds exactly; anything that rounds up to 2^32
  // could not be converted back.
  for (uint32_t value : {0u, 1u, 0xFu, 0x10u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF00u})
  {
    // Eight digits and the terminating zero.
    char text[9];
    StringCommands::WriteHex(float(value), text);
    // The expected value passes through float as well, because 0x7FFFFFFF becomes 0x80000000
    // there.
    EXPECT_EQ(StringCommands::ReadHex(text), uint32_t(float(value))) << text;
  }
  char text[9];
  StringCommands::WriteHex(std::nanf(""), text);
  EXPECT_STREQ(text, "0");
}

namespace
{
// The C library's quicksort written over bytes and an element width, with a comparison
// that records the pairs it is asked about.
using Pairs = std::vector<std::pair<int, int>>;

void SwapBytes(char *a, char *b, size_t width)
{
  if (a == b) return;
  for (size_t i = 0; i < width; ++i) std::swap(a[i], b[i]);
}

// The order of the arguments is part of the record: (a, b) and (b, a) are different pairs. The
// difference cannot overflow, as the test's numbers lie between 0 and 36.
int Compare(Pairs &pairs, const char *a, const char *b)
{
  int x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  pairs.emplace_back(x, y);
  return x - y;
}

// Moves the largest element to the end, then shortens the range by one. hi is the last element,
// not one past it. For 2, 3, 1 the pairs asked are (3,2), (1,3) and, after the swap, (1,2).
void ShortSort(Pairs &pairs, char *lo, char *hi, size_t width)
{
  while (hi > lo)
  {
    char *max = lo;
    for (char *p = lo + width; p <= hi; p += width)
      if (Compare(pairs, p, max) > 0) max = p;
    SwapBytes(max, hi, width);
    hi -= width;
  }
}

void LiteralSort(Pairs &pairs, void *base, size_t num, size_t width)
{
  if (num < 2) return;
  // The larger part is put on this stack and the smaller one sorted first, so the depth grows only
  // with the logarithm of the count.
  char *lostk[30], *histk[30];
  int stkptr = 0;
  char *lo = static_cast<char *>(base);
  char *hi = lo + width * (num - 1);
  for (;;)
  {
    size_t size = size_t(hi - lo) / width + 1;
    if (size <= 8)
    {
      ShortSort(pairs, lo, hi, width);
    }
    else
    {
      // The middle element becomes the pivot and waits at lo, where the scans compare against it
      // without moving it. With 100 elements it is number 50.
      char *mid = lo + (size / 2) * width;
      SwapBytes(mid, lo, width);
      char *loguy = lo;
      // One past the end, because the scan steps down before it compares.
      char *higuy = hi + width;
      for (;;)
      {
        // The bound is tested before the comparison, so no pair is recorded for an element past
        // hi.
        do loguy += width;
        while (loguy <= hi && Compare(pairs, loguy, lo) <= 0);
        do higuy -= width;
        while (higuy > lo && Compare(pairs, higuy, lo) >= 0);
        if (higuy < loguy) break;
        SwapBytes(loguy, higuy, width);
      }
      // Puts the pivot in its final place. What lies between higuy and loguy equals it and belongs
      // to neither part.
      SwapBytes(lo, higuy, width);
      // True when the left part has at least as many elements as the right one.
      if (higuy - 1 - lo >= hi - loguy)
      {
        // A part with fewer than two elements is already sorted and is not stacked.
        if (lo + width < higuy)
        {
          lostk[stkptr] = lo;
          histk[stkptr] = higuy - width;
          ++stkptr;
        }
        if (loguy < hi)
        {
          lo = loguy;
          continue;
        }
      }
      else
      {
        if (loguy < hi)
        {
          lostk[stkptr] = loguy;
          histk[stkptr] = hi;
          ++stkptr;
        }
        if (lo + width < higuy)
        {
          hi = higuy - width;
          continue;
        }
      }
    }
    // Reached when the current range is done and no smaller part is left to go on with; an empty
    // stack ends the sort.
    --stkptr;
    if (stkptr < 0) return;
    lo = lostk[stkptr];
    hi = histk[stkptr];
  }
}

std::vector<int> Shuffled(int count, unsigned seed)
{
  std::vector<int> numbers;
  // The remainder makes duplicates, so that equal elements are compared too: of 100 numbers, 0 to
  // 25 occur three times and 26 to 36 twice.
  for (int i = 0; i < count; ++i) numbers.push_back(i % 37);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
  return numbers;
}

// Written without spaces, as the engine prints arrays, so the text serves both as script source
// and as expected result.
std::string ScriptArray(const std::vector<int> &numbers)
{
  std::string text = "[";
  for (size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + std::to_string(numbers[i]);
  return text + "]";
}
} // namespace

TEST(StringCommands, TheSortAsksForThePairsOfTheLibraryQuicksort)
{
  for (unsigned seed : {1u, 2u, 3u})
  {
    std::vector<int> numbers = Shuffled(100, seed);
    std::vector<int> expected = numbers;
    Pairs pairs;
    LiteralSort(pairs, expected.data(), expected.size(), sizeof(int));
    std::string log = "[";
    for (size_t i = 0; i < pairs.size(); ++i)
      log += (i ? ",[" : "[") + std::to_string(pairs[i].first) + "," + std::to_string(pairs[i].second) + "]";
    log += "]";

    ServicesState s;
    // Setting the element at index "count _log" appends to the log. The last expression, _x - _y,
    // is the comparison's answer.
    std::string sorted = s.Run("_log = []; _a = " + ScriptArray(numbers) +
                               "; _b = _a sortBy \"_log set [count _log, [_x, _y]]; _x - _y\"; _a");
    EXPECT_EQ(sorted, ScriptArray(expected) + "|0");
    EXPECT_EQ(s.Local("_log"), log);
    // The sort works in place: the result is the array itself.
    EXPECT_EQ(s.Run("_b set [0, -1]; _a select 0"), "-1|0");

    // The template over plain numbers asks the same pairs.
    Pairs direct;
    std::vector<int> copy = numbers;
    StringCommands::QuickSort(copy.data(), int64_t(copy.size()), [&](int x, int y) {
      direct.emplace_back(x, y);
      return x - y;
    });
    EXPECT_EQ(direct, pairs);
    EXPECT_EQ(copy, expected);
  }
}

TEST(StringCommands, AFailedComparisonStopsTheComparisonsThatFollow)
{
  // The sort of 40 elements is cut short at _n = 5, where 5 - _n is 0; the array must still hold
  // all of them.
  RecordingAppFrame frame;
  ServicesState s;
  // The fifth comparison divides by zero; none runs after it.
  EXPECT_EQ(s.Run("_n = 0; _a = " + ScriptArray(Shuffled(40, 7)) +
                  "; _a sortBy \"_n = _n + 1; (_x - _y) / (5 - _n)\"; [_n, count _a]"),
            "[5,40]|0");
}

TEST(StringCommands, AStoppedRunStopsTheComparisonsThatFollow)
{
  ServicesState s;
  StopAfter stop;
  // Three statements before the sort, then two per comparison: the eleventh statement,
  // the second of the fourth comparison, is refused.
  stop.limit = 10;
  s.state.SetDebugger(&stop);
  s.Run("_n = 0; _a = " + ScriptArray(Shuffled(60, 5)) + "; _a sortBy \"_n = _n + 1; _x - _y\"; _n = -1");
  // The debugger is detached before stop, declared after s, is destroyed.
  s.state.SetDebugger(nullptr);
  // The fourth comparison had raised _n to 4 when the run stopped; -1 here would mean that the
  // last top-level statement still ran.
  EXPECT_EQ(s.Local("_n"), "4");
  EXPECT_EQ(stop.statements, 12) << "one refused statement in the comparison, one at the top";
}

// The text of a one-byte element is shared by every element of that byte, yet each
// element counts against the values' budget as a text of its own would, and gives back
// what it took when it goes.
TEST(StringCommands, AnElementOfATextCountsAgainstTheBudgetAsATextOfItsOwn)
{
  ServicesState s;
  GameValue text{RString("abc")};
  GameValue index(1.0f);
  // Measured once the text and the index exist, so the differences below count only the elements
  // and the separate text.
  int64_t before = ValueMemory::Held();
  GameValue element = StringCommands::ElementOfText(&s.state, text, index);
  int64_t taken = ValueMemory::Held() - before;
  EXPECT_GT(taken, 0);
  GameValue own{RString("b")};
  EXPECT_EQ(ValueMemory::Held() - before, 2 * taken);
  GameValue again = StringCommands::ElementOfText(&s.state, text, index);
  EXPECT_EQ(ValueMemory::Held() - before, 3 * taken);
  EXPECT_STREQ(element.GetString().Data(), "b");
  EXPECT_STREQ(again.GetString().Data(), "b");
  element = GameValue();
  own = GameValue();
  again = GameValue();
  EXPECT_EQ(ValueMemory::Held(), before);
}
