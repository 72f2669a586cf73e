// The list view control wrapper.
#include "classlib/listCtrl.hpp"

#include "classlib/imageList.hpp"

#include <string>

// Wraps the list view control by turning each call into a window message, with the arguments
// packed into a zeroed structure whose mask names the valid fields. Create has to succeed first,
// since the other methods work on its window. Null text is sent as an empty string.
BOOL CListCtrl::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  EnsureCommonControls();
  return CreateEx(0, WC_LISTVIEWA, "", style | WS_CHILD, rect, parent, id);
}

void CListCtrl::SetReportMode(bool report)
{
  // Only the view mode bits are replaced; the other style bits are kept.
  LONG style = ::GetWindowLongA(_hWnd, GWL_STYLE);
  ::SetWindowLongA(_hWnd, GWL_STYLE, (style & ~LVS_TYPEMASK) | (report ? LVS_REPORT : LVS_LIST));
}

int CListCtrl::InsertColumn(int column, const char *heading, int width, int format) const
{
  LVCOLUMNA info = {};
  info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  info.fmt = format;
  info.cx = width;
  info.pszText = const_cast<char *>(heading ? heading : "");
  info.iSubItem = column;
  return int(SendMessage(LVM_INSERTCOLUMNA, WPARAM(column), LPARAM(&info)));
}

int CListCtrl::InsertItem(int item, const char *text, int image, LPARAM data) const
{
  LVITEMA info = {};
  // A negative image leaves LVIF_IMAGE out, so the control ignores iImage.
  info.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
  info.iItem = item;
  info.pszText = const_cast<char *>(text ? text : "");
  info.iImage = image;
  info.lParam = data;
  // In a sorted list the new index can differ from the one asked for, so use the returned one.
  return int(SendMessage(LVM_INSERTITEMA, 0, LPARAM(&info)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char *text) const
{
  LVITEMA info = {};
  info.iSubItem = subItem;
  info.pszText = const_cast<char *>(text ? text : "");
  return BOOL(SendMessage(LVM_SETITEMTEXTA, WPARAM(item), LPARAM(&info)));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
  // The control copies at most the buffer's size; grow until the text fits.
  for (size_t size = 256;; size *= 4)
  {
    std::string text(size, '\0');
    LVITEMA info = {};
    info.iSubItem = subItem;
    info.pszText = text.data();
    info.cchTextMax = int(size);
    LRESULT length = SendMessage(LVM_GETITEMTEXTA, WPARAM(item), LPARAM(&info));
    // Length 254 fits in 256, but 255 may be a cut text, so it is read again with 1024. At 1048576
    // the text is returned even if cut.
    if (size_t(length) + 1 < size || size >= (1u << 20))
      return CString(text.c_str());
  }
}

BOOL CListCtrl::SetItemData(int item, LPARAM data) const
{
  LVITEMA info = {};
  info.mask = LVIF_PARAM;
  info.iItem = item;
  info.lParam = data;
  return BOOL(SendMessage(LVM_SETITEMA, 0, LPARAM(&info)));
}

LPARAM CListCtrl::GetItemData(int item) const
{
  LVITEMA info = {};
  info.mask = LVIF_PARAM;
  info.iItem = item;
  // A result of 0 means either a failed query or a stored zero.
  return SendMessage(LVM_GETITEMA, 0, LPARAM(&info)) ? info.lParam : 0;
}

int CListCtrl::FindItemData(LPARAM data) const
{
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = data;
  // Starting at -1 searches from the first item, so among duplicates the lowest index wins.
  return int(SendMessage(LVM_FINDITEMA, WPARAM(-1), LPARAM(&find)));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) const
{
  LVITEMA info = {};
  info.state = state;
  // Only the state bits set in the mask change.
  info.stateMask = mask;
  return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(item), LPARAM(&info)));
}

// The focus is set first because the control must have it before label editing can begin.
HWND CListCtrl::EditLabel(int item) const
{
  ::SetFocus(_hWnd);
  return HWND(SendMessage(LVM_EDITLABELA, WPARAM(item)));
}
