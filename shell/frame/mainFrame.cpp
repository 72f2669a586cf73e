// The main frame: creation, its bars and their first-start arrangement, the splitter,
// size changes, closing and the end of the session.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "base/Common/progressBar.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/frameChecks.hpp"
#include "shell/frame/frameLayout.hpp"
#include "shell/script/dlgRunScript.hpp"
#include "shell/res/resource.h"

#include "classlib/cmdUI.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/resources.hpp"
#include "classlib/standardIds.hpp"
#include "classlib/view.hpp"

CMainFrame *GMainFrame = nullptr;

VX_IMPLEMENT_DYNCREATE(CMainFrame)

namespace
{
BarRect ToBarRect(const RECT &rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
RECT ToRect(const BarRect &rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// How a bar is placed on the first start.
enum class Place : uint8_t
{
  Plain,    // docked on its alignment side
  Below,    // under the reference bar
  RightOf,  // to the right of the reference bar
  RowEnd,   // at the right end of the reference bar's row
};
struct FirstStartPlace
{
  UINT id;
  Place place;
  UINT reference;
  bool shown;
};
// In docking order. Bars that do not exist (yet) are passed over.
constexpr FirstStartPlace FirstStartPlaces[] = {
  {ID_VIEW_NAMED_PROPERTIES, Place::Plain, 0, false},
  {ID_VIEW_MASS, Place::Plain, 0, false},
  {ID_VIEW_TEXTURE_LIBRARY, Place::Plain, 0, false},
  {ID_VIEW_MEASURING, Place::Plain, 0, false},
  {ID_VIEW_HIERARCHY, Place::Plain, 0, false},
  {ID_VIEW_LODS, Place::Plain, 0, true},
  {ID_VIEW_NAMED_SELECTIONS, Place::Below, ID_VIEW_LODS, true},
  {ID_VIEW_HISTORY, Place::Below, ID_VIEW_NAMED_SELECTIONS, true},
  {ID_VIEW_ANIMATIONS, Place::Below, ID_VIEW_HISTORY, false},
  {ID_VIEW_MAIN_TOOLBAR, Place::Plain, 0, true},
  {ID_VIEW_EDIT_TOOLBAR, Place::RightOf, ID_VIEW_MAIN_TOOLBAR, true},
  {ID_VIEW_VIEW_CONTROL_BAR, Place::Below, ID_VIEW_MAIN_TOOLBAR, true},
  {ID_VIEW_SELECTION_OPERATORS, Place::RightOf, ID_VIEW_VIEW_CONTROL_BAR, false},
  {ID_VIEW_SOURCE_CONTROL, Place::RightOf, ID_VIEW_VIEW_CONTROL_BAR, false},
  {ID_VIEW_EXTRUDE_SEGMENTS, Place::RightOf, ID_VIEW_SELECTION_OPERATORS, true},
  {ID_VIEW_RESOURCE_LIBRARY, Place::Plain, 0, false},
  {ID_VIEW_SCRIPT_CONSOLE, Place::Plain, 0, false},
  {ID_VIEW_CURRENT_POSITION, Place::RowEnd, ID_VIEW_VIEW_CONTROL_BAR, true},
  {ID_BAR_DOCUMENT_STATE, Place::RowEnd, ID_VIEW_MAIN_TOOLBAR, true},
};

constexpr int StateBarSize[2] = {64, 32};
} // namespace

CMainFrame::CMainFrame()
{
  GMainFrame = this;
  // The material editor of the first plug-in that has one; without it the bridge stays
  // unused and material requests are refused.
  _pigmora.Bind(theApp._plugins.GetPluginMaterialEditor());
  if (_pigmora.Editor())
  {
    _materialEditor = &_pigmora;
    _viewerControl._viewer._materialEditor = &_pigmora;
  }
}

CMainFrame::~CMainFrame()
{
  if (_accelerators)
    ::DestroyAcceleratorTable(_accelerators);
  if (GComInt)
    GComInt->SetNotify(nullptr, CComInt::DefaultNotifyCommand);
  if (GMainFrame == this)
    GMainFrame = nullptr;
}

BOOL CMainFrame::LoadFrame(UINT resourceId, DWORD style, CWnd *parent, CCreateContext *context)
{
  BOOL loaded = CFrameWnd::LoadFrame(resourceId, style, parent, context);
  if (loaded)
  {
    LoadScriptMenu();
    LoadAcceleratorsFromProfile();
    UpdateMenuShortcutTexts(GetDefaultAccelerator(), GetMenu());
  }
  return loaded;
}

int CMainFrame::OnCreate(CREATESTRUCTA *create)
{
  // 1. The window other programs look for; it has no behaviour of its own and goes with
  // the frame, its owner.
  _notifier = ::CreateWindowExA(0, "STATIC", NotifierTitle, 0, 0, 0, 0, 0, _hWnd, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  // 2.
  SetModelHooks();
  // 4. The client: the splitter and its first view.
  if (CFrameWnd::OnCreate(create) != 0)
    return -1;
  _macro.SetMainFrame(_hWnd);
  // 6.
  LoadMainFramePlacement(*this);
  // 7. The main tool bar and the status bar are needed; the other bars are not.
  static const UINT indicators[] = {kIdSeparator, kIdIndicatorCaps, kIdIndicatorNum, kIdIndicatorScroll};
  const DWORD toolBarStyle = WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom;
  if (!_mainToolBar.Create(this, toolBarStyle, ID_VIEW_MAIN_TOOLBAR) || !_mainToolBar.LoadToolBar(IDR_TOOLBAR_MAIN) ||
      !_statusBar.Create(this, WS_CHILD | WS_VISIBLE | kBarAlignBottom | kBarBorderTop, ID_VIEW_STATUS_BAR) ||
      !_statusBar.SetIndicators(indicators, 4))
    return -1;
  _mainToolBar.SetBarStyle(_mainToolBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
  SetMessageText(kIdsIdleMessage);
  // 8.
  if (HICON icon = LoadIconResource(IDI_MAINFRAME))
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  // 9. The one-second tick.
  SetTimer(TickTimer, 1000);
  // 10.
  _mainToolBar.EnableDocking(kBarAlignAny);
  // 11, 12. The side bars (each restores its own size).
  CreateSideBars();
  // 13. The other tool bars and the document-state bar.
  auto makeToolBar = [this, toolBarStyle](CToolBar &bar, UINT id, UINT resource) {
    if (!bar.Create(this, toolBarStyle, id) || !bar.LoadToolBar(resource))
    {
      bar.DestroyWindow();
      return;
    }
    bar.SetBarStyle(bar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
    bar.EnableDocking(kBarAlignAny);
  };
  makeToolBar(_viewToolBar, ID_VIEW_VIEW_CONTROL_BAR, IDR_TOOLBAR_VIEW);
  makeToolBar(_editToolBar, ID_VIEW_EDIT_TOOLBAR, IDR_TOOLBAR_EDIT);
  if (_documentState.Create(this, IDD_DOCUMENT_STATE, WS_CHILD | WS_VISIBLE | kBarAlignTop | kBarBorderBottom,
                            ID_BAR_DOCUMENT_STATE))
  {
    _documentState.SetBarStyle(_documentState.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
    _documentState.EnableDocking(kBarAlignAny);
  }
  makeToolBar(_selectionToolBar, ID_VIEW_SELECTION_OPERATORS, IDR_TOOLBAR_SELECTION);
  makeToolBar(_sourceToolBar, ID_VIEW_SOURCE_CONTROL, IDR_TOOLBAR_SOURCE);
  EnableDocking(kBarAlignAny);
  // 14, 15. Shift held at this moment keeps the first-start arrangement.
  DockFirstStart();
  if (::GetKeyState(VK_SHIFT) >= 0)
    LoadBarState(BarStateSection);
  // 16.
  if (GConfig && GConfig->GetBool(1008))
    PostMessage(WM_COMMAND, ID_VIEW_FOUR_VIEWS);
  // 17. Changes of the model reach the frame as command 102.
  if (GComInt)
    GComInt->SetNotify(this, ID_CHANGE_NOTICE);
  _hotKeyRegistered = false;
  // The external viewer: its settings, and a start once the frame runs unless option 1010
  // says not to (or no viewer program is configured, when there is nothing to start).
  _viewerControl.Attach(this);
  _viewerControl.LoadViewerSettings();
  if (GConfig && !GConfig->GetBool(1010) && GConfig->GetBool(1000))
    PostMessage(WM_COMMAND, ID_VIEWER_START);
  // 18.
  LoadConsoleFont();
  return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  if (PluginCommandTable::InRange(id))
    return info ? id - FirstPluginCommandId < _pluginCommands.Count() : RoutePluginCommand(id, code, extra);
  return _viewerControl.OnCmdMsg(id, code, extra, info) || CFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CMainFrame::OnCreateClient(CREATESTRUCTA *, CCreateContext *context)
{
  if (!context || !context->_newViewClass)
    return TRUE;
  return _splitter.CreateDynamic(this, 2, 2, SIZE{10, 10}, context,
                                 WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, kIdPaneFirst);
}

void CMainFrame::DockFirstStart()
{
  for (const FirstStartPlace &entry : FirstStartPlaces)
  {
    CControlBar *bar = GetControlBar(entry.id);
    if (!bar || !bar->_hWnd)
      continue;
    if (bar == &_documentState)
    {
      _documentState._sizeDefault = {StateBarSize[0], StateBarSize[1]};
      ::SetWindowPos(_documentState._hWnd, nullptr, 0, 0, StateBarSize[0], StateBarSize[1],
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      for (int control : {IDC_DOC_SAVED, IDC_DOC_CHANGED})
        ::SetWindowPos(::GetDlgItem(_documentState._hWnd, control), nullptr, 0, 0, StateBarSize[0], StateBarSize[1],
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    DockControlBar(bar);
    CControlBar *reference = entry.reference ? GetControlBar(entry.reference) : nullptr;
    if (entry.place != Place::Plain && reference && reference->_hWnd)
    {
      RecalcLayout();
      RECT referenceRect, barRect;
      reference->GetWindowRect(&referenceRect);
      bar->GetWindowRect(&barRect);
      BarRect target;
      if (entry.place == Place::RowEnd)
      {
        RECT frame;
        GetWindowRect(&frame);
        target = DockRectAtRowEnd(ToBarRect(referenceRect), frame.right);
      }
      else
        target = DockRectNextTo(ToBarRect(referenceRect), ToBarRect(barRect), entry.place == Place::RightOf ? 1 : 0,
                                entry.place == Place::Below ? 1 : 0);
      DockControlBar(bar, ToRect(target));
    }
    ShowControlBar(bar, entry.shown, FALSE);
  }
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
  if (_documentState._hWnd)
  {
    if (type == SIZE_MINIMIZED)
      SaveBarState(BarStateSection);
    else if (_lastSizeType == SIZE_MINIMIZED)
      LoadBarState(BarStateSection);
  }
  CFrameWnd::OnSize(type, cx, cy);
  _lastSizeType = type;
}

void CMainFrame::SaveArrangement()
{
  if (!::IsIconic(_hWnd))
    SaveBarState(BarStateSection);
  SaveMainFramePlacement(*this);
}

void CMainFrame::OnClose()
{
  // A close asked for while the first tick's questions are up ends them and follows.
  if (_startupRunning)
  {
    _closeAfterStartup = true;
    HWND popup = ::GetLastActivePopup(_hWnd);
    if (popup && popup != _hWnd)
      ::PostMessageA(popup, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // A script runs behind its window, which leaves the frame enabled for the console: the
  // run ends first, and its window says so.
  if (_uiLocked || DlgRunScript::Running())
  {
    DlgRunScript::AnswerCloseRequest();
    return;
  }
  // 1. An operation in progress holds the actions.
  if (GComInt && GComInt->IsLocked(true))
    return;
  // 2. The texture library's scan pumps messages: closing under it would destroy the bars
  // it writes into. The scan stops handling messages at once and the close comes again.
  if (_bars._textures._hWnd && _bars._textures.IsScanning())
  {
    _bars._textures.StopScan();
    PostMessage(WM_CLOSE);
    return;
  }
  // 3. Every plug-in may keep the editor open; the first that does ends the asking.
  EnableWindow(FALSE);
  bool mayClose = theApp._plugins.ForEach([](IPluginGeneralPluginSide &plugin) { return plugin.Shutdown(); });
  EnableWindow(TRUE);
  if (!mayClose)
    return;
  // 4. The UV editor goes before the document may.
  EnableWindow(FALSE);
  if (GUVEditorWindow)
    GUVEditorWindow->Destroy();
  // 5. The document's question (Yes saves, No drops, Cancel keeps the editor).
  CDocument *document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this))
  {
    EnableWindow(TRUE);
    return;
  }
  // 6.
  if (!::IsIconic(_hWnd))
    SaveBarState(BarStateSection);
  // 7. The plug-ins learn that the editor is finishing.
  theApp._plugins.ForEach([](IPluginGeneralPluginSide &plugin) {
    plugin.Finish();
    return true;
  });
  // A recording still running keeps what it recorded.
  FinishRecording();
  // 8.
  SaveMainFramePlacement(*this);
  // 9. The rest of the close shows as "Exiting..." while it takes long.
  ProgressBar<int> exiting(1);
  exiting.SetMessage(324); // "Exiting..."
  exiting.AdvanceNext(1);
  // 10.
  UnregisterHotKey(HotKeyId);
  _hotKeyRegistered = false;
  // 11. The question was asked above, so the base's close (which asks) is not run.
  EnableWindow(TRUE);
  DestroyWindow();
}

BOOL CMainFrame::OnQueryEndSession() { return CFrameWnd::OnQueryEndSession(); }

void CMainFrame::OnEndSession(BOOL ending)
{
  // Saved before the base handler destroys the window and its bars.
  if (ending)
  {
    FinishRecording();
    SaveArrangement();
  }
  CFrameWnd::OnEndSession(ending);
}

void CMainFrame::OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu)
{
  CFrameWnd::OnInitMenuPopup(popup, index, systemMenu);
  if (systemMenu)
    return;
  if (!_uiLocked)
  {
    // The document's rules follow the update handlers: the active level decides.
    if (GDocument)
      GDocument->UpdateMenuPopup(popup);
    // The walk enables the mapping items by the selection; the open dialog still wins.
    if (MappingDialogIsUp())
      for (UINT id : {UINT(ID_MODE_CYLINDRIC_MAPPING), UINT(ID_MAPPING_SPHERICAL)})
        ::EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    return;
  }
  int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i)
    if (!::GetSubMenu(popup, i))
      ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | MF_GRAYED);
}

void CMainFrame::LockUiExcept(CWnd *window, bool enable)
{
  _uiLocked = !enable;
  HWND current = window ? window->_hWnd : nullptr;
  while (current && current != _hWnd)
  {
    HWND parent = ::GetParent(current);
    if (!parent)
      break;
    for (HWND sibling = ::GetWindow(parent, GW_CHILD); sibling; sibling = ::GetWindow(sibling, GW_HWNDNEXT))
      ::EnableWindow(sibling, enable || sibling == current);
    current = parent;
  }
}

void CMainFrame::RedrawViews()
{
  if (CDocument *document = GetActiveDocument())
    document->UpdateAllViews(nullptr);
}
