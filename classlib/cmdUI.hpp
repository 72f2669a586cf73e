#pragma once
// The update object: one user-interface element that shows a command (a menu item, a
// tool-bar button, a control of a dialog bar). Update handlers call Enable, SetCheck,
// SetRadio or SetText on it; the element's kind decides what that changes. The update
// passes walk menus when a popup opens and tool bars and dialog bars when the thread is
// idle.

#include "classlib/windowsHeader.hpp"

class CCmdTarget;

class CCmdUI
{
public:
  UINT _id = 0;          // the command the element shows
  UINT _index = 0;       // position in the menu or tool bar
  UINT _count = 0;       // number of positions
  HMENU _menu = nullptr; // the menu of a menu item, else null
  HWND _other = nullptr; // the tool bar or control of other elements, else null
  bool _enableChanged = false;  // an Enable call was made
  bool _continueRouting = false;

  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate (buttons only).
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char *text);
  // Tells the routing to offer the request to the next target as well.
  void ContinueRouting() { _continueRouting = true; }

  // Routes the request from the target. When no update handler answers, a command
  // without a command handler is disabled if disableIfNoHandler is set; true when an
  // update handler answered.
  bool DoUpdate(CCmdTarget *target, bool disableIfNoHandler);
};

// An update object bound to no element: it remembers what the handlers asked for. The
// guard that drops disabled commands and tests use it.
class CProbeCmdUI : public CCmdUI
{
public:
  bool _enabled = true;
  int _check = 0;
  void Enable(BOOL on) override { _enabled = on != FALSE; _enableChanged = true; }
  void SetCheck(int check) override { _check = check; }
  void SetRadio(BOOL on) override { _check = on ? 1 : 0; }
  void SetText(const char *) override {}
};

// The update passes. Items of a popup: every item that carries a command (not a
// separator, not a submenu); with autoDisable, items whose command nobody handles are
// greyed.
void UpdateMenuPopup(HMENU popup, CCmdTarget *target, bool autoDisable);
// Buttons of a plain tool-bar control; separators are skipped.
void UpdateToolBarButtons(HWND toolBar, CCmdTarget *target, bool disableIfNoHandler);
// Child controls of a dialog or dialog bar. Without an update handler, push buttons
// whose command nobody handles are disabled when disableIfNoHandler is set; check
// boxes, radio buttons, group boxes and other controls are left alone.
void UpdateDialogControls(HWND dialog, CCmdTarget *target, bool disableIfNoHandler);
