// Control wrappers: creation, the texts the controls hand back and the owner drawing
// reflected back to the controls.
#include "classlib/controls.hpp"

#include "classlib/imageList.hpp"

#include <functional>
#include <richedit.h>
#include <string>

namespace
{
// A text the control copies into a buffer of the length it reports.
template <class Length, class Copy> CString CopiedText(Length length, Copy copy)
{
  // The length excludes the terminator. Controls report an error such as a bad index as -1, so
  // errors and empty texts both end here, before any copy.
  LRESULT size = length();
  if (size <= 0)
    return CString();
  // One more byte holds the terminator: a length of 5 needs a buffer of 6.
  std::string text(size_t(size) + 1, '\0');
  copy(text.data(), int(size) + 1);
  // A control may report more than it copies, so the text is cut at its first null.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return CString(text.c_str());
}

BOOL CreateControl(CWnd &control, const char *className, const char *text, DWORD style, const RECT &rect,
                   CWnd *parent, UINT id)
{
  // Comes before the creation, since a window class must be registered before a window of it can
  // be made.
  EnsureCommonControls();
  // WS_CHILD is added for every control; WS_VISIBLE remains the caller's choice.
  return control.CreateEx(0, className, text, style | WS_CHILD, rect, parent, id);
}

// Shared by the controls that draw themselves: each passes its own DrawItem as the callback. FALSE
// tells the caller that the message was not handled here.
BOOL ReflectDrawItem(UINT message, LPARAM lParam, LRESULT *result, const std::function<void(DRAWITEMSTRUCT *)> &draw)
{
  if (message != WM_DRAWITEM)
    return FALSE;
  draw(reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
  *result = TRUE;
  return TRUE;
}
} // namespace

BOOL CListBox::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  // LBS_NOTIFY makes the list box tell its parent about selection changes and double clicks.
  return CreateControl(*this, "LISTBOX", "", style | LBS_NOTIFY, rect, parent, id);
}

CString CListBox::GetText(int index) const
{
  // LB_GETTEXT takes no buffer size, so the buffer relies on the length asked for just before with
  // the same index.
  return CopiedText([&] { return SendMessage(LB_GETTEXTLEN, WPARAM(index)); },
                    [&](char *buffer, int) { SendMessage(LB_GETTEXT, WPARAM(index), LPARAM(buffer)); });
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT *result)
{
  return ReflectDrawItem(message, lParam, result, [this](DRAWITEMSTRUCT *item) { DrawItem(item); });
}

BOOL CComboBox::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, "COMBOBOX", "", style, rect, parent, id);
}

CString CComboBox::GetLBText(int index) const
{
  return CopiedText([&] { return SendMessage(CB_GETLBTEXTLEN, WPARAM(index)); },
                    [&](char *buffer, int) { SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(buffer)); });
}

BOOL CTreeCtrl::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, WC_TREEVIEWA, "", style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const char *text, HTREEITEM parent, HTREEITEM after, LPARAM data, int image) const
{
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // The cast only satisfies the structure's type; the control copies the text. Null becomes an
  // empty label.
  insert.item.pszText = const_cast<char *>(text ? text : "");
  insert.item.lParam = data;
  insert.item.iImage = image;
  // Set together with iImage, because a selected item would otherwise switch to image 0.
  insert.item.iSelectedImage = image;
  return HTREEITEM(SendMessage(TVM_INSERTITEMA, 0, LPARAM(&insert)));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
  // Labels longer than 1023 characters are cut.
  char text[1024] = {};
  TVITEMA info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  return SendMessage(TVM_GETITEMA, 0, LPARAM(&info)) ? CString(text) : CString();
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const
{
  TVITEMA info = {};
  info.mask = TVIF_PARAM;
  info.hItem = item;
  // 0 is also the answer for a failed request, so stored data of 0 cannot be told apart from a
  // missing item.
  return SendMessage(TVM_GETITEMA, 0, LPARAM(&info)) ? info.lParam : 0;
}

BOOL CSliderCtrl::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, TRACKBAR_CLASSA, "", style, rect, parent, id);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) const
{
  // The minimum is set without redrawing, so that the slider is painted at most once, with both
  // limits in place.
  SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
  SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), maximum);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, UPDOWN_CLASSA, "", style, rect, parent, id);
}

void CSpinButtonCtrl::GetRange(int &minimum, int &maximum) const
{
  // The 32-bit message writes through the two pointers; the older one packs both limits into
  // 16-bit halves.
  SendMessage(UDM_GETRANGE32, WPARAM(&minimum), LPARAM(&maximum));
}

BOOL CEdit::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, "EDIT", "", style, rect, parent, id);
}

CString CEdit::GetText() const
{
  // A control without a window reports length 0 and so gives an empty text.
  return CopiedText([&] { return LRESULT(::GetWindowTextLengthA(_hWnd)); },
                    [&](char *buffer, int size) { ::GetWindowTextA(_hWnd, buffer, size); });
}

void CEdit::SetSel(int start, int end, BOOL noScroll) const
{
  // The range 0 to -1 selects the whole text, and a start of -1 removes the selection.
  SendMessage(EM_SETSEL, WPARAM(start), end);
  // EM_SETSEL alone does not bring the caret into view, so scrolling is a separate message.
  if (!noScroll)
    SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int &start, int &end) const
{
  // The positions are fetched through pointers because the message's return value has only 16 bits
  // for each and cannot express positions above 65535.
  DWORD first = 0, last = 0;
  SendMessage(EM_GETSEL, WPARAM(&first), LPARAM(&last));
  start = int(first);
  end = int(last);
}

BOOL CStatic::Create(const char *text, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, "STATIC", text, style, rect, parent, id);
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT *result)
{
  return ReflectDrawItem(message, lParam, result, [this](DRAWITEMSTRUCT *item) { DrawItem(item); });
}

BOOL CButton::Create(const char *text, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateControl(*this, "BUTTON", text, style, rect, parent, id);
}

// Only a button with the BS_OWNERDRAW style causes WM_DRAWITEM; others are painted by the
// platform.
BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT *result)
{
  return ReflectDrawItem(message, lParam, result, [this](DRAWITEMSTRUCT *item) { DrawItem(item); });
}

bool CRichEditCtrl::InitRichEdit()
{
  // Loading the library registers the rich edit class. It happens once, on the first call, and the
  // outcome is kept, a failure too. The library is not released, so the class stays available.
  static bool loaded = [] { return ::LoadLibraryA("riched20.dll") != nullptr; }();
  return loaded;
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  if (!InitRichEdit())
    return FALSE;
  return CreateControl(*this, RICHEDIT_CLASSA, "", style, rect, parent, id);
}

// The 0 asks for the given colour; any other value would select the system's window background
// instead.
void CRichEditCtrl::SetBackgroundColor(COLORREF color) const { SendMessage(EM_SETBKGNDCOLOR, 0, LPARAM(color)); }

CString CRichEditCtrl::GetText() const
{
  return CopiedText([&] { return LRESULT(::GetWindowTextLengthA(_hWnd)); },
                    [&](char *buffer, int size) { ::GetWindowTextA(_hWnd, buffer, size); });
}

HWND CreateControlTips(HWND owner)
{
  // The owner takes the tip window with it when it is destroyed. TTS_ALWAYSTIP shows tips even
  // while the owner is inactive, and TTS_NOPREFIX keeps "&" characters in the text.
  return ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
}

void AddControlTip(HWND tips, HWND owner, HWND control, const char *text)
{
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  // With TTF_SUBCLASS the tip window watches the control's mouse messages itself, so nobody has to
  // relay them. TTF_IDISHWND says that uId is a window handle.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  // LPSTR_TEXTCALLBACKA may be passed as the text; the tip window then asks the owner for it by
  // WM_NOTIFY each time it needs it.
  tool.lpszText = const_cast<char *>(text);
  ::SendMessageA(tips, TTM_ADDTOOLA, 0, LPARAM(&tool));
}
