#pragma once
// Helpers of the script services' tests: a state with the engine's tables and both
// service tables, running in a local scope as a host runs scripts.

#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptServices.hpp"

#include <string>

class ServicesState
{
public:
  GameState state;
  GameVarSpace scope;

  ServicesState()
  {
    RegisterStringCommands(state);
    RegisterPreprocCommands(state);
    state.BeginContext(&scope);
  }
  ~ServicesState() { state.EndContext(); }
  ServicesState(const ServicesState &) = delete;
  ServicesState &operator=(const ServicesState &) = delete;

  // The text of the result and the error code: "<text>|<code>".
  std::string Run(const std::string &text)
  {
    GameValue result = state.EvaluateMultiple(text.c_str());
    return std::string(result.GetText().Data()) + "|" + std::to_string(state.GetLastError());
  }
  // The text of the local variable after the run; "<none>" when it does not exist.
  std::string Local(const char *name)
  {
    const GameVariable *variable = scope.FindHere(name);
    return variable ? std::string(variable->_value.GetText().Data()) : "<none>";
  }
};
