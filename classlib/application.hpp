#pragma once
// The application object: one per program, built as a global before the program's entry
// runs. RunApplication calls InitInstance, runs the main thread's loop when it returns
// true, and calls ExitInstance either way (so a failed start-up still cleans up).
//
// Pre-translation of each message: the application's PreTranslateMessage, whose default
// goes to the window chain of the message (the main frame's override among them), whose
// frame step translates the accelerators of the frame's GetDefaultAccelerator, and last
// dialog navigation of the modeless dialogs and bars on the way. Idle processing
// (OnIdle with count 0) updates the main frame's tool bars and dialog bars.

#include "classlib/windowsHeader.hpp"
#include "classlib/thread.hpp"
#include "classlib/profile.hpp"

#include <memory>

class CCommandLineInfo;
class CDocument;
class CSingleDocTemplate;

class CWinApp : public CWinThread
{
public:
  HINSTANCE _instance = nullptr;
  CString _appName;     // the default is the program's file title
  CString _cmdLine;
  int _cmdShow = SW_SHOWNORMAL;
  ProfileStore _profile;
  RecentFileList *_recentFiles = nullptr;

  // The application object registers itself as the process's one application.
  explicit CWinApp(const char *appName = nullptr);
  ~CWinApp() override;

  VX_DECLARE_MESSAGES();

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  BOOL OnIdle(LONG count) override;

  // Profile settings under HKCU\Software\<key>\<application name>.
  void SetRegistryKey(const char *key);
  UINT GetProfileInt(const char *section, const char *entry, int defaultValue) const
  {
    return _profile.GetProfileInt(section, entry, defaultValue);
  }
  BOOL WriteProfileInt(const char *section, const char *entry, int value) const
  {
    return _profile.WriteProfileInt(section, entry, value);
  }
  CString GetProfileString(const char *section, const char *entry, const char *defaultValue = nullptr) const
  {
    return _profile.GetProfileString(section, entry, defaultValue);
  }
  BOOL WriteProfileString(const char *section, const char *entry, const char *value) const
  {
    return _profile.WriteProfileString(section, entry, value);
  }
  BOOL GetProfileBinary(const char *section, const char *entry, std::vector<uint8_t> &data) const
  {
    return _profile.GetProfileBinary(section, entry, data);
  }
  BOOL WriteProfileBinary(const char *section, const char *entry, const void *data, UINT size) const
  {
    return _profile.WriteProfileBinary(section, entry, data, size);
  }
  HKEY GetAppRegistryKey() const { return _profile.GetAppRegistryKey(); }
  // Loads the recent-file list of the given size (0: none).
  void LoadStdProfileSettings(UINT recentFiles = 4);
  void AddToRecentFileList(const char *path);

  // Writes the recent-file list to the registry (ExitInstance does it too).
  void SaveStdProfileSettings();

  // The module whose resources the layer loads (the program's unless set).
  HINSTANCE GetResourceHandle() const;

  // The document template; the application owns it.
  void AddDocTemplate(CSingleDocTemplate *docTemplate);
  CSingleDocTemplate *GetDocTemplate() const { return _docTemplate.get(); }
  // Opens the file in the template's document (see CSingleDocTemplate); null when the
  // document declined or the file could not be opened.
  virtual CDocument *OpenDocumentFile(const char *path);
  // Asks for a file to open or to save to; path holds the suggestion and gets the
  // choice. False when cancelled. Tests answer through the scripted answers.
  virtual BOOL DoPromptFileName(CString &path, bool open, CSingleDocTemplate *docTemplate);

  // Hands every argument of _cmdLine to the info as a plain parameter.
  void ParseCommandLine(CCommandLineInfo &info);
  // New document, or the file of the command line; false when that failed.
  BOOL ProcessShellCommand(CCommandLineInfo &info);
  // Lets the shell open the document type with this program (the open command is part
  // of the registration).
  void EnableShellOpen() { _shellOpen = true; }
  // Registers the template's file type under HKCU\Software\Classes; see commandLine.hpp.
  BOOL RegisterShellFileTypes(bool withIcon = true);

  void OnFileNew();
  void OnFileOpen();
  // A recent-file command; a file that no longer exists leaves the list.
  BOOL OnOpenRecentFile(UINT id);
  void OnAppExit();

private:
  std::unique_ptr<CSingleDocTemplate> _docTemplate;
  bool _shellOpen = false;
};

// The process's application object, or null before it is built.
CWinApp *GetApp();

// The program's entry: InitInstance, the loop when it succeeded, ExitInstance. Returns
// the exit code.
int RunApplication(HINSTANCE instance, const char *cmdLine, int cmdShow);
