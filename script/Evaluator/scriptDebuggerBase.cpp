// Stepping, breaking, aborting and watched variables over the debugger callbacks.
#include "script/Evaluator/scriptDebuggerBase.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"

// Decides at each statement whether the script goes on, stops for the user or ends, from the run
// mode and a remembered position. Record copies the state's current context into _position; the
// stepping modes compare that with the remembered place, and Stop and StopOnWatch run only after
// it is filled.
void ScriptDebuggerBase::Record(GameState *state)
{
  GameEvaluator *e = state->GetContext();
  _position._state = state;
  _position._contexts = state->GetContextStack();
  _position._contextIndex = state->GetContextIndex();
  _position._text = e->_pos0;
  _position._context = e;
  _position._offset = e->_pos && e->_pos0 ? int32_t(e->_pos - e->_pos0) : 0;
}

bool ScriptDebuggerBase::OnStatement(GameState *state)
{
  switch (GetRunMode())
  {
  case ModeRun:
    Poll();
    break;
  case ModeBreak:
    // Set before Stop, so that a stepping mode chosen inside Stop is not overwritten and holds at
    // the next statement.
    SetRunMode(ModeRun);
    Record(state);
    Stop();
    break;
  case ModeStepOver:
    Record(state);
    // A deeper context belongs to something the remembered one started: with index 3 remembered, 4
    // polls, while 3 or 2 stops.
    if (_position._contextIndex > _rememberedIndex) Poll();
    else
    {
      SetRunMode(ModeRun);
      Stop();
    }
    break;
  case ModeStepWithin:
    Record(state);
    // Texts are matched by pointer, not by content. With offset 40 remembered, a statement at 10
    // polls and one at 55 stops.
    if (_position._contextIndex >= _rememberedIndex && _position._text == _rememberedText &&
        _position._offset > _rememberedOffset)
    {
      SetRunMode(ModeRun);
      Stop();
    }
    else
    {
      Poll();
    }
    break;
  case ModeAbort:
    return false;
  case ModeStepOut:
    Record(state);
    if (_position._contextIndex >= _rememberedIndex) Poll();
    else
    {
      SetRunMode(ModeRun);
      Stop();
    }
    break;
  default:
    break;
  }
  // Read again, because Stop, Poll or the run window's thread may have chosen abort meanwhile;
  // this statement is then refused too.
  return GetRunMode() != ModeAbort;
}

bool ScriptDebuggerBase::OnMessage(GameState *, const char *text)
{
  DiagLog("%s", text);
  return true;
}

bool ScriptDebuggerBase::OnBreak(GameState *)
{
  SetRunMode(ModeBreak);
  return true;
}

bool ScriptDebuggerBase::OnError(GameState *, const char *message)
{
  DiagLog("%s", message);
  return true;
}

bool ScriptDebuggerBase::OnAssignment(GameState *state, const char *name, const GameValue &value, bool created)
{
  // _position._text stays null until the first Record, so a script that has only run freely gives
  // no warning.
  if (_warnUndeclared && created && name && name[0] == '_' && _position._text)
    OnError(state, "Assignment to undeclared variable.");
  if (name && IsWatched(name))
  {
    // Statements in ModeRun record nothing, so without this StopOnWatch would find an older
    // position.
    Record(state);
    StopOnWatch(name, value);
  }
  return true;
}

void ScriptDebuggerBase::SetRememberedPosition(int32_t contextIndex, const char *text, int32_t offset)
{
  _rememberedIndex = contextIndex;
  _rememberedText = text;
  _rememberedOffset = offset;
}

void ScriptDebuggerBase::RememberRecordedPosition()
{
  SetRememberedPosition(_position._contextIndex, _position._text, _position._offset);
}

void ScriptDebuggerBase::AddWatch(const char *name)
{
  if (!IsWatched(name)) _watches.Add(RString(name));
}

void ScriptDebuggerBase::RemoveWatch(const char *name)
{
  for (int32_t i = 0; i < _watches.Size(); ++i)
  {
    if (CompareNoCaseAscii(_watches[i].Data(), name) != 0) continue;
    // One removal is enough, since AddWatch keeps out names that differ only in case.
    _watches.Delete(i);
    return;
  }
}

bool ScriptDebuggerBase::IsWatched(const char *name) const
{
  for (int32_t i = 0; i < _watches.Size(); ++i)
    if (CompareNoCaseAscii(_watches[i].Data(), name) == 0) return true;
  return false;
}

int32_t ScriptDebuggerBase::GetLine() const
{
  const char *text = _position._text;
  if (!text) return 0;
  const char *at = text + _position._offset;
  while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
  int32_t line = 1;
  for (const char *c = text; c < at; ++c)
    if (*c == '\n') ++line;
  return line;
}
