// Property sheets and their pages: the sheet's run, the pages' attachment to their
// objects and the page notifications turned into virtual calls.
#include "classlib/propertySheet.hpp"

#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"

CPropertyPage::CPropertyPage(UINT templateId, const char *title) : CDialog(templateId), _title(title) {}

void CPropertyPage::SetWizardButtons(DWORD flags) const
{
  ::SendMessageA(::GetParent(_hWnd), PSM_SETWIZBUTTONS, 0, LPARAM(flags));
}

INT_PTR CALLBACK CPropertyPage::PageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The sheet makes a page when it is first shown; its object comes with the first
  // message that carries the page's description.
  if (message == WM_INITDIALOG)
  {
    auto *page = reinterpret_cast<CPropertyPage *>(reinterpret_cast<PROPSHEETPAGEA *>(lParam)->lParam);
    if (page && !page->_hWnd)
    {
      page->Attach(window);
      page->_isDialog = true;
      if (page->_sheet)
        page->_sheet->_hWnd = ::GetParent(window);
    }
  }
  return StandardDlgProc(window, message, wParam, lParam);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  auto *header = reinterpret_cast<NMHDR *>(lParam);
  if (!header || header->hwndFrom != ::GetParent(_hWnd))
    return CDialog::OnNotify(wParam, lParam, result);
  switch (header->code)
  {
  case PSN_SETACTIVE:
    *result = OnSetActive() ? 0 : -1;
    return TRUE;
  case PSN_KILLACTIVE:
    *result = OnKillActive() ? FALSE : TRUE;
    return TRUE;
  case PSN_WIZBACK:
    *result = OnWizardBack();
    return TRUE;
  case PSN_WIZNEXT:
    *result = OnWizardNext();
    return TRUE;
  case PSN_WIZFINISH:
    *result = OnWizardFinish() ? FALSE : TRUE;
    return TRUE;
  case PSN_APPLY:
    *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    return TRUE;
  case PSN_RESET:
    OnReset();
    *result = 0;
    return TRUE;
  default:
    return CDialog::OnNotify(wParam, lParam, result);
  }
}

CPropertySheet::CPropertySheet(const char *caption, UINT answerId, CWnd *parent)
  : _caption(caption ? caption : ""), _answerId(answerId), _parent(parent)
{
}

void CPropertySheet::AddPage(CPropertyPage *page)
{
  page->_sheet = this;
  _pages.push_back(page);
}

INT_PTR CPropertySheet::DoModal()
{
  if (GScriptedAnswers)
  {
    INT_PTR answer = 0;
    if (GScriptedAnswers->TakeDialog(_answerId, answer))
      return answer;
    if (!GScriptedAnswers->_showUnscriptedDialogs)
      return 0;
  }
  if (_pages.empty())
    return -1;
  std::vector<PROPSHEETPAGEA> pages(_pages.size());
  for (size_t i = 0; i < _pages.size(); ++i)
  {
    PROPSHEETPAGEA &page = pages[i];
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DEFAULT | (_pages[i]->_title ? PSP_USETITLE : 0);
    page.hInstance = GetResourceHandle();
    page.pszTemplate = MAKEINTRESOURCEA(_pages[i]->GetTemplateId());
    page.pszTitle = _pages[i]->_title;
    page.pfnDlgProc = &CPropertyPage::PageDlgProc;
    page.lParam = reinterpret_cast<LPARAM>(_pages[i]);
  }
  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | (_wizard ? PSH_WIZARD : 0);
  header.hwndParent = _parent ? _parent->_hWnd : ::GetActiveWindow();
  header.hInstance = GetResourceHandle();
  header.pszCaption = _caption;
  header.nPages = UINT(pages.size());
  header.nStartPage = UINT(_startPage);
  header.ppsp = pages.data();
  INT_PTR result = ::PropertySheetA(&header);
  _hWnd = nullptr;
  if (result < 0)
    return -1;
  return result > 0 ? IDOK : IDCANCEL;
}
