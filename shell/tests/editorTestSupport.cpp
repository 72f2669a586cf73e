// What the editor's Wine tests share: file reading, the dialog step timer, clicks and
// pictures.
#include "editorTestSupport.hpp"

#include "classlib/windowsHeader.hpp"
#include "classlib/testDriver.hpp"

#include <cstdio>

namespace
{
// Empty while no step is pending; a tick that finds it empty does nothing.
std::function<bool()> GStep;
// One timer drives the step. A timer left running by a step that was forgotten unfinished
// would call the next test's step a second time per tick, also from inside the modal
// loops that step opens.
UINT_PTR GStepTimer = 0;

void StopStepTimer()
{
  // Zeroing the id afterwards makes a second call harmless and lets StepTimer tell a late tick
  // from a live one.
  if (GStepTimer) ::KillTimer(nullptr, GStepTimer);
  GStepTimer = 0;
}

void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD)
{
  // KillTimer does not take back a tick already in the message queue, so one from a replaced timer
  // can still arrive and must not run the new step.
  if (id != GStepTimer)
  {
    ::KillTimer(nullptr, id);
    return;
  }
  if (GStep && GStep())
  {
    if (id == GStepTimer) StopStepTimer();
    GStep = nullptr;
  }
}
} // namespace

void EditorTests::ResetSettings()
{
  ::RegDeleteTreeA(HKEY_CURRENT_USER, AppKey);
  // The delete above took the whole key with it, so this value is the only one the editor finds
  // there.
  DWORD one = 1;
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(AppKey) + "\\CConfig").c_str(), "FirstRun", REG_DWORD, &one,
                    sizeof one);
}

std::string EditorTests::ReadFile(const std::string &path)
{
  std::string bytes;
  if (FILE *file = std::fopen(path.c_str(), "rb"))
  {
    char buffer[4096];
    size_t got;
    // Appending by the count read keeps zero bytes and the short last chunk: a 5000 byte file
    // comes as 4096 and then 904.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

void EditorTests::WhenUp(std::function<bool()> step)
{
  GStep = std::move(step);
  StopStepTimer();
  // Without a window SetTimer ignores the id passed and returns a new one, which has to be kept to
  // stop the timer. Ticks arrive only while this thread dispatches messages.
  GStepTimer = ::SetTimer(nullptr, 0, 50, &StepTimer);
}

void EditorTests::ForgetStep()
{
  GStep = nullptr;
  StopStepTimer();
}

// Blocks for as long as start does; the stages run from the message loop inside it. There must be
// at least one stage, as the first is called before the count is compared.
bool EditorTests::DriveDialog(const std::function<void()> &start, const char *caption,
                              std::vector<std::function<bool(HWND)>> stages, DWORD limitMs)
{
  size_t stage = 0;
  // The tick count wraps to 0 after some 49 days, so the deadline is compared through the signed
  // difference: at 0xFFFFFFF0 with the deadline at 0x10 it is -32, not yet due.
  DWORD deadline = ::GetTickCount() + limitMs;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, caption);
    // No dialog yet means try again at the next tick; past the limit the answer true ends the
    // timer, with stage still short of the count.
    if (!dialog || !::IsWindowVisible(dialog))
      return int(::GetTickCount() - deadline) > 0;
    if (int(::GetTickCount() - deadline) > 0)
    {
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    }
    if (stages[stage](dialog))
      ++stage;
    return stage == stages.size();
  });
  start();
  // The step holds references to this call's locals, so it must be gone before they are, also when
  // start returned early.
  ForgetStep();
  return stage == stages.size();
}

std::string EditorTests::WindowsPath(std::string path)
{
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string EditorTests::WindowText(HWND window)
{
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

void EditorTests::SetKey(int key, bool down)
{
  // SetKeyboardState replaces all 256 keys at once, so the others are read first and written back
  // as they were.
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit is what GetKeyState reports as down; the low toggle bit is cleared either way.
  keys[key & 0xFF] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

void EditorTests::DoubleClickItem(HWND list, int item)
{
  LVITEMA state = {};
  state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  state.state = LVIS_FOCUSED | LVIS_SELECTED;
  ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&state));
  RECT rect = {};
  // LVM_GETITEMRECT reads the wanted part of the item from left before it overwrites the
  // rectangle.
  rect.left = LVIR_LABEL;
  ::SendMessageA(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&rect));
  ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2));
}

std::string EditorTests::ItemText(HWND list, int column, int item)
{
  char text[256] = {};
  LVITEMA get = {};
  get.iSubItem = column;
  get.pszText = text;
  get.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(item), reinterpret_cast<LPARAM>(&get));
  return text;
}

HMENU EditorTests::MainPopup(HWND frame, const char *name)
{
  HMENU bar = ::GetMenu(frame);
  // A window without a menu gives a count of -1, so the loop is skipped and the answer is null.
  for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == name) return ::GetSubMenu(bar, i);
  }
  return nullptr;
}

bool EditorTests::ShootWindow(HWND window, const std::string &path)
{
  ::ShowWindow(window, SW_SHOW);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
    ::DispatchMessageA(&message);
  // Time for the display to show what was painted.
  ::GdiFlush();
  ::Sleep(100);
  RECT shot;
  ::GetWindowRect(window, &shot);
  return SaveScreenShot(shot, path.c_str());
}

void EditorTests::ClickButton(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The command is taken by value because CreateProcess wants a buffer it may write to.
DWORD EditorTests::RunWhilePumping(TestDriver &driver, std::string command)
{
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 99;
  ::CloseHandle(process.hThread);
  // The zero wait only polls, so messages keep flowing between the checks.
  if (!driver.PumpUntil([&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000))
    ::TerminateProcess(process.hProcess, 98);
  // Stays 97 if the code cannot be read. The wait below matters after a kill, since
  // TerminateProcess returns before the process has ended.
  DWORD code = 97;
  ::WaitForSingleObject(process.hProcess, 5000);
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return code;
}

bool EditorTests::HeapIsWhole()
{
  std::vector<void *> blocks;
  // Sizes run from 16 to 315 bytes and start over every 300 blocks. All are held until the last is
  // allocated, so no block can serve twice.
  for (int i = 0; i < 2000; ++i)
    blocks.push_back(::HeapAlloc(::GetProcessHeap(), 0, size_t(16 + i % 300)));
  for (void *block : blocks)
    ::HeapFree(::GetProcessHeap(), 0, block);
  return ::HeapValidate(::GetProcessHeap(), 0, nullptr) != FALSE;
}
