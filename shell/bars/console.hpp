#pragma once
// The text console (template 263 "Console"): a read-only, scrolling text shown modally
// under a title of the caller's. The frame's ShowTextInConsole opens it.

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class CConsole : public CDialog
{
public:
  static constexpr UINT TemplateId = 263;

  explicit CConsole(CWnd *parent = nullptr);

  // Shown in the edit 1307; single line feeds become line breaks of the edit.
  CString _text;
  // The window's title; empty keeps the template's.
  CString _title;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};
