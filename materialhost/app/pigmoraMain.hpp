#pragma once
// Pigmora's entry and its message-only window: the names and numbers other programs rely
// on, and the process-wide objects (built in pigmoraGlobals.cpp).
#include "materialhost/app/vuzApp.hpp"

#include "links/packages/sharedMemPackage.hpp"

#include <windows.h>

// The message whose package carries a file name, with its terminating zero.
inline constexpr UINT FileMessage = 0xA000;
// How long an editor may take to answer whether its material editor took the file.
inline constexpr uint32_t EditorAnswerTimeoutMs = 500;
// The editor's hidden notifier window, owned by its main frame.
inline constexpr char EditorNotifierTitle[] = "ExternalNotifierWindow@Morphek2@KESTRAVO";
// The class of a running host's message-only window (empty title).
inline constexpr char HostNotifierClass[] = "TintraExternalNotifierTINTRAKESTRAVO";
// The plug-in library, then the second name tried, both in the program's own folder.
inline constexpr char PluginName[] = "tintra.dll";
inline constexpr char PluginFallbackName[] = "..\\TINTRA.DLL";

// The process-wide objects after the string texts: the application object, then the
// receiver of the packages other instances post.
extern CVuzApp theApp;
extern Packages::ConnReceiverSharedMem GReceiver;

// The entry: 0 after handing the file to another process, -1 when the plug-in cannot be
// loaded (or the window class cannot be registered), else the quit message's code.
int PigmoraWinMain(HINSTANCE instance, HINSTANCE previous, const char *commandText, int showMode);
// One top-level window of the enumeration: an editor's notifier gets the file (lParam: the
// search); FALSE ends the enumeration once an editor took it.
BOOL CALLBACK FindEditorNotifier(HWND window, LPARAM search);
ATOM RegisterHostNotifierClass(HINSTANCE instance);
// Always 1; a window that cannot be made is no reason to stop.
int CreateHostNotifierWindow(HINSTANCE instance, int showMode);
LRESULT CALLBACK HostNotifierWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
