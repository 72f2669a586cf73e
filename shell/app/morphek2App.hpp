#pragma once
// The editor's one application object. Start-up runs in a fixed order: the log service,
// the file dialogs' folder history and the string resources first; the crash filter and
// the minidump writer; the options; the registry key "Velmora" with the recent files and
// the options read from it; the tool-bar pictures; the document template (document,
// main frame, view) and its shell registration; the command line, whose first argument
// is the file to open; the main window; the busy watchdog; dropped files; the two
// clipboard formats. Shutdown deletes the options (unsaved), stops the watchdog and ends
// the class library's application.
//
// It keeps what outlives documents: the pending file name, the folder history of the
// file dialogs and the user-interface activity counter that the watchdog reads.

#include "shell/app/busyWatchdog.hpp"
#include "shell/app/folderHistory.hpp"
#include "shell/app/profileStoreAccess.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/bars/splashWin.hpp"

#include "document/commands/comIntPorts.hpp"
#include "document/doc/docServices.hpp"

#include "classlib/application.hpp"
#include "classlib/imageList.hpp"

#include <atomic>
#include <cstdint>

class CConfig;
class VxAppFuncts;
class VxProgressBarFunctions;

class CMorphek2App : public CWinApp, public IFileDlgHistory, public IDocumentHost, public IMessageBox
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
  bool ChooseFile(bool open, const char *defaultExtension, const char *filter, const char *initialFile,
                  const char *folder, std::string &chosen) override;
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

  uint32_t _modelClipboardFormat = 0;
  uint32_t _modelClipboardFormat2 = 0;
  // A model file asked for while the editor was busy; the frame opens it later.
  CString _pendingFile;

private:
  std::atomic<int32_t> _uiActivity{0};
  FolderHistory _folderHistory;
  ProfileStoreAccess _profileAccess;
  BusyWatchdog _watchdog;
  HBITMAP _buttonBitmap1 = nullptr;
  HBITMAP _buttonBitmap2 = nullptr;
};

// The program's process-wide objects, defined in its globals unit in start-up order.
extern CMorphek2App theApp;
extern CImageList GBarImages;
extern VxAppFuncts GVxAppFuncts;
extern VxProgressBarFunctions GVxProgress;
// The options, set by start-up (null before and after).
extern CConfig *GConfig;
