// Script dialog descriptions: layout, group bits, events, errors and the template bytes.
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Dialogs/dialogDescription.hpp"
#include "script/Dialogs/dialogTemplate.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds dialogs from script array texts and checks the outcome in two ways: by reading the
// finished template bytes back, and by asking the dialog state for its events and controls.
// DialogLayout holds the script state; its Build evaluates a text, runs BuildScriptDialog to fill
// dialogTemplate and dialog, and returns the error text. Items then turns the bytes into Item
// records through ParsedTemplate, so Build has to come first. ParsedTemplate checks the fixed
// parts of the format while it reads, so a layout test also fails on a misplaced byte. Tests that
// loop over a table of descriptions use a new template and state for each case.
struct Item
{
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  // Filled only when the class is written as 0xFFFF and a number; className then stays empty. For
  // a class written as text, this stays 0.
  uint16_t atom = 0;
  std::u16string className;
  std::u16string text;
};

// Reads a template back: the header's fields and every item.
struct ParsedTemplate
{
  uint32_t style = 0;
  uint16_t count = 0;
  int16_t cx = 0, cy = 0;
  std::u16string title;
  std::vector<Item> items;

  // The whole parse happens here, so the caller's vector has to live only until the constructor
  // returns. The reads must keep the order of the format, because each one moves _at on.
  explicit ParsedTemplate(const std::vector<uint8_t> &bytes) : _bytes(bytes)
  {
    style = Dword();
    Dword();
    count = Word();
    Word();
    Word();
    cx = int16_t(Word());
    cy = int16_t(Word());
    EXPECT_EQ(Word(), 0);
    EXPECT_EQ(Word(), 0);
    title = Text();
    EXPECT_EQ(Word(), 8);
    EXPECT_EQ(Text(), u"MS Sans Serif");
    Align();
    // A 16-bit index is enough even for the largest count: at 65535 the last pass has i = 65534,
    // and the next increment ends the loop without wrapping.
    for (uint16_t i = 0; i < count; ++i)
    {
      Item item;
      item.style = Dword();
      EXPECT_EQ(Dword(), 0u);
      item.x = int16_t(Word());
      item.y = int16_t(Word());
      item.cx = int16_t(Word());
      item.cy = int16_t(Word());
      item.id = Word();
      // 0xFFFF announces a class given by number. It is only peeked at, because any other value is
      // already the first character of the class name, which Text still has to read.
      if (Peek() == 0xFFFF)
      {
        Word();
        item.atom = Word();
      }
      else
        item.className = Text();
      item.text = Text();
      EXPECT_EQ(Word(), 0);
      Align();
      items.push_back(item);
    }
    // The template must end exactly after the last item's padding. This also catches one that is
    // cut short: Word moves _at on even when no bytes were left to read.
    EXPECT_EQ(_at, _bytes.size());
  }

private:
  const std::vector<uint8_t> &_bytes;
  size_t _at = 0;
  // Low byte first: 0xE8, 0x03 gives 1000. With fewer than two bytes left the answer is 0, which
  // Text takes as the end of its string.
  uint16_t Peek() const { return _at + 2 <= _bytes.size() ? uint16_t(_bytes[_at] | _bytes[_at + 1] << 8) : 0; }
  uint16_t Word()
  {
    uint16_t value = Peek();
    _at += 2;
    return value;
  }
  uint32_t Dword()
  {
    // The low word is read in a statement of its own because the two operands of | have no fixed
    // order of evaluation.
    uint32_t low = Word();
    return low | uint32_t(Word()) << 16;
  }
  std::u16string Text()
  {
    std::u16string text;
    // The terminating zero is consumed as well, so an empty text still takes one word.
    while (_at < _bytes.size())
      if (char16_t c = char16_t(Word()))
        text.push_back(c);
      else
        break;
    return text;
  }
  // Offsets count from the start of the template, and the padding must be zero. In the two-control
  // template the header's font name ends at 58, so two bytes are skipped and the first item starts
  // at 60.
  void Align()
  {
    while (_at % 4) EXPECT_EQ(_bytes[_at++], 0);
  }
};

class DialogLayout : public ::testing::Test
{
protected:
  RecordingAppFrame frame;
  // With the bare "%s" as the pattern, the error text is the message alone, and the tests can
  // compare it whole.
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
  GameState state;
  GameVarSpace scope;
  ScriptDialogTemplate dialogTemplate;
  ScriptDialogState dialog;

  DialogLayout() { state.BeginContext(&scope); }
  // The destructor body runs before the members are destroyed, so scope still exists when the
  // context that points to it ends.
  ~DialogLayout() override { state.EndContext(); }

  // Builds the description that the script text evaluates to; the error text, "" when
  // none.
  std::string Build(const char *description)
  {
    GameValue value = state.Evaluate(description);
    EXPECT_EQ(value.GetType(), GameArray) << description;
    bool built = BuildScriptDialog(&state, value.GetArray(), dialogTemplate, dialog);
    std::string error = state.GetLastError() ? state.GetLastErrorText().Data() : "";
    // The return value and the error state must agree, so a test that only compares the returned
    // text with "" also proves that the build succeeded.
    EXPECT_EQ(built, error.empty()) << description;
    return error;
  }
  std::vector<Item> Items()
  {
    EXPECT_TRUE(!dialogTemplate.GetBytes().empty());
    return ParsedTemplate(dialogTemplate.GetBytes()).items;
  }
};
} // namespace

TEST_F(DialogLayout, ThreeButtonsWrapIntoASecondRowAtTheRightLimit)
{
  ASSERT_EQ(Build(R"([150, 100, "t", ["button", 50, 12, "a"], ["button", 50, 12, "b"], ["button", 50, 12, "c"],
                      ["label", 10, 5, "x", 0]])"),
            "");
  std::vector<Item> items = Items();
  ASSERT_EQ(items.size(), 4u);
  // Each item takes its size plus 2 units: the second button starts at 6 + 50 + 2 = 58. The third
  // would start at 110 and reach 160, past the width of 150, so it wraps to y = 6 + 12 + 2 = 20.
  EXPECT_EQ(std::make_pair(items[0].x, items[0].y), std::make_pair(int16_t(6), int16_t(6)));
  EXPECT_EQ(std::make_pair(items[1].x, items[1].y), std::make_pair(int16_t(58), int16_t(6)));
  EXPECT_EQ(std::make_pair(items[2].x, items[2].y), std::make_pair(int16_t(6), int16_t(20)));
  // The label follows the third button on its row.
  EXPECT_EQ(std::make_pair(items[3].x, items[3].y), std::make_pair(int16_t(58), int16_t(20)));
  EXPECT_EQ(items[0].id, 1000);
  EXPECT_EQ(items[2].id, 1002);
  // Labels get 0xFFFF instead of a number from the sequence that starts at 1000.
  EXPECT_EQ(items[3].id, 0xFFFF);
}

TEST_F(DialogLayout, RowHeightsAndWraps)
{
  struct Case
  {
    const char *description;
    // Written as a sum: 5 is the top of the first row, 1 the item's offset within its row, and the
    // terms between are the row advances. A label 20 high advances by 22.
    int16_t lastY;
  } cases[] = {
      // A select of height 100 adds 13 to the row; "break" moves down by it.
      {R"([100, 100, "", ["select", 20, 100, "v", []], ["break"], ["label", 10, 10, "x", 0]])", 5 + 13 + 1},
      // Two wraps without "break": each moves down by the largest height since the last
      // break (22), also the second, whose row was only 12 high.
      {R"([60, 100, "", ["label", 40, 20, "a", 0], ["label", 40, 10, "b", 0], ["label", 40, 10, "c", 0]])",
       5 + 22 + 22 + 1},
      // The first item of a row never wraps, however wide.
      {R"([60, 100, "", ["label", 400, 20, "a", 0]])", 6},
      // A subframe: the inner items start inside it, the layout goes on to its right.
      {R"([200, 100, "", ["begin-subframe", 80, 40, "f"], ["label", 10, 10, "in", 0], ["end-subframe"],
           ["label", 10, 10, "x", 0]])",
       6},
  };
  for (const Case &c : cases)
  {
    ScriptDialogState fresh;
    ScriptDialogTemplate bytes;
    GameValue value = state.Evaluate(c.description);
    ASSERT_TRUE(BuildScriptDialog(&state, value.GetArray(), bytes, fresh)) << c.description;
    std::vector<Item> items = ParsedTemplate(bytes.GetBytes()).items;
    EXPECT_EQ(items.back().y, c.lastY) << c.description;
  }
}

TEST_F(DialogLayout, SubframeItemsStartInsideTheGroupBox)
{
  ASSERT_EQ(Build(R"([200, 100, "", ["begin-subframe", 80, 40, "f"], ["label", 10, 10, "in", 0], ["end-subframe"],
                      ["label", 10, 10, "x", 0]])"),
            "");
  std::vector<Item> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].style, 0x50020107u);
  EXPECT_EQ(std::make_pair(items[0].x, items[0].y), std::make_pair(int16_t(6), int16_t(6)));
  // The inner origin is the box's corner plus 3 across and 11 down: 6 + 3 = 9 and 6 + 11 = 17.
  EXPECT_EQ(std::make_pair(items[1].x, items[1].y), std::make_pair(int16_t(9), int16_t(17)));
  // After the subframe the layout returns to the row of the box and continues at 6 + 80 + 2 = 88;
  // the inner label has no effect on that.
  EXPECT_EQ(std::make_pair(items[2].x, items[2].y), std::make_pair(int16_t(88), int16_t(6)));
}

TEST_F(DialogLayout, ButtonRunsShareOneGroup)
{
  ASSERT_EQ(Build(R"([300, 100, "", ["button", 20, 10, "a"], ["button", 20, 10, "b"], ["label", 20, 10, "c", 1],
                      ["button", 20, 10, "d"], ["group-separator"], ["check-box", 20, 10, "e", "v"],
                      ["padding", 1, 1], ["radio-button", 20, 10, "f", "v", 1]])"),
            "");
  std::vector<Item> items = Items();
  ASSERT_EQ(items.size(), 6u);
  // The first button of a run carries the group and tab stop bits (0x00030000), and the next one
  // in the run carries neither.
  EXPECT_EQ(items[0].style, 0x50032F00u);
  EXPECT_EQ(items[1].style, 0x50002F00u);
  EXPECT_EQ(items[2].style, 0x50020000u);
  // The label in between ended the run, so this button opens a new group.
  EXPECT_EQ(items[3].style, 0x50032F00u);
  EXPECT_EQ(items[4].style, 0x50032D03u);
  // Padding creates no item and does not end a run, so the radio button stays in the check box's
  // group. The separator before the check box did end one.
  EXPECT_EQ(items[5].style, 0x50002D09u);
}

TEST_F(DialogLayout, EventsBelongToTheLastControlWithAnId)
{
  ASSERT_EQ(Build(R"([300, 100, "", ["onclick", "1"], ["textline", 20, 10, "v", 0], ["ok-button", 20, 10],
                      ["onclick", "2"], ["onexitdlg", "3"], ["init", "4"]])"),
            "");
  // No control came before this event, so it is filed under 999, one below the first automatic id.
  EXPECT_TRUE(dialog.FindEvent(999, DialogEventClick));
  ASSERT_TRUE(dialog.FindEvent(1000, DialogEventClick));
  EXPECT_EQ(std::string(dialog.FindEvent(1000, DialogEventClick)->_handler.GetString()), "2");
  // The OK button has the fixed id 1 and does not become the target of later events; the "onclick"
  // after it goes to the text line, 1000.
  EXPECT_FALSE(dialog.FindEvent(1, DialogEventClick));
  EXPECT_TRUE(dialog.FindEvent(DialogItself, DialogEventExitDialog));
  EXPECT_TRUE(dialog.FindEvent(DialogItself, DialogEventInit));
  ASSERT_TRUE(dialog.FindControl(1000));
  EXPECT_EQ(std::string(dialog.FindControl(1000)->_name), "v");
  EXPECT_EQ(dialog._controls.Size(), 1);
}

TEST_F(DialogLayout, ShortAndUnknownItemsAreSkippedSilently)
{
  ASSERT_EQ(Build(R"([300, 100, "", ["label", 20, 10, "a"], ["padding", 3], ["textline", 20, 10], [], [1, 2],
                      ["init"], ["frobnicate", 1, 2, 3], ["on"]])"),
            "");
  // The template itself is still built, with a header and a count of 0. An event name without a
  // handler is dropped as too short before its name can be reported as unknown.
  EXPECT_EQ(Items().size(), 0u);
  EXPECT_EQ(dialog._events.Size(), 0);
}

TEST_F(DialogLayout, BrokenDescriptionsGiveTheirMessages)
{
  struct Case
  {
    // Sizes are checked after rounding, so 0.4 becomes 0 and is refused. 40000 is refused because
    // it exceeds 32767, the largest value of the template's signed 16-bit sizes.
    const char *description;
    const char *message;
  } cases[] = {
      {R"([1, 2])", "Invalid parameter count"},
      {R"([0.4, 10, ""])", "Invalid dialog dimensions"},
      {R"([10, -3, ""])", "Invalid dialog dimensions"},
      {R"([40000, 10, ""])", "Invalid dialog dimensions"},
      {R"([10, 10, "", ["label", 40000, 10, "a", 0]])", "Invalid dialog dimensions"},
      {R"([10, 10, "", 5])", "Invalid dialog item descriptor"},
      {R"([10, 10, "", "label"])", "Invalid dialog item descriptor"},
      {R"([10, 10, "", ["onfoo", "x"]])", "Unknown dialog event"},
      {R"([10, 10, "", ["button", 5, 5, "b"], ["onclick", "1"], ["onclick", "2"]])", "One event defined twice."},
      {R"([10, 10, "", ["init", "1"], ["init", "2"]])", "One event defined twice."},
  };
  for (const Case &c : cases)
  {
    ScriptDialogState fresh;
    ScriptDialogTemplate bytes;
    // The script state is shared by all cases, so the error left by the previous one is cleared
    // first.
    state.SetError(EvalOK);
    GameValue value = state.Evaluate(c.description);
    ASSERT_EQ(value.GetType(), GameArray) << c.description;
    EXPECT_FALSE(BuildScriptDialog(&state, value.GetArray(), bytes, fresh)) << c.description;
    EXPECT_EQ(state.GetLastError(), EvalForeign) << c.description;
    EXPECT_EQ(std::string(state.GetLastErrorText()), c.message) << c.description;
  }
}

TEST_F(DialogLayout, NonFiniteNumbersReadAsZeroAndPositionsAreClamped)
{
  ASSERT_EQ(Build(R"([100, 50, "", ["move-to", 1e9, -1e9], ["begin-block"], ["label", 10, 10, "a", 0],
                      ["end-block"], ["move-to", 0, 0],
                      ["padding", 1e30, 0], ["label", 10, 10, "b", 0]])"),
            "");
  std::vector<Item> items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].x, INT16_MAX);
  EXPECT_EQ(items[0].y, INT16_MIN);
  EXPECT_EQ(items[1].x, INT16_MAX);
  EXPECT_EQ(DialogNumber(GameValue(std::nanf(""))), 0);
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncating would give 3 for
  // the second, and rounding halves up would give 3 for the first.
  EXPECT_EQ(DialogNumber(GameValue(2.5f)), 2);
  EXPECT_EQ(DialogNumber(GameValue(3.5f)), 4);
}

TEST_F(DialogLayout, TooManyItemsAreRefused)
{
  // Evaluated once and added repeatedly, which spares parsing the same text 65535 times.
  GameValue label = state.Evaluate(R"(["label", 1, 1, "", 0])");
  GameArrayType description;
  description.Add(GameValue(100.0f));
  description.Add(GameValue(50.0f));
  description.Add(GameValue(""));
  for (int32_t i = 0; i < 65535; ++i) description.Add(label);
  EXPECT_TRUE(BuildScriptDialog(&state, description, dialogTemplate, dialog));
  EXPECT_EQ(ParsedTemplate(dialogTemplate.GetBytes()).count, 65535);
  // The header stores the item count in 16 bits, so item 65536 is the first that cannot be
  // counted.
  description.Add(label);
  ScriptDialogState fresh;
  EXPECT_FALSE(BuildScriptDialog(&state, description, dialogTemplate, fresh));
  EXPECT_EQ(std::string(state.GetLastErrorText()), "Too many dialog items");
}

TEST_F(DialogLayout, TwoControlDialogTemplateBytes)
{
  // The text line shows the value of the variable it names, so the expected bytes contain "Jo" and
  // not "_name".
  state.VarSet("_name", GameValue("Jo"));
  ASSERT_EQ(Build(R"([120, 40, "Hi", ["textline", 50, 12, "_name", 3], ["ok-button", 30, 12]])"), "");
  // clang-format off
  const std::vector<uint8_t> expected = {
      0x54, 0x08, 0xC8, 0x10,  0, 0, 0, 0,  2, 0,  0, 0,  0, 0,  120, 0,  40, 0,  0, 0,  0, 0,
      'H', 0, 'i', 0, 0, 0,  8, 0,
      'M', 0, 'S', 0, ' ', 0, 'S', 0, 'a', 0, 'n', 0, 's', 0, ' ', 0, 'S', 0, 'e', 0, 'r', 0, 'i', 0, 'f', 0, 0, 0,
      0, 0,  // to 60 bytes
      // the text line: border, group, tab stop, no hide selection, auto scroll, right aligned
      0x82, 0x01, 0x83, 0x50,  0, 0, 0, 0,  6, 0,  6, 0,  50, 0,  12, 0,  0xE8, 0x03,  0xFF, 0xFF, 0x81, 0,
      'J', 0, 'o', 0, 0, 0,  0, 0,  0, 0,  // to 92 bytes
      // the OK button: default push button with the group bits, id 1
      0x01, 0x2F, 0x03, 0x50,  0, 0, 0, 0,  58, 0,  6, 0,  30, 0,  12, 0,  1, 0,  0xFF, 0xFF, 0x80, 0,
      'O', 0, 'K', 0, 0, 0,  0, 0,  0, 0,
  };
  // clang-format on
  EXPECT_EQ(dialogTemplate.GetBytes(), expected);
}

TEST_F(DialogLayout, MinimizeButtonAndTitleAndClassNames)
{
  ASSERT_EQ(Build(R"([100, 50, 7, ["minimize-button"], ["htrackbar", 10, 10, "t", 0, 1, 2, 3],
                      ["mclist", 10, 10, "m", []], ["progressbar", 10, 10, "p", 3]])"),
            "");
  ParsedTemplate parsed(dialogTemplate.GetBytes());
  // The usual style is 0x10C80854, as in the two-control template; the minimize button adds
  // 0x00020000.
  EXPECT_EQ(parsed.style, 0x10CA0854u);
  // The title was given as the number 7; a title that is not a string comes out empty without an
  // error.
  EXPECT_EQ(parsed.title, u"");
  ASSERT_EQ(parsed.items.size(), 3u);
  EXPECT_EQ(parsed.items[0].className, u"msctls_trackbar32");
  EXPECT_EQ(parsed.items[0].style, 0x50020000u);
  EXPECT_EQ(parsed.items[1].className, u"SysListView32");
  EXPECT_EQ(parsed.items[2].className, u"msctls_progress32");
  EXPECT_EQ(parsed.items[2].style, 0x50000005u);
}

TEST(DialogTemplateText, CodePage1252IsConvertedToUtf16)
{
  std::u16string out;
  // 0x80 and 0x9F are the ends of the range where code page 1252 differs from Unicode, so they
  // need a table; 0xE9 keeps its value.
  Cp1252ToUtf16("a\x80\xE9\x9F", out);
  EXPECT_EQ(out, std::u16string(u"a\u20AC\u00E9\u0178"));
}

TEST_F(DialogLayout, ButtonsAreBoundToTheirNamesWithAHash)
{
  ASSERT_EQ(Build(R"([300, 100, "", ["button", 20, 10, "Go"], ["button", 20, 10, "Stop", "halt"],
                      ["browse-button", 20, 10, ""], ["submit", 20, 10, 7, "Send"], ["dynlabel", 20, 10, "_d", 0]])"),
            "");
  std::vector<std::string> names;
  dialog.ForEachControl([&](const ScriptDialogControl &control) { names.push_back(control._name.Data()); });
  // A button is named after its text unless a further string names it, as "halt" does. The submit
  // button with its own id 7 is not registered, so five items give four names.
  EXPECT_EQ(names, (std::vector<std::string>{"#Go", "#halt", "#browse", "_d"}));
  std::vector<Item> items = Items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[2].text, u"Browse");
  // The browse button carries the group bits although it directly follows other buttons; the
  // submit button after it carries none.
  EXPECT_EQ(items[2].style, 0x50032F00u);
  EXPECT_EQ(items[3].id, 7);
  EXPECT_EQ(items[3].style, 0x50002F01u);
}
