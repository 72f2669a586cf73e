#pragma once
// Threads of the class library. CWinThread is the message loop of a thread (the
// application object is the loop of the main thread) and the handle of a worker thread
// started with BeginThread.
//
// The loop: each message is offered to PreTranslateMessage (the thread object, then the
// windows from the target up to its top-level parent, then dialog navigation of the
// dialog windows on the way), then translated and dispatched. When the queue is empty
// OnIdle runs with a rising count until it returns false.

#include "classlib/windowsHeader.hpp"
#include "classlib/cmdTarget.hpp"

class CWnd;

class CWinThread : public CCmdTarget
{
public:
  CWnd *_mainWnd = nullptr;    // the thread's main window, if any
  HANDLE _thread = nullptr;    // the thread's handle, once started
  DWORD _threadId = 0;
  bool _autoDelete = true;     // delete the object when the thread ends

  CWinThread() = default;
  ~CWinThread() override;

  // The object whose loop runs on the calling thread (the application on the main
  // thread), or null.
  static CWinThread *GetCurrent();
  // Makes this object the calling thread's loop.
  void MakeCurrent();

  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance();
  // Runs the loop until WM_QUIT; returns ExitInstance's code.
  virtual int Run();
  // Takes and handles one message; false when it was WM_QUIT.
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG *msg);
  // Messages after which idle processing runs again (not timer ticks or mouse moves
  // that did not move).
  virtual BOOL IsIdleMessage(const MSG *msg);

  DWORD ResumeThread() const { return ::ResumeThread(_thread); }
  DWORD SuspendThread() const { return ::SuspendThread(_thread); }
  // The thread's exit code; STILL_ACTIVE while it runs.
  DWORD GetExitCode() const;

  // Offers the message to the windows from its target up to the top-level window.
  static BOOL WalkPreTranslate(HWND stop, MSG *msg);

protected:
  MSG _msgCur = {};
  POINT _lastMouse = {-1, -1};
  UINT _lastMouseMessage = 0;
  friend CWinThread *BeginThread(unsigned (*)(void *), void *, int, unsigned, DWORD);
};

// Starts a worker thread running function(param). The thread is created suspended when
// flags hold CREATE_SUSPENDED. The returned object holds its handle; it deletes itself
// when the thread ends unless _autoDelete is cleared first (create suspended for that),
// in which case the handle stays valid and the exit code readable. Null on failure.
CWinThread *BeginThread(unsigned (*function)(void *), void *param, int priority = THREAD_PRIORITY_NORMAL,
                        unsigned stackSize = 0, DWORD flags = 0);
