#include "platform/console.hpp"

#include <windows.h>

namespace
{
Platform::FileHandle Standard(DWORD which)
{
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return Platform::InvalidFile;
  return reinterpret_cast<Platform::FileHandle>(handle);
}

// Every console event is taken as handled, so that none ends the program.
BOOL WINAPI SwallowConsoleEvent(DWORD)
{
  return TRUE;
}
} // namespace

Platform::FileHandle Platform::StandardInputHandle()
{
  return Standard(STD_INPUT_HANDLE);
}

Platform::FileHandle Platform::StandardOutputHandle()
{
  return Standard(STD_OUTPUT_HANDLE);
}

Platform::FileHandle Platform::StandardErrorHandle()
{
  return Standard(STD_ERROR_HANDLE);
}

bool Platform::HasStandardHandle()
{
  return StandardInputHandle() != InvalidFile || StandardOutputHandle() != InvalidFile ||
         StandardErrorHandle() != InvalidFile;
}

bool Platform::AllocateConsole()
{
  if (!AllocConsole()) return false;
  SetConsoleCtrlHandler(SwallowConsoleEvent, TRUE);
  // The handler cannot keep a closed console from ending the process: the system ends it
  // once the handler returns. So the window loses its Close command instead.
  if (HWND window = GetConsoleWindow())
    if (HMENU menu = GetSystemMenu(window, FALSE)) DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
  return true;
}

void Platform::FreeAllocatedConsole()
{
  SetConsoleCtrlHandler(SwallowConsoleEvent, FALSE);
  FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
}

bool Platform::ConsoleWindowCanClose()
{
  HWND window = GetConsoleWindow();
  if (!window) return false;
  HMENU menu = GetSystemMenu(window, FALSE);
  return menu && GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != UINT(-1);
}
