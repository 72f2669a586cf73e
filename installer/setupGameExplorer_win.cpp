// The Game Explorer link on Windows: the helper library loaded by path, its functions
// looked up by name.
#include "installer/setupGameExplorer.hpp"

#include <windows.h>

namespace
{
// Calls the helper library's exported functions through pointers looked up by name, converting
// between SetupGuid and the Windows GUID on the way. LoadHelper hands the loaded library and both
// pointers to a helper object, which must stay alive as long as registration calls are made,
// because destroying it unloads the library. RemoveGame needs no such object: it loads and unloads
// the library within one call.
GUID ToGuid(const SetupGuid &game)
{
  GUID guid;
  guid.Data1 = game.data1;
  guid.Data2 = game.data2;
  guid.Data3 = game.data3;
  for (int i = 0; i < 8; ++i) guid.Data4[i] = game.data4[i];
  return guid;
}

class WinGameExplorerHelper final : public ISetupGameExplorerHelper
{
public:
  using Add = HRESULT(WINAPI *)(CHAR *, CHAR *, int, GUID *);
  using Task = HRESULT(WINAPI *)(int, GUID *, BOOL, int, CHAR *, CHAR *, CHAR *);

  WinGameExplorerHelper(HMODULE library, Add add, Task task) : _library(library), _add(add), _task(task) {}
  ~WinGameExplorerHelper() override { FreeLibrary(_library); }

  int32_t AddToGameExplorer(const std::string &definition, const std::string &installFolder, int32_t scope,
                            SetupGuid &game) override
  {
    // The library's parameters are pointers to non-const characters, so it gets copies and the
    // caller's strings stay untouched.
    std::string file = definition, folder = installFolder;
    GUID guid = ToGuid(game);
    HRESULT result = _add(file.data(), folder.data(), scope, &guid);
    // The GUID goes in with the caller's value and is copied back whatever the HRESULT says, so
    // check the result before using it.
    game.data1 = guid.Data1;
    game.data2 = guid.Data2;
    game.data3 = guid.Data3;
    for (int i = 0; i < 8; ++i) game.data4[i] = guid.Data4[i];
    return result;
  }

  int32_t CreateTask(int32_t scope, const SetupGuid &game, int32_t kind, int32_t index, const std::string &name,
                     const std::string &path, const std::string &arguments) override
  {
    std::string n = name, p = path, a = arguments;
    GUID guid = ToGuid(game);
    return _task(scope, &guid, kind, index, n.data(), p.data(), a.data());
  }

private:
  HMODULE _library;
  Add _add;
  Task _task;
};

class WinSetupGameExplorer final : public ISetupGameExplorer
{
public:
  std::unique_ptr<ISetupGameExplorerHelper> LoadHelper(const WString &libraryPath) override
  {
    HMODULE library = LoadLibraryW(reinterpret_cast<const wchar_t *>(libraryPath.c_str()));
    if (!library) return nullptr;
    auto add = reinterpret_cast<WinGameExplorerHelper::Add>(
      reinterpret_cast<void *>(GetProcAddress(library, "AddToGameExplorerA")));
    auto task =
      reinterpret_cast<WinGameExplorerHelper::Task>(reinterpret_cast<void *>(GetProcAddress(library, "CreateTaskA")));
    // No helper object exists yet to release the library, so it is freed here.
    if (!add || !task)
    {
      FreeLibrary(library);
      return nullptr;
    }
    return std::make_unique<WinGameExplorerHelper>(library, add, task);
  }

  bool RemoveGame(const WString &libraryPath, const SetupGuid &game) override
  {
    HMODULE library = LoadLibraryW(reinterpret_cast<const wchar_t *>(libraryPath.c_str()));
    if (!library) return false;
    // Both calls below get the address of this one copy, so the caller's GUID cannot change.
    GUID guid = ToGuid(game);
    using Removal = HRESULT(WINAPI *)(GUID *);
    // The game is removed before its tasks, and a name that is not exported is skipped. The
    // HRESULTs are dropped: true from this method says only that the library loaded.
    for (const char *name : {"RemoveFromGameExplorer", "RemoveTasks"})
      if (auto call = reinterpret_cast<Removal>(reinterpret_cast<void *>(GetProcAddress(library, name)))) call(&guid);
    // Windows counts loads per process, so this undoes only the load above and a helper object
    // still alive keeps its library.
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
