// The entry of setup: the application object (built among the globals) runs the whole
// installation in its start-up and ends with its result.
#include "installer/app/setupApp.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow)
{
  return RunApplication(instance, cmdLine, cmdShow);
}
