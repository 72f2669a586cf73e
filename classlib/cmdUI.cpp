// The update object's element kinds (menu item, tool-bar button, dialog control) and the
// update passes over menus, tool bars and dialogs.
#include "classlib/cmdUI.hpp"

#include "classlib/cmdTarget.hpp"

void CCmdUI::Enable(BOOL on)
{
  _enableChanged = true;
  if (_menu)
    ::EnableMenuItem(_menu, _index, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  else if (_other)
  {
    // The focus must not stay on a control that is being disabled.
    if (!on && ::GetFocus() == _other)
      ::SendMessageA(::GetParent(_other), WM_NEXTDLGCTL, 0, FALSE);
    ::EnableWindow(_other, on);
  }
}

void CCmdUI::SetCheck(int check)
{
  if (_menu)
    ::CheckMenuItem(_menu, _index, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  else if (_other && (::SendMessageA(_other, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
    ::SendMessageA(_other, BM_SETCHECK, WPARAM(check), 0);
}

void CCmdUI::SetRadio(BOOL on)
{
  if (_menu)
  {
    if (on)
      ::CheckMenuRadioItem(_menu, _index, _index, _index, MF_BYPOSITION);
    else
      ::CheckMenuItem(_menu, _index, MF_BYPOSITION | MF_UNCHECKED);
  }
  else
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const char *text)
{
  if (_menu)
  {
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<char *>(text ? text : "");
    ::SetMenuItemInfoA(_menu, _index, TRUE, &item);
  }
  else if (_other)
    ::SetWindowTextA(_other, text ? text : "");
}

bool CCmdUI::DoUpdate(CCmdTarget *target, bool disableIfNoHandler)
{
  if (_id == 0 || !target)
    return false;
  _enableChanged = false;
  bool handled = target->OnCmdMsg(_id, CmdCode::UpdateUI, this, nullptr) != FALSE;
  if (!handled && disableIfNoHandler && !_enableChanged)
  {
    // No update handler: the element is enabled exactly when someone handles the command.
    Enable(target->HasCommandHandler(_id));
  }
  return handled;
}

void UpdateMenuPopup(HMENU popup, CCmdTarget *target, bool autoDisable)
{
  CCmdUI ui;
  ui._menu = popup;
  ui._count = UINT(::GetMenuItemCount(popup));
  for (ui._index = 0; ui._index < ui._count; ++ui._index)
  {
    UINT id = ::GetMenuItemID(popup, int(ui._index));
    // Separators give 0, submenus 0xFFFFFFFF: neither carries a command.
    if (id == 0 || id == UINT(-1))
      continue;
    ui._id = id;
    ui.DoUpdate(target, autoDisable);
    // An update handler may have added or removed items.
    ui._count = UINT(::GetMenuItemCount(popup));
  }
}

namespace
{
// A tool-bar button: enable and check through the control's button messages.
class ToolButtonCmdUI final : public CCmdUI
{
public:
  void Enable(BOOL on) override
  {
    _enableChanged = true;
    ::SendMessageA(_other, TB_ENABLEBUTTON, _id, MAKELPARAM(on ? TRUE : FALSE, 0));
  }
  void SetCheck(int check) override
  {
    ::SendMessageA(_other, TB_CHECKBUTTON, _id, MAKELPARAM(check ? TRUE : FALSE, 0));
    ::SendMessageA(_other, TB_INDETERMINATE, _id, MAKELPARAM(check == 2 ? TRUE : FALSE, 0));
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(const char *) override {}
};
} // namespace

void UpdateToolBarButtons(HWND toolBar, CCmdTarget *target, bool disableIfNoHandler)
{
  ToolButtonCmdUI ui;
  ui._other = toolBar;
  ui._count = UINT(::SendMessageA(toolBar, TB_BUTTONCOUNT, 0, 0));
  for (ui._index = 0; ui._index < ui._count; ++ui._index)
  {
    TBBUTTON button = {};
    if (!::SendMessageA(toolBar, TB_GETBUTTON, ui._index, LPARAM(&button)) || (button.fsStyle & BTNS_SEP))
      continue;
    ui._id = UINT(button.idCommand);
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

void UpdateDialogControls(HWND dialog, CCmdTarget *target, bool disableIfNoHandler)
{
  CCmdUI ui;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
  {
    ui._other = child;
    ui._id = UINT(::GetDlgCtrlID(child));
    if (ui._id == 0 || ui._id == 0xFFFF)
      continue;
    if (ui.DoUpdate(target, false) || !disableIfNoHandler)
      continue;
    // Only push buttons follow their command; check boxes, radio buttons, group boxes
    // and other controls keep their state.
    char className[16] = {};
    ::GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Button") != 0)
      continue;
    UINT type = UINT(::GetWindowLongPtrA(child, GWL_STYLE)) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
      ui.Enable(target->HasCommandHandler(ui._id));
  }
}
