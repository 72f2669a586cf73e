// forEachPoint and forEachFace: a condition and an action run for every point or face of
// a level, in one scope and one context for the whole loop.
#include "script/Evaluator/codeScope.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

using namespace ModelScript;

namespace
{
// A code element: a string, or nil for the empty text.
bool IsCode(const GameValue &value) { return IsString(value) || value.IsNil(); }

int32_t CountOf(const ObjectData *level, bool faces)
{
  if (!level) return 0;
  return faces ? level->NFaces() : level->NPoints();
}

GameValue RunForEach(GameState *state, const GameValue &left, const GameValue &right, bool faces)
{
  if (!LevelOf(state, left)) return GameValue();
  const GameArrayType &array = right.GetArray();
  if (array.Size() < 2 || !IsCode(array[0]) || !IsCode(array[1]))
  {
    state->TypeError(GameString, array.Size() < 2 ? GameNothing : IsCode(array[0]) ? array[1].GetType() : array[0].GetType(),
                     faces ? "forEachFace" : "forEachPoint");
    return GameValue(false);
  }
  RString condition = array[0].GetString();
  RString action = array[1].GetString();
  bool backwards = array.Size() == 3 && array[2].GetBool();
  // A condition without a statement is never true: no step could run the action.
  if (!HasStatement(GameValue(condition))) return GameValue();

  CodeScope loop(state);
  if (!loop.Entered()) return GameValue();
  GameVarSpace &scope = loop.Scope();
  scope.VarLocal("_x");
  scope.VarLocal("_this");
  scope.VarSet("_this", left, true);
  const uint32_t xHash = HashName("_x");

  // The level is found again at every step: the action may add points or faces, or
  // delete the level itself, which ends the loop.
  const GdObjectData &value = LevelValueOf(left);
  int32_t start = backwards ? CountOf(value.Level(), faces) - 1 : 0;
  for (int32_t i = start; backwards ? i >= 0 : i < CountOf(value.Level(), faces); backwards ? --i : ++i)
  {
    if (!value.Level()) break;
    GameVariable *x = scope.FindHere("_x", xHash);
    if (!x)
    {
      scope.VarLocal("_x");
      x = scope.FindHere("_x", xHash);
    }
    x->_value = GameValue(float(i));
    bool go = state->EvaluateMultiple(condition).GetBool();
    if (loop.MustStop()) break;
    if (!go) continue;
    GameValue result = state->EvaluateMultiple(action);
    // A script exception thrown out of the action leaves the loop with its value.
    if (scope.GetLeave()) return result;
    if (loop.MustStop()) break;
  }
  return GameValue();
}
} // namespace

namespace ModelCommands
{
GameValue ForEachPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  return RunForEach(state, left, right, false);
}

GameValue ForEachFace(GameState *state, const GameValue &left, const GameValue &right)
{
  return RunForEach(state, left, right, true);
}
} // namespace ModelCommands
