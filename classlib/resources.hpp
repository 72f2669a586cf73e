#pragma once
// Resources of the program: menus, accelerators, dialog templates, bitmaps, icons and
// cursors from the resource script, the string table the base library reads, message
// boxes by string id and the wait cursor. All load from the resource module, the
// program's own unless SetResourceHandle chose another.

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

HINSTANCE GetResourceHandle();
void SetResourceHandle(HINSTANCE module);

HMENU LoadMenuResource(UINT id);
HACCEL LoadAccelResource(UINT id);
HBITMAP LoadBitmapResource(UINT id);
HICON LoadIconResource(UINT id);
HCURSOR LoadCursorResource(UINT id);
bool HasDialogResource(UINT id);

// A message box owned by the window (null: the application's main window, or none).
// While answers are scripted (testSeams.hpp) no box is shown: the scripted answer is
// returned, keyed by the string id or, for texts, by the text.
int ShowMessageBox(const char *text, UINT type = MB_OK, const char *caption = nullptr, HWND owner = nullptr);
// The text is the string-table text of the id; an id the table does not hold shows the
// empty text.
int ShowMessageBox(UINT stringId, UINT type = MB_OK, HWND owner = nullptr);
// The text the caller made from the string-table text of the id (formatted with its
// arguments); scripted answers may key it by the id as well as by the text.
int ShowMessageBox(UINT stringId, const char *text, UINT type, HWND owner = nullptr);

// Shows the wait cursor while it lives; the previous cursor comes back afterwards.
class WaitCursor
{
public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
  // Shows the wait cursor again (after a message box changed it).
  void Restore();

private:
  HCURSOR _previous;
};
