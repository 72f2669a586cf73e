// The sample application of the class-library tests.
#include "platform/classlib/tests/sampleApp.hpp"

#include "platform/classlib/resources.hpp"
#include "platform/classlib/tests/sampleResource.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The handlers of every class below share this one record. Some fields are results they write,
// others are switches they read, such as divertCommands and disableCommand, so what one command
// leaves here is still there for the next.
SampleRecord GSample;

VX_MESSAGES(SampleDoc, CCmdTarget,
  Msg::Command(ID_ROUTE_ALL, &SampleDoc::OnRouteAll),
  Msg::Command(ID_ROUTE_DOC, &SampleDoc::OnRouteDoc),
  Msg::Command(ID_ROUTE_DECLINED, &SampleDoc::OnDeclined))

VX_MESSAGES(SampleView, CWnd,
  Msg::Command(ID_ROUTE_ALL, &SampleView::OnRouteAll),
  Msg::CommandEx(ID_ROUTE_DECLINED, &SampleView::OnDeclined),
  Msg::Paint(&SampleView::OnPaint))

BOOL SampleView::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  // The view's own map is asked first and a TRUE ends the search, so an ID_ROUTE_ALL taken by the
  // view does not reach the document. ID_ROUTE_DOC has no entry in the view's map and goes on to
  // the document.
  if (CWnd::OnCmdMsg(id, code, extra, info))
    return TRUE;
  return _document && _document->OnCmdMsg(id, code, extra, info);
}

void SampleView::OnPaint()
{
  PAINTSTRUCT paint;
  // BeginPaint also marks the window as painted; without it and the matching EndPaint, Windows
  // would keep sending WM_PAINT.
  HDC dc = ::BeginPaint(_hWnd, &paint);
  RECT client;
  GetClientRect(&client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  CString title;
  title.LoadString(IDS_SAMPLE_TITLE);
  ::DrawTextA(dc, title, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::EndPaint(_hWnd, &paint);
}

// IDC_BAR_DISABLED has a command handler too, so its disabled state comes from the update handler
// and not from a missing command handler.
VX_MESSAGES(SampleBar, CWnd,
  Msg::Command(IDC_BAR_HANDLED, &SampleBar::OnHandled),
  Msg::Command(IDC_BAR_DISABLED, &SampleBar::OnDisabledButton),
  Msg::UpdateUI(IDC_BAR_DISABLED, &SampleBar::OnUpdateDisabledButton))

VX_MESSAGES(SampleFrame, CFrameWnd,
  Msg::Create(&SampleFrame::OnCreate),
  Msg::Size(&SampleFrame::OnSize),
  Msg::Timer(&SampleFrame::OnTimer),
  Msg::HotKey(&SampleFrame::OnHotKey),
  Msg::Message(0x84C0, &SampleFrame::OnPing),
  Msg::Command(ID_ROUTE_ALL, &SampleFrame::OnRouteAll),
  Msg::Command(ID_ROUTE_DOC, &SampleFrame::OnRouteDoc),
  Msg::Command(ID_ROUTE_FRAME, &SampleFrame::OnRouteFrame),
  Msg::Command(ID_ENABLED_CMD, &SampleFrame::OnEnabled),
  Msg::Command(ID_DISABLED_CMD, &SampleFrame::OnDisabled),
  Msg::UpdateUI(ID_DISABLED_CMD, &SampleFrame::OnUpdateDisabled),
  Msg::Command(ID_ACCEL_DISABLED, &SampleFrame::OnAccelDisabled),
  Msg::UpdateUI(ID_ACCEL_DISABLED, &SampleFrame::OnUpdateDisabled),
  Msg::Command(ID_CHECKED_CMD, &SampleFrame::OnChecked),
  Msg::UpdateUI(ID_CHECKED_CMD, &SampleFrame::OnUpdateChecked),
  Msg::CommandRange(ID_RADIO_FIRST, ID_RADIO_LAST, &SampleFrame::OnRadio),
  Msg::UpdateUIRange(ID_RADIO_FIRST, ID_RADIO_LAST, &SampleFrame::OnUpdateRadio),
  Msg::Command(ID_ASK, &SampleFrame::OnAsk),
  Msg::Command(ID_THROW, &SampleFrame::OnThrow),
  Msg::Control(CBN_SELCHANGE, IDC_SAMPLE_LIST, &SampleFrame::OnSelChange),
  Msg::Notify(NM_CLICK, IDC_SAMPLE_LIST, &SampleFrame::OnItemClick))

BOOL SampleFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // While diverting, every command is noted and taken here, as a frame does while its
  // short-cut dialog listens for commands.
  if (GSample.divertCommands)
  {
    // The low word is the id of the command or control. The notification code in the high word is
    // dropped.
    GSample.diverted.push_back(LOWORD(wParam));
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

// Builds the view, the tool bar and the dialog bar as children of the new frame. Returning -1
// makes Windows destroy the frame window, so its creation fails; 0 lets it go on.
int SampleFrame::OnCreate(CREATESTRUCTA *)
{
  LoadAccelTable(IDR_SAMPLE);
  _view = new SampleView;
  // The view only borrows the document, which is a member of the frame. It is set before the
  // window exists, so that commands can be passed on from the start.
  _view->_document = &_document;
  // A placeholder size; OnSize gives the view its real place.
  RECT none = {0, 0, 10, 10};
  // The view centres its title in the client area, so a change of width or height has to repaint
  // all of it, which these two styles ask for.
  const char *viewClass = CWnd::RegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  // A view whose window failed after it existed has deleted itself.
  if (!_view->CreateEx(WS_EX_CLIENTEDGE, viewClass, "", WS_CHILD | WS_VISIBLE, none, this, 0xE900))
  {
    // OnSize tests this pointer, so it must not keep pointing at a deleted view.
    _view = nullptr;
    return -1;
  }
  SetActiveView(_view);

  // A plain tool-bar control with text buttons.
  _toolBar = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 0, 0,
                               _hWnd, reinterpret_cast<HMENU>(UINT_PTR(0xE800)), ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  static const char *const texts[] = {"Enabled", "No handler", "Disabled", "Checked"};
  // Runs parallel to texts: entry i of both makes button i. A further button also needs a larger
  // array, loop bound and TB_ADDBUTTONSA count. ID_NO_HANDLER has no entry in the message maps
  // here.
  static const int ids[] = {ID_ENABLED_CMD, ID_NO_HANDLER, ID_DISABLED_CMD, ID_CHECKED_CMD};
  TBBUTTON buttons[4] = {};
  for (int i = 0; i < 4; ++i)
  {
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = ids[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    // Only the "Checked" button gets BTNS_CHECK, which lets it stay pressed.
    buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT | (ids[i] == ID_CHECKED_CMD ? BTNS_CHECK : 0);
    buttons[i].iString = INT_PTR(texts[i]);
  }
  ::SendMessageA(_toolBar, TB_ADDBUTTONSA, 4, LPARAM(buttons));
  ::SendMessageA(_toolBar, TB_AUTOSIZE, 0, 0);
  AddToolBar(_toolBar);

  if (!_bar.CreateFromTemplate(IDD_SAMPLE_BAR, this))
    return -1;
  AddDialogBar(&_bar);
  // 0 means that no closing time was given, and then no timer runs. OnTimer knows the timer by the
  // same id, 99.
  if (_closeAfterMs)
    SetTimer(99, _closeAfterMs);
  return 0;
}

void SampleFrame::OnSize(UINT, int cx, int cy)
{
  // There is nothing to lay out before OnCreate has made the view or after its creation failed.
  if (!_view)
    return;
  RECT bar = {};
  ::GetWindowRect(_toolBar, &bar);
  int top = int(bar.bottom - bar.top);
  ::SendMessageA(_toolBar, TB_AUTOSIZE, 0, 0);
  RECT dialog = {};
  _bar.GetWindowRect(&dialog);
  int barHeight = int(dialog.bottom - dialog.top);
  _bar.MoveWindow(0, top, cx, barHeight);
  // The view gets what the two bars leave. With a client area of 600 by 400, a tool bar 28 high
  // and a dialog bar 40 high, the dialog bar starts at 28 and the view at 68, with a height of
  // 332.
  _view->MoveWindow(0, top + barHeight, cx, cy - top - barHeight);
}

void SampleFrame::OnTimer(UINT_PTR id)
{
  GSample.timers.push_back(id);
  // The close is posted, not sent, so this handler returns before the window starts to go away.
  if (id == 99)
    PostMessage(WM_CLOSE);
}

void SampleFrame::OnHotKey(UINT id, UINT modifiers, UINT key)
{
  // Each hot key adds three entries, so hot key n, counted from 0, starts at index 3 * n.
  GSample.hotKeys.insert(GSample.hotKeys.end(), {id, modifiers, key});
}

void SampleFrame::OnAsk() { GSample.lastAnswer = ShowMessageBox(IDS_SAMPLE_QUESTION, MB_YESNO | MB_ICONQUESTION); }

// Nothing here catches the exception, so it travels up into the code that dispatched the command.
void SampleFrame::OnThrow() { throw std::runtime_error("the sample's handler failed"); }

// ID_ROUTE_APP is only in this map, while the other three ids are also in maps nearer the view.
// The name added to GSample.route thus shows which target took the command.
VX_MESSAGES(SampleApp, CWinApp,
  Msg::Command(ID_ROUTE_ALL, &SampleApp::OnRouteAll),
  Msg::Command(ID_ROUTE_DOC, &SampleApp::OnRouteApp),
  Msg::Command(ID_ROUTE_FRAME, &SampleApp::OnRouteApp),
  Msg::Command(ID_ROUTE_APP, &SampleApp::OnRouteApp))

BOOL SampleApp::InitInstance()
{
  // The tool-bar window class must be registered before the frame's OnCreate makes its tool bar.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  SetRegistryKey("VxClassLibTest");
  LoadStdProfileSettings(4);

  auto *frame = new SampleFrame;
  // "-close MS" closes the window after that time, for unattended runs.
  const char *close = std::strstr(_cmdLine, "-close ");
  // "-close " has 7 characters, so for "-close 1500" the number is read from "1500". It must be
  // set before CreateEx, during which OnCreate reads it. Text that is no number gives 0, which
  // means no timer.
  if (close)
    frame->_closeAfterMs = UINT(std::atoi(close + 7));
  // A window class takes a system colour as its index plus one, cast to a brush.
  const char *frameClass = CWnd::RegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  CString title;
  title.LoadString(IDS_SAMPLE_TITLE);
  RECT rect = {40, 40, 640, 440};
  // A frame whose creation failed once its window existed has deleted itself.
  if (!frame->CreateEx(0, frameClass, title, WS_OVERLAPPEDWINDOW, rect, nullptr, 0))
    return FALSE;
  ::SetMenu(frame->_hWnd, LoadMenuResource(IDR_SAMPLE));
  // GetFrame casts this pointer back to SampleFrame without a check, so nothing else may be stored
  // here.
  _mainWnd = frame;
  frame->ShowWindow(_cmdShow);
  frame->UpdateWindow();
  return TRUE;
}
