#pragma once
// How the object tools write model and instance files: never over a read-only file (the
// Windows rename would refuse it, and a posix rename would not), and always through a file
// beside the target renamed into place, so a failed save keeps the old file whole.

#include "platform/fileIo.hpp"
#include "script/Model/fileWrite.hpp"

namespace ObjectToolsFiles
{
inline bool IsReadOnlyFile(const char *path)
{
  uint32_t attributes = Platform::GetFileAttributesOf(path);
  return attributes != 0xFFFFFFFFu && (attributes & 1) != 0;
}

// write(temporary path) makes the file; false when the target is read-only, the write
// fails or the file cannot be renamed into place.
template <class Write>
bool ReplaceFile(const char *path, Write &&write)
{
  return !IsReadOnlyFile(path) && ModelScript::WriteBeside(path, write);
}
} // namespace ObjectToolsFiles
