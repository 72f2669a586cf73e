#pragma once
// The application's shared functions that need windows: dialog-bar sizes and the main
// window's placement kept in the profile (section "BarSizes", see appUtil.hpp), moving a
// control while a dialog resizes, and a popup menu built from a menu resource.

#include "classlib/windowsHeader.hpp"

class CControlBar;
class CFrameWnd;
class CMenu;

// Writes the bar's floating size under its control id.
void SaveBarSize(const CControlBar &bar);
// Sets the bar's floating size from the stored value and answers true; without a stored
// value of 8 bytes sets the width and the height from the defaults that are not 0 and
// answers false.
bool LoadBarSize(CControlBar &bar, int defaultWidth, int defaultHeight);
// Restores a minimised window first, so that the normal placement is what is stored.
void SaveMainFramePlacement(CFrameWnd &frame);
// Applies the stored placement when there is one of 44 bytes.
void LoadMainFramePlacement(CFrameWnd &frame);

// Queues the child's move by (dx, dy) and growth by (dw, dh) without changing the
// z-order; the rectangle is taken in the parent's client coordinates when the window has
// a parent that is not its owner. Returns the handle DeferWindowPos gives.
HDWP DeferMoveChild(HDWP moves, HWND child, int dx, int dy, int dw, int dh);
// A new popup in the (empty) menu object made of the resource menu's top-level items in
// order: texts (up to 1024 characters), states and ids; submenus move over to the popup.
// False when the resource menu cannot be loaded.
bool LoadPopupMenu(UINT menuId, CMenu &menu);
// The same from a menu already loaded, which it destroys.
void BuildPopupMenu(HMENU loaded, CMenu &menu);
