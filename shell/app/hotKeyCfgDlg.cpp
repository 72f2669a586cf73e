// The short-cut configuration dialog and the key texts of the menus.
#include "shell/app/hotKeyCfgDlg.hpp"

#include "shell/res/resource.h"

#include "base/Strings/stringRes.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

// Lets the user give a menu command a key and writes the keys into the menu texts. ShowCommand
// copies the owner's accelerator table and fills the controls from the command's entry; OnOK reads
// them back, changes a fresh copy and hands it to the owner. The dialog keeps no table between
// these calls, only the owner, the command and the control values. Tables cross between ACCEL and
// AccelEntry by pointer casts, which is why the sizes must agree.
static_assert(sizeof(ACCEL) == sizeof(AccelEntry), "a short-cut entry is the platform's accelerator record");

namespace
{
// The menu holding the command: the submenus are searched before the menu's own items.
HMENU FindMenuHolding(HMENU menu, uint32_t command, int depth = 0)
{
  // The depth limit ends the recursion even if a menu were to contain itself.
  if (!menu || depth > 16)
    return nullptr;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i))
      if (HMENU found = FindMenuHolding(sub, command, depth + 1))
        return found;
  // Items that open a submenu are skipped because they have no command id of their own; the
  // platform returns -1 for them.
  for (int i = 0; i < count; ++i)
    if (!::GetSubMenu(menu, i) && ::GetMenuItemID(menu, i) == command)
      return menu;
  return nullptr;
}

void RewriteMenu(HMENU menu, const std::vector<AccelEntry> &table, int depth)
{
  if (depth > 16)
    return;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
  {
    if (HMENU sub = ::GetSubMenu(menu, i))
    {
      // An item that opens a submenu keeps its own text, and only the items inside it are
      // rewritten.
      RewriteMenu(sub, table, depth + 1);
      continue;
    }
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    // Separators, bitmaps and owner-drawn items are left alone, as they have no plain text that
    // could carry a key.
    if (!::GetMenuItemInfoA(menu, UINT(i), TRUE, &info) || (info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
      continue;
    char text[257] = {};
    ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    std::string rewritten = HotKeys::MenuItemText(text, int32_t(info.wID), table);
    MENUITEMINFOA set = {};
    set.cbSize = sizeof set;
    // Only the string is set, so the item's id, state and type stay as they were.
    set.fMask = MIIM_STRING;
    set.dwTypeData = rewritten.data();
    ::SetMenuItemInfoA(menu, UINT(i), TRUE, &set);
  }
}
} // namespace

std::vector<AccelEntry> CopyAcceleratorTable(HACCEL table)
{
  std::vector<AccelEntry> entries;
  // With a null buffer the call only returns the number of entries, which sizes the vector for the
  // second call.
  int count = table ? ::CopyAcceleratorTableA(table, nullptr, 0) : 0;
  if (count <= 0)
    return entries;
  entries.resize(size_t(count));
  ::CopyAcceleratorTableA(table, reinterpret_cast<ACCEL *>(entries.data()), count);
  return entries;
}

void UpdateMenuShortcutTexts(HACCEL table, HMENU menu)
{
  // A null table gives an empty list of entries, so the items are then rewritten as having no
  // keys.
  if (menu)
    RewriteMenu(menu, CopyAcceleratorTable(table), 0);
}

// ---------------------------------------------------------------------------------------

VX_MESSAGES(CHotKeyCfgDlg, CDialog, Msg::Command(IDC_HOTKEY_RESET, &CHotKeyCfgDlg::OnReset))

CHotKeyCfgDlg::CHotKeyCfgDlg() : CDialog(IDD_HOTKEY_CFG) {}

std::string CHotKeyCfgDlg::MenuTextOf(HMENU menu, uint32_t command)
{
  HMENU holder = FindMenuHolding(menu, command);
  if (!holder)
    return {};
  char text[255] = {};
  ::GetMenuStringA(holder, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

bool CHotKeyCfgDlg::Open(IShortcutOwner *owner)
{
  // An open window keeps the owner it has; the new argument is not stored.
  if (_hWnd)
    return true;
  _owner = owner;
  HWND ownerWindow = owner ? owner->GetShortcutWindow() : nullptr;
  if (!Create(IDD_HOTKEY_CFG, ownerWindow ? CWnd::FromHandle(ownerWindow) : nullptr))
    return false;
  // Centred on the owner's window.
  RECT mine, around;
  GetWindowRect(&mine);
  if (ownerWindow && ::GetWindowRect(ownerWindow, &around))
  {
    // The sum of the edges less the dialog's width, halved: an owner from 100 to 900 and a dialog
    // 300 wide give (1000 - 300) / 2 = 350, which leaves 250 on either side.
    int x = (around.left + around.right - (mine.right - mine.left)) / 2;
    int y = (around.top + around.bottom - (mine.bottom - mine.top)) / 2;
    ::SetWindowPos(_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(SW_SHOW);
  return true;
}

BOOL CHotKeyCfgDlg::OnInitDialog()
{
  _keys.SubclassDlgItem(IDC_HOTKEY_KEY, this);
  for (const HotKeys::KeyListItem &item : HotKeys::KeyListItems())
  {
    int index = _keys.AddString(item.name.c_str());
    // The key code is stored with the item at the index AddString returned, so later code can go
    // from list position to key without relying on the order of the names.
    _keys.SetItemData(index, item.code);
  }
  // The values are reset before the base class runs, so a dialog opened again does not start with
  // the previous command's keys.
  _command = 0;
  _shift = _control = _alt = 0;
  _keyIndex = 0;
  CDialog::OnInitDialog();
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), FALSE);
  return TRUE;
}

void CHotKeyCfgDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Check(dx, IDC_HOTKEY_ALT, _alt);
  DDX_Check(dx, IDC_HOTKEY_CONTROL, _control);
  DDX_Check(dx, IDC_HOTKEY_SHIFT, _shift);
  DDX_CBIndex(dx, IDC_HOTKEY_KEY, _keyIndex);
}

void CHotKeyCfgDlg::ShowCommand(IShortcutOwner *owner, uint32_t command)
{
  if (!_hWnd || !owner || (command >= 1010 && command <= 1200))
    return;
  HACCEL table = owner->GetShortcutTable();
  if (!table)
    return;
  _owner = owner;
  std::vector<AccelEntry> entries = CopyAcceleratorTable(table);
  // These defaults stand when the table has no entry for the command: no modifier and the first
  // item of the key list.
  _alt = _control = _shift = 0;
  _keyIndex = 0;
  for (const AccelEntry &entry : entries)
    if (entry.command == uint16_t(command))
    {
      _alt = (entry.flags & HotKeys::Alt) ? 1 : 0;
      _shift = (entry.flags & HotKeys::Shift) ? 1 : 0;
      _control = (entry.flags & HotKeys::Control) ? 1 : 0;
      int count = _keys.GetCount();
      // One past the last item means that the key is not in the list; the combo box then shows no
      // selection. The loop replaces it when it finds the key.
      _keyIndex = count;
      for (int i = 0; i < count; ++i)
        if (uint16_t(_keys.GetItemData(i)) == entry.key)
        {
          _keyIndex = i;
          break;
        }
      // Only the first entry of the command is shown, even if the table gives it several keys.
      break;
    }
  UpdateData(FALSE);
  _command = command;
  ShowCommandText();
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), TRUE);
  ::SetWindowPos(_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CHotKeyCfgDlg::ShowCommandText()
{
  std::string text = _owner ? MenuTextOf(_owner->GetShortcutMenu(), _command) : std::string();
  // A command that no menu item holds is shown by its number through the resource text.
  if (text.empty())
    text = static_cast<const char *>(FormatResourceString(364, int(_command)));
  ::SetDlgItemTextA(_hWnd, IDC_HOTKEY_COMMAND, text.c_str());
}

void CHotKeyCfgDlg::OnOK()
{
  if (!_owner || !UpdateData(TRUE))
    return;
  HACCEL current = _owner->GetShortcutTable();
  if (!current)
    return;
  // The table is read again on each save, so changes made to it since ShowCommand are kept.
  std::vector<AccelEntry> table = CopyAcceleratorTable(current);
  table.reserve(table.size() + 1);
  uint16_t key = 0;
  // Without a valid choice in the list the key stays 0.
  if (_keyIndex >= 0 && _keyIndex < _keys.GetCount())
    key = uint16_t(_keys.GetItemData(_keyIndex) & 0xFFFF);
  uint8_t flags = HotKeys::FlagsOf(_shift != 0, _control != 0, _alt != 0);
  int32_t conflict = HotKeys::FindConflict(table, flags, key);
  if (conflict >= 0)
  {
    std::string holder = MenuTextOf(_owner->GetShortcutMenu(), table[size_t(conflict)].command);
    CString question = FormatResourceString(365, holder.c_str());
    if (ShowMessageBox(365, question, MB_YESNO | MB_ICONQUESTION, _hWnd) != IDYES)
      return;
    // The existing entry is given to the new command, so the combination is not entered twice and
    // the table keeps its length.
    table[size_t(conflict)].command = uint16_t(_command);
  }
  else
    HotKeys::AssignShortcut(table, uint16_t(_command), flags, key);
  // Null has to be passed explicitly for an empty table, because data() may be non-null after the
  // reserve. To the owner, null means the default table.
  _owner->SetShortcutTable(table.empty() ? nullptr : reinterpret_cast<const ACCEL *>(table.data()), int(table.size()));
  // Read again because the owner may have rewritten its menu texts with the new key.
  ShowCommandText();
}

void CHotKeyCfgDlg::OnReset()
{
  if (!_owner)
    return;
  if (ShowMessageBox(366, MB_YESNO | MB_ICONWARNING, _hWnd) == IDNO)
    return;
  _owner->SetShortcutTable(nullptr, 0);
}
