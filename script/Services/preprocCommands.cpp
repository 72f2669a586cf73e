// The preprocessing commands of scripts: preprocFile, readTextFile, preprocError and
// preprocCurLevel, and their table.
#include "base/Debugging/diag.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Services/scriptFileAccess.hpp"
#include "script/Services/scriptPreproc.hpp"
#include "script/Services/scriptServices.hpp"

#include <iterator>

namespace
{
// The left operand names the file and the right one goes to the preprocessor's constructor. The
// failure record is written here only when Process fails, so after a later success preprocError
// can still answer the older failure.
GameValue PreprocFile(GameState *state, const GameValue &left, const GameValue &right)
{
  RString fileName = left.GetString();
  ScriptPreproc preproc(state, right.GetString());
  QOStrStream out;
  if (!preproc.Process(out, fileName))
  {
    PreprocFailure::Record failure;
    failure.code = preproc.GetError();
    failure.line = preproc.GetLine();
    failure.fileName = preproc.GetFileName();
    failure.message = PreprocFailureMessage(failure.code);
    GPreprocLastFailure.Set(failure);
    return GameValue(CreateNil(GameString));
  }
  // Checked before the closing zero is added, so a text of exactly MaxStringLength bytes still
  // passes. This case is only logged and leaves the failure record as it was.
  if (out.GetWrittenSize() > QFileSize(MaxStringLength))
  {
    DiagLog("preprocFile: the text of %s is longer than a script text may be", fileName.Data());
    return GameValue(CreateNil(GameString));
  }
  // The value is built from the data pointer alone, with no length, so the text needs its closing
  // zero first.
  out.Put(0);
  return GameValue(out.GetData());
}

GameValue ReadTextFile(GameState *, const GameValue &argument)
{
  RString text;
  // A failed read gives a nil string, not an empty one, and sets no failure record.
  if (!GScriptFileFunctions->ReadTextFile(argument.GetString().Data(), text)) return GameValue(CreateNil(GameString));
  return GameValue(text);
}

GameValue PreprocError(GameState *state)
{
  PreprocFailure::Record failure = GPreprocLastFailure.Get();
  GameValue result = state->CreateGameValue(GameArray);
  // A reference into the result's own array, so the adds below fill the result. Scripts see the
  // order as indexes: 0 code, 1 line, 2 file name, 3 message.
  GameArrayType &items = result.GetArray();
  items.Add(GameValue(float(failure.code)));
  items.Add(GameValue(float(failure.line)));
  items.Add(GameValue(failure.fileName));
  items.Add(GameValue(failure.message));
  return result;
}

GameValue PreprocCurLevel(GameState *state)
{
  // The level is known only while the evaluator's current local space is itself a ScriptPreproc;
  // for any other type the cast gives null.
  const ScriptPreproc *preproc = dynamic_cast<const ScriptPreproc *>(state->GetLocalSpace());
  if (!preproc)
  {
    state->SetError(EvalForeign, "Function 'preprocCurLevel' is useful only inside control script");
    return GameValue(CreateNil(GameScalar));
  }
  return GameValue(float(preproc->GetIncludeLevel()));
}

} // namespace

// The tables are built on the first registration, after the string bank they name their
// entries in, and live as long as the program.
void RegisterPreprocCommands(GameState &state)
{
  // The handlers read their operands with GetString and test no types themselves, so the operand
  // types declared here must agree with them.
  static const BinaryOperatorEntry binary[] = {
      {GameString, "preprocFile", 4, PreprocFile, GameString, GameString},
  };
  static const UnaryOperatorEntry unary[] = {
      {GameString, "readTextFile", ReadTextFile, GameString},
  };
  static const NularOperatorEntry nular[] = {
      {GameArray, "preprocError", PreprocError},
      {GameScalar, "preprocCurLevel", PreprocCurLevel},
  };
  state.AddBinaryOperators(int32_t(std::size(binary)), binary);
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
  state.AddNularOperators(int32_t(std::size(nular)), nular);
}
