#include "platform/thread.hpp"

#include <windows.h>

uint32_t Platform::CurrentThreadId()
{
  return GetCurrentThreadId();
}
