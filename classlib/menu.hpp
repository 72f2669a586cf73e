#pragma once
// Menus. A CMenu wraps a menu handle; it destroys the menus it made or loaded (unless
// detached) and leaves alone those it only wraps (a window's menu, a submenu).
//
// Popups are tracked in two ways: with TPM_RETURNCMD the chosen command comes back to the
// caller and nothing is sent; without it the command goes to the owner window as a
// WM_COMMAND, as a menu bar's would. LoadPopupMenu takes one submenu out of a menu
// resource as a popup of its own (context menus).

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

class CWnd;

class CMenu
{
public:
  CMenu() = default;
  // Wraps a menu without owning it.
  explicit CMenu(HMENU menu) : _hMenu(menu) {}
  ~CMenu();
  CMenu(const CMenu &) = delete;
  CMenu &operator=(const CMenu &) = delete;
  CMenu(CMenu &&other) noexcept;
  CMenu &operator=(CMenu &&other) noexcept;

  operator HMENU() const { return _hMenu; }
  HMENU GetSafeHmenu() const { return _hMenu; }
  // Owned from now on.
  BOOL LoadMenu(UINT id);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // The submenu at the position of a resource menu, owned by the result; false when the
  // menu or the position does not exist.
  BOOL LoadPopupMenu(UINT id, int position);
  void Attach(HMENU menu, bool owned = true);
  HMENU Detach();
  BOOL DestroyMenu();

  // A wrapper (not owning) of the submenu at the position; null handle when none.
  CMenu GetSubMenu(int position) const { return CMenu(::GetSubMenu(_hMenu, position)); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(_hMenu); }
  // The command id at the position; 0 for separators, -1 for submenus.
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(_hMenu, position); }
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char *text = nullptr);
  // position is a position (MF_BYPOSITION) or a command id (MF_BYCOMMAND).
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char *text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, const char *text = nullptr);
  // Deletes the item and destroys its submenu; RemoveMenu keeps the submenu.
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(_hMenu, position, flags); }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(_hMenu, position, flags); }
  CString GetMenuString(UINT item, UINT flags) const;
  // Return the previous state (MF_CHECKED or MF_UNCHECKED, MF_ENABLED or MF_GRAYED), -1
  // when the item does not exist.
  UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(_hMenu, item, flags); }
  UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(_hMenu, item, flags); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(_hMenu, item, flags); }
  // The picture shown beside the item's text; the bitmap stays the caller's.
  BOOL SetItemBitmap(UINT item, UINT flags, HBITMAP bitmap);
  BOOL SetMenuItemBitmaps(UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked)
  {
    return ::SetMenuItemBitmaps(_hMenu, item, flags, unchecked, checked);
  }

  // Shows the popup at a screen point. With TPM_RETURNCMD returns the chosen command (0
  // for none); otherwise sends it to the owner and returns whether one was chosen.
  UINT TrackPopupMenu(UINT flags, int x, int y, const CWnd *owner) const;

  HMENU _hMenu = nullptr;

private:
  bool _owned = false;
};
