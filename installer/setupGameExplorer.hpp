// The installer's link to the Game Explorer installation helper library, which lies
// outside the system. Rollback removes a game through it; registration joins it with the
// post-copy tasks.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>

// A GUID in its binary form.
struct SetupGuid
{
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  bool operator==(const SetupGuid &) const = default;
};

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (each group up to its width
// of hexadecimal digits, either case); false when the text is not of that form.
bool ParseSetupGuid(WStringView text, SetupGuid &guid);

class ISetupGameExplorer
{
public:
  virtual ~ISetupGameExplorer() = default;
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
