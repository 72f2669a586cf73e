// The records of a script dialog, timer ids and the registry of live dialogs.
#include "script/Dialogs/scriptDialogState.hpp"

#include "script/Dialogs/scriptDialogCommands.hpp"
#include "script/Evaluator/gameVarSpace.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

// Looks up and adds the control and event records of one dialog, and keeps two things for the
// whole process: an atomic counter behind the timer ids and a mutex-guarded map from window handle
// to live dialog. Timer ids travel as text, so a formatter and a hexadecimal reader convert them
// both ways, and the same reader turns a handle's text back into a number. A dialog can be found
// by its handle only between registration and unregistration, and the map holds plain pointers
// without owning the dialogs.
RString ScriptDialogControl::Kind() const
{
  return _descriptor.Size() > 0 ? _descriptor[0].GetString() : RString();
}

const ScriptDialogControl *ScriptDialogState::FindControl(int32_t id) const
{
  // The tree orders controls by id alone, so a key with just the id filled in finds the full
  // record.
  ScriptDialogControl key;
  key._id = id;
  return _controls.Find(key);
}

const ScriptDialogEvent *ScriptDialogState::FindEvent(int32_t control, int32_t code) const
{
  ScriptDialogEvent key;
  key._control = control;
  key._code = code;
  return _events.Find(key);
}

bool ScriptDialogState::AddEvent(int32_t control, int32_t code, const GameValue &handler)
{
  ScriptDialogEvent event;
  event._control = control;
  event._code = code;
  event._handler = handler;
  return _events.Insert(event);
}

namespace
{
constexpr uint32_t FirstTimerId = 1000;
std::atomic<uint32_t> GNextTimerId{FirstTimerId};

struct LiveDialogs
{
  std::mutex _lock;
  std::unordered_map<uint64_t, ScriptDialogState *> _dialogs;
};

LiveDialogs &Live()
{
  static LiveDialogs live;
  return live;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

uint32_t PeekScriptTimerId()
{
  return GNextTimerId.load();
}

void AdvanceScriptTimerId(uint32_t used)
{
  // Wrapping after 2147483647 keeps bit 31 clear, the bit that marks list-view burst timers.
  uint32_t next = used >= 2147483647u ? FirstTimerId : used + 1;
  // The exchange succeeds only while the counter still equals the used id; otherwise it has moved
  // on already and stays as it is.
  GNextTimerId.compare_exchange_strong(used, next);
}

RString ScriptTimerName(uint32_t id)
{
  char text[16];
  std::snprintf(text, sizeof text, "Timer%08X", unsigned(id));
  return RString(text);
}

namespace
{
// Reads "%x": blanks, a sign, an optional "0x", then at least one digit.
bool ReadHexNumber(const char *name, uint64_t limit, uint64_t &result)
{
  while (*name == ' ' || (*name >= '\t' && *name <= '\r')) ++name;
  bool negative = *name == '-';
  if (*name == '+' || *name == '-') ++name;
  // The prefix is skipped only when a digit follows, so "0xg" still reads as 0.
  if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && HexDigit(name[2]) >= 0) name += 2;
  if (HexDigit(*name) < 0) return false;
  uint64_t value = 0;
  // With the limit 0xFFFFFFFF, a value above 0x0FFFFFFF cannot take another digit and is pinned to
  // the limit, where it stays for the remaining digits.
  for (; HexDigit(*name) >= 0; ++name)
    value = value > (limit >> 4) ? limit : std::min<uint64_t>(limit, value * 16 + uint64_t(HexDigit(*name)));
  // A minus sign wraps within the limit's width: "-1" gives 0xFFFFFFFF for a timer id.
  result = negative ? (0 - value) & limit : value;
  return true;
}
} // namespace

bool ParseScriptTimerName(const char *name, uint32_t &id)
{
  if (!name) return false;
  for (const char *prefix = "Timer"; *prefix; ++prefix, ++name)
    if (*name != *prefix) return false;
  uint64_t value = 0;
  if (!ReadHexNumber(name, 0xFFFFFFFFu, value)) return false;
  id = uint32_t(value);
  return true;
}

bool ParseDialogHandle(const char *text, uint64_t &handle)
{
  return text && ReadHexNumber(text, ~uint64_t(0), handle);
}

void RegisterScriptDialog(uint64_t window, ScriptDialogState *dialog)
{
  std::lock_guard<std::mutex> guard(Live()._lock);
  Live()._dialogs[window] = dialog;
}

void UnregisterScriptDialog(uint64_t window)
{
  std::lock_guard<std::mutex> guard(Live()._lock);
  Live()._dialogs.erase(window);
}

ScriptDialogState *FindScriptDialog(uint64_t window, const GameState *state)
{
  std::lock_guard<std::mutex> guard(Live()._lock);
  auto found = Live()._dialogs.find(window);
  if (found == Live()._dialogs.end() || found->second->_state != state) return nullptr;
  return found->second;
}

bool SetCurrentScriptDialog(GameVarSpace &scope, const char *text)
{
  scope.VarLocal("___current_dialog");
  return scope.VarSet("___current_dialog", GameValue(text), false);
}
