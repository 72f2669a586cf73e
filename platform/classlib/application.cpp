// The application object: the process's one instance, its entry, and idle processing.
#include "platform/classlib/application.hpp"

#include "platform/classlib/frameWnd.hpp"
#include "platform/classlib/resources.hpp"

#include "base/Debugging/diag.hpp"

namespace
{
CWinApp *GApp = nullptr;

// The program's file name without folder and extension.
CString ModuleTitle()
{
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return CString("Application");
  char *title = path;
  for (char *c = path; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':')
      title = c + 1;
  char *dot = nullptr;
  for (char *c = title; *c; ++c)
    if (*c == '.')
      dot = c;
  if (dot && dot != title)
    *dot = 0;
  return CString(title);
}
} // namespace

VX_MESSAGES(CWinApp, CWinThread, MessageEntry{})

CWinApp *GetApp() { return GApp; }

CWinApp::CWinApp(const char *appName) : _appName(appName ? CString(appName) : ModuleTitle())
{
  // One application per process; a second one is a mistake of the program.
  DiagAssert(GApp == nullptr);
  GApp = this;
  _autoDelete = false;
  _threadId = ::GetCurrentThreadId();
  MakeCurrent();
}

CWinApp::~CWinApp()
{
  delete _recentFiles;
  if (GApp == this)
    GApp = nullptr;
}

void CWinApp::SetRegistryKey(const char *key) { _profile.SetKey(key, _appName); }

void CWinApp::LoadStdProfileSettings(UINT recentFiles)
{
  delete _recentFiles;
  _recentFiles = nullptr;
  if (recentFiles == 0)
    return;
  _recentFiles = new RecentFileList(int(recentFiles));
  _recentFiles->Load(_profile);
}

void CWinApp::AddToRecentFileList(const char *path)
{
  if (_recentFiles && path && *path)
    _recentFiles->Add(path);
}

int CWinApp::ExitInstance()
{
  if (_recentFiles)
    _recentFiles->Save(_profile);
  return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
  if (count == 0)
  {
    // Tool bars and dialog bars show the state their update handlers give.
    if (auto *frame = dynamic_cast<CFrameWnd *>(_mainWnd); frame && frame->_hWnd)
      frame->OnIdleUpdateCmdUI();
    return TRUE;
  }
  return CWinThread::OnIdle(count);
}

HINSTANCE CWinApp::GetResourceHandle() const { return ::GetResourceHandle(); }

int RunApplication(HINSTANCE instance, const char *cmdLine, int cmdShow)
{
  CWinApp *app = GetApp();
  if (!app)
    return -1;
  app->_instance = instance;
  app->_cmdLine = cmdLine ? cmdLine : "";
  app->_cmdShow = cmdShow;
  // ExitInstance runs whether start-up succeeded or not, so it can undo what ran.
  if (!app->InitInstance())
    return app->ExitInstance();
  return app->Run();
}
