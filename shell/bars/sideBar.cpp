// The side bars' shared mechanics.
// The interpreter's header first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"

#include "shell/bars/sideBar.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"

#include "document/doc/editingTools.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"

#include <cstring>
#include <string>

// Gives the side bars their creation, sizing, context menus and ways to run commands. CreateBar
// makes the bar, CalcDynamicLayout then answers the frame's questions about its size from
// _floatSize, and OnDestroy stores that size. For a menu, TrackBarMenu adds the plug-ins' items,
// waits for the choice and passes it to RunMenuChoice. For a change, RunBarAction opens an action
// with its first command, and RunBarCommand adds more to it.
VX_MESSAGES(CSideBar, CDialogBar,
  Msg::Size(&CSideBar::OnSize),
  Msg::Destroy(&CSideBar::OnDestroy))

bool CSideBar::CreateBar(CFrameWnd *frame, UINT templateId, DWORD alignment, UINT id, UINT titleId)
{
  if (!Create(frame, templateId, WS_CHILD | WS_VISIBLE | alignment, id))
    return false;
  SetBarStyle(GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
  EnableDocking(kBarAlignAny);
  CString title;
  title.LoadString(titleId);
  SetWindowText(title);
  return true;
}

SIZE CSideBar::CalcDynamicLayout(int length, DWORD mode)
{
  // A stored size without a height (or width) takes the docked one: a floating bar is
  // never flat.
  if (_floatSize.cx <= 0)
    _floatSize.cx = _sizeDefault.cx;
  if (_floatSize.cy <= 0)
    _floatSize.cy = _sizeDefault.cy;
  if (mode & (kLayoutMruWidth | kLayoutCommit))
    return _floatSize;
  // Takes a length only for a floating bar; with either dock flag set the base decides.
  if ((mode & kLayoutHorz) && !(mode & (kLayoutHorzDock | kLayoutVertDock)))
  {
    (mode & kLayoutLengthY ? _floatSize.cy : _floatSize.cx) = SnapBarLength(length);
    return _floatSize;
  }
  return CDialogBar::CalcDynamicLayout(length, mode);
}

void CSideBar::OnSize(UINT, int cx, int cy)
{
  Default();
  if (!_fillControl)
    return;
  if (HWND control = ::GetDlgItem(_hWnd, _fillControl))
    ::SetWindowPos(control, nullptr, _fillMargin, _fillMargin, cx - 2 * _fillMargin, cy - 2 * _fillMargin,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSideBar::OnDestroy()
{
  if (_keepsSize)
    SaveBarSize(*this);
  Default();
}

bool SideBarToolBuilt(bool built, const char *tool)
{
  if (!built)
    ShowMessageBox(MissingToolText(tool).c_str(), MB_OK | MB_ICONINFORMATION);
  return built;
}

CString FormatNumbered(UINT stringId, const char *first, const char *second)
{
  CString format;
  format.LoadString(stringId);
  std::string text = static_cast<const char *>(format);
  const char *arguments[2] = {first ? first : "", second ? second : ""};
  for (size_t at = 0; (at = text.find('%', at)) != std::string::npos;)
  {
    if (at + 1 < text.size() && (text[at + 1] == '1' || text[at + 1] == '2'))
    {
      const char *argument = arguments[text[at + 1] - '1'];
      text.replace(at, 2, argument);
      // Goes on behind the inserted text, so a percent sign inside an argument is not expanded:
      // "%1 to %2" with "a%2" and "b" gives "a%2 to b".
      at += std::strlen(argument);
    }
    else
      ++at;
  }
  return CString(text.c_str());
}

int32_t RunBarAction(const char *name, CICommand *command)
{
  if (!command)
    return -1;
  if (!GComInt || GComInt->BeginAction(name) != 0)
  {
    // The caller hands over the command in every case, so it is deleted here when it cannot reach
    // the interpreter.
    delete command;
    return -1;
  }
  return GComInt->Execute(command);
}

// Opens no action itself, so it belongs after a RunBarAction that returned 0.
int32_t RunBarCommand(CICommand *command)
{
  if (!command)
    return -1;
  if (!GComInt)
  {
    delete command;
    return -1;
  }
  return GComInt->Execute(command);
}

void CSideBar::AddPluginItems(CMenu &menu, int32_t pluginMenuKind)
{
  theApp._plugins.CollectPluginPopupItems(pluginMenuKind, menu.GetSafeHmenu(), _hWnd);
}

void CSideBar::RunMenuChoice(UINT id)
{
  // Plug-ins are asked first; an id they do not take goes to the bar, except 0, which means the
  // menu was closed without a choice.
  if (!theApp._plugins.RunPluginPopupCommand(id) && id != 0)
    SendMessage(WM_COMMAND, id, 0);
}

void CSideBar::TrackBarMenu(CMenu &menu, int32_t pluginMenuKind, UINT flags, POINT at)
{
  AddPluginItems(menu, pluginMenuKind);
  // TPM_RETURNCMD returns the id instead of sending a command, so plug-in ids can be sorted out
  // first.
  RunMenuChoice(menu.TrackPopupMenu(flags | TPM_RETURNCMD, at.x, at.y, this));
}
