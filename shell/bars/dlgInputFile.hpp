#pragma once
// The editor's one-line input dialog: the caption is the prompt, the edit holds the
// text, and the Browse button (which may be disabled) picks a file name through a
// CFileDialogEx with the dialog's filter. The caller sets _text before DoModal and reads
// it after IDOK; nothing checks it here.

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

#include <cstdint>

class CDlgInputFile : public CDialog
{
public:
  static constexpr UINT TemplateId = 387;

  explicit CDlgInputFile(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // The filter of the Browse dialog for the extension of a path or an extension.
  void SetExtension(const char *extensionOrPath);
  void MoveCaretToEnd();
  void OnBrowse();

  CString _text;
  CString _caption;
  CString _filter;
  uint8_t _saveMode = false;
  uint8_t _browseEnabled = true;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};
