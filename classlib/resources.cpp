// Loading resources from the resource module, message boxes by string id and the wait
// cursor.
#include "classlib/resources.hpp"

#include "classlib/application.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"

namespace
{
// Loads resources by number, shows message boxes and switches the wait cursor. The menu,
// accelerator, bitmap, icon, cursor and dialog lookups ask GetResourceHandle for the module, so a
// change of this variable affects later loads; null selects the program's own executable. The
// ShowMessageBox forms meet in ShowBox, which asks the scripted answers before it touches the
// application or the screen.
HINSTANCE GResourceModule = nullptr;
}

HINSTANCE GetResourceHandle() { return GResourceModule ? GResourceModule : ::GetModuleHandleA(nullptr); }

void SetResourceHandle(HINSTANCE module) { GResourceModule = module; }

HMENU LoadMenuResource(UINT id) { return ::LoadMenuA(GetResourceHandle(), MAKEINTRESOURCEA(id)); }
HACCEL LoadAccelResource(UINT id) { return ::LoadAcceleratorsA(GetResourceHandle(), MAKEINTRESOURCEA(id)); }
HBITMAP LoadBitmapResource(UINT id) { return ::LoadBitmapA(GetResourceHandle(), MAKEINTRESOURCEA(id)); }
HICON LoadIconResource(UINT id) { return ::LoadIconA(GetResourceHandle(), MAKEINTRESOURCEA(id)); }
HCURSOR LoadCursorResource(UINT id) { return ::LoadCursorA(GetResourceHandle(), MAKEINTRESOURCEA(id)); }

bool HasDialogResource(UINT id)
{
  return ::FindResourceA(GetResourceHandle(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */) != nullptr;
}

namespace
{
int ShowBox(UINT stringId, const char *text, UINT type, const char *caption, HWND owner)
{
  if (GScriptedAnswers)
  {
    int answer = 0;
    // A box the test did not script answers 0, which no button gives.
    return GScriptedAnswers->TakeMessageBox(stringId, text, answer) ? answer : 0;
  }
  CWinApp *app = GetApp();
  if (!owner && app && app->_mainWnd)
    owner = app->_mainWnd->_hWnd;
  // Without an application the caption stays null, and the system then supplies its own default
  // title.
  if (!caption && app)
    caption = app->_appName;
  return ::MessageBoxA(owner, text, caption, type);
}
} // namespace

int ShowMessageBox(const char *text, UINT type, const char *caption, HWND owner)
{
  return ShowBox(0, text ? text : "", type, caption, owner);
}

int ShowMessageBox(UINT stringId, UINT type, HWND owner)
{
  CString text;
  text.LoadString(stringId);
  return ShowBox(stringId, text, type, nullptr, owner);
}

int ShowMessageBox(UINT stringId, const char *text, UINT type, HWND owner)
{
  return ShowBox(stringId, text ? text : "", type, nullptr, owner);
}

// SetCursor returns the cursor it replaces. Nested objects therefore unwind correctly: the inner
// one puts the wait cursor back, the outer one the original.
WaitCursor::WaitCursor() : _previous(::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514) /* IDC_WAIT */))) {}

WaitCursor::~WaitCursor() { ::SetCursor(_previous); }

void WaitCursor::Restore() { ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); }
