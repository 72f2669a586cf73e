// Stand-in of the Game Explorer installation helper "GameuxInstallHelper.dll": the add
// fills a fixed instance GUID and answers the configured HRESULT ("gameux.add"); every
// call is journalled with its arguments. WINAPI functions, named without decoration.
#include "installer/tests/standins/standin.hpp"

namespace
{
// Small numbers, so that the installer's blank-padded form of it is exercised.
const GUID Instance = {0x1234, 0xAB, 0x5, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

std::string Text(const char *text)
{
  return text ? text : "<null>";
}
} // namespace

extern "C" HRESULT WINAPI AddToGameExplorerA(CHAR *definition, CHAR *folder, int scope, GUID *game)
{
  HRESULT result = HRESULT(Standin::Number("gameux.add", 0));
  if (game && SUCCEEDED(result)) *game = Instance;
  Standin::Journal("AddToGameExplorerA " + Text(definition) + " | " + Text(folder) + " | scope=" + std::to_string(scope));
  return result;
}

extern "C" HRESULT WINAPI CreateTaskA(int scope, GUID *game, BOOL support, int index, CHAR *name, CHAR *path,
                                     CHAR *arguments)
{
  Standin::Journal("CreateTaskA " + std::string(game ? Standin::Guid(*game) : "<null>") + " scope=" +
                   std::to_string(scope) + " support=" + std::to_string(support) + " index=" + std::to_string(index) +
                   " | " + Text(name) + " | " + Text(path) + " | " + Text(arguments));
  return S_OK;
}

extern "C" HRESULT WINAPI RemoveFromGameExplorer(GUID *game)
{
  Standin::Journal("RemoveFromGameExplorer " + std::string(game ? Standin::Guid(*game) : "<null>"));
  return S_OK;
}

extern "C" HRESULT WINAPI RemoveTasks(GUID *game)
{
  Standin::Journal("RemoveTasks " + std::string(game ? Standin::Guid(*game) : "<null>"));
  return S_OK;
}
