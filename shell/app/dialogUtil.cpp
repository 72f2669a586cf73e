// Decimal commas in number fields and the shared folder browser.
#include "shell/app/dialogUtil.hpp"

#include "classlib/commonDialogs.hpp"

// Turns the first comma of a number field into a point, in place, and runs the modal folder
// chooser, whose result outlives the call in a static buffer.
bool ReplaceFirstComma(char *text)
{
  for (char *c = text; *c; ++c)
    if (*c == ',')
    {
      *c = '.';
      return true;
    }
  return false;
}

void ReplaceDecimalComma(CWnd *dialog, const int *controlIds)
{
  if (!dialog || !dialog->_hWnd || !controlIds)
    return;
  for (; *controlIds; ++controlIds)
  {
    HWND control = ::GetDlgItem(dialog->_hWnd, *controlIds);
    if (!control)
      continue;
    char text[1024] = {};
    ::GetWindowTextA(control, text, sizeof text);
    // The selection is read before the text is replaced, because setting an edit control's text
    // moves its caret back to the start.
    DWORD start = 0, end = 0;
    ::SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    ReplaceFirstComma(text);
    ::SetWindowTextA(control, text);
    ::SendMessageA(control, EM_SETSEL, start, LPARAM(end));
    ::SendMessageA(control, EM_SCROLLCARET, 0, 0);
  }
}

const char *BrowseForFolder(CWnd *owner)
{
  static char chosen[MAX_PATH];
  CFolderDialog dialog("", 0, owner);
  if (dialog.DoModal() != IDOK || dialog._folder.IsEmpty())
    return nullptr;
  // Copies at most MAX_PATH - 1 characters and always ends them with a zero.
  lstrcpynA(chosen, dialog._folder, MAX_PATH);
  return chosen;
}
