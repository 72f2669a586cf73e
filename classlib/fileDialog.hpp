#pragma once
// The explorer-style open and save dialog. The record `_ofn` holds the platform's
// settings (flags, title, filter index) and may be changed before DoModal; afterwards
// GetPathName gives the chosen file and `_ofn.nFilterIndex` the filter used.
//
// A derived dialog may add to the dialog once it is up (OnInitDone; the dialog's frame,
// with its tool bar, is the parent of this object's window) and may refuse a confirmed
// name (OnFileNameOK returns true: the dialog stays open).
//
// While answers are scripted (testSeams.hpp) nothing is shown: each queued path is taken
// as typed and confirmed, passes OnFileNameOK like a real one (a refused path takes the
// next answer), and an empty path or none left cancels; OnInitDone is not called, there
// being no window.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "base/Strings/cString.hpp"

#include <commdlg.h>
#include <string>

class CFileDialog : public CWnd
{
public:
  // filter: pairs of name and pattern separated by '|', ended by "||" (the usual form);
  // the dialog itself always has OFN_EXPLORER and its hook.
  CFileDialog(bool open, const char *defaultExtension = nullptr, const char *fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char *filter = nullptr,
              CWnd *parent = nullptr);
  CFileDialog(const CFileDialog &) = delete;
  CFileDialog &operator=(const CFileDialog &) = delete;

  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return CString(_fileName); }
  CString GetFileName() const;  // without the folder
  CString GetFileExt() const;   // without the dot
  // The dialog's frame window while it runs (the parent of this object's window).
  HWND GetFrameWindow() const { return _hWnd ? ::GetParent(_hWnd) : nullptr; }

  OPENFILENAMEA _ofn = {};

protected:
  virtual void OnInitDone() {}
  // True refuses the name: the dialog stays open.
  virtual BOOL OnFileNameOK() { return FALSE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  static UINT_PTR CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool _open;
  std::string _filter;          // with NUL separators
  std::string _defaultExtension;
  char _fileName[MAX_PATH * 4] = {};
};
