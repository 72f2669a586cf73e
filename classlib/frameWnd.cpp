// The frame: creation from a resource id, client and layout, active view, command
// routing, accelerators, menu update, idle update of its bars, close and end of session.
#include "classlib/frameWnd.hpp"

#include "classlib/application.hpp"
#include "classlib/barState.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/view.hpp"

#include <algorithm>

VX_MESSAGES(CFrameWnd, CWnd,
  Msg::Create(&CFrameWnd::OnCreate),
  Msg::Size(&CFrameWnd::OnSize),
  Msg::SetFocus(&CFrameWnd::OnSetFocus),
  Msg::InitMenuPopup(&CFrameWnd::OnInitMenuPopup),
  Msg::Close(&CFrameWnd::OnClose),
  Msg::Destroy(&CFrameWnd::OnDestroy),
  Msg::QueryEndSession(&CFrameWnd::OnQueryEndSession),
  Msg::EndSession(&CFrameWnd::OnEndSession),
  Msg::DropFiles(&CFrameWnd::OnDropFiles),
  Msg::Message(WM_MENUSELECT, &CFrameWnd::OnMenuSelect),
  Msg::Message(WM_EXITMENULOOP, &CFrameWnd::OnExitMenuLoop),
  Msg::UpdateUIRange(kIdIndicatorCaps, kIdIndicatorScroll, &CFrameWnd::OnUpdateKeyIndicator))

CFrameWnd::~CFrameWnd()
{
  if (_accelTable)
    ::DestroyAcceleratorTable(_accelTable);
  if (_docTemplate && _docTemplate->_frame == this)
    _docTemplate->_frame = nullptr;
  CWinApp *app = GetApp();
  if (app && app->_mainWnd == this)
    app->_mainWnd = nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd *parent, CCreateContext *context)
{
  CString title;
  title.LoadString(resourceId);
  // The window title is the first part of the document string.
  const char *text = title;
  const char *end = text;
  while (*end && *end != '\n')
    ++end;
  _frameTitle = std::string(text, end).c_str();
  if (_frameTitle.IsEmpty() && GetApp())
    _frameTitle = GetApp()->_appName;
  const char *windowClass = RegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                                             LoadIconResource(resourceId));
  HMENU menu = LoadMenuResource(resourceId);
  // The frame's background is never painted over its bars and views: an area a bar
  // leaves is painted by what takes it.
  if (!CreateEx(0, windowClass, _frameTitle, style | WS_CLIPCHILDREN, _createRect, parent, 0, context))
  {
    if (menu)
      ::DestroyMenu(menu);
    return FALSE;
  }
  if (menu)
    ::SetMenu(_hWnd, menu);
  LoadAccelTable(resourceId);
  return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCTA *create)
{
  auto *context = static_cast<CCreateContext *>(create->lpCreateParams);
  return OnCreateClient(create, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA *, CCreateContext *context)
{
  if (!context || !context->_newViewClass)
    return TRUE;
  return CreateView(context, kIdPaneFirst, this) != nullptr;
}

CView *CFrameWnd::CreateView(CCreateContext *context, UINT id, CWnd *parent)
{
  if (!context || !context->_newViewClass || !parent)
    return nullptr;
  CCmdTarget *object = context->_newViewClass->CreateObject();
  auto *view = dynamic_cast<CView *>(object);
  if (!view)
  {
    delete object;
    return nullptr;
  }
  RECT none = {0, 0, 0, 0};
  // A view whose window failed after it existed has deleted itself.
  if (!view->CreateEx(WS_EX_CLIENTEDGE, CView::GetWndClass(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, none,
                      parent, id, context))
    return nullptr;
  return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument *document, bool makeVisible)
{
  if (document)
  {
    std::vector<CView *> views = document->GetViews();
    for (CView *view : views)
      if (view->GetParentFrame() == this)
      {
        if (!_activeView)
          SetActiveView(view, false);
        view->OnInitialUpdate();
      }
  }
  OnUpdateFrameTitle();
  RecalcLayout();
  if (makeVisible && !IsWindowVisible())
  {
    CWinApp *app = GetApp();
    ShowWindow(app && app->_mainWnd == this ? app->_cmdShow : SW_SHOW);
    UpdateWindow();
  }
  if (makeVisible && _activeView)
    _activeView->OnActivateView(true, _activeView, nullptr);
}

void CFrameWnd::OnUpdateFrameTitle()
{
  if (!_hWnd || !_addToTitle)
    return;
  CDocument *document = GetActiveDocument();
  CString title;
  if (document && !document->GetTitle().IsEmpty())
    title.Format("%s - %s", static_cast<const char *>(document->GetTitle()), static_cast<const char *>(_frameTitle));
  else
    title = _frameTitle;
  SetWindowText(title);
}

BOOL CFrameWnd::LoadAccelTable(UINT id)
{
  if (_accelTable)
    return FALSE;
  _accelTable = LoadAccelResource(id);
  return _accelTable != nullptr;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return _accelTable; }

void CFrameWnd::SetActiveView(CView *view, bool notify)
{
  CView *previous = _activeView;
  if (previous == view)
    return;
  _activeView = view;
  if (!notify)
    return;
  if (previous && previous->_hWnd)
    previous->OnActivateView(false, view, previous);
  if (view && view->_hWnd)
    view->OnActivateView(true, view, previous);
}

CDocument *CFrameWnd::GetActiveDocument() const
{
  if (_activeView && _activeView->GetDocument())
    return _activeView->GetDocument();
  return _docTemplate ? _docTemplate->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout()
{
  if (!_hWnd)
    return;
  _layoutPending = false;
  RECT client;
  GetClientRect(&client);
  // The control bars first: the fixed ones along their edges, then the docking sides.
  _dockSite.RecalcLayout(client);
  int top = client.top, bottom = client.bottom, left = client.left, width = client.right - client.left;
  std::erase_if(_toolBars, [](HWND bar) { return !::IsWindow(bar); });
  std::erase_if(_dialogBars, [](const DialogBar &bar) { return !bar.bar->_hWnd; });
  for (HWND bar : _toolBars)
    if (::IsWindowVisible(bar))
    {
      ::SendMessageA(bar, TB_AUTOSIZE, 0, 0);
      RECT rect;
      ::GetWindowRect(bar, &rect);
      int height = rect.bottom - rect.top;
      ::MoveWindow(bar, left, top, width, height, TRUE);
      top += height;
    }
  for (const DialogBar &bar : _dialogBars)
    if (bar.bar->IsWindowVisible())
    {
      RECT rect;
      bar.bar->GetWindowRect(&rect);
      int height = rect.bottom - rect.top;
      bar.bar->MoveWindow(left, top, width, height);
      top += height;
    }
  HWND status = ::GetDlgItem(_hWnd, int(kIdStatusBar));
  // A status bar of the control-bar kind was laid out with the other bars.
  if (status && ::IsWindowVisible(status) && !dynamic_cast<CControlBar *>(FromHandlePermanent(status)))
  {
    // The status control sizes itself to the bottom of its parent.
    ::SendMessageA(status, WM_SIZE, 0, 0);
    RECT rect;
    ::GetWindowRect(status, &rect);
    bottom -= rect.bottom - rect.top;
  }
  if (HWND pane = ::GetDlgItem(_hWnd, int(kIdPaneFirst)))
  {
    RECT now;
    ::GetWindowRect(pane, &now);
    ::MapWindowPoints(nullptr, _hWnd, reinterpret_cast<POINT *>(&now), 2);
    int height = std::max(0, bottom - top);
    // A client that moves or changes its size is painted anew, its views with it.
    if (now.left != left || now.top != top || now.right - now.left != width || now.bottom - now.top != height)
    {
      ::SetWindowPos(pane, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
      ::RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
  }
}

void CFrameWnd::DockControlBar(CControlBar *bar, DockSide side)
{
  if (bar && bar->_hWnd)
    _dockSite.Dock(bar, side);
}

void CFrameWnd::DockControlBar(CControlBar *bar, const RECT &rect, DockSide side)
{
  if (bar && bar->_hWnd)
    _dockSite.Dock(bar, rect, side);
}

void CFrameWnd::FloatControlBar(CControlBar *bar, POINT topLeft)
{
  if (bar && bar->_hWnd)
    _dockSite.Float(bar, topLeft);
}

void CFrameWnd::ShowControlBar(CControlBar *bar, BOOL show, BOOL delay)
{
  if (!bar || !bar->_hWnd)
    return;
  _dockSite.Show(bar, show != FALSE);
  if (delay)
    _layoutPending = true;
  else
    RecalcLayout();
  // What the bar covered or uncovered is painted anew, wherever the layout moved it.
  ::RedrawWindow(_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CFrameWnd::SaveBarState(const char *section) const
{
  CWinApp *app = GetApp();
  return app && ::SaveBarState(_dockSite, app->_profile, section);
}

BOOL CFrameWnd::LoadBarState(const char *section)
{
  CWinApp *app = GetApp();
  if (!app || !::LoadBarState(_dockSite, app->_profile, section))
    return FALSE;
  RecalcLayout();
  return TRUE;
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
  CControlBar *bar = GetControlBar(id);
  if (!bar)
    return FALSE;
  ShowControlBar(bar, !bar->IsVisible());
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI *ui)
{
  CControlBar *bar = GetControlBar(ui->_id);
  if (!bar)
  {
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI *ui)
{
  int key = ui->_id == kIdIndicatorCaps ? VK_CAPITAL : ui->_id == kIdIndicatorNum ? VK_NUMLOCK : VK_SCROLL;
  ui->Enable((::GetKeyState(key) & 1) != 0);
}

void CFrameWnd::SetMessageText(const char *text)
{
  _messageText = text ? text : "";
  if (HWND status = ::GetDlgItem(_hWnd, int(kIdStatusBar)))
    ::SendMessageA(status, SB_SETTEXTA, 0, LPARAM(static_cast<const char *>(_messageText)));
}

void CFrameWnd::SetMessageText(UINT stringId)
{
  CString text;
  text.LoadString(stringId);
  if (text.IsEmpty() && stringId == kIdsIdleMessage)
    text = "Ready";
  SetMessageText(text);
}

void CFrameWnd::ShowPrompt(const char *prompt, const CWnd *owner)
{
  SetMessageText(prompt);
  _promptShown = true;
  _promptOwner = owner;
}

void CFrameWnd::EndPrompt(const CWnd *owner)
{
  if (!_promptShown || (owner && _promptOwner && owner != _promptOwner))
    return;
  _promptShown = false;
  _promptOwner = nullptr;
  SetMessageText(kIdsIdleMessage);
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam)
{
  UINT item = LOWORD(wParam), flags = HIWORD(wParam);
  // The menu closed: the idle text comes back.
  if (flags == 0xFFFF && !lParam)
  {
    EndPrompt(this);
    return 0;
  }
  // A command's prompt is the first part of its string, or, as a tool-bar button of it
  // shows, its menu text when the string has none; a submenu or a separator shows an
  // empty pane while it is highlighted.
  CString prompt;
  if (!(flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU)))
  {
    prompt = CControlBar::GetCommandPrompt(item, false);
    if (prompt.IsEmpty())
      prompt = CControlBar::MenuCommandText(reinterpret_cast<HMENU>(lParam), item);
  }
  ShowPrompt(prompt, this);
  return 0;
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM)
{
  EndPrompt(this);
  return 0;
}

CString CFrameWnd::GetMessageText() const
{
  HWND status = _hWnd ? ::GetDlgItem(_hWnd, int(kIdStatusBar)) : nullptr;
  if (!status)
    return _messageText;
  LRESULT length = LOWORD(::SendMessageA(status, SB_GETTEXTLENGTHA, 0, 0));
  std::string text(size_t(length) + 1, '\0');
  ::SendMessageA(status, SB_GETTEXTA, 0, LPARAM(text.data()));
  return CString(text.c_str());
}

BOOL CFrameWnd::PreTranslateMessage(MSG *msg)
{
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
  {
    HACCEL table = GetDefaultAccelerator();
    // The command it sends passes the enabled guard of OnCommand.
    if (table && ::TranslateAcceleratorA(_hWnd, table, msg))
      return TRUE;
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  // The active view first (it offers the command to its document), then the frame, then
  // the application.
  if (_activeView && _activeView->OnCmdMsg(id, code, extra, info))
    return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, info))
    return TRUE;
  CWinApp *app = GetApp();
  if (app && app->OnCmdMsg(id, code, extra, info))
    return TRUE;
  // Last, the standard toggle of the bar whose id the command is.
  if (!GetControlBar(id))
    return FALSE;
  if (info)
  {
    info->target = this;
    return TRUE;
  }
  if (code == CmdCode::UpdateUI)
    OnUpdateControlBarMenu(static_cast<CCmdUI *>(extra));
  else
    OnBarCheck(id);
  return TRUE;
}

void CFrameWnd::OnSize(UINT type, int, int)
{
  // A minimised frame keeps the layout it had; it is redone when it is restored.
  if (type != SIZE_MINIMIZED)
    RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd *)
{
  if (_activeView && _activeView->_hWnd)
    _activeView->SetFocus();
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL systemMenu)
{
  if (systemMenu)
    return;
  CWinApp *app = GetApp();
  if (app && app->_recentFiles)
    app->_recentFiles->UpdateMenu(popup);
  UpdateMenuPopup(popup, this, _autoMenuEnable);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
  // Windows that are gone since they were added are dropped.
  std::erase_if(_toolBars, [](HWND bar) { return !::IsWindow(bar); });
  std::erase_if(_dialogBars, [](const DialogBar &bar) { return !bar.bar->_hWnd; });
  for (HWND bar : _toolBars)
    if (::IsWindowVisible(bar))
      UpdateToolBarButtons(bar, this, true);
  for (const DialogBar &bar : _dialogBars)
    if (bar.bar->IsWindowVisible())
      UpdateDialogControls(bar.bar->_hWnd, bar.bar, bar.disableIfNoHandler);
  // A copy: an update handler may create or destroy bars.
  std::vector<CControlBar *> bars = _dockSite.GetBars();
  for (CControlBar *bar : bars)
    if (bar->_hWnd && bar->IsVisible())
      bar->OnUpdateCmdUI(this, true);
  if (_layoutPending)
    RecalcLayout();
}

void CFrameWnd::OnClose()
{
  // The document answers whether it may go; a cancelled question keeps the frame.
  CDocument *document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this))
    return;
  DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
  // The main window's end is the end of its thread's loop.
  CWinThread *thread = CWinThread::GetCurrent();
  if (thread && thread->_mainWnd == this)
    ::PostQuitMessage(0);
}

BOOL CFrameWnd::OnQueryEndSession()
{
  CDocument *document = GetActiveDocument();
  return !document || document->SaveModified();
}

void CFrameWnd::OnEndSession(BOOL ending)
{
  if (!ending)
    return;
  // The question was asked at the query; the process may end as soon as this returns,
  // so the settings are stored now.
  if (CWinApp *app = GetApp())
    app->SaveStdProfileSettings();
  DestroyWindow();
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
  char path[MAX_PATH] = {};
  UINT length = ::DragQueryFileA(drop, 0, path, MAX_PATH);
  ::DragFinish(drop);
  if (length == 0 || length >= MAX_PATH)
    return;
  SetForegroundWindow();
  if (CWinApp *app = GetApp())
    app->OpenDocumentFile(path);
}
