// The sample application of the class-library tests: a small single-document text editor.
#include "classlib/tests/sampleApp.hpp"

#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/tests/sampleResource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

// Implements a small text editor whose handlers log what they did into one global record, GSample,
// for tests to inspect. Typing goes from the view's OnChar to the document's Edit, which replaces
// the text, marks it changed and has the views updated; drawing reads the text back from the
// document. InitInstance adds the document template and parses the command line before the shell
// command is processed. The close delay travels from the command line through the application to
// the frame, whose timer then posts the close.
SampleRecord GSample;

VX_IMPLEMENT_DYNCREATE(SampleDoc)
VX_IMPLEMENT_DYNCREATE(SampleView)
VX_IMPLEMENT_DYNCREATE(SampleFrame)

VX_MESSAGES(SampleDoc, CDocument,
  Msg::Command(ID_ROUTE_ALL, &SampleDoc::OnRouteAll),
  Msg::Command(ID_ROUTE_DOC, &SampleDoc::OnRouteDoc),
  Msg::Command(ID_ROUTE_DECLINED, &SampleDoc::OnDeclined))

void SampleDoc::Edit(const std::string &text)
{
  // Text and flag change before the views are told, because OnDraw reads _text.
  _text = text;
  _dirty = true;
  UpdateAllViews(nullptr);
}

BOOL SampleDoc::SaveModified()
{
  // An unchanged document passes without a question. Otherwise the answer of AskToSave decides,
  // and the question names the path, or the title while the path is empty.
  if (!IsModified())
    return TRUE;
  CString format, text;
  format.LoadString(IDS_SAMPLE_SAVE);
  text.Format(format, static_cast<const char *>(_pathName.IsEmpty() ? _title : _pathName));
  return AskToSave(text);
}

BOOL SampleDoc::OnNewDocument()
{
  if (!CDocument::OnNewDocument())
    return FALSE;
  // The text is not cleared here; DeleteContents is the override that resets it together with the
  // changed flag.
  UpdateAllViews(nullptr);
  return TRUE;
}

BOOL SampleDoc::OnOpenDocument(const char *path)
{
  // Read whole before the text is replaced, so a failed read keeps what was there.
  FILE *file = std::fopen(path, "rb");
  if (!file)
  {
    ShowMessageBox(IDS_SAMPLE_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string text;
  char buffer[4096];
  size_t got;
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart,
  // and it must be asked before fclose.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
  {
    ShowMessageBox(IDS_SAMPLE_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  CDocument::OnOpenDocument(path);
  // Assigned after the base call, so that a DeleteContents during that call could not wipe the
  // newly read text.
  _text = text;
  _dirty = false;
  GSample.opened.push_back(path);
  UpdateAllViews(nullptr);
  return TRUE;
}

BOOL SampleDoc::OnSaveDocument(const char *path)
{
  // Written beside the target and moved over it, so a failed write never leaves half a
  // file in place of a good one.
  std::string temp = std::string(path) + ".tmp";
  FILE *file = std::fopen(temp.c_str(), "wb");
  // A short count is a failed write. An empty text writes 0 of 0 bytes and so succeeds, leaving an
  // empty file.
  bool ok = file && std::fwrite(_text.data(), 1, _text.size(), file) == _text.size();
  // fclose flushes what is still buffered, so its failure counts as a write failure too. It stands
  // first in the condition so that the file is closed even when ok is already false, and it must
  // be closed before the move and the delete.
  if (file)
    ok = std::fclose(file) == 0 && ok;
  ok = ok && ::MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING);
  if (!ok)
  {
    ::DeleteFileA(temp.c_str());
    ShowMessageBox(IDS_SAMPLE_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Reached only once the target is replaced; every failure above leaves the changed flag as it
  // was.
  _dirty = false;
  return CDocument::OnSaveDocument(path);
}

VX_MESSAGES(SampleView, CView,
  Msg::Command(ID_ROUTE_ALL, &SampleView::OnRouteAll),
  Msg::CommandEx(ID_ROUTE_DECLINED, &SampleView::OnDeclined),
  Msg::Key(WM_CHAR, &SampleView::OnChar))

void SampleView::OnRouteAll()
{
  GSample.route.push_back("view");
  // The window is noted as well, so a test can tell which splitter pane took the command.
  GSample.routedViews.push_back(_hWnd);
}

void SampleView::OnDraw(HDC dc)
{
  RECT client;
  // A memory or metafile context counts as printing by its object type, a printer's context by its
  // technology. Only a display's own context counts as the screen.
  bool printing = ::GetObjectType(dc) != OBJ_DC || ::GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY;
  (printing ? GSample.printed : GSample.drawn).push_back(_hWnd);
  if (printing)
    client = {0, 0, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES)};
  else
    GetClientRect(&client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  SampleDoc *document = GetDocument();
  std::string text = document ? document->_text : std::string();
  // A missing document and an empty one look alike here: both show the grey hint.
  if (text.empty())
  {
    CString title;
    title.LoadString(IDS_SAMPLE_TITLE);
    text = std::string(static_cast<const char *>(title)) + ": type to write, File to open or save";
    ::SetTextColor(dc, RGB(128, 128, 128));
  }
  // A 200 x 100 area gives the text 6, 4 to 194, 96. DT_NOPREFIX below keeps an ampersand in the
  // text from turning into an underline.
  RECT inner = {client.left + 6, client.top + 4, client.right - 6, client.bottom - 4};
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text.c_str(), int(text.size()), &inner, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
}

void SampleView::OnChar(UINT key, UINT, UINT)
{
  SampleDoc *document = GetDocument();
  if (!document)
    return;
  std::string text = document->_text;
  // WM_CHAR brings character codes, and VK_BACK, VK_RETURN and VK_TAB equal the codes 8, 13 and 9.
  // Other codes below 0x20, such as 1 for Ctrl+A, return before Edit and so do not mark the
  // document changed.
  if (key == VK_BACK)
  {
    if (!text.empty())
      text.pop_back();
  }
  else if (key == VK_RETURN)
    text += "\r\n";
  else if (key >= 0x20 || key == VK_TAB)
    text += char(key);
  else
    return;
  document->Edit(text);
}

VX_MESSAGES(SampleBar, CDialogBar,
  Msg::Command(IDC_BAR_HANDLED, &SampleBar::OnHandled),
  Msg::Command(IDC_BAR_DISABLED, &SampleBar::OnDisabledButton),
  Msg::UpdateUI(IDC_BAR_DISABLED, &SampleBar::OnUpdateDisabledButton))

VX_MESSAGES(SampleFrame, CFrameWnd,
  Msg::Create(&SampleFrame::OnCreate),
  Msg::Close(&SampleFrame::OnClose),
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
  Msg::UpdateUI(kIdSeparator, &SampleFrame::OnUpdateMessagePane),
  Msg::Command(ID_THROW, &SampleFrame::OnThrow),
  Msg::Command(ID_VIEW_FOUR, &SampleFrame::OnViewFour),
  Msg::Command(ID_VIEW_ONE, &SampleFrame::OnViewOne),
  Msg::Control(CBN_SELCHANGE, IDC_SAMPLE_LIST, &SampleFrame::OnSelChange),
  Msg::Notify(NM_CLICK, IDC_SAMPLE_LIST, &SampleFrame::OnItemClick))

BOOL SampleFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // While diverting, every command is noted and taken here, as a frame does while its
  // short-cut dialog listens for commands.
  if (GSample.divertCommands)
  {
    // The low word is the command's id; returning TRUE without calling the base keeps it from the
    // handlers in the message map.
    GSample.diverted.push_back(LOWORD(wParam));
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL SampleFrame::OnCreateClient(CREATESTRUCTA *, CCreateContext *context)
{
  if (!_splitter.CreateDynamic(this, 2, 2, SIZE{10, 10}, context))
    return FALSE;
  // OnViewOne deletes only row 1 and column 1, so it leaves this pane in place.
  _view = static_cast<SampleView *>(_splitter.GetPane(0, 0));
  return TRUE;
}

int SampleFrame::OnCreate(CREATESTRUCTA *create)
{
  // A result of -1 from here makes the system abandon the window's creation.
  if (CFrameWnd::OnCreate(create) < 0)
    return -1;
  // The main tool bar from its resource, a second one of text buttons, the sample's dialog
  // bars and the status bar with the message pane and the three lock indicators.
  if (!_toolBar.Create(this, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom, kIdToolBar) ||
      !_toolBar.LoadToolBar(IDR_SAMPLE))
    return -1;
  _toolBar.SetBarStyle(_toolBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
  _toolBar.SetWindowText("Tools");
  // The two arrays run in parallel, and the count of 4 given to SetButtons must match both.
  static const UINT editIds[] = {ID_ROUTE_ALL, 0, ID_VIEW_FOUR, ID_VIEW_ONE};
  static const char *const editTexts[] = {"Route", "", "Four", "One"};
  // An optional bar: the frame goes on without it.
  if (_editBar.Create(this, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom, ID_VIEW_EDIT_BAR) &&
      _editBar.SetButtons(editIds, 4, editTexts))
  {
    _editBar.SetBarStyle(_editBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
    _editBar.SetWindowText("Edit");
  }
  if (!_bar.Create(this, IDD_SAMPLE_BAR, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom, ID_VIEW_SAMPLE_BAR))
    return -1;
  _bar.SetBarStyle(_bar.GetBarStyle() | kBarTooltips | kBarFlyBy);
  _bar.SetWindowText("Sample bar");
  if (!_sideBar.Create(this, IDD_SAMPLE_SIDE, WS_CHILD | WS_VISIBLE | kBarAlignRight | kBarBorderLeft, ID_VIEW_SIDE_BAR))
    return -1;
  _sideBar.SetBarStyle(_sideBar.GetBarStyle() | kBarSizeDynamic);
  _sideBar.SetWindowText("Side bar");
  ::SendDlgItemMessageA(_sideBar, IDC_SIDE_LIST, LB_ADDSTRING, 0, LPARAM("First line"));
  ::SendDlgItemMessageA(_sideBar, IDC_SIDE_LIST, LB_ADDSTRING, 0, LPARAM("Second line"));
  static const UINT indicators[] = {kIdSeparator, kIdIndicatorCaps, kIdIndicatorNum, kIdIndicatorScroll};
  if (!_statusBar.Create(this) || !_statusBar.SetIndicators(indicators, 4))
    return -1;
  // Docked first, so the saved arrangement loaded next has a complete one to replace.
  DockFirstStart();
  // Shift held at the start gives the first-start arrangement.
  if (!(::GetKeyState(VK_SHIFT) & 0x8000))
    LoadBarState("MainFrame");
  SetMessageText(kIdsIdleMessage);
  auto *app = static_cast<SampleApp *>(GetApp());
  // InitInstance stores the delay before it processes the shell command that leads to this frame.
  // Zero means no timer; 99 is the id OnTimer looks for.
  _closeAfterMs = app ? app->_closeAfterMs : 0;
  if (_closeAfterMs)
    SetTimer(99, _closeAfterMs);
  return 0;
}

void SampleFrame::DockFirstStart()
{
  EnableDocking(kBarAlignAny);
  // The edit bar may have no window, since its creation is allowed to fail.
  for (CControlBar *bar : std::initializer_list<CControlBar *>{&_toolBar, &_editBar, &_bar, &_sideBar})
    if (bar->_hWnd)
      bar->EnableDocking(kBarAlignAny);
  DockControlBar(&_sideBar);
  DockControlBar(&_toolBar);
  DockBeside(&_bar, &_toolBar, 0, 1);
  if (_editBar._hWnd)
    DockBeside(&_editBar, &_toolBar, 1, 0);
}

void SampleFrame::DockBeside(CControlBar *bar, CControlBar *reference, int a, int b)
{
  // Docked once plainly so that its docked height can be measured, then again at the computed
  // place.
  DockControlBar(bar);
  RECT r, own;
  reference->GetWindowRect(&r);
  bar->GetWindowRect(&own);
  // With a reference from 0, 20 to 300, 50, (1, 0) moves the corner to 310, 20 and (0, 1) moves it
  // to 0, 60. The rectangle then takes the bar's own height and no width, so it marks a position
  // rather than a size.
  int width = r.right - r.left, height = r.bottom - r.top;
  ::OffsetRect(&r, a * (width + 10), b * (height + 10));
  r.bottom = r.top + (own.bottom - own.top);
  r.right = r.left;
  DockControlBar(bar, r);
}

void SampleFrame::OnClose()
{
  // A minimised frame keeps the arrangement saved before.
  if (!::IsIconic(_hWnd))
    SaveBarState("MainFrame");
  CFrameWnd::OnClose();
}

SIZE SampleSideBar::CalcDynamicLayout(int length, DWORD mode)
{
  // Asked for its remembered size, the bar gives the last floating size, or the default until both
  // sides are positive.
  if (mode & (kLayoutMruWidth | kLayoutCommit))
    return _floatSize.cx > 0 && _floatSize.cy > 0 ? _floatSize : _sizeDefault;
  // Snapping applies only to a horizontal layout that is not docked; the base works out the rest.
  if (!(mode & kLayoutHorz) || (mode & (kLayoutHorzDock | kLayoutVertDock)))
    return CDialogBar::CalcDynamicLayout(length, mode);
  // Starts from the default so that the side not being dragged has a size. The dragged side is
  // rounded to the nearest 16: 100 becomes 96 and 104 becomes 112. A length under 8 becomes 0,
  // which the checks for a positive size treat as unset.
  if (_floatSize.cx <= 0 || _floatSize.cy <= 0)
    _floatSize = _sizeDefault;
  (mode & kLayoutLengthY ? _floatSize.cy : _floatSize.cx) = (length + 8) / 16 * 16;
  return _floatSize;
}

void SampleFrame::OnTimer(UINT_PTR id)
{
  GSample.timers.push_back(id);
  // Posted rather than sent, so the close runs after this handler has returned.
  if (id == 99)
    PostMessage(WM_CLOSE);
}

void SampleFrame::OnHotKey(UINT id, UINT modifiers, UINT key)
{
  // Three entries go in per key press, so the second hot key starts at index 3.
  GSample.hotKeys.insert(GSample.hotKeys.end(), {id, modifiers, key});
}

void SampleFrame::OnAsk() { GSample.lastAnswer = ShowMessageBox(IDS_SAMPLE_QUESTION, MB_YESNO | MB_ICONQUESTION); }

void SampleFrame::OnThrow() { throw std::runtime_error("the sample's handler failed"); }

void SampleFrame::OnViewFour()
{
  RECT client;
  _splitter.GetClientRect(&client);
  // Each direction is split only if it is still whole, so repeating the command changes nothing. A
  // 400 x 300 area splits at row height 150 and column width 200.
  if (_splitter.GetRowCount() < 2)
    _splitter.SplitRow(client.bottom / 2);
  if (_splitter.GetColumnCount() < 2)
    _splitter.SplitColumn(client.right / 2);
}

void SampleFrame::OnViewOne()
{
  if (_splitter.GetRowCount() > 1)
    _splitter.DeleteRow(1);
  if (_splitter.GetColumnCount() > 1)
    _splitter.DeleteColumn(1);
}

void SampleCommandLine::ParseParam(const char *param, bool flag, bool last)
{
  // Checked first, so the value after "-close" never reaches the base as a file name: "-close 500
  // a.txt" stores 500 and passes on only a.txt. Text that is not a number gives 0, which sets no
  // timer.
  if (_closeNext)
  {
    _closeAfterMs = UINT(std::atoi(param));
    _closeNext = false;
    return;
  }
  if (std::strcmp(param, "-close") == 0)
  {
    _closeNext = true;
    return;
  }
  CCommandLineInfo::ParseParam(param, flag, last);
}

VX_MESSAGES(SampleApp, CWinApp,
  Msg::Command(ID_ROUTE_ALL, &SampleApp::OnRouteAll),
  Msg::Command(ID_ROUTE_DOC, &SampleApp::OnRouteApp),
  Msg::Command(ID_ROUTE_FRAME, &SampleApp::OnRouteApp),
  Msg::Command(ID_ROUTE_APP, &SampleApp::OnRouteApp))

SampleDoc *SampleApp::GetDocument() const
{
  // Null until InitInstance has added the template.
  return GetDocTemplate() ? static_cast<SampleDoc *>(GetDocTemplate()->GetDocument()) : nullptr;
}

BOOL SampleApp::InitInstance()
{
  // Registers the tool bar, status bar and tooltip window classes, which must exist before the
  // frame creates its bars.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The key is set before the settings are loaded, since it names where they are kept.
  SetRegistryKey("VxClassLibTest");
  LoadStdProfileSettings(4);

  AddDocTemplate(new CSingleDocTemplate(IDR_SAMPLE, SampleDoc::ThisClass(), SampleFrame::ThisClass(),
                                        SampleView::ThisClass()));
  EnableShellOpen();
  RegisterShellFileTypes(true);

  SampleCommandLine info;
  ParseCommandLine(info);
  // Copied before ProcessShellCommand, because the frame reads it while being created.
  _closeAfterMs = info._closeAfterMs;
  if (!ProcessShellCommand(info))
    return FALSE;
  if (!_mainWnd)
    return FALSE;
  _mainWnd->DragAcceptFiles();
  return TRUE;
}
