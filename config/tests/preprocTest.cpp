// The preprocessor: directives, macro expansion, errors and their places, includes
// through an in-memory file opener, and the limits that keep input from exhausting the
// stack or memory.
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/tests/preprocTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Kind = RecordingAppFrame::Kind;
using testing::ElementsAre;

namespace
{
struct Case
{
  const char *source;
  const char *expected;
};

// Uses a new `MemoryPreproc` for each case, because definitions outlast a run and would leak into
// the next case.
void ExpectOutputs(const std::vector<Case> &cases)
{
  for (const Case &c : cases)
  {
    MemoryPreproc preproc;
    std::string text;
    EXPECT_TRUE(preproc.Run(c.source, text)) << "source: " << c.source << "\nerror " << preproc.GetError();
    EXPECT_EQ(text, c.expected) << "source: " << c.source;
  }
}

struct ErrorCase
{
  const char *source;
  int32_t error;
  // Counted from 0, like `__LINE__`.
  int32_t line;
  const char *expected; // the output up to the failure, or null when not checked
};

// Checks the error together with its place. The output is compared as well where given, since text
// written ahead of a failure is kept.
void ExpectErrors(const std::vector<ErrorCase> &cases)
{
  for (const ErrorCase &c : cases)
  {
    MemoryPreproc preproc;
    std::string text;
    EXPECT_FALSE(preproc.Run(c.source, text)) << "source: " << c.source;
    EXPECT_EQ(preproc.GetError(), c.error) << "source: " << c.source;
    EXPECT_EQ(preproc.GetLine(), c.line) << "source: " << c.source;
    // None of these cases fails inside an included file, so the place is in `main`.
    EXPECT_STREQ(preproc.GetFileName().Data(), "main") << "source: " << c.source;
    if (c.expected)
    {
      EXPECT_EQ(text, c.expected) << "source: " << c.source;
    }
  }
}
} // namespace

TEST(PreprocTest, TextCommentsAndLines)
{
  // A continued line is joined, and its swallowed line ends are written after the joined line, so
  // later text keeps its line number: in `ab\`, `cd`, `e` the `e` is the third line both before
  // and after.
  ExpectOutputs({
    {"", ""},
    {"a b\n", "a b\n"},
    {"  \t a  b \nc", "a  b \nc"},
    {"a\r\nb\r\n", "a\nb\n"},
    {"a // comment \\\nb", "a \nb"},
    {"a /* x\ny */ b\nc", "a \n b\nc"},
    {"a /*/ b */ c", "a  c"},
    {"a /* open", "a "},
    {"ab\\\ncd\ne", "abcd\n\ne"},
    {"a \\\n b \\\n c\nd", "a  b  c\n\n\nd"},
    {"x = \"// not /* a comment\" y", "x = \"// not /* a comment\" y"},
    {"\"a\n   b\" c", "\"a\n   b\" c"},
    {"a\\b \\", "a\\b \\"},
    {"12abc", "12abc"},
    {"\x80\xff", "\x80\xff"},
  });
}

// A name met again inside its own expansion is left as it is, which stops `SELF` as well as the
// pair `A` and `B`: `A` gives `B`, which gives `A`, and there it ends. Names inside strings and
// the directive words are not expanded.
TEST(PreprocTest, ObjectLikeMacros)
{
  // Spaces between the name and the body are skipped, but a tab belongs to the body, and trailing
  // blanks are kept. A directive leaves one empty line for each source line it takes up, so a body
  // continued onto a second line leaves two.
  ExpectOutputs({
    {"#define X value\na X b", "\na value b"},
    {"#define X  two  blanks  \n[X]", "\n[two  blanks  ]"},
    {"#define X\t tab\n[X]", "\n[\t tab]"},
    {"#define X\n[X]", "\n[]"},
    {"#define SELF a SELF b\nSELF", "\na SELF b"},
    {"#define A B\n#define B A\nA B", "\n\nA B"},
    {"#define X 1\n#undef X\nX", "\n\nX"},
    {"#undef NEVER\nok", "\nok"},
    {"#define X a // comment\n[X]", "\n[a ]"},
    {"#define X a /* c\nd */ b\n[X]", "\n\n[a  b]"},
    {"#define X a \\\n b\n[X]", "\n\n[a  b]"},
    {"#define X x\n\"X\" X", "\n\"X\" x"},
    {"#define include 1\ninclude", "\ninclude"},
    {"#define X 1\n#define X 2\nX", "\n\n2"},
    {"   \t#define X 1\nX", "\n1"},
  });
}

// Commas split arguments only outside nested brackets and quotes, and the blanks around an
// argument are kept. `#` quotes a parameter only when it directly precedes it. `##` disappears but
// the blanks around it stay. Parameter names inside strings of the body are not replaced.
TEST(PreprocTest, FunctionLikeMacros)
{
  // For `F(F(1))` with the body `x F`, the inner call gives `1 F`, and the outer one adds its own
  // ` F` to make `1 F F`; the `F` left over from a body is not expanded again.
  ExpectOutputs({
    {"#define F(a,b) [a|b]\nF(1,2)", "\n[1|2]"},
    {"#define F(a,b) [a|b]\nF( 1 , 2 )", "\n[ 1 | 2 ]"},
    {"#define F(a,b) [a|b]\nF((1,2),g(3,4))", "\n[(1,2)|g(3,4)]"},
    {"#define F(a,b) [a|b]\nF(\"x,(y\",z)", "\n[\"x,(y\"|z]"},
    {"#define F(a b) a-b\nF(1,2)", "\n1-2"},
    {"#define F( a , b ) a-b\nF(1,2)", "\n1-2"},
    {"#define F(a,) a\nF(1)", "\n1"},
    {"#define F() e\nF()", "\ne"},
    {"#define Q(x) #x\nQ(abc)", "\n\"abc\""},
    {"#define Q(x) # x\nQ(abc)", "\n abc"},
    {"#define J(x) pre##x\nJ(fix)", "\nprefix"},
    {"#define J(x) pre ## x\nJ(fix)", "\npre  fix"},
    {"#define ONE 1\n#define F(x) <x>\nF(ONE)", "\n\n<1>"},
    {"#define G(y) <y>\n#define F(x) G(x)\nF(z)", "\n\n<z>"},
    {"#define F(x) x F\nF(F(1))", "\n1 F F"},
    {"#define F(x) \"x\" x\nF(1)", "\n\"x\" 1"},
    {"#define F(x) x\n#define F 5\nF", "\n\n5"},
    {"#define F(x) x\nF(a\n  b)\nc", "\na\n  b\nc"},
  });
}

TEST(PreprocTest, BuiltInNames)
{
  ExpectOutputs({
    {"a\nb\n__LINE__", "a\nb\n2"},
    {"__FILE__", "\"main\""},
    {"#define L __LINE__\n\nL", "\n\n2"},
    {"#define Q(x) #x\nQ(__FILE__)", "\n\"\"main\"\""},
    {"#define __LINE__ 7\n__LINE__", "\n1"},
  });
}

// A skipped branch is dropped together with its line ends, so output lines no longer match source
// lines after it. Directives in it do not run: `X` stays undefined and the file `none` is not
// opened. Text after `#else` or `#endif` on the same line is written out.
TEST(PreprocTest, ConditionalSections)
{
  ExpectOutputs({
    {"#define D\n#ifdef D\nyes\n#else\nno\n#endif\nend", "\n\nyes\n\nend"},
    {"#ifdef D\nyes\n#else\nno\n#endif\nend", "\nno\n\nend"},
    {"#ifndef D\nyes\n#endif\nend", "\nyes\n\nend"},
    {"#ifdef D\nyes\n#endif\nend", "\nend"},
    {"a\n#ifdef U\n#define X 1\n#include \"none\"\n#endif\nX", "a\n\nX"},
    {"#define A\n#ifdef A\n#ifndef B\nin\n#endif\n#endif\nout", "\n\n\nin\n\n\nout"},
    {"#ifdef A\n#else\n#ifdef B\n#else\nx\n#endif\n#endif", "\n\nx\n\n"},
    {"#ifdef U\n\"#endif\"\n#endif\nz", "\nz"},
    {"#ifdef A\n#else extra\n#endif more", "extra\nmore"},
  });
}

TEST(PreprocTest, DirectiveErrorsWithTheirPlace)
{
  ExpectErrors({
    {"ok\n# define X", Preproc::ErrUnknownDirective, 1, "ok\n"},
    {"#foo", Preproc::ErrUnknownDirective, 0, ""},
    {"#", Preproc::ErrUnknownDirective, 0, ""},
    {"a\n#endif", Preproc::ErrBranchEnd, 1, "a\n"},
    {"#else", Preproc::ErrBranchEnd, 0, ""},
    {"#ifdef X\nabc\n", Preproc::ErrMissingEndif, 2, ""},
    {"#ifdef X\n#else\nabc", Preproc::ErrMissingEndif, 2, "\nabc"},
    {"#ifdef X\n#else\n#else\n#endif", Preproc::ErrMissingEndif, 2, "\n"},
    {"#ifdef U\n#ifdef V\n#endif\nx\n#endif", Preproc::ErrBranchEnd, 4, "\nx\n"},
    {"#ifdef 1", Preproc::ErrExpectedIdentifier, 0, ""},
    {"#undef (", Preproc::ErrExpectedIdentifier, 0, ""},
    {"#ifndef", Preproc::ErrExpectedIdentifier, 0, ""},
    {"#include x", Preproc::ErrIncludeSyntax, 0, ""},
    {"#define F(a", Preproc::ErrDefineSyntax, 0, ""},
    {"#define F(a;) a", Preproc::ErrDefineSyntax, 0, ""},
  });
}

// The failed definition still enters `F` into the table, and the table survives into the next run.
// There `#ifdef F` holds, yet `F(1)` is written as plain text.
TEST(PreprocTest, FailedDefineLeavesTheNameDefinedButNeverExpanded)
{
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run("#define F(a", text));
  EXPECT_TRUE(preproc.Run("#ifdef F\nF(1)\n#endif", text));
  EXPECT_EQ(text, "\nF(1)\n");
}

// A failed macro call writes what the rules say and processing goes on to the end, but
// the run fails and points at the first failed call, whatever followed it.
TEST(PreprocTest, MacroCallErrorsFailTheRunAfterTheWholeText)
{
  // The line is the one reached when the failure is noticed: `F(1)` followed by a line end reports
  // 2, while `F(1,2,3) y` still reports 1. A later error does not replace the first: after `G`
  // fails for want of arguments, `F(2,3)` with one too many leaves the code and line alone.
  ExpectErrors({
    {"#define F(a,b) a\nF(1)\nz", Preproc::ErrTooFewArguments, 2, "\n\nz"},
    {"#define F(a,b) a\nF()\nz", Preproc::ErrTooFewArguments, 2, "\n\nz"},
    {"#define F(a,b) a\nx F(1,2,3) y\nz", Preproc::ErrTooManyArguments, 1, "\nx  y\nz"},
    {"#define F(a,b) a\nF (1,2)\nz", Preproc::ErrTooFewArguments, 1, "\n (1,2)\nz"},
    {"#define F(a,b) a\nF\nz", Preproc::ErrTooFewArguments, 2, "\n\nz"},
    {"#define F(a) a\nF(1,\n", Preproc::ErrArgumentsEnd, 2, "\n"},
    {"#define F(a) a\n#define G(b) b\nF(G x)\nF(1)F(2,3)", Preproc::ErrTooFewArguments, 2, "\n\nx)\n1"},
    {"#define F(a) a\nF(1,2) F(3)\n#ifdef X\n#endif\nend", Preproc::ErrTooManyArguments, 1, "\n 3\n\nend"},
  });
}

TEST(PreprocTest, DirectiveErrorAfterAMacroCallErrorWins)
{
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run("#define F(a) a\nF()\n\n#bad", text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrUnknownDirective);
  EXPECT_EQ(preproc.GetLine(), 3);
}

TEST(PreprocTest, IncludesThroughTheFileOpener)
{
  MemoryPreproc preproc;
  preproc.files["inc"] = "  I __FILE__ __LINE__\nJ __LINE__\n#define FROM_INC 1\n";
  preproc.files["dir/other.h"] = "O\n";
  std::string text;
  ASSERT_TRUE(preproc.Run("a\n#include \"inc\" tail\n#include <dir/other.h>\n__LINE__ __FILE__ FROM_INC", text));
  // The rest of an include line follows the file's text, hence ` tail` after the empty line left
  // by `#define FROM_INC`. Name and line switch to the included file and back again: `inc` starts
  // at 0, and the last line is 3 of `main`. Definitions made in `inc` remain visible.
  EXPECT_EQ(text, "a\nI \"inc\" 0\nJ 1\n\n tail\nO\n\n3 \"main\" 1");
  EXPECT_THAT(preproc.opened, ElementsAre("main", "inc", "dir/other.h"));
  // `open` falls back to 0 once every opened file has been closed.
  EXPECT_EQ(preproc.open, 0);
}

// The reported name is that of the file that could not be opened, not of the one that includes it.
TEST(PreprocTest, MissingIncludeIsReportedWithItsName)
{
  RecordingAppFrame frame;
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run("a\n#include \"missing.h\"\nb", text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrCannotOpen);
  EXPECT_STREQ(preproc.GetFileName().Data(), "missing.h");
  EXPECT_EQ(text, "a\n");
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Cannot include file missing.h"));

  QOStrStream out;
  // A main file that cannot be opened fails in the same way as an include, with the same kind of
  // warning.
  EXPECT_FALSE(preproc.Process(out, "nothing"));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrCannotOpen);
  EXPECT_THAT(frame.Texts(Kind::Warning), ElementsAre("Cannot include file missing.h", "Cannot include file nothing"));
}

TEST(PreprocTest, ErrorInsideAnIncludedFilePointsThere)
{
  MemoryPreproc preproc;
  preproc.files["inc"] = "x\ny\n#oops\n";
  std::string text;
  EXPECT_FALSE(preproc.Run("a\n\n#include \"inc\"\nb", text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrUnknownDirective);
  EXPECT_STREQ(preproc.GetFileName().Data(), "inc");
  EXPECT_EQ(preproc.GetLine(), 2);
  // The included file and `main` must both be closed on the failing path too.
  EXPECT_EQ(preproc.open, 0);
}

// `main` includes itself without end. The limit counts the outermost file as well, so exactly
// `MaxIncludeDepth` files are opened and the next include is refused before its file is opened.
// All of them are closed again as the failure unwinds.
TEST(PreprocTest, IncludeNestingStopsAtTwentyFiles)
{
  RecordingAppFrame frame;
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run("x\n#include \"main\"\n", text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrIncludeDepth);
  EXPECT_EQ(preproc.maxOpen, Preproc::MaxIncludeDepth);
  EXPECT_EQ(preproc.opened.size(), size_t(Preproc::MaxIncludeDepth));
  EXPECT_EQ(preproc.open, 0);
  EXPECT_EQ(preproc.GetLine(), 1);
}

TEST(PreprocTest, DefinesPersistAcrossRunsAndRunsResetTheError)
{
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run("#define A alpha\n#bad", text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrUnknownDirective);
  EXPECT_TRUE(preproc.Run("A", text));
  EXPECT_EQ(text, "alpha");
  EXPECT_EQ(preproc.GetError(), 0);
  EXPECT_EQ(preproc.GetLine(), 0);
}

TEST(PreprocTest, NewLineHookSeesEveryFileStartAndLineEnd)
{
  MemoryPreproc preproc;
  preproc.files["inc"] = "1\n2\n";
  std::string text;
  ASSERT_TRUE(preproc.Run("a\n#include \"inc\"\nb\n", text));
  // main's start, its three line ends, the included file's start and two line ends.
  EXPECT_EQ(preproc.newLines, 1 + 3 + 1 + 2);
}

TEST(PreprocTest, ParametersAreStoredByNameAndByIndex)
{
  MemoryPreproc preproc;
  std::string text;
  ASSERT_TRUE(preproc.Run("#define F(first, second) first", text));
  const Preproc::DefineSymb &macro = preproc.Defines().Get("F");
  ASSERT_TRUE(Preproc::DefineMap::NotNull(macro));
  EXPECT_TRUE(macro._takesArguments);
  EXPECT_EQ(macro._inUse, 0);
  EXPECT_STREQ(macro.GetValue(), "first");
  // Two parameters take four entries: each is stored under its name, with a null value, and under
  // its index as text, with its name as the value. `ParameterName` returns null past the last
  // index.
  EXPECT_EQ(macro.Params().NItems(), 4);
  EXPECT_EQ(macro.Params().Get("first").GetValue(), nullptr);
  EXPECT_STREQ(macro.Params().Get("0").GetValue(), "first");
  EXPECT_STREQ(macro.Params().Get("1").GetValue(), "second");
  EXPECT_STREQ(macro.ParameterName(1), "second");
  EXPECT_EQ(macro.ParameterName(2), nullptr);

  Preproc::DefineSymb copy(macro);
  EXPECT_STREQ(copy.ParameterName(0), "first");
  // The copy holds its own body text, so the pointers must differ even though the content is
  // equal.
  EXPECT_NE(copy.GetValue(), macro.GetValue());
}

// A failed lookup returns a reference to one shared element and not a null pointer. The checks
// compare addresses, since every map of a kind must give the same element, whether it is empty or
// filled.
TEST(PreprocTest, NotFoundElementsAreProcessWide)
{
  EXPECT_STREQ(PreprocParamNotFound().GetName(), "00NULL00");
  EXPECT_EQ(PreprocParamNotFound().GetValue(), nullptr);
  EXPECT_STREQ(Preproc::Symbol().GetName(), "00NULL00");
  Preproc::ParamMap params;
  EXPECT_EQ(&params.Get("x"), &PreprocParamNotFound());
  params.Add(Preproc::MacroParam("x", "1"));
  EXPECT_EQ(&params.Get("y"), &PreprocParamNotFound());
  MemoryPreproc preproc;
  EXPECT_EQ(&preproc.Defines().Get("x"), &PreprocDefineNotFound());
}

// Input decides how deep sections and calls nest: none of it may exhaust the stack.
TEST(PreprocTest, DeepConditionalSectionsNeedNoStack)
{
  std::string source = "#define X\n";
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) source += "#ifdef X\n";
  source += "in\n";
  for (int i = 0; i < depth; ++i) source += "#endif\n";
  MemoryPreproc preproc;
  std::string text;
  ASSERT_TRUE(preproc.Run(source, text));
  // The `#define` and each opening `#ifdef` leave one empty line, so `depth + 1` line ends stand
  // ahead of `in`.
  EXPECT_EQ(text.find("in"), size_t(depth + 1));
}

TEST(PreprocTest, DeepMacroCallsStopAtTheDepthLimit)
{
  std::string source = "#define F(x) x\n";
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) source += "F(";
  source += "1";
  for (int i = 0; i < depth; ++i) source += ")";
  source += "\nend";
  MemoryPreproc preproc;
  std::string text;
  EXPECT_FALSE(preproc.Run(source, text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrExpansionDepth);
  EXPECT_EQ(preproc.GetLine(), 1);
  // Reaching the depth limit fails the run but does not cut it short: the text after the call is
  // still written.
  EXPECT_EQ(text.substr(text.size() - 4), "\nend");

  std::string chain;
  // Each name expands to the next, so depth also grows without arguments or brackets. `A0` would
  // need a thousand levels.
  for (int i = 0; i < 1000; ++i) chain += "#define A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
  chain += "A0";
  MemoryPreproc second;
  EXPECT_FALSE(second.Run(chain, text));
  EXPECT_EQ(second.GetError(), Preproc::ErrExpansionDepth);

  // Within the limit the same chain expands completely.
  std::string shortChain;
  for (int i = 0; i < 100; ++i) shortChain += "#define B" + std::to_string(i) + " B" + std::to_string(i + 1) + "\n";
  shortChain += "B0";
  MemoryPreproc third;
  ASSERT_TRUE(third.Run(shortChain, text));
  // The hundred definitions leave a hundred empty lines. `B100` has no definition, so the chain
  // ends there and its name is written.
  EXPECT_EQ(text, std::string(100, '\n') + "B100");
}

// Each level holds the one below twice, so `L40` stands for 2^40 copies of `xy`. Its nesting is
// only about forty levels, which the depth limit allows; the limit on the total amount of
// expansion has to stop it.
TEST(PreprocTest, ExpansionThatDoublesAtEveryLevelStopsAtTheLimit)
{
  std::string source = "#define L0 xy\n";
  for (int i = 1; i <= 40; ++i)
    source += "#define L" + std::to_string(i) + " L" + std::to_string(i - 1) + " L" + std::to_string(i - 1) + "\n";
  source += "L40\n#define E\n";
  MemoryPreproc preproc;
  // A low limit keeps the test quick.
  preproc.SetExpansionLimit(1 << 20);
  std::string text;
  EXPECT_FALSE(preproc.Run(source, text));
  EXPECT_EQ(preproc.GetError(), Preproc::ErrExpansionSize);
  // The name is consumed with the line end after it.
  EXPECT_EQ(preproc.GetLine(), 42);
  // Twice the limit leaves room for the text outside expansions and for what was written just
  // before the stop.
  EXPECT_LT(text.size(), size_t(2) << 20);

  // Empty bodies write nothing but still cost their reading.
  std::string empty = "#define M0\n";
  for (int i = 1; i <= 40; ++i)
    empty += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "##M" + std::to_string(i - 1) + "\n";
  empty += "M40";
  MemoryPreproc second;
  second.SetExpansionLimit(1 << 20);
  EXPECT_FALSE(second.Run(empty, text));
  EXPECT_EQ(second.GetError(), Preproc::ErrExpansionSize);
}

// Files are read in blocks: words, line continuations and carriage returns that straddle
// a block's end read as anywhere else.
TEST(PreprocTest, TextAcrossBlockBoundaries)
{
  // The paddings move the tail, from ` ab` to `z`, across offset 4096: with the shortest it ends
  // before that point, with the longest it starts after it, and in between the offset falls inside
  // it.
  for (size_t pad = 4070; pad < 4110; ++pad)
  {
    std::string padding(pad, 'p');
    for (const char *eol : {"\n", "\r\n"})
    {
      std::string source = std::string("#define X y") + eol + padding + " ab\\" + eol + "cd X" + eol + "z";
      MemoryPreproc preproc;
      std::string text;
      ASSERT_TRUE(preproc.Run(source, text));
      // Both kinds of line end give the same output. The second line end is the one swallowed by
      // the continuation, written after the joined line.
      EXPECT_EQ(text, "\n" + padding + " abcd y\n\nz") << pad;
    }
  }
}
