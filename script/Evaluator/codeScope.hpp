#pragma once
// How the built-ins run a piece of script code: in a fresh variable scope under the
// calling scope and a fresh evaluation context, both gone when the run ends.

#include "script/Evaluator/gameState.hpp"

// One fresh scope and context, open for the object's lifetime. When the context stack
// is full the state has already set and shown STACK OVERFLOW in the calling context and
// nothing runs. A STACK OVERFLOW left pending in the code's context is passed on to the
// calling context when the object ends, without showing it again, so that runaway
// recursion unwinds every level at once instead of starting new branches on the way
// back.
class CodeScope
{
  GameState *_state;
  // The state's: made from one that ended when there is one, and given back, ended, when
  // this object ends.
  GameVarSpace *_scope;
  bool _entered;

public:
  // In line, as the calls and blocks that make one at every run are.
  [[gnu::always_inline]] explicit CodeScope(GameState *state)
      : _state(state), _scope(state->TakeScope(state->GetLocalSpace()))
  {
    int32_t before = state->GetContextIndex();
    state->BeginContext(_scope);
    _entered = state->GetContextIndex() != before;
    // The pop that matches a refused push only balances it.
    if (!_entered) state->EndContext();
  }
  [[gnu::always_inline]] ~CodeScope()
  {
    if (_entered)
    {
      // A run that ended without an error leaves nothing to pass on.
      if (_state->GetLastError() == EvalOK)
      {
        _entered = false;
        _state->EndContext();
      }
      else
        End();
    }
    _state->GiveBackScope(_scope);
  }
  CodeScope(const CodeScope &) = delete;
  CodeScope &operator=(const CodeScope &) = delete;

  bool Entered() const { return _entered; }
  // Ends the context before the object ends (the scope stays until then).
  void End();
  GameVarSpace &Scope() { return *_scope; }
  // Runs the code as a statement list in this context; empty when the context could
  // not be entered.
  GameValue Run(const GameValue &code)
  {
    if (!_entered) return GameValue();
    return _state->EvaluateFreshCode(code);
  }
  // Whether a loop must stop after this run: an error is pending in the context, the
  // scope's leave flag is set, or the debugger stopped a statement list of the context
  // (an abort or Cancel).
  bool MustStop() const
  {
    if (!_entered) return true;
    const GameEvaluator *e = _state->GetContext();
    return e->_error != EvalOK || e->_stopped || _scope->GetLeave();
  }
};

// Whether the code holds anything but white space. Code without a statement never meets
// the debugger, so a loop that would only run such code is skipped: it could change
// nothing, and it could not be cancelled.
bool HasStatement(const GameValue &code);

// Runs the code in a fresh scope and context and gives its value. These three are defined
// with the compiled run (codeRunner.cpp), so that its calls take the road in line.
GameValue RunCode(GameState *state, const GameValue &code);
// The same with `_this` declared first (read-only) holding the argument, which the scope
// takes over; an argument that found no room on the context stack stays with the caller.
GameValue RunCall(GameState *state, GameValue &&argument, const GameValue &code);
// The same for a number not made a value yet: `_this` is given it in the value its place
// kept from the scope's last use where there is one.
GameValue RunCall(GameState *state, float argument, const GameValue &code);
