/*
 * Writes debug text and program output straight to the process's descriptors, without stdio
 * buffers, repeating after partial writes.
 */
#include "platform/debugOutput.hpp"

#include <cstring>
#include <unistd.h>

void Platform::DebugOutput(const char *text)
{
  // One write call keeps the lines of concurrent reporters whole.
  size_t left = std::strlen(text);
  while (left > 0)
  {
    ssize_t written = write(STDERR_FILENO, text, left);
    // A failure is dropped silently, as there is nowhere left to report it.
    if (written <= 0) return;
    text += written;
    left -= size_t(written);
  }
}

bool Platform::WriteStandardOutput(const char *data, size_t size)
{
  // An empty output succeeds without a write.
  while (size > 0)
  {
    ssize_t written = write(STDOUT_FILENO, data, size);
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}
