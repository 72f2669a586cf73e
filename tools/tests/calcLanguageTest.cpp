// The calculator language: tokens, priorities and grouping, case and prefix rules, the
// special variables' two slots, logic with NaN, the constructs, folding, compile failures
// with their positions, the depth bound and the loop-step cap.
#include "tools/calc/calcLexer.hpp"
#include "tools/calc/lexTree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t> Tokens(const char *text)
{
  CalcLexer lexer(text);
  std::vector<int32_t> tokens;
  while (lexer.Next() != TokEnd && lexer.Token() != TokIncomplete) tokens.push_back(lexer.Token());
  if (lexer.Token() == TokIncomplete) tokens.push_back(TokIncomplete);
  return tokens;
}

std::string Repeated(const std::string &piece, int count)
{
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

struct LexCase
{
  const char *text;
  std::vector<int32_t> tokens;
};

class LexerTest : public testing::TestWithParam<LexCase>
{
};

TEST_P(LexerTest, CutsTheTextByTheLongestRowPrefix)
{
  EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, LexerTest,
    testing::Values(LexCase{"sinA", {TokSin, TokVariable}}, LexCase{"vxx", {TokVx, TokVariable}},
                    LexCase{"SIN", {TokVariable, TokVariable, TokVariable}}, LexCase{"x=", {TokVariable, TokAssign}},
                    LexCase{"xor", {TokXor}}, LexCase{"a+", {TokVariable, TokPlus}}, LexCase{"x", {TokVariable}},
                    LexCase{"sqrt sqr", {TokSqrt, TokSqr}}, LexCase{"==>=<=!=", {TokEqual, TokGreaterEqual, TokLessEqual, TokNotEqual}},
                    LexCase{"A<)B rad", {TokVariable, TokAngle, TokVariable, TokAngle}},
                    LexCase{"||&&", {TokOr, TokAnd}}, LexCase{"weight", {TokWeight}}, LexCase{"wei", {TokIncomplete}},
                    LexCase{"ex", {TokIncomplete}}, LexCase{"&", {TokIncomplete}}, LexCase{"#", {TokIncomplete}},
                    LexCase{"0x10", {TokNumber, TokVariable, TokNumber}}, LexCase{"inf", {TokVariable, TokVariable, TokVariable}},
                    LexCase{".5 2e-3 1.", {TokNumber, TokNumber, TokNumber}}, LexCase{".", {TokIncomplete}},
                    LexCase{" \t\r\n", {}}));

TEST(LexerTest, NumbersAreDecimalOnly)
{
  CalcLexer lexer("2e-3 .5 1e40");
  ASSERT_EQ(lexer.Next(), TokNumber);
  EXPECT_FLOAT_EQ(lexer.Number(), 0.002f);
  ASSERT_EQ(lexer.Next(), TokNumber);
  EXPECT_FLOAT_EQ(lexer.Number(), 0.5f);
  ASSERT_EQ(lexer.Next(), TokNumber);
  EXPECT_TRUE(std::isinf(lexer.Number()));
  CalcLexer letter("b");
  EXPECT_EQ(letter.Next(), TokVariable);
  EXPECT_EQ(letter.Letter(), 'B') << "letters are upper-cased";
}

// A program run on variables B = 2, C = 3, S = 1, I = 2, N = 3, X = 5; the variable
// expected in the end.
struct RunCase
{
  const char *text;
  char variable;
  float expected;
};

class ProgramTest : public testing::TestWithParam<RunCase>
{
};

TEST_P(ProgramTest, GivesTheExpectedVariable)
{
  const RunCase &c = GetParam();
  CLexTree tree;
  tree.Variable('B' - 'A') = 2, tree.Variable('C' - 'A') = 3, tree.Variable('X' - 'A') = 5;
  tree.Variable('S' - 'A') = 1, tree.Variable('I' - 'A') = 2, tree.Variable('N' - 'A') = 3;
  tree.Variable('Q' - 'A') = std::numeric_limits<float>::quiet_NaN();
  int32_t position = -1;
  ASSERT_TRUE(tree.Compile(c.text, &position)) << c.text << " at " << position;
  float result;
  ASSERT_TRUE(tree.Run(result)) << c.text;
  EXPECT_FLOAT_EQ(tree.Variable(c.variable - 'A'), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, ProgramTest,
    testing::Values(RunCase{"A=B+C*2", 'A', 8}, RunCase{"A=(B+C)*2", 'A', 10}, RunCase{"A=10-4-3", 'A', 9},
                    RunCase{"A=10-4+3", 'A', 3}, RunCase{"A=12/6/2", 'A', 4}, RunCase{"A=-B*C", 'A', -6},
                    RunCase{"A=-B+C", 'A', 1}, RunCase{"A=2*-B", 'A', -4}, RunCase{"A=- -B", 'A', 2},
                    RunCase{"A=sin B*2", 'A', float(std::sin(2.0) * 2)}, RunCase{"A=B=C", 'B', 3},
                    RunCase{"A=B=C", 'A', 3}, RunCase{"A=(1,B)", 'A', 2}, RunCase{"A=1;", 'A', 1}));

INSTANTIATE_TEST_SUITE_P(
    CaseAndPrefixes, ProgramTest,
    testing::Values(RunCase{"a=1", 'A', 1}, RunCase{"x=2", 'X', 2}, RunCase{"A=x", 'A', 5}, RunCase{"A=sinB", 'A', float(std::sin(2.0))},
                    RunCase{"A=sin(B)", 'A', float(std::sin(2.0))}, RunCase{"A=S*I*N", 'A', 6}));

INSTANTIATE_TEST_SUITE_P(
    Functions, ProgramTest,
    testing::Values(RunCase{"A=sqr C", 'A', 9}, RunCase{"A=sqrt 16", 'A', 4}, RunCase{"A=ln exp B", 'A', 2},
                    RunCase{"A=cos 0", 'A', 1}, RunCase{"A=tan B", 'A', float(std::sin(2.0) / std::cos(2.0))},
                    RunCase{"A=atan 1", 'A', float(std::atan(1.0))}, RunCase{"A=1<)1", 'A', float(std::atan2(1.0, 1.0))},
                    RunCase{"A=1 rad 0", 'A', float(std::atan2(1.0, 0.0))}, RunCase{"A=+B", 'A', 2},
                    RunCase{"A=1e3+.5", 'A', 1000.5f}));

INSTANTIATE_TEST_SUITE_P(
    Logic, ProgramTest,
    testing::Values(RunCase{"A=1 and 0", 'A', 0}, RunCase{"A=3 xor 0", 'A', 1}, RunCase{"A=(1==1)+(2>3)", 'A', 1},
                    RunCase{"A=1 or 0", 'A', 1}, RunCase{"A=2 || 0", 'A', 1}, RunCase{"A=1 && 1", 'A', 1},
                    RunCase{"A=B>=2", 'A', 1}, RunCase{"A=B<=1", 'A', 0}, RunCase{"A=B!=C", 'A', 1},
                    RunCase{"A=Q and 1", 'A', 1}, RunCase{"A=iff(Q,1,2)", 'A', 1}, RunCase{"A=Q==Q", 'A', 0},
                    RunCase{"A=Q!=Q", 'A', 1}, RunCase{"A=Q<1", 'A', 0}, RunCase{"A=Q xor 1", 'A', 0}));

INSTANTIATE_TEST_SUITE_P(
    Constructs, ProgramTest,
    testing::Values(RunCase{"A=5;repeat(A=A-1)", 'A', 0}, RunCase{"I=0;while(I<10,I=I+1)", 'I', 10},
                    RunCase{"S=0;for(I=0, I<10, S=S+I; I=I+1)", 'S', 45},
                    RunCase{"S=0;for(I=0, I<10, (S=S+I, I=I+1))", 'S', 45}, RunCase{"A=iff(B>0, 7, 8)", 'A', 7},
                    RunCase{"A=repeat(0)", 'A', 0}, RunCase{"B=1;A=", 'B', 1}));

TEST(CalcTreeTest, IffEvaluatesOnlyTheChosenPart)
{
  CLexTree tree;
  tree.Variable(0) = 1;
  ASSERT_TRUE(tree.Compile("iff(A>0, B=1, C=1)"));
  float result;
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(tree.Variable(1), 1);
  EXPECT_EQ(tree.Variable(2), 0) << "the other part is not run";
  tree.Variable(0) = -1, tree.Variable(1) = 0;
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(tree.Variable(1), 0);
  EXPECT_EQ(tree.Variable(2), 1);
}

TEST(CalcTreeTest, ReadingASpecialVariableGivesItsInputEvenAfterAssignment)
{
  CLexTree tree;
  tree.SetSpecial(CLexTree::SpecialVx, 2);
  tree.SetSpecial(CLexTree::SpecialVy, 7);
  ASSERT_TRUE(tree.Compile("vx=vx*2; vy=vx; weight=0.5"));
  float result;
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(tree.SpecialOutput(CLexTree::SpecialVx), 4);
  EXPECT_EQ(tree.SpecialOutput(CLexTree::SpecialVy), 2) << "vx read after its assignment is the input";
  EXPECT_EQ(tree.SpecialInput(CLexTree::SpecialVx), 2);
  EXPECT_EQ(tree.SpecialOutput(CLexTree::SpecialWeight), 0.5f);
  EXPECT_EQ(result, 0.5f) << "a statement chain's value is its last statement's";
}

TEST(CalcTreeTest, ProgramsEndingInAnOperatorCompileButYieldNoValue)
{
  CLexTree tree;
  float result;
  for (const char *text : {"A=", "A+", "A=-", "A=sin", "iff(A+,1,2)"})
  {
    ASSERT_TRUE(tree.Compile(text)) << text;
    EXPECT_FALSE(tree.Run(result)) << text;
  }
  ASSERT_TRUE(tree.Compile("A=1;"));
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(result, 0) << "a trailing statement mark gives 0";
  EXPECT_EQ(tree.Variable(0), 1);
}

TEST(CalcTreeTest, FoldingMakesConstantPartsNumbersWithoutRunningAnything)
{
  CLexTree tree;
  float result;
  ASSERT_TRUE(tree.Compile("2*3+1"));
  EXPECT_EQ(tree.CountNodes(), 1);
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(result, 7);
  ASSERT_TRUE(tree.Compile("A=B*(2+3)"));
  EXPECT_EQ(tree.CountNodes(), 5) << "= A * B 5";
  ASSERT_TRUE(tree.Compile("A=iff(1, 2*2, B)"));
  EXPECT_EQ(tree.CountNodes(), 3) << "a constant condition with a constant chosen part";
  ASSERT_TRUE(tree.Compile("A=5"));
  EXPECT_EQ(tree.Variable(0), 0) << "compiling assigns nothing";
  ASSERT_TRUE(tree.Compile("repeat(A=A+1)"));
  ASSERT_TRUE(tree.Compile("while(1, A=A+1)"));
  EXPECT_EQ(tree.Variable(0), 0) << "folding runs no loop";
  tree.Variable(0) = 3;
  ASSERT_TRUE(tree.Compile("B=A"));
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(tree.Variable(1), 3) << "compiling keeps the variables";
}

struct FailCase
{
  std::string text;
  int32_t position;
};

void PrintTo(const FailCase &c, std::ostream *out)
{
  *out << '"' << c.text.substr(0, 24) << (c.text.size() > 24 ? "..." : "") << '"';
}

class CompileFailureTest : public testing::TestWithParam<FailCase>
{
};

TEST_P(CompileFailureTest, FailsAtThePositionWhereReadingStopped)
{
  CLexTree tree;
  ASSERT_TRUE(tree.Compile("A=1"));
  int32_t position = -1;
  EXPECT_FALSE(tree.Compile(GetParam().text.c_str(), &position)) << GetParam().text;
  EXPECT_EQ(position, GetParam().position) << GetParam().text;
  EXPECT_FALSE(tree.HasTree()) << "a failed compile leaves no tree";
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, CompileFailureTest,
    testing::Values(FailCase{"A=1;;B=2", 5}, FailCase{"", 0}, FailCase{"   ", 3}, FailCase{"2 3", 3}, FailCase{"A=#", 2},
                    FailCase{"A=iff A", 7}, FailCase{"()", 2}, FailCase{"iff(A,,B)", 7},
                    FailCase{"A=1)", 4}, FailCase{"A=(1", 4}, FailCase{"A=1 & 2", 5}, FailCase{"A=ex", 4},
                    FailCase{"A=0x10", 4}, FailCase{"A=inf", 4}, FailCase{"A=SIN", 4}, FailCase{"A=vxx", 5},
                    FailCase{"iff(A)", 6}, FailCase{"iff(A,B)", 8}, FailCase{"*A", 1}));

// An assignment needs a variable on its left; the failure names the "=".
INSTANTIATE_TEST_SUITE_P(
    Slots, CompileFailureTest,
    testing::Values(FailCase{"2=A", 2}, FailCase{"(A+B)=C", 6}, FailCase{"A+B=C", 4}, FailCase{"(A=B)=C", 6},
                    FailCase{"B=1;sin A=2", 10}));

// Statements "A=1" each ended by ";": the m-th ";" makes the tree m + 2 levels deep, so
// the 4095th is the first too many. The 4097th nested "(", the 4096th unary minus below
// an assignment and the second "+" of the 2048th nested "(1+1+" go too deep as well.
INSTANTIATE_TEST_SUITE_P(
    Depth, CompileFailureTest,
    testing::Values(FailCase{Repeated("A=1;", 4095), 4095 * 4}, FailCase{Repeated("(", 5000) + "A" + Repeated(")", 5000), 4097},
                    FailCase{"A=" + Repeated("-", 5000) + "B", 2 + 4096},
                    FailCase{Repeated("(1+1+", 3000) + "1" + Repeated(")", 3000), 5 * 2048}));

TEST(CalcTreeTest, TreesUpToTheDepthBoundCompileAndRun)
{
  CLexTree tree;
  float result;
  ASSERT_TRUE(tree.Compile((Repeated("A=A+1;", 4093) + "A=A+1").c_str()));
  ASSERT_TRUE(tree.Run(result));
  EXPECT_EQ(tree.Variable(0), 4094);
  ASSERT_TRUE(tree.Compile((Repeated("(", 4096) + "B" + Repeated(")", 4096)).c_str()));
  ASSERT_TRUE(tree.Compile(("A=" + Repeated("-", 4094) + "B").c_str()));
}

TEST(CalcTreeTest, ARunStopsAtTheLoopStepCapAndFails)
{
  CLexTree tree;
  float result;
  for (const char *text : {"while(1, A=A+1)", "repeat(1);B=1", "for(I=0, 1, 0); B=1"})
  {
    tree.Variable(0) = 0, tree.Variable(1) = 0;
    ASSERT_TRUE(tree.Compile(text)) << text;
    EXPECT_FALSE(tree.Run(result)) << text;
    EXPECT_TRUE(tree.StoppedAtLoopCap()) << text;
    EXPECT_EQ(tree.Variable(1), 0) << text << ": the statements after the loop do not run";
  }
  EXPECT_FALSE(tree.Compile("while(1, A=A+1)") && tree.Run(result));
  EXPECT_EQ(tree.Variable(0), float(CLexTree::MaxLoopSteps)) << "the cap counts loop steps";
  // All loops of a run count together; the next run starts from 0 again.
  ASSERT_TRUE(tree.Compile("I=0; while(I<6000000, I=I+1); J=0; while(J<6000000, J=J+1)"));
  EXPECT_FALSE(tree.Run(result));
  ASSERT_TRUE(tree.Compile("I=0; while(I<6000000, I=I+1)"));
  EXPECT_TRUE(tree.Run(result));
  EXPECT_FALSE(tree.StoppedAtLoopCap());
}
} // namespace
