// Script values and the global variables of a state written to a configuration class
// and read back in both load passes, with every warning of a mismatch.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;

namespace
{
// Uses EXPECT instead of ASSERT because a fatal assertion returns without a value and cannot be
// used in a function that returns one. The string is built from the written length, so it needs no
// terminator in the stream.
std::string SaveState(GameState &state)
{
  ParamArchiveSave ar(1);
  EXPECT_EQ(state.Serialize(ar), 0);
  QOStrStream out;
  EXPECT_TRUE(ar.SaveStream(out));
  return std::string(out.GetData(), out.GetWrittenSize());
}

// Loads the text into the state in the given pass; answers the archive's result.
int32_t LoadState(GameState &state, const std::string &text, int32_t pass)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  ParamArchiveLoad ar(in);
  EXPECT_TRUE(ar.IsLoaded()) << text;
  ar.SetPass(pass);
  // The same Serialize call saves and loads; the archive it is given decides the direction, and
  // the pass set above decides what a load does.
  return state.Serialize(ar);
}

// A variable that is absent reads as nil, so a lost variable shows up as a wrong text and not as a
// failure of its own.
std::string TextOf(GameState &state, const char *name)
{
  return state.VarGet(name).GetText().Data();
}

// Looks for a part of a line, so a warning may carry more text around the wanted words.
bool ContainsLine(const std::vector<std::string> &texts, const std::string &wanted)
{
  for (const std::string &text : texts)
    if (text.find(wanted) != std::string::npos) return true;
  return false;
}

class Serialise : public testing::Test
{
protected:
  RecordingAppFrame frame{false};
};
} // namespace

TEST_F(Serialise, EveryKindOfValueRoundTripsThroughBothPasses)
{
  GameState state;
  // In the script a doubled quote stands for one quote, so t holds a"b. Its text form puts quotes
  // around that without doubling the inner one.
  state.Execute("s = 1.5; b = true; t = \"a\"\"b\"; e = \"\"; a = [1, [2, \"x\"], [], false]; z = []; "
                "n = nil; w = while {x < 3}");
  GameValue sparse = state.Evaluate("[1]");
  // Growing the array from one element to three leaves two unset elements, which must come back as
  // <null> and not be dropped.
  sparse.GetArray().Resize(3);
  state.VarSet("sp", sparse);
  state.VarSet("ns", GameValue(CreateNil(GameScalar)));
  state.VarSet("ro", GameValue(7.0f), true);
  // A while value without a condition; its text is empty, unlike w, which keeps "x < 3".
  state.VarSet("wn", GameValue(new GameDataWhile));
  std::string text = SaveState(state);

  GameState back;
  ASSERT_EQ(LoadState(back, text, ParamArchive::PassFirst), 0) << text;
  // The second pass runs on the state filled by the first and compares it with the text, so the
  // order of the two loads matters.
  ASSERT_EQ(LoadState(back, text, ParamArchive::PassSecond), 0) << text;
  EXPECT_TRUE(frame.Texts(Kind::Warning).empty());
  struct Case
  {
    const char *name;
    const char *text;
  };
  const Case cases[] = {
      {"s", "1.5"},     {"b", "true"},     {"t", "\"a\"b\""},  {"e", "\"\""},
      {"a", "[1,[2,\"x\"],[],false]"},     {"z", "[]"},        {"sp", "[1,<null>,<null>]"},
      {"w", "\"x < 3\""}, {"wn", ""},       {"ro", "7"},        {"this", "false"},
  };
  for (const Case &c : cases) EXPECT_EQ(TextOf(back, c.name), c.text) << c.name;
  EXPECT_TRUE(back.VarGet("n").IsNil());
  EXPECT_EQ(back.VarGet("ns").GetType(), GameScalar) << "a nil keeps its type set";
  EXPECT_TRUE(back.VarGet("ns").IsNil());
  EXPECT_TRUE(back.IsReadOnly("ro"));
  EXPECT_FALSE(back.IsReadOnly("s"));
  // The comparison covers the order of the variables too, so the map has to be rebuilt in the same
  // order as well as with the same contents.
  EXPECT_EQ(SaveState(back), text) << "reading and writing again changes nothing";
}

TEST_F(Serialise, TheLayoutNamesEachEntryOfTheFormat)
{
  GameState state;
  // A new state already holds "this", which would otherwise make the count 1.
  state.VarDelete("this");
  EXPECT_EQ(SaveState(state), "version=1;\r\nclass Variables\r\n{\r\n\titems=0;\r\n};\r\n")
      << "no variables: items = 0 and no slots";
  state.VarSet("ns", GameValue(CreateNil(GameScalar)));
  state.VarSet("z", state.Evaluate("[]"));
  state.VarSet("e", GameValue(""));
  std::string text = SaveState(state);
  // The three variables cover a nil, which writes its type bits and a nil mark, an empty array and
  // an empty string, whose value is written even though it has no characters.
  for (const char *piece : {"items=3;", "slots=15;", "name=\"ns\";", "nil=1;", "type=1;", "name=\"z\";",
                            "type=2;", "value=\"\";"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
  EXPECT_EQ(text.find("class value"), std::string::npos) << "an empty array writes no value class";
}

TEST_F(Serialise, ABucketOrderThatGrewStaysThroughTheSecondPass)
{
  GameState state;
  for (int i = 0; i < 600; ++i) state.VarSet(("v" + std::to_string(i)).c_str(), GameValue(float(i)));
  // Leaves v590 to v599 and "this", 11 variables in a map that grew for 601. A map sized for 11
  // could visit them in another order, and the second pass, which matches items by position, would
  // then warn of changed names.
  for (int i = 0; i < 590; ++i) state.VarDelete(("v" + std::to_string(i)).c_str());
  std::string text = SaveState(state);
  GameState back;
  ASSERT_EQ(LoadState(back, text, ParamArchive::PassFirst), 0);
  EXPECT_EQ(LoadState(back, text, ParamArchive::PassSecond), 0);
  EXPECT_TRUE(frame.Texts(Kind::Warning).empty()) << "the map is rebuilt with the stored bucket count";
  EXPECT_EQ(TextOf(back, "v599"), "599");
}

TEST_F(Serialise, TheSecondPassWarnsOfEachMismatch)
{
  const std::string head = "version=1;\r\nclass Variables\r\n{\r\n";
  const std::string scalarItem = "class Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=1;\r\nvalue=2;\r\n};\r\n"
                                 "readOnly=0;\r\n};\r\n";
  struct Case
  {
    std::string first;
    std::string second;
    const char *warning;
  };
  // In each warning the value from the second text comes first and the one held by the state
  // second: type 4 against 1, count 2 against 1, name y against x.
  const Case cases[] = {
      {head + "items=1;\r\n" + scalarItem + "};\r\n",
       head + "items=1;\r\nclass Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=4;\r\nvalue=1;\r\n};\r\n};\r\n};\r\n",
       "Value type not matching: 4!=1"},
      {head + "items=1;\r\n" + scalarItem + "};\r\n", head + "items=2;\r\n" + scalarItem + "};\r\n",
       "Item count not matching: 2!=1"},
      {head + "items=1;\r\n" + scalarItem + "};\r\n",
       head + "items=1;\r\nclass Item0\r\n{\r\nname=\"y\";\r\n};\r\n};\r\n", "Variable name changed: y!=x"},
  };
  for (const Case &c : cases)
  {
    // Without this a warning from an earlier case could satisfy the check of a later one.
    frame.Clear();
    GameState state;
    ASSERT_EQ(LoadState(state, c.first, ParamArchive::PassFirst), 0) << c.first;
    EXPECT_EQ(LoadState(state, c.second, ParamArchive::PassSecond), 3) << c.warning;
    EXPECT_TRUE(ContainsLine(frame.Texts(Kind::Warning), c.warning)) << c.warning;
    EXPECT_EQ(TextOf(state, "x"), "2") << "the value keeps its contents";
  }
}

TEST_F(Serialise, BrokenInputIsRefusedWithAMessage)
{
  const std::string head = "version=1;\r\nclass Variables\r\n{\r\n";
  struct Case
  {
    std::string text;
    const char *warning;
  };
  // The loop skips the message checks for cases without a warning. The first and last are then
  // loaded by index below, so the order of this table matters. Type 64 is reported in hexadecimal,
  // hence the 40 in its message.
  const Case cases[] = {
      {head + "items=2;\r\nclass Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=1;\r\nvalue=2;\r\n};\r\n"
              "readOnly=0;\r\n};\r\n};\r\n",
       nullptr},
      {head + "items=1;\r\nclass Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=64;\r\n};\r\nreadOnly=0;\r\n};"
              "\r\n};\r\n",
       "Unknown value type: 40"},
      {head + "items=1;\r\nclass Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=2;\r\nclass value\r\n{\r\n"
              "items=1000000000;\r\n};\r\n};\r\nreadOnly=0;\r\n};\r\n};\r\n",
       "Error in statement: item.Serialize(arItem)"},
      {head + "items=1;\r\nslots=2000000000;\r\nclass Item0\r\n{\r\nname=\"x\";\r\nclass data\r\n{\r\ntype=1;\r\n"
              "value=2;\r\n};\r\nreadOnly=0;\r\n};\r\n};\r\n",
       nullptr},
  };
  for (const Case &c : cases)
  {
    frame.Clear();
    GameState state;
    int32_t result = LoadState(state, c.text, ParamArchive::PassFirst);
    if (c.warning)
    {
      EXPECT_NE(result, 0) << c.text;
      EXPECT_TRUE(ContainsLine(frame.Texts(Kind::Warning), c.warning)) << c.warning;
    }
  }
  // Fewer Item classes than items: the load stops at the first one missing.
  GameState state;
  EXPECT_NE(LoadState(state, cases[0].text, ParamArchive::PassFirst), 0);
  // Items are numbered from 0, so with two announced and one present the missing one is Item1. The
  // context is read before the next load, as it is not kept per archive.
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "/Variables.Item1");
  // A huge bucket count is clamped; the variable still reads.
  GameState clamped;
  EXPECT_EQ(LoadState(clamped, cases[3].text, ParamArchive::PassFirst), 0);
  EXPECT_EQ(TextOf(clamped, "x"), "2");
}
