#pragma once
// Property sheets: a row of pages (each a dialog template) in one window, shown as tabs
// or, in wizard mode, one after the other with Back, Next and Finish.
//
// A page sets the wizard buttons it allows in OnSetActive (SetWizardButtons), checks its
// fields when left (OnKillActive reads them through UpdateData; false stays), and may
// refuse or redirect Next and Back (-1 stays, a template id goes to that page, 0 goes
// on) and refuse Finish. DoModal returns IDOK when the sheet closed with OK or Finish,
// IDCANCEL when cancelled, -1 when it could not be made; while answers are scripted it
// answers as CDialog::DoModal does, keyed by the sheet's answer id.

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

class CPropertySheet
{
public:
  explicit CPropertySheet(const char *caption, UINT answerId = 0, CWnd *parent = nullptr);
  void AddPage(CPropertyPage *page);
  void SetWizardMode() { _wizard = true; }
  void SetActivePage(int index) { _startPage = index; }
  int GetPageCount() const { return int(_pages.size()); }
  INT_PTR DoModal();

  // The sheet's window while it runs.
  HWND _hWnd = nullptr;

private:
  const char *_caption;
  UINT _answerId;
  CWnd *_parent;
  bool _wizard = false;
  int _startPage = 0;
  std::vector<CPropertyPage *> _pages;
};
