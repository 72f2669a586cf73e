#pragma once
// The editor's main frame: its single top-level window. It owns the tool bars, the status
// bar and the document-state bar, the four-view splitter with the status light in its
// corner, and the hidden notifier window by which other programs find the editor. It
// arranges the bars on the first start (Shift held at start-up gives that arrangement
// again) and keeps the arrangement and the window placement in the profile; it is the
// editor's clock (the one-second tick finishes the start-up, feeds the busy watchdog,
// keeps the global hot key and the document-state bar current) and its mailbox (the
// custom messages below); and it carries the edit mode of the views and the commands
// that are not about the model's contents.
//
// Messages from other threads and programs are checked before anything acts on them:
// a material request must carry a terminated, non-empty file name inside its package; a
// short-cut table (a pointer) is taken only from SetAccelerators on the frame's own
// thread; a handshake is posted only to threads of this process; light states are 0-3.
//
// One frame per process, reached through GMainFrame while it exists.

#include "shell/app/hotKeyCfgDlg.hpp"
#include "shell/app/macroRecordPlayback.hpp"
#include "shell/bars/paintSelColorDlg.hpp"
#include "shell/frame/editModes.hpp"
#include "shell/frame/mrkSplitterWnd.hpp"
#include "shell/frame/pigmoraPlugin.hpp"
#include "shell/frame/sideBars.hpp"
#include "shell/frame/viewerControl.hpp"
#include "shell/script/dlgManageScripts.hpp"
#include "shell/script/scriptConsoleBar.hpp"

#include "document/commands/comIntPorts.hpp"
#include "links/plugins/pluginHost.hpp"
#include "classlib/dialogBar.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/imageList.hpp"
#include "classlib/runtimeClass.hpp"
#include "classlib/statusBar.hpp"
#include "classlib/toolBar.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

class DocumentCore;

// The UV editor window, a top-level window of its own for the program's run; the editor's
// start-up installs it (shell/uveditor/). "UV Editor..." opens it on the document, and the
// document's changes bind it again while it is open.
class IUVEditorWindow
{
public:
  // Creates and shows the window, or restores and raises it; then binds the document.
  virtual void Open(DocumentCore *document) = 0;
  // Binds the document again while the window exists.
  virtual void Refresh(DocumentCore *document) = 0;
  // Destroys the window when it exists (the frame's close, before the document goes).
  virtual void Destroy() = 0;

protected:
  ~IUVEditorWindow() = default;
};
// Null until the start-up installs one.
extern IUVEditorWindow *GUVEditorWindow;
// Sets GUVEditorWindow to the UV editor of shell/uveditor, a library above this one that the
// editor's programs link; their globals unit calls it.
void InstallUVEditor();

class CMainFrame : public CFrameWnd, public EditModes, public IChangeNotice, public IShortcutOwner
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  // The frame's custom messages (application range).
  static constexpr UINT MsgPumpMessages = 0x9B69;
  static constexpr UINT MsgSetAccelerators = 0xA694;
  static constexpr UINT MsgViewerPackage = 0xA000;
  static constexpr UINT MsgViewerThreadHandshake = 0x83E8;
  static constexpr UINT MsgRefreshStatus = 0x84BF;
  static constexpr UINT MsgPing = 0x84C0;
  static constexpr UINT MsgRebuildTextureLists = 0x84C1;
  static constexpr UINT MsgStatusIndicator = 0x84C2;
  // From a script's worker: the material editor opens the file of EditMaterialFromScript.
  static constexpr UINT MsgScriptMaterial = 0x84C3;
  static constexpr UINT_PTR TickTimer = 10;
  static constexpr UINT_PTR AutoSaveTimer = 1;
  // The Automation menu's scripts and their manager.
  DlgManageScripts &GetScriptManager() { return _scriptManager; }
  static constexpr int HotKeyId = 192;
  static constexpr const char *NotifierTitle = "ExternalNotifierWindow@Morphek2@KESTRAVO";
  static constexpr const char *BarStateSection = "MainFrame";

  CMainFrame();
  ~CMainFrame() override;

  // 1. The short-cut table loaded from the profile; null: the frame's default table.
  HACCEL _accelerators = nullptr;
  // 3. The views and the status light.
  CMrkSplitterWnd _splitter;
  // 6. The paint-vertices brush the view reads: the weight painted towards, full
  // strength inside the inner radius falling to 0 at the outer one (pixels), and the
  // blend factor of one stroke.
  float _paintWeight = 1.0f;
  float _paintInnerRadius = 10.0f;
  float _paintOuterRadius = 20.0f;
  float _paintStrength = 0.2f;
  // 7. The tool window that edits the brush, made when Paint vertices is chosen.
  CPaintSelColorDlg _paintSelColorDlg{
    PaintBrushValues{&_paintWeight, &_paintInnerRadius, &_paintOuterRadius, &_paintStrength}, this};
  // 8. The side bars (mainFrameBars.cpp) and the document-state bar: a picture for a
  // saved and one for a changed model.
  SideBars _bars;
  CDialogBar _documentState;
  // 9. The macro recorder and player.
  CMacroRecordPlayback _macro;
  // The script menu manager: the Automation menu's scripts (mainFrameScriptMenu.cpp).
  DlgManageScripts _scriptManager{this};
  // The frame's tree pictures (bitmap 429), which the script manager's tree shows.
  CImageList _treeImages;
  // 16. The script console: the scripts' standard input, output and error.
  CScriptConsoleBar _console;
  // 14. The material editor bridge, holding the first material editor a plug-in offers,
  // and where material files from other programs open (not owned; the bridge when it
  // holds an editor); null refuses them.
  CPigmoraPlugin _pigmora;
  IMaterialEditorPort *_materialEditor = nullptr;
  // The plug-ins' main-menu commands, ids 33850 + index (mainFramePlugins.cpp).
  PluginCommandTable _pluginCommands;
  // 19.
  UINT_PTR _autoSaveTimer = 0;
  bool _hotKeyRegistered = false;
  bool _firstTick = true;
  bool _uiLocked = false;
  // 20. The short-cut configuration; while its window exists the frame's commands are
  // shown in it instead of being run.
  CHotKeyCfgDlg _hotKeyCfgDlg;
  // The external viewer: its settings, the link and the viewer menu's commands, offered
  // every command before the frame's own map.
  CViewerControl _viewerControl;
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  // 21.
  CStatusBar _statusBar;
  CToolBar _mainToolBar;
  CToolBar _viewToolBar;
  CToolBar _editToolBar;
  CToolBar _selectionToolBar;
  CToolBar _sourceToolBar;

  // Creation of the window, its client and its bars; the frame's load adds the stored
  // short-cut table.
  BOOL LoadFrame(UINT resourceId, DWORD style, CWnd *parent, CCreateContext *context) override;
  BOOL OnCreateClient(CREATESTRUCTA *create, CCreateContext *context) override;
  int OnCreate(CREATESTRUCTA *create);
  HACCEL GetDefaultAccelerator() override;
  BOOL PreTranslateMessage(MSG *msg) override;
  // While the short-cut dialog is open, the commands of the menu, the accelerators and
  // the tool bars go to it; the frame's own notices (102, 103) still run.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The short-cut dialog's owner: the frame's window, table and menu.
  HWND GetShortcutWindow() override { return _hWnd; }
  HACCEL GetShortcutTable() override { return GetDefaultAccelerator(); }
  HMENU GetShortcutMenu() override { return GetMenu(); }
  void SetShortcutTable(const ACCEL *entries, int count) override { SetAccelerators(entries, count); }

  // The backup timer: killed, then started again at the interval of option 1016
  // (minutes; 0 starts none). The document calls it for every new model.
  void RestartAutoSaveTimer();
  // Installs a short-cut table (null: the default one), writes it to the profile
  // ("Hotkeys"/"Hotkeys", deleted for the default) and answers 0. This is the only road
  // by which a table reaches the frame: message 0xA694 carries a pointer, so the frame
  // honours it only while this call sends it.
  void SetAccelerators(const ACCEL *entries, int count);
  // The light's state (0-3; others are ignored).
  void SetStatusLight(int32_t state);
  // While a script runs: with enable false only the window and its parents up to the
  // frame stay enabled among their siblings; with enable true all of them are again.
  void LockUiExcept(CWnd *window, bool enable);
  // Rewrites the message pane from the document through the update of pane 0.
  void RewriteStatusText();
  // The model point under the cursor, each coordinate with three decimals in the fields
  // of the current position bar; nothing while the bar does not exist.
  void ShowCursorPosition(float x, float y, float z);
  // The text in the modal text console under the title.
  void ShowTextInConsole(const char *title, const char *text);
  // The window by which other programs find the editor.
  HWND GetNotifierWindow() const { return _notifier; }
  // Whether the one-second tick has not run yet: files asked for before it are kept for
  // it (the application's pending file).
  bool IsStartupPending() const { return _firstTick; }

  // The command interpreter's change notice: a posted command to the frame.
  void PostChangeNotice(int32_t command) override;

  // The plug-ins' menus (mainFramePlugins.cpp). A new empty submenu appended to the menu
  // bar (position 255) or to its submenu at the position; null when there is none.
  HMENU AddPluginPopupMenu(int32_t position, const char *text);
  // A plug-in command at the end of the menu bar (255) or its submenu at the position;
  // false when there is none.
  bool InsertPluginCommand(int32_t position, const char *text, IPluginMenuCommand *command);
  // A command item with the next id 33850 + i (false past index 23493), or a separator
  // when command or text is missing.
  bool AppendPluginCommand(IPluginMenuCommand *command, HMENU menu, const char *text);
  // The options window to the front, or the Options command.
  void OpenOptions();
  // The plug-ins' command range: runs or updates the entry of the id; false outside it.
  bool RoutePluginCommand(UINT id, CmdCode code, void *extra);
  // The entry of the id runs, or greys and checks its menu item; false outside the table.
  bool OnPluginCommand(UINT id);
  bool OnUpdatePluginCommand(CCmdUI *ui);

  // The side bars (mainFrameBars.cpp). Refills them from the document's model: 0 all, 1
  // all but the level list, 2 the mass bar only.
  void UpdateBars(int32_t which);
  // The texture list from the active level's faces (at once, or a second later when
  // delayed) and the resource library's model and level lists; newRoot first moves the
  // library's model folder to the document's.
  void UpdateTextureBars(bool delayed, bool newRoot);
  // A new model: the animation locks and the normalize groups are forgotten.
  void ResetBars();
  // The animation list's lock weights of the active level, one per phase (none when it
  // has no locked phase).
  void GetLockWeights(std::vector<float> &weights);
  // Redefine of the animation list (the frame's command 33063).
  void OnRedefineAnimation();

  // Window messages.
  void OnTimer(UINT_PTR id);
  void OnHotKey(UINT id, UINT modifiers, UINT key);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL ending);
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu);
  LRESULT OnPumpMessages(WPARAM, LPARAM);
  LRESULT OnSetAccelerators(WPARAM count, LPARAM entries);
  LRESULT OnViewerPackage(WPARAM, LPARAM handle);
  LRESULT OnViewerThreadHandshake(WPARAM, LPARAM threadId);
  LRESULT OnRefreshStatus(WPARAM, LPARAM);
  LRESULT OnPing(WPARAM, LPARAM);
  LRESULT OnRebuildTextureLists(WPARAM, LPARAM);
  LRESULT OnStatusIndicator(WPARAM state, LPARAM);
  LRESULT OnScriptMaterial(WPARAM, LPARAM);

  // Commands (mainFrameCommands.cpp).
  void OnMode(UINT id);
  void OnUpdateMode(CCmdUI *ui);
  void OnLasso();
  void OnUpdateLasso(CCmdUI *ui);
  void OnUniformScale();
  void OnUpdateUniformScale(CCmdUI *ui);
  void OnMoveByNormals();
  void OnUpdateMoveByNormals(CCmdUI *ui);
  void OnShowNormals();
  void OnUpdateShowNormals(CCmdUI *ui);
  void OnOptions();
  void OnFourViews();
  void OnRescanTextures();
  void OnCalculator();
  // The property tools' dialogs (shell/tools/propCommands.hpp).
  void OnFaceProperties();
  void OnPointProperties();
  void OnSpaceWarp();
  void OnColorize();
  void OnCopyWeights();
  void OnMassRename();
  void OnWeights();
  void OnUpdateSelectionTool(CCmdUI *ui);
  // The Mapping popup's Lock Normals, Merge Textures (shell/tools/normalDirectionDlg) and
  // spherical mapping (shell/tools/texMappingDlg).
  void OnLockNormals();
  void OnSphericalMapping();
  void OnMergeTextures();
  // The cylindric tool and the spherical mapping are off while the cylindric mapping's
  // dialog is up; the tool is checked while it is the mouse's.
  void OnUpdateMappingTool(CCmdUI *ui);
  static bool MappingDialogIsUp();
  void OnMatchDirection();
  void OnShortCuts();
  // "UV Editor..." (33522), greyed while no UV editor is installed.
  void OnUVEditor();
  void OnUpdateUVEditor(CCmdUI *ui);

  // The Automation menu's scripts (mainFrameScriptMenu.cpp): the list loaded and built
  // from position 3 with commands from 2000, Manage Scripts, an entry chosen.
  void LoadScriptMenu();
  void BuildScriptMenu();
  void OnManageScripts();
  void OnScriptMenuItem(UINT id);
  // An entry with flag 1: the entry's program runs with a console of its own; the frame
  // goes on once it has started.
  void RunExternalScript(const ScriptMenuItem &item);
  // Removes the stored settings of scripts that no longer exist, and empty ones.
  void CleanScriptConfig();
  // The macro commands (mainFrameMacros.cpp).
  void OnRecordMacro();
  void OnUpdateRecordMacro(CCmdUI *ui);
  void OnPlayMacroOnce();
  void OnUpdateMacroCanPlay(CCmdUI *ui);
  void OnLoadMacro();
  void OnSaveMacro();
  // 33817 to 33821: the last macro once per matching level, or per animation phase of
  // the active level, each after its own undoable switch.
  void OnPlayMacroRepeated(UINT id);
  // A quit asked for during a repeated playback ended it; the loop that owns the quit
  // gets it again.
  bool _quitDuringPlayback = false;

  // Scripts (mainFrameScripts.cpp). Runs the script inside the editor on a worker thread
  // behind the running-script window; unless in options mode (`this` is "options" then),
  // the copy of the model the script left replaces the model as one "Run script" action,
  // except after a negative result or a stopped run. The parent is that of the script's
  // dialogs (null: the frame).
  void RunScriptInProcess(const char *scriptPath, bool optionsMode, HWND parent);
  // Run Script (33435): a script chosen in the user script folder (option 1027).
  void OnRunScript();
  // Edit Script (33436): a script chosen there opens in the script editor program of
  // option 1034.
  void OnEditScript();
  // Console Font (33443): the console's font chosen, kept as "Settings"/"ConsoleFont".
  void OnConsoleFont();
  // The saved console font applied, when the profile holds one of the right size.
  void LoadConsoleFont();
  // From a script's worker thread: the material editor opens the file on the
  // user-interface thread, and the call returns once it has; false without an editor.
  // The file travels in the frame, never in the message, which another program could send.
  bool EditMaterialFromScript(const char *file);

private:
  // The model library's hooks: the proxy prefix and the message of a bone without points.
  void SetModelHooks();
  // Makes the side bars in the frame's order.
  void CreateSideBars();
  // A recording still running is written out (the editor is closing).
  void FinishRecording();
  // The first start's arrangement of the bars that exist.
  void DockFirstStart();
  // The document-state bar at the top right, showing the model's saved state.
  void UpdateDocumentState();
  // The first tick: the first-run question, then the file kept for opening.
  void FinishStartup();
  void UpdateHotKey();
  // Whether the editor, a window it owns or the viewer's window is in front.
  bool IsEditorOrViewerInFront();
  // The one-second tick's viewer step for a change that waits.
  void SendPendingToViewer();
  void LoadAcceleratorsFromProfile();
  // Saves the arrangement unless minimised, and the placement.
  void SaveArrangement();
  // The views of the document, redrawn.
  void RedrawViews();

  HWND _notifier = nullptr;
  UINT _lastSizeType = SIZE_RESTORED;
  // SetAccelerators is sending 0xA694.
  int32_t _acceleratorsOffered = 0;
  // The first tick's modal steps run; a close asked for meanwhile waits for them.
  bool _startupRunning = false;
  bool _closeAfterStartup = false;
  // The file EditMaterialFromScript hands to the user-interface thread.
  std::atomic<const char *> _scriptMaterial{nullptr};
};

// The one main frame while it exists, else null.
extern CMainFrame *GMainFrame;
