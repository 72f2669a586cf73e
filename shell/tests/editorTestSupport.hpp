#pragma once
// What the editor's Wine tests share: the test program's settings, reading a whole file,
// and acting on a dialog once it is up (from a timer of the test's thread, which the
// dialog's own loop dispatches).

#include "classlib/windowsHeader.hpp"

#include <functional>
#include <string>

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
// The path with backslashes for slashes.
std::string WindowsPath(std::string path);
// The window's text (up to 511 characters).
std::string WindowText(HWND window);
// A double click on the item of a list view, as the mouse gives it to the list (the item
// focused and selected first).
void DoubleClickItem(HWND list, int item);
// The text of a column of the list view's item.
std::string ItemText(HWND list, int column, int item);
// Marks the key (a virtual key code) down or up in the thread's keyboard state, as the
// handlers that ask for a key's state see it.
void SetKey(int key, bool down);
// A picture of the window as the screen shows it: painted first (paint messages only, so
// a timer does not run a test's step again), then a moment for the display.
bool ShootWindow(HWND window, const char *path);
} // namespace EditorTests
