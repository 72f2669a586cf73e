// Menus: loading, detached popups, item editing and popup tracking.
#include "classlib/menu.hpp"

#include "classlib/resources.hpp"
#include "classlib/window.hpp"

#include <string>
#include <utility>

CMenu::~CMenu() { DestroyMenu(); }

CMenu::CMenu(CMenu &&other) noexcept : _hMenu(std::exchange(other._hMenu, nullptr)), _owned(other._owned) {}

CMenu &CMenu::operator=(CMenu &&other) noexcept
{
  if (this != &other)
  {
    DestroyMenu();
    _hMenu = std::exchange(other._hMenu, nullptr);
    _owned = other._owned;
  }
  return *this;
}

void CMenu::Attach(HMENU menu, bool owned)
{
  DestroyMenu();
  _hMenu = menu;
  _owned = owned && menu;
}

HMENU CMenu::Detach()
{
  _owned = false;
  return std::exchange(_hMenu, nullptr);
}

BOOL CMenu::DestroyMenu()
{
  HMENU menu = Detach();
  return menu && ::DestroyMenu(menu);
}

BOOL CMenu::LoadMenu(UINT id)
{
  Attach(LoadMenuResource(id));
  return _hMenu != nullptr;
}

BOOL CMenu::CreateMenu()
{
  Attach(::CreateMenu());
  return _hMenu != nullptr;
}

BOOL CMenu::CreatePopupMenu()
{
  Attach(::CreatePopupMenu());
  return _hMenu != nullptr;
}

BOOL CMenu::LoadPopupMenu(UINT id, int position)
{
  DestroyMenu();
  HMENU bar = LoadMenuResource(id);
  HMENU popup = bar ? ::GetSubMenu(bar, position) : nullptr;
  // Taken out first, so that destroying the bar leaves the popup alive.
  if (popup)
    ::RemoveMenu(bar, UINT(position), MF_BYPOSITION);
  if (bar)
    ::DestroyMenu(bar);
  Attach(popup);
  return popup != nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char *text) { return ::AppendMenuA(_hMenu, flags, id, text); }

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char *text)
{
  return ::InsertMenuA(_hMenu, position, flags, id, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, const char *text)
{
  return ::ModifyMenuA(_hMenu, position, flags, id, text);
}

CString CMenu::GetMenuString(UINT item, UINT flags) const
{
  int length = ::GetMenuStringA(_hMenu, item, nullptr, 0, flags);
  if (length <= 0)
    return CString();
  std::string text(size_t(length) + 1, '\0');
  ::GetMenuStringA(_hMenu, item, text.data(), length + 1, flags);
  return CString(text.c_str());
}

BOOL CMenu::SetItemBitmap(UINT item, UINT flags, HBITMAP bitmap)
{
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = bitmap;
  return ::SetMenuItemInfoA(_hMenu, item, (flags & MF_BYPOSITION) != 0, &info);
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, const CWnd *owner) const
{
  HWND window = owner ? owner->_hWnd : nullptr;
  if (!window || !_hMenu)
    return 0;
  // A popup owned by a window that is not in the foreground would not close when the
  // user clicks elsewhere.
  ::SetForegroundWindow(window);
  BOOL chosen = ::TrackPopupMenu(_hMenu, flags, x, y, 0, window, nullptr);
  // Lets the menu's closing finish before the owner acts on the command.
  ::PostMessageA(window, WM_NULL, 0, 0);
  return UINT(chosen);
}
