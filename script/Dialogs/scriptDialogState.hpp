#pragma once
// The records of one running script dialog: its controls with the variables they are
// bound to, its event handlers and timers, and the counters that let nested handlers
// cooperate; the process-wide timer ids and the registry of live script dialogs.

#include "base/BTree/bTree.hpp"
#include "script/Evaluator/gameValue.hpp"

#include <climits>
#include <cstdint>
#include <map>

class GameState;

// Event codes of the description's event items.
enum ScriptDialogEventCode : int32_t
{
  DialogEventEnter = 0,
  DialogEventExit = 1,
  DialogEventChange = 2,
  DialogEventClick = 3,
  DialogEventDblClick = 4,
  DialogEventRClick = 5,
  DialogEventRDblClick = 6,
  DialogEventExitChanged = 7,
  DialogEventInit = 8,
  DialogEventExitDialog = 9,
};

// The control id of the dialog's own events.
inline constexpr int32_t DialogItself = -1;
// The control id that names no control: the id of a label, and of the focus before any
// control had it.
inline constexpr int32_t NoDialogControl = -1;

struct ScriptDialogControl
{
  int32_t _id = 0;
  RString _name;
  // The item's descriptor; its elements share the description's values.
  GameArrayType _descriptor;

  bool operator<(const ScriptDialogControl &other) const { return _id < other._id; }
  // Element 0 of the descriptor.
  RString Kind() const;
};

struct ScriptDialogEvent
{
  int32_t _control = 0;
  int32_t _code = 0;
  GameValue _handler;

  bool operator<(const ScriptDialogEvent &other) const
  {
    return _code != other._code ? _code < other._code : _control < other._control;
  }
};

class ScriptDialogState
{
public:
  static constexpr int32_t NoStop = INT_MAX;

  BTree<ScriptDialogControl> _controls;
  BTree<ScriptDialogEvent> _events;
  // Timer id to handler.
  std::map<uint32_t, GameValue> _timers;
  // Runs the handlers; not owned.
  GameState *_state = nullptr;
  // The dialog window's handle as lower-case hexadecimal text, what handlers find in
  // "___current_dialog".
  RString _windowText;
  bool _changed = false;
  int32_t _handlerDepth = 0;
  int32_t _stopDepth = NoStop;
  int32_t _focused = NoDialogControl;

  ScriptDialogState() = default;
  ScriptDialogState(const ScriptDialogState &) = delete;
  ScriptDialogState &operator=(const ScriptDialogState &) = delete;

  const ScriptDialogControl *FindControl(int32_t id) const;
  const ScriptDialogEvent *FindEvent(int32_t control, int32_t code) const;
  // False, with nothing added, when the control has this event already.
  bool AddEvent(int32_t control, int32_t code, const GameValue &handler);
  // Every control in id order.
  template <class Function>
  void ForEachControl(Function function) const
  {
    BTreeIterator<ScriptDialogControl> it(_controls);
    while (const ScriptDialogControl *control = it.Next()) function(*control);
  }

  // What `dlgYield` answers: no stop requested for the running depth.
  bool MayContinue() const { return _handlerDepth < _stopDepth; }
  // The running handler and the one it interrupted are asked to finish; a handler that
  // interrupted none cannot stop itself this way.
  void StopEvent()
  {
    if (_handlerDepth > 1) _stopDepth = _handlerDepth - 1;
  }
  void StopAllEvents() { _stopDepth = 1; }
  // The dialog ends: every running handler is asked to finish.
  void StopForEnd() { _stopDepth = 0; }
  // Around one handler run.
  void EnterHandler() { ++_handlerDepth; }
  void LeaveHandler()
  {
    if (_handlerDepth == _stopDepth) _stopDepth = NoStop;
    --_handlerDepth;
  }
};

// Timer ids: one counter for the process, from 1000, back to 1000 after 2147483647.
uint32_t PeekScriptTimerId();
// Advances the counter past the id, unless another timer took it meanwhile.
void AdvanceScriptTimerId(uint32_t used);
// "Timer%08X".
RString ScriptTimerName(uint32_t id);
// The id of a name read as "Timer%X": "Timer", optional blanks and sign, an optional
// "0x", then at least one hexadecimal digit (a value past 32 bits saturates); false when
// the name does not match.
bool ParseScriptTimerName(const char *name, uint32_t &id);

// A window handle from its text as "%x" reads one (blanks, sign, optional "0x", digits;
// saturating past 64 bits); false when there is no digit.
bool ParseDialogHandle(const char *text, uint64_t &handle);

// The live script dialogs of the process, by window handle: only a window registered here
// is a script dialog, so that a handle a script names is never taken for one otherwise.
void RegisterScriptDialog(uint64_t window, ScriptDialogState *dialog);
void UnregisterScriptDialog(uint64_t window);
// The dialog of the window when it is a live script dialog run by this script state;
// null otherwise.
ScriptDialogState *FindScriptDialog(uint64_t window, const GameState *state);
