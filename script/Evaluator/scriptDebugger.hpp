#pragma once
// The callbacks a debugger receives at fixed points of the interpretation. The debugger
// is an outside library, so the order of the slots is fixed.

class GameState;
class GameValue;

class IScriptDebugger
{
public:
  // Before every statement; false stops the statement list at once.
  virtual bool OnStatement(GameState *state) = 0;
  // When a script writes a message, before it goes to the log.
  virtual bool OnMessage(GameState *state, const char *text) = 0;
  // When a script asks for a break.
  virtual bool OnBreak(GameState *state) = 0;
  // When an error is shown; false ends the running statement list.
  virtual bool OnError(GameState *state, const char *message) = 0;
  // After every assignment through the state; created when the variable is new.
  virtual bool OnAssignment(GameState *state, const char *name, const GameValue &value, bool created) = 0;

protected:
  ~IScriptDebugger() = default;
};
