// The script dialog commands on the Windows build: `dialogBox`, the commands on the running
// dialog, message boxes, timers, yielding and stopping, and window geometry.
#include "script/Dialogs/scriptDialogCommands.hpp"

#include "script/Dialogs/dialogDescription.hpp"
#include "script/Dialogs/scriptDialogWindow_win.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
GameValue NilOf(GameType type)
{
  return GameValue(CreateNil(type));
}

// The text of "___current_dialog" through the state, local scopes first.
RString CurrentDialogText(GameState *state)
{
  GameValue value = state->VarGet("___current_dialog");
  return value.GetType() == GameString ? value.GetString() : RString();
}

// The window "___current_dialog" names, or null (no owner).
HWND CurrentOwner(GameState *state)
{
  // Any live window will do as an owner, so unlike GetCurrentScriptDialog this sets no error. A
  // missing, unreadable or stale handle just means no owner.
  uint64_t handle = 0;
  RString text = CurrentDialogText(state);
  if (text.IsEmpty() || !ParseDialogHandle(text, handle)) return nullptr;
  HWND window = reinterpret_cast<HWND>(uintptr_t(handle));
  return IsWindow(window) ? window : nullptr;
}

// The running script dialog the commands act on: only a live dialog of this script
// state counts, so that no other window's data is ever taken for a dialog's records.
struct CurrentDialog
{
  HWND window = nullptr;
  ScriptDialogState *state = nullptr;
  explicit operator bool() const { return state != nullptr; }
};

// Every command on the running dialog goes through here. Each of the three failures sets its own
// error and returns an empty result, so a caller only tests it and returns.
CurrentDialog GetCurrentScriptDialog(GameState *state)
{
  CurrentDialog dialog;
  RString text = CurrentDialogText(state);
  if (text.IsEmpty())
  {
    state->SetError(EvalForeign, "No active dialog");
    return dialog;
  }
  uint64_t handle = 0;
  if (!ParseDialogHandle(text, handle) || handle == 0)
  {
    state->SetError(EvalForeign, "NULL dialog");
    return dialog;
  }
  // The lookup receives the script state as well as the handle. The window is filled in only after
  // it succeeds, so an empty result has both fields null.
  dialog.state = FindScriptDialog(handle, state);
  if (!dialog.state)
  {
    state->SetError(EvalForeign, "Current window is not controled by the script");
    return dialog;
  }
  dialog.window = reinterpret_cast<HWND>(uintptr_t(handle));
  return dialog;
}

int32_t Rounded(float value)
{
  return DialogNumber(GameValue(value));
}

// Milliseconds from seconds, within what the platform's calls take.
DWORD Milliseconds(float seconds)
{
  // Computed in double, where even the largest float times 1000 stays finite. 0.25 gives 250,
  // while negative, infinite and NaN values give 0. The upper cap also keeps Sleep from receiving
  // its INFINITE value.
  double ms = std::nearbyint(double(seconds) * 1000.0);
  if (!std::isfinite(ms) || ms < 0) return 0;
  return DWORD(std::min(ms, double(0x7FFFFFFF)));
}

// Exactly two numbers.
bool TwoNumbers(const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  return array.Size() == 2 && array[0].GetType() == GameScalar && array[1].GetType() == GameScalar;
}

GameValue Numbers(std::initializer_list<LONG> values)
{
  GameArrayType array;
  // Script numbers are floats, so values beyond 2^24 may lose their last digits.
  for (LONG value : values) array.Add(GameValue(float(value)));
  return GameValue(array);
}

void RedrawNow(HWND window)
{
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
}

// --- Binary ---

GameValue EnableControl(GameState *state, const GameValue &left, const GameValue &right)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  HWND item = GetDlgItem(dialog.window, Rounded(left.GetScalar()));
  if (!item) return GameValue(false);
  // This is EnableWindow's answer, the previous state: true means the control was disabled before
  // the call, not that the call worked. A missing control gives false too.
  return GameValue(EnableWindow(item, right.GetBool()) != FALSE);
}

GameValue VisibleControl(GameState *state, const GameValue &left, const GameValue &right)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  HWND item = GetDlgItem(dialog.window, Rounded(left.GetScalar()));
  if (!item) return GameValue(false);
  // ShowWindow also reports the previous state, so true means the control was visible before.
  return GameValue(ShowWindow(item, right.GetBool() ? SW_SHOW : SW_HIDE) != FALSE);
}

GameValue UpdateList(GameState *state, const GameValue &left, const GameValue &right)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return GameValue(false);
  WinDialogControls controls(dialog.window);
  RefillDialogLists(*dialog.state, controls, left.GetString(), right.GetArray());
  RedrawNow(dialog.window);
  return GameValue(true);
}

GameValue UpdateMCList(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &argument = right.GetArray();
  // The argument is checked before the dialog is looked up, so a malformed one reports a type
  // error even when no dialog is running.
  if (argument.Size() < 1 || argument[0].GetType() != GameArray)
  {
    state->SetError(EvalType);
    return NilOf(GameScalar);
  }
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return GameValue(false);
  WinDialogControls controls(dialog.window);
  return GameValue(float(UpdateDialogListView(*dialog.state, controls, left.GetString(), argument)));
}

// --- Unary ---

GameValue DialogBoxCommand(GameState *state, const GameValue &argument)
{
  ScriptDialogTemplate dialogTemplate;
  ScriptDialogState dialog;
  // BuildScriptDialog has already set the error when it returns false, so nothing is added here
  // and no window is opened.
  if (!BuildScriptDialog(state, argument.GetArray(), dialogTemplate, dialog)) return NilOf(GameScalar);
  dialog._state = state;
  // The template and the records are locals of this call, so they last only until RunScriptDialog
  // returns. The owner is looked up before the new dialog runs.
  return GameValue(float(RunScriptDialog(dialogTemplate.GetBytes(), CurrentOwner(state), dialog)));
}

GameValue MessageBoxCommand(GameState *state, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  // Text and flags are required; the caption is optional.
  if (array.Size() < 2)
  {
    state->SetError(EvalType);
    return GameValue(0.0f);
  }
  RString text = array[0].GetType() == GameString ? array[0].GetString() : array[0].GetText();
  RString caption = array.Size() > 2 ? array[2].GetString() : RString("Message from script.");
  // The task-modal bit is added to whatever the script asks for, so flags of 4 become 0x2004.
  // Without an owner window it still blocks the thread's other top-level windows.
  UINT flags = UINT(Rounded(array[1].GetScalar())) | MB_TASKMODAL;
  return GameValue(float(MessageBoxA(CurrentOwner(state), text, caption, flags)));
}

GameValue GetControls(GameState *state, const GameValue &argument)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameArray);
  RString name = argument.GetString();
  GameArrayType ids;
  // Several controls may be bound to one name, so the answer is a list in the order of the walk.
  // It is empty when no name matches; the comparison is case-sensitive.
  dialog.state->ForEachControl([&](const ScriptDialogControl &control) {
    if (std::strcmp(control._name, name) == 0) ids.Add(GameValue(float(control._id)));
  });
  return GameValue(ids);
}

GameValue SetFocusCommand(GameState *state, const GameValue &argument)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  HWND item = GetDlgItem(dialog.window, Rounded(argument.GetScalar()));
  if (!item) return GameValue(false);
  // Sent as a dialog message instead of calling SetFocus, so that the dialog manager also updates
  // the default button and the edit selection. TRUE says that the first parameter is a window
  // handle.
  SendMessageA(dialog.window, WM_NEXTDLGCTL, WPARAM(item), TRUE);
  return GameValue(true);
}

GameValue Update(GameState *state, const GameValue &argument)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameNothing);
  WinDialogControls controls(dialog.window);
  RefreshDialogControls(*dialog.state, controls, argument.GetString());
  RedrawNow(dialog.window);
  return GameValue(true);
}

GameValue Sync(GameState *state, const GameValue &argument)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  WinDialogControls controls(dialog.window);
  RString name = argument.GetString();
  // The ids are collected first, so the walk over the records is finished before
  // StoreDialogControl works on them.
  std::vector<int32_t> ids;
  dialog.state->ForEachControl([&](const ScriptDialogControl &control) {
    if (std::strcmp(control._name, name) == 0) ids.push_back(control._id);
  });
  for (int32_t id : ids) StoreDialogControl(*dialog.state, controls, id);
  return NilOf(GameBool);
}

GameValue Close(GameState *state, const GameValue &argument)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  int32_t code = Rounded(argument.GetScalar());
  // An exit handler gets the code as its argument and may keep the dialog open: if the run counts
  // as consumed, the command returns false and the dialog is not ended. Without such a handler it
  // ends at once.
  if (const ScriptDialogEvent *event = dialog.state->FindEvent(DialogItself, DialogEventExitDialog))
  {
    // Taken into a local before the run, so the call does not go through the pointer into the
    // event records while the handler is working.
    GameValue handler = event->_handler;
    GameValue thisValue{float(code)};
    WinDialogControls controls(dialog.window);
    if (HandlerConsumed(*dialog.state, controls, RunDialogHandler(*dialog.state, handler, &thisValue)))
      return GameValue(false);
  }
  EndScriptDialog(dialog.window, *dialog.state, code);
  return GameValue(true);
}

GameValue ShowConsole(GameState *, const GameValue &argument)
{
  return GameValue((argument.GetBool() ? AllocConsole() : FreeConsole()) != FALSE);
}

GameValue SetTimerCommand(GameState *state, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  if (array.Size() != 2 || array[0].GetType() != GameScalar || array[1].GetType() != GameString)
  {
    state->SetError(EvalType);
    return NilOf(GameString);
  }
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameString);
  // The id is only peeked at here and advanced after SetTimer succeeds, so a failed call uses up
  // no id.
  uint32_t id = PeekScriptTimerId();
  if (!SetTimer(dialog.window, id, Milliseconds(array[0].GetScalar()), ScriptDialogTimerProc)) return GameValue("");
  // Recording the handler after starting the timer is early enough, because the timer procedure
  // runs only when this thread dispatches messages.
  dialog.state->_timers[id] = array[1];
  AdvanceScriptTimerId(id);
  return GameValue(ScriptTimerName(id));
}

GameValue UnsetTimer(GameState *state, const GameValue &argument)
{
  uint32_t id = 0;
  // The name is parsed first, so text that is not a timer name gives false without the error for a
  // missing dialog.
  if (!ParseScriptTimerName(argument.GetString(), id)) return GameValue(false);
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  // The handler goes first. KillTimer does not remove timer messages already in the queue, so one
  // may still arrive after this.
  dialog.state->_timers.erase(id);
  return GameValue(KillTimer(dialog.window, id) != FALSE);
}

GameValue Delay(GameState *, const GameValue &argument)
{
  // Blocks the whole thread, so no window of it handles messages in the meantime. dlgYield is the
  // command that lets them through.
  Sleep(Milliseconds(argument.GetScalar()));
  return NilOf(GameNothing);
}

// Moves (x, y) or sizes (width, height) the dialog window by the two numbers, keeping the
// rest and the z-order.
GameValue Place(GameState *state, const GameValue &argument, UINT keep)
{
  if (!TwoNumbers(argument))
  {
    state->SetError(EvalType);
    return NilOf(GameNothing);
  }
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameNothing);
  const GameArrayType &pair = argument.GetArray();
  int a = Rounded(pair[0].GetScalar());
  int b = Rounded(pair[1].GetScalar());
  // The flag to keep one half also selects the other: with SWP_NOSIZE the numbers are a position,
  // otherwise a size. Both are pixels, so sizes in dialog units go through dlgMapRect first.
  bool move = keep == SWP_NOSIZE;
  SetWindowPos(dialog.window, nullptr, move ? a : 0, move ? b : 0, move ? 0 : a, move ? 0 : b,
               keep | SWP_NOZORDER | SWP_NOACTIVATE);
  return NilOf(GameNothing);
}

GameValue Move(GameState *state, const GameValue &argument)
{
  return Place(state, argument, SWP_NOSIZE);
}

GameValue Size(GameState *state, const GameValue &argument)
{
  return Place(state, argument, SWP_NOMOVE);
}

// Turns a client size in dialog units into the pixel size of the whole window, which is what
// dlgSize takes.
GameValue MapRect(GameState *state, const GameValue &argument)
{
  if (!TwoNumbers(argument))
  {
    state->SetError(EvalType);
    return NilOf(GameArray);
  }
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameArray);
  const GameArrayType &size = argument.GetArray();
  RECT rect{0, 0, Rounded(size[0].GetScalar()), Rounded(size[1].GetScalar())};
  // The order matters, because AdjustWindowRectEx works in pixels. It moves the left and top edges
  // below zero, hence the subtraction at the end: with 8-pixel borders, 0 to 300 becomes -8 to
  // 308, a width of 316.
  MapDialogRect(dialog.window, &rect);
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(dialog.window, GWL_STYLE)), GetMenu(dialog.window) != nullptr,
                     DWORD(GetWindowLongA(dialog.window, GWL_EXSTYLE)));
  return Numbers({rect.right - rect.left, rect.bottom - rect.top});
}

// --- Nular ---

GameValue WaitCursor(GameState *)
{
  // Lasts only until the cursor is set again, which normally happens at the next mouse move over a
  // window.
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  return GameValue(true);
}

GameValue YieldCommand(GameState *state)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  MSG message;
  // The null window means messages of all the thread's windows are taken, not just the dialog's.
  // The loop ends when the queue is empty and never waits.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    if (message.message == WM_QUIT)
    {
      // The quit belongs to the thread's outer loop.
      PostQuitMessage(int(message.wParam));
      // Without leaving the loop here, the quit message just posted again would be fetched over
      // and over.
      break;
    }
    // Lets the dialog manager handle keys such as Tab and Enter. A message it processed must not
    // be dispatched a second time.
    if (!IsDialogMessageA(dialog.window, &message))
    {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return GameValue(dialog.state->MayContinue());
}

GameValue StopEvent(GameState *state)
{
  if (CurrentDialog dialog = GetCurrentScriptDialog(state)) dialog.state->StopEvent();
  return NilOf(GameBool);
}

GameValue StopAllEvents(GameState *state)
{
  if (CurrentDialog dialog = GetCurrentScriptDialog(state)) dialog.state->StopAllEvents();
  return NilOf(GameBool);
}

// Asks the owner about this dialog by message and acts on the sign of the answer. Zero, also used
// when there is no owner, enables nothing and returns true; a positive answer enables the owner
// and returns true; a negative one enables it but returns false.
GameValue UnlockParent(GameState *state)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameBool);
  HWND owner = GetWindow(dialog.window, GW_OWNER);
  LRESULT answer = owner ? SendMessageA(owner, ScriptDialogQuery, WPARAM(dialog.window), LPARAM(state)) : 0;
  if (answer != 0) EnableWindow(owner, TRUE);
  return GameValue(answer >= 0);
}

GameValue DialogRect(GameState *state)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameArray);
  RECT rect{};
  GetWindowRect(dialog.window, &rect);
  // Position first, then width and height, all in screen pixels.
  return Numbers({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
}

GameValue ScreenRect(GameState *state)
{
  CurrentDialog dialog = GetCurrentScriptDialog(state);
  if (!dialog) return NilOf(GameArray);
  MONITORINFO info{};
  // GetMonitorInfo fails unless the structure's size is set beforehand. The work area it fills in
  // leaves out the taskbar, and the nearest monitor is used even if the dialog lies off screen.
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromWindow(dialog.window, MONITOR_DEFAULTTONEAREST), &info);
  const RECT &work = info.rcWork;
  return Numbers({work.left, work.top, work.right - work.left, work.bottom - work.top});
}

void ThreadCodePage(const char *text, std::u16string &out)
{
  // The first call only measures. Passing -1 counts the terminating zero, so "Ab" gives 3 and two
  // characters are appended. A length of 1 is empty text and 0 a failure; both append nothing.
  int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1) return;
  std::u16string wide(size_t(length), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, reinterpret_cast<wchar_t *>(wide.data()), length);
  out.append(wide.data(), size_t(length - 1));
}
} // namespace

// The tables are built on the first registration and live as long as the program.
bool ScriptDialogsShown()
{
  return true;
}

void RegisterScriptDialogCommands(GameState &state)
{
  // Replaces the converter for the whole process, so templates built from here on read texts in
  // the thread's code page.
  SetDialogTextConverter(ThreadCodePage);
  constexpr GameType Scalar = GameScalar;
  constexpr GameType Array = GameArray;
  constexpr GameType String = GameString;
  constexpr GameType Bool = GameBool;
  constexpr GameType Nothing = GameNothing;
  // Each entry gives the result type, the name, the function and the operand types. The functions
  // read their operands as these types without checking them, so a type changed here needs a
  // matching change in the function.
  static const BinaryOperatorEntry binary[] = {
      {Bool, "dlgEnableControl", 4, EnableControl, Scalar, Bool},
      {Bool, "dlgVisibleControl", 4, VisibleControl, Scalar, Bool},
      {Bool, "dlgUpdateList", 4, UpdateList, String, Array},
      {Scalar, "dlgUpdateMCList", 4, UpdateMCList, String, Array},
  };
  static const UnaryOperatorEntry unary[] = {
      {Scalar, "dialogBox", DialogBoxCommand, Array},   {Scalar, "messageBox", MessageBoxCommand, Array},
      {Array, "dlgGetControls", GetControls, String}, {Bool, "dlgSetFocus", SetFocusCommand, Scalar},
      {Nothing, "dlgUpdate", Update, String},    {Bool, "dlgSync", Sync, String},
      {Bool, "dlgClose", Close, Scalar},         {Bool, "showConsole", ShowConsole, Bool},
      {String, "setTimer", SetTimerCommand, Array}, {Bool, "unsetTimer", UnsetTimer, String},
      {Nothing, "delay", Delay, Scalar},         {Nothing, "dlgMove", Move, Array},
      {Nothing, "dlgSize", Size, Array},         {Array, "dlgMapRect", MapRect, Array},
  };
  static const NularOperatorEntry nular[] = {
      {Bool, "dlgWaitCursor", WaitCursor},      {Bool, "dlgYield", YieldCommand},
      {Bool, "dlgStopEvent", StopEvent},        {Bool, "dlgStopAllEvents", StopAllEvents},
      {Bool, "dlgUnlockParent", UnlockParent},  {Array, "dlgGetDialogRect", DialogRect},
      {Array, "dlgGetScreenRect", ScreenRect},
  };
  state.AddBinaryOperators(int32_t(std::size(binary)), binary);
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
  state.AddNularOperators(int32_t(std::size(nular)), nular);
}
