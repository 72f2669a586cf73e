// The rules of running scripts that need no window: stored script values by type, the
// command line of a script run as a program, and the console's trim.
#include "script/Evaluator/gameState.hpp"
#include "shell/script/consoleTrim.hpp"
#include "shell/script/externalCommand.hpp"
#include "shell/script/scriptConfig.hpp"
#include "shell/tests/memoryScriptConfigKey.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using MemoryKey = MemoryScriptConfigKey;

// Each number is narrowed to one char, lowest byte first as the callers write them: Bytes({0x10,
// 0x27, 0, 0}) is 0x2710, or 10000. Appending char by char keeps zero bytes, which building from a
// C string would cut off.
std::string Bytes(std::initializer_list<int> bytes)
{
  std::string out;
  for (int b : bytes) out += char(b);
  return out;
}

// The bits are copied with memcpy, since reading a float through an integer pointer is undefined.
// The lowest byte comes first: 2.5f has the bits 0x40200000 and gives 00 00 20 40.
std::string FloatBytes(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return Bytes({int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24)});
}

// One run of a script: the stored values loaded into its globals, the text run, the
// values saved.
void RunScript(MemoryKey &key, const char *text)
{
  // The state is new for each run, so a value that a later run sees can have come only through the
  // key.
  GameState state;
  LoadScriptConfig(key, state);
  state.EvaluateMultiple(text);
  SaveScriptConfig(key, state);
}
} // namespace

TEST(ScriptConfig, TheKeyIsThePathWithQuestionMarksForBackslashes)
{
  EXPECT_EQ(ScriptConfigKeyName("C:\\scripts\\a b.qzvxs"), "C:?scripts?a b.qzvxs");
  EXPECT_EQ(ScriptPathOfConfigKey("C:?scripts?a b.qzvxs"), "C:\\scripts\\a b.qzvxs");
}

TEST(ScriptConfig, NumbersAndTextsAreStoredByTheirKind)
{
  MemoryKey key;
  // The last four assignments should leave nothing behind: a boolean, an array, a global without
  // the cfg_ prefix and a local. The count of stored values below would show any of them.
  RunScript(key, "cfg_whole = 3; cfg_zero = 0; cfg_neg = -1; cfg_half = 2.5; cfg_big = 1e10; cfg_text = \"x y\"; "
           "cfg_bool = true; cfg_array = [1]; other = 4; _local = 5");
  // A whole number from zero up is expected as a four-byte integer, other numbers as the bytes of
  // a float. 1e10 is whole too, but lies above 4294967295, the largest value four bytes hold, so
  // it is stored as a float.
  struct Case
  {
    const char *name;
    uint32_t type;
    std::string bytes;
  } cases[] = {
      {"cfg_whole", ScriptConfigType::Number, Bytes({3, 0, 0, 0})},
      {"cfg_zero", ScriptConfigType::Number, Bytes({0, 0, 0, 0})},
      {"cfg_neg", ScriptConfigType::Binary, FloatBytes(-1)},
      {"cfg_half", ScriptConfigType::Binary, FloatBytes(2.5f)},
      {"cfg_big", ScriptConfigType::Binary, FloatBytes(1e10f)},
      {"cfg_text", ScriptConfigType::Text, std::string("x y") + '\0'},
  };
  ASSERT_EQ(key.values.size(), std::size(cases));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const ScriptConfigValue *value = key.Find(c.name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->_type, c.type);
    EXPECT_EQ(value->_bytes, c.bytes);
  }
}

TEST(ScriptConfig, ANextRunFindsTheValuesAndANilDeletesOne)
{
  MemoryKey key;
  RunScript(key, "cfg_a = 3; cfg_b = \"x\"; cfg_c = 0.25");
  GameState state;
  LoadScriptConfig(key, state);
  // 0.25 is exact in binary, so its text is the same after the trip through four bytes. cfg_a + 1
  // giving 4 shows that the value came back as a number and not as text.
  EXPECT_STREQ(state.EvaluateMultiple("[cfg_a + 1, cfg_b, cfg_c]").GetText(), "[4,\"x\",0.25]");

  // This run loads all three values and clears one. The other two survive because loading made
  // them globals again, which the save then writes back.
  RunScript(key, "cfg_a = nil");
  EXPECT_EQ(key.Find("cfg_a"), nullptr);
  ASSERT_NE(key.Find("cfg_b"), nullptr);
  ASSERT_NE(key.Find("cfg_c"), nullptr);
}

TEST(ScriptConfig, NothingIsWrittenOrDeletedWithoutAStoredVariable)
{
  MemoryKey key;
  key.values = {{"cfg_a", ScriptConfigType::Number, Bytes({1, 0, 0, 0})}, {"stray", ScriptConfigType::Text, "s"}};
  GameState state;
  // cfg_list has the prefix but holds an array, which is not stored. The state therefore has no
  // variable to store, and the save has to leave both values of the key alone.
  state.EvaluateMultiple("other = 1; cfg_list = [1]");
  SaveScriptConfig(key, state);
  EXPECT_EQ(key.values.size(), 2u);
  // With one, values of variables that are gone are deleted, whatever their name.
  state.EvaluateMultiple("cfg_b = 2");
  // cfg_a goes as well, because this state was never loaded from the key and so has no such
  // variable.
  SaveScriptConfig(key, state);
  EXPECT_EQ(key.Find("stray"), nullptr);
  EXPECT_EQ(key.Find("cfg_a"), nullptr);
  ASSERT_NE(key.Find("cfg_b"), nullptr);
}

TEST(ScriptConfig, OnlyTextsDwordsAndFourByteBinariesAreRead)
{
  MemoryKey key;
  // The kinds are mixed on purpose: a text with and without its closing zero, a four-byte integer
  // and a float are read, while binaries of eight and two bytes and the types 11 and 7 are passed
  // over.
  key.values = {
      {"cfg_text", ScriptConfigType::Text, std::string("abc") + '\0'},
      {"cfg_bare", ScriptConfigType::Text, "no end"},
      {"cfg_dword", ScriptConfigType::Number, Bytes({0x10, 0x27, 0, 0})},
      {"cfg_float", ScriptConfigType::Binary, FloatBytes(-0.5f)},
      {"cfg_long", ScriptConfigType::Binary, FloatBytes(1) + FloatBytes(2)},
      {"cfg_short", ScriptConfigType::Binary, Bytes({1, 2})},
      {"cfg_qword", 11, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
      {"cfg_multi", 7, std::string("a\0b\0\0", 5)},
  };
  GameState state;
  LoadScriptConfig(key, state);
  EXPECT_STREQ(state.EvaluateMultiple("[cfg_text, cfg_bare, cfg_dword, cfg_float]").GetText(),
               "[\"abc\",\"no end\",10000,-0.5]");
  for (const char *skipped : {"cfg_long", "cfg_short", "cfg_qword", "cfg_multi"})
    EXPECT_TRUE(state.VarGet(skipped).IsNil()) << skipped;
}

TEST(ExternalCommand, TheProgramIsPassedApartAndEveryPathIsQuoted)
{
  // Each %1 becomes the quoted document path, and quotes already around it are not doubled. An
  // empty or blank item gets the document alone, while "plain", which has no %1, gets no document.
  // Blanks at the start are dropped, those inside kept, and a log path, if given, comes last.
  struct Case
  {
    const char *item;
    const char *log;
    const char *expected;
  } cases[] = {
      {"-x %1", "C:\\Temp Files\\tmp1.tmp",
       R"("C:\My Tools\tool.exe" -x "C:\My Models\a b.p3d" "C:\Temp Files\tmp1.tmp")"},
      {"-x %1", "", R"("C:\My Tools\tool.exe" -x "C:\My Models\a b.p3d")"},
      {"", "C:\\t\\tmp2.tmp", R"("C:\My Tools\tool.exe" "C:\My Models\a b.p3d" "C:\t\tmp2.tmp")"},
      {"  ", "", R"("C:\My Tools\tool.exe" "C:\My Models\a b.p3d")"},
      {" -a  -b out %1 %1", "", R"("C:\My Tools\tool.exe" -a  -b out "C:\My Models\a b.p3d" "C:\My Models\a b.p3d")"},
      {"\"%1\" -q", "", R"("C:\My Tools\tool.exe" "C:\My Models\a b.p3d" -q)"},
      {"-in=%1", "", R"("C:\My Tools\tool.exe" -in="C:\My Models\a b.p3d")"},
      {"plain", "", R"("C:\My Tools\tool.exe" plain)"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.item);
    ExternalCommand command = BuildExternalCommand(c.item, "C:\\My Tools\\tool.exe", "C:\\My Models\\a b.p3d", c.log);
    EXPECT_EQ(command._program, "C:\\My Tools\\tool.exe");
    EXPECT_EQ(command._commandLine, c.expected);
  }
}

TEST(ExternalCommand, ADocumentNamedLikeAnOptionStaysOneQuotedArgument)
{
  ExternalCommand command = BuildExternalCommand("%1", "C:\\t.exe", "-delete all.p3d", "");
  EXPECT_EQ(command._commandLine, R"("C:\t.exe" "-delete all.p3d")");
}

TEST(ConsoleTrim, OutputWithinTheLimitDropsNothing)
{
  std::string text(1000, 'a');
  // 1000 characters and 64000 more make exactly 65000, the limit itself, which still fits.
  ConsoleTrim trim = PlanConsoleTrim(text, 64000);
  EXPECT_EQ(trim._dropFromText, 0u);
  EXPECT_EQ(trim._dropFromIncoming, 0u);
}

TEST(ConsoleTrim, TheFirstThirdOfTheLinesGoesRepeatedlyUntilTheOutputFits)
{
  // 600 lines of 100 characters (and the empty line after the last line break).
  std::string line(98, 'x');
  std::string text;
  for (int i = 0; i < 600; ++i) text += line + "\r\n";
  // 60000 + 5001 is one character over the limit. A third of the 601 lines is 200, at 100
  // characters each, so 20000 go in a single pass.
  ConsoleTrim small = PlanConsoleTrim(text, 5001);
  EXPECT_EQ(small._dropFromText, 20000u);
  ConsoleTrim twice = PlanConsoleTrim(text, 35000);
  // 60000 -> 40000 (200 lines) -> 26700 (133 of 400 lines: 13300).
  EXPECT_EQ(twice._dropFromText, 20000u + 13300u);
  // 26700 characters stay and 35000 come, 61700 in all. After the first pass it was still 75000,
  // which is why a second one is needed.
  EXPECT_LE(text.size() - twice._dropFromText + 35000, ConsoleTextLimit);
}

TEST(ConsoleTrim, OneLongLineLosesAThirdOfItsCharactersAndEnds)
{
  std::string text(60000, 'y');
  // With no line break there is a single line, whose third is zero lines, so characters are
  // counted instead: 60000 / 3 = 20000 go, and 40000 + 10000 fits.
  ConsoleTrim trim = PlanConsoleTrim(text, 10000);
  EXPECT_EQ(trim._dropFromText, 20000u);
  // 70,000 characters at once into an empty console: the last 65000 are kept.
  ConsoleTrim alone = PlanConsoleTrim("", 70000);
  EXPECT_EQ(alone._dropFromText, 0u);
  EXPECT_EQ(70000 - alone._dropFromIncoming, ConsoleTextLimit);
  // And into a full one: all of the text goes.
  ConsoleTrim full = PlanConsoleTrim(text, 70000);
  // The incoming text alone exceeds the limit, so no part of the old text can stay, and the new
  // text loses its own first 5000 characters as well.
  EXPECT_EQ(full._dropFromText, text.size());
  EXPECT_EQ(full._dropFromIncoming, 5000u);
}
