// Property sheets and their pages: the sheet's run in either character set, the sheet's
// window subclassed from its creation, the pages' attachment to their objects and the page
// notifications turned into virtual calls.
#include "classlib/propertySheet.hpp"

#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"

namespace
{
// The sheet whose PropertySheet call is running on this thread, until the system has made
// its window.
thread_local CPropertySheet *tStartingSheet = nullptr;

// Posted to a sheet once the system has made it: it arrives after the sheet's own
// initialisation, which shows the first page.
UINT SheetInitializedMessage()
{
  static const UINT message = ::RegisterWindowMessageA("VxPropertySheetInitialized");
  return message;
}
} // namespace

CPropertyPage::CPropertyPage(UINT templateId, const char *title) : CDialog(templateId), _title(title) {}

void CPropertyPage::SetWizardButtons(DWORD flags) const
{
  ::SendMessageA(::GetParent(_hWnd), PSM_SETWIZBUTTONS, 0, LPARAM(flags));
}

INT_PTR CALLBACK CPropertyPage::PageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The sheet makes a page when it is first shown; its object comes with the first
  // message that carries the page's description (the A and W descriptions keep lParam in
  // the same place).
  if (message == WM_INITDIALOG)
  {
    auto *page = reinterpret_cast<CPropertyPage *>(reinterpret_cast<PROPSHEETPAGEA *>(lParam)->lParam);
    if (page && !page->_hWnd)
    {
      page->Attach(window);
      page->_isDialog = true;
      if (page->_sheet && !page->_sheet->_hWnd)
        page->_sheet->AttachSheet(::GetParent(window));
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

VX_MESSAGES(CPropertySheet, CWnd, MessageEntry{})

CPropertySheet::CPropertySheet(const char *caption, UINT answerId, CWnd *parent)
  : _caption(caption ? caption : ""), _answerId(answerId), _parent(parent)
{
}

CPropertySheet::CPropertySheet(const wchar_t *caption, UINT answerId, CWnd *parent)
  : _captionWide(caption ? caption : L""), _answerId(answerId), _parent(parent)
{
  _wide = true;
}

void CPropertySheet::AddPage(CPropertyPage *page)
{
  page->_sheet = this;
  if (_wide)
    page->SetWide();
  _pages.push_back(page);
}

int CPropertySheet::GetActiveIndex() const
{
  if (!_hWnd)
    return -1;
  HWND page = reinterpret_cast<HWND>(::SendMessageA(_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
  return page ? int(::SendMessageA(_hWnd, PSM_HWNDTOINDEX, WPARAM(page), 0)) : -1;
}

void CPropertySheet::AttachSheet(HWND window)
{
  if (_hWnd || !SubclassWindow(window))
    return;
  ::PostMessageA(window, SheetInitializedMessage(), 0, 0);
}

int CALLBACK CPropertySheet::SheetCallback(HWND window, UINT message, LPARAM)
{
  if (message == PSCB_INITIALIZED && tStartingSheet)
  {
    CPropertySheet *sheet = tStartingSheet;
    tStartingSheet = nullptr;
    sheet->AttachSheet(window);
  }
  return 0;
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  if (message == SheetInitializedMessage())
  {
    *result = 0;
    OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CPropertySheet::EndDialog(INT_PTR result)
{
  if (!_hWnd || _ending)
    return;
  _ending = true;
  _endResult = result;
  ::SendMessageA(_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

template <class Header, class Page, class Text> INT_PTR CPropertySheet::Run(const Text *caption)
{
  std::vector<Page> pages(_pages.size());
  for (size_t i = 0; i < _pages.size(); ++i)
  {
    Page &page = pages[i];
    page.dwSize = sizeof page;
    page.hInstance = GetResourceHandle();
    page.pszTemplate = reinterpret_cast<const Text *>(MAKEINTRESOURCEA(_pages[i]->GetTemplateId()));
    // Page titles are single-byte; a wide sheet's pages take theirs from their templates.
    if constexpr (sizeof(Text) == 1)
    {
      page.dwFlags = PSP_DEFAULT | (_pages[i]->_title ? PSP_USETITLE : 0);
      page.pszTitle = _pages[i]->_title;
    }
    else
      page.dwFlags = PSP_DEFAULT;
    page.pfnDlgProc = &CPropertyPage::PageDlgProc;
    page.lParam = reinterpret_cast<LPARAM>(_pages[i]);
  }
  Header header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | (_wizard ? PSH_WIZARD : 0);
  header.hwndParent = _parent ? _parent->_hWnd : ::GetActiveWindow();
  header.hInstance = GetResourceHandle();
  header.pszCaption = caption;
  header.nPages = UINT(pages.size());
  header.nStartPage = UINT(_startPage);
  header.ppsp = pages.data();
  header.pfnCallback = &SheetCallback;
  CPropertySheet *outer = tStartingSheet;
  tStartingSheet = this;
  INT_PTR result;
  if constexpr (sizeof(Text) == 1)
    result = ::PropertySheetA(&header);
  else
    result = ::PropertySheetW(&header);
  tStartingSheet = outer;
  return result;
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
  if (_pages.empty() || _hWnd)
    return -1;
  _ending = false;
  INT_PTR result = _wide ? Run<PROPSHEETHEADERW, PROPSHEETPAGEW, wchar_t>(_captionWide)
                         : Run<PROPSHEETHEADERA, PROPSHEETPAGEA, char>(_caption);
  // The sheet's window is gone with its map entry; a handle left means it never entered.
  if (_hWnd)
    Detach();
  if (_ending)
  {
    _ending = false;
    return _endResult;
  }
  if (result < 0)
    return -1;
  return result > 0 ? IDOK : IDCANCEL;
}
