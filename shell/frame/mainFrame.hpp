#pragma once
// The editor's main frame, as far as start-up and shutdown need it: the window with the
// editor's menu, accelerators and icon, one view of the model, the Options command, and
// closing through the document's question, and the one-second tick that tells the
// busy watchdog the editor is alive. The bars, the splitter of four views, the
// timers, the custom messages and the notifier window are not built yet.

#include "platform/classlib/frameWnd.hpp"
#include "platform/classlib/runtimeClass.hpp"

class CMainFrame : public CFrameWnd
{
  VX_DECLARE_DYNCREATE();
  VX_DECLARE_MESSAGES();

public:
  static constexpr UINT_PTR TickTimer = 10;

  // Starts the one-second tick once the window is shown.
  void StartTick();
  // The one-second tick: the heartbeat the busy watchdog listens for.
  void OnTimer(UINT_PTR id);
  // Runs the options dialog modally.
  void OnOptions();
};
