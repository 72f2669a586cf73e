#pragma once
// The editor's one application object. Start-up runs in a fixed order: the log service,
// the file dialogs' folder history and the string resources first; the crash filter and
// the minidump writer; the options; the registry key "Velmora" with the recent files and
// the options read from it; the tool-bar pictures; the document template (document,
// main frame, view) and its shell registration; the command line, whose first argument
// is the file to open; the main window; the busy watchdog; dropped files; the two
// clipboard formats; the source-control project named by the options (when the provider
// loaded, step 4); the read-only guard's window and icon. Shutdown deletes the options
// (unsaved), stops the watchdog, closes the source-control project and ends the class
// library's application.
//
// It keeps what outlives documents: the pending file name, the folder history of the
// file dialogs, the user-interface activity counter that the watchdog reads, the
// source-control project and the read-only guard. It is the host of the source-control
// walks: their steps pump the main window's messages (0x9B69).

#include "shell/app/busyWatchdog.hpp"
#include "shell/app/editorPlugins.hpp"
#include "shell/app/folderHistory.hpp"
#include "shell/app/profileStoreAccess.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/bars/splashWin.hpp"

#include "document/commands/comIntPorts.hpp"
#include "document/doc/docServices.hpp"
#include "links/rocheck/winROCheck_win.hpp"
#include "links/scc/msSccProvider.hpp"
#include "links/scc/sccWalk.hpp"

#include "classlib/application.hpp"
#include "classlib/imageList.hpp"

#include <atomic>
#include <cstdint>

class CConfig;
class VxAppFuncts;
class VxProgressBarFunctions;

class CMorphek2App : public CWinApp, public IFileDlgHistory, public IDocumentHost, public IMessageBox,
                     public ISccWalkHost
{
public:
  CMorphek2App();
  ~CMorphek2App() override;
  VX_DECLARE_MESSAGES();

  BOOL InitInstance() override;
  int ExitInstance() override;
  // Every message the loop takes moves the activity counter.
  BOOL PreTranslateMessage(MSG *msg) override;

  // Long operations that pump no messages of their own move the counter to keep the
  // progress window away.
  void BumpUiActivity() override { _uiActivity.fetch_add(1, std::memory_order_relaxed); }
  int32_t GetUiActivity() const { return _uiActivity.load(std::memory_order_relaxed); }
  BusyWatchdog &GetWatchdog() { return _watchdog; }

  void AddFolder(const char *folder) override;
  const char *GetFolder(int index) override;
  HBITMAP GetButtonBitmap1() override;
  HBITMAP GetButtonBitmap2() override;

  void OnAppAbout();

  // What the document needs of the editor: the options, the file dialog, the status
  // text; the autosave period and the pending file belong to the frame's timer.
  const char *GetOption(int32_t id) override;
  void SetOption(int32_t id, const char *text) override;
  bool Import3dsFile(const char *path, LODObject &model) override;
  void Export3dsLevel(const ObjectData &level) override;
  bool ChooseUniversalTextFile(bool exportDialog, std::string &chosen, int32_t &mode, bool &sortFaces) override;
  bool ChooseFile(bool open, const char *defaultExtension, const char *filter, const char *initialFile,
                  const char *folder, std::string &chosen) override;
  bool ChooseExistingFile(const char *defaultExtension, const char *filter, const char *initialFile, const char *folder,
                          std::string &chosen) override;
  bool DeferLoad(const char *path) override;
  void SetStatusText(const char *text) override;
  void RestartAutosave() override;
  // The main frame's current mouse mode (the default selection tool before it exists).
  int32_t GetSelectionTool() override;
  bool MovesAlongNormals() override;
  // The commands' messages, in message boxes.
  void ShowMessage(const char *text, Kind kind) override;
  // The one merge-near dialog over the level.
  bool ChooseMergeNearDistance(ObjectData &level, float &distance) override;
  // Transform 2D in the active view's plane.
  bool MakeViewTransform(const ViewTransform &request, G3dMatrix &out) override;
  bool InputText(const char *caption, std::string &text) override;
  bool ChoosePinCullSelection(ObjectData &level, std::string &name) override;
  // The active view's current background image, by its texture name.
  bool ActiveViewHasBackgroundImage() override;
  void MapFromActiveViewBackground() override;

  // The splash window of the start-up, gone at the frame's first tick or at the exit.
  CSplashWin _splash;
  void CloseSplash()
  {
    if (_splash._hWnd)
      _splash.DestroyWindow();
  }
  // The exit code of the quit message the last PumpMessage took.
  int GetQuitCode() const { return int(_msgCur.wParam); }
  // The frame's side bars (nothing before the frame exists).
  void GetLockWeights(std::vector<float> &weights) override;
  void UpdateBars(int32_t which) override;
  void ResetBars() override;
  void DocumentSavedAs(const char *path) override;
  // The extrude bar's count, 1 before the frame exists.
  int32_t GetExtrudeSegments() override;
  void RefreshUVEditor(DocumentCore *document) override;
  // The transient message window (it keeps every text for its own five seconds).
  void ShowTransientMessage(const char *text, int32_t ms) override;
  // The frame's console window (nothing before the frame exists).
  void ShowConsoleText(const char *title, const char *text) override;

  // (Re)opens the source-control project from option 1003, through the provider's
  // picker when select is set (the options dialog). Nothing unless the provider loaded;
  // a project that does not open is deleted. The guard gets the project (or null).
  void OpenSccProject(bool select);
  // Deletes the source-control project (which closes it); the guard gets null.
  void CloseSccProject();
  SccFunctions *GetSccProject() override { return _sccProject; }
  std::vector<IDocumentPlugin *> GetPlugins() override { return _plugins.DocumentPlugins(); }
  IROCheck *GetReadOnlyGuard() override { return &_roCheck; }
  // The surface-data import dialog of the run.
  ISdaImporter *GetSdaImporter() override;

  // The source-control walks' host.
  bool HasMainWindow() override;
  SccFunctions *GetProject() override { return _sccProject; }
  void PumpMessages() override;
  void ShowError(const char *text) override;
  void ConsoleWrite(const char *text) override;

  uint32_t _modelClipboardFormat = 0;
  uint32_t _modelClipboardFormat2 = 0;
  // The general plug-ins (start-up step 13), unloaded at exit.
  EditorPlugins _plugins;
  // A model file asked for while the editor was busy; the frame opens it later.
  CString _pendingFile;

private:
  std::atomic<int32_t> _uiActivity{0};
  FolderHistory _folderHistory;
  ProfileStoreAccess _profileAccess;
  BusyWatchdog _watchdog;
  HBITMAP _buttonBitmap1 = nullptr;
  HBITMAP _buttonBitmap2 = nullptr;
  // Owned; null without source control.
  SccFunctions *_sccProject = nullptr;
  WinROCheck _roCheck;
};

// The program's process-wide objects, defined in its globals unit in start-up order.
extern CMorphek2App theApp;
extern CImageList GBarImages;
extern VxAppFuncts GVxAppFuncts;
extern VxProgressBarFunctions GVxProgress;
// The source-control provider library of the process (start-up step 16).
extern MsSccProvider GSccProvider;
// The options, set by start-up (null before and after).
extern CConfig *GConfig;
// Puts the editor's own tools into the document's editing-tool entries (start-up step 21;
// defined in the globals unit). Tests that replaced the entries call it to put them back.
void InstallEditorTools();
