/*
 * Passes debug text to the debugger channel and program output to the standard output handle.
 */
#include "platform/debugOutput.hpp"

#include <windows.h>

void Platform::DebugOutput(const char *text)
{
  OutputDebugStringA(text);
}

bool Platform::WriteStandardOutput(const char *data, size_t size)
{
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Null means no handle was assigned, INVALID_HANDLE_VALUE that the query failed.
  if (output == nullptr || output == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  return WriteFile(output, data, DWORD(size), &written, nullptr) && written == size;
}
