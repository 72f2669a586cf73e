// The text language: token readers, parser messages, value typing and the writer.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/tests/paramTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;

namespace
{
// Runs `ReadValueToken` once over `text` and passes its outcome back through `quoted` and
// `result`. When `rest` is given, it receives the bytes the reader left in the stream, which shows
// whether a terminator was consumed. The return value is built as a `std::string` before `buffer`
// goes out of scope.
std::string Token(const std::string &text, const char *terminators, bool &quoted, bool &result, std::string *rest = nullptr)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  ParamTokenBuffer buffer;
  result = ReadValueToken(in, buffer, terminators, quoted);
  if (rest)
  {
    rest->clear();
    for (int c = in.Get(); c >= 0; c = in.Get()) *rest += char(c);
  }
  return buffer.Data();
}
// Serves its text in windows of a few bytes, so that every token of a parse crosses
// window ends, where the readers' runs go back to the stream for the next window.
class SmallWindowStream : public QIStream
{
  std::string _text;
  QFileSize _window;

public:
  SmallWindowStream(std::string text, QFileSize window) : _text(std::move(text)), _window(window) {}
  // The windows point straight into `_text`, so they are given back in the destructor's body,
  // while `_text` still exists; the base destructor runs after the members are gone.
  ~SmallWindowStream() override { ReleaseWindow(); }
  // Hands out at most `_window` bytes from `pos`, however much text is left. With ten bytes of
  // text and a window of 3, position 0 yields 3 bytes and position 9 yields 1.
  QIStreamWindow ReadBuffer(QIStreamWindow &, QFileSize pos) override
  {
    // An empty window marks the end of the text. Returning here also keeps the subtraction below
    // from going under zero.
    if (pos >= _text.size()) return QIStreamWindow(new QIStreamBufferTemp(_text.data(), 0), pos, 0);
    QFileSize len = std::min<QFileSize>(_window, QFileSize(_text.size()) - pos);
    return QIStreamWindow(new QIStreamBufferTemp(_text.data() + pos, len), pos, len);
  }
  // There is nothing to fetch ahead, since the whole text is already in memory.
  bool PreRead(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  QFileSize GetDataSize() const override { return QFileSize(_text.size()); }
};
} // namespace

// The parse through a plain memory stream is the reference; the windowed parses must give the same
// messages and the same written tree.
TEST(ParamTextTest, WindowEndsInsideTokensChangeNothing)
{
  // The text packs in what a window end could split: doubled quotes, a `\n` between two quoted
  // pieces, a nested array, blanks around unquoted values and a doubled semicolon.
  const std::string text = "class Base { x = 12;  };\n"
                           "class Derived: Base\n{\n\tname = \"a \"\"quoted\"\" text\" \\n \"next\";\n"
                           "\tlist[] = {1, 2.5, {\"x\", y}, word  };\n\tvalue=  spaced out value  ;\n"
                           "\tVALUE = 3;\n};;\n";
  ParamFile whole, pieces;
  std::vector<std::string> wholeMessages;
  {
    RecordingAppFrame frame;
    QIStrStream in(text.data(), QFileSize(text.size()));
    EXPECT_EQ(whole.ParseStream(in), 0);
    wholeMessages = frame.Texts(Kind::UserError);
    EXPECT_THAT(wholeMessages, ElementsAre("File , line 1: /Derived.VALUE: Member already defined."));
  }
  QOStrStream wholeText;
  whole.SaveText(wholeText, 0, "\n");
  // A window of 1 puts a boundary between any two neighbouring characters, even inside a doubled
  // quote; the other sizes move the boundaries to different places.
  for (QFileSize window : {1u, 2u, 3u, 7u})
  {
    RecordingAppFrame frame;
    SmallWindowStream in(text, window);
    ParamFile file;
    EXPECT_EQ(file.ParseStream(in), 0) << "windows of " << window;
    EXPECT_EQ(frame.Texts(Kind::UserError), wholeMessages) << "windows of " << window;
    QOStrStream out;
    file.SaveText(out, 0, "\n");
    EXPECT_EQ(std::string(out.GetData(), out.GetWrittenSize()), std::string(wholeText.GetData(), wholeText.GetWrittenSize()))
        << "windows of " << window;
  }
}

TEST(ParamTextTest, ValueTokenQuotingAndContinuation)
{
  bool quoted, result;
  std::string rest;
  // A doubled quote inside a quoted value stands for one quote. The token ends at the closing
  // quote, so `x` stays in the stream although it is no terminator.
  EXPECT_EQ(Token("\"ab\"\"c\"x", ";", quoted, result, &rest), "ab\"c");
  EXPECT_TRUE(quoted);
  EXPECT_EQ(rest, "x");
  // A backslash and `n` outside the quotes join two quoted pieces into one value with a line feed
  // between them.
  EXPECT_EQ(Token("\"a\" \\n \"b\";", ";", quoted, result), "a\nb");
  // An unquoted value loses its trailing blanks, and the terminator is left for the caller to
  // read.
  EXPECT_EQ(Token("abc   ;", ";", quoted, result, &rest), "abc");
  EXPECT_FALSE(quoted);
  EXPECT_EQ(rest, ";");
  // The end of the input closes an open quoted value without an error.
  EXPECT_EQ(Token("\"ab", ";", quoted, result, &rest), "ab");
  EXPECT_TRUE(quoted && result && rest.empty());
  RecordingAppFrame frame;
  // A line end finishes an unquoted value. Anything but a terminator after it is reported, yet the
  // value read so far is still returned.
  EXPECT_EQ(Token("abc\n x", ";", quoted, result), "abc");
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre("File , line 1: Config: 'x' after abc"));
}

// The type follows from the written form: quotes make a text whatever they hold, `@` makes an
// expression, and an unquoted value is a number only if all of it reads as one, so `1 b` is a
// text.
TEST(ParamTextTest, ValueTyping)
{
  RecordingAppFrame frame;
  ParamFile file;
  ASSERT_EQ(ParseText(file, "a=1;b=1.5;c=\"1\";d=abc;e=;f=@\"1+2\";g=1 b;h=db6;i=dbase;j=__EVAL(1+2);k=\"db6\";"), 0);
  EXPECT_TRUE((file >> "a")->IsIntValue());
  EXPECT_TRUE((file >> "b")->IsFloatValue());
  EXPECT_TRUE((file >> "c")->IsTextValue());
  EXPECT_STREQ((file >> "d")->GetValue().Data(), "abc");
  EXPECT_STREQ((file >> "e")->GetValue().Data(), "");
  EXPECT_TRUE((file >> "f")->IsExpression());
  EXPECT_STREQ((file >> "f")->GetValueRaw().Data(), "1+2");
  EXPECT_STREQ((file >> "g")->GetValue().Data(), "1 b");
  // The `db` form is a level in decibels: 10^(6/20) is about 1.99526.
  EXPECT_NEAR((file >> "h")->GetFloat(), 1.9952623f, 1e-6);
  // `dbase` starts like a decibel value but has no number after `db`. It reads as 1.0, the factor
  // for 0 dB, and leaves one log line.
  EXPECT_EQ((file >> "i")->GetFloat(), 1.0f);
  // In this setup `__EVAL` computes nothing; the value is the bracketed text itself.
  EXPECT_STREQ((file >> "j")->GetValue().Data(), "(1+2)");
  EXPECT_TRUE((file >> "k")->IsTextValue());
  EXPECT_THAT(frame.Texts(Kind::Log), ElementsAre("invalid db value dbase"));
}

TEST(ParamTextTest, MissingSemicolonWarningsAndErrors)
{
  RecordingAppFrame frame;
  ParamFile file;
  // The line end may stand in for the `;` after `a=1`, but a quoted word cannot begin the next
  // member, so the parse fails.
  EXPECT_EQ(ParseText(file, "a=1\n\"q\"=2;"), 3);
  file.Clear();
  frame.Clear();
  // Two things can replace a missing `;` at the price of a warning: the line end after `a=1`, and
  // the closing quote of `"x"`, after which `c` is read as a new member.
  EXPECT_EQ(ParseText(file, "a=1\nb=\"x\"c=2;"), 0);
  EXPECT_EQ((file >> "c")->GetInt(), 2);
  EXPECT_THAT(frame.Texts(Kind::Warning),
              ElementsAre("File , line 1: '.a': Missing ';' at the end of line", "File , line 1: '.b': Missing ';' at the end of line"));
  frame.Clear();
  // With neither a line end nor a `;`, the end of the input is an error. The `\xff` in the message
  // is the stream's negative end value printed as a character.
  EXPECT_EQ(ParseText(file, "a=1"), 3);
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre("File , line 1: '.a': '\xff' encountered instead of ';'"));
}

// Each text breaks one rule. `// c` fails because the parser itself knows no comments. In `class A
// : B;` the missing base is reported ahead of the missing body, so the base is looked up first;
// `class A : {}` looks up an empty name in the same way.
TEST(ParamTextTest, SyntaxErrorMessages)
{
  struct Case
  {
    const char *text;
    const char *message;
  };
  for (Case c : {Case{"x [] = {1};", "File , line 1: '.x': '[' encountered instead of '='"},
                 {"// c\n", "File , line 1: '.': '/' encountered instead of '='"},
                 {"class A : B {};", "File , line 1: .A: Undefined base class 'B'"},
                 {"v=1; class A : v {};", "File , line 1: .A: 'v' is not class"},
                 {"class A : {};", "File , line 1: .A: Undefined base class ''"},
                 {"class A : B;", "File , line 1: .A: Undefined base class 'B'"},
                 {"class A x {};", "File , line 1: /: 'x' encountered instead of '{'"},
                 {"delete A", "File , line 1: /: '\xff' encountered instead of ';'"},
                 {"x[=1;", "File , line 1: Config: .x: '=' encountered instead of ']'"},
                 {"x[];", "File , line 1: Config: .x: ';' encountered instead of '='"},
                 {"x[]=1;", "File , line 1: Config: '1' encountered instead of '{'"},
                 {"x[]={1, ", "File , line 1: EOF encountered."},
                 {"x[]={\"a\"b};", "File , line 1: Config: 'b' encountered instead of ','"},
                 {"x[]={1}", "File , line 1: .x: '\xff' encountered instead of ';'"},
                 {"enum { A B };", "File , line 1: /: 'B' encountered instead of '}'"},
                 {"__EXEC x", "File , line 1: /: 'x' encountered instead of '('"},
                 {"#foo\n", "File , line 1: /: Wrong # directive"}})
  {
    RecordingAppFrame frame;
    ParamFile file;
    EXPECT_EQ(ParseText(file, c.text), 3) << c.text;
    auto texts = frame.Texts(Kind::UserError);
    // Stops before `texts[0]` would read from an empty list. Only the first message is compared,
    // so further messages after it do not matter.
    ASSERT_FALSE(texts.empty()) << c.text;
    EXPECT_EQ(texts[0], c.message) << c.text;
  }
}

TEST(ParamTextTest, FailedClassLeavesNoLocks)
{
  RecordingAppFrame frame;
  ParamFile file;
  // `x=;` is a valid empty value, so the failure comes at `y }`, when `A` has already named `B` as
  // its base and holds a member.
  EXPECT_EQ(ParseText(file, "class B {}; class A : B { x=; y }; "), 3);
  // The half-read `A` is not kept in the file, and the load count of `B` below must show no hold
  // left over from it.
  EXPECT_EQ(file.GetEntryCount(), 1);
  EXPECT_EQ((file >> "B")->GetClassInterface()->GetLoadCount(), 1);
}

TEST(ParamTextTest, DuplicateMemberKeepsTheFirst)
{
  RecordingAppFrame frame;
  ParamFile file;
  // The declaration `class A;` comes first and wins: the later body is reported and dropped, `A`
  // stays undefined, and the parse still returns 0.
  EXPECT_EQ(ParseText(file, "class A; class A {};"), 0);
  EXPECT_FALSE((file.GetEntry(0))->IsDefined());
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre("File , line 1: .A: Member already defined."));
}

// A comma closes an element even when it is empty, while a `}` right after a comma adds none. So
// `{1,}` has one element, `{,}` has one empty element and `{1,,2}` has three. Blanks do not
// separate elements: `{1 2}` is the single text `1 2`.
TEST(ParamTextTest, ArrayBodies)
{
  ParamFile file;
  ASSERT_EQ(ParseText(file, "a[]={};b[]={1,};c[]={,};d[]={1,,2};e[]={1 2};f[]={1,2.5,\"a\",@\"x+1\",{3,4}};"), 0);
  EXPECT_EQ((file >> "a")->GetSize(), 0);
  EXPECT_EQ((file >> "b")->GetSize(), 1);
  EXPECT_EQ((file >> "c")->GetSize(), 1);
  EXPECT_EQ((file >> "d")->GetSize(), 3);
  EXPECT_STREQ((*(file >> "e"))[0].GetValue().Data(), "1 2");
  const ParamEntry &f = *(file >> "f");
  EXPECT_TRUE(f[0].IsIntValue());
  EXPECT_TRUE(f[1].IsFloatValue());
  EXPECT_TRUE(f[2].IsTextValue());
  EXPECT_TRUE(f[3].IsExpression());
  EXPECT_EQ(f[4].GetItemCount(), 2);
}

// A member called `access` sets the mode of its class, here 2 for `PAReadOnly`, and remains
// readable as an ordinary member. The nested class `In` has no `access` of its own and shows the
// mode of `R`.
TEST(ParamTextTest, AccessMemberAndInheritance)
{
  ParamFile file;
  ASSERT_EQ(ParseText(file, "class R { access=2; class In {}; };"), 0);
  EXPECT_EQ((file >> "R")->GetAccessMode(), PAReadOnly);
  EXPECT_EQ((file >> "R" >> "In")->GetAccessMode(), PAReadOnly);
  EXPECT_EQ((file >> "R" >> "access")->GetInt(), 2);
}

// A class left open at the end of the input is accepted, and so is a stray `};` at the root when
// nothing follows it. Input after such a `};` fails the parse. `a` is given in two parses of the
// same `file` without a duplicate message, so the second does not meet the first one's members.
TEST(ParamTextTest, EndingsOfTheInput)
{
  RecordingAppFrame frame;
  ParamFile file;
  EXPECT_EQ(ParseText(file, "class A { x=1;"), 0);
  EXPECT_EQ(ParseText(file, "a=1;};"), 0);
  EXPECT_EQ(ParseText(file, "a=1;}; b=2;"), 3);
  EXPECT_THAT(frame.Texts(Kind::UserError), ElementsAre("Config : some input after EndOfFile."));
}

TEST(ParamTextTest, EnumAndExecReachTheEvaluator)
{
  class Recorder : public Evaluator
  {
  public:
    std::vector<std::string> *log;
    void SetVariable(const char *name, float value, int32_t, int32_t) override
    {
      // The cast to `int` keeps the log entries short: `A=0` and not `A=0.000000`.
      log->push_back(std::string(name) + "=" + std::to_string(int(value)));
    }
    float EvaluateExpression(const RString &text) override { return float(std::atof(text)); }
    // Doubled, to tell the file's evaluator from a plain reading of the number.
    float EvaluateFloat(const char *text) override { return 2 * float(std::atof(text)); }
    void Execute(const char *text) override { log->push_back(std::string("exec ") + text); }
  };
  // Static because the member functions of a local class such as `Service` cannot use automatic
  // variables of the enclosing function.
  static std::vector<std::string> log;
  class Service : public EvaluatorFunctions
  {
  public:
    Evaluator *CreateEvaluator(intptr_t) override
    {
      auto *e = new Recorder;
      e->log = &log;
      return e;
    }
  } service;
  EvaluatorFunctions *old = GEvaluatorFunctions;
  // The service must be in place before the parse and the binary load, as both files get their
  // evaluators from it. The checks up to the restore are `EXPECT`s: an early return from an
  // `ASSERT` would leave the global pointing at the local `service`.
  GEvaluatorFunctions = &service;
  ParamFile file;
  EXPECT_EQ(ParseText(file, "enum Colors { A, B = 10, C }; __EXEC(x = 1); y=C;\n"
                            "class K { t=\"4 x\"; e=@5; list[]={\"6 x\",{@7}}; };"),
            0);
  ParamFile binarized;
  EXPECT_EQ(LoadBinFrom(binarized, SaveBinOf(file)), 0);
  GEvaluatorFunctions = old;
  // An enum counts from 0 and goes on from an explicit value, so `C` is 10 + 1. The list is exact:
  // saving and loading the binary form sets no variable and executes nothing a second time.
  EXPECT_THAT(log, ElementsAre("A=0", "B=10", "C=11", "exec x = 1"));
  // The name of an enum member stays text in a value; it is not replaced by its number.
  EXPECT_STREQ((file >> "y")->GetValue().Data(), "C");
  // Values read as numbers through the evaluator of the file they were read into, from
  // either form.
  for (ParamFile *read : {&file, &binarized})
  {
    ParamEntryPtr k = *read >> "K";
    // `atof` reads 4 from `4 x` and `EvaluateFloat` doubles it to 8. The global service is already
    // restored here, so the doubling shows that the values use the evaluators their files hold.
    EXPECT_EQ((k >> "t")->GetFloat(), 8.0f);
    EXPECT_EQ((k >> "e")->GetFloat(), 10.0f);
    const ParamEntry &list = *(k >> "list");
    EXPECT_EQ(list[0].GetFloat(), 12.0f);
    EXPECT_EQ(list[1].GetItem(0)->GetFloat(), 14.0f);
  }
}

// A line mark names the file and the number of the line after it, with the name
// plain or quoted.
TEST(ParamTextTest, LineMarksNameFileAndLine)
{
  struct Case
  {
    const char *mark, *report;
  };
  const Case cases[] = {
    {"#line 10 cfg.txt\n", "File cfg.txt, line 11: '.b': '\xff' encountered instead of ';'"},
    {"#line 10 \"c f g.txt\"\n", "File c f g.txt, line 11: '.b': '\xff' encountered instead of ';'"},
  };
  for (const Case &c : cases)
  {
    RecordingAppFrame frame;
    std::string text = std::string(c.mark) + "a=1;\nb=";
    auto *inner = new QIStrStream(text.data(), QFileSize(text.size()));
    QIPreprocessedStream in(inner);
    ParamFile file;
    EXPECT_EQ(file.ParseStream(in), 3) << c.mark;
    auto texts = frame.Texts(Kind::UserError);
    ASSERT_FALSE(texts.empty()) << c.mark;
    EXPECT_EQ(texts[0], c.report);
  }
}

// Shows the writer's layout: floats with six decimals, an array of numbers on one line, and an
// array that holds another array spread over several lines, while the inner `{1,2}` stays on one.
TEST(ParamTextTest, WriterExample)
{
  ParamFile file;
  ParamClassPtr base = file.AddClass("Base");
  base->Add("size", 1.0f);
  ParamEntryPtr list = base->AddArray("list");
  for (int32_t i = 1; i <= 3; ++i) list->AddValue(i);
  ParamEntryPtr mixed = base->AddArray("mixed");
  IParamArrayValue *nested = mixed->AddArrayValue();
  nested->AddValue(int32_t(1));
  nested->AddValue(int32_t(2));
  mixed->AddValue(int32_t(3));
  ParamClassPtr derived = file.AddClass("Derived");
  derived->SetBase(base.GetClass());
  EXPECT_EQ(SaveTextOf(file), "class Base\r\n{\r\n\tsize=1.000000;\r\n\tlist[]={1,2,3};\r\n\tmixed[]=\r\n\t{\r\n\t\t{1,2},\r\n"
                              "\t\t3\r\n\t};\r\n};\r\nclass Derived: Base\r\n{\r\n};\r\n");
}

TEST(ParamTextTest, WriterQuotesAndLineFeeds)
{
  ParamFile file;
  file.Add("t", "a\"b\nc\r");
  ParamEntryPtr arr = file.AddArray("a");
  arr->AddValue(int32_t(1));
  arr->AddValue(0.5f);
  arr->AddValue("x");
  // The quote is doubled, the line feed becomes a `\n` between two quoted pieces, and the carriage
  // return is dropped. The array is spread over lines because `x` is not a number.
  EXPECT_EQ(SaveTextOf(file, "\n"), "t=\"a\"\"b\" \\n \"c\";\na[]=\n{\n\t1,\n\t0.500000,\n\t\"x\"\n};\n");
  ParamFile back;
  ASSERT_EQ(ParseText(back, SaveTextOf(file)), 0);
  // The text comes back without its final carriage return, the one character the writer does not
  // keep.
  EXPECT_STREQ((back >> "t")->GetValue().Data(), "a\"b\nc");
}

// An array goes on one line when every element's text is a decimal number in full, by its
// form alone: a text too large for a float still counts, other number forms do not.
TEST(ParamTextTest, WriterLaysArraysOutByTheFormOfTheirTexts)
{
  struct Case
  {
    const char *element;
    bool singleLine;
  };
  const Case cases[] = {
    {"1e39", true}, {"-1e400", true}, {" 2.5", true}, {".5e-3", true}, {"7.", true},
    {"2.5 ", false}, {"db6", false}, {"0x10", false}, {"inf", false}, {"1e", false}, {"", false},
  };
  for (const Case &c : cases)
  {
    ParamFile file;
    ParamEntryPtr arr = file.AddArray("a");
    // A plain number comes first so that there are two elements and the layout depends on the
    // second alone.
    arr->AddValue(int32_t(1));
    arr->AddValue(c.element);
    std::string quoted = "\"" + std::string(c.element) + "\"";
    std::string expected = c.singleLine ? "a[]={1," + quoted + "};\n" : "a[]=\n{\n\t1,\n\t" + quoted + "\n};\n";
    EXPECT_EQ(SaveTextOf(file, "\n"), expected) << c.element;
  }
  // Declarations, `delete` and expressions must be written in the form they were read in.
  ParamFile file;
  ASSERT_EQ(ParseText(file, "a=-3; class H { class F; delete G; e=@\"1+2\"; };"), 0);
  EXPECT_EQ(SaveTextOf(file, "\n"), "a=-3;\nclass H\n{\n\tclass F;\n\tdelete G;\n\te=@\"1+2\";\n};\n");
}

// With six decimals `1e-8f` would become 0.000000 and `0.1f + 1e-7f` would become 0.100000, so the
// writer needs more digits for these. A value that six decimals hold exactly, such as 2.5, keeps
// the usual form. The comparisons are exact on purpose.
TEST(ParamTextTest, SmallFloatsSurviveWriting)
{
  ParamFile file;
  file.Add("tiny", 1e-8f);
  file.Add("odd", 0.1f + 1e-7f);
  file.Add("plain", 2.5f);
  std::string text = SaveTextOf(file, "\n");
  EXPECT_NE(text.find("plain=2.500000;"), std::string::npos);
  ParamFile back;
  ASSERT_EQ(ParseText(back, text), 0);
  EXPECT_EQ((back >> "tiny")->GetFloat(), 1e-8f);
  EXPECT_EQ((back >> "odd")->GetFloat(), 0.1f + 1e-7f);
}

TEST(ParamTextTest, DeepNestingIsAnErrorNotACrash)
{
  RecordingAppFrame frame;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "class A{";
  ParamFile file;
  // An unclosed class alone would be accepted at the end of the input, so the 3 here comes from
  // the nesting depth.
  EXPECT_EQ(ParseText(file, text), 3);
  std::string arrays = "a[]=" + std::string(5000, '{');
  EXPECT_EQ(ParseText(file, arrays), 3);
}
