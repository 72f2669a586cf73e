// The Game Explorer link on Windows: the helper library loaded by path, its removal
// functions looked up by name.
#include "installer/setupGameExplorer.hpp"

#include <windows.h>

namespace
{
class WinSetupGameExplorer final : public ISetupGameExplorer
{
public:
  bool RemoveGame(const WString &libraryPath, const SetupGuid &game) override
  {
    HMODULE library = LoadLibraryW(reinterpret_cast<const wchar_t *>(libraryPath.c_str()));
    if (!library) return false;
    GUID guid;
    guid.Data1 = game.data1;
    guid.Data2 = game.data2;
    guid.Data3 = game.data3;
    for (int i = 0; i < 8; ++i) guid.Data4[i] = game.data4[i];
    using Removal = HRESULT(WINAPI *)(GUID *);
    for (const char *name : {"RemoveFromGameExplorer", "RemoveTasks"})
      if (auto call = reinterpret_cast<Removal>(reinterpret_cast<void *>(GetProcAddress(library, name)))) call(&guid);
    FreeLibrary(library);
    return true;
  }
};
} // namespace

ISetupGameExplorer *DefaultSetupGameExplorer()
{
  static WinSetupGameExplorer explorer;
  return &explorer;
}
constinit ISetupGameExplorer *GSetupGameExplorer = nullptr;
