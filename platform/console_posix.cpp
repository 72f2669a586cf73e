/*
 * Reports descriptors 0, 1 and 2 as the standard handles while they are open, and answers every
 * request about a console window with false.
 */
#include "platform/console.hpp"

#include <fcntl.h>

namespace
{
Platform::FileHandle Valid(int fd)
{
  // F_GETFD only reads the descriptor's flags, and gives -1 when it is not open.
  return ::fcntl(fd, F_GETFD) >= 0 ? fd : Platform::InvalidFile;
}
} // namespace

Platform::FileHandle Platform::StandardInputHandle()
{
  return Valid(0);
}

Platform::FileHandle Platform::StandardOutputHandle()
{
  return Valid(1);
}

Platform::FileHandle Platform::StandardErrorHandle()
{
  return Valid(2);
}

bool Platform::HasStandardHandle()
{
  return StandardInputHandle() != InvalidFile || StandardOutputHandle() != InvalidFile ||
         StandardErrorHandle() != InvalidFile;
}

bool Platform::AllocateConsole()
{
  return false;
}

void Platform::FreeAllocatedConsole() {}

bool Platform::ConsoleWindowCanClose()
{
  return false;
}
