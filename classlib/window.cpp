// The window wrapper: the per-thread handle map, the one window procedure of the layer,
// creation, subclassing and the dispatch of window messages through the message map.
#include "classlib/window.hpp"

#include "classlib/resources.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/wideText.hpp"

#include "base/Debugging/diag.hpp"

#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace
{
// Each thread's windows and their owners; windows of other threads are never looked up
// here, because a window's messages are handled on the thread that made it. Beside them
// the wrappers of windows that no object owns, freed when the thread's loop is idle.
struct ThreadMaps
{
  std::unordered_map<HWND, CWnd *> handles;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temps;
};
// A plain pointer, made on first use and freed by ReleaseThreadMaps when the thread's
// work ends. Never a thread-local object with a destructor: with the MinGW run time such
// destructors run at thread end after the thread's storage for them was freed, so the
// maps' destructors wrote into freed heap blocks and damaged the process heap.
thread_local ThreadMaps *tMaps = nullptr;

ThreadMaps &Maps()
{
  if (!tMaps)
    tMaps = new ThreadMaps;
  return *tMaps;
}

// The object whose window is being created on this thread; its first message enters it
// in the map.
thread_local CWnd *tCreating = nullptr;

POINT PointOf(LPARAM lParam) { return POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}; }
} // namespace

VX_MESSAGES(CWnd, CCmdTarget, MessageEntry{})

CWnd::~CWnd()
{
  if (_hWnd && FromHandlePermanent(_hWnd) == this)
  {
    HWND window = _hWnd;
    ::DestroyWindow(window);
    // A window of another thread cannot be destroyed from here; it loses its owner.
    if (_hWnd == window)
      LeaveMap();
  }
}

CWnd *CWnd::FromHandlePermanent(HWND window)
{
  if (!tMaps)
    return nullptr;
  auto found = tMaps->handles.find(window);
  return found == tMaps->handles.end() ? nullptr : found->second;
}

CWnd *CWnd::FromHandle(HWND window)
{
  if (!window)
    return nullptr;
  if (CWnd *owner = FromHandlePermanent(window))
    return owner;
  std::unique_ptr<CWnd> &temp = Maps().temps[window];
  if (!temp)
  {
    temp = std::make_unique<CWnd>();
    temp->_hWnd = window;
  }
  return temp.get();
}

size_t CWnd::GetMappedCount() { return tMaps ? tMaps->handles.size() : 0; }

void CWnd::DeleteTempMap()
{
  if (!tMaps)
    return;
  // A temporary wrapper owns nothing: clear its handle so that its destructor leaves
  // the window alone.
  for (auto &temp : tMaps->temps)
    temp.second->_hWnd = nullptr;
  tMaps->temps.clear();
}

void CWnd::ReleaseThreadMaps()
{
  DeleteTempMap();
  // Windows still owned keep their map: their owners look themselves up when they go.
  if (tMaps && tMaps->handles.empty())
  {
    delete tMaps;
    tMaps = nullptr;
  }
}

void CWnd::EnterMap(HWND window)
{
  _hWnd = window;
  ThreadMaps &maps = Maps();
  maps.handles[window] = this;
  // A wrapper handed out before the window had an owner must not outlive the change.
  auto temp = maps.temps.find(window);
  if (temp != maps.temps.end())
  {
    temp->second->_hWnd = nullptr;
    maps.temps.erase(temp);
  }
}

void CWnd::LeaveMap()
{
  if (tMaps)
  {
    auto found = tMaps->handles.find(_hWnd);
    if (found != tMaps->handles.end() && found->second == this)
      tMaps->handles.erase(found);
  }
  _hWnd = nullptr;
}

BOOL CWnd::Attach(HWND window)
{
  if (!window || _hWnd || FromHandlePermanent(window))
    return FALSE;
  EnterMap(window);
  return TRUE;
}

HWND CWnd::Detach()
{
  HWND window = _hWnd;
  if (window)
    LeaveMap();
  return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
  if (!Attach(window))
    return FALSE;
  // The procedure is read and set in the character set the window keeps: a wide object's
  // window stays a Unicode window.
  WNDPROC old = reinterpret_cast<WNDPROC>(_wide ? ::GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                : ::GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (old != &StandardWndProc)
  {
    _superProc = old;
    if (_wide)
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWndProc));
    else
      ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandardWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd *parent)
{
  HWND control = parent ? ::GetDlgItem(parent->_hWnd, int(id)) : nullptr;
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
  if (_superProc)
  {
    if (_wide)
      ::SetWindowLongPtrW(_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_superProc));
    else
      ::SetWindowLongPtrA(_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_superProc));
    _superProc = nullptr;
  }
  return Detach();
}

const char *CWnd::RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
  static std::mutex lock;
  static std::set<std::string> names;
  char name[96];
  wsprintfA(name, "VxWnd:%x:%p:%p:%p", classStyle, static_cast<void *>(cursor), static_cast<void *>(background),
            static_cast<void *>(icon));
  std::lock_guard<std::mutex> guard(lock);
  auto found = names.find(name);
  if (found != names.end())
    return found->c_str();
  WNDCLASSA windowClass = {};
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = &StandardWndProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = background;
  windowClass.hIcon = icon;
  windowClass.lpszClassName = name;
  if (!::RegisterClassA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return nullptr;
  return names.insert(name).first->c_str();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char *className, const char *title, DWORD style, const RECT &rect,
                    CWnd *parent, UINT id, void *param)
{
  if (_hWnd || !className)
    return FALSE;
  WNDCLASSA info = {};
  bool ours = ::GetClassInfoA(::GetModuleHandleA(nullptr), className, &info) && info.lpfnWndProc == &StandardWndProc;
  CWnd *outer = tCreating;
  tCreating = ours ? this : nullptr;
  // A child's id travels in the menu argument.
  HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  HWND window = ::CreateWindowExA(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent ? parent->_hWnd : nullptr, menu,
                                  ::GetModuleHandleA(nullptr), param);
  tCreating = outer;
  if (!window)
  {
    // A window whose WM_CREATE failed was entered and has left the map again.
    _hWnd = nullptr;
    return FALSE;
  }
  if (!ours)
    SubclassWindow(window);
  return TRUE;
}

BOOL CWnd::Create(const char *className, const char *title, DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
  return CreateEx(0, className, title, style, rect, parent, id);
}

BOOL CWnd::CreateFromTemplate(UINT templateId, CWnd *parent)
{
  return RunDialog(MAKEINTRESOURCEA(templateId), nullptr, parent ? parent->_hWnd : nullptr, false) != 0;
}

INT_PTR CWnd::RunDialog(const char *name, const DLGTEMPLATE *memory, HWND parent, bool modal)
{
  if (_hWnd)
    return modal ? -1 : 0;
  _isDialog = true;
  CWnd *outer = tCreating;
  tCreating = this;
  HINSTANCE module = GetResourceHandle();
  INT_PTR result = 0;
  // A wide object's template is named by number only (MAKEINTRESOURCE), which reads the
  // same in both forms.
  const wchar_t *wideName = reinterpret_cast<const wchar_t *>(name);
  if (modal)
  {
    if (_wide)
      result = memory ? ::DialogBoxIndirectParamW(module, memory, parent, &StandardDlgProc, 0)
                      : ::DialogBoxParamW(module, wideName, parent, &StandardDlgProc, 0);
    else
      result = memory ? ::DialogBoxIndirectParamA(module, memory, parent, &StandardDlgProc, 0)
                      : ::DialogBoxParamA(module, name, parent, &StandardDlgProc, 0);
  }
  else
  {
    HWND window = _wide ? (memory ? ::CreateDialogIndirectParamW(module, memory, parent, &StandardDlgProc, 0)
                                  : ::CreateDialogParamW(module, wideName, parent, &StandardDlgProc, 0))
                        : (memory ? ::CreateDialogIndirectParamA(module, memory, parent, &StandardDlgProc, 0)
                                  : ::CreateDialogParamA(module, name, parent, &StandardDlgProc, 0));
    if (window && !_hWnd)
      EnterMap(window);
    result = window != nullptr;
  }
  tCreating = outer;
  return result;
}

BOOL CWnd::DestroyWindow()
{
  return _hWnd ? ::DestroyWindow(_hWnd) : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return ::SendMessageA(_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return ::PostMessageA(_hWnd, message, wParam, lParam);
}

std::wstring CWnd::GetWindowTextWide() const { return ::GetWindowTextWide(_hWnd); }

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const
{
  return ::MoveWindow(_hWnd, x, y, width, height, repaint);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC callback) const
{
  return GTimerClock->SetTimer(_hWnd, id, elapseMs, callback);
}

BOOL CWnd::KillTimer(UINT_PTR id) const { return GTimerClock->KillTimer(_hWnd, id); }

int CWnd::MessageBox(const char *text, const char *caption, UINT type) const
{
  return ShowMessageBox(text, type, caption, _hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG *) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (_superProc)
    return _wide ? ::CallWindowProcW(_superProc, _hWnd, message, wParam, lParam)
                 : ::CallWindowProcA(_superProc, _hWnd, message, wParam, lParam);
  // The dialog manager does a dialog's default handling after its procedure answered.
  if (_isDialog)
    return 0;
  return _wide ? ::DefWindowProcW(_hWnd, message, wParam, lParam) : ::DefWindowProcA(_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
  return _currentMsg ? DefWindowProc(_currentMsg->message, _currentMsg->wParam, _currentMsg->lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result))
    return result;
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  if (lParam == 0)
  {
    // A menu item (code 0) or an accelerator (code 1): carried out only while its
    // update handler leaves it enabled.
    if (code > 1)
      return FALSE;
    // A dropped command counts as handled, so that the default handling does not pass
    // it on; a command nobody handles goes to the default.
    return RouteCommand(id, true) || HasCommandHandler(id);
  }
  // A button's click is its command.
  if (code == BN_CLICKED)
    return RouteCommand(id, false);
  const MessageEntry *entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, code, id);
  if (!entry)
    return FALSE;
  (this->*entry->handler)();
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT *result)
{
  auto *header = reinterpret_cast<NMHDR *>(lParam);
  if (!header)
    return FALSE;
  const MessageEntry *entry = FindMessageEntry(GetMessageMap(), WM_NOTIFY, header->code, UINT(header->idFrom));
  if (!entry)
    return FALSE;
  *result = 0;
  (this->*MemberCast<void (CCmdTarget::*)(NMHDR *, LRESULT *)>(entry->handler))(header, result);
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT *) { return FALSE; }

namespace
{
// The control a notification to its parent came from, or null.
HWND ReflectedChild(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_COMMAND:
    return reinterpret_cast<HWND>(lParam);
  case WM_NOTIFY:
    return lParam ? reinterpret_cast<NMHDR *>(lParam)->hwndFrom : nullptr;
  case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    return reinterpret_cast<HWND>(lParam);
  case WM_DRAWITEM:
    return wParam && lParam ? reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem : nullptr;
  default:
    return nullptr;
  }
}
} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  if (HWND child = ReflectedChild(message, wParam, lParam))
  {
    CWnd *control = FromHandlePermanent(child);
    if (control && control != this && control->OnChildNotify(message, wParam, lParam, result))
      return TRUE;
  }
  if (message == WM_COMMAND)
  {
    *result = 0;
    return OnCommand(wParam, lParam);
  }
  if (message == WM_NOTIFY)
    return OnNotify(wParam, lParam, result);
  const MessageEntry *entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!entry)
    return FALSE;
  *result = 0;
  auto call = [&](auto signature) { return MemberCast<decltype(signature)>(entry->handler); };
  switch (entry->sig)
  {
  case MsgSig::Void:
    (this->*entry->handler)();
    break;
  case MsgSig::WParamLParam:
    *result = (this->*call(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(nullptr)))(wParam, lParam);
    break;
  case MsgSig::Create:
    *result = (this->*call(static_cast<int (CCmdTarget::*)(CREATESTRUCTA *)>(nullptr)))(
      reinterpret_cast<CREATESTRUCTA *>(lParam));
    break;
  case MsgSig::Size:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, int, int)>(nullptr)))(UINT(wParam), short(LOWORD(lParam)),
                                                                                 short(HIWORD(lParam)));
    break;
  case MsgSig::Move:
    (this->*call(static_cast<void (CCmdTarget::*)(int, int)>(nullptr)))(short(LOWORD(lParam)), short(HIWORD(lParam)));
    break;
  case MsgSig::Activate:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, CWnd *, BOOL)>(nullptr)))(
      LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
    break;
  case MsgSig::Focus:
    (this->*call(static_cast<void (CCmdTarget::*)(CWnd *)>(nullptr)))(FromHandle(reinterpret_cast<HWND>(wParam)));
    break;
  case MsgSig::SetCursor:
    *result = (this->*call(static_cast<BOOL (CCmdTarget::*)(CWnd *, UINT, UINT)>(nullptr)))(
      FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    break;
  case MsgSig::Key:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, UINT, UINT)>(nullptr)))(UINT(wParam), LOWORD(lParam),
                                                                                   HIWORD(lParam));
    break;
  case MsgSig::Mouse:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, POINT)>(nullptr)))(UINT(wParam), PointOf(lParam));
    break;
  case MsgSig::Wheel:
    *result = (this->*call(static_cast<BOOL (CCmdTarget::*)(UINT, short, POINT)>(nullptr)))(
      LOWORD(wParam), short(HIWORD(wParam)), PointOf(lParam));
    break;
  case MsgSig::Timer:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT_PTR)>(nullptr)))(UINT_PTR(wParam));
    break;
  case MsgSig::HotKey:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, UINT, UINT)>(nullptr)))(UINT(wParam), LOWORD(lParam),
                                                                                   HIWORD(lParam));
    break;
  case MsgSig::InitMenuPopup:
    (this->*call(static_cast<void (CCmdTarget::*)(HMENU, UINT, BOOL)>(nullptr)))(
      reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
    break;
  case MsgSig::QueryEndSession:
    *result = (this->*call(static_cast<BOOL (CCmdTarget::*)()>(nullptr)))();
    break;
  case MsgSig::EndSession:
    (this->*call(static_cast<void (CCmdTarget::*)(BOOL)>(nullptr)))(BOOL(wParam));
    break;
  case MsgSig::DropFiles:
    (this->*call(static_cast<void (CCmdTarget::*)(HDROP)>(nullptr)))(reinterpret_cast<HDROP>(wParam));
    break;
  case MsgSig::ContextMenu:
    (this->*call(static_cast<void (CCmdTarget::*)(CWnd *, POINT)>(nullptr)))(
      FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam));
    break;
  case MsgSig::Scroll:
    (this->*call(static_cast<void (CCmdTarget::*)(UINT, UINT, CWnd *)>(nullptr)))(
      LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
    break;
  case MsgSig::DrawItem:
    (this->*call(static_cast<void (CCmdTarget::*)(int, DRAWITEMSTRUCT *)>(nullptr)))(
      int(wParam), reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
    *result = TRUE;
    break;
  case MsgSig::MeasureItem:
    (this->*call(static_cast<void (CCmdTarget::*)(int, MEASUREITEMSTRUCT *)>(nullptr)))(
      int(wParam), reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    *result = TRUE;
    break;
  default:
    return FALSE;
  }
  return TRUE;
}

LRESULT CWnd::CallWindowProcGuarded(CWnd *owner, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    bool *handled)
{
  MSG current = {window, message, wParam, lParam, 0, {0, 0}};
  const MSG *outer = owner->_currentMsg;
  owner->_currentMsg = &current;
  LRESULT result = 0;
  // An exception must not unwind through the system's code that called the procedure.
  try
  {
    if (handled)
      *handled = owner->OnWndMsg(message, wParam, lParam, &result) != FALSE;
    else
      result = owner->WindowProc(message, wParam, lParam);
  }
  catch (const std::exception &error)
  {
    DiagError("Exception in the handler of message 0x%04X: %s", message, error.what());
    result = 0;
    if (handled)
      *handled = false;
    else
      result = owner->DefWindowProc(message, wParam, lParam);
  }
  catch (...)
  {
    DiagError("Exception in the handler of message 0x%04X", message);
    if (handled)
      *handled = false;
    else
      result = owner->DefWindowProc(message, wParam, lParam);
  }
  // A handler may have destroyed the window and, through WM_NCDESTROY, deleted its
  // object (a frame closing itself): then there is nothing left to restore.
  if (FromHandlePermanent(window) == owner)
    owner->_currentMsg = outer;
  if (message == WM_NCDESTROY)
  {
    // The window is gone: its map entry goes with it, then the object may delete itself.
    owner->LeaveMap();
    owner->_superProc = nullptr;
    owner->PostNcDestroy();
  }
  return result;
}

CWnd *CWnd::OwnerOf(HWND window)
{
  CWnd *owner = FromHandlePermanent(window);
  if (!owner && tCreating)
  {
    // The first message of a window being created enters its object in the map.
    owner = tCreating;
    tCreating = nullptr;
    owner->EnterMap(window);
  }
  return owner;
}

LRESULT CALLBACK CWnd::StandardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  CWnd *owner = OwnerOf(window);
  if (!owner)
    return ::DefWindowProcA(window, message, wParam, lParam);
  return CallWindowProcGuarded(owner, window, message, wParam, lParam, nullptr);
}

INT_PTR CALLBACK CWnd::StandardDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  CWnd *owner = OwnerOf(window);
  if (!owner)
    return FALSE;
  bool handled = false;
  LRESULT result = CallWindowProcGuarded(owner, window, message, wParam, lParam, &handled);
  if (message == WM_INITDIALOG)
    return handled ? result : TRUE;
  if (!handled)
    return FALSE;
  // Messages whose answer is the procedure's own return value.
  switch (message)
  {
  case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
  case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
    return result;
  default:
    ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
  }
}
