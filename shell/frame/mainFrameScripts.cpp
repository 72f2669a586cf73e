// The main frame's script runs: a script run inside the editor on a worker thread against
// a copy of the model, whose result replaces the model as one undoable action, and the
// Automation menu's Run Script.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"

#include "shell/frame/mainFrame.hpp"

#include "links/loaders/debuggerLibrary.hpp"
#include "platform/fileIo.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/script/appScriptFunctions.hpp"
#include "shell/script/dlgRunScript.hpp"
#include "shell/script/externalCommand.hpp"
#include "shell/script/scriptConfigKey_win.hpp"
#include "shell/script/scriptCrashFilter_win.hpp"
#include "shell/script/scriptRun.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Services/scriptScc.hpp"

#include "base/Memory/fastAlloc.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/commonDialogs.hpp"
#include "classlib/resources.hpp"
#include "shell/res/scriptConsole.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
enum : UINT
{
  IdsScriptFilter = 430,
  IdsNoScriptEditor = 431,
  IdsEditorFailed = 432,
  IdsRunScriptAction = 10104,
};

enum : int32_t
{
  OptDllFolderId = 1001,
  OptUserScriptPath = 1027,
  OptScriptEditor = 1034,
  OptScriptLibraryPaths = 1035,
};

constexpr const char *ConsoleFontSection = "Settings";
constexpr const char *ConsoleFontEntry = "ConsoleFont";
constexpr size_t ConsoleFontSize = 60;

constexpr const char *ForcedEndText =
    "The script was ended by force. The editor may be unstable now: save your work and restart the editor.";

std::string FolderOf(const std::string &path)
{
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The script debugger, loaded once by full path: beside the program, else from the DLL
// folder of option 1001. Never by its bare name, which would search the current folder.
DebuggerLibrary &Debugger()
{
  static DebuggerLibrary library;
  static bool tried = false;
  if (!tried || !library.IsLoaded())
  {
    tried = true;
    std::string beside = FolderOf(Platform::GetExecutablePath()) + "\\" + DebuggerLibraryName;
    if (!library.Load(beside.c_str()))
    {
      std::string folder = GOptions ? GOptions->GetString(OptDllFolderId) : "";
      if (!folder.empty())
      {
        if (folder.back() != '\\') folder += '\\';
        library.Load((folder + DebuggerLibraryName).c_str());
      }
    }
  }
  return library;
}

struct ScriptThreadContext
{
  ScriptRun *run;
  std::string scriptPath;
  bool debugger;
};

// The lines the run's worker writes to the log reach the script console too, through the
// standard output that the console reads: its echoes and the errors the interpreter
// shows, as the log has them, in the order the script wrote them.
void ToScriptConsole(void *, const char *line)
{
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!output || output == INVALID_HANDLE_VALUE)
    return;
  std::string text = std::string(line) + "\r\n";
  DWORD written = 0;
  ::WriteFile(output, text.data(), DWORD(text.size()), &written, nullptr);
}

DWORD WINAPI ScriptThreadProc(void *parameter)
{
  auto *context = static_cast<ScriptThreadContext *>(parameter);
  // The attached debugger learns of a fault through its error notification.
  ScriptCrashGuard::Notice notice = [](void *run, const char *text) {
    GameState &state = static_cast<ScriptRun *>(run)->State();
    if (IScriptDebugger *debugger = state.GetDebugger()) debugger->OnError(&state, text);
  };
  ScriptCrashGuard guard(context->scriptPath, context->debugger ? notice : nullptr, context->run);
  return DWORD(context->run->Execute());
}
} // namespace

void CMainFrame::RunScriptInProcess(const char *scriptPath, bool optionsMode, HWND parent)
{
  // 1.
  DebuggerLibrary &debugger = Debugger();
  DebuggerSession session = debugger.BeginSession();

  // 2. to 6.
  auto *run = new ScriptRun;
  HKEY application = theApp.GetAppRegistryKey();
  RegistryScriptConfigKey config(application, scriptPath);
  if (application) ::RegCloseKey(application);
  ScriptRunSettings settings;
  settings._scriptPath = scriptPath;
  settings._includeFolders = GOptions ? GOptions->GetString(OptScriptLibraryPaths) : "";
  settings._optionsMode = optionsMode;
  if (GDocument && !optionsMode)
  {
    settings._document = GDocument->GetModel();
    settings._documentPath = static_cast<const char *>(GDocument->GetPathName());
  }
  char parentText[32];
  std::snprintf(parentText, sizeof parentText, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(parent ? parent : _hWnd)));
  settings._dialogParent = parentText;
  settings._config = &config;
  if (!run->Prepare(settings, RegisterAppScriptFunctions))
  {
    ShowMessageBox(run->GetErrorText().c_str(), MB_OK | MB_ICONEXCLAMATION);
    delete run;
    debugger.EndSession(session);
    return;
  }

  // The debugger sees where the script stops and what its watched variables get.
  run->Control().AttachDebugger(static_cast<IDebuggerSession *>(session.handle), scriptPath);

  // 6. The scripts' source-control commands work on the editor's project and confirm
  // once per run.
  GScriptScc().HandOver(theApp.GetSccProject());

  // 7.
  ScriptThreadContext context{run, scriptPath, session.handle != nullptr};
  HANDLE thread = ::CreateThread(nullptr, 0, ScriptThreadProc, &context, CREATE_SUSPENDED, nullptr);
  if (!thread)
  {
    delete run;
    debugger.EndSession(session);
    return;
  }
  GVxAppFuncts.SetThreadListener(uint32_t(::GetThreadId(thread)), &ToScriptConsole, nullptr);
  DlgRunScript window(this);
  window._thread = thread;
  window._control = &run->Control();
  window._hasDebugger = session.handle != nullptr;
  window._console = _console._hWnd ? &_console : nullptr;
  // The console takes the script's input while it runs; what it leaves unread is dropped
  // at the end.
  bool marked = !_console.IsScriptRunning();
  if (marked) _console.SetScriptRunning(true);
  window.DoModal();
  if (marked) _console.SetScriptRunning(false);
  if (!window._terminated && ::WaitForSingleObject(thread, 0) != WAIT_OBJECT_0)
  {
    // The window ended without seeing the worker end (it could not be shown): the run
    // stops at its next statement, and nothing is read or destroyed before it has ended.
    run->Control().SetRunMode(ScriptDebuggerBase::ModeAbort);
    ::ResumeThread(thread);
    ::WaitForSingleObject(thread, INFINITE);
  }

  // 8.
  DWORD exitCode = DWORD(-1);
  ::GetExitCodeThread(thread, &exitCode);
  ::CloseHandle(thread);
  GVxAppFuncts.SetThreadListener(0, nullptr, nullptr);
  // A run that failed is shown where it was started: the console holds its error lines.
  if (run->Control().GetErrorCount() > 0 && _console._hWnd && !_console.IsWindowVisible())
    ShowControlBar(&_console, TRUE, FALSE);
  if (window._terminated)
  {
    // The ended thread may have held the run's locks and values: they are left as they
    // are, the model is not touched, and the user is told.
    ShowMessageBox(ForcedEndText, MB_OK | MB_ICONWARNING);
    debugger.EndSession(session);
    return;
  }

  // 9.
  std::unique_ptr<LODObject> result = run->TakeResult(int32_t(exitCode));
  if (result && GComInt && ApplyScriptResult(*GComInt, std::move(result), GStringRes.Get(IdsRunScriptAction)))
  {
    if (GDocument) GDocument->RefreshAll();
  }

  // 10. What the run's values left in the pools goes back to the heap.
  run->Finish();
  delete run;
  FastCAlloc::CleanUpAll();
  if (GDocument) GDocument->UpdateSccState();
  debugger.EndSession(session);
}

namespace
{
// A script chosen in the user script folder (option 1027, else the program's folder);
// a name that does not exist yet may be typed. Empty when cancelled.
std::string ChooseScript(CWnd *owner)
{
  std::string folder = GOptions ? GOptions->GetString(OptUserScriptPath) : "";
  if (folder.empty()) folder = FolderOf(Platform::GetExecutablePath());
  CString filter;
  filter.LoadString(IdsScriptFilter);
  CFileDialogEx dialog(false, "qzvxs", nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter, owner);
  dialog._ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return {};
  return static_cast<const char *>(dialog.GetPathName());
}
} // namespace

void CMainFrame::OnRunScript()
{
  std::string path = ChooseScript(this);
  if (path.empty()) return;
  RunScriptInProcess(path.c_str(), false, nullptr);
  if (GOptions) GOptions->StoreLastFolder(OptUserScriptPath, path.c_str());
}

void CMainFrame::OnEditScript()
{
  std::string editor = GOptions ? GOptions->GetString(OptScriptEditor) : "";
  if (editor.empty())
  {
    ShowMessageBox(IdsNoScriptEditor, MB_OK | MB_ICONWARNING, _hWnd);
    return;
  }
  std::string path = ChooseScript(this);
  if (path.empty()) return;
  // The guard may get the file checked out; the edit goes on whatever it answers.
  if (IROCheck *guard = theApp.GetReadOnlyGuard()) guard->Check(path.c_str(), 1);
  std::string folder = FolderOf(path);
  // The path is quoted so that blanks in it never split it into several files.
  HINSTANCE started = ::ShellExecuteA(_hWnd, "open", editor.c_str(), QuotedPath(path).c_str(),
                                      folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(started) <= 32) ShowMessageBox(IdsEditorFailed, MB_OK | MB_ICONWARNING, _hWnd);
  if (GOptions) GOptions->StoreLastFolder(OptUserScriptPath, path.c_str());
}

void CMainFrame::OnConsoleFont()
{
  CFontDialog dialog(&_console.GetConsoleFont(), ID_SCRIPT_CONSOLE_FONT, this);
  if (dialog.DoModal() != IDOK) return;
  static_assert(sizeof dialog._font == ConsoleFontSize);
  theApp.WriteProfileBinary(ConsoleFontSection, ConsoleFontEntry, &dialog._font, UINT(sizeof dialog._font));
  _console.SetConsoleFont(dialog._font);
}

void CMainFrame::LoadConsoleFont()
{
  std::vector<uint8_t> bytes;
  if (!theApp.GetProfileBinary(ConsoleFontSection, ConsoleFontEntry, bytes) || bytes.size() != ConsoleFontSize)
    return;
  LOGFONTA font;
  std::memcpy(&font, bytes.data(), sizeof font);
  // The face name is a text of the profile: it ends inside the record.
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  _console.SetConsoleFont(font);
}

bool CMainFrame::EditMaterialFromScript(const char *file)
{
  if (!_materialEditor || !file)
    return false;
  _scriptMaterial = file;
  SendMessage(MsgScriptMaterial);
  _scriptMaterial = nullptr;
  return true;
}

LRESULT CMainFrame::OnScriptMaterial(WPARAM, LPARAM)
{
  const char *file = _scriptMaterial.exchange(nullptr);
  if (file && _materialEditor)
    _materialEditor->OpenMaterial(file);
  return 0;
}
