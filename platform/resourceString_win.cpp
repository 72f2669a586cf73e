/*
 * Reads a string resource through LoadStringA and turns a failed load into an empty text and the
 * count 0.
 */
#include "platform/resourceString.hpp"

#include <windows.h>

int32_t Platform::LoadResourceString(void *module, uint32_t id, char *buffer, int32_t size)
{
  if (size <= 0) return 0;
  HINSTANCE instance = module ? static_cast<HINSTANCE>(module) : GetModuleHandleA(nullptr);
  int length = LoadStringA(instance, id, buffer, size);
  if (length <= 0) buffer[0] = 0;
  return length > 0 ? length : 0;
}
