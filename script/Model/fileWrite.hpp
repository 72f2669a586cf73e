#pragma once
// How the model commands write files: into a file beside the target, renamed into place,
// so that a failed write never leaves half a file where a good one was.

#include "base/Common/pathname.hpp"
#include "platform/fileIo.hpp"

#include <string>

namespace ModelScript
{
// Writes the file through write(temporary path) into a file beside it that keeps its
// extension (which may choose the form written), then renames that over the target.
template <class Write>
bool WriteBeside(const char *path, Write &&write)
{
  const char *extension = Pathname::GetExtensionFromPath(path);
  std::string temporary = std::string(path, size_t(extension - path)) + ".$wr" + extension;
  if (!write(temporary.c_str()) || !Platform::MoveFileOver(temporary.c_str(), path))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}
} // namespace ModelScript
