#pragma once
// The list view control: items with sub-item texts in report mode or names in list
// mode, pictures from an image list, a value per item, selection and focus states
// (several items may be selected unless made single-select) and in-place label editing.
//
// Its notifications go to the parent's message map (Msg::Notify with LVN_* and NM_*
// codes). Label editing runs: LVN_BEGINLABELEDIT (a non-zero answer refuses), then
// LVN_ENDLABELEDIT with the new text (null text when cancelled; a non-zero answer keeps
// the text); the control's label is changed only when the answer keeps it.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "base/Strings/cString.hpp"

class CListCtrl : public CWnd
{
public:
  // A child list view; LVS_SHOWSELALWAYS is usual, LVS_EDITLABELS enables editing.
  BOOL Create(DWORD style, const RECT &rect, CWnd *parent, UINT id);

  // Report (columns and sub-items) or list (names in columns) mode.
  void SetReportMode(bool report);
  bool IsReportMode() const { return (::GetWindowLongA(_hWnd, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT; }
  DWORD SetExtendedStyle(DWORD style) const { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }

  int InsertColumn(int column, const char *heading, int width, int format = LVCFMT_LEFT) const;
  BOOL DeleteColumn(int column) const { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(column))); }
  int GetColumnWidth(int column) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(column))); }
  HIMAGELIST SetImageList(HIMAGELIST list, int kind = LVSIL_SMALL) const
  {
    return HIMAGELIST(SendMessage(LVM_SETIMAGELIST, WPARAM(kind), LPARAM(list)));
  }

  // The index of the new item, -1 on failure.
  int InsertItem(int item, const char *text, int image = -1, LPARAM data = 0) const;
  BOOL SetItemText(int item, int subItem, const char *text) const;
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, LPARAM data) const;
  LPARAM GetItemData(int item) const;
  // The item whose data is the value, -1 when none.
  int FindItemData(LPARAM data) const;
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  BOOL DeleteItem(int item) const { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(item))); }
  BOOL DeleteAllItems() const { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }

  BOOL SetItemState(int item, UINT state, UINT mask) const;  // item -1: every item
  UINT GetItemState(int item, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(item), LPARAM(mask))); }
  UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The next item after start (-1: from the first) with the LVNI_* flags.
  int GetNextItem(int start, UINT flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), flags)); }
  BOOL EnsureVisible(int item) const { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(item), FALSE)); }

  // Starts editing the item's label (the control gets the focus); the edit control, or
  // null when the parent refused.
  HWND EditLabel(int item) const;
  HWND GetEditControl() const { return HWND(SendMessage(LVM_GETEDITCONTROL)); }
};
