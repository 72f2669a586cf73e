// The file dialog with the folder-history button and its menu.
#include "shell/bars/fileDialogEx.hpp"

#include "shell/app/appUtil.hpp"

#include "base/Common/pathname.hpp"

#include <string>
#include <vector>

// Extends the standard file dialog with a button that lists folders used before. OnInitDone adds
// the button and subclasses the frame, whose command handler then opens the menu; the folder
// picked there goes to GoToFolder. Confirming a file name records its folder. The history is
// shared by all dialogs and must be set before one opens; while it is null no button is added and
// nothing is recorded.
IFileDlgHistory *CFileDialogEx::_history = nullptr;

namespace
{
// The first descendant that is a tool bar wider than high (the places bar on the left
// is a tool bar too, standing upright).
BOOL CALLBACK FindHorizontalToolbarProc(HWND window, LPARAM param)
{
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  RECT rect;
  if (lstrcmpA(name, "ToolbarWindow32") == 0 && ::GetWindowRect(window, &rect) &&
      rect.bottom - rect.top < rect.right - rect.left)
  {
    *reinterpret_cast<HWND *>(param) = window;
    // Returning FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}
} // namespace

CFileDialogEx::CFileDialogEx(bool open, const char *defaultExtension, const char *fileName, DWORD flags,
                             const char *filter, CWnd *parent)
  : CFileDialog(open, defaultExtension, fileName, flags, filter, parent)
{
  _subclass._dialog = this;
}

void CFileDialogEx::OnInitDone()
{
  if (_history)
  {
    // Cleared first so that a dialog without a matching tool bar leaves it null, which
    // ShowFolderHistoryMenu checks.
    _toolBar = nullptr;
    HWND frame = GetFrameWindow();
    HWND toolBar = nullptr;
    ::EnumChildWindows(frame, &FindHorizontalToolbarProc, reinterpret_cast<LPARAM>(&toolBar));
    if (toolBar)
    {
      // With a null instance, the second member is taken as a bitmap handle rather than a resource
      // id.
      TBADDBITMAP picture = {nullptr, reinterpret_cast<UINT_PTR>(_history->GetButtonBitmap1())};
      // The tool bar returns the index of the added picture, which the button needs as its image.
      int image = int(::SendMessageA(toolBar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&picture)));
      TBBUTTON button = {};
      button.iBitmap = image;
      button.idCommand = int(FolderButtonCommand);
      button.fsState = TBSTATE_ENABLED;
      button.fsStyle = BTNS_BUTTON;
      button.iString = -1;
      ::SendMessageA(toolBar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
      // The bar is made 16 pixels wider for the new button, for example from 120 to 136; its
      // position and height stay.
      RECT rect;
      ::GetWindowRect(toolBar, &rect);
      ::SetWindowPos(toolBar, nullptr, 0, 0, rect.right - rect.left + 16, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The tool bar sends its clicks to its parent as WM_COMMAND, so they are caught by
      // subclassing the frame.
      _subclass.SubclassWindow(frame);
      _toolBar = toolBar;
    }
  }
  CFileDialog::OnInitDone();
}

BOOL CFileDialogEx::OnFileNameOK()
{
  if (_history)
  {
    Pathname path(GetPathName());
    char folder[MAX_PATH * 4] = {};
    if (path.GetDirectoryWithoutSlash(folder, sizeof folder))
      _history->AddFolder(folder);
  }
  return CFileDialog::OnFileNameOK();
}

void CFileDialogEx::ShowFolderHistoryMenu()
{
  if (!_history || !_toolBar)
    return;
  std::vector<std::string> folders;
  for (int i = 0;; ++i)
  {
    const char *folder = _history->GetFolder(i);
    if (!folder)
      break;
    folders.emplace_back(folder);
  }
  HMENU menu = ::CreatePopupMenu();
  HBITMAP mark = _history->GetButtonBitmap2();
  // The command id carries the index: entry 2 gets FirstFolderCommand + 2 and leads back to
  // folders[2]. The menu shows a shortened text, so the full path has to come from the vector.
  for (size_t i = 0; i < folders.size(); ++i)
  {
    ::AppendMenuA(menu, MF_STRING, FirstFolderCommand + i, ShortenFolderText(folders[i].c_str()).c_str());
    ::SetMenuItemBitmaps(menu, UINT(i), MF_BYPOSITION, mark, mark);
  }
  RECT button = {};
  ::SendMessageA(_toolBar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
  ::MapWindowPoints(_toolBar, nullptr, reinterpret_cast<POINT *>(&button), 2);
  UINT chosen = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, button.left, button.bottom,
                                      0, GetFrameWindow(), nullptr));
  ::DestroyMenu(menu);
  // A dismissed menu returns 0. The lower bound is tested first because the unsigned subtraction
  // would wrap around below it.
  if (chosen >= FirstFolderCommand && chosen - FirstFolderCommand < folders.size())
    GoToFolder(folders[chosen - FirstFolderCommand].c_str());
}

void CFileDialogEx::GoToFolder(const char *folder)
{
  HWND frame = GetFrameWindow();
  if (!frame)
    return;
  // The file name combo (cmb13) and edit (edt1) of the explorer dialog: confirming a
  // folder there moves the dialog into it instead of closing it.
  ::SetDlgItemTextA(frame, 1148, folder);
  ::SetDlgItemTextA(frame, 1152, folder);
  ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(frame, IDOK)));
  ::SetDlgItemTextA(frame, 1152, "");
}

BOOL CFileDialogEx::SubclassDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == FolderButtonCommand && _dialog)
    _dialog->ShowFolderHistoryMenu();
  return CWnd::OnCommand(wParam, lParam);
}
