#include "platform/debugOutput.hpp"

#include <windows.h>

void Platform::DebugOutput(const char *text)
{
  OutputDebugStringA(text);
}
