#pragma once
// The short-cut configuration: a modeless dialog (template 280, "Short-cut
// configuration") in which the user gives menu commands keys. While its window exists
// the owner does not run the commands chosen in its menu but hands them to ShowCommand,
// which shows the command's menu text and current key. Save changes the owner's table
// (asking once when the key belongs to another command) and hands it to the owner, which
// installs and stores it and writes the keys into its menu (UpdateMenuShortcutTexts);
// Reset gives the owner its default table back. Close destroys the window only.
//
// The owner is reached through IShortcutOwner, never through a message that carries a
// pointer, so no other program can hand the owner a table.

#include "shell/app/hotKeyTable.hpp"

#include "classlib/controls.hpp"
#include "classlib/dialog.hpp"

#include <cstdint>
#include <string>
#include <vector>

class IShortcutOwner
{
public:
  virtual HWND GetShortcutWindow() = 0;
  // The table in force (the user's or the default one); null when there is none.
  virtual HACCEL GetShortcutTable() = 0;
  virtual HMENU GetShortcutMenu() = 0;
  // Installs and stores the table; null entries give the default table back.
  virtual void SetShortcutTable(const ACCEL *entries, int count) = 0;

protected:
  ~IShortcutOwner() = default;
};

// The entries of a platform table (empty for null).
std::vector<AccelEntry> CopyAcceleratorTable(HACCEL table);
// Writes each command's key behind a tab into the item texts of the menu and all its
// submenus (an item whose command has no key loses a stale one).
void UpdateMenuShortcutTexts(HACCEL table, HMENU menu);

class CHotKeyCfgDlg : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  CHotKeyCfgDlg();

  // Makes the window, centred on the owner's, when it does not exist (nothing when it
  // does); Save starts disabled.
  bool Open(IShortcutOwner *owner);
  bool IsOpen() const { return _hWnd != nullptr; }
  // Shows a command chosen in the owner's menu (ids 1010 to 1200 are not commands and
  // are ignored).
  void ShowCommand(IShortcutOwner *owner, uint32_t command);

  // The menu text of the command in the menu or its submenus (submenus searched first);
  // empty when no item holds it.
  static std::string MenuTextOf(HMENU menu, uint32_t command);

  void OnReset();

  IShortcutOwner *_owner = nullptr;
  uint32_t _command = 0;
  int _shift = 0, _control = 0, _alt = 0;
  int _keyIndex = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  void ShowCommandText();
  CComboBox _keys;
};
