// Reads arbitrary bytes as the stored script menu ("Scripts"/"MenuItems"). What is read
// writes back to bytes that read as the same records (paths aside: an odd path text is
// resolved on each read), and builds into a menu whose entries are bounded by the records.
#include "fuzz/paramFuzzSupport.hpp"
#include "shell/script/scriptMenuBuild.hpp"
#include "shell/script/scriptMenuItem.hpp"

#include <cstdlib>

namespace
{
class CountingMenu : public IScriptMenu
{
public:
  size_t *entries;
  explicit CountingMenu(size_t *count) : entries(count) {}
  void DeleteFrom(int32_t) override {}
  void AppendCommand(int32_t command, const std::string &) override
  {
    if (command < ScriptMenu::CommandBase || command > ScriptMenu::CommandBase + ScriptMenu::MaxId)
      std::abort();
    ++*entries;
  }
  void AppendSeparator() override { ++*entries; }
  std::unique_ptr<IScriptMenu> AppendPopup(const std::string &) override
  {
    ++*entries;
    return std::make_unique<CountingMenu>(entries);
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  ScriptMenuList list = ScriptMenu::Decode(data, size);
  std::vector<uint8_t> bytes = ScriptMenu::Encode(list);
  if (bytes.size() > size + list.size() * 4096)
    std::abort();
  ScriptMenuList again = ScriptMenu::Decode(bytes.data(), bytes.size());
  if (again.size() != list.size())
    std::abort();
  for (size_t i = 0; i < list.size(); ++i)
  {
    const ScriptMenuItem &a = list[i], &b = again[i];
    if (a.name != b.name || a.flags != b.flags || a.id != b.id || a.commandLine != b.commandLine ||
        a.inputPrompt != b.inputPrompt || a.outputPrompt != b.outputPrompt || a.path.empty() != b.path.empty())
      std::abort();
  }
  size_t entries = 0;
  CountingMenu menu(&entries);
  int32_t last = ScriptMenu::Build(list, menu, ScriptMenu::CommandBase, 0, 0);
  if (entries > list.size() || last >= int32_t(list.size()))
    std::abort();
  return 0;
}
