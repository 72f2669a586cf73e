/*
 * Finds a debug window by class and talks to it with time-limited messages; the handle travels as
 * an integer, which keeps the Windows types out of the callers.
 */
#include "platform/debugWindow.hpp"

#include <windows.h>

intptr_t Platform::FindDebugWindow(const char *className)
{
  return reinterpret_cast<intptr_t>(FindWindowA(className, nullptr));
}

bool Platform::IsDebugWindowAlive(intptr_t window)
{
  return window != 0 && IsWindow(reinterpret_cast<HWND>(window));
}

bool Platform::SendDebugWindowMessage(intptr_t window, const char *text, intptr_t *answer)
{
  // A text too long for an atom's name gives no atom: the line is sent with 0.
  ATOM atom = text ? GlobalAddAtomA(text) : 0;
  DWORD_PTR result = 0;
  // A hung window ends the wait early. The receiver turns the atom back into text while it handles
  // the message, so the atom may be deleted only after this call returns.
  LRESULT sent = SendMessageTimeoutA(reinterpret_cast<HWND>(window), WM_USER, text ? 0 : 1, LPARAM(atom),
                                     SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &result);
  if (atom) GlobalDeleteAtom(atom);
  if (!sent) return false;
  *answer = intptr_t(result);
  return true;
}

bool Platform::IsDebuggerAttached()
{
  return IsDebuggerPresent() != 0;
}

void Platform::SleepMilliseconds(uint32_t milliseconds)
{
  Sleep(milliseconds);
}
