// The default file access of the script commands: the disk through the platform layer.
#include "script/Services/scriptFileAccess.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/Debugging/diag.hpp"
#include "platform/fileIo.hpp"
#include "script/Evaluator/coreHandlers.hpp"

#include <cinttypes>

namespace
{
constinit ServiceDefault<ScriptFileFunctions> GDefaultScriptFileFunctions;
} // namespace

constinit ScriptFileFunctions *GScriptFileFunctions = &GDefaultScriptFileFunctions.object;

bool ScriptFileFunctions::ReadTextFile(const char *name, RString &text)
{
  text = RString();
  Platform::FileHandle file = Platform::OpenFileReadShared(name);
  if (file == Platform::InvalidFile) return false;
  uint64_t size = Platform::GetFileSizeOf(file);
  bool read = false;
  if (size == UINT64_MAX)
  {
    // The size cannot be had: nothing can be read in one read.
  }
  else if (size > uint64_t(MaxStringLength))
  {
    DiagLog("readTextFile: %s holds %" PRIu64 " bytes, more than a script text may hold", name, size);
  }
  else if (size == 0)
  {
    read = true;
  }
  else
  {
    char *buffer = text.CreateBuffer(int32_t(size));
    read = Platform::ReadFileAt(file, 0, buffer, uint32_t(size)) == int64_t(size);
    if (!read) text = RString();
  }
  Platform::CloseFile(file);
  return read;
}
