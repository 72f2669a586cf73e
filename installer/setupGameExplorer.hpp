// The installer's link to the Game Explorer installation helper library, which lies
// outside the system: the post-copy task registers the game and its tasks through it, and
// a rollback removes the game again. The library's functions are WINAPI (stdcall on 32-bit
// Windows, the one convention on 64-bit) and take single-byte texts in the system code page.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <memory>
#include <string>

// A GUID in its binary form.
struct SetupGuid
{
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  bool operator==(const SetupGuid &) const = default;
};

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (each number blanks and then
// up to its width of hexadecimal digits, either case); false when the text is not of that
// form.
bool ParseSetupGuid(WStringView text, SetupGuid &guid);
// The form the registration logs: "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}", numbers
// padded with blanks.
WString FormatSetupGuid(const SetupGuid &guid);

// The registration functions of a loaded helper library; destroying it unloads the library.
class ISetupGameExplorerHelper
{
public:
  virtual ~ISetupGameExplorerHelper() = default;
  // "AddToGameExplorerA": the game definition file and the install folder, the scope (2 the
  // current user, 3 all users); fills the game's instance GUID. The HRESULT.
  virtual int32_t AddToGameExplorer(const std::string &definition, const std::string &installFolder, int32_t scope,
                                    SetupGuid &game) = 0;
  // "CreateTaskA": the scope, the game, the kind (0 play, 1 support), the task's index, its
  // name, the program and its arguments. The HRESULT.
  virtual int32_t CreateTask(int32_t scope, const SetupGuid &game, int32_t kind, int32_t index, const std::string &name,
                             const std::string &path, const std::string &arguments) = 0;
};

class ISetupGameExplorer
{
public:
  virtual ~ISetupGameExplorer() = default;
  // Loads the library and looks up "AddToGameExplorerA" and "CreateTaskA"; null when the
  // library does not load or either function is missing.
  virtual std::unique_ptr<ISetupGameExplorerHelper> LoadHelper(const WString &libraryPath) = 0;
  // Loads the library, calls its "RemoveFromGameExplorer" and then its "RemoveTasks"
  // with the GUID, each when it is exported, and unloads it. False when the library does
  // not load.
  virtual bool RemoveGame(const WString &libraryPath, const SetupGuid &game) = 0;
};

// The default object of the running system (on Linux it finds no library);
// GSetupGameExplorer replaces it when not null.
ISetupGameExplorer *DefaultSetupGameExplorer();
extern constinit ISetupGameExplorer *GSetupGameExplorer;
inline ISetupGameExplorer &SetupGameExplorer()
{
  return GSetupGameExplorer ? *GSetupGameExplorer : *DefaultSetupGameExplorer();
}
