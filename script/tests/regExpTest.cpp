// Regular expressions: the compiler's programs and messages, the matcher's answers, its
// budget, and its agreement with the literal recursive walk on random patterns.
#include "script/Services/regExp.hpp"
#include "script/tests/regExpOracle.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// The outcome of matching the pattern against the text (which may hold zero bytes):
// "error <n>", "no", or "<start>,<end>" of the whole match.
std::string MatchText(const char *pattern, const std::string &text, int64_t start = 0, uint32_t flags = 0)
{
  // Errors from compiling and from matching come back in the same form, so a table can expect
  // either by its number.
  Ref<RegExpProgram> program = RegExpProgram::Compile(pattern);
  if (program->GetError()) return "error " + std::to_string(program->GetError());
  // The length is passed along because the text may hold zero bytes, at which a plain C string
  // would stop.
  RegExpTextSource source(text.data(), int64_t(text.size()));
  RegExpMatcher matcher;
  bool matched = matcher.Match(program.GetRef(), start, &source, flags);
  if (matcher.GetError()) return "error " + std::to_string(matcher.GetError());
  if (!matched) return "no";
  return std::to_string(matcher.GetStart(0)) + "," + std::to_string(matcher.GetEnd(0));
}
} // namespace

TEST(RegExp, MatchesTheCasesOfItsTable)
{
  struct Case
  {
    const char *pattern;
    std::string text;
    const char *expected;
  };
  // The patterns are C++ literals, so "\\_" is a backslash and an underscore to the compiler of
  // expressions. In "(a|ab)(c|bcd)" on "abcd" the first group takes a, c fails at b, and bcd
  // completes 0 to 4. "a||b" has an empty alternative in the middle, which matches before the c at
  // 0.
  const Case cases[] = {
      {"^[0-9]+", "42x", "0,2"},
      {"^[0-9]+", "x42", "no"},
      // "_" and "\_" in a set are the blank class; "_" outside and "\_" are the byte.
      {"[\\_]", "\t", "0,1"},
      {"[\\_]", "_", "no"},
      {"[_]", "_", "0,1"},
      {"[_]", "\t", "no"},
      {"\\_", "_", "0,1"},
      {"\\_", "\t", "no"},
      {"_", "\t", "0,1"},
      {"_", "\v", "0,1"},
      {"_", "\n", "no"},
      // A "-" or "]" first, or a "-" last, is a literal.
      {"^[a-]", "a", "0,1"},
      {"^[a-]", "-", "0,1"},
      {"^[a-]", "b", "no"},
      {"^[]]", "]", "0,1"},
      {"^[-a]+", "-a-b", "0,3"},
      {"^[^]a]", "]", "no"},
      {"^[^]a]", "b", "0,1"},
      // A range adds the bytes after its start (already in the set) up to its end.
      {"^[a-a]", "a", "0,1"},
      {"^[a-a]", "b", "no"},
      {"^[a-ad]", "d", "0,1"},
      {"^[a-c]+", "abcd", "0,3"},
      // Classes of sets, in either case; any other escaped byte is itself.
      {"^[\\n]", "\n", "0,1"},
      {"^[\\n]", "n", "no"},
      {"^[\\T]", "\t", "0,1"},
      {"^[\\s]+", "\r\n\t \v\a\b\fx", "0,8"},
      {"^[\\c]+", std::string("\x01\x1e\x1f", 3), "0,2"},
      {"^[\\a]", "a", "0,1"},
      {"^[\\\\]", "\\", "0,1"},
      {"^[\\]", "\\", "0,1"},
      // Outside sets a backslash takes the next byte as it is: \n is the letter n.
      {"\\n", "n", "0,1"},
      {"a\\*", "aa*", "1,3"},
      {"^abc$", "abc", "0,3"},
      {"^abc$", "abcd", "no"},
      // A zero byte ends the input.
      {"ab", std::string("a\0b", 3), "no"},
      {"a$", std::string("a\0b", 3), "0,1"},
      // "^" binds to the first alternative only.
      {"^a|b", "xb", "1,2"},
      {"^a|b", "ab", "0,1"},
      {"x|y", "aay", "2,3"},
      // Greedy, with the byte that must follow a repetition looked for.
      {"a*ab", "aaab", "0,4"},
      {"(a|ab)(c|bcd)", "abcd", "0,4"},
      {"a+", "baaa", "1,4"},
      {"ba?", "b", "0,1"},
      {"(ab)+c", "ababc", "0,5"},
      {"(ab)?c", "c", "0,1"},
      {"x*", "", "0,0"},
      {".", "", "no"},
      {"$", "abc", "3,3"},
      {"()", "a", "0,0"},
      {"a||b", "c", "0,0"},
      {"\\_*b", "__b", "0,3"},
  };
  for (const Case &c : cases) EXPECT_EQ(MatchText(c.pattern, c.text), c.expected) << c.pattern << " on " << c.text;
}

TEST(RegExp, ReportsEachMessageOfItsTable)
{
  struct Case
  {
    const char *pattern;
    int32_t error;
  };
  // A group that can match nothing may not be repeated without limit, since a pass could make no
  // progress; "()?" is accepted because it runs at most once. A range may not run downwards, but
  // one of a single byte is allowed. A set left open after a backslash counts as mismatched, not
  // as a bad backslash.
  const Case cases[] = {
      {"a**", RegExpIllegalNesting},   {"a*?", RegExpIllegalNesting},    {"*a", RegExpIllegalQuantifier},
      {"a|+", RegExpIllegalQuantifier}, {"(a", RegExpMismatched},        {"a)", RegExpMismatched},
      {"[ab", RegExpMismatched},        {"[\\", RegExpMismatched},       {"a\\", RegExpIllegalBackslash},
      {"()*", RegExpIllegalRepeat},     {"(a*)+", RegExpIllegalRepeat},  {"^*", RegExpIllegalRepeat},
      {"[z-a]", RegExpIllegalRange},    {"[b-a]", RegExpIllegalRange}, {"[a-a]", RegExpOk},             {"()?", RegExpOk},
  };
  for (const Case &c : cases)
    EXPECT_EQ(RegExpProgram::Compile(c.pattern)->GetError(), c.error) << c.pattern;
  EXPECT_STREQ(RegExpErrorMessage(RegExpIllegalRange), "Illegal [] range");
  EXPECT_STREQ(RegExpErrorMessage(RegExpIllegalNesting), "Illegal nesting");
  EXPECT_STREQ(RegExpErrorMessage(RegExpIllegalQuantifier), "Illegal ?, +, or * usage");
  EXPECT_STREQ(RegExpErrorMessage(RegExpMismatched), "Mismatched () or []");
  EXPECT_STREQ(RegExpErrorMessage(RegExpIllegalBackslash), "Illegal backslashes");
  EXPECT_STREQ(RegExpErrorMessage(RegExpIllegalRepeat), "Illegal use of * or +");
  EXPECT_STREQ(RegExpErrorMessage(RegExpTooComplex), "Expression too complex");
  EXPECT_STREQ(RegExpErrorMessage(0), "");
  // Even a null pattern yields a program object that carries the error, so the result can be asked
  // for it without a null test.
  EXPECT_EQ(RegExpProgram::Compile(nullptr)->GetError(), RegExpInvalidArgument);
  RegExpMatcher matcher;
  // With no source to read, the match reports failure and sets an error, which tells it apart from
  // a text that does not match.
  EXPECT_FALSE(matcher.Match(RegExpProgram::Compile("a").GetRef(), 0, nullptr));
  EXPECT_EQ(matcher.GetError(), RegExpInvalidArgument);
}

TEST(RegExp, LaysOutItsProgramAsNodesWithBigEndianOffsets)
{
  Ref<RegExpProgram> program = RegExpProgram::Compile("ab");
  // The magic byte, then a branch at 1 whose offset 9 leads to the end node at 10. The literal
  // node at 4 has offset 6, also to 10, and holds "ab" with its terminator. The end node is three
  // zero bytes, 13 bytes in all.
  const unsigned char expected[] = {0x9C, 6, 0, 9, 8, 0, 6, 'a', 'b', 0, 0, 0, 0};
  ASSERT_EQ(program->GetSize(), int32_t(sizeof expected));
  EXPECT_EQ(std::memcmp(program->GetProgram(), expected, sizeof expected), 0);
  EXPECT_EQ(program->GetFirstByte(), 'a');
  EXPECT_FALSE(program->IsAnchored());
  EXPECT_TRUE(RegExpProgram::Compile("^a")->IsAnchored());
  // Only the first alternative is bound to the start; b may match further on, so the whole program
  // must not be treated as anchored.
  EXPECT_FALSE(RegExpProgram::Compile("^a|b")->IsAnchored());
  // A pattern that starts with a repetition names the longest literal of its sequence.
  Ref<RegExpProgram> repeated = RegExpProgram::Compile("x*abc(defg)de");
  // The candidates are "abc" and "de". The longer "defg" is inside a group and is not considered.
  ASSERT_NE(repeated->GetRequired(), nullptr);
  EXPECT_EQ(std::string(repeated->GetRequired(), size_t(repeated->GetRequiredLength())), "abc");
  // The text does hold "abc", so the required literal does not rule it out; the match fails only
  // at the last byte, q instead of e.
  EXPECT_EQ(MatchText("x*abc(defg)de", "zzzabcdefgdq"), "no");
}

TEST(RegExp, RefusesAProgramThatDoesNotFitItsBuffer)
{
  // A plain literal costs 11 bytes besides its text: the magic byte, three for each of the branch,
  // literal and end nodes, and the literal's terminator. This pattern therefore fills the buffer
  // to the last byte.
  std::string fits(RegExpProgram::ProgramSize - 11, 'a');
  EXPECT_EQ(RegExpProgram::Compile(fits.c_str())->GetError(), RegExpOk);
  EXPECT_EQ(RegExpProgram::Compile(fits.c_str())->GetSize(), RegExpProgram::ProgramSize);
  std::string tooLong = fits + "b";
  Ref<RegExpProgram> program = RegExpProgram::Compile(tooLong.c_str());
  EXPECT_EQ(program->GetError(), RegExpInsufficient);
  // Matching with the refused pattern gives the compile error and never reaches the matcher.
  EXPECT_EQ(MatchText(tooLong.c_str(), tooLong), "error 2");
}

TEST(RegExp, EveryOneOfNineteenGroupsCaptures)
{
  std::string pattern;
  std::string text;
  // Builds "(a)(b)" and so on up to "(s)", with the text "ab...s", so group n has to capture
  // exactly the byte at n - 1.
  for (int i = 0; i < 19; ++i)
  {
    pattern += "(" + std::string(1, char('a' + i)) + ")";
    text += char('a' + i);
  }
  Ref<RegExpProgram> program = RegExpProgram::Compile(pattern.c_str());
  ASSERT_EQ(program->GetError(), RegExpOk);
  EXPECT_EQ(program->GetGroupCount(), 19);
  RegExpTextSource source(text.c_str());
  RegExpMatcher matcher;
  ASSERT_TRUE(matcher.Match(program.GetRef(), 0, &source));
  for (int32_t group = 1; group <= 19; ++group)
  {
    EXPECT_EQ(matcher.GetStart(group), group - 1) << group;
    EXPECT_EQ(matcher.GetEnd(group), group) << group;
  }
  // A twentieth group is one more than a program can number, and it is reported as a mismatch.
  EXPECT_EQ(RegExpProgram::Compile((pattern + "(t)").c_str())->GetError(), RegExpMismatched);
}

TEST(RegExp, AGroupReportsItsLastPassOnTheMatchingPath)
{
  Ref<RegExpProgram> program = RegExpProgram::Compile("(a|b)*c");
  RegExpTextSource source("xabac");
  RegExpMatcher matcher;
  ASSERT_TRUE(matcher.Match(program.GetRef(), 0, &source));
  // No match can start at x, so the search moves on to 1. The group then passes over a, b and a,
  // and c is matched at 4. The group keeps its third pass, 3 to 4.
  EXPECT_EQ(matcher.GetStart(0), 1);
  EXPECT_EQ(matcher.GetEnd(0), 5);
  EXPECT_EQ(matcher.GetStart(1), 3);
  EXPECT_EQ(matcher.GetEnd(1), 4);
  // A group outside the path stays unset.
  program = RegExpProgram::Compile("(x)|b");
  RegExpTextSource other("b");
  ASSERT_TRUE(matcher.Match(program.GetRef(), 0, &other));
  EXPECT_EQ(matcher.GetStart(1), -1);
  EXPECT_EQ(matcher.GetEnd(1), -1);
}

TEST(RegExp, TheAnchorFlagHoldsEveryAlternativeToTheStart)
{
  EXPECT_EQ(MatchText("x|y", "ay"), "1,2");
  // Without the flag y is found at 1. With it only position 0 is tried, for both alternatives.
  EXPECT_EQ(MatchText("x|y", "ay", 0, RegExpAnchored), "no");
  EXPECT_EQ(MatchText("x|y", "ya", 0, RegExpAnchored), "0,1");
  // The result counts from the beginning of the text, not from the start position 2.
  EXPECT_EQ(MatchText("b", "abab", 2), "3,4");
  // "^" holds at the position where the search starts, here 1.
  EXPECT_EQ(MatchText("^b", "abab", 1), "1,2");
  // A negative start is refused with an error instead of being moved to 0.
  EXPECT_EQ(MatchText("a", "ab", -1), "error 1");
}

TEST(RegExp, ALongRepetitionOfAGroupMatchesWithoutTheNativeStack)
{
  std::string text;
  // Half a million passes of the group. A walk that calls itself on each pass, as the oracle's
  // does, would nest that deep, so the oracle is not used here.
  for (int i = 0; i < 500000; ++i) text += "ab";
  EXPECT_EQ(MatchText("^(ab)*$", text), "0,1000000");
  EXPECT_EQ(MatchText("(ab)*", text), "0,1000000");
}

TEST(RegExp, AnExponentialPatternRunsOutOfItsBudget)
{
  // The b at the end makes "$" fail for each way of splitting the 40 letters into ones and twos,
  // and there are more than 165 million of them.
  std::string text(40, 'a');
  text += 'b';
  EXPECT_EQ(MatchText("^(a|aa)*$", text), "error 11");
  // The budget is spent per match: a small one refuses what the default allows.
  Ref<RegExpProgram> program = RegExpProgram::Compile("(a|b)*c");
  RegExpTextSource source("ababababc");
  RegExpMatcher matcher;
  EXPECT_TRUE(matcher.Match(program.GetRef(), 0, &source));
  // The two limits are lowered one at a time while the other stays roomy, so each is shown to stop
  // the match by itself.
  matcher.SetBudget(10, 1000);
  EXPECT_FALSE(matcher.Match(program.GetRef(), 0, &source));
  EXPECT_EQ(matcher.GetError(), RegExpTooComplex);
  matcher.SetBudget(1000, 3);
  EXPECT_FALSE(matcher.Match(program.GetRef(), 0, &source));
  EXPECT_EQ(matcher.GetError(), RegExpTooComplex);
}

// Repetitions that share their bytes backtrack over them again and again: cubic in the
// text. The match gives up after a bounded number of steps per byte looked at instead of
// spending the whole budget; a linear pattern over far more bytes still matches.
TEST(RegExp, BacktrackingOverAFewBytesIsStoppedEarly)
{
  std::string text(300, 'a');
  // The b keeps the text from being refused at once for lacking a byte the pattern needs, while
  // the c stops the runs of a from reaching it.
  text += "cb";
  for (uint32_t flags : {0u, uint32_t(RegExpAnchored)})
  {
    Ref<RegExpProgram> program = RegExpProgram::Compile("a*a*a*b");
    RegExpTextSource source(text.data(), int64_t(text.size()));
    RegExpMatcher matcher;
    EXPECT_FALSE(matcher.Match(program.GetRef(), 0, &source, flags));
    EXPECT_EQ(matcher.GetError(), RegExpTooComplex);
    // 302 is the length of the text, 300 letters and "cb", so the bound is the base allowance plus
    // the share for each byte, with some room on top.
    EXPECT_LE(matcher.GetSteps(), RegExpMatcher::LinearBase + RegExpMatcher::StepsPerByte * 302 + 0x1000)
        << "stopped at the linear allowance, not at the whole budget";
  }
  std::string pairs;
  for (int i = 0; i < 200000; ++i) pairs += "ab";
  EXPECT_EQ(MatchText("^(ab)*$", pairs), "0,400000");
  // The first repetition takes all 300 letters, the other two take none, and b follows at once.
  // Nothing is retried, so the allowance is not used up.
  EXPECT_EQ(MatchText("a*a*a*b", std::string(300, 'a') + "b"), "0,301") << "a match found early is found";
}

TEST(RegExp, TheCacheGivesTheProgramAFreshCompilationGives)
{
  // One pattern does not compile and one is empty, so failed and trivial programs have to come out
  // of the cache the same way.
  const char *patterns[] = {"[-+]?[0-9]*[.]?[0-9]+([Ee][-+]?[0-9]+)?", "^[^\\r\\n]*", "a**", "x|y", ""};
  for (const char *pattern : patterns)
  {
    Ref<RegExpProgram> cached = RegExpCompileCached(pattern);
    Ref<RegExpProgram> again = RegExpCompileCached(pattern);
    Ref<RegExpProgram> fresh = RegExpProgram::Compile(pattern);
    // The second request has to return the very same object, not just an equal one.
    EXPECT_EQ(cached.GetRef(), again.GetRef()) << pattern;
    EXPECT_EQ(cached->GetError(), fresh->GetError()) << pattern;
    // Asserted before the bytes are compared, since the comparison reads that many bytes from both
    // programs.
    ASSERT_EQ(cached->GetSize(), fresh->GetSize()) << pattern;
    EXPECT_EQ(std::memcmp(cached->GetProgram(), fresh->GetProgram(), size_t(fresh->GetSize())), 0) << pattern;
  }
  EXPECT_EQ(RegExpCompileCached(nullptr)->GetError(), RegExpInvalidArgument);
}

TEST(RegExp, TheSourceCountsTheBytesTheMatcherLookedAt)
{
  Ref<RegExpProgram> program = RegExpProgram::Compile("^[0-9]+");
  RegExpTextSource digits("123abc");
  RegExpMatcher matcher;
  EXPECT_TRUE(matcher.Match(program.GetRef(), 0, &digits));
  // The three digits and the a that ends the run. In the second text the first letter already
  // decides, so one byte is enough.
  EXPECT_EQ(digits.GetLooked(), 4);
  RegExpTextSource letters("abc");
  EXPECT_FALSE(matcher.Match(program.GetRef(), 0, &letters));
  EXPECT_EQ(letters.GetLooked(), 1);
}

// Runs the matcher and the oracle over the same compiled program and compares the answer, the
// bytes looked at and the captures. Since both use one program, this checks the walk and not the
// compiler.
TEST(RegExp, AgreesWithTheLiteralWalkOnRandomPatterns)
{
  std::mt19937 random(61);
  // Letters and brackets appear more than once here to make them likelier. The terminating zero is
  // left out of the draw by the - 1 below.
  const char patternBytes[] = "ab()|*+?.[]^$-_\\ab(a)";
  const char textBytes[] = "ab_-\t]";
  int compiled = 0;
  for (int round = 0; round < 40000; ++round)
  {
    std::string pattern;
    int length = int(random() % 9) + 1;
    for (int i = 0; i < length; ++i) pattern += patternBytes[random() % (sizeof patternBytes - 1)];
    Ref<RegExpProgram> program = RegExpProgram::Compile(pattern.c_str());
    // Many random strings are not valid patterns and are skipped; the count at the end makes sure
    // that enough remain.
    if (program->GetError()) continue;
    ++compiled;
    std::string text;
    int size = int(random() % 11);
    for (int i = 0; i < size; ++i) text += textBytes[random() % (sizeof textBytes - 1)];
    // At most 2 and never beyond the end of the text; a start right at the end is allowed.
    int64_t start = size > 0 ? int64_t(random() % 3) % (size + 1) : 0;

    // Each side reads through a source of its own, because the source counts the bytes looked at.
    RegExpTextSource ours(text.c_str());
    RegExpMatcher matcher;
    bool matched = matcher.Match(program.GetRef(), start, &ours);
    // The oracle has no budget, so the two can be compared only where the matcher did not give up.
    ASSERT_EQ(matcher.GetError(), RegExpOk) << pattern;
    RegExpTextSource theirs(text.c_str());
    RegExpOracle oracle;
    bool expected = oracle.Match(*program, start, theirs);
    ASSERT_FALSE(oracle.Damaged()) << pattern;
    ASSERT_EQ(matched, expected) << "/" << pattern << "/ on \"" << text << "\" from " << start;
    EXPECT_EQ(ours.GetLooked(), theirs.GetLooked()) << pattern << " on " << text;
    // Captures are compared only after a match, with group 0 standing for the whole of it.
    if (!matched) continue;
    for (int32_t group = 0; group <= program->GetGroupCount(); ++group)
    {
      ASSERT_EQ(matcher.GetStart(group), oracle.GetStart(group)) << pattern << " on " << text << " group " << group;
      ASSERT_EQ(matcher.GetEnd(group), oracle.GetEnd(group)) << pattern << " on " << text << " group " << group;
    }
  }
  EXPECT_GT(compiled, 10000);
}
