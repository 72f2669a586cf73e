// The finish action lines, and the user interface of a process that has none.
#include "installer/setupUi.hpp"

#include "installer/setupPlatform.hpp"

// Reads a finish action line by fixed character positions and supplies the user interface in use.
// SetupUi falls back to an object that cancels or does nothing, so callers need no null check.
SetupFinishAction SetupFinishAction::Parse(WStringView line)
{
  SetupFinishAction action;
  // Positions past the end read as 0, so a short line leaves its fields unset.
  auto at = [&](size_t i) { return i < line.size() ? line[i] : char16_t(0); };
  action.kind = at(0);
  action.ticked = at(2) == u'+';
  action.base = at(4);
  if (line.size() > 6)
  {
    WStringView rest = line.substr(6);
    size_t bar = rest.find(u'|');
    // Without a '|' bar is npos, and substr then takes the whole rest as the path.
    action.path = WString(rest.substr(0, bar));
    if (bar != WStringView::npos)
    {
      action.label = WString(rest.substr(bar + 1));
      action.shown = true;
    }
  }
  return action;
}

namespace
{
class NoSetupUi final : public ISetupUi
{
public:
  bool RunWizard(CSetupObject &) override { return false; }
  int32_t PromptForDisc(CSetupObject &, const CCdRom &, WString &) override { return SetupIdCancel; }
  void ShowResult(CSetupObject &) override {}
  void *GetMainWindow() override { return nullptr; }
  void ShowMainWindow(bool) override {}
};
} // namespace

constinit ISetupUi *GSetupUi = nullptr;

ISetupUi &SetupUi()
{
  static NoSetupUi none;
  return GSetupUi ? *GSetupUi : none;
}
