#pragma once
// Runs an application inside a test program: InitInstance, then messages and idle steps
// on the test's demand, then shutdown. The test thread is the application's main thread;
// messages go through the same loop (pre-translation, accelerators, dispatch, idle) as in
// the program.

#include "classlib/windowsHeader.hpp"
#include "classlib/application.hpp"

#include <functional>

class TestDriver
{
public:
  explicit TestDriver(CWinApp &app) : _app(app) {}
  ~TestDriver();

  // InitInstance; false when it failed (ExitInstance has then run).
  bool Start();
  // Handles every message waiting in the queue, then idle steps until OnIdle is done.
  // False when WM_QUIT was met.
  bool Pump();
  // Pumps until done() holds or the time is up (real time); true when it held.
  bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs = 5000);
  // Posts a menu command to the main window and pumps.
  void Command(UINT id);
  // Posts a key press (with Ctrl when ctrl is set) to the window and pumps, so that the
  // accelerators of the loop see it.
  void Key(HWND window, UINT key, bool ctrl = false);
  // Destroys the main window (if any), pumps, runs ExitInstance; returns its code.
  int Stop();
  bool IsRunning() const { return _running; }

private:
  CWinApp &_app;
  bool _running = false;
};

// Writes what the screen shows in the rectangle as a 24-bit BMP file: how a test leaves a
// picture of its windows for a person to look at. False when it could not be written.
bool SaveScreenShot(const RECT &rect, const char *path);
