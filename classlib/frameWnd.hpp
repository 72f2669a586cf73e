#pragma once
// The frame window: the program's top-level window. LoadFrame makes it from a resource id
// (menu, accelerators, icon, title) and a creation context; OnCreateClient makes the
// client (the view, or a splitter of views) from that context. The frame lays out its
// bars at the top, the status bar at the bottom and the client in between.
//
// A frame class with a WM_CREATE entry of its own calls CFrameWnd::OnCreate from it
// first: that is where the client is made.
//
// It knows its active view and routes commands to the view first (which offers them to
// its document), then to itself, then to the application; it updates popup menus when
// they open and its tool bars and dialog bars when the thread is idle. Closing it, and
// the end of the session, first ask its document whether it may go. A frame deletes
// itself after its window is destroyed; the main frame's destruction ends the loop.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"
#include "classlib/dockSite.hpp"
#include "base/Strings/cString.hpp"

#include <vector>

class CCmdUI;
class CView;
class CDocument;
class CSingleDocTemplate;
struct CCreateContext;

class CFrameWnd : public CWnd
{
public:
  CView *_activeView = nullptr;
  HACCEL _accelTable = nullptr;
  bool _autoMenuEnable = true;  // grey menu items whose command nobody handles
  bool _addToTitle = true;      // the caption shows "<document> - <title>"
  CSingleDocTemplate *_docTemplate = nullptr;
  RECT _createRect = {60, 60, 860, 660};  // where LoadFrame puts the window
  CString _frameTitle;

  CFrameWnd() : _dockSite(this) {}
  ~CFrameWnd() override;

  VX_DECLARE_MESSAGES();

  // Makes the window from the resource id: its title is the first part of the string of
  // that id (else the application's name), its menu, accelerators and icon are those of
  // the id. The context reaches OnCreateClient.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style, CWnd *parent, CCreateContext *context);
  // Makes the client; the default makes one view of the context's class as pane 59648.
  virtual BOOL OnCreateClient(CREATESTRUCTA *create, CCreateContext *context);
  // A view of the context's class as a child of parent (the frame when null) with the id.
  static CView *CreateView(CCreateContext *context, UINT id, CWnd *parent);
  // OnInitialUpdate of the document's views in this frame, the active view, the title,
  // then shows the frame.
  virtual void InitialUpdateFrame(CDocument *document, bool makeVisible);
  virtual void OnUpdateFrameTitle();

  BOOL LoadAccelTable(UINT id);
  // The table PreTranslateMessage translates keys with; frames override it to install
  // their own.
  virtual HACCEL GetDefaultAccelerator();

  CView *GetActiveView() const { return _activeView; }
  // With notify, the views hear of the change (the new one takes the focus).
  void SetActiveView(CView *view, bool notify = true);
  CDocument *GetActiveDocument() const;

  // Bars: tool bars and dialog bars stack at the top in the order added; a status-bar
  // control with id 59393 sits at the bottom; the child 59648 fills the rest.
  virtual void RecalcLayout();
  // The text of the status bar's message pane (the one kept here when there is none).
  void SetMessageText(const char *text);
  void SetMessageText(UINT stringId);
  CString GetMessageText() const;
  // The fly-by prompt of a bar's element under the mouse: shown in the message pane, which
  // the idle update leaves alone until the prompt ends and the idle message returns. The
  // prompt belongs to the bar that showed it: the mouse leaving one bar is often told
  // after it entered the next, and must not end the next bar's prompt. EndPrompt with no
  // owner ends whichever prompt is shown.
  void ShowPrompt(const char *prompt, const CWnd *owner = nullptr);
  void EndPrompt(const CWnd *owner = nullptr);
  bool IsPromptShown() const { return _promptShown; }

  // Bars that are updated on idle: plain tool-bar controls by button against the frame's
  // routing; dialog bars by control against the bar's own OnCmdMsg (which may route on to
  // the frame), push buttons without a handler disabled unless the bar says otherwise.
  void AddToolBar(HWND toolBar) { _toolBars.push_back(toolBar); }
  void AddDialogBar(CWnd *bar, bool disableIfNoHandler = true) { _dialogBars.push_back({bar, disableIfNoHandler}); }
  virtual void OnIdleUpdateCmdUI();

  // Control bars (controlBar.hpp) enter the frame's dock site when they are created; the
  // frame lays them out, updates them on idle and hands docking to the site (dockSite.hpp).
  CDockSite &GetDockSite() { return _dockSite; }
  // The sides (kBarAlign* bits) bars may dock to.
  void EnableDocking(DWORD sides) { _dockSite.EnableDocking(sides); }
  // Docks at the end of the side (None: the bar's alignment side).
  void DockControlBar(CControlBar *bar, DockSide side = DockSide::None);
  // Docks into a rectangle of screen coordinates; see dockSite.hpp.
  void DockControlBar(CControlBar *bar, const RECT &rect, DockSide side = DockSide::None);
  void FloatControlBar(CControlBar *bar, POINT topLeft);
  // The layout follows at once, or at the next idle step with delay.
  void ShowControlBar(CControlBar *bar, BOOL show, BOOL delay = FALSE);
  CControlBar *GetControlBar(UINT id) const { return _dockSite.GetBar(id); }
  // The arrangement of the bars in the named section of the application's profile.
  BOOL SaveBarState(const char *section) const;
  // False, with the bars left as they are, when nothing or a damaged record is stored.
  BOOL LoadBarState(const char *section);
  // The standard toggle of every bar: the command whose id is the bar's id shows or hides
  // it, and its update checks it while the bar is shown. Commands that a handler takes
  // come first.
  BOOL OnBarCheck(UINT id);
  void OnUpdateControlBarMenu(CCmdUI *ui);
  // The caps, num and scroll lock indicators of the status bar.
  void OnUpdateKeyIndicator(CCmdUI *ui);

  BOOL PreTranslateMessage(MSG *msg) override;
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  int OnCreate(CREATESTRUCTA *create);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd *);
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu);
  void OnClose();
  void OnDestroy();
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL ending);
  // Opens the first of the files dropped on the frame.
  void OnDropFiles(HDROP drop);
  // The highlighted menu command's prompt in the message pane while a menu of the frame
  // is open; the idle text again once it closes.
  LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
  LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);

protected:
  void PostNcDestroy() override { delete this; }

private:
  struct DialogBar
  {
    CWnd *bar;
    bool disableIfNoHandler;
  };
  std::vector<HWND> _toolBars;
  std::vector<DialogBar> _dialogBars;
  CString _messageText;
  CDockSite _dockSite;
  bool _layoutPending = false;
  bool _promptShown = false;
  const CWnd *_promptOwner = nullptr;
};
