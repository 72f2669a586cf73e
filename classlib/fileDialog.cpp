// The explorer-style file dialog: its record, the hook that attaches this object and
// turns the dialog's notifications into virtual calls, and the scripted run.
#include "classlib/fileDialog.hpp"

#include "classlib/testSeams.hpp"

#include <cstring>

CFileDialog::CFileDialog(bool open, const char *defaultExtension, const char *fileName, DWORD flags,
                         const char *filter, CWnd *parent)
  : _open(open)
{
  if (filter)
  {
    // The platform wants NUL separators and a double NUL at the end.
    _filter = filter;
    for (char &c : _filter)
      if (c == '|')
        c = '\0';
    _filter.append(2, '\0');
  }
  if (defaultExtension)
    _defaultExtension = defaultExtension;
  if (fileName)
    lstrcpynA(_fileName, fileName, sizeof _fileName);
  _ofn.lStructSize = sizeof _ofn;
  _ofn.hwndOwner = parent ? parent->_hWnd : nullptr;
  _ofn.lpstrFilter = _filter.empty() ? nullptr : _filter.c_str();
  _ofn.nFilterIndex = 1;
  _ofn.lpstrFile = _fileName;
  _ofn.nMaxFile = sizeof _fileName;
  _ofn.lpstrDefExt = _defaultExtension.empty() ? nullptr : _defaultExtension.c_str();
  _ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  _ofn.lpfnHook = &HookProc;
  _ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

CString CFileDialog::GetFileName() const
{
  const char *slash = std::strrchr(_fileName, '\\');
  return CString(slash ? slash + 1 : _fileName);
}

CString CFileDialog::GetFileExt() const
{
  const char *name = std::strrchr(_fileName, '\\');
  const char *dot = std::strrchr(name ? name : _fileName, '.');
  return CString(dot ? dot + 1 : "");
}

INT_PTR CFileDialog::DoModal()
{
  if (GScriptedAnswers)
  {
    std::string path;
    while (GScriptedAnswers->TakeFileDialog(path))
    {
      if (path.empty() || path.size() >= sizeof _fileName)
        return IDCANCEL;
      lstrcpynA(_fileName, path.c_str(), sizeof _fileName);
      if (!OnFileNameOK())
        return IDOK;
    }
    if (!GScriptedAnswers->_showUnscriptedDialogs)
      return IDCANCEL;
  }
  if (!_ofn.hwndOwner)
    _ofn.hwndOwner = ::GetActiveWindow();
  BOOL chosen = _open ? ::GetOpenFileNameA(&_ofn) : ::GetSaveFileNameA(&_ofn);
  return chosen ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The hook's dialog is the child the dialog makes for it; its first message brings
  // the record, and with it this object.
  if (message == WM_INITDIALOG)
  {
    auto *dialog = reinterpret_cast<CFileDialog *>(reinterpret_cast<OPENFILENAMEA *>(lParam)->lCustData);
    if (dialog && !dialog->_hWnd)
    {
      dialog->Attach(window);
      dialog->_isDialog = true;
    }
  }
  return UINT_PTR(StandardDlgProc(window, message, wParam, lParam));
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  auto *header = reinterpret_cast<OFNOTIFYA *>(lParam);
  switch (header->hdr.code)
  {
  case CDN_INITDONE:
    OnInitDone();
    *result = 0;
    return TRUE;
  case CDN_FILEOK:
    *result = OnFileNameOK() ? 1 : 0;
    return TRUE;
  default:
    return CWnd::OnNotify(wParam, lParam, result);
  }
}
