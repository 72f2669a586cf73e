// The editor's entry: the application object (built among the globals) starts, runs its
// loop and shuts down.
#include "shell/app/morphek2App.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow)
{
  return RunApplication(instance, cmdLine, cmdShow);
}
