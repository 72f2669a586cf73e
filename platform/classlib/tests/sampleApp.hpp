#pragma once
// A small application built on the class library for its tests: an application, a frame
// with a menu, accelerators, a tool bar and a dialog bar, a view and a document that the
// frame routes commands through. Every handler writes what it saw into GSample.

#include "platform/classlib/application.hpp"
#include "platform/classlib/cmdUI.hpp"
#include "platform/classlib/frameWnd.hpp"

#include <string>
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
  bool checked = true;
  UINT radio = 32815;
  bool disableCommand = true;
  bool divertCommands = false;     // the frame takes every command itself
  std::vector<UINT> diverted;
  std::vector<std::string> notifications;
};
extern SampleRecord GSample;

class SampleDoc : public CCmdTarget
{
  VX_DECLARE_MESSAGES();
  void OnRouteAll() { GSample.route.push_back("document"); }
  void OnRouteDoc() { GSample.route.push_back("document"); }
  void OnDeclined() { GSample.route.push_back("document"); }
};

// A stand-in view: it offers commands to itself, then to its document.
class SampleView : public CWnd
{
public:
  SampleDoc *_document = nullptr;
  SampleView() { ++GSample.liveViews; }
  ~SampleView() override { --GSample.liveViews; }
  VX_DECLARE_MESSAGES();
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  void OnRouteAll() { GSample.route.push_back("view"); }
  BOOL OnDeclined(UINT) { GSample.route.push_back("view declined"); return FALSE; }
  void OnPaint();

protected:
  void PostNcDestroy() override { delete this; }
};

// A stand-in dialog bar with its own command and update handlers.
class SampleBar : public CWnd
{
public:
  VX_DECLARE_MESSAGES();
  void OnHandled() { ++GSample.barClicks; }
  void OnDisabledButton() {}
  void OnUpdateDisabledButton(CCmdUI *ui) { ui->Enable(FALSE); }
};

class SampleFrame : public CFrameWnd
{
public:
  SampleDoc _document;
  SampleView *_view = nullptr;
  HWND _toolBar = nullptr;
  SampleBar _bar;
  UINT _closeAfterMs = 0;

  SampleFrame() { ++GSample.liveFrames; }
  ~SampleFrame() override { --GSample.liveFrames; }
  VX_DECLARE_MESSAGES();

  int OnCreate(CREATESTRUCTA *create);
  void OnSize(UINT type, int cx, int cy);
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
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSelChange() { GSample.notifications.push_back("selection changed"); }
  void OnItemClick(NMHDR *header, LRESULT *result)
  {
    GSample.notifications.push_back("clicked " + std::to_string(header->idFrom));
    *result = 5;
  }
  void OnUpdateDisabled(CCmdUI *ui) { ui->Enable(!GSample.disableCommand); }
  void OnUpdateChecked(CCmdUI *ui) { ui->SetCheck(GSample.checked ? 1 : 0); }
  void OnUpdateRadio(CCmdUI *ui) { ui->SetRadio(ui->_id == GSample.radio); }
};

class SampleApp : public CWinApp
{
public:
  SampleApp() : CWinApp("SampleApp") {}
  VX_DECLARE_MESSAGES();
  BOOL InitInstance() override;
  void OnRouteAll() { GSample.route.push_back("application"); }
  void OnRouteApp() { GSample.route.push_back("application"); }
  SampleFrame *GetFrame() const { return static_cast<SampleFrame *>(_mainWnd); }
};
