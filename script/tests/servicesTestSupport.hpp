#pragma once
// Helpers of the script services' tests: a state with the engine's tables and the
// service tables, running in a local scope as a host runs scripts.

#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/scriptServices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ServicesState
{
public:
  GameState state;
  GameVarSpace scope;

  ServicesState()
  {
    RegisterStringCommands(state);
    RegisterStreamCommands(state);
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

struct ServicesCase
{
  const char *text;
  const char *expected;
};

// Runs each text in a fresh state and expects its "<text>|<code>".
inline void ExpectCases(const std::vector<ServicesCase> &cases)
{
  RecordingAppFrame frame;
  for (const ServicesCase &c : cases)
  {
    ServicesState s;
    EXPECT_EQ(s.Run(c.text), c.expected) << c.text;
  }
}
