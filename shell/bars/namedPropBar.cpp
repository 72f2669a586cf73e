// The named properties bar and its property dialog.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/handlers/barCommands.hpp"
#include "model/lodObject.hpp"

#include "shell/bars/namedPropBar.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"
#include "classlib/menu.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <string>

// Shows the active level's named properties as list rows and turns the user's New, Edit and Delete
// into property commands. Each handler takes its input from the focused row or CEditPropDlg, runs
// the command through RunProperty, and touches the rows only when that succeeded. FillList
// rebuilds all rows from the model; the handlers change just their own row.
VX_MESSAGES(CEditPropDlg, CDialog,
  Msg::Control(EN_CHANGE, IDC_EDIT_PROPERTY_NAME, &CEditPropDlg::OnNameChange))

CEditPropDlg::CEditPropDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CEditPropDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Text(dx, IDC_EDIT_PROPERTY_NAME, _name);
  DDX_Text(dx, IDC_EDIT_PROPERTY_VALUE, _value);
}

void CEditPropDlg::OnNameChange()
{
  // Runs on a change of the name edit and counts the characters in the control itself, as _name is
  // not updated until the next exchange. A single space is enough to enable OK.
  bool named = ::GetWindowTextLengthA(::GetDlgItem(_hWnd, IDC_EDIT_PROPERTY_NAME)) > 0;
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), named);
}

VX_MESSAGES(CNamedPropDlg, CSideBar,
  Msg::Destroy(&CNamedPropDlg::OnDestroy),
  Msg::Notify(NM_RCLICK, IDC_NAMED_PROP_LIST, &CNamedPropDlg::OnRightClick),
  Msg::Notify(NM_DBLCLK, IDC_NAMED_PROP_LIST, &CNamedPropDlg::OnDoubleClick),
  Msg::Command(ID_NAMED_PROP_NEW, &CNamedPropDlg::OnNew),
  Msg::Command(ID_NAMED_PROP_EDIT, &CNamedPropDlg::OnEdit),
  Msg::Command(ID_NAMED_PROP_DELETE, &CNamedPropDlg::OnDelete))

namespace
{
// Runs the property command as the action "Edit Named Property": true when it succeeded.
bool RunProperty(int32_t mode, const char *name, const char *value, const char *oldName)
{
  // RunBarAction reports success as 0, which is turned into true here for the callers.
  return RunBarAction(GStringRes.Get(10080), new CINamedProp(mode, name, value, oldName)) == 0;
}
} // namespace

bool CNamedPropDlg::Create(CFrameWnd *frame)
{
  _fillControl = IDC_NAMED_PROP_LIST;
  if (!CreateBar(frame, TemplateId, kBarAlignBottom | kBarBorderTop, ID_VIEW_NAMED_PROPERTIES, 129))
    return false;
  // The list must be attached to _list before the style and columns are set through it; FillList
  // also takes a null _list._hWnd as a sign that the bar is not made yet.
  _list.SubclassDlgItem(IDC_NAMED_PROP_LIST, this);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  _list.InsertColumn(0, GStringRes.Get(130), 120);
  _list.InsertColumn(1, GStringRes.Get(131), 300);
  LoadBarSize(*this, 160, 0);
  return true;
}

void CNamedPropDlg::OnDestroy()
{
  // The list control is let go while its window still exists, before the base class handles the
  // destruction.
  if (_list._hWnd)
    _list.UnsubclassWindow();
  CSideBar::OnDestroy();
}

void CNamedPropDlg::FillList(LODObject *model)
{
  if (!_list._hWnd)
    return;
  _lods = model;
  // Redrawing is off while the rows are replaced, so the list does not flicker; it must be turned
  // on again before Invalidate.
  _list.SendMessage(WM_SETREDRAW, FALSE);
  _list.DeleteAllItems();
  // No model or no active level leaves the list empty. Slots without a name are skipped, so a row
  // number is not a slot number: with slots 0 and 3 used, slot 3 is row 1. The commands therefore
  // identify a property by its name.
  if (ObjectData *level = model ? model->Active() : nullptr)
    for (int32_t slot = 0; slot < ObjectData::MaxNamedProp; ++slot)
      if (const char *name = level->GetNamedPropName(slot))
      {
        int row = _list.InsertItem(_list.GetItemCount(), name);
        _list.SetItemText(row, 1, level->GetNamedPropValue(slot));
      }
  _list.SendMessage(WM_SETREDRAW, TRUE);
  _list.Invalidate();
}

void CNamedPropDlg::BuildMenu(CMenu &menu) const
{
  LoadPopupMenu(IDR_NAMED_PROP_MENU, menu);
  // Edit and Delete work on the focused row, so the menu tests the focus too, not the selection.
  if (_list.GetNextItem(-1, LVNI_FOCUSED) < 0)
    for (UINT id : {ID_NAMED_PROP_EDIT, ID_NAMED_PROP_DELETE})
      ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}

void CNamedPropDlg::OnRightClick(NMHDR *, LRESULT *)
{
  CMenu menu;
  BuildMenu(menu);
  POINT cursor;
  ::GetCursorPos(&cursor);
  TrackBarMenu(menu, PopupNamedProperties, TPM_RIGHTBUTTON | TPM_LEFTALIGN, cursor);
}

void CNamedPropDlg::OnDoubleClick(NMHDR *, LRESULT *) { OnEdit(); }

void CNamedPropDlg::OnNew()
{
  CEditPropDlg dialog(this);
  dialog._name = GStringRes.Get(132);
  if (dialog.DoModal() != IDOK)
    return;
  if (RunProperty(CINamedProp::Set, dialog._name, dialog._value, nullptr))
  {
    // The new row goes on top without a refill; the next FillList puts it in slot order.
    _list.InsertItem(0, dialog._name);
    _list.SetItemText(0, 1, dialog._value);
  }
}

void CNamedPropDlg::OnEdit()
{
  int row = _list.GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0)
    return;
  CEditPropDlg dialog(this);
  dialog._name = _list.GetItemText(row, 0);
  dialog._value = _list.GetItemText(row, 1);
  // The old name is copied before the dialog runs, because OK overwrites dialog._name and the
  // command needs both names.
  CString old = dialog._name;
  if (dialog.DoModal() != IDOK)
    return;
  if (RunProperty(CINamedProp::Rename, dialog._name, dialog._value, old))
  {
    _list.SetItemText(row, 0, dialog._name);
    _list.SetItemText(row, 1, dialog._value);
  }
}

void CNamedPropDlg::OnDelete()
{
  int row = _list.GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0)
    return;
  CString name = _list.GetItemText(row, 0), value = _list.GetItemText(row, 1);
  CString question = FormatNumbered(133, name, value);
  // No is the default button, so pressing Enter at once deletes nothing.
  if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // The row goes only after the command succeeded, so a failed delete leaves the list matching the
  // level.
  if (RunProperty(CINamedProp::Delete, name, "", nullptr))
    _list.DeleteItem(row);
}
