// The sample application as a program of its own, for looking at it.
#include "classlib/tests/sampleApp.hpp"

namespace
{
SampleApp GTheApp;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow)
{
  return RunApplication(instance, cmdLine, cmdShow);
}
