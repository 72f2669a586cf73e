// Bar sizes, the window placement, deferred child moves and popup menus from resources.
#include "shell/app/appUtil_win.hpp"

#include "shell/app/appUtil.hpp"

#include "classlib/application.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/menu.hpp"
#include "classlib/resources.hpp"

#include <cstring>
#include <vector>

// Stores bar sizes and the main window's placement in the application's profile, shifts child
// windows in a deferred batch and turns menu resources into popup menus. Each save and its load
// share the section, value names and byte layout from appUtil.hpp, so both sides must change
// together. Loading takes a stored value only if it has the exact size. Without an application
// object, saving does nothing and a bar falls back to its defaults.
static_assert(sizeof(WINDOWPLACEMENT) == PlacementRecordSize, "the stored placement is the platform's record");

void SaveBarSize(const CControlBar &bar)
{
  CWinApp *app = GetApp();
  if (!app)
    return;
  std::array<uint8_t, 8> bytes = EncodeBarSize(bar._floatSize.cx, bar._floatSize.cy);
  app->WriteProfileBinary(BarSizesSection, BarSizeValueName(UINT(bar.GetDlgCtrlID())).c_str(), bytes.data(),
                          UINT(bytes.size()));
}

bool LoadBarSize(CControlBar &bar, int defaultWidth, int defaultHeight)
{
  // The value goes to a local buffer first, so a missing or malformed entry leaves the bar's size
  // for the defaults below.
  std::vector<uint8_t> value;
  int32_t width = 0, height = 0;
  CWinApp *app = GetApp();
  if (app && app->GetProfileBinary(BarSizesSection, BarSizeValueName(UINT(bar.GetDlgCtrlID())).c_str(), value) &&
      DecodeBarSize(value, width, height))
  {
    bar._floatSize = {width, height};
    return true;
  }
  // A default of 0 means that the bar keeps its present size in that direction.
  if (defaultWidth != 0)
    bar._floatSize.cx = defaultWidth;
  if (defaultHeight != 0)
    bar._floatSize.cy = defaultHeight;
  return false;
}

void SaveMainFramePlacement(CFrameWnd &frame)
{
  CWinApp *app = GetApp();
  if (!app || !frame._hWnd)
    return;
  // A minimized window is restored first, so the record is taken from the window in its restored
  // state.
  if (::IsIconic(frame._hWnd))
    frame.ShowWindow(SW_RESTORE);
  WINDOWPLACEMENT placement = {};
  if (frame.GetWindowPlacement(&placement))
    app->WriteProfileBinary(BarSizesSection, MainFramePlacementEntry, &placement, sizeof placement);
}

void LoadMainFramePlacement(CFrameWnd &frame)
{
  CWinApp *app = GetApp();
  std::vector<uint8_t> value;
  // The size test must come before the copy, which always takes a full record from the stored
  // bytes.
  if (!app || !app->GetProfileBinary(BarSizesSection, MainFramePlacementEntry, value) ||
      value.size() != PlacementRecordSize)
    return;
  WINDOWPLACEMENT placement;
  std::memcpy(&placement, value.data(), sizeof placement);
  // SetWindowPlacement requires this field to hold the structure's size, so it is set here instead
  // of being taken from the profile.
  placement.length = sizeof placement;
  frame.SetWindowPlacement(&placement);
}

HDWP DeferMoveChild(HDWP moves, HWND child, int dx, int dy, int dw, int dh)
{
  RECT rect;
  ::GetWindowRect(child, &rect);
  ::OffsetRect(&rect, dx, dy);
  // The move has already shifted both edges, so dx = 5 with dw = 10 moves the left edge by 5 and
  // the right one by 15.
  rect.right += dw;
  rect.bottom += dh;
  // GetParent answers the owner for an owned top-level window. Such a window is placed in screen
  // coordinates, so only a true child has its rectangle mapped to the parent.
  HWND parent = ::GetParent(child);
  if (parent && parent != ::GetWindow(child, GW_OWNER))
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
  // The system may answer a different handle than the one passed in, so the caller must use this
  // result for the next move and for ending the batch.
  return ::DeferWindowPos(moves, child, nullptr, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, SWP_NOZORDER);
}

bool LoadPopupMenu(UINT menuId, CMenu &menu)
{
  HMENU loaded = LoadMenuResource(menuId);
  if (!loaded)
    return false;
  // The loaded menu is handed over for good: BuildPopupMenu destroys it.
  BuildPopupMenu(loaded, menu);
  return true;
}

void BuildPopupMenu(HMENU loaded, CMenu &menu)
{
  menu.CreatePopupMenu();
  int count = ::GetMenuItemCount(loaded);
  for (int i = 0; i < count; ++i)
  {
    // Texts of up to 1024 characters. A longer text may fill the whole room the call is
    // given without a terminating zero: one more byte stays zero, and the text is cut at
    // 1024.
    char text[1026] = {};
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    item.dwTypeData = text;
    item.cch = sizeof text - 1;
    // An item that cannot be read is left out; the remaining ones are still copied.
    if (!::GetMenuItemInfoA(loaded, UINT(i), TRUE, &item))
      continue;
    text[1024] = 0;
    // The submenu leaves the loaded menu, so destroying that one keeps it.
    HMENU sub = item.hSubMenu;
    if (sub)
    {
      ::RemoveMenu(loaded, UINT(i), MF_BYPOSITION);
      // Removal moves the next item into this place. With a submenu at 1 of 3 items, the former
      // item 2 is now at 1, so the index steps back and the count drops to 2.
      --i;
      --count;
    }
    MENUITEMINFOA copy = item;
    copy.dwTypeData = text;
    copy.cch = UINT(std::strlen(text));
    // A separator carries no text, so the string part is taken out of the mask and only its type,
    // state and id are copied.
    if (item.fType & MFT_SEPARATOR)
      copy.fMask &= ~UINT(MIIM_STRING);
    ::InsertMenuItemA(menu, UINT(::GetMenuItemCount(menu)), TRUE, &copy);
  }
  ::DestroyMenu(loaded);
}
