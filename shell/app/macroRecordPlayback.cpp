// The macro recorder and player: the recording hook, the descriptions of target windows,
// the playback steps with their input injection, and finding a target again.
#include "shell/app/macroRecordPlayback.hpp"

#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace
{
// The mouse and key messages that are recorded.
bool IsClientMouse(UINT message) { return message >= 0x200 && message <= 0x20D; }
bool IsNonClientMouse(UINT message) { return message >= 0xA0 && message <= 0xA9; }
bool IsKeyMessage(UINT message)
{
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}
bool IsButtonDown(UINT message)
{
  switch (message)
  {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
    return true;
  default:
    return false;
  }
}

// The buttons of a non-client message: the live states of the three buttons, except that
// the button the message itself presses is down and the one it releases is up. The live
// state may not yet (or no longer) show the message's own change when the message is
// taken from the queue; a press recorded without its button would play as a plain move.
int32_t NonClientButtons(UINT message)
{
  int32_t buttons = ((::GetAsyncKeyState(VK_LBUTTON) < 0) ? MK_LBUTTON : 0) |
                    ((::GetAsyncKeyState(VK_RBUTTON) < 0) ? MK_RBUTTON : 0) |
                    ((::GetAsyncKeyState(VK_MBUTTON) < 0) ? MK_MBUTTON : 0);
  switch (message)
  {
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK:
    return buttons | MK_LBUTTON;
  case WM_NCRBUTTONDOWN:
  case WM_NCRBUTTONDBLCLK:
    return buttons | MK_RBUTTON;
  case WM_NCMBUTTONDOWN:
  case WM_NCMBUTTONDBLCLK:
    return buttons | MK_MBUTTON;
  case WM_NCLBUTTONUP:
    return buttons & ~MK_LBUTTON;
  case WM_NCRBUTTONUP:
    return buttons & ~MK_RBUTTON;
  case WM_NCMBUTTONUP:
    return buttons & ~MK_MBUTTON;
  default:
    return buttons;
  }
}

bool IsTopLevel(HWND window) { return ::GetParent(window) == ::GetWindow(window, GW_OWNER); }

HWND TopLevelOf(HWND window)
{
  for (int depth = 0; window && !IsTopLevel(window) && depth < 64; ++depth)
    window = ::GetParent(window);
  return window;
}

bool IsOwnWindow(HWND window)
{
  DWORD process = 0;
  return window && ::GetWindowThreadProcessId(window, &process) && process == ::GetCurrentProcessId();
}

std::string ClassOf(HWND window)
{
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TitleOf(HWND window)
{
  char title[256] = {};
  ::GetWindowTextA(window, title, sizeof title);
  return title;
}

// The window's index among its parent's children, in the platform's order; -1 when it
// is not found.
int32_t ChildIndex(HWND window)
{
  HWND parent = ::GetParent(window);
  int32_t index = 0;
  for (HWND child = parent ? ::GetWindow(parent, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
  {
    if (child == window)
      return index;
    ++index;
  }
  return -1;
}

// The path of a window: "T" for a top-level one, else its parent's path and its index;
// a level that would leave fewer than 10 of the 256 characters free is left out, with
// the levels below it.
std::string PathOf(HWND window)
{
  std::deque<int32_t> indices;
  for (int depth = 0; window && !IsTopLevel(window) && depth < 64; ++depth)
  {
    indices.push_front(ChildIndex(window));
    window = ::GetParent(window);
  }
  std::string path = "T";
  for (int32_t index : indices)
  {
    std::string part = "," + std::to_string(index);
    if (path.size() + part.size() + 1 > 256 - 10)
      break;
    path += part;
  }
  return path;
}

struct TopSearch
{
  const MacroEvent *event;
  bool byTitle;
  HWND found;
};

BOOL CALLBACK FindOwnTopLevel(HWND window, LPARAM context)
{
  auto *search = reinterpret_cast<TopSearch *>(context);
  if (!IsOwnWindow(window) || ClassOf(window) != search->event->topClass ||
      (search->byTitle && TitleOf(window) != search->event->topName))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The descendants of top at the depth, in child order: the first with the control id
// (and the client size when asked).
HWND FindAtDepth(HWND top, int32_t depth, const MacroEvent &event, bool withSize)
{
  std::vector<HWND> level = {top};
  for (int32_t d = 0; d < depth && !level.empty() && d < 64; ++d)
  {
    std::vector<HWND> next;
    for (HWND parent : level)
      for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        next.push_back(child);
    level.swap(next);
  }
  if (depth == 0)
    return nullptr;
  for (HWND window : level)
  {
    if (::GetDlgCtrlID(window) != event.control)
      continue;
    RECT client;
    ::GetClientRect(window, &client);
    if (!withSize || (client.right == event.winSize[0] && client.bottom == event.winSize[1]))
      return window;
  }
  return nullptr;
}

bool KeyHeld(int key) { return ::GetAsyncKeyState(key) < 0 || ::GetKeyState(key) < 0; }
} // namespace

CMacroRecordPlayback::~CMacroRecordPlayback()
{
  if (_recordHook)
    ::UnhookWindowsHookEx(_recordHook);
  if (_idleHook)
    ::UnhookWindowsHookEx(_idleHook);
  if (_playing && _frame)
    GTimerClock->KillTimer(_frame, PlaybackTimer);
  if (_active == this)
    _active = nullptr;
}

// ---------------------------------------------------------------------------------------
// Recording.

void CMacroRecordPlayback::StartRecording()
{
  if (_playing || _recordHook)
    return;
  _events.clear();
  _recordHook = ::SetWindowsHookExA(WH_GETMESSAGE, &RecordHook, nullptr, ::GetCurrentThreadId());
  _active = this;
  _previousTarget = nullptr;
  _hasLastKey = false;
}

void CMacroRecordPlayback::StopRecording()
{
  if (_playing || !_recordHook)
    return;
  ::UnhookWindowsHookEx(_recordHook);
  _recordHook = nullptr;
  if (_active == this)
    _active = nullptr;
}

LRESULT CALLBACK CMacroRecordPlayback::RecordHook(int code, WPARAM wParam, LPARAM lParam)
{
  if (code == HC_ACTION && wParam == PM_REMOVE && _active && _active->_recordHook && !_active->_playing)
    _active->Record(*reinterpret_cast<const MSG *>(lParam));
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CMacroRecordPlayback::DescribeTarget(HWND target, MacroEvent &event) const
{
  event.path = PathOf(target);
  HWND top = TopLevelOf(target);
  event.topName = top ? TitleOf(top) : std::string();
  event.topClass = top ? ClassOf(top) : std::string();
  event.isMainFrame = top && top == _frame;
  event.hasFocus = ::GetFocus() == target;
  event.capture = ::GetCapture() == target;
  event.control = ::GetDlgCtrlID(target);
  RECT client = {};
  ::GetClientRect(target, &client);
  event.winSize[0] = client.right, event.winSize[1] = client.bottom;
  POINT centre = {client.right / 2, client.bottom / 2};
  ::ClientToScreen(target, &centre);
  event.screenPoint[0] = centre.x, event.screenPoint[1] = centre.y;
}

void CMacroRecordPlayback::Record(const MSG &message)
{
  if (IsClientMouse(message.message) || IsNonClientMouse(message.message))
  {
    HWND under = ::WindowFromPoint(message.pt);
    HWND target = ::GetCapture();
    if (!target || (under && ClassOf(under) == "#32768"))
    {
      target = under;
      if (target)
      {
        POINT local = message.pt;
        ::ScreenToClient(target, &local);
        HWND child = ::ChildWindowFromPoint(target, local);
        if (child && child != target)
          target = child;
      }
    }
    if (!target)
      return;
    MacroEvent event;
    DescribeTarget(target, event);
    event.kind = MacroEvent::Mouse;
    POINT local = message.pt;
    ::ScreenToClient(target, &local);
    event.x = local.x, event.y = local.y;
    event.screenPoint[0] = message.pt.x, event.screenPoint[1] = message.pt.y;
    if (IsNonClientMouse(message.message))
      event.buttons = NonClientButtons(message.message);
    else
      event.buttons = int32_t(LOWORD(message.wParam));
    event.message = int32_t(message.message);
    event.hwndChange = target != _previousTarget;
    _previousTarget = target;
    if (IsButtonDown(message.message) && !_events.empty() && !_events.back().capture)
      event.capture = false;
    _events.push_back(std::move(event));
    return;
  }
  if (!IsKeyMessage(message.message))
    return;
  // The same message seen twice (peeked and removed by nested loops) counts once.
  if (_hasLastKey && _lastKey.key == message.wParam && _lastKey.message == message.message &&
      _lastKey.time == LONG(message.time))
    return;
  _lastKey = KeyMessage{message.wParam, message.message, LONG(message.time)};
  _hasLastKey = true;
  MacroEvent event;
  if (message.hwnd)
    DescribeTarget(message.hwnd, event);
  event.kind = MacroEvent::Keyboard;
  event.hwndChange = false;
  event.x = int32_t(message.wParam);
  event.y = int32_t(uint32_t(message.lParam));
  _events.push_back(std::move(event));
}

// ---------------------------------------------------------------------------------------
// Playback.

void CMacroRecordPlayback::StartPlayback()
{
  if (_playing || _recordHook || _events.empty())
    return;
  ::GetCursorPos(&_savedCursor);
  _playing = true;
  _next = 0;
  _previousButtons = 0;
  _active = this;
  _idleHook = ::SetWindowsHookExA(WH_FOREGROUNDIDLE, &IdleHook, nullptr, ::GetCurrentThreadId());
  if (_frame)
    GTimerClock->SetTimer(_frame, PlaybackTimer, 1, &TimerProc);
  _paused = false;
  _slowed = false;
  _lastPress = POINT{-1000, -1000};
  _previousTarget = nullptr;
}

void CMacroRecordPlayback::StopPlayback()
{
  if (!_playing)
    return;
  _playing = false;
  if (_active == this)
    _active = nullptr;
  if (_idleHook)
    ::UnhookWindowsHookEx(_idleHook);
  _idleHook = nullptr;
  if (_frame)
    GTimerClock->KillTimer(_frame, PlaybackTimer);
  ::SetCursorPos(_savedCursor.x, _savedCursor.y);
  ReleaseKeys(-1);
}

LRESULT CALLBACK CMacroRecordPlayback::IdleHook(int, WPARAM, LPARAM)
{
  if (_active && _active->_playing)
    _active->Step();
  return 0;
}

void CALLBACK CMacroRecordPlayback::TimerProc(HWND, UINT, UINT_PTR, DWORD)
{
  if (_active && _active->_playing)
    _active->Step();
}

void CMacroRecordPlayback::Step()
{
  if (_inStep || !_playing)
    return;
  _inStep = true;
  DWORD now = GTimerClock->GetTickCount();
  if (_paused && int32_t(now - _pauseUntil) < 0)
  {
    _inStep = false;
    return;
  }
  _paused = false;
  if (_frame)
    ::PostMessageA(_frame, KeepAliveMessage, 0, 0);
  bool stop = true;
  if (size_t(_next) < _events.size() && !(KeyHeld(VK_ESCAPE) && KeyHeld(VK_SHIFT)))
  {
    HWND front = ::GetForegroundWindow();
    if (front && ::GetWindowThreadProcessId(front, nullptr) == ::GetCurrentThreadId())
    {
      const MacroEvent &event = _events[size_t(_next++)];
      if (event.kind == MacroEvent::Keyboard)
      {
        PlayKey(event);
        stop = false;
      }
      else if (event.kind == MacroEvent::Mouse)
        stop = !PlayMouse(event);
    }
    else
    {
      ReleaseKeys(_next);
      // Yes tries the same event again at the next step.
      stop = ShowMessageBox(UINT(StringLostFocus), MB_YESNO | MB_ICONWARNING) != IDYES;
    }
  }
  if (stop)
    StopPlayback();
  _inStep = false;
}

void CMacroRecordPlayback::PlayKey(const MacroEvent &event, bool forceUp) const
{
  uint32_t flags = event.KeyFlags();
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = WORD(event.VirtualKey());
  input.ki.wScan = WORD((flags >> 16) & 0xFF);
  input.ki.dwFlags = ((flags & 0x01000000u) ? KEYEVENTF_EXTENDEDKEY : 0) |
                     ((forceUp || (flags & 0x80000000u)) ? KEYEVENTF_KEYUP : 0);
  input.ki.time = ::GetTickCount();
  // A release is sent once; a press as often as its repeat count says.
  uint32_t repeat = forceUp ? 1 : (flags & 0xFFFF);
  for (uint32_t i = 0; i < repeat; ++i)
    ::SendInput(1, &input, sizeof input);
}

void CMacroRecordPlayback::RefuseTarget()
{
  ReleaseKeys(_next);
  ShowMessageBox(UINT(StringTargetMissing), MB_OK | MB_ICONERROR);
}

bool CMacroRecordPlayback::PlayMouse(const MacroEvent &event)
{
  HWND target = _previousTarget;
  if (event.hwndChange || !target || !::IsWindow(target))
    target = ResolveTarget(event);
  if (!target)
  {
    if (event.buttons & 0x13)
    {
      RefuseTarget();
      return false;
    }
    return true;
  }
  POINT screen = {event.x, event.y};
  ::ClientToScreen(target, &screen);
  // Input goes where the point is: both the target and the window there must be the
  // editor's own, so that a macro never clicks into another program.
  if (!IsOwnWindow(target) || !IsOwnWindow(::WindowFromPoint(screen)))
  {
    RefuseTarget();
    return false;
  }
  _previousTarget = target;
  int32_t width = std::max(1, ::GetSystemMetrics(SM_CXSCREEN));
  int32_t height = std::max(1, ::GetSystemMetrics(SM_CYSCREEN));
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG(int64_t(screen.x) * 65535 / width);
  input.mi.dy = LONG(int64_t(screen.y) * 65535 / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  struct Button
  {
    int32_t bit;
    DWORD down, up;
  };
  const Button buttons[] = {{MK_LBUTTON, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                            {MK_RBUTTON, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
                            {MK_MBUTTON, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
  bool press = false, release = false;
  for (const Button &b : buttons)
    if ((event.buttons ^ _previousButtons) & b.bit)
    {
      bool down = (event.buttons & b.bit) != 0;
      input.mi.dwFlags |= down ? b.down : b.up;
      press |= down, release |= !down;
    }
  if (press)
  {
    // A second press on the same spot is a double click: slowed, so that the program
    // sees two clicks, and a pause follows its release.
    if (std::abs(screen.x - _lastPress.x) < 5 && std::abs(screen.y - _lastPress.y) < 5)
    {
      ::Sleep(500);
      _slowed = true;
    }
    _lastPress = screen;
  }
  input.mi.time = ::GetTickCount();
  ::SendInput(1, &input, sizeof input);
  if (release && _slowed)
  {
    _pauseUntil = GTimerClock->GetTickCount() + 600;
    _paused = true;
    _slowed = false;
    _lastPress = POINT{-1000, -1000};
  }
  _previousButtons = event.buttons;
  return true;
}

HWND CMacroRecordPlayback::ResolveTarget(const MacroEvent &event) const
{
  HWND capture = ::GetCapture();
  if (event.capture && capture)
    return capture;
  // The top-level window, among the editor's own first.
  HWND top = nullptr;
  if (event.isMainFrame)
    top = _frame;
  if (!top)
  {
    for (bool byTitle : {true, false})
    {
      TopSearch search{&event, byTitle, nullptr};
      ::EnumWindows(&FindOwnTopLevel, reinterpret_cast<LPARAM>(&search));
      if ((top = search.found))
        break;
    }
  }
  if (!top)
    top = TopLevelOf(::WindowFromPoint(POINT{event.screenPoint[0], event.screenPoint[1]}));
  if (!top)
    return nullptr;
  // The path below it: the first child, then that many next siblings, per level.
  HWND reached = top;
  int32_t depth = 0;
  size_t at = event.path.find(',');
  while (reached && at != std::string::npos)
  {
    ++depth;
    long index = std::strtol(event.path.c_str() + at + 1, nullptr, 10);
    HWND child = index >= 0 ? ::GetWindow(reached, GW_CHILD) : nullptr;
    for (long i = 0; child && i < index; ++i)
      child = ::GetWindow(child, GW_HWNDNEXT);
    reached = child;
    at = event.path.find(',', at + 1);
  }
  if (reached && ::GetDlgCtrlID(reached) == event.control)
    return reached;
  if (HWND sized = FindAtDepth(top, depth, event, true))
    return sized;
  return FindAtDepth(top, depth, event, false);
}

void CMacroRecordPlayback::ReleaseKeys(int32_t count) const
{
  for (const auto &[key, index] : HeldKeys(_events, count))
    PlayKey(_events[size_t(index)], true);
}
