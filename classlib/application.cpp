// The application object: the process's one instance, its entry, and idle processing.
#include "classlib/application.hpp"

#include "classlib/commandLine.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/testSeams.hpp"

#include <commdlg.h>

#include "base/Debugging/diag.hpp"

namespace
{
// Carries the program from start to exit. A CWinApp registers itself in GApp when it is built;
// RunApplication finds it there, stores the start-up arguments and calls InitInstance. The New,
// Open, recent-file and shell commands all end in OpenDocumentFile, which passes the path to the
// one template the application owns. The recent-file list is read from and written to the same
// _profile whose key SetRegistryKey sets.
CWinApp *GApp = nullptr;

// The program's file name without folder and extension.
CString ModuleTitle()
{
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length of 0 is a failure, and one that fills the buffer means the path was cut, so both fall
  // back to a fixed title.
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
  // Only the last dot cuts: "my.tool.exe" gives "my.tool". A name whose only dot comes first is
  // kept whole, since cutting it would leave an empty title.
  if (dot && dot != title)
    *dot = 0;
  return CString(title);
}
} // namespace

VX_MESSAGES(CWinApp, CWinThread,
  Msg::Command(kIdFileNew, &CWinApp::OnFileNew),
  Msg::Command(kIdFileOpen, &CWinApp::OnFileOpen),
  Msg::CommandExRange(kIdFileMruFirst, kIdFileMruLast, &CWinApp::OnOpenRecentFile),
  Msg::Command(kIdAppExit, &CWinApp::OnAppExit))

CWinApp *GetApp() { return GApp; }

CWinApp::CWinApp(const char *appName) : _appName(appName ? CString(appName) : ModuleTitle())
{
  // One application per process; a second one is a mistake of the program.
  DiagAssert(GApp == nullptr);
  GApp = this;
  _autoDelete = false;
  // The application stands for the thread that builds it, so the id is the caller's; no thread is
  // started here.
  _threadId = ::GetCurrentThreadId();
  MakeCurrent();
}

CWinApp::~CWinApp()
{
  // The template deletes the document; frames and views are gone with their windows.
  _docTemplate.reset();
  delete _recentFiles;
  if (GApp == this)
    GApp = nullptr;
}

void CWinApp::SetRegistryKey(const char *key) { _profile.SetKey(key, _appName); }

void CWinApp::LoadStdProfileSettings(UINT recentFiles)
{
  // Dropping the old list first lets this be called again. Size 0 leaves the pointer null, which
  // the users of the list check for.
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

void CWinApp::SaveStdProfileSettings()
{
  if (_recentFiles)
    _recentFiles->Save(_profile);
}

int CWinApp::ExitInstance()
{
  // A start-up that failed before the list was loaded has a null list here, so the saved one is
  // not overwritten.
  SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

// Takes ownership of a heap-allocated template; adding another deletes the one before it.
void CWinApp::AddDocTemplate(CSingleDocTemplate *docTemplate) { _docTemplate.reset(docTemplate); }

CDocument *CWinApp::OpenDocumentFile(const char *path)
{
  return _docTemplate ? _docTemplate->OpenDocumentFile(path) : nullptr;
}

BOOL CWinApp::DoPromptFileName(CString &path, bool open, CSingleDocTemplate *docTemplate)
{
  // A scripted answer replaces the dialog, and an empty one counts as cancelled. Without an answer
  // waiting, the real dialog opens.
  if (GScriptedAnswers)
  {
    std::string chosen;
    if (GScriptedAnswers->TakeFileDialog(chosen))
    {
      path = chosen.c_str();
      return !chosen.empty();
    }
  }
  CString filter = docTemplate ? docTemplate->GetFilter() : CString("All files (*.*)|*.*|");
  std::string filters(static_cast<const char *>(filter));
  // The dialog wants null-separated pairs with an extra null at the end, so "Text|*.txt|" becomes
  // "Text", null, "*.txt", null, and then the null added below. A std::string is used because it
  // can hold nulls inside.
  for (char &c : filters)
    if (c == '|')
      c = '\0';
  filters += '\0';
  CString ext;
  if (docTemplate)
    docTemplate->GetDocString(ext, CSingleDocTemplate::FilterExt);
  // The dialog takes the extension without its dot, ".txt" as "txt". The pointer reaches into ext,
  // which must therefore live until the dialog returns.
  const char *defaultExt = ext;
  if (*defaultExt == '.')
    ++defaultExt;
  char file[MAX_PATH] = {};
  // Only saving starts from the caller's path; opening starts with an empty name.
  if (!open)
    lstrcpynA(file, path, MAX_PATH);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = _mainWnd ? _mainWnd->_hWnd : nullptr;
  dialog.lpstrFilter = filters.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = *defaultExt ? defaultExt : nullptr;
  dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR |
                 (open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  BOOL chosen = open ? ::GetOpenFileNameA(&dialog) : ::GetSaveFileNameA(&dialog);
  // Cancelling and a dialog error both end here, with path unchanged.
  if (!chosen)
    return FALSE;
  path = file;
  return TRUE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo &info)
{
  std::vector<std::string> args = SplitCommandLine(_cmdLine);
  for (size_t i = 0; i < args.size(); ++i)
    info.ParseParam(args[i].c_str(), false, i + 1 == args.size());
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo &info)
{
  switch (info._shellCommand)
  {
  case CCommandLineInfo::FileNew:
    return OpenDocumentFile(nullptr) != nullptr;
  case CCommandLineInfo::FileOpen:
    return OpenDocumentFile(info._fileName) != nullptr;
  default:
    return TRUE;
  }
}

BOOL CWinApp::RegisterShellFileTypes(bool withIcon)
{
  char program[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  // Needs a template, an earlier EnableShellOpen and an uncut program path, since a cut one would
  // register the wrong program.
  if (!_docTemplate || !_shellOpen || length == 0 || length >= MAX_PATH)
    return FALSE;
  // The leading colons pick the free function; without them the name would find this method.
  return ::RegisterShellFileTypes(*_docTemplate, program, withIcon);
}

void CWinApp::OnFileNew() { OpenDocumentFile(nullptr); }

void CWinApp::OnFileOpen()
{
  CString path;
  if (DoPromptFileName(path, true, _docTemplate.get()))
    OpenDocumentFile(path);
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
  int index = int(id - kIdFileMruFirst);
  // FALSE lets the command route on, as the entry in the message map is an extended one.
  if (!_recentFiles || index >= _recentFiles->GetCount())
    return FALSE;
  CString path = (*_recentFiles)[index];
  // A file that is gone leaves the list; one the user declined to switch to stays.
  if (!OpenDocumentFile(path) && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
    _recentFiles->Remove(index);
  return TRUE;
}

void CWinApp::OnAppExit()
{
  // Posted rather than sent, so this command handler returns before the window starts to close.
  if (_mainWnd)
    _mainWnd->PostMessage(WM_CLOSE);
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
  // The base class sees only counts other than 0.
  return CWinThread::OnIdle(count);
}

HINSTANCE CWinApp::GetResourceHandle() const { return ::GetResourceHandle(); }

int RunApplication(HINSTANCE instance, const char *cmdLine, int cmdShow)
{
  CWinApp *app = GetApp();
  if (!app)
    return -1;
  // Set before InitInstance, which may call ParseCommandLine and so needs _cmdLine.
  app->_instance = instance;
  app->_cmdLine = cmdLine ? cmdLine : "";
  app->_cmdShow = cmdShow;
  // ExitInstance runs whether start-up succeeded or not, so it can undo what ran.
  if (!app->InitInstance())
    return app->ExitInstance();
  return app->Run();
}
