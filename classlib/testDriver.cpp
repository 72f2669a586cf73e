// Runs an application's start, messages, idle steps and shutdown on a test's demand.
#include "classlib/testDriver.hpp"

#include "classlib/window.hpp"

#include <fstream>
#include <vector>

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
    // The pump that crosses the bound may be the one that met the condition.
    if (::GetTickCount() - start > timeoutMs)
      return done();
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

bool SaveScreenShot(const RECT &rect, const char *path)
{
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFOHEADER info = {sizeof info, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(size_t(stride) * size_t(height));
  bool ok = ::GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO *>(&info),
                        DIB_RGB_COLORS) == height;
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER header = {0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size()), 0, 0,
                             DWORD(sizeof(BITMAPFILEHEADER) + sizeof info)};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(&header), sizeof header);
  out.write(reinterpret_cast<const char *>(&info), sizeof info);
  out.write(pixels.data(), std::streamsize(pixels.size()));
  return ok && out.good();
}
