// The scripts' source-control commands and their table: the changing commands pass the
// gate, the queries ask the bound project, the read-only tests go through the guard.
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptScc.hpp"

#include <iterator>
#include <vector>

namespace
{
// The current dialog is looked up by variable name at each call and its text copied into a string.
// The changing commands pass it to Gate, and the two read-only tests pass it to the guard.
std::string Owner(GameState *state) { return state->VarGet("___current_dialog").GetString().Data(); }

// Uses GetText where the handlers otherwise use GetString, because RunOperation passes its
// argument here whole, be it a STRING or an ARRAY.
std::string TextOf(const GameValue &value) { return value.GetText().Data(); }

// The names of a STRING or of an ARRAY's elements, in order.
struct Names
{
  // Owns the characters that pointers refers to. It must not change once the constructor is done,
  // and a copied Names would still point into the texts of the one it was copied from.
  std::vector<std::string> texts;
  std::vector<const char *> pointers;
  // Chooses between the single and the list form. It follows the type of the argument and not the
  // count, so an array of one name still takes the list form.
  bool list = false;

  // A STRING gives exactly one entry, so pointers[0] is valid whenever list is false. An empty
  // ARRAY gives list true and a count of 0, and then there is no pointers[0] to read.
  explicit Names(const GameValue &value)
  {
    if (value.GetType() == GameArray)
    {
      list = true;
      const GameArrayType &items = value.GetArray();
      for (int32_t i = 0; i < items.Size(); ++i)
        texts.push_back(items[i].GetString().Data());
    }
    else
      texts.push_back(value.GetString().Data());
    // The pointers are taken in a second pass, once texts has its final size: a push_back that
    // reallocates moves the strings, and c_str() pointers taken earlier could dangle.
    for (const std::string &text : texts)
      pointers.push_back(text.c_str());
  }
  int32_t Count() const { return int32_t(pointers.size()); }
};

// One changing operation: its name, mask bits, prompt rank, whether it takes the pending
// comment, and its single and list forms.
struct Operation
{
  const char *name;
  uint32_t bits;
  int32_t rank;
  bool comment;
  // Both forms return the provider's code, where 0 is success; RunOperation turns it into the
  // script's boolean.
  int32_t (*single)(SccFunctions &, const char *path, const char *comment);
  // Null for the two directory operations. That holds only while their rows in the unary table
  // accept GameString alone: with a GameArray row, RunOperation would call through this null
  // pointer.
  int32_t (*list)(SccFunctions &, const char *const *files, int32_t count, const char *comment);
};

// Shared path of the changing commands that take one operand: gate, comment, project, names, then
// the provider call. An operation that does not get through the gate answers true without reaching
// the provider, so true does not prove that the provider did anything.
GameValue RunOperation(GameState *state, const Operation &op, const GameValue &argument)
{
  ScriptScc &scc = GScriptScc();
  if (!scc.Gate(op.name, TextOf(argument), op.bits, op.rank, Owner(state)))
    return GameValue(true);
  // Taken only after the gate, so an operation stopped there does not use up the pending comment.
  // Operations with comment false get an empty string, which their lambdas ignore.
  std::string comment = op.comment ? scc.TakeComment() : std::string();
  SccFunctions &project = *scc.ScriptSccGetProject("");
  Names names(argument);
  int32_t code = names.list ? op.list(project, names.pointers.data(), names.Count(), comment.c_str())
                            : op.single(project, names.pointers[0], comment.c_str());
  return GameValue(code == 0);
}

// The lambdas capture nothing, so they convert to the plain function pointers of Operation.
const Operation CheckOutOp = {
    "CheckOut", ScriptScc::CheckOutBit, 2, true,
    [](SccFunctions &p, const char *f, const char *c) { return p.CheckOut(f, c); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *c) { return p.CheckOutFiles(f, n, c); }};
const Operation CheckInOp = {
    "CheckIn", ScriptScc::CheckInBit, 1, true,
    [](SccFunctions &p, const char *f, const char *c) { return p.CheckIn(f, c); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *c) { return p.CheckInFiles(f, n, c); }};
// Add and Remove go through the gate with the same bit and rank as CheckIn, so the gate tells them
// apart only by name and argument text.
const Operation AddOp = {
    "Add", ScriptScc::CheckInBit, 1, true, [](SccFunctions &p, const char *f, const char *c) { return p.Add(f, c); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *c) { return p.AddFiles(f, n, c); }};
const Operation RemoveOp = {
    "Remove", ScriptScc::CheckInBit, 1, true,
    [](SccFunctions &p, const char *f, const char *c) { return p.Remove(f, c); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *c) { return p.RemoveFiles(f, n, c); }};
const Operation GetLatestOp = {
    "GetLatestVersion", ScriptScc::GetLatestBit, 3, false,
    [](SccFunctions &p, const char *f, const char *) { return p.GetFile(f); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *) { return p.GetFiles(f, n); }};
const Operation GetLatestDirOp = {
    "GetLatestVersionDir", ScriptScc::GetLatestBit, 3, false,
    [](SccFunctions &p, const char *f, const char *) { return p.GetFolder(f, false); }, nullptr};
// Differs from the plain directory form in the extra RecursiveBit shown to the gate and in the
// true passed to GetFolder; the two must be kept in step.
const Operation GetLatestDirRecursiveOp = {
    "GetLatestVersionDirRecursive", ScriptScc::GetLatestBit | ScriptScc::RecursiveBit, 3, false,
    [](SccFunctions &p, const char *f, const char *) { return p.GetFolder(f, true); }, nullptr};
const Operation UndoCheckOutOp = {
    "UndoCheckOut", ScriptScc::UndoCheckOutBit, 3, false,
    [](SccFunctions &p, const char *f, const char *) { return p.UndoCheckOut(f); },
    [](SccFunctions &p, const char *const *f, int32_t n, const char *) { return p.UndoCheckOutFiles(f, n); }};

GameValue SSCheckOut(GameState *s, const GameValue &a) { return RunOperation(s, CheckOutOp, a); }
GameValue SSCheckIn(GameState *s, const GameValue &a) { return RunOperation(s, CheckInOp, a); }
GameValue SSAdd(GameState *s, const GameValue &a) { return RunOperation(s, AddOp, a); }
GameValue SSRemove(GameState *s, const GameValue &a) { return RunOperation(s, RemoveOp, a); }
GameValue SSGetLatestVersion(GameState *s, const GameValue &a) { return RunOperation(s, GetLatestOp, a); }
GameValue SSGetLatestVersionDir(GameState *s, const GameValue &a) { return RunOperation(s, GetLatestDirOp, a); }
GameValue SSGetLatestVersionDirRecursive(GameState *s, const GameValue &a)
{
  return RunOperation(s, GetLatestDirRecursiveOp, a);
}
GameValue SSUndoCheckOut(GameState *s, const GameValue &a) { return RunOperation(s, UndoCheckOutOp, a); }

// Has two operands, so it does not fit the forms of Operation and repeats the gate step itself.
// The gate gets both texts joined by a space, and the pending comment is left untouched.
GameValue SSRename(GameState *state, const GameValue &left, const GameValue &right)
{
  ScriptScc &scc = GScriptScc();
  if (!scc.Gate("Rename", TextOf(left) + " " + TextOf(right), ScriptScc::CheckInBit, 1, Owner(state)))
    return GameValue(true);
  return GameValue(scc.ScriptSccGetProject("")->Rename(left.GetString().Data(), right.GetString().Data()));
}

// A query, so it does not pass the gate, but it accepts a STRING or an ARRAY through Names just as
// the changing commands do.
GameValue SSHistory(GameState *, const GameValue &argument)
{
  ScriptScc &scc = GScriptScc();
  SccFunctions &project = *scc.ScriptSccGetProject("");
  // Without source control no history is shown: as every query, it answers false.
  if (scc.IsNone(&project)) return GameValue(false);
  Names names(argument);
  int32_t code = names.list ? project.HistoryFiles(names.pointers.data(), names.Count())
                            : project.History(names.pointers[0]);
  // The provider's 0 is success here as for every other operation; a failed history
  // answers false, as every provider failure does.
  return GameValue(code == 0);
}

// Only hands the text over. CheckOut, CheckIn, Add and Remove are the operations that pick it up,
// through TakeComment in RunOperation.
GameValue SSComment(GameState *, const GameValue &argument)
{
  GScriptScc().SetComment(argument.GetString().Data());
  return GameValue(true);
}

GameValue SSIsControled(GameState *, const GameValue &argument)
{
  return GameValue(GScriptScc().ScriptSccGetProject("")->IsControlled(argument.GetString().Data()));
}
GameValue SSIsCheckedOut(GameState *, const GameValue &argument)
{
  return GameValue(GScriptScc().ScriptSccGetProject("")->IsCheckedOut(argument.GetString().Data()));
}
GameValue SSIsDeleted(GameState *, const GameValue &argument)
{
  return GameValue(GScriptScc().ScriptSccGetProject("")->IsDeleted(argument.GetString().Data()));
}

GameValue SSBrowse(GameState *, const GameValue &argument)
{
  // The value is built within the same full expression, so a temporary string returned by Browse
  // is still alive while its c_str() is read.
  return GameValue(GScriptScc().Browse(argument.GetString().Data()).c_str());
}

// Turns the array into plain strings and leaves the judgement of their number to Login. Only a
// malformed array raises a script error; every other result except True answers a plain false.
GameValue SSLogin(GameState *state, const GameValue &argument)
{
  const GameArrayType &items = argument.GetArray();
  std::vector<std::string> texts;
  bool strings = true;
  for (int32_t i = 0; i < items.Size(); ++i)
  {
    // Once one element is not a string the flag stays false, though the loop still collects the
    // rest. Two elements of which one is a number give two texts but a count of -1, while an empty
    // array gives 0.
    strings = strings && items[i].GetType() == GameString;
    texts.push_back(items[i].GetString().Data());
  }
  // An element that is not a text makes the array malformed whatever its count.
  int32_t count = strings ? int32_t(texts.size()) : -1;
  ScriptScc::LoginResult result = GScriptScc().Login(texts.data(), count);
  if (result == ScriptScc::LoginResult::Malformed)
  {
    // The type error is what lets a script tell a malformed array from a login that merely
    // answered false.
    state->SetError(EvalType);
    return GameValue(false);
  }
  return GameValue(result == ScriptScc::LoginResult::True);
}

GameValue SSTestRO(GameState *state, const GameValue &argument)
{
  return GameValue(GScriptScc().TestReadOnly(argument.GetString().Data(), Owner(state)));
}

GameValue SSTestROSave(GameState *state, const GameValue &argument)
{
  return GameValue(GScriptScc().TestReadOnlySave(argument.GetString().Data(), Owner(state)).c_str());
}

GameValue SSGetProjectFolder(GameState *)
{
  // A project may have no local path; the null is turned into an empty string before a value is
  // made from it.
  const char *local = GScriptScc().ScriptSccGetProject("")->GetLocalPath();
  return GameValue(local ? local : "");
}
GameValue SSIsActive(GameState *) { return GameValue(GScriptScc().IsActive()); }
GameValue SSIsCanceled(GameState *) { return GameValue(GScriptScc().IsCanceled()); }
} // namespace

// The tables are built on the first registration, after the string bank they name their
// entries in, and live as long as the program.
void RegisterSccCommands(GameState &state)
{
  static const BinaryOperatorEntry binary[] = {
      {GameBool, "SSRename", 4, SSRename, GameString, GameString},
  };
  // A command that takes both a name and a list has two rows with the same handler, one per
  // operand type, and Names sorts them out at run time. A row for a new operand type therefore
  // needs a handler that can read it.
  static const UnaryOperatorEntry unary[] = {
      {GameBool, "SSTestRO", SSTestRO, GameString},
      {GameString, "SSTestROSave", SSTestROSave, GameString},
      {GameBool, "SSAdd", SSAdd, GameString},
      {GameBool, "SSAdd", SSAdd, GameArray},
      {GameBool, "SSCheckOut", SSCheckOut, GameString},
      {GameBool, "SSCheckOut", SSCheckOut, GameArray},
      {GameBool, "SSCheckIn", SSCheckIn, GameString},
      {GameBool, "SSCheckIn", SSCheckIn, GameArray},
      {GameBool, "SSGetLatestVersion", SSGetLatestVersion, GameString},
      {GameBool, "SSGetLatestVersion", SSGetLatestVersion, GameArray},
      {GameBool, "SSGetLatestVersionDir", SSGetLatestVersionDir, GameString},
      {GameBool, "SSGetLatestVersionDirRecursive", SSGetLatestVersionDirRecursive, GameString},
      {GameBool, "SSUndoCheckOut", SSUndoCheckOut, GameString},
      {GameBool, "SSUndoCheckOut", SSUndoCheckOut, GameArray},
      {GameBool, "SSHistory", SSHistory, GameString},
      {GameBool, "SSHistory", SSHistory, GameArray},
      {GameBool, "SSComment", SSComment, GameString},
      {GameBool, "SSIsControled", SSIsControled, GameString},
      {GameBool, "SSIsCheckedOut", SSIsCheckedOut, GameString},
      {GameBool, "SSIsDeleted", SSIsDeleted, GameString},
      {GameBool, "SSRemove", SSRemove, GameString},
      {GameBool, "SSRemove", SSRemove, GameArray},
      {GameString, "SSBrowse", SSBrowse, GameString},
      {GameBool, "SSLogin", SSLogin, GameArray},
  };
  static const NularOperatorEntry nular[] = {
      {GameString, "SSGetProjectFolder", SSGetProjectFolder},
      {GameString, "SSIsActive", SSIsActive},
      {GameString, "SSIsCanceled", SSIsCanceled},
  };
  // The counts come from the arrays themselves, so a row can be added or removed without touching
  // these calls.
  state.AddBinaryOperators(int32_t(std::size(binary)), binary);
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
  state.AddNularOperators(int32_t(std::size(nular)), nular);
}
