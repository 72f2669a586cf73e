#pragma once
// What the editor's Wine tests share: the test program's settings, reading a whole file,
// and acting on a dialog once it is up (from a timer of the test's thread, which the
// dialog's own loop dispatches).

#include "classlib/windowsHeader.hpp"

#include <functional>
#include <string>
#include <vector>

class TestDriver;

namespace EditorTests
{
// The settings key of the test program (the editor's key is named after its program).
inline const char *const AppKey = "Software\\Velmora\\shell_app_tests";
// Fresh settings of a user who has started the editor before: the first tick asks
// nothing.
void ResetSettings();
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string &path);
// Runs the step every 50 ms until it answers true (the step finds its dialog and drives
// it); a new call replaces a step not yet done.
void WhenUp(std::function<bool()> step);
// Forgets a step not yet done (a test's end).
void ForgetStep();
// Runs the command line as a second program while the driver pumps the editor's messages
// (it may be waiting for the editor's answer): its exit code; one that has not ended after
// 20 s is killed (98); 99 when it does not start.
DWORD RunWhilePumping(TestDriver &driver, std::string command);
// Runs start (which opens the dialog of that caption and runs its loop) while the stages
// drive the dialog, one stage a tick of the step timer; a stage that answers false runs
// again at the next tick. A dialog not through its stages within the limit is cancelled
// (IDCANCEL posted), so a stuck stage fails the test instead of hanging it. True when
// every stage ran.
bool DriveDialog(const std::function<void()> &start, const char *caption,
                 std::vector<std::function<bool(HWND)>> stages, DWORD limitMs = 20000);
// The path with backslashes for slashes.
std::string WindowsPath(std::string path);
// The window's text (up to 511 characters).
std::string WindowText(HWND window);
// The popup of the window's menu bar whose text is given (with its '&'); null when there
// is none.
HMENU MainPopup(HWND frame, const char *name);
// A double click on the item of a list view, as the mouse gives it to the list (the item
// focused and selected first).
void DoubleClickItem(HWND list, int item);
// The text of a column of the list view's item.
std::string ItemText(HWND list, int column, int item);
// A picture of the window once it has painted, saved as the file: paint messages only,
// since a timer message would run a step again. False when it could not be saved.
bool ShootWindow(HWND window, const std::string &path);
// A click on the dialog's button, as the button gives it (BM_CLICK).
void ClickButton(HWND dialog, int id);
// Marks the key (a virtual key code) down or up in the thread's keyboard state, as the
// handlers that ask for a key's state see it.
void SetKey(int key, bool down);
// The process heap walked and its blocks reused many times over: a damaged free list faults
// or fails the check here rather than at some later exit.
bool HeapIsWhole();
} // namespace EditorTests
