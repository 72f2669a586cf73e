// The calculator language: tokens, priorities and grouping, case and prefix rules, the
// special variables' two slots, logic with NaN, the constructs, folding, compile failures
// with their positions, the depth bound and the loop-step cap; and the parser's kept right
// spine against the plain walk from the root on random programs.
#include "tools/calc/calcLexer.hpp"
#include "tools/calc/lexTree.hpp"
#include "tools/calc/lexTreeNodes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
// The list leaves out the end token but keeps an incomplete one as its last entry, because reading
// stops there: white space gives an empty list and "wei" a single TokIncomplete.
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

// Words need no space after them: "sinA" is sin and A. A word cut short is incomplete, as "ex" for
// exp, though "x", which also begins "xor", stands as a variable. Function words are lower-case,
// so "SIN" is three variables, and "0x10" is 0, x and 10.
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
  // Q is NaN for the logic cases. Setting the variables ahead of Compile works because compiling
  // keeps them.
  tree.Variable('Q' - 'A') = std::numeric_limits<float>::quiet_NaN();
  int32_t position = -1;
  ASSERT_TRUE(tree.Compile(c.text, &position)) << c.text << " at " << position;
  float result;
  ASSERT_TRUE(tree.Run(result)) << c.text;
  EXPECT_FLOAT_EQ(tree.Variable(c.variable - 'A'), c.expected) << c.text;
}

// Operators of equal priority group from the right: 10-4-3 is 10-(4-3) = 9, 10-4+3 is 10-(4+3) = 3
// and 12/6/2 is 12/(6/2) = 4. Unary operators bind tighter, so "sin B*2" is (sin B)*2, and a comma
// gives its right side.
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

// Functions apply from the right, so "ln exp B" is ln(exp 2) = 2. For "<)" and its other spelling
// "rad" the left side is the first argument of atan2: 1 rad 0 is a quarter turn.
INSTANTIATE_TEST_SUITE_P(
    Functions, ProgramTest,
    testing::Values(RunCase{"A=sqr C", 'A', 9}, RunCase{"A=sqrt 16", 'A', 4}, RunCase{"A=ln exp B", 'A', 2},
                    RunCase{"A=cos 0", 'A', 1}, RunCase{"A=tan B", 'A', float(std::sin(2.0) / std::cos(2.0))},
                    RunCase{"A=atan 1", 'A', float(std::atan(1.0))}, RunCase{"A=1<)1", 'A', float(std::atan2(1.0, 1.0))},
                    RunCase{"A=1 rad 0", 'A', float(std::atan2(1.0, 0.0))}, RunCase{"A=+B", 'A', 2},
                    RunCase{"A=1e3+.5", 'A', 1000.5f}));

// A value is true when it differs from 0, which holds for NaN: "Q and 1" gives 1 and "Q xor 1"
// gives 0. Of the comparisons with NaN here, != gives 1 and the others 0. A true outcome is stored
// as 1, so "3 xor 0" is 1.
INSTANTIATE_TEST_SUITE_P(
    Logic, ProgramTest,
    testing::Values(RunCase{"A=1 and 0", 'A', 0}, RunCase{"A=3 xor 0", 'A', 1}, RunCase{"A=(1==1)+(2>3)", 'A', 1},
                    RunCase{"A=1 or 0", 'A', 1}, RunCase{"A=2 || 0", 'A', 1}, RunCase{"A=1 && 1", 'A', 1},
                    RunCase{"A=B>=2", 'A', 1}, RunCase{"A=B<=1", 'A', 0}, RunCase{"A=B!=C", 'A', 1},
                    RunCase{"A=Q and 1", 'A', 1}, RunCase{"A=iff(Q,1,2)", 'A', 1}, RunCase{"A=Q==Q", 'A', 0},
                    RunCase{"A=Q!=Q", 'A', 1}, RunCase{"A=Q<1", 'A', 0}, RunCase{"A=Q xor 1", 'A', 0}));

// Repeat runs its body until the body's value is 0, so A counts from 5 to 0. The last part of a
// for may hold a statement mark or a bracketed comma; either way 0 to 9 sum to 45. A loop's own
// value is 0, and the unfinished statement in "B=1;A=" does not fail the run.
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
  // The first statement puts 2*2 into the output of vx. Reading vx afterwards still gives the
  // input 2, so the output of vy is 2, neither 4 nor its own input 7.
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
  // An operator may end a program or a part with its operand missing. The tree then has an empty
  // slot, and it is the run that fails.
  for (const char *text : {"A=", "A+", "A=-", "A=sin", "iff(A+,1,2)"})
  {
    ASSERT_TRUE(tree.Compile(text)) << text;
    EXPECT_FALSE(tree.Run(result)) << text;
  }
  // The empty place after a last ";" is different: it counts as 0, and the statement before it has
  // run.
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
  // The constant condition invites folding, but evaluating this loop during Compile would run it
  // up to the cap and change A.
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
  // The number of characters read when compiling gave up, counted past the word that did not fit:
  // in "2 3" the second number ends at 3. A character that starts no word is not passed, so "A=#"
  // stops at 2.
  int32_t position;
};

// GoogleTest finds this function by its name to print a case. The depth cases run to thousands of
// characters, so 24 are shown.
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
  // A good program goes first, so that the last check shows the failed compile dropping an
  // existing tree.
  ASSERT_TRUE(tree.Compile("A=1"));
  int32_t position = -1;
  EXPECT_FALSE(tree.Compile(GetParam().text.c_str(), &position)) << GetParam().text;
  EXPECT_EQ(position, GetParam().position) << GetParam().text;
  EXPECT_FALSE(tree.HasTree()) << "a failed compile leaves no tree";
}

// "A=0x10" reads 0, meets x where an operator is due and stops after it at 4; "A=vxx" stops the
// same way at 5. In "A=iff A" the "(" after iff is missing, and "iff(A,B)" closes one part too
// early.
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
  // Statements nest to the right, and the last "A=A+1" adds three levels below the 4093 marks:
  // 4096 in all, the deepest tree accepted. Each of the 4094 statements adds 1 to A.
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
  // A is still 0 from the last round above, whose program does not touch it, so after this run it
  // holds the number of loop steps.
  EXPECT_FALSE(tree.Compile("while(1, A=A+1)") && tree.Run(result));
  EXPECT_EQ(tree.Variable(0), float(CLexTree::MaxLoopSteps)) << "the cap counts loop steps";
  // All loops of a run count together; the next run starts from 0 again.
  ASSERT_TRUE(tree.Compile("I=0; while(I<6000000, I=I+1); J=0; while(J<6000000, J=J+1)"));
  // Two loops of 6 million steps exceed the cap together, while one alone stays within it, so the
  // cap lies between 6 and 12 million. A float still counts exactly by 1 in that range.
  EXPECT_FALSE(tree.Run(result));
  ASSERT_TRUE(tree.Compile("I=0; while(I<6000000, I=I+1)"));
  EXPECT_TRUE(tree.Run(result));
  EXPECT_FALSE(tree.StoppedAtLoopCap());
}
// The plain road of the language, for comparison: every node inserted by a walk down from
// the root, nested expressions parsed by recursion, every node evaluated by recursion.
class PlainCalc
{
public:
  float variables[26] = {};
  // Slot 0 is the input that reads give, slot 1 the output that assignments write.
  float special[CLexTree::SpecialCount][2] = {};
  // To be set before a program with loops runs: at 0 the first loop step already stops it.
  int64_t loopCap = 0;
  bool stopped = false;

  bool Compile(const char *text, int32_t &position)
  {
    CalcLexer lexer(text);
    _lex = &lexer;
    _nodes.clear();
    // ParseUntil expects the current word to be loaded, so the first one is read here. The lexer
    // is local, so _lex is good for the length of this call. The position is taken on failure too.
    lexer.Next();
    _root = ParseUntil(TokEnd);
    position = lexer.Position();
    return _root != nullptr;
  }
  bool Run(float &result)
  {
    _steps = 0, stopped = false;
    float value;
    if (!_root || !Eval(_root, value) || stopped) return false;
    result = value;
    return true;
  }

private:
  enum Kind
  {
    Num,
    Var,
    SpecialVar,
    Un,
    Bin,
    Set,
    Seq,
    Iff,
    While,
    Repeat,
    For
  };
  struct Node
  {
    Kind kind;
    // The number of operand places in child. A null child below this count is an empty slot:
    // parsing can leave one, and Eval fails on it.
    int32_t slots;
    int32_t priority;
    // The operator's token, or for variables the index into their array.
    int32_t token = 0;
    float value = 0;
    Node *child[3] = {};
  };

  Node *New(Kind kind, int32_t slots, int32_t priority, int32_t token = 0)
  {
    _nodes.push_back(std::make_unique<Node>(Node{kind, slots, priority, token}));
    return _nodes.back().get();
  }
  // The priorities are the parser's own (the cases above check them); the roads differ.
  static int32_t BinaryPriority(int32_t t)
  {
    return t == TokAssign ? CalcPriority::Assign : t == TokStatement ? CalcPriority::Statement : CalcPriority::OfBinary(t);
  }
  // Walks down the right edge of the tree from the root. A node that binds tighter than n becomes
  // n's first operand and n takes its place; otherwise n fills the first empty slot, or the walk
  // goes on at the last child.
  static bool Insert(Node *&root, Node *n)
  {
    Node **at = &root;
    while (*at)
    {
      Node *q = *at;
      // Strictly greater, so equal priorities walk on down: in 10-4-3 the second "-" passes the
      // first and takes 4 as its left side, which gives 10-(4-3).
      if (q->priority > n->priority)
      {
        if (n->slots == 0 || n->child[0]) return false;
        n->child[0] = q, *at = n;
        return true;
      }
      if (q->slots == 0) return false;
      for (int32_t k = 0; k < q->slots; ++k)
        if (!q->child[k]) return q->child[k] = n, true;
      at = &q->child[q->slots - 1];
    }
    *at = n;
    return true;
  }
  // Reads one expression up to end, which stays the current word for the caller to step over.
  // Returns null on a misfit and for an empty expression, so "()" and "iff(A,,B)" fail.
  Node *ParseUntil(int32_t end)
  {
    if (_lex->Token() == end) return nullptr;
    Node *root = nullptr;
    bool operand = true;
    for (;;)
    {
      int32_t t = _lex->Token();
      Node *n = nullptr;
      bool unary = false;
      if (!operand)
      {
        // Relies on the binary operators, with "=", ";" and ",", standing together in the token
        // order from TokPlus to TokComma.
        if (t < TokPlus || t > TokComma) return nullptr;
        n = New(t == TokAssign ? Set : t == TokStatement ? Seq : Bin, 2, BinaryPriority(t), t);
      }
      else if (t == TokOpen)
      {
        _lex->Next();
        if (!(n = ParseUntil(TokClose))) return nullptr;
        // The highest priority keeps the bracket whole: in (B+C)*2 the "*" takes the finished sum
        // as its left side and not C alone.
        n->priority = 10000;
      }
      else if (t == TokPlus || t == TokMinus || (t >= TokSin && t <= TokAtan))
        n = New(Un, 1, 9000, t), unary = true;
      else if (t == TokNumber)
        n = New(Num, 0, 10000), n->value = _lex->Number();
      else if (t == TokVariable)
        n = New(Var, 0, 10000, _lex->Letter() - 'A');
      else if (t >= TokVx && t <= TokWeight)
        n = New(SpecialVar, 0, 10000, t - TokVx);
      else if (t >= TokIff && t <= TokFor)
      {
        if (_lex->Next() != TokOpen) return nullptr;
        int32_t count = t == TokRepeat ? 1 : t == TokWhile ? 2 : 3;
        n = New(t == TokIff ? Iff : t == TokWhile ? While : t == TokRepeat ? Repeat : For, count, 9000);
        for (int32_t k = 0; k < count; ++k)
        {
          // Steps over the "(" or "," before the part. A part other than the last ends at a comma,
          // so a comma operator inside it needs brackets.
          _lex->Next();
          if (!(n->child[k] = ParseUntil(k + 1 < count ? TokComma : TokClose))) return nullptr;
        }
      }
      else
        return nullptr;
      if (!Insert(root, n)) return nullptr;
      // The parser's own choice: an assignment without a slot on its left fails at its "=".
      if (n->kind == Set && n->child[0]->kind != Var && n->child[0]->kind != SpecialVar) return nullptr;
      _lex->Next();
      // After a unary operator an operand is still due, which lets "- -B" through.
      if (!unary) operand = !operand;
      // The end is accepted even while an operand is due, which is how "A=" compiles with an empty
      // slot.
      if (_lex->Token() == end) return root;
    }
  }
  // The step over the cap is refused before its body runs: with a cap of 200, step 201 sets
  // stopped.
  bool Step()
  {
    if (++_steps <= loopCap) return true;
    return stopped = true, false;
  }
  // False means an empty slot or the loop cap, and out then has no meaning.
  bool Eval(Node *n, float &out)
  {
    if (!n) return false;
    float l, r;
    switch (n->kind)
    {
    case Num: out = n->value; return true;
    case Var: out = variables[n->token]; return true;
    case SpecialVar: out = special[n->token][0]; return true;
    case Un:
    {
      if (!Eval(n->child[0], l)) return false;
      // The functions work in double and round to float at the end, while minus and sqr stay in
      // float. Results are compared bit for bit, so this choice matters.
      double d = l;
      switch (n->token)
      {
      case TokMinus: out = -l; break;
      case TokSin: out = float(std::sin(d)); break;
      case TokCos: out = float(std::cos(d)); break;
      case TokTan: out = float(std::sin(d) / std::cos(d)); break;
      case TokExp: out = float(std::exp(d)); break;
      case TokLn: out = float(std::log(d)); break;
      case TokSqr: out = l * l; break;
      case TokSqrt: out = float(std::sqrt(d)); break;
      case TokAtan: out = float(std::atan(d)); break;
      default: out = l;
      }
      return true;
    }
    case Bin:
    {
      if (!Eval(n->child[0], l) || !Eval(n->child[1], r)) return false;
      bool lt = l != 0, rt = r != 0;
      switch (n->token)
      {
      case TokPlus: out = l + r; break;
      case TokMinus: out = l - r; break;
      case TokTimes: out = l * r; break;
      case TokDivide: out = l / r; break;
      case TokEqual: out = l == r; break;
      case TokGreater: out = l > r; break;
      case TokLess: out = l < r; break;
      case TokGreaterEqual: out = l >= r; break;
      case TokLessEqual: out = l <= r; break;
      case TokNotEqual: out = l != r; break;
      case TokAnd: out = lt && rt; break;
      case TokOr: out = lt || rt; break;
      case TokXor: out = lt != rt; break;
      case TokAngle: out = float(std::atan2(double(l), double(r))); break;
      default: out = r;
      }
      return true;
    }
    case Set:
    {
      // The right side comes first; if it fails, the variable keeps its old value. A special
      // variable is written to slot 1, so later reads still see the input.
      if (!Eval(n->child[1], out)) return false;
      Node *left = n->child[0];
      (left->kind == Var ? variables[left->token] : special[left->token][1]) = out;
      return true;
    }
    case Seq:
      // A first statement that fails for a missing operand does not end the chain, but the loop
      // cap does. A last statement that fails that way counts as 0.
      Eval(n->child[0], l);
      if (stopped) return false;
      if (!Eval(n->child[1], out)) out = 0;
      return !stopped;
    case Iff:
      if (!Eval(n->child[0], l)) return false;
      return Eval(n->child[l != 0 ? 1 : 2], out);
    case While:
      for (;;)
      {
        if (!Eval(n->child[0], l)) return false;
        if (l == 0) break;
        // A step is counted once the condition holds, so a loop that is false from the start costs
        // none.
        if (!Step() || !Eval(n->child[1], r)) return false;
      }
      return out = 0, true;
    case Repeat:
      // The body runs before its value is tested, so at least one step is spent. NaN differs from
      // 0 and keeps the loop going.
      do
        if (!Step() || !Eval(n->child[0], r)) return false;
      while (r != 0);
      return out = 0, true;
    case For:
      if (!Eval(n->child[0], r)) return false;
      for (;;)
      {
        if (!Eval(n->child[1], l)) return false;
        if (l == 0) break;
        if (!Step() || !Eval(n->child[2], r)) return false;
      }
      return out = 0, true;
    }
    return false;
  }

  CalcLexer *_lex = nullptr;
  std::vector<std::unique_ptr<Node>> _nodes;
  Node *_root = nullptr;
  int64_t _steps = 0;
};

// A random program of the language's words, mostly well formed, sometimes with a word
// dropped, added or cut off.
class ProgramMaker
{
public:
  explicit ProgramMaker(uint32_t seed) : _random(seed) {}

  std::string Make()
  {
    _words.clear();
    int statements = Pick(3) + 1;
    for (int k = 0; k < statements; ++k)
    {
      if (k) _words.push_back(";");
      Expression(0);
    }
    if (Pick(6) == 0) _words.push_back(";");
    // Three cases in eight spoil the program. Each statement has given at least one word, so the
    // list is not empty here and Pick gets no 0 to divide by.
    switch (Pick(8))
    {
    case 0: _words.erase(_words.begin() + Pick(int(_words.size()))); break;
    case 1: _words.insert(_words.begin() + Pick(int(_words.size()) + 1), Any()); break;
    case 2: _words.resize(size_t(Pick(int(_words.size())) + 1)); break;
    default: break;
    }
    std::string text;
    // The spaces keep neighbouring words apart; without them "1" and "2" would read as 12.
    for (const char *word : _words) text += std::string(word) + " ";
    return text;
  }

private:
  int Pick(int n) { return int(_random() % uint32_t(n)); }
  const char *From(const std::vector<const char *> &words) { return words[size_t(Pick(int(words.size())))]; }
  const char *Operand() { return From({"A", "B", "C", "x", "vx", "vy", "weight", "tu", "0", "1", "2", ".5", "3e1"}); }
  const char *Unary() { return From({"-", "+", "sin", "cos", "tan", "exp", "ln", "sqr", "sqrt", "atan"}); }
  const char *Binary()
  {
    return From({"+", "-", "*", "/", "<)", "rad", "==", ">", "<", ">=", "<=", "!=", "and", "&&", "or", "||", "xor",
                 "=", "=", "=", ","});
  }
  const char *Any()
  {
    switch (Pick(4))
    {
    case 0: return Operand();
    case 1: return Unary();
    case 2: return Binary();
    default: return From({"(", ")", ";", ",", "iff", "while"});
    }
  }
  void Expression(int depth)
  {
    // From depth 4 on an operand is the one choice, which ends the recursion. Above that, 4 in 10
    // are operands, 3 binary, and 1 each unary, bracket and construct.
    int choice = depth > 3 ? 0 : Pick(10);
    if (choice <= 3)
      _words.push_back(Operand());
    else if (choice == 4)
      _words.push_back(Unary()), Expression(depth + 1);
    else if (choice <= 7)
      Expression(depth + 1), _words.push_back(Binary()), Expression(depth + 1);
    else if (choice == 8)
      _words.push_back("("), Expression(depth + 1), _words.push_back(")");
    else
    {
      static const char *const names[] = {"iff", "while", "repeat", "for"};
      int kind = Pick(4), parts = kind == 2 ? 1 : kind == 1 ? 2 : 3;
      _words.push_back(names[kind]);
      _words.push_back("(");
      for (int k = 0; k < parts; ++k)
      {
        if (k) _words.push_back(",");
        Expression(depth + 1);
      }
      _words.push_back(")");
    }
  }

  std::mt19937 _random;
  std::vector<const char *> _words;
};

// Two NaNs count as equal whatever their bits; other values must match bit for bit, so 0 and -0
// differ.
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CalcTreeTest, CompilesAndRunsRandomProgramsAsThePlainWalkFromTheRootDoes)
{
  ProgramMaker maker(110);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> values(-3, 3);
  int compiled = 0, failed = 0;
  CLexTree tree;
  // Both sides get the same low cap, so endless loops end soon and have to stop at the same step.
  tree.SetLoopCap(200);
  for (int round = 0; round < 8000; ++round)
  {
    std::string text = maker.Make();
    PlainCalc plain;
    plain.loopCap = 200;
    // About a quarter of the values are 0, so conditions go both ways. They are set again each
    // round because the tree is reused and earlier programs changed its variables.
    for (int32_t v = 0; v < 26; ++v) tree.Variable(v) = plain.variables[v] = random() % 4 ? values(random) : 0;
    for (int32_t s = 0; s < CLexTree::SpecialCount; ++s)
    {
      tree.SetSpecial(s, values(random));
      // The output starts as a copy of the input, since a special variable that the program does
      // not assign is expected to come out as it went in.
      plain.special[s][0] = plain.special[s][1] = tree.SpecialInput(s);
    }
    // The start values differ, so a position left unset by both sides would fail the comparison.
    int32_t treeAt = -1, plainAt = -2;
    bool built = tree.Compile(text.c_str(), &treeAt);
    ASSERT_EQ(built, plain.Compile(text.c_str(), plainAt)) << text;
    if (!built)
    {
      ASSERT_EQ(treeAt, plainAt) << text;
      ++failed;
      continue;
    }
    ++compiled;
    float treeResult = 0, plainResult = 0;
    bool ran = tree.Run(treeResult);
    ASSERT_EQ(ran, plain.Run(plainResult)) << text;
    if (ran)
    {
      ASSERT_TRUE(SameFloat(treeResult, plainResult)) << text << ": " << treeResult << " " << plainResult;
    }
    // Variables are compared after a failed run too: whatever was assigned before the stop must
    // match.
    for (int32_t v = 0; v < 26; ++v)
      ASSERT_TRUE(SameFloat(tree.Variable(v), plain.variables[v])) << text << ": variable " << char('A' + v);
    for (int32_t s = 0; s < CLexTree::SpecialCount; ++s)
      ASSERT_TRUE(SameFloat(tree.SpecialOutput(s), plain.special[s][1])) << text << ": special " << s;
  }
  // Both roads are taken often.
  EXPECT_GT(compiled, 3000);
  EXPECT_GT(failed, 2000);
}
} // namespace
