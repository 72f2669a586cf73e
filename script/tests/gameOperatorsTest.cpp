/*
 * Registers tables of nular, unary and binary operators in a state and checks how they are
 * grouped, looked up and dispatched. Names are folded to a lower-case key, each key leads to a
 * group of overloads, and a call picks an overload by the types of its operands. The stub handlers
 * share a call counter and the name of the last stub run, so a test can tell which overload was
 * chosen or that none ran. The fixture resets both before its tests. Tests register first and look
 * up afterwards, because growing a table can move the records found earlier.
 */
#include "script/Evaluator/gameState.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Plain globals without a lock, so the test that runs several threads evaluates engine operators
// and leaves these stubs alone.
int GCalls = 0;
std::string GLastCall;

// The comma operator works from left to right: the call is counted and named before the last
// operand becomes the returned value.
GameValue Pi1(GameState *) { return ++GCalls, GLastCall = "pi1", GameValue(3.14f); }
GameValue Pi2(GameState *) { return ++GCalls, GLastCall = "pi2", GameValue(3.0f); }
// The unary stubs return 1 and 2, so a result shows which one ran even without the recorded name.
GameValue UnaryA(GameState *, const GameValue &) { return ++GCalls, GLastCall = "unaryA", GameValue(1.0f); }
GameValue UnaryB(GameState *, const GameValue &) { return ++GCalls, GLastCall = "unaryB", GameValue(2.0f); }
GameValue SelectScalar(GameState *, const GameValue &, const GameValue &)
{
  return ++GCalls, GLastCall = "selectScalar", GameValue(1.0f);
}
GameValue SelectBool(GameState *, const GameValue &, const GameValue &)
{
  return ++GCalls, GLastCall = "selectBool", GameValue(2.0f);
}
GameValue SelectAny(GameState *, const GameValue &, const GameValue &)
{
  return ++GCalls, GLastCall = "selectAny", GameValue(3.0f);
}

// An empty array is still a real operand, not a nil one, so calls that pass it do reach a handler.
GameValue MakeArray()
{
  return GameValue(GameArrayType());
}

// A new fixture object is built for each test, so registrations cannot leak from one test into the
// next; the two globals can, which is why SetUp clears them.
class Registration : public testing::Test
{
protected:
  BareState state;
  void SetUp() override { GCalls = 0, GLastCall.clear(); }
  // Returns the value just assigned, not the previous one. The flag belongs to the current
  // context, so a context pushed later is not covered by this call.
  bool Checking(bool on) { return state.GetContext()->_checking = on; }
};
} // namespace

TEST_F(Registration, NamesDifferingInCaseJoinOneGroupUnderTheFirstName)
{
  // The operand types differ, scalar for the first spelling and bool for the second, so the
  // operand alone decides between the overloads.
  const UnaryOperatorEntry table[] = {{GameScalar, "Foo", UnaryA, GameScalar}, {GameScalar, "FOO", UnaryB, GameBool}};
  state.AddUnaryOperators(2, table);
  const GameFunctions *group = state.FindFunctions("foo");
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->_name, "Foo");
  EXPECT_STREQ(group->_key, "foo");
  ASSERT_EQ(group->_overloads.Size(), 2);
  EXPECT_STREQ(group->_overloads[1]._name, "FOO");
  // Compares buffers, not text: equal strings in separate allocations would fail here.
  EXPECT_EQ(group->_overloads[1]._key.GetRef(), group->_key.GetRef()) << "overloads share the group's key";
  EXPECT_EQ(state.FindFunctions("Foo"), nullptr) << "lookups take lower-case keys";
  // A bool fits only the record spelled "FOO", so the 2 from UnaryB proves that the group named
  // "Foo" reaches it.
  EXPECT_EQ(state.CallUnary(*group, GameValue(true)).GetScalar(), 2.0f);
  EXPECT_EQ(GLastCall, "unaryB");
}

TEST_F(Registration, ABinaryNameKeepsItsFirstPriority)
{
  // The two tables are registered by separate calls and differ in case as well as priority, 4 then
  // 9, so joining must work across calls and not just within one table.
  const BinaryOperatorEntry first[] = {{GameScalar, "Select", 4, SelectScalar, GameArray, GameScalar}};
  const BinaryOperatorEntry second[] = {{GameScalar, "select", 9, SelectBool, GameArray, GameBool}};
  state.AddBinaryOperators(1, first);
  state.AddBinaryOperators(1, second);
  const GameOperators *group = state.FindOperators("select");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->_priority, 4);
  EXPECT_STREQ(group->_name, "Select");
  EXPECT_EQ(group->_overloads.Size(), 2);
  EXPECT_EQ(group->_overloads[1]._priority, 9) << "the record keeps its own, the group ignores it";
}

// A nular takes no operands, so nothing could choose between two of the same name. The later one
// is dropped instead of becoming an overload.
TEST_F(Registration, TheFirstNularOfANameWins)
{
  const NularOperatorEntry first[] = {{GameScalar, "pi", Pi1}};
  // "PI" is a duplicate and "other" is new: dropping the first record must not stop the rest of
  // the table from being registered. Pi2 returns 3.0, so a wrong winner would show in the value.
  const NularOperatorEntry later[] = {{GameScalar, "PI", Pi2}, {GameBool, "other", Pi2}};
  state.AddNularOperators(1, first);
  state.AddNularOperators(2, later);
  const NularOperatorEntry *pi = state.FindNular("pi");
  ASSERT_NE(pi, nullptr);
  EXPECT_STREQ(pi->_name, "pi");
  EXPECT_FLOAT_EQ(state.CallNular(*pi).GetScalar(), 3.14f);
  EXPECT_NE(state.FindNular("other"), nullptr);
}

TEST_F(Registration, LookupsSeeTablesRegisteredAfterThemAndNothingAfterClearing)
{
  const BinaryOperatorEntry first[] = {{GameScalar, "select", 4, SelectScalar, GameArray, GameScalar}};
  state.AddBinaryOperators(1, first);
  ASSERT_NE(state.FindOperators("select"), nullptr);
  // Asks for a name before it exists. The same lookup has to succeed after the second table is
  // added, so a miss must not be remembered.
  EXPECT_EQ(state.FindOperators("op7"), nullptr);
  // Enough names to grow the table, so that the records found before move.
  std::vector<std::string> names;
  // All the names are built before any c_str() is taken. Growing this vector moves its strings,
  // and a short string may keep its characters inside the object, which would leave earlier
  // pointers dangling.
  for (int i = 0; i < 300; ++i) names.push_back("op" + std::to_string(i));
  std::vector<BinaryOperatorEntry> more;
  for (const std::string &name : names) more.push_back({GameScalar, name.c_str(), 4, SelectBool, GameArray, GameBool});
  state.AddBinaryOperators(int32_t(more.size()), more.data());
  // Looked up again instead of reusing an earlier pointer, since the growth may have moved the
  // group.
  const GameOperators *select = state.FindOperators("select");
  ASSERT_NE(select, nullptr);
  EXPECT_STREQ(select->_name, "select");
  for (const std::string &name : names) ASSERT_NE(state.FindOperators(name.c_str()), nullptr) << name;
  state.ClearRegistrations();
  EXPECT_EQ(state.FindOperators("select"), nullptr) << "a cleared table answers nothing";
  EXPECT_EQ(state.FindOperators("op7"), nullptr);
}

TEST_F(Registration, TheOrderOfOverloadsDecidesBetweenOverlappingSets)
{
  const BinaryOperatorEntry table[] = {{GameScalar, "select", 4, SelectScalar, GameArray, GameScalar},
                                       {GameScalar, "select", 4, SelectBool, GameArray, GameBool}};
  state.AddBinaryOperators(2, table);
  // Holding this reference is fine while nothing more is registered in the state; another table
  // could move the group it refers to.
  const GameOperators &select = *state.FindOperators("select");
  state.CallBinary(select, MakeArray(), GameValue(1.0f));
  EXPECT_EQ(GLastCall, "selectScalar");
  state.CallBinary(select, MakeArray(), GameValue(true));
  EXPECT_EQ(GLastCall, "selectBool");

  // A second state is needed because order is fixed at registration: here the overload taking any
  // right operand comes before the two specific ones.
  BareState earlierAny;
  const BinaryOperatorEntry any[] = {{GameScalar, "select", 4, SelectAny, GameArray, GameAny}};
  earlierAny.AddBinaryOperators(1, any);
  earlierAny.AddBinaryOperators(2, table);
  const GameOperators &anySelect = *earlierAny.FindOperators("select");
  earlierAny.CallBinary(anySelect, MakeArray(), GameValue(1.0f));
  EXPECT_EQ(GLastCall, "selectAny");
  // A bool would fit SelectBool exactly, but the first fitting overload wins, not the closest one,
  // so SelectAny runs for both operands.
  earlierAny.CallBinary(anySelect, MakeArray(), GameValue(true));
  EXPECT_EQ(GLastCall, "selectAny");
}

TEST_F(Registration, ANilOrEmptyOperandGivesANilOfTheOverloadsResultWithoutACall)
{
  // The declared result is a string while the stub would return a scalar, so a nil of string type
  // can come only from the overload's record.
  const BinaryOperatorEntry binary[] = {{GameString, "op", 4, SelectScalar, GameArray, GameScalar}};
  const UnaryOperatorEntry unary[] = {{GameBool, "un", UnaryA, GameScalar}};
  state.AddBinaryOperators(1, binary);
  state.AddUnaryOperators(1, unary);
  GameValue nilScalar(CreateNil(GameScalar));
  // Covers a nil with a type and a default-made value, on either side of the binary operator and
  // as the unary operand. The expected types below match these results index for index.
  GameValue results[] = {state.CallBinary(*state.FindOperators("op"), MakeArray(), nilScalar),
                         state.CallBinary(*state.FindOperators("op"), GameValue(), GameValue(1.0f)),
                         state.CallUnary(*state.FindFunctions("un"), nilScalar),
                         state.CallUnary(*state.FindFunctions("un"), GameValue())};
  GameType types[] = {GameString, GameString, GameBool, GameBool};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(results[i].IsNil()) << i;
    EXPECT_EQ(results[i].GetType(), types[i]) << i;
  }
  EXPECT_EQ(GCalls, 0);
  // A nil operand is an ordinary outcome, so no error is raised, unlike an operand of the wrong
  // type.
  EXPECT_EQ(state.GetLastError(), EvalOK);
}

TEST_F(Registration, NoFittingOverloadIsATypeErrorNamingTheOperandThatDoesNotFit)
{
  // STR_EVAL_GEN is left out on purpose of the comparison: a key without a text comes back as the
  // key itself, which is what the third case expects.
  TableLocalization texts({{"STR_EVAL_TYPE", "got %s, want %s"},
                           {"STR_EVAL_TYPESCALAR", "Number"},
                           {"STR_EVAL_TYPEBOOL", "Bool"},
                           {"STR_EVAL_TYPEARRAY", "Array"},
                           {"STR_EVAL_TYPESTRING", "String"}});
  const BinaryOperatorEntry table[] = {{GameScalar, "Pick", 4, SelectScalar, GameArray, GameScalar},
                                       {GameScalar, "pick", 4, SelectBool, GameString, GameBool}};
  state.AddBinaryOperators(2, table);
  const GameOperators &pick = *state.FindOperators("pick");
  // In the first case a number fits neither left type, so the left operand is named with both left
  // types. In the second the array fits on the left but the string fits neither right type, so the
  // right one is named. In the third the array fits one overload and the bool the other, yet no
  // overload takes both, so the general error is raised.
  struct Case
  {
    GameValue left, right;
    int32_t error;
    const char *message;
  } cases[] = {
      {GameValue(1.0f), GameValue(1.0f), EvalType, "Pick: got Number, want Array,String"},
      {MakeArray(), GameValue("x"), EvalType, "Pick: got String, want Number,Bool"},
      {MakeArray(), GameValue(true), EvalGen, "STR_EVAL_GEN"},
  };
  for (const Case &c : cases)
  {
    // Clears the error left by the previous case, so each case is judged by its own call.
    state.SetError(EvalOK);
    // A failed dispatch gives a null value, whereas a nil operand gives a nil with the overload's
    // result type.
    EXPECT_TRUE(state.CallBinary(pick, c.left, c.right).IsNull());
    EXPECT_EQ(state.GetLastError(), c.error);
    EXPECT_STREQ(state.GetLastErrorText(), c.message);
  }
  const UnaryOperatorEntry unary[] = {{GameScalar, "neg", UnaryA, GameScalar}, {GameScalar, "neg", UnaryB, GameArray}};
  state.AddUnaryOperators(2, unary);
  state.SetError(EvalOK);
  EXPECT_TRUE(state.CallUnary(*state.FindFunctions("neg"), GameValue("s")).IsNull());
  EXPECT_STREQ(state.GetLastErrorText(), "neg: got String, want Number,Array");
  EXPECT_EQ(GCalls, 0);
}

TEST_F(Registration, CheckingModeCallsNothingAndGivesTheUnionOfTheFittingResults)
{
  // With two numbers the first and third overloads fit, because the third accepts an array or a
  // scalar on the left, and the result is scalar or array. Two strings fit just the second. An
  // empty left operand rules nothing out, so the right one decides; two nils of unknown type fit
  // all three.
  const BinaryOperatorEntry binary[] = {{GameScalar, "+", 6, SelectScalar, GameScalar, GameScalar},
                                        {GameString, "+", 6, SelectScalar, GameString, GameString},
                                        {GameArray, "+", 6, SelectScalar, GameArray | GameScalar, GameScalar}};
  const UnaryOperatorEntry unary[] = {{GameScalar, "-", UnaryA, GameScalar}, {GameArray, "-", UnaryA, GameString}};
  const NularOperatorEntry nular[] = {{GameBool, "yes", Pi1}};
  state.AddBinaryOperators(3, binary);
  state.AddUnaryOperators(2, unary);
  state.AddNularOperators(1, nular);
  Checking(true);
  const GameOperators &plus = *state.FindOperators("+");
  GameValue nilAny(CreateNil(GameAnyButNothing));
  struct Case
  {
    GameValue left, right;
    GameType result;
  } cases[] = {
      {GameValue(1.0f), GameValue(2.0f), GameScalar | GameArray},
      {GameValue("a"), GameValue("b"), GameString},
      {GameValue(), GameValue(1.0f), GameScalar | GameArray},
      {nilAny, nilAny, GameScalar | GameString | GameArray},
  };
  for (const Case &c : cases)
  {
    // No handler can supply a value in this mode, so the result is a nil whose type bits are the
    // results of the fitting overloads joined together.
    GameValue result = state.CallBinary(plus, c.left, c.right);
    EXPECT_TRUE(result.IsNil());
    EXPECT_EQ(result.GetType(), c.result);
  }
  EXPECT_EQ(state.CallUnary(*state.FindFunctions("-"), nilAny).GetType(), GameScalar | GameArray);
  EXPECT_EQ(state.CallNular(*state.FindNular("yes")).GetType(), GameBool);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // A bool on the left fits no overload, so checking still reports a type error without running
  // anything.
  EXPECT_TRUE(state.CallBinary(plus, GameValue(true), GameValue(1.0f)).IsNull());
  EXPECT_EQ(state.GetLastError(), EvalType);
  EXPECT_EQ(GCalls, 0);
}

TEST_F(Registration, KeysAreLowerCaseCopiesSharedWhenTheNameIsLowerCaseAlready)
{
  RString lower("select"), mixed("forEach");
  // The name needs no folding, so the key shares its buffer instead of allocating a second copy.
  EXPECT_EQ(MakeOperatorKey(lower).GetRef(), lower.GetRef());
  EXPECT_STREQ(MakeOperatorKey(mixed), "foreach");
  // The hex escape ends at Z, which is no hex digit. The byte above the ASCII range stays as it is
  // while the Z is lowered.
  EXPECT_STREQ(MakeOperatorKey(RString("\xC4Z")), "\xC4z") << "only ASCII capitals change";
  const BinaryOperatorEntry record(GameScalar, "Mod", 7, SelectScalar, GameScalar, GameScalar);
  BinaryOperatorEntry copy = record;
  EXPECT_EQ(copy._operator.GetRef(), record._operator.GetRef()) << "copies share the descriptor";
  EXPECT_EQ(copy._operator->GetLeftType(), GameScalar);
  EXPECT_EQ(copy._operator->GetResultType(), GameScalar);
}

// A module's table is process-wide while states run on several threads: a state that
// counted on the table's descriptors would race another thread's state on their counts
// and could free one the table still holds.
TEST_F(Registration, AStateLeavesTheCountsOfATablesDescriptorsAlone)
{
  // Static tables outlive the state registered from them, as a module's table would, and let the
  // counting lambda read them without a capture.
  static const NularOperatorEntry nular[] = {{GameScalar, "pi1", Pi1}};
  static const UnaryOperatorEntry unary[] = {{GameScalar, "unaryA", UnaryA, GameScalar}};
  static const BinaryOperatorEntry binary[] = {{GameScalar, "pick", 7, SelectScalar, GameScalar, GameScalar}};
  auto counts = [] {
    return std::vector<int32_t>{nular[0]._operator->GetRefCount(), unary[0]._operator->GetRefCount(),
                                binary[0]._operator->GetRefCount()};
  };
  const std::vector<int32_t> before = counts();
  {
    // The inner block destroys this state before the last comparison, so the counts are checked
    // both while it holds its registrations and after it has let them go.
    BareState other;
    other.AddNularOperators(1, nular);
    other.AddUnaryOperators(1, unary);
    other.AddBinaryOperators(1, binary);
    EXPECT_EQ(counts(), before) << "the state holds copies of its own";
    EXPECT_EQ(other.CallBinary(*other.FindOperators("pick"), GameValue(1.0f), GameValue(2.0f)).GetScalar(), 1.0f);
    EXPECT_EQ(GLastCall, "selectScalar");
  }
  EXPECT_EQ(counts(), before);
}

TEST(Registrations, StatesMadeOnSeveralThreadsAtOnceShareNoCount)
{
  // Each thread writes its own element of a vector that is not resized while they run, so the
  // results need no lock.
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&results, t] {
      for (int32_t round = 0; round < 25; ++round)
      {
        GameState state;
        // 3 mod 2 is 1 and floor 2.5 is 2, so the text must be "3". Each round overwrites the
        // last, and the final round's text is the one compared.
        GameValue value = state.EvaluateMultiple("(3 mod 2) + floor 2.5");
        results[t] = value.GetText().Data();
      }
    });
  // Joining first makes the results readable and keeps them alive for as long as a thread refers
  // to them.
  for (std::thread &thread : threads) thread.join();
  for (const std::string &result : results) EXPECT_EQ(result, "3");
}

TEST_F(Registration, CollectingNamesVisitsEveryGroupOnceWithItsFirstName)
{
  const UnaryOperatorEntry unary[] = {{GameScalar, "Sin", UnaryA, GameScalar}, {GameScalar, "SIN", UnaryA, GameBool},
                                      {GameScalar, "cos", UnaryA, GameScalar}, {GameScalar, "abs", UnaryA, GameScalar}};
  state.AddUnaryOperators(4, unary);
  AutoArray<RString> names;
  // The filter keeps the names for which it returns true, so "abs" is left out, and "Sin" stands
  // for both spellings of its group.
  state.CollectUnaryNames([](const RString &name, void *) { return name.Data()[0] != 'a'; }, nullptr, names);
  std::vector<std::string> found;
  for (const RString &name : names) found.push_back(name.Data());
  // Sorted so that the test does not depend on the order in which groups are visited. Capitals
  // sort first, which puts "Sin" before "cos".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Sin", "cos"}));
  const NularOperatorEntry nular[] = {{GameBool, "True", Pi1}};
  state.AddNularOperators(1, nular);
  AutoArray<RString> nulars;
  state.CollectNularNames([](const RString &, void *) { return true; }, nullptr, nulars);
  ASSERT_EQ(nulars.Size(), 1);
  EXPECT_STREQ(nulars[0], "True");
  state.ClearRegistrations();
  EXPECT_EQ(state.FindFunctions("sin"), nullptr);
  // Clearing drops the registered types together with the operators.
  EXPECT_EQ(state.GetTypeCount(), 0);
}
