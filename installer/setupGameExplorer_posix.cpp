// The Game Explorer link on Linux, where there is no helper library to load.
#include "installer/setupGameExplorer.hpp"

namespace
{
class PosixSetupGameExplorer final : public ISetupGameExplorer
{
public:
  std::unique_ptr<ISetupGameExplorerHelper> LoadHelper(const WString &) override { return nullptr; }
  bool RemoveGame(const WString &, const SetupGuid &) override { return false; }
};
} // namespace

ISetupGameExplorer *DefaultSetupGameExplorer()
{
  static PosixSetupGameExplorer explorer;
  return &explorer;
}
constinit ISetupGameExplorer *GSetupGameExplorer = nullptr;
