// Runs an application's start, messages, idle steps and shutdown on a test's demand.
#include "platform/classlib/testDriver.hpp"

#include "platform/classlib/window.hpp"

TestDriver::~TestDriver()
{
  if (_running)
    Stop();
}

bool TestDriver::Start()
{
  _app.MakeCurrent();
  if (!_app._instance)
    _app._instance = ::GetModuleHandleA(nullptr);
  if (!_app.InitInstance())
  {
    _app.ExitInstance();
    return false;
  }
  _running = true;
  return true;
}

bool TestDriver::Pump()
{
  MSG msg;
  for (;;)
  {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
    {
      if (msg.message == WM_QUIT)
      {
        // Taken out, as the loop would; the code stays readable through ExitInstance.
        _app.PumpMessage();
        return false;
      }
      _app.PumpMessage();
    }
    LONG count = 0;
    while (_app.OnIdle(count++))
    {
    }
    // Idle handlers may have posted more.
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
      return true;
  }
}

bool TestDriver::PumpUntil(const std::function<bool()> &done, DWORD timeoutMs)
{
  DWORD start = ::GetTickCount();
  while (!done())
  {
    if (!Pump())
      return done();
    if (::GetTickCount() - start > timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void TestDriver::Command(UINT id)
{
  if (_app._mainWnd)
    _app._mainWnd->PostMessage(WM_COMMAND, id, 0);
  Pump();
}

void TestDriver::Key(HWND window, UINT key, bool ctrl)
{
  // The accelerator translation reads the Ctrl state from the keyboard state of the
  // thread, which a posted message does not carry: set it for the message's time.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE saved = keys[VK_CONTROL];
  if (ctrl)
  {
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
  }
  ::PostMessageA(window, WM_KEYDOWN, key, 1);
  ::PostMessageA(window, WM_KEYUP, key, LPARAM(0xC0000001u));
  Pump();
  if (ctrl)
  {
    keys[VK_CONTROL] = saved;
    ::SetKeyboardState(keys);
  }
}

int TestDriver::Stop()
{
  if (!_running)
    return 0;
  _running = false;
  if (_app._mainWnd && _app._mainWnd->_hWnd)
    _app._mainWnd->DestroyWindow();
  Pump();
  return _app.ExitInstance();
}
