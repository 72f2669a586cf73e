// The main frame's side of the general plug-ins: their submenus and commands in the main
// menu (ids 33850 to 57344), the update of those items, and the options on request.
#include "document/doc/morphek2Doc.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/app/config.hpp"
#include "shell/app/editorPlugins.hpp"
#include "shell/app/morphek2App.hpp"

#include "classlib/cmdUI.hpp"

namespace
{
// The target menu of a position: the menu bar for 255, else its submenu there.
HMENU MenuAt(HMENU bar, int32_t position)
{
  if (!bar)
    return nullptr;
  return position == 255 ? bar : ::GetSubMenu(bar, position);
}

// A menu item's update object as the plug-in sees it.
class CmdUpdate final : public IPluginMenuCommandUpdate
{
public:
  explicit CmdUpdate(CCmdUI &ui) : _ui(ui) {}
  void Enable(bool enable) override { _ui.Enable(enable ? TRUE : FALSE); }
  void SetCheck(bool check) override { _ui.SetCheck(check ? 1 : 0); }

private:
  CCmdUI &_ui;
};
} // namespace

HMENU CMainFrame::AddPluginPopupMenu(int32_t position, const char *text)
{
  HMENU target = MenuAt(GetMenu(), position);
  if (!target)
    return nullptr;
  HMENU menu = ::CreatePopupMenu();
  if (!::AppendMenuA(target, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), text ? text : ""))
  {
    ::DestroyMenu(menu);
    return nullptr;
  }
  if (target == GetMenu())
    ::DrawMenuBar(_hWnd);
  return menu;
}

bool CMainFrame::InsertPluginCommand(int32_t position, const char *text, IPluginMenuCommand *command)
{
  HMENU target = MenuAt(GetMenu(), position);
  return target && AppendPluginCommand(command, target, text);
}

bool CMainFrame::AppendPluginCommand(IPluginMenuCommand *command, HMENU menu, const char *text)
{
  if (!menu || !::IsMenu(menu))
    return false;
  bool added = _pluginCommands.Append(EditorPlugins::Menus(), menu, text, command);
  if (added && menu == GetMenu())
    ::DrawMenuBar(_hWnd);
  return added;
}

void CMainFrame::OpenOptions()
{
  if (GConfig && GConfig->_hWnd && ::IsWindow(GConfig->_hWnd))
  {
    ::BringWindowToTop(GConfig->_hWnd);
    ::SetForegroundWindow(GConfig->_hWnd);
    return;
  }
  OnOptions();
}

bool CMainFrame::RoutePluginCommand(UINT id, CmdCode code, void *extra)
{
  if (!PluginCommandTable::InRange(id))
    return false;
  if (code == CmdCode::Command)
    return OnPluginCommand(id);
  if (code != CmdCode::UpdateUI || !extra)
    return false;
  return OnUpdatePluginCommand(static_cast<CCmdUI *>(extra));
}

bool CMainFrame::OnPluginCommand(UINT id) { return _pluginCommands.Execute(id); }

bool CMainFrame::OnUpdatePluginCommand(CCmdUI *ui)
{
  CmdUpdate update(*ui);
  return _pluginCommands.Update(ui->_id, &update);
}
