// The read-only guard's warning: its template in memory, its buttons, and the explorer.
#include "links/rocheck/winROCheck_win.hpp"

#include "links/scc/sccFunctions.hpp"
#include "classlib/dialog.hpp"
#include "classlib/dialogTemplate.hpp"
#include "classlib/resources.hpp"

#include <cstdio>
#include <string>

// While this is null, ExploreFile uses GSystemLauncher. A launcher set here is only borrowed:
// nothing in this file deletes it.
IRoLauncher *GRoLauncher = nullptr;

namespace
{
// The warning itself, run modally by RunDialog. Exploring and a failed check-out leave it open; it
// ends with IDOK for "Save As..." or "Get Latest" and with IDCANCEL for the rest, a successful
// check-out included.
class CROCheckDlg final : public CDialog
{
public:
  CROCheckDlg(const DLGTEMPLATE *layout, CWnd *parent, const char *path, int32_t flags, HICON icon)
      : CDialog(layout, WinROCheck::AnswerId, parent), _path(path), _flags(flags), _icon(icon)
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(_hWnd, WinROCheck::IdPath, _path);
    // The project comes from the thread's slot, which Check fills around RunDialog; outside of
    // that it is null and "Check Out" is disabled.
    RoCheckButtons buttons = RoCheckButtonsFor(_flags, RoCheckThreadProject(), _path);
    // Only the text changes. The button still answers IDOK, and RoCheckResultOf tells the two
    // meanings apart by the same flag.
    if (buttons.saveAsIsGetLatest)
      ::SetDlgItemTextA(_hWnd, IDOK, "Get Latest");
    ::EnableWindow(::GetDlgItem(_hWnd, IDOK), buttons.saveAs);
    ::EnableWindow(::GetDlgItem(_hWnd, WinROCheck::IdExplore), buttons.explore);
    ::EnableWindow(::GetDlgItem(_hWnd, WinROCheck::IdCheckOut), buttons.checkOut);
    HICON icon = _icon ? _icon : ::LoadIconA(nullptr, MAKEINTRESOURCEA(32515) /* the warning icon */);
    ::SendDlgItemMessageA(_hWnd, WinROCheck::IdIcon, STM_SETICON, WPARAM(icon), 0);
    Centre();
    ::MessageBeep(MB_ICONEXCLAMATION);
    return TRUE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    // The high word is the notification code, so messages of the edit field other than a click
    // pass on to the base class, as do the other buttons.
    if (HIWORD(wParam) == BN_CLICKED)
    {
      switch (LOWORD(wParam))
      {
      case WinROCheck::IdExplore:
        ExploreFile(PathText().c_str(), _hWnd);
        return TRUE;
      case WinROCheck::IdCheckOut:
        CheckOut();
        return TRUE;
      default:
        break;
      }
    }
    return CDialog::OnCommand(wParam, lParam);
  }

private:
  std::string PathText() const
  {
    // Room for 1040 bytes with the closing zero; a longer text is cut by GetDlgItemTextA.
    char text[MAX_PATH * 4] = {};
    ::GetDlgItemTextA(_hWnd, WinROCheck::IdPath, text, int(sizeof text));
    return text;
  }

  // Both steps succeeding close the warning as "Ok": the caller then finds the file
  // writable.
  void CheckOut()
  {
    int32_t code = RoCheckOutFile(RoCheckThreadProject(), PathText().c_str());
    if (code == 0)
    {
      // RunDialog turns IDCANCEL into Closed, which makes Check look at the file again. IDOK would
      // be taken for "Save As...".
      EndDialog(IDCANCEL);
      return;
    }
    char text[96];
    // After a failure the warning stays open with "Check Out" disabled, so the user can still
    // choose another way out.
    std::snprintf(text, sizeof text, "Source Safe: operation failed (err: %d)", int(code));
    ShowMessageBox(text, MB_OK | MB_ICONWARNING, nullptr, _hWnd);
    ::EnableWindow(::GetDlgItem(_hWnd, WinROCheck::IdCheckOut), FALSE);
  }

  // Over the parent window, else over the desktop's work area.
  void Centre()
  {
    // A missing or hidden parent, or one whose rectangle cannot be read, gives way to the work
    // area. For a parent from 100 to 900 and a warning 400 wide, the left edge is 100 + (800 -
    // 400) / 2 = 300.
    RECT outer{}, own{};
    HWND parent = ::GetParent(_hWnd);
    if (!parent || !::IsWindowVisible(parent) || !::GetWindowRect(parent, &outer))
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &outer, 0);
    ::GetWindowRect(_hWnd, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    ::SetWindowPos(_hWnd, nullptr, outer.left + (outer.right - outer.left - width) / 2,
                   outer.top + (outer.bottom - outer.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Borrowed, not copied: the caller's path must last until DoModal returns, which it does as
  // RunDialog waits for that.
  const char *_path;
  int32_t _flags;
  HICON _icon;
};

class SystemLauncher final : public IRoLauncher
{
public:
  bool Launch(const char *commandLine) override
  {
    // The explorer of the Windows folder, never one of the current folder.
    char program[MAX_PATH] = {};
    // The 16 bytes held back leave room for "\explorer.exe", 13 characters and the closing zero.
    // When the buffer is too small the call returns the size it needs, hence the upper check
    // below.
    UINT length = ::GetWindowsDirectoryA(program, MAX_PATH - 16);
    if (length == 0 || length >= MAX_PATH - 16)
      return false;
    std::snprintf(program + length, sizeof program - length, "\\explorer.exe");
    // CreateProcessA wants a writable command line, so the constant text is copied.
    std::string line = commandLine;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    // The program is named by its full path, so the first word of the command line does not decide
    // what runs. After a start the code waits up to 30 seconds for the explorer to be ready for
    // input, then closes both handles; the explorer runs on without them.
    if (!::CreateProcessA(program, line.data(), nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS | CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &start, &process))
      return false;
    ::WaitForInputIdle(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
  }
};
SystemLauncher GSystemLauncher;
} // namespace

void ExploreFile(const char *path, HWND window)
{
  // The quotes keep a path with spaces in one piece: C:\my dir\m.p3d becomes explorer.exe
  // /select,"C:\my dir\m.p3d".
  std::string line = std::string("explorer.exe /select,\"") + (path ? path : "") + "\"";
  bool started;
  {
    // The block ends the wait cursor before a message box can appear.
    WaitCursor wait;
    started = (GRoLauncher ? GRoLauncher : &GSystemLauncher)->Launch(line.c_str());
  }
  if (!started)
  {
    char program[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Moves past each separator, so C:\Tools\app.exe ends as app.exe; a name without separators is
    // kept whole.
    const char *title = program;
    for (const char *c = program; *c; ++c)
      if (*c == '\\' || *c == '/')
        title = c + 1;
    ShowMessageBox("Failed create process", MB_OK | MB_ICONWARNING, title, window);
  }
}

RoDialogEnd WinROCheck::RunDialog(const char *path, int32_t flags)
{
  DialogTemplate layout("Read only warning", 0, 0, 262, 76);
  layout.SetFont(8, "MS Sans Serif");
  layout.AddControl("BUTTON", "Check Out", IdCheckOut, 94, 55, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  layout.AddControl("BUTTON", "Save As...", IDOK, 150, 55, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  // "Ok" carries IDCANCEL, the id that Escape also sends, so both come back as Closed.
  layout.AddControl("BUTTON", "Ok", IDCANCEL, 205, 55, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  layout.AddControl("STATIC", "This file:", 0xFFFF, 39, 7, 27, 8, SS_LEFT);
  layout.AddControl("EDIT", "", IdPath, 39, 17, 216, 22, ES_MULTILINE | ES_READONLY | WS_BORDER);
  layout.AddControl("STATIC", "Is marked as READ-ONLY and cannot be overwritten!", 0xFFFF, 7, 41, 171, 8, SS_LEFT);
  layout.AddControl("BUTTON", "Explore file...", IdExplore, 7, 55, 80, 14, BS_PUSHBUTTON | WS_TABSTOP);
  layout.AddControl("STATIC", "", IdIcon, 7, 7, 21, 20, SS_ICON);

  // The guard's window, or the active one; a child window gives way to its parent.
  HWND parent = _window ? _window : ::GetActiveWindow();
  if (HWND above = parent ? ::GetParent(parent) : nullptr)
    parent = above;
  CROCheckDlg dialog(layout.Get(), CWnd::FromHandle(parent), path, flags, _icon);
  INT_PTR answer = dialog.DoModal();
  // DoModal gives -1 when no dialog could be made. Failed then becomes RoCheckStillReadOnly, so
  // the caller is not told to go on.
  if (answer == -1)
  {
    ShowMessageBox("Application error: ROCheck dialog creation failed", MB_OK | MB_ICONERROR);
    return RoDialogEnd::Failed;
  }
  return answer == IDOK ? RoDialogEnd::Accepted : RoDialogEnd::Closed;
}
