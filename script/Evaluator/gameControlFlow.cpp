// Conditionals, loops and calls: if, then, else, exitWith, while, for, from, to, step,
// do and call. Every piece of code runs in a fresh scope under the calling scope.
#include "base/Debugging/diag.hpp"
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/whileLoop.hpp"

#include <string>

namespace
{
// Checks that the array holds `count` code strings: error DIM with (its count, count),
// else a type error for the first element that is not exactly a STRING.
bool AreCodes(GameState *state, const GameArrayType &array, int32_t count)
{
  if (array.Size() != count)
  {
    std::string have = std::to_string(array.Size());
    std::string want = std::to_string(count);
    state->SetError(EvalDim, have.c_str(), want.c_str());
    return false;
  }
  for (int32_t i = 0; i < count; ++i)
  {
    if (array[i].GetType() == GameString) continue;
    state->TypeError(GameString, array[i].GetType());
    return false;
  }
  return true;
}

GameDataForClass *ForData(const GameValue &value)
{
  return static_cast<GameDataForClass *>(value.GetData());
}

// The counting loop of "for" name: the bound moves up by half a step (and stays moved
// in the FOR value), the counter is read back after every pass so that the body may
// change it. Besides the loop scope's leave flag, a pending error or a debugger stop
// ends the loop, so that a failed or aborted run does not spin idle to the bound; the
// loop still gives what those idle passes would have left, an empty value.
GameValue CountingLoop(GameState *state, GameDataForClass &loopValue, const GameValue &body)
{
  CodeScope loop(state);
  loopValue._to = loopValue._to + loopValue._step * 0.5f;
  if (!loop.Entered() || !HasStatement(body)) return GameValue();
  RString key = MakeOperatorKey(loopValue._varName);
  uint32_t hash = HashName(key);
  // An empty name is not shared (the state keeps no empty text).
  RString name = key.IsEmpty() ? key : state->SharedName(key, hash);
  LoopBody passes(*state, body, loop.Scope());
  return passes.Count(loop, name, hash, loopValue._from, loopValue._to, loopValue._step);
}

// The loop of "for" [init, condition, step]: the variables that init makes are copied
// into the calling context, so they outlive the loop.
GameValue ThreeCodeLoop(GameState *state, const GameDataForClass &loopValue, const GameValue &body)
{
  {
    CodeScope init(state);
    init.Run(loopValue._startCode);
    init.End();
    state->ImportVariables(init.Scope().GetVariables());
  }
  CodeScope loop(state);
  GameValue result;
  while (loop.Entered())
  {
    if (!state->EvaluateCode(loopValue._conditionCode).GetBool()) break;
    result = state->EvaluateCode(body);
    state->EvaluateCode(loopValue._stepCode);
    if (loop.MustStop()) break;
    loop.Scope().GetVariables().Empty();
  }
  return result;
}
} // namespace

namespace CoreOperators
{
GameValue If(GameState *, const GameValue &argument)
{
  return GameValue(new GameDataIf(argument.GetBool()));
}

GameValue ThenCode(GameState *state, const GameValue &left, const GameValue &right)
{
  if (!left.GetBool()) return GameValue();
  return RunBlock(*state, right);
}

GameValue ThenElse(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &codes = right.GetArray();
  if (!AreCodes(state, codes, 2)) return GameValue();
  return RunBlock(*state, codes[left.GetBool() ? 0 : 1]);
}

GameValue Else(GameState *state, const GameValue &left, const GameValue &right)
{
  GameValue result = state->CreateGameValue(GameArray);
  GameArrayType &pair = result.GetArray();
  pair.Realloc(2);
  pair.Add(left);
  pair.Add(right);
  return result;
}

GameValue ExitWith(GameState *state, const GameValue &left, const GameValue &right)
{
  if (!left.GetBool()) return GameValue();
  // The outermost level of a bare state has no scope to leave.
  GameVarSpace *calling = state->GetLocalSpace();
  if (!calling)
  {
    state->SetError(EvalNamespace);
    return GameValue();
  }
  GameValue result = RunCode(state, right);
  calling->SetLeave(true);
  return result;
}

GameValue While(GameState *, const GameValue &argument)
{
  return GameValue(new GameDataWhile(argument));
}

GameValue WhileDo(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameValue &condition = static_cast<GameDataWhile *>(left.GetData())->GetCode();
  // A condition and a body that both run in the calling context share what they need.
  if (BlockLoop::RunsHere(*state, condition) && BlockLoop::RunsHere(*state, right))
  {
    BlockLoop blocks(*state);
    blocks.RunWhile(condition, right);
  }
  else
  {
    WhileLoop(state, condition, right,
              [&](const GameValue &code, bool *stop) { return RunBlock(*state, code, stop); });
  }
  return GameValue();
}

GameValue ForVariable(GameState *, const GameValue &argument)
{
  GameDataForClass *loop = new GameDataForClass;
  loop->_varName = argument.GetString();
  return GameValue(loop);
}

GameValue ForCodes(GameState *state, const GameValue &argument)
{
  const GameArrayType &codes = argument.GetArray();
  if (!AreCodes(state, codes, 3)) return GameValue();
  GameDataForClass *loop = new GameDataForClass;
  loop->_startCode = codes[0];
  loop->_conditionCode = codes[1];
  loop->_stepCode = codes[2];
  return GameValue(loop);
}

GameValue ForFrom(GameState *, const GameValue &left, const GameValue &right)
{
  ForData(left)->_from = right.GetScalar();
  return left;
}

GameValue ForTo(GameState *, const GameValue &left, const GameValue &right)
{
  ForData(left)->_to = right.GetScalar();
  return left;
}

GameValue ForStep(GameState *, const GameValue &left, const GameValue &right)
{
  ForData(left)->_step = right.GetScalar();
  return left;
}

GameValue ForDo(GameState *state, const GameValue &left, const GameValue &right)
{
  GameDataForClass &loop = *ForData(left);
  if (loop._stepCode.GetString().GetLength() > 0) return ThreeCodeLoop(state, loop, right);
  return CountingLoop(state, loop, right);
}

GameValue CallWith(GameState *state, const GameValue &left, const GameValue &right)
{
  return RunCall(state, GameValue(left), right);
}

GameValue Call(GameState *state, const GameValue &argument)
{
  return RunCode(state, argument);
}
} // namespace CoreOperators
