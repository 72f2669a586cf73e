// The worker of a script menu item that runs as a program of its own.
#include "shell/script/externalScriptRun_win.hpp"

#include "shell/bars/fileDialogEx.hpp"
#include "shell/script/externalCommand.hpp"

#include "classlib/resources.hpp"

#include <shellapi.h>

#include <memory>

namespace
{
// Runs a menu item's program on a thread that owns the ExternalScriptRun and deletes it on return.
// The thread collects the input file and the temporary log, builds the command line, starts the
// program with these as its standard handles and waits for it to end. Every path through the
// thread sets run->_started once, whether the program started or not. A log that was written is
// then offered for viewing or saving.
enum : UINT
{
  IdsStartFailed = 434,
  IdsInputFailed = 435,
  IdsLogFailed = 436,
  IdsConsoleTitle = 437,
  IdsViewOutput = 438,
};

constexpr const char *OperationFailed = "Operation failed";
constexpr DWORD LogViewerGraceMs = 10000;

// "C:\tools\a.exe" gives "C:\tools"; a name without a backslash gives an empty string, which the
// callers pass on as null, the current folder.
std::string FolderOf(const std::string &path)
{
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The handle is inheritable because the program receives it as a standard handle. Failure becomes
// null so that callers and CloseIf need one test only.
HANDLE OpenInheritable(const char *path, DWORD access, DWORD creation)
{
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE file = ::CreateFileA(path, access, FILE_SHARE_READ, &inherit, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void CloseIf(HANDLE &handle)
{
  if (handle) ::CloseHandle(handle);
  handle = nullptr;
}

// The input file the user picks; null when cancelled.
HANDLE AskInputFile()
{
  // A file that cannot be opened brings the dialog up again; only cancelling ends the loop without
  // a file.
  for (;;)
  {
    CFileDialogEx dialog(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, nullptr);
    if (dialog.DoModal() != IDOK) return nullptr;
    if (HANDLE file = OpenInheritable(static_cast<const char *>(dialog.GetPathName()), GENERIC_READ, OPEN_EXISTING))
      return file;
    ShowMessageBox(IdsInputFailed, MB_OK | MB_ICONEXCLAMATION);
  }
}

// A filter of the dialogs from an item's prompt ("text|*.ext").
std::string PromptFilter(const std::string &prompt)
{
  // The filter must end in two bars: "Text|*.txt" and "Text|*.txt|" both become "Text|*.txt||". An
  // empty prompt stays empty, so the dialog gets no filter.
  if (prompt.empty()) return {};
  return prompt.back() == '|' ? prompt + "|" : prompt + "||";
}

void OfferLog(const ExternalScriptRun &run, const std::string &log)
{
  // A failed viewer, a failed move or a cancelled save dialog asks again, so the log is not lost
  // by a slip. Cancelling the question itself deletes it.
  for (;;)
  {
    int answer = ShowMessageBox(IdsViewOutput, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
    {
      const char *viewer = run._logViewer.empty() ? "notepad.exe" : run._logViewer.c_str();
      std::string folder = FolderOf(log);
      HINSTANCE shown = ::ShellExecuteA(nullptr, "open", viewer, QuotedPath(log).c_str(),
                                        folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
      if (reinterpret_cast<INT_PTR>(shown) < 32)
      {
        ShowMessageBox(OperationFailed, MB_OK | MB_ICONEXCLAMATION);
        continue;
      }
      // The viewer has read the file by then.
      ::Sleep(LogViewerGraceMs);
      ::DeleteFileA(log.c_str());
      return;
    }
    if (answer == IDNO)
    {
      std::string filter = PromptFilter(run._item.outputPrompt);
      CFileDialogEx dialog(false, nullptr, "output.log", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           filter.empty() ? nullptr : filter.c_str(), nullptr);
      if (dialog.DoModal() != IDOK) continue;
      // MOVEFILE_COPY_ALLOWED lets the target be on another drive. The move takes the temporary
      // file away, so no delete follows.
      if (!::MoveFileExA(log.c_str(), static_cast<const char *>(dialog.GetPathName()),
                         MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING))
      {
        ShowMessageBox(OperationFailed, MB_OK | MB_ICONEXCLAMATION);
        continue;
      }
      return;
    }
    ::DeleteFileA(log.c_str());
    return;
  }
}

DWORD WINAPI ExternalScriptThread(void *parameter)
{
  std::unique_ptr<ExternalScriptRun> run(static_cast<ExternalScriptRun *>(parameter));
  const ScriptMenuItem &item = run->_item;
  HANDLE input = nullptr, output = nullptr;
  if (item.flags & ScriptMenuItem::InputFile)
  {
    input = AskInputFile();
    if (!input)
    {
      ::SetEvent(run->_started);
      return 0;
    }
  }
  std::string log;
  if (item.flags & ScriptMenuItem::LogOutput)
  {
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    // With 0 as its number GetTempFileNameA creates the file, which reserves the name. It is
    // stored in log before the opening, so that the failure path can delete it.
    if (::GetTempPathA(MAX_PATH, folder) && ::GetTempFileNameA(folder, "tmp", 0, name))
    {
      log = name;
      output = OpenInheritable(name, GENERIC_WRITE, CREATE_ALWAYS);
    }
    if (!output)
    {
      ShowMessageBox(IdsLogFailed, MB_OK | MB_ICONEXCLAMATION);
      if (!log.empty()) ::DeleteFileA(log.c_str());
      CloseIf(input);
      ::SetEvent(run->_started);
      return 0;
    }
  }
  // The log's path also goes to the program as its last argument; an empty log adds none.
  ExternalCommand command = BuildExternalCommand(item.commandLine, item.path, run->_documentPath, log);

  // The program writes into a console of its own.
  bool console = ::AllocConsole() != FALSE;
  CString title;
  title.LoadString(IdsConsoleTitle);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.lpTitle = const_cast<char *>(static_cast<const char *>(title));
  startup.dwFlags = STARTF_USESTDHANDLES;
  // STARTF_USESTDHANDLES needs all three handles. Those without a file are fetched after
  // AllocConsole, so that they belong to the new console.
  startup.hStdInput = input ? input : ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output ? output : ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string folder = FolderOf(item.path);
  // CreateProcessA takes a writable buffer, hence the copy.
  std::string line = command._commandLine;
  BOOL started = ::CreateProcessA(command._program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  if (!started)
  {
    CloseIf(input);
    CloseIf(output);
    if (!log.empty()) ::DeleteFileA(log.c_str());
    // AllocConsole fails when the process already has a console; that one is not released here.
    if (console) ::FreeConsole();
    ShowMessageBox(IdsStartFailed, MB_OK | MB_ICONEXCLAMATION);
    ::SetEvent(run->_started);
    return 0;
  }
  ::SetEvent(run->_started);
  // This detaches the editor only; the console lives on while the program is attached to it.
  if (console) ::FreeConsole();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  CloseIf(input);
  // The log must be closed before OfferLog: it was opened without delete sharing, so moving or
  // deleting it would fail.
  CloseIf(output);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (!log.empty()) OfferLog(*run, log);
  return 0;
}
} // namespace

// Takes ownership of run in both outcomes, so the caller must not use it afterwards unless it is
// known to be alive. Closing the thread's handle does not stop the thread.
bool StartExternalScript(ExternalScriptRun *run)
{
  HANDLE thread = ::CreateThread(nullptr, 0, ExternalScriptThread, run, 0, nullptr);
  if (!thread)
  {
    delete run;
    return false;
  }
  ::CloseHandle(thread);
  return true;
}
