// The main frame's clock and mailbox: the one-second tick and the backup timer, the
// global hot key, the custom messages, the material requests of other programs and the
// short-cut table.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "links/packages/sharedMemPackage.hpp"
#include "shell/frame/frameChecks.hpp"
#include "shell/frame/frameLayout.hpp"
#include "shell/res/resource.h"

#include "classlib/cmdUI.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/resources.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char *HotkeysSection = "Hotkeys";
constexpr const char *HotkeysEntry = "Hotkeys";

} // namespace

void CMainFrame::OnTimer(UINT_PTR id)
{
  // 1. The heartbeat the busy watchdog listens for.
  theApp.BumpUiActivity();
  // 2. The start-up is over.
  theApp.CloseSplash();
  // 3.
  UpdateHotKey();
  if (id == TickTimer && GetActiveDocument())
  {
    // 4. The idle text, or a change waiting for the viewer, gives way to the document's
    // status; the change goes to the viewer once the link is free.
    bool pending = GDocument && GDocument->IsViewerUpdatePending();
    if (pending || std::string(GetMessageText()) == "Ready")
      RewriteStatusText();
    if (GDocument)
      GDocument->_services.viewer = &_viewerControl.Port();
    if (pending)
      SendPendingToViewer();
    // 5. Commands that changed textures, materials or levels ask for new lists.
    if (GComInt && GComInt->IsTextureListsStale())
    {
      if (GDocument)
        GDocument->_sectionCount = -1;
      RewriteStatusText();
      SendMessage(MsgRebuildTextureLists);
    }
    // 6. A thumbnail skipped while input waited is drawn now.
    if (_bars._textures._hWnd && _bars._textures.TakeThumbnailSkipped())
      ::InvalidateRect(_bars._textures._hWnd, nullptr, FALSE);
    // 7.
    UpdateDocumentState();
  }
  // 8. The autosave timer: the document's backup copy.
  if (_autoSaveTimer && id == _autoSaveTimer && GDocument)
    GDocument->SaveBackupCopy();
  if (_firstTick)
  {
    FinishStartup();
    return;
  }
  Default();
}

void CMainFrame::FinishStartup()
{
  _firstTick = false;
  HWND self = _hWnd;
  // The editor is up: the plug-ins may add their menus now.
  theApp._plugins.ForEach([self](IPluginGeneralPluginSide &plugin) {
    plugin.Activate(self);
    return true;
  });
  _startupRunning = true;
  if (theApp.GetProfileInt("CConfig", "FirstRun", 0) == 0)
  {
    // Stored first, so that a first start that is ended meanwhile does not ask again.
    theApp.WriteProfileInt("CConfig", "FirstRun", 1);
    ShowMessageBox(322, MB_OK | MB_ICONINFORMATION);
    if (!_closeAfterStartup && GConfig)
    {
      GConfig->DoModal();
      _viewerControl.LoadViewerSettings();
    }
  }
  // The frame may have gone with the questions' loops; nothing of it is touched then.
  if (CWnd::FromHandlePermanent(self) != this)
    return;
  _startupRunning = false;
  if (_closeAfterStartup)
  {
    PostMessage(WM_CLOSE);
    return;
  }
  // A file asked for before the editor was up opens now, once.
  if (!theApp._pendingFile.IsEmpty())
  {
    CString path = theApp._pendingFile;
    theApp._pendingFile = "";
    theApp.OpenDocumentFile(path);
  }
}

void CMainFrame::SendPendingToViewer()
{
  switch (_viewerControl._viewer.CheckBusy())
  {
  case Viewer::Ok:
  {
    GDocument->UpdateViewer();
    // A path the document took for itself (a save under a new name by a tool) reaches the
    // title and the recent files.
    const char *own = GDocument->_pathname;
    if (*own && std::strcmp(own, static_cast<const char *>(GDocument->GetPathName())) != 0)
      GDocument->SetPathName(own, true);
    break;
  }
  case Viewer::NotConnected:
    // Nobody to send to: the light says so and the change is not kept waiting.
    SetStatusLight(3);
    GDocument->_viewerUpdatePending = false;
    break;
  default:
    // Busy: the next tick tries again.
    break;
  }
}

bool CMainFrame::IsEditorOrViewerInFront()
{
  // The viewer's own window counts: the key switches back from it.
  if (_viewerControl._viewer.ViewerWindow() && _viewerControl._viewer.IsForeground() == Viewer::Ok)
    return true;
  HWND front = ::GetForegroundWindow();
  if (!front)
    return false;
  HWND owner = ::GetWindow(front, GW_OWNER);
  return front == _hWnd || (owner ? owner == _hWnd : ::GetParent(front) == _hWnd);
}

void CMainFrame::UpdateHotKey()
{
  bool inFront = IsEditorOrViewerInFront();
  if (inFront && !_hotKeyRegistered)
    _hotKeyRegistered = RegisterHotKey(HotKeyId, 0, VK_OEM_3) != FALSE;
  else if (!inFront && _hotKeyRegistered)
  {
    UnregisterHotKey(HotKeyId);
    _hotKeyRegistered = false;
  }
}

void CMainFrame::OnHotKey(UINT id, UINT, UINT)
{
  if (id != UINT(HotKeyId))
    return;
  // The key switches between the editor and the viewer.
  bool viewerInFront =
      _viewerControl._viewer.ViewerWindow() && _viewerControl._viewer.IsForeground() == Viewer::Ok;
  SetForegroundWindow();
  if (!viewerInFront)
    _viewerControl._viewer.BringToFront();
}

void CMainFrame::RestartAutoSaveTimer()
{
  if (_autoSaveTimer)
    KillTimer(_autoSaveTimer);
  _autoSaveTimer = 0;
  int32_t minutes = GConfig ? GConfig->GetInt(1016, 0) : 0;
  if (minutes > 0 && _hWnd)
    _autoSaveTimer = SetTimer(AutoSaveTimer, UINT(minutes) * 60000u);
}

void CMainFrame::UpdateDocumentState()
{
  if (!_documentState._hWnd)
    return;
  RECT bar, client;
  _documentState.GetWindowRect(&bar);
  GetClientRect(&client);
  ::MapWindowPoints(_hWnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
  BarRect target;
  if (!_documentState.IsFloating() &&
      StateBarTarget({bar.left, bar.top, bar.right, bar.bottom},
                     {client.left, client.top, client.right, client.bottom}, target))
  {
    RECT rect = {target.left, target.top, target.right, target.bottom};
    DockControlBar(&_documentState, rect);
  }
  CDocument *document = GetActiveDocument();
  bool changed = document && document->IsModified();
  ::ShowWindow(::GetDlgItem(_documentState._hWnd, IDC_DOC_CHANGED), changed ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(_documentState._hWnd, IDC_DOC_SAVED), changed ? SW_HIDE : SW_SHOW);
}

void CMainFrame::RewriteStatusText()
{
  if (_statusBar._hWnd)
    _statusBar.OnUpdateCmdUI(this, false);
}

void CMainFrame::ShowCursorPosition(float x, float y, float z)
{
  CControlBar *bar = GetControlBar(ID_VIEW_CURRENT_POSITION);
  if (!bar || !bar->_hWnd)
    return;
  const float position[3] = {x, y, z};
  for (int i = 0; i < 3; ++i)
  {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(position[i]));
    ::SetDlgItemTextA(bar->_hWnd, IDC_POSITION_X + i, text);
  }
  if (_bars._measuring._hWnd && _bars._measuring.IsShown() && GDocument)
    _bars._measuring.Update(Vector3P(x, y, z), Vector3P(GDocument->_pin[0], GDocument->_pin[1], GDocument->_pin[2]));
}

void CMainFrame::PostChangeNotice(int32_t command) { PostMessage(WM_COMMAND, WPARAM(command)); }

void CMainFrame::SetStatusLight(int32_t state)
{
  if (IsStatusLightState(uint64_t(uint32_t(state))))
    _splitter._statusLight.SetState(state);
}

BOOL CMainFrame::PreTranslateMessage(MSG *msg)
{
  // A plug-in that takes a message (its answer 1) ends its way here; any other answer
  // passes it on.
  if (!theApp._plugins.ForEach([msg](IPluginGeneralPluginSide &plugin) { return plugin.PreTranslateMessage(msg) != 1; }))
    return TRUE;
  // The wheel goes to the window under the cursor (a view need not have the focus),
  // when that window is one of the editor's.
  if (msg->message == WM_MOUSEWHEEL)
  {
    POINT point = {short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
    HWND target = ::WindowFromPoint(point);
    DWORD process = 0;
    if (target && ::GetWindowThreadProcessId(target, &process) && process == ::GetCurrentProcessId())
      ::SendMessageA(target, msg->message, msg->wParam, msg->lParam);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

LRESULT CMainFrame::OnPumpMessages(WPARAM, LPARAM)
{
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
  {
    // The quit request stays queued for the loop that owns it.
    if (message.message == WM_QUIT)
      return 0;
    theApp.PumpMessage();
  }
  theApp.OnIdle(0);
  return 0;
}

HACCEL CMainFrame::GetDefaultAccelerator() { return _accelerators ? _accelerators : CFrameWnd::GetDefaultAccelerator(); }

void CMainFrame::LoadAcceleratorsFromProfile()
{
  std::vector<uint8_t> bytes;
  if (!theApp.GetProfileBinary(HotkeysSection, HotkeysEntry, bytes))
    return;
  int32_t count = StoredAcceleratorCount(bytes.size());
  if (count == 0)
    return;
  // The stored records are the platform's 6-byte accelerator entries.
  std::vector<ACCEL> entries(static_cast<size_t>(count));
  static_assert(sizeof(ACCEL) == 6, "a stored short-cut is the platform's accelerator record");
  std::memcpy(entries.data(), bytes.data(), bytes.size());
  if (HACCEL table = ::CreateAcceleratorTableA(entries.data(), count))
  {
    if (_accelerators)
      ::DestroyAcceleratorTable(_accelerators);
    _accelerators = table;
  }
}

void CMainFrame::SetAccelerators(const ACCEL *entries, int count)
{
  ++_acceleratorsOffered;
  SendMessage(MsgSetAccelerators, WPARAM(entries ? count : 0), reinterpret_cast<LPARAM>(entries));
  --_acceleratorsOffered;
}

LRESULT CMainFrame::OnSetAccelerators(WPARAM count, LPARAM entries)
{
  // The pointer is only trusted when SetAccelerators sent it on this thread.
  if (_acceleratorsOffered == 0 || ::InSendMessage())
    return 0;
  if (_accelerators)
    ::DestroyAcceleratorTable(_accelerators);
  _accelerators = nullptr;
  if (entries && count > 0 && count <= 0x7FFF)
    _accelerators = ::CreateAcceleratorTableA(reinterpret_cast<ACCEL *>(entries), int(count));
  UpdateMenuShortcutTexts(GetDefaultAccelerator(), GetMenu());
  if (_accelerators)
  {
    int stored = ::CopyAcceleratorTableA(_accelerators, nullptr, 0);
    std::vector<ACCEL> table(static_cast<size_t>(stored));
    ::CopyAcceleratorTableA(_accelerators, table.data(), stored);
    theApp.WriteProfileBinary(HotkeysSection, HotkeysEntry, table.data(), UINT(table.size() * sizeof(ACCEL)));
  }
  else
    theApp.WriteProfileString(HotkeysSection, HotkeysEntry, nullptr);
  return 0;
}

LRESULT CMainFrame::OnViewerPackage(WPARAM, LPARAM handle)
{
  if (!handle)
    return 0;
  std::string path;
  {
    // The package is disposed of before the material editor opens the file, whoever takes it.
    Packages::ConnReceiverSharedMem receiver;
    Packages::IReceivedPackage *package = receiver.Receive(Packages::Handle(handle), true);
    const char *text = Packages::PackageText(*package);
    bool usable = text && IsMaterialRequestName(text) && ::GetFileAttributesA(text) != INVALID_FILE_ATTRIBUTES;
    if (usable)
      path = text;
    receiver.Dispose(package);
    if (!usable || !_materialEditor)
      return 0;
  }
  // The sender is released before the material editor opens the file.
  ::ReplyMessage(1);
  _materialEditor->OpenMaterial(path.c_str());
  return 1;
}

LRESULT CMainFrame::OnViewerThreadHandshake(WPARAM, LPARAM threadId)
{
  // Only threads of this process are answered.
  if (HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, DWORD(threadId)))
  {
    bool own = ::GetProcessIdOfThread(thread) == ::GetCurrentProcessId();
    ::CloseHandle(thread);
    if (own)
      ::PostThreadMessageA(DWORD(threadId), MsgViewerThreadHandshake, 0, 0);
  }
  return 0;
}

LRESULT CMainFrame::OnRefreshStatus(WPARAM, LPARAM)
{
  RewriteStatusText();
  return 1;
}

LRESULT CMainFrame::OnPing(WPARAM, LPARAM) { return 1; }

LRESULT CMainFrame::OnRebuildTextureLists(WPARAM, LPARAM)
{
  LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  const ObjectData *level = model && model->NLevels() > 0 ? model->Active() : nullptr;
  if (GDocument)
    GDocument->_sectionCount = level ? CountDrawnSections(*level) : 0;
  if (_bars._resources._hWnd && level)
    _bars._resources.ListDocumentTextures(ComputeSections(*level));
  RewriteStatusText();
  if (GComInt)
    GComInt->SetTextureListsStale(false);
  return 1;
}

LRESULT CMainFrame::OnStatusIndicator(WPARAM state, LPARAM)
{
  if (IsStatusLightState(state))
    _splitter._statusLight.SetState(int32_t(state));
  // The viewer took the model and is idle again.
  if (state == 0)
    theApp._plugins.ForEach([](IPluginGeneralPluginSide &plugin) {
      plugin.OnViewerUpdated();
      return true;
    });
  return 0;
}
