#pragma once
// A small single-document text editor built on the class library for its tests: the
// template makes its document, its frame (menu, accelerators, a tool bar, a dialog bar, a
// status bar and a 2 x 2 splitter) and its views. Typing edits the text; the file menu
// makes, opens, saves, prints and previews it. Every handler writes what it saw into
// GSample.

#include "classlib/application.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/commandLine.hpp"
#include "classlib/dialogBar.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/splitterWnd.hpp"
#include "classlib/statusBar.hpp"
#include "classlib/toolBar.hpp"
#include "classlib/view.hpp"

#include <string>
#include <utility>
#include <vector>

struct SampleRecord
{
  std::vector<std::string> route;  // "view", "document", "frame", "application" per handled command
  int enabledRuns = 0;
  int disabledRuns = 0;
  int accelDisabledRuns = 0;
  std::vector<UINT_PTR> timers;
  std::vector<UINT> hotKeys;       // id, modifiers, key per hot key
  int barClicks = 0;
  int lastAnswer = -1;
  int liveFrames = 0;
  int liveViews = 0;
  int liveDocuments = 0;
  bool checked = true;
  UINT radio = 32815;
  bool disableCommand = true;
  bool divertCommands = false;     // the frame takes every command itself
  std::vector<UINT> diverted;
  std::vector<std::string> notifications;
  std::vector<HWND> drawn;         // views in the order they drew on the screen
  std::vector<HWND> printed;       // views in the order they drew a printed page
  std::vector<std::pair<DWORD, UINT>> scrollBars;  // style and id of each CreateScrollBarCtrl
  std::vector<std::string> opened; // paths the document read
  std::vector<HWND> routedViews;   // the view that took ID_ROUTE_ALL
  std::string paneText;            // what the message pane's update handler writes, if any
};
extern SampleRecord GSample;

class SampleDoc : public CDocument
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  std::string _text;
  bool _dirty = false;  // the model's own changed state

  SampleDoc() { ++GSample.liveDocuments; }
  ~SampleDoc() override { --GSample.liveDocuments; }

  void Edit(const std::string &text);
  // Answered from the text, not from the layer's flag.
  BOOL IsModified() override { return _dirty; }
  BOOL SaveModified() override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(const char *path) override;
  BOOL OnSaveDocument(const char *path) override;
  void DeleteContents() override { _text.clear(); _dirty = false; }

  void OnRouteAll() { GSample.route.push_back("document"); }
  void OnRouteDoc() { GSample.route.push_back("document"); }
  void OnDeclined() { GSample.route.push_back("document"); }
};

class SampleView : public CView
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  SampleView() { ++GSample.liveViews; }
  ~SampleView() override { --GSample.liveViews; }
  SampleDoc *GetDocument() const { return static_cast<SampleDoc *>(_document); }
  void OnDraw(HDC dc) override;
  void OnRouteAll();
  BOOL OnDeclined(UINT) { GSample.route.push_back("view declined"); return FALSE; }
  void OnChar(UINT key, UINT, UINT);
};

// A dialog bar with its own command and update handlers.
class SampleBar : public CDialogBar
{
public:
  VX_DECLARE_MESSAGES();
  void OnHandled() { ++GSample.barClicks; }
  void OnDisabledButton() {}
  void OnUpdateDisabledButton(CCmdUI *ui) { ui->Enable(FALSE); }
};

// A dialog bar docked at the right whose floating size snaps to multiples of 16 pixels,
// as the editor's list bars do.
class SampleSideBar : public CDialogBar
{
public:
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
};

// Notes each scroll bar and the size box it is asked for.
class SampleSplitter : public CSplitterWnd
{
public:
  BOOL CreateScrollBarCtrl(DWORD style, UINT id) override
  {
    GSample.scrollBars.push_back({style, id});
    return CSplitterWnd::CreateScrollBarCtrl(style, id);
  }
};

class SampleFrame : public CFrameWnd
{
  VX_DECLARE_DYNCREATE();

public:
  SampleView *_view = nullptr;
  CToolBar _toolBar;
  CToolBar _editBar;
  CStatusBar _statusBar;
  SampleBar _bar;
  SampleSideBar _sideBar;
  SampleSplitter _splitter;
  UINT _closeAfterMs = 0;

  SampleFrame() { ++GSample.liveFrames; }
  ~SampleFrame() override { --GSample.liveFrames; }
  VX_DECLARE_MESSAGES();

  BOOL OnCreateClient(CREATESTRUCTA *create, CCreateContext *context) override;
  int OnCreate(CREATESTRUCTA *create);
  void OnClose();
  // The arrangement of the bars on the first start.
  void DockFirstStart();
  // Docks the bar next to the reference: (0, 1) below it, (1, 0) to its right.
  void DockBeside(CControlBar *bar, CControlBar *reference, int a, int b);
  void OnTimer(UINT_PTR id);
  void OnHotKey(UINT id, UINT modifiers, UINT key);
  LRESULT OnPing(WPARAM, LPARAM) { return 1; }
  void OnRouteAll() { GSample.route.push_back("frame"); }
  void OnRouteDoc() { GSample.route.push_back("frame"); }
  void OnRouteFrame() { GSample.route.push_back("frame"); }
  void OnEnabled() { ++GSample.enabledRuns; }
  void OnDisabled() { ++GSample.disabledRuns; }
  void OnAccelDisabled() { ++GSample.accelDisabledRuns; }
  void OnChecked() {}
  void OnRadio(UINT id) { GSample.radio = id; }
  void OnAsk();
  void OnThrow();
  void OnViewFour();
  void OnViewOne();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSelChange() { GSample.notifications.push_back("selection changed"); }
  void OnItemClick(NMHDR *header, LRESULT *result)
  {
    GSample.notifications.push_back("clicked " + std::to_string(header->idFrom));
    *result = 5;
  }
  void OnUpdateDisabled(CCmdUI *ui) { ui->Enable(!GSample.disableCommand); }
  void OnUpdateMessagePane(CCmdUI *ui)
  {
    if (!GSample.paneText.empty())
      ui->SetText(GSample.paneText.c_str());
  }
  void OnUpdateChecked(CCmdUI *ui) { ui->SetCheck(GSample.checked ? 1 : 0); }
  void OnUpdateRadio(CCmdUI *ui) { ui->SetRadio(ui->_id == GSample.radio); }
};

// "-close MS" closes the main window after that time, for unattended runs; any other
// argument is the file to open.
class SampleCommandLine : public CCommandLineInfo
{
public:
  UINT _closeAfterMs = 0;
  void ParseParam(const char *param, bool flag, bool last) override;

private:
  bool _closeNext = false;
};

class SampleApp : public CWinApp
{
public:
  UINT _closeAfterMs = 0;
  SampleApp() : CWinApp("SampleApp") {}
  VX_DECLARE_MESSAGES();
  BOOL InitInstance() override;
  void OnRouteAll() { GSample.route.push_back("application"); }
  void OnRouteApp() { GSample.route.push_back("application"); }
  SampleFrame *GetFrame() const { return static_cast<SampleFrame *>(_mainWnd); }
  SampleDoc *GetDocument() const;
};
