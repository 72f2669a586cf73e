// The shell's default action on a file.
#include "shell/app/shellOpen.hpp"

#include "classlib/windowsHeader.hpp"

#include <shellapi.h>

namespace
{
// Opens a file through ShellExecute unless another object has been installed; GetShellOpen chooses
// between them at each call, and SetShellOpen takes no ownership.
class ShellDefaultOpen final : public IShellOpen
{
public:
  bool Open(const char *path) override
  {
    // ShellExecute reports success as a value above 32; a null verb asks for the default one.
    return reinterpret_cast<INT_PTR>(::ShellExecuteA(nullptr, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  }
};

ShellDefaultOpen GShellDefaultOpen;
IShellOpen *GShellOpen = nullptr;
} // namespace

IShellOpen *GetShellOpen() { return GShellOpen ? GShellOpen : &GShellDefaultOpen; }

IShellOpen *SetShellOpen(IShellOpen *opener)
{
  IShellOpen *previous = GetShellOpen();
  GShellOpen = opener;
  return previous;
}
