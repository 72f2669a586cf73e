#pragma once
// Wrappers of the predefined and common controls other than the list view: list box,
// combo box, tree, track bar, up-down, edit, owner-painted static, owner-drawn button and
// rich edit. Each is bound to a template's control (DDX_Control or SubclassDlgItem) or
// made with Create; the calls are thin and named after the control messages.
//
// The owner-painted static and the owner-drawn button draw themselves: the parent's
// WM_DRAWITEM comes back to them as DrawItem (reflection, window.hpp), as does an
// owner-drawn list box's.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "base/Strings/cString.hpp"

// An owner-drawn list box (LBS_OWNERDRAWFIXED) or a plain one; LBS_SORT keeps the items
// in order, and each item may carry a value.
class CListBox : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  int AddString(const char *text) const { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(text))); }
  int InsertString(int index, const char *text) const { return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(text))); }
  int DeleteString(int index) const { return int(SendMessage(LB_DELETESTRING, WPARAM(index))); }
  void ResetContent() const { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  CString GetText(int index) const;
  int SetItemData(int index, LPARAM data) const { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), data)); }
  LPARAM GetItemData(int index) const { return SendMessage(LB_GETITEMDATA, WPARAM(index)); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) const { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
  int SetItemHeight(int height) const { return int(SendMessage(LB_SETITEMHEIGHT, 0, height)); }
  // Draws one item of an owner-drawn box.
  virtual void DrawItem(DRAWITEMSTRUCT *) {}

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};

// Editable (CBS_DROPDOWN) or list-only (CBS_DROPDOWNLIST) combo box.
class CComboBox : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  int AddString(const char *text) const { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(text))); }
  int InsertString(int index, const char *text) const { return int(SendMessage(CB_INSERTSTRING, WPARAM(index), LPARAM(text))); }
  int DeleteString(int index) const { return int(SendMessage(CB_DELETESTRING, WPARAM(index))); }
  void ResetContent() const { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  CString GetLBText(int index) const;
  int SetItemData(int index, LPARAM data) const { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), data)); }
  LPARAM GetItemData(int index) const { return SendMessage(CB_GETITEMDATA, WPARAM(index)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int index) const { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  // The first item starting with the text (case ignored) after start (-1: from the top).
  int FindString(int start, const char *text) const { return int(SendMessage(CB_FINDSTRING, WPARAM(start), LPARAM(text))); }
  int FindStringExact(int start, const char *text) const { return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), LPARAM(text))); }
  BOOL SetEditSel(int start, int end) const { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
  DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
  BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
  void ShowDropDown(BOOL show = TRUE) const { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
};

class CTreeCtrl : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  HTREEITEM InsertItem(const char *text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0,
                       int image = 0) const;
  BOOL DeleteItem(HTREEITEM item) const { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(item))); }
  BOOL DeleteAllItems() const { return DeleteItem(TVI_ROOT); }
  CString GetItemText(HTREEITEM item) const;
  LPARAM GetItemData(HTREEITEM item) const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return HTREEITEM(SendMessage(TVM_GETNEXTITEM, code, LPARAM(item))); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  BOOL SelectItem(HTREEITEM item) const { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(item))); }
  BOOL Expand(HTREEITEM item, UINT code = TVE_EXPAND) const { return BOOL(SendMessage(TVM_EXPAND, code, LPARAM(item))); }
  UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
  HIMAGELIST SetImageList(HIMAGELIST list, int kind = TVSIL_NORMAL) const
  {
    return HIMAGELIST(SendMessage(TVM_SETIMAGELIST, WPARAM(kind), LPARAM(list)));
  }
};

// The track bar (slider).
class CSliderCtrl : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  void SetRange(int minimum, int maximum, BOOL redraw = TRUE) const;
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void SetPos(int position) const { SendMessage(TBM_SETPOS, TRUE, position); }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  void SetTicFreq(int frequency) const { SendMessage(TBM_SETTICFREQ, WPARAM(frequency)); }
  void SetPageSize(int size) const { SendMessage(TBM_SETPAGESIZE, 0, size); }
};

// The up-down control; its changes come to the parent as UDN_DELTAPOS notifications.
class CSpinButtonCtrl : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  void SetRange(int minimum, int maximum) const { SendMessage(UDM_SETRANGE32, WPARAM(minimum), maximum); }
  void GetRange(int &minimum, int &maximum) const;
  int SetPos(int position) const { return int(SendMessage(UDM_SETPOS32, 0, position)); }
  int GetPos() const { return int(SendMessage(UDM_GETPOS32)); }
  CWnd *SetBuddy(CWnd *buddy) const { return FromHandle(HWND(SendMessage(UDM_SETBUDDY, WPARAM(buddy ? buddy->_hWnd : nullptr)))); }
};

// Single or multi-line edit (ES_MULTILINE, ES_READONLY, ES_NUMBER for digits only).
class CEdit : public CWnd
{
public:
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  CString GetText() const;
  void SetSel(int start, int end, BOOL noScroll = FALSE) const;
  void GetSel(int &start, int &end) const;
  void ReplaceSel(const char *text, BOOL canUndo = FALSE) const { SendMessage(EM_REPLACESEL, WPARAM(canUndo), LPARAM(text)); }
  void SetLimitText(UINT count) const { SendMessage(EM_LIMITTEXT, WPARAM(count)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) const { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
};

// A static control (SS_OWNERDRAW) whose picture its DrawItem paints.
class CStatic : public CWnd
{
public:
  BOOL Create(const char *text, DWORD style, const RECT &rect, CWnd *parent, UINT id);
  HICON SetIcon(HICON icon) const { return HICON(SendMessage(STM_SETICON, WPARAM(icon))); }
  HBITMAP SetBitmap(HBITMAP bitmap) const { return HBITMAP(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap))); }
  virtual void DrawItem(DRAWITEMSTRUCT *) {}

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};

// A push button, check box or radio button; BS_OWNERDRAW ones paint in DrawItem (a
// progress bar, for one).
class CButton : public CWnd
{
public:
  BOOL Create(const char *text, DWORD style, const RECT &rect, CWnd *parent, UINT id);
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) const { SendMessage(BM_SETCHECK, WPARAM(check)); }
  HICON SetIcon(HICON icon) const { return HICON(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(icon))); }
  virtual void DrawItem(DRAWITEMSTRUCT *) {}

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};

// The rich edit control; its library is loaded by the first Create or by
// InitRichEdit, which dialogs whose templates hold one call before they are made.
class CRichEditCtrl : public CWnd
{
public:
  static bool InitRichEdit();
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);
  void SetBackgroundColor(COLORREF color) const;
  CString GetText() const;
};

// A tool-tip window for the controls of owner (always shown, "&" kept as written).
HWND CreateControlTips(HWND owner);
// Adds a control of the tips' owner as a tool of its own window: the tip shows text, or
// asks the owner for it each time it shows when text is LPSTR_TEXTCALLBACKA.
void AddControlTip(HWND tips, HWND owner, HWND control, const char *text);
