// The message loop of a thread and the start of worker threads.
#include "classlib/thread.hpp"

#include "classlib/window.hpp"

#include <process.h>

namespace
{
thread_local CWinThread *tCurrentThread = nullptr;

struct StartInfo
{
  CWinThread *thread;
  unsigned (*function)(void *);
  void *param;
};

unsigned __stdcall ThreadEntry(void *argument)
{
  StartInfo start = *static_cast<StartInfo *>(argument);
  delete static_cast<StartInfo *>(argument);
  tCurrentThread = start.thread;
  unsigned code = start.function(start.param);
  // The thread's maps go with it (a thread-local object with a destructor could not).
  CWnd::ReleaseThreadMaps();
  tCurrentThread = nullptr;
  if (start.thread->_autoDelete)
    delete start.thread;
  return code;
}
} // namespace

CWinThread::~CWinThread()
{
  if (_thread)
    ::CloseHandle(_thread);
  if (tCurrentThread == this)
    tCurrentThread = nullptr;
}

CWinThread *CWinThread::GetCurrent() { return tCurrentThread; }

void CWinThread::MakeCurrent() { tCurrentThread = this; }

DWORD CWinThread::GetExitCode() const
{
  DWORD code = 0;
  return ::GetExitCodeThread(_thread, &code) ? code : DWORD(-1);
}

int CWinThread::ExitInstance()
{
  // The code WM_QUIT carried.
  return _msgCur.message == WM_QUIT ? int(_msgCur.wParam) : 0;
}

BOOL CWinThread::IsIdleMessage(const MSG *msg)
{
  // A mouse move that does not move, and the caret's blink timer, would otherwise keep
  // idle processing running all the time.
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE)
  {
    if (msg->message == _lastMouseMessage && msg->pt.x == _lastMouse.x && msg->pt.y == _lastMouse.y)
      return FALSE;
    _lastMouse = msg->pt;
    _lastMouseMessage = msg->message;
    return TRUE;
  }
  return msg->message != WM_PAINT && msg->message != 0x0118 /* the caret's blink */;
}

BOOL CWinThread::OnIdle(LONG count)
{
  if (count == 0)
    return TRUE;
  CWnd::DeleteTempMap();
  return FALSE;
}

BOOL CWinThread::WalkPreTranslate(HWND stop, MSG *msg)
{
  for (HWND window = msg->hwnd; window; window = ::GetParent(window))
  {
    if (CWnd *owner = CWnd::FromHandlePermanent(window))
    {
      if (owner->PreTranslateMessage(msg))
        return TRUE;
    }
    if (window == stop || !(::GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD))
      break;
  }
  // Keyboard navigation of the modeless dialogs and dialog bars the message is bound for.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
  {
    for (HWND window = msg->hwnd; window; window = ::GetParent(window))
    {
      CWnd *owner = CWnd::FromHandlePermanent(window);
      if (owner && owner->IsDialogWindow() && ::IsDialogMessageA(window, msg))
        return TRUE;
      if (window == stop || !(::GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD))
        break;
    }
  }
  return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG *msg)
{
  return msg->hwnd ? WalkPreTranslate(nullptr, msg) : FALSE;
}

BOOL CWinThread::PumpMessage()
{
  if (!::GetMessageA(&_msgCur, nullptr, 0, 0))
    return FALSE;
  if (!PreTranslateMessage(&_msgCur))
  {
    ::TranslateMessage(&_msgCur);
    ::DispatchMessageA(&_msgCur);
  }
  return TRUE;
}

int CWinThread::Run()
{
  tCurrentThread = this;
  bool idle = true;
  LONG idleCount = 0;
  MSG peek;
  for (;;)
  {
    while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE))
    {
      if (!OnIdle(idleCount++))
        idle = false;
    }
    do
    {
      if (!PumpMessage())
        return ExitInstance();
      if (IsIdleMessage(&_msgCur))
      {
        idle = true;
        idleCount = 0;
      }
    } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

CWinThread *BeginThread(unsigned (*function)(void *), void *param, int priority, unsigned stackSize, DWORD flags)
{
  auto *thread = new CWinThread;
  auto *start = new StartInfo{thread, function, param};
  // Always created suspended, so the object is complete before the thread can run.
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, stackSize, &ThreadEntry, start, CREATE_SUSPENDED, &id);
  if (!handle)
  {
    delete start;
    delete thread;
    return nullptr;
  }
  thread->_thread = reinterpret_cast<HANDLE>(handle);
  thread->_threadId = id;
  ::SetThreadPriority(thread->_thread, priority);
  if (!(flags & CREATE_SUSPENDED))
    ::ResumeThread(thread->_thread);
  return thread;
}
