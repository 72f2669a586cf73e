// The Automation menu's script entries: loaded and built when the frame loads, Manage
// Scripts (33440) with its rebuild, save and the cleaning of the scripts' stored
// settings, and the entries' commands (2000-3000), inside the editor or as programs of
// their own.
#include "shell/frame/mainFrame.hpp"

#include "base/Debugging/diag.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "shell/app/options.hpp"
#include "shell/script/externalScriptRun_win.hpp"
#include "classlib/application.hpp"
#include "shell/res/scriptManager.h"

#include <string>
#include <vector>

namespace
{
constexpr int32_t ScriptMenuFirstPosition = 3;
constexpr const char *ScriptConfigKey = "ScriptConfig";

constexpr int32_t OptScriptEditor = 1034;

void RunForOptions(const char *path, void *frame, HWND dialog)
{
  static_cast<CMainFrame *>(frame)->RunScriptInProcess(path, true, dialog);
}

// The Automation popup of the menu bar; null when the bar has none.
HMENU AutomationMenu(HMENU bar)
{
  int count = ::GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(bar, UINT(i), text, int(sizeof text), MF_BYPOSITION);
    if (std::string(text) == "&Automation")
      return ::GetSubMenu(bar, i);
  }
  return nullptr;
}
} // namespace

ScriptMenuRunner GScriptMenuRunner = nullptr;

void CMainFrame::BuildScriptMenu()
{
  if (HMENU automation = AutomationMenu(::GetMenu(_hWnd)))
    _scriptManager.BuildMenu(automation, ScriptMenu::CommandBase, 0, ScriptMenuFirstPosition);
  ::DrawMenuBar(_hWnd);
}

void CMainFrame::LoadScriptMenu()
{
  _scriptManager.SetOptionsCallback(RunForOptions, this);
  _treeImages.DeleteImageList();
  _treeImages.CreateFromBitmap(IDB_TREE_IMAGES, 16, RGB(255, 0, 255));
  _scriptManager.SetTreeImages(_treeImages);
  _scriptManager.LoadMenuItems();
  BuildScriptMenu();
}

void CMainFrame::OnManageScripts()
{
  if (_scriptManager.DoModal() != IDOK)
    return;
  BuildScriptMenu();
  if (!_scriptManager.SaveMenuItems())
    DiagLog("Scripts: the script menu could not be saved to the profile");
  CleanScriptConfig();
}

void CMainFrame::OnScriptMenuItem(UINT id)
{
  const ScriptMenuItem *item = _scriptManager.FindMenuItem(int32_t(id));
  if (!item)
    return;
  if (GScriptMenuRunner)
  {
    GScriptMenuRunner(*item);
    return;
  }
  if ((item->flags & ScriptMenuItem::SaveFile) && !(GDocument && GDocument->DoFileSave()))
    return;
  if (item->flags & ScriptMenuItem::External)
    RunExternalScript(*item);
  else
    RunScriptInProcess(item->path.c_str(), false, nullptr);
}

void CMainFrame::RunExternalScript(const ScriptMenuItem &item)
{
  // The program gets the process's own standard handles, not the console's pipes.
  _console.RestoreStdHandles();
  HANDLE started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto *run = new ExternalScriptRun;
  run->_item = item;
  run->_documentPath = GDocument ? static_cast<const char *>(GDocument->GetPathName()) : "";
  run->_logViewer = GOptions ? GOptions->GetString(OptScriptEditor) : "";
  run->_started = started;
  if (started && StartExternalScript(run))
  {
    // The worker's dialogs are owned by no window; messages sent to this thread's windows
    // meanwhile are answered.
    while (::MsgWaitForMultipleObjects(1, &started, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
    {
      MSG message;
      ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
  else if (!started)
    delete run;
  if (started) ::CloseHandle(started);
  _console.RedirectStdHandles();
}

void CMainFrame::CleanScriptConfig()
{
  CWinApp *app = GetApp();
  HKEY appKey = app ? app->GetAppRegistryKey() : nullptr;
  if (!appKey)
    return;
  HKEY config = nullptr;
  if (::RegOpenKeyExA(appKey, ScriptConfigKey, 0, KEY_READ | KEY_WRITE, &config) != ERROR_SUCCESS)
  {
    ::RegCloseKey(appKey);
    return;
  }
  // The names first: keys are not deleted while they are enumerated.
  std::vector<std::string> names;
  char name[257];
  for (DWORD index = 0;; ++index)
  {
    DWORD length = sizeof name;
    if (::RegEnumKeyExA(config, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  for (const std::string &key : names)
  {
    std::string path = key;
    for (char &c : path)
      if (c == '?')
        c = '\\';
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
      ::RegDeleteTreeA(config, key.c_str());
      continue;
    }
    HKEY script = nullptr;
    if (::RegOpenKeyExA(config, key.c_str(), 0, KEY_READ, &script) != ERROR_SUCCESS)
      continue;
    DWORD values = 0;
    ::RegQueryInfoKeyA(script, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(script);
    if (values == 0)
      ::RegDeleteKeyA(config, key.c_str());
  }
  ::RegCloseKey(config);
  ::RegCloseKey(appKey);
}
