// The one-line input dialog with its Browse button.
#include "shell/bars/dlgInputFile.hpp"

#include "shell/app/appUtil.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

// Lets the user type a line of text or pick a path for it. OnBrowse first copies the edit into
// _text, so the file dialog starts from what was typed. The path picked goes only into the edit,
// and _text takes it at the next exchange.
VX_MESSAGES(CDlgInputFile, CDialog, Msg::Command(IDC_INPUT_BROWSE, &CDlgInputFile::OnBrowse))

CDlgInputFile::CDlgInputFile(CWnd *parent) : CDialog(TemplateId, parent) {}

void CDlgInputFile::SetExtension(const char *extensionOrPath)
{
  CString format;
  format.LoadString(407);
  _filter = FileFilterFor(extensionOrPath, format).c_str();
}

void CDlgInputFile::DoDataExchange(CDataExchange *dx) { DDX_Text(dx, IDC_INPUT_EDIT, _text); }

BOOL CDlgInputFile::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowText(_caption);
  HWND browse = ::GetDlgItem(_hWnd, IDC_INPUT_BROWSE);
  ::SendMessageA(browse, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(LoadIconResource(IDI_BROWSE)));
  // Runs after the base initialisation, because the caret position is measured from the text
  // already in the edit.
  MoveCaretToEnd();
  ::EnableWindow(browse, _browseEnabled ? TRUE : FALSE);
  return TRUE;
}

void CDlgInputFile::MoveCaretToEnd()
{
  HWND edit = ::GetDlgItem(_hWnd, IDC_INPUT_EDIT);
  // Equal start and end select nothing, so the caret lands after the last character and a long
  // path shows its tail.
  int length = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, WPARAM(length), LPARAM(length));
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void CDlgInputFile::OnBrowse()
{
  UpdateData(TRUE);
  // Only opening demands an existing file; a save name may be new.
  DWORD flags = _saveMode ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  CFileDialogEx dialog(!_saveMode, nullptr, _text, flags, _filter.IsEmpty() ? nullptr : static_cast<const char *>(_filter));
  dialog._ofn.lpstrTitle = _caption.IsEmpty() ? nullptr : static_cast<const char *>(_caption);
  if (dialog.DoModal() != IDOK)
    return;
  ::SetDlgItemTextA(_hWnd, IDC_INPUT_EDIT, dialog.GetPathName());
  MoveCaretToEnd();
}
