#pragma once
// Stepping and watched variables over the debugger callbacks: the base an outside
// debugger builds on. The debugger supplies Stop (show the recorded position and let the
// user act) and StopOnWatch; the run window drives the same base through the run mode
// (abort, break).

#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <atomic>

class ScriptDebuggerBase : public IScriptDebugger
{
public:
  enum RunMode : int32_t
  {
    ModeRun = 0,
    ModeBreak = 1,
    ModeStepOver = 2,
    ModeStepWithin = 3,
    ModeAbort = 4,
    ModeStepOut = 5,
  };

  // Where the script was when it last stopped (or was recorded).
  struct Position
  {
    GameState *_state = nullptr;
    const Ref<GameEvaluator> *_contexts = nullptr;
    int32_t _contextIndex = -1;
    const char *_text = nullptr;
    GameEvaluator *_context = nullptr;
    int32_t _offset = 0;
  };

  ScriptDebuggerBase() = default;

  // At each statement: run (poll), break (stop here), step over (stop at the next
  // statement of this context or a shallower one), step within the text (stop at a
  // statement further on in the remembered text, at the remembered depth or deeper),
  // abort (stop every statement list), step out (stop at the first statement of a
  // shallower context). False only in the abort mode.
  bool OnStatement(GameState *state) override;
  // Writes the text to the log.
  bool OnMessage(GameState *state, const char *text) override;
  // Stops at the next statement.
  bool OnBreak(GameState *state) override;
  // Writes the message to the log.
  bool OnError(GameState *state, const char *message) override;
  // With the warn flag, a new underscore variable assigned after a position was
  // recorded is reported as an error first; an assignment to a watched name records the
  // position and calls StopOnWatch.
  bool OnAssignment(GameState *state, const char *name, const GameValue &value, bool created) override;

  // Supplied by the debugger.
  virtual void Stop() = 0;
  virtual void StopOnWatch(const char *name, const GameValue &value) = 0;
  // Called while the script runs freely.
  virtual void Poll() {}

  // The run window sets the mode from its own thread; it takes effect at the next
  // statement.
  void SetRunMode(int32_t mode) { _runMode.store(mode, std::memory_order_relaxed); }
  // The mode a debugger chose, unless the script is being stopped meanwhile (the run
  // window's Cancel wins); false then.
  bool SetRunModeUnlessAborted(int32_t mode)
  {
    int32_t current = _runMode.load(std::memory_order_relaxed);
    while (current != ModeAbort)
      if (_runMode.compare_exchange_weak(current, mode, std::memory_order_relaxed)) return true;
    return false;
  }
  int32_t GetRunMode() const { return _runMode.load(std::memory_order_relaxed); }
  // The position a stepping mode compares with; set before choosing the mode.
  void SetRememberedPosition(int32_t contextIndex, const char *text, int32_t offset);
  // Remembers the recorded position.
  void RememberRecordedPosition();
  const Position &GetRecordedPosition() const { return _position; }

  // Names are compared without regard to case.
  void AddWatch(const char *name);
  void RemoveWatch(const char *name);
  bool IsWatched(const char *name) const;
  void SetWarnUndeclared(bool warn) { _warnUndeclared = warn ? 1 : 0; }

  // The line of the recorded position: 1 plus the line feeds before it, white space
  // after the recorded offset skipped; 0 when nothing was recorded.
  int32_t GetLine() const;

protected:
  ~ScriptDebuggerBase() = default;

private:
  void Record(GameState *state);

  Position _position;
  std::atomic<int32_t> _runMode{ModeRun};
  int32_t _rememberedIndex = -1;
  const char *_rememberedText = nullptr;
  int32_t _rememberedOffset = 0;
  AutoArray<RString> _watches;
  uint8_t _warnUndeclared = 0;
};
