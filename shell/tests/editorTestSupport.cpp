// What the editor's Wine tests share: file reading and the dialog step timer.
#include "editorTestSupport.hpp"

#include "classlib/windowsHeader.hpp"
#include "classlib/testDriver.hpp"

#include <cstdio>

namespace
{
std::function<bool()> GStep;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD)
{
  if (GStep && GStep())
  {
    ::KillTimer(nullptr, id);
    GStep = nullptr;
  }
}
} // namespace

void EditorTests::ResetSettings()
{
  ::RegDeleteTreeA(HKEY_CURRENT_USER, AppKey);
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
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

void EditorTests::WhenUp(std::function<bool()> step)
{
  GStep = std::move(step);
  ::SetTimer(nullptr, 0, 50, &StepTimer);
}

void EditorTests::ForgetStep() { GStep = nullptr; }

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
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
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

bool EditorTests::ShootWindow(HWND window, const char *path)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) ::DispatchMessageA(&message);
  ::GdiFlush();
  ::Sleep(100);
  RECT shot;
  ::GetWindowRect(window, &shot);
  return SaveScreenShot(shot, path);
}
