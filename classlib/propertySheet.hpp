#pragma once
// Property sheets: a row of pages (each a dialog template) in one window, shown as tabs
// or, in wizard mode, one after the other with Back, Next and Finish.
//
// A page sets the wizard buttons it allows in OnSetActive (SetWizardButtons), checks its
// fields when left (OnKillActive reads them through UpdateData; false stays), and may
// refuse or redirect Next and Back (-1 stays, a template id goes to that page, 0 goes
// on) and refuse Finish. DoModal returns IDOK when the sheet closed with OK or Finish,
// IDCANCEL when cancelled, the code EndDialog gave when ended from code, -1 when it could
// not be made; while answers are scripted it answers as CDialog::DoModal does, keyed by
// the sheet's answer id.
//
// The sheet is a window object of its own: its window is subclassed as soon as the
// system has made it, so a derived sheet's message map sees the commands of the sheet's
// buttons (Back 0x3023, Next 0x3024, Finish 0x3025, Cancel IDCANCEL) and its other
// messages before the sheet's own handling (Default), and OnInitDialog runs once the
// sheet has set itself up and shown its first page. A sheet made with a wide caption is
// wide (CWnd::SetWide): it and its pages run through the W forms and hold any text.

#include "classlib/windowsHeader.hpp"
#include "classlib/dialog.hpp"

#include <prsht.h>
#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog
{
public:
  explicit CPropertyPage(UINT templateId, const char *title = nullptr);

  // Enables and shows the sheet's wizard buttons (PSWIZB_BACK, PSWIZB_NEXT,
  // PSWIZB_FINISH, PSWIZB_DISABLEDFINISH).
  void SetWizardButtons(DWORD flags) const;
  CPropertySheet *GetSheet() const { return _sheet; }

protected:
  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }
  virtual BOOL OnApply() { return TRUE; }
  virtual void OnReset() {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  static INT_PTR CALLBACK PageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  const char *_title;
  CPropertySheet *_sheet = nullptr;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd
{
public:
  explicit CPropertySheet(const char *caption, UINT answerId = 0, CWnd *parent = nullptr);
  // A wide sheet (see above); a null caption is the empty one.
  explicit CPropertySheet(const wchar_t *caption, UINT answerId = 0, CWnd *parent = nullptr);

  VX_DECLARE_MESSAGES();

  // A page added to a wide sheet is made wide.
  void AddPage(CPropertyPage *page);
  void SetWizardMode() { _wizard = true; }
  void SetActivePage(int index) { _startPage = index; }
  int GetPageCount() const { return int(_pages.size()); }
  CPropertyPage *GetPage(int index) const { return _pages[size_t(index)]; }
  // The index of the page shown; -1 while the sheet has no window.
  int GetActiveIndex() const;
  INT_PTR DoModal();
  // Ends the running sheet from code: the pages are told as on Cancel, and DoModal
  // returns the result (ID_WIZFINISH, for one). While it ends, IsEnding holds, so that a
  // derived sheet lets the closing through without asking.
  void EndDialog(INT_PTR result);
  bool IsEnding() const { return _ending; }

protected:
  // Once the sheet has set itself up and shown its first page.
  virtual void OnInitDialog() {}
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam);
  void AttachSheet(HWND window);
  template <class Header, class Page, class Text> INT_PTR Run(const Text *caption);

  const char *_caption = "";
  const wchar_t *_captionWide = L"";
  UINT _answerId;
  CWnd *_parent;
  bool _wizard = false;
  bool _ending = false;
  INT_PTR _endResult = 0;
  int _startPage = 0;
  std::vector<CPropertyPage *> _pages;
  friend class CPropertyPage;
};
