#pragma once
// A script menu item that runs as a program of its own: its worker asks for the input
// file (flag 0x40), makes the output log (flag 0x20), starts the program in a console of
// its own with the script's folder as working folder, lets the user-interface thread go
// on as soon as it has started, waits for its end and then offers the log: open it in
// the script editor (Yes), save it elsewhere (No) or drop it (Cancel).

#include "shell/script/scriptMenuItem.hpp"

#include "classlib/windowsHeader.hpp"

#include <string>

struct ExternalScriptRun
{
  ScriptMenuItem _item;
  std::string _documentPath;
  // Option 1034: the program that shows the log; empty: the system's text editor.
  std::string _logViewer;
  // Set once the program has started, or when the run ended before.
  HANDLE _started = nullptr;
};

// Starts the worker, which owns the run from then on; false (the run deleted) when no
// thread could be made.
bool StartExternalScript(ExternalScriptRun *run);
