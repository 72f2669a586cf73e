#pragma once
// What the editor's side bars share: a dialog bar made from its template, docked on a
// side, with tips, fly-by prompts and a size the user may change while it floats. That
// floating size snaps to multiples of 16 pixels and is kept in the profile under
// "BarSizes" (SaveBarSize when the bar goes); a bar's main control (its list or tree)
// fills it with a 5-pixel margin.
//
//   bool CLodList::Create(CFrameWnd *frame)
//   {
//     if (!CreateBar(frame, 149, kBarAlignRight | kBarBorderLeft, 32835, 152))
//       return false;
//     ...
//     LoadBarSize(*this, 160, 0);
//   }

#include "classlib/dialogBar.hpp"
#include "classlib/menu.hpp"
#include "links/plugins/pluginContract.hpp"
#include "base/Strings/cString.hpp"

#include <cstdint>

class CICommand;

class CSideBar : public CDialogBar
{
public:
  VX_DECLARE_MESSAGES();

  // The size most recently used or committed is the stored one; a floating bar sized by
  // the user (a length without a docked side) takes the length rounded to 16 pixels into
  // its stored width or height. Docked, the base lays the bar out.
  SIZE CalcDynamicLayout(int length, DWORD mode) override;

protected:
  // Makes the bar from the template with the id, alignment (kBarAlign*, kBarBorder*) and
  // title (a string id); shown, docking anywhere. False when it could not be made.
  bool CreateBar(CFrameWnd *frame, UINT templateId, DWORD alignment, UINT id, UINT titleId);
  // The control that fills the bar (0: none), and whether the bar keeps its size in the
  // profile.
  int _fillControl = 0;
  bool _keepsSize = true;
  // The margin around the filling control.
  int _fillMargin = 5;

  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();

public:
  // The context-menu protocol with the plug-ins: the bar's own menu gets the plug-ins'
  // items of the menu kind (PluginPopupKind) after its own, is shown at the screen point,
  // and the chosen id runs a plug-in's item or goes to the bar as its command.
  void TrackBarMenu(CMenu &menu, int32_t pluginMenuKind, UINT flags, POINT at);
  // Its two halves: the plug-ins' items (ids from 100), and the choice (0: none).
  void AddPluginItems(CMenu &menu, int32_t pluginMenuKind);
  void RunMenuChoice(UINT id);
};

// Says that the program has no such command or tool, when its entry is empty (nothing
// changes); true when it is filled.
bool SideBarToolBuilt(bool built, const char *tool);
// The command an entry of the side bars' commands or the editing tools makes, or null
// (after saying so) while the entry is empty.
template <class Entry, class... Arguments>
CICommand *MakeBarCommand(const Entry &entry, Arguments... arguments)
{
  return SideBarToolBuilt(entry.IsBuilt(), entry.tool) ? entry.run(arguments...) : nullptr;
}
// Opens the named action and runs the command in it: the interpreter's result. -1, the
// command deleted, when there is no command, no interpreter or the actions are locked.
int32_t RunBarAction(const char *name, CICommand *command);
// Runs one more command in the action open: the interpreter's result, -1 without one.
int32_t RunBarCommand(CICommand *command);
// The string-table text of the id with "%1" (and "%2") replaced by the arguments.
CString FormatNumbered(UINT stringId, const char *first, const char *second = nullptr);
