/*
 * Exercises a script state through its public calls: variables, scopes, contexts, type creation
 * and naming, and the entry points for evaluation. A name starting with an underscore goes through
 * the chain of scopes that begins at the current context, while other names assigned through the
 * state are globals. Contexts form a stack, so each push is paired with a pop before its scope is
 * destroyed. Scopes may remember what a lookup found further out, and several tests change the
 * chain after a lookup to prove that nothing stale is returned. An edit stamp tells a holder of
 * such a result when it must look again.
 */
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Records the assignments the state reports.
class AssignmentLog : public IScriptDebugger
{
public:
  std::vector<std::string> assignments;
  int breaks = 0;
  bool OnStatement(GameState *) override { return true; }
  bool OnMessage(GameState *, const char *) override { return true; }
  bool OnBreak(GameState *) override { return ++breaks, true; }
  bool OnError(GameState *, const char *) override { return true; }
  bool OnAssignment(GameState *, const char *name, const GameValue &value, bool created) override
  {
    // Builds entries such as "Count=1 new", with the name as reported and the suffix just for an
    // assignment that created the variable.
    assignments.push_back(std::string(name) + "=" + value.GetText().Data() + (created ? " new" : ""));
    return true;
  }
};

// The state is a member and so outlives the locals of a test body. Scopes and debuggers made there
// have to be detached before the body ends.
class State : public testing::Test
{
protected:
  GameState state;
};
} // namespace

TEST_F(State, ANewStateHasTheEngineTypesThisAsReadOnlyFalseAndOneContext)
{
  const char *names[] = {"SCALAR", "BOOL", "ARRAY", "STRING", "NOTHING", "IF", "WHILE", "FOR", "SWITCH", "EXCEPTION"};
  ASSERT_EQ(state.GetTypeCount(), 10);
  // Compared by index, so the order of registration is checked along with the names.
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(state.GetTypeEntry(i)._type._name, names[i]);
  // Spelled in capitals to show that a lookup through the state ignores case.
  GameValue self = state.VarGet("THIS");
  EXPECT_EQ(self.GetType(), GameBool);
  EXPECT_FALSE(self.GetBool());
  EXPECT_TRUE(state.IsReadOnly("this"));
  EXPECT_FALSE(state.IsWritable("This"));
  EXPECT_EQ(state.GetContextIndex(), 0);
  // The outermost context has no scope, which is why a local name is an error there.
  EXPECT_EQ(state.GetLocalSpace(), nullptr);
  EXPECT_STREQ(state.GetCurrentText(), "");
  // The read-only argument is left out, and the default clears the flag that "this" had.
  state.VarSet("this", GameValue(1.0f));
  EXPECT_EQ(state.VarGet("this").GetScalar(), 1.0f) << "the host may always assign";
  EXPECT_FALSE(state.IsReadOnly("this")) << "an assignment sets the flag it is given";
}

TEST_F(State, GlobalsLocalsAndTheirErrors)
{
  // Reading an unknown global is no error: it gives a nil that may be any type but nothing.
  GameValue unknown = state.VarGet("nothingHere");
  EXPECT_TRUE(unknown.IsNil());
  EXPECT_EQ(unknown.GetType(), GameAnyButNothing);
  EXPECT_EQ(state.GetLastError(), EvalOK);

  // The lambdas capture nothing, so they convert to plain function pointers and get the state as
  // an argument. A local name without an underscore gives EvalBadVar even though the scope is
  // missing as well, so the name is judged first. The global is set last and read after the loop.
  struct Case
  {
    const char *what;
    void (*run)(GameState &);
    int32_t error;
  } cases[] = {
      {"get a local without scope", [](GameState &s) { EXPECT_TRUE(s.VarGet("_x").IsNil()); }, EvalNamespace},
      {"set a local without scope", [](GameState &s) { s.VarSet("_x", GameValue(1.0f)); }, EvalNamespace},
      {"declare without scope", [](GameState &s) { s.VarDeclare("x"); }, EvalNamespace},
      {"local without scope", [](GameState &s) { s.VarLocal("_x", GameValue(1.0f)); }, EvalNamespace},
      {"local without underscore", [](GameState &s) { s.VarLocal("x", GameValue(1.0f)); }, EvalBadVar},
      {"delete a local without scope", [](GameState &s) { s.VarDelete("_x"); }, EvalNamespace},
      {"set a global", [](GameState &s) { s.VarSet("Speed", GameValue(2.0f)); }, EvalOK},
  };
  for (const Case &c : cases)
  {
    // Each case starts without an error, so one that forgets to report cannot pass on its
    // predecessor's.
    state.SetError(EvalOK);
    c.run(state);
    EXPECT_EQ(state.GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(state.VarGet("speed").GetScalar(), 2.0f);
  EXPECT_EQ(state.FindHere("speed")->_name, RString("speed")) << "names are stored lower-cased";
  state.VarDelete("speed");
  EXPECT_TRUE(state.VarGet("speed").IsNil());
}

TEST_F(State, TheScopeChain)
{
  GameVarSpace outer;
  GameVarSpace inner(&outer);
  EXPECT_STREQ(outer.GetDebugName(), "");
  EXPECT_STREQ(inner.GetDebugName(), "Frame");
  EXPECT_EQ(inner.GetSourceLine(), 0);
  EXPECT_NE(inner.GetId(), outer.GetId());
  state.BeginContext(&outer);
  state.VarSet("_a", GameValue(1.0f));
  state.VarSet("_shadow", GameValue(1.0f));
  // Has no underscore, so it becomes a global even while a scope is open, and the scopes below
  // must not find it.
  state.VarSet("g", GameValue(5.0f));
  state.EndContext();

  state.BeginContext(&inner);
  state.VarSet("_a", GameValue(2.0f));      // changes the outer variable
  state.VarSet("_b", GameValue(3.0f));      // new: created in the inner scope
  state.VarLocal("_shadow", GameValue(4.0f)); // shadows the outer one
  state.VarDeclare("_declared");
  // A declared variable without a value prints the same text as a name that was not found, so the
  // returned bool is what tells the two apart.
  struct Case
  {
    const GameVarSpace *scope;
    const char *name;
    bool found;
    const char *text;
  } cases[] = {
      {&inner, "_a", true, "2"},           {&outer, "_a", true, "2"},
      {&inner, "_b", true, "3"},           {&outer, "_b", false, "scalar bool array string 0xe0ffffef"},
      {&inner, "_shadow", true, "4"},      {&outer, "_shadow", true, "1"},
      {&inner, "_declared", true, "scalar bool array string 0xe0ffffef"},
      {&outer, "_declared", false, "scalar bool array string 0xe0ffffef"},
      {&inner, "g", false, "scalar bool array string 0xe0ffffef"},
  };
  for (const Case &c : cases)
  {
    GameValue value;
    EXPECT_EQ(c.scope->VarGet(c.name, value), c.found) << c.name;
    EXPECT_STREQ(value.GetText(), c.text) << c.name;
  }
  EXPECT_NE(inner.FindHere("_b"), nullptr);
  // FindHere looks in one scope without its parents. Assigning "_a" changed the outer variable and
  // left none behind in the inner scope.
  EXPECT_EQ(inner.FindHere("_a"), nullptr);
  EXPECT_EQ(state.VarGet("_B").GetScalar(), 3.0f);
  EXPECT_EQ(state.VarGet("g").GetScalar(), 5.0f) << "globals are read past the local chain";
  EXPECT_TRUE(state.VarGet("_missing").IsNil());
  EXPECT_EQ(state.GetLastError(), EvalOK) << "an unknown local with a scope is nil without error";
  state.VarDelete("_b");
  EXPECT_EQ(inner.FindHere("_b"), nullptr);
  // Pops the context while the inner scope is still alive, since the state would otherwise keep
  // pointing at a destroyed local.
  state.EndContext();
}

TEST_F(State, AScopeAssignmentIgnoresTheReadOnlyFlag)
{
  GameVarSpace scope;
  EXPECT_TRUE(scope.VarSet("k", GameValue(1.0f), true));
  // False here means that the name already existed, not that the assignment was refused: the value
  // becomes 2 and the flag is replaced.
  EXPECT_FALSE(scope.VarSet("k", GameValue(2.0f), false));
  GameValue value;
  scope.VarGet("k", value);
  EXPECT_EQ(value.GetScalar(), 2.0f);
  EXPECT_FALSE(scope.FindHere("k")->_readOnly);
}

TEST_F(State, ReadOnlyInCheckingModeMeansThisAndPlayer)
{
  state.VarSet("fixed", GameValue(1.0f), true);
  EXPECT_TRUE(state.IsReadOnly("fixed"));
  // No such variable exists and checking is off, so there is no flag to find. The same name counts
  // as read-only once checking is on.
  EXPECT_FALSE(state.IsReadOnly("player"));
  state.GetContext()->_checking = true;
  EXPECT_TRUE(state.IsReadOnly("Player"));
  EXPECT_TRUE(state.IsReadOnly("this"));
  // While checking, the name decides and the stored flag is ignored, so a variable set as
  // read-only no longer counts as such.
  EXPECT_FALSE(state.IsReadOnly("fixed"));
  state.GetContext()->_checking = false;
}

TEST_F(State, VariableNames)
{
  // A digit may not come first, a lone underscore is enough, and null, empty text and bytes beyond
  // ASCII are refused.
  struct Case
  {
    const char *text;
    bool valid;
  } cases[] = {{"a", true}, {"_a1", true}, {"A_b_9", true}, {"_", true}, {"", false},
               {"1a", false}, {"a-b", false}, {"a b", false}, {nullptr, false}, {"\xE4", false}};
  for (const Case &c : cases) EXPECT_EQ(GameState::IsVariableName(c.text), c.valid) << (c.text ? c.text : "null");
}

TEST_F(State, TheDebuggerHearsEveryAssignmentThroughTheState)
{
  AssignmentLog log;
  EXPECT_EQ(state.SetDebugger(&log), nullptr);
  GameVarSpace scope;
  state.BeginContext(&scope);
  state.VarSet("Count", GameValue(1.0f));
  state.VarSet("count", GameValue(2.0f));
  state.VarSet("_x", GameValue(true));
  state.Break();
  state.EndContext();
  // The name is reported as the caller wrote it, but "Count" and "count" are one variable, so just
  // the first is new. The local "_x" is reported as well as the globals.
  EXPECT_EQ(log.assignments, (std::vector<std::string>{"Count=1 new", "count=2", "_x=true new"}));
  EXPECT_EQ(log.breaks, 1);
  // Detaches the log before it goes out of scope, as the state lives longer. The call returns the
  // debugger that was set until now.
  EXPECT_EQ(state.SetDebugger(nullptr), &log);
}

TEST_F(State, ImportVariablesCopiesEveryVariableWithItsFlag)
{
  GameVarSpace source;
  // Odd numbers are read-only, so a flag that is lost or applied to everything shows up in the
  // check below.
  for (int i = 0; i < 100; ++i) source.VarSet(Format("v%d", i), GameValue(float(i)), i % 2 == 1);
  state.ImportVariables(source.GetVariables());
  for (int i = 0; i < 100; ++i)
  {
    EXPECT_EQ(state.VarGet(Format("v%d", i)).GetScalar(), float(i));
    EXPECT_EQ(state.IsReadOnly(Format("v%d", i)), i % 2 == 1);
  }
  // The source is the state's own map, so the import assigns to the map it is reading. The count
  // must stay at the 100 imported variables and "this".
  state.ImportVariables(state.GetVariables());
  EXPECT_EQ(state.GetVariables().NItems(), 101);
}

// A change to a chain of scopes (outer, the one under it, ...) and what a lookup of "_x"
// from below must find after it: its number, or -1 for nothing.
struct ChainChange
{
  const char *change;
  // A plain function pointer cannot capture, so the name and its hash are handed in with the
  // scopes.
  void (*apply)(GameVarSpace &outer, GameVarSpace &under, const RString &x, uint32_t hash);
  // The values used are all positive, which leaves -1 free to mean that nothing is found.
  float expected;
};

TEST_F(State, ALookupFromADeepScopeSeesWhatChangedFurtherOut)
{
  // Each case: a chain outer, middle, inner; inner finds outer's "_x" (and so may
  // remember it), then a change further out; inner must find what a plain walk finds.
  const RString &x = state.SharedName("_x", HashName("_x"));
  // Lookups take the name and its hash as separate arguments, so both must come from the same
  // text.
  const uint32_t hash = HashName("_x");
  const ChainChange cases[] = {
      {"the middle scope declares the name", [](GameVarSpace &, GameVarSpace &middle, const RString &x, uint32_t hash) {
         // The new variable lies nearer than the one inner has already found, so it must hide it
         // and give 2.
         middle.VarDeclareSet(x, hash, GameValue(2.0f), false);
       }, 2},
      {"the outer scope grows past its places kept in line, moving its variables",
       [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) {
         // The value is still 1, but the variable now lives elsewhere, so a remembered address
         // would point at its old place.
         for (int i = 0; i < 20; ++i) outer.VarSet(("_filler" + std::to_string(i)).c_str(), GameValue(float(i)), false);
       }, 1},
      {"the outer scope drops the variable", [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) {
         outer.VarDelete("_x");
       }, -1},
      {"the outer scope is emptied and made again", [](GameVarSpace &outer, GameVarSpace &, const RString &x, uint32_t hash) {
         // The new variable may land where the old one was, so an unchanged address proves
         // nothing; the value must be 3.
         outer.GetVariables().Empty();
         outer.VarDeclareSet(x, hash, GameValue(3.0f), false);
       }, 3},
      {"the middle scope declares it and then drops it", [](GameVarSpace &, GameVarSpace &middle, const RString &x, uint32_t hash) {
         middle.VarDeclareSet(x, hash, GameValue(4.0f), false);
         // Ends with the outer value 1 again, although two edits happened in between and the stamp
         // has to show it.
         middle.VarDelete("_x");
       }, 1},
      {"the outer scope's variables move into a map of a given size",
       [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) { outer.GetVariables().SetBucketCount(7); }, 1},
      {"the outer scope's variables move into a map made for many",
       [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) { outer.GetVariables().Reserve(1000); }, 1},
  };
  for (const ChainChange &c : cases)
  {
    GameVarSpace outer;
    outer.VarDeclareSet(x, hash, GameValue(1.0f), false);
    GameVarSpace middle(&outer);
    GameVarSpace inner(&middle);
    // This first lookup is what gives inner something to remember; without it the change below
    // would test a plain walk.
    const GameVariable *before = inner.Lookup(x, hash);
    ASSERT_NE(before, nullptr) << c.change;
    EXPECT_EQ(before->_value.GetScalar(), 1.0f) << c.change;
    // Taken after the lookup and before the change, so a difference can come only from the change.
    uint64_t edits = inner.GetEdits();
    c.apply(outer, middle, x, hash);
    // What a run keeps of its lookups holds while the stamp does.
    EXPECT_NE(inner.GetEdits(), edits) << c.change;
    const GameVariable *after = inner.Lookup(x, hash);
    if (c.expected < 0)
      EXPECT_EQ(after, nullptr) << c.change;
    else
    {
      ASSERT_NE(after, nullptr) << c.change;
      EXPECT_EQ(after->_value.GetScalar(), c.expected) << c.change;
      // Compares addresses, so both scopes have to reach the same variable and not just equal
      // values.
      EXPECT_EQ(after, middle.Lookup(x, hash)) << c.change;
      // A scope made now starts from what its parent knows, and finds the same.
      GameVarSpace later(&inner);
      // Made after the change, so anything it takes over from its parent must already be up to
      // date.
      EXPECT_EQ(later.Lookup(x, hash), after) << c.change;
    }
  }

  // The last scope made declares the name itself: what it knew of the outer one is
  // forgotten, and a scope made under it finds its own.
  GameVarSpace outer;
  outer.VarDeclareSet(x, hash, GameValue(1.0f), false);
  GameVarSpace inner(&outer);
  ASSERT_NE(inner.Lookup(x, hash), nullptr);
  // Inner had found the outer 1. Its own declaration has to replace that, or the scope made below
  // would read 1 instead of 5.
  inner.VarDeclareSet(x, hash, GameValue(5.0f), false);
  GameVarSpace innermost(&inner);
  ASSERT_NE(innermost.Lookup(x, hash), nullptr);
  EXPECT_EQ(innermost.Lookup(x, hash)->_value.GetScalar(), 5.0f);
}

TEST_F(State, WhatAScopeFoundFurtherOutItsParentKnowsForTheNextScopeUnderIt)
{
  // A chain outer, parent, block: block finds outer's "_x", and the parent learns it;
  // then a change, and a new scope under the parent must find what a plain walk finds.
  const RString &x = state.SharedName("_x", HashName("_x"));
  const uint32_t hash = HashName("_x");
  // The first case changes nothing and shows that what was learned is right in itself; the others
  // show that it is dropped when it no longer holds.
  const ChainChange cases[] = {
      {"nothing", [](GameVarSpace &, GameVarSpace &, const RString &, uint32_t) {}, 1},
      {"the parent declares the name", [](GameVarSpace &, GameVarSpace &parent, const RString &x, uint32_t hash) {
         parent.VarDeclareSet(x, hash, GameValue(2.0f), false);
       }, 2},
      {"the outer scope drops the variable", [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) {
         outer.VarDelete("_x");
       }, -1},
      {"the outer scope's variables move into a map",
       [](GameVarSpace &outer, GameVarSpace &, const RString &, uint32_t) { outer.GetVariables().SetBucketCount(7); },
       1},
  };
  for (const ChainChange &c : cases)
  {
    GameVarSpace outer;
    outer.VarDeclareSet(x, hash, GameValue(1.0f), false);
    GameVarSpace parent(&outer);
    {
      // The block ends before the change is applied, so whatever it found can survive only in the
      // scopes around it.
      GameVarSpace block(&parent);
      ASSERT_NE(block.Lookup(x, hash), nullptr) << c.change;
    }
    c.apply(outer, parent, x, hash);
    GameVarSpace next(&parent);
    const GameVariable *found = next.Lookup(x, hash);
    if (c.expected < 0)
    {
      EXPECT_EQ(found, nullptr) << c.change;
      // The parent is asked as well, since a stale entry there would mislead every scope made
      // under it later.
      EXPECT_EQ(parent.Lookup(x, hash), nullptr) << c.change;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.change;
    EXPECT_EQ(found->_value.GetScalar(), c.expected) << c.change;
    EXPECT_EQ(parent.Lookup(x, hash), found) << c.change;
  }
}

TEST_F(State, TheStampOfAScopeFollowsTheScopesItsLookupsPass)
{
  // Each case: a chain outer, loop (the scope a run keeps its lookups for, which has
  // found outer's "_x"), and a change somewhere; the loop's stamp must change exactly
  // when a lookup from it may find something else or somewhere else.
  const RString &x = state.SharedName("_x", HashName("_x"));
  const uint32_t hash = HashName("_x");
  struct Case
  {
    const char *change;
    void (*apply)(GameVarSpace &outer, GameVarSpace &loop, const RString &x, uint32_t hash);
    // True where the stamp must move. False is checked just as strictly, since a stamp that moved
    // for no reason would make a run repeat its lookups.
    bool changes;
  };
  const Case cases[] = {
      {"a scope made under the loop declares a variable (a call's _this)",
       [](GameVarSpace &, GameVarSpace &loop, const RString &, uint32_t) {
         // A lookup walks outward, so what a scope under the loop declares cannot be seen from the
         // loop, not even a variable named "_x".
         GameVarSpace call(&loop);
         call.VarDeclareSet(RString("_this"), HashName("_this"), GameValue(1.0f), true);
         call.VarDeclareSet(RString("_x"), HashName("_x"), GameValue(2.0f), false);
       }, false},
      {"a block under the loop, then a call under the block, each made last, declare the name",
       [](GameVarSpace &, GameVarSpace &loop, const RString &x, uint32_t hash) {
         GameVarSpace block(&loop);
         block.VarDeclareSet(x, hash, GameValue(3.0f), false);
         GameVarSpace call(&block);
         call.VarDeclareSet(x, hash, GameValue(2.0f), false);
       }, false},
      {"the loop, made last, declares the name",
       [](GameVarSpace &, GameVarSpace &loop, const RString &x, uint32_t hash) {
         // The loop passes its own variables first, so this one hides the outer "_x" and a kept
         // result would be wrong.
         loop.VarDeclareSet(x, hash, GameValue(2.0f), false);
       }, true},
      {"the loop declares the name after a scope was made under it",
       [](GameVarSpace &, GameVarSpace &loop, const RString &x, uint32_t hash) {
         { GameVarSpace call(&loop); }
         loop.VarDeclareSet(x, hash, GameValue(2.0f), false);
       }, true},
      {"the outer scope drops the variable after a scope was made under the loop",
       [](GameVarSpace &outer, GameVarSpace &loop, const RString &, uint32_t) {
         GameVarSpace call(&loop);
         call.VarDeclareSet(RString("_y"), HashName("_y"), GameValue(1.0f), false);
         // The scope made last is now the call, not the loop, and the loop's stamp must still
         // notice a change further out.
         outer.VarDelete("_x");
       }, true},
      {"the loop is emptied", [](GameVarSpace &, GameVarSpace &loop, const RString &, uint32_t) {
         // The loop has no variables of its own here, yet emptying its map still counts as a
         // change.
         loop.GetVariables().Empty();
       }, true},
  };
  for (const Case &c : cases)
  {
    GameVarSpace outer;
    outer.VarDeclareSet(x, hash, GameValue(1.0f), false);
    GameVarSpace loop(&outer);
    const GameVariable *before = loop.Lookup(x, hash);
    ASSERT_NE(before, nullptr) << c.change;
    const uint64_t edits = loop.GetEdits();
    c.apply(outer, loop, x, hash);
    EXPECT_EQ(loop.GetEdits() != edits, c.changes) << c.change;
    // While the stamp holds, the lookup finds what it found.
    if (!c.changes)
    {
      // The same address must come back, since a run that trusts the stamp goes on using the
      // pointer it kept.
      EXPECT_EQ(loop.Lookup(x, hash), before) << c.change;
    }
  }
}

TEST_F(State, SixtyFourContextsAndNoMore)
{
  RecordingAppFrame frame;
  std::vector<std::unique_ptr<GameVarSpace>> scopes;
  // Index 0 is taken by the context every state starts with, so 63 pushes fill the indexes 1 to
  // 63.
  for (int i = 1; i < GameState::MaxContexts; ++i)
  {
    // Each scope has the one before it as its parent. Holding them by pointer keeps those parents
    // at fixed addresses while the vector grows.
    scopes.push_back(std::make_unique<GameVarSpace>(scopes.empty() ? nullptr : scopes.back().get()));
    state.BeginContext(scopes.back().get());
    ASSERT_EQ(state.GetContextIndex(), i);
    ASSERT_EQ(state.GetLastError(), EvalOK);
  }
  GameVarSpace extra;
  // The push is refused: index and scope stay as they were and the error is set, but the caller
  // still owes a matching pop.
  state.BeginContext(&extra);
  EXPECT_EQ(state.GetContextIndex(), 63);
  EXPECT_EQ(state.GetLocalSpace(), scopes.back().get());
  EXPECT_EQ(state.GetLastError(), EvalStackOverflow);
  EXPECT_STREQ(state.GetLastErrorText(), "STR_EVAL_STACK OVERFLOW");
  EXPECT_EQ(frame.Texts(RecordingAppFrame::Kind::Message), std::vector<std::string>{"'|#|': Error STR_EVAL_STACK OVERFLOW"});
  state.EndContext();
  EXPECT_EQ(state.GetContextIndex(), 63) << "the pop that matches the refused push does nothing";
  EXPECT_EQ(state.GetLocalSpaceAt(63), scopes.back().get());
  EXPECT_EQ(state.GetLocalSpaceAt(64), nullptr);
  EXPECT_EQ(state.GetLocalSpaceAt(-1), nullptr);
  // 63 pops for the 63 accepted pushes. Had the pop for the refused one removed a context, every
  // index here would be one too low.
  for (int i = 63; i > 0; --i)
  {
    state.EndContext();
    EXPECT_EQ(state.GetContextIndex(), i - 1) << "the stack unwinds after the overflow";
  }
  EXPECT_EQ(state.GetLocalSpaceAt(1), nullptr);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // One pop too many: the outermost context stays and the misuse is reported.
  state.EndContext();
  EXPECT_EQ(state.GetContextIndex(), 0);
  EXPECT_EQ(frame.Texts(RecordingAppFrame::Kind::UserError), std::vector<std::string>{"GameState context stack underflow"});
}

TEST_F(State, ScopesAreFoundByNameFromTheTopDown)
{
  // The contexts get the indexes 1, 2 and 3. With two pushed, "main" is found at 1 beneath the
  // unnamed scope; once the third is pushed, the search from the top finds 3 first.
  GameVarSpace a, b(&a), c(&b);
  a.SetScopeName("main");
  c.SetScopeName("main");
  state.BeginContext(&a);
  state.BeginContext(&b);
  EXPECT_EQ(state.FindScopeByName("main"), 1);
  state.BeginContext(&c);
  EXPECT_EQ(state.FindScopeByName("main"), 3);
  EXPECT_EQ(state.FindScopeByName("Main"), -1) << "names compare byte for byte";
  EXPECT_EQ(state.FindScopeByName("none"), -1);
  for (int i = 0; i < 3; ++i) state.EndContext();
}

TEST_F(State, CreatingValuesByTypeBits)
{
  struct Case
  {
    GameType type;
    const char *debugText;
  } cases[] = {
      {GameAny, "void scalar bool array string nothing 0xe0ffffff"},
      {GameAnyButNothing, "void scalar bool array string 0xe0ffffef"},
      {GameScalar, "float 0"},
      {GameBool, "bool false"},
      {GameArray, "array []"},
      {GameString, "string \"\""},
      {GameNothing, "nothing nothing"},
      {GameIf, "if false"},
      {GameWhile, "while "},
      {GameFor, "ForType ForType <invisible>"},
      {GameSwitch, "Switch <invisible> <null>"},
      {GameException, "GameExceptionHelpType ExceptionType <invisible>"},
  };
  for (const Case &c : cases)
  {
    EXPECT_TRUE(state.CanCreateGameData(c.type));
    GameValue value = state.CreateGameValue(c.type);
    EXPECT_STREQ(value.GetDebugText(), c.debugText);
  }
  // Keeps the value alive while the raw pointer below looks into its data; a temporary would be
  // gone by the next line.
  GameValue held = state.CreateGameValue(GameFor);
  auto *loop = static_cast<GameDataForClass *>(held.GetData());
  EXPECT_EQ(loop->_step, 1.0f);
  EXPECT_EQ(loop->_from, 0.0f);
}

TEST_F(State, TypeBitsFromOutsideAreCheckedBeforeCreation)
{
  // Refused in turn: a bit with no registered type, a combination of two types, and no bits at
  // all.
  EXPECT_FALSE(state.CanCreateGameData(0x20));
  EXPECT_FALSE(state.CanCreateGameData(GameScalar | GameBool));
  EXPECT_FALSE(state.CanCreateGameData(0));
  // Registering a type without a create function makes its bit known, but values of it still
  // cannot be made.
  state.AddType(0x100, "Blank", nullptr, "blank");
  EXPECT_FALSE(state.CanCreateGameData(0x100));
}

// A suite of its own, as this test uses no fixture. The frame and the state are built inside each
// statement, because that is the part that runs in the child process and has to end it.
TEST(StateDeathTest, CreatingAnUnknownTypeIsInternalMisuse)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        GameState state;
        state.CreateGameData(0x20);
      },
      "Unknown data type");
  // The type is known this time, so creation gets past the first check and fails for want of a
  // create function, with a different message.
  EXPECT_DEATH(
      {
        RecordingAppFrame frame(true);
        GameState state;
        state.AddType(0x100, "Blank", nullptr, "blank");
        state.CreateGameData(0x100);
      },
      "Missing create function");
}

TEST_F(State, TypeNames)
{
  TableLocalization texts({{"STR_EVAL_TYPEANY", "Anything"}, {"STR_EVAL_TYPESCALAR", "Number"},
                           {"STR_EVAL_TYPEBOOL", "Bool"},    {"STR_EVAL_TYPEARRAY", "Array"},
                           {"STR_EVAL_TYPESTRING", "String"}, {"STR_EVAL_TYPENOTHING", "Nothing"}});
  // Display names follow the order of registration, so array, bool and nothing print as
  // "Bool,Array,Nothing". A raw name exists for one type, for the any sets, and for these with one
  // more type added; with two added just "ANY" remains, and other combinations give an empty text.
  // Bits without a type add nothing.
  struct Case
  {
    GameType type;
    const char *name;
    const char *raw;
  } cases[] = {
      {GameScalar, "Number", "SCALAR"},
      {GameAny, "Anything", "ANY"},
      {GameAnyButNothing, "Anything", "ANY"},
      {GameNothing, "Nothing", "NOTHING"},
      {GameScalar | GameString, "Number,String", ""},
      {GameArray | GameBool | GameNothing, "Bool,Array,Nothing", ""},
      {GameIf, "if", "IF"},
      {GameAny | GameIf, "Anything,if", "ANY,IF"},
      {GameAnyButNothing | GameWhile, "Anything,while", "ANY,WHILE"},
      {GameAny | GameIf | GameFor, "Anything,if,for", "ANY"},
      {0xFFFFFFFF, "Anything,if,while,for,switch,exception", "ANY"},
      {0, "", ""},
      {0x20, "", ""},
  };
  for (const Case &c : cases)
  {
    EXPECT_STREQ(state.GetTypeName(c.type), c.name) << std::hex << c.type;
    EXPECT_STREQ(state.GetTypeNameRaw(c.type), c.raw) << std::hex << c.type;
  }
  EXPECT_EQ(state.GetMaxWhileIterations(), 10000);
}

TEST_F(State, ShowMessageWritesTheTextAsData)
{
  RecordingAppFrame frame;
  // The percent signs must come out unchanged. Used as a format, the text would ask for arguments
  // that were not passed.
  state.ShowMessage("100%s done %d");
  EXPECT_EQ(frame.Texts(RecordingAppFrame::Kind::Log), std::vector<std::string>{"100%s done %d"});
}

TEST_F(State, EntryPointsReturnAtOnceWhileAnErrorIsPendingInACalledScope)
{
  RecordingAppFrame frame;
  EXPECT_EQ(state.Evaluate("").GetScalar(), 0.0f);
  EXPECT_EQ(state.Evaluate("").GetType(), GameScalar) << "an empty text is the scalar 0";
  // Left pending on purpose: at the outermost level the next evaluation starts afresh instead of
  // failing because of it.
  state.SetError(EvalDim);
  EXPECT_EQ(state.Evaluate("").GetType(), GameScalar) << "the outermost level clears the error first";
  EXPECT_EQ(state.GetLastError(), EvalOK);

  GameVarSpace scope;
  state.BeginContext(&scope);
  state.SetError(EvalDim);
  // Null instead of the scalar 0 shows that the text was not evaluated at all.
  EXPECT_TRUE(state.Evaluate("").IsNull());
  EXPECT_TRUE(state.EvaluateMultiple("x").IsNull());
  EXPECT_EQ(state.GetLastError(), EvalDim) << "inside a called scope the error stays pending";
  EXPECT_TRUE(state.CheckEvaluate("")) << "a check clears the error first";
  // The check must not leave checking mode on, or later evaluations in this context would stop
  // calling handlers.
  EXPECT_FALSE(state.GetContext()->_checking);
  state.EndContext();
  EXPECT_TRUE(frame.Texts(RecordingAppFrame::Kind::Message).empty());
}

TEST_F(State, EvaluateBoolAndExecuteCheckTheResultType)
{
  TableLocalization texts({{"STR_EVAL_TYPE", "%s, expected %s"}});
  EXPECT_TRUE(state.EvaluateBool("true"));
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // A number is not converted: the answer is false and the type error tells it apart from an
  // expression that really is false.
  EXPECT_FALSE(state.EvaluateBool("1"));
  EXPECT_EQ(state.GetLastError(), EvalType);
  // Executing expects a result of nothing, which is the one type an unknown name cannot have, so
  // the check fails.
  EXPECT_FALSE(state.CheckExecute("x")) << "an unknown name may be any value but nothing";
  EXPECT_TRUE(state.CheckExecute("comment \"x\""));
  // An unknown name may turn out to be a bool, so the check accepts it; a mismatch would show only
  // when the expression is run.
  EXPECT_TRUE(state.CheckEvaluateBool("x"));
}
