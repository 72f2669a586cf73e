// A Game Explorer helper for the installer's tests: libraries that load where the test
// says, a fixed instance GUID and a chosen answer to the add; every call recorded.
#pragma once

#include "installer/setupFileSystem.hpp"
#include "installer/setupGameExplorer.hpp"

#include <memory>
#include <string>
#include <vector>

class FakeGameExplorer final : public ISetupGameExplorer
{
public:
  struct Add
  {
    std::string definition, folder;
    int32_t scope;
  };
  struct Task
  {
    int32_t scope;
    SetupGuid game;
    int32_t kind, index;
    std::string name, path, arguments;
  };

  // The helper loads when its file exists in the installer's file system.
  bool helperComplete = true;
  int32_t addResult = 0;
  SetupGuid guid{0x1234, 0xAB, 0x5, {0x1, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  std::vector<Add> adds;
  std::vector<Task> tasks;
  std::vector<std::pair<WString, SetupGuid>> removed;

  FakeGameExplorer() : _previous(GSetupGameExplorer) { GSetupGameExplorer = this; }
  ~FakeGameExplorer() override { GSetupGameExplorer = _previous; }

  std::unique_ptr<ISetupGameExplorerHelper> LoadHelper(const WString &library) override
  {
    if (!helperComplete || !SetupFileSystem().FileExists(library)) return nullptr;
    return std::make_unique<Helper>(*this);
  }
  bool RemoveGame(const WString &library, const SetupGuid &game) override
  {
    removed.emplace_back(library, game);
    return true;
  }

private:
  class Helper final : public ISetupGameExplorerHelper
  {
  public:
    explicit Helper(FakeGameExplorer &owner) : _owner(owner) {}
    int32_t AddToGameExplorer(const std::string &definition, const std::string &folder, int32_t scope,
                              SetupGuid &game) override
    {
      _owner.adds.push_back({definition, folder, scope});
      if (_owner.addResult >= 0) game = _owner.guid;
      return _owner.addResult;
    }
    int32_t CreateTask(int32_t scope, const SetupGuid &game, int32_t kind, int32_t index, const std::string &name,
                       const std::string &path, const std::string &arguments) override
    {
      _owner.tasks.push_back({scope, game, kind, index, name, path, arguments});
      return 0;
    }

  private:
    FakeGameExplorer &_owner;
  };

  ISetupGameExplorer *_previous;
};
