// A user interface for the installer's tests. Its wizard does what the copy page does:
// sets state 10 and calls Advance tick after tick until the state machine reaches its
// result state, then stops the copy; it may cancel instead after a number of ticks. Its
// disc prompt and result dialog answer as the test says.
#pragma once

#include "installer/setupObject.hpp"
#include "installer/setupUi.hpp"

#include <functional>
#include <vector>

class FakeSetupUi final : public ISetupUi
{
public:
  // Cancels the wizard before copying (0) or after that many ticks of the copy page, or
  // before the first tick at which cancelWhen says so.
  int32_t cancelAfterTicks = -1;
  std::function<bool(CSetupObject &)> cancelWhen;
  int32_t wizardRuns = 0;
  int32_t ticks = 0;
  // The state after each tick.
  std::vector<int32_t> states;
  // Called after each tick.
  std::function<void(CSetupObject &)> onTick;

  int32_t discAnswer = SetupIdCancel;
  std::vector<WString> discsAsked;

  // The boxes the user leaves ticked; by default each as its line says.
  std::vector<int32_t> checks;
  int32_t resultsShown = 0;
  std::vector<SetupFinishAction> resultActions;
  std::vector<bool> windowShown;

  FakeSetupUi() : _previous(GSetupUi) { GSetupUi = this; }
  ~FakeSetupUi() override { GSetupUi = _previous; }

  bool RunWizard(CSetupObject &setup) override
  {
    ++wizardRuns;
    if (cancelAfterTicks == 0) return false;
    setup._state = 10;
    for (;;)
    {
      if ((cancelAfterTicks > 0 && ticks >= cancelAfterTicks) || (cancelWhen && cancelWhen(setup))) return false;
      ++ticks;
      bool more = setup.Advance();
      states.push_back(setup._state);
      if (onTick) onTick(setup);
      if (!more || setup._state == 100)
      {
        setup.StopCopy();
        return true;
      }
    }
  }

  int32_t PromptForDisc(CSetupObject &, const CCdRom &disc, WString &) override
  {
    discsAsked.push_back(disc._volumeLabel);
    return discAnswer;
  }

  void ShowResult(CSetupObject &setup) override
  {
    ++resultsShown;
    for (size_t i = 0; i < setup._finishActions.size() && i < CSetupObject::MaxFinishActions; ++i)
    {
      SetupFinishAction action = SetupFinishAction::Parse(setup._finishActions[i]);
      resultActions.push_back(action);
      // Only a shown box can be ticked.
      setup._finishActionChecked[i] = action.shown ? (i < checks.size() ? checks[i] : int32_t(action.ticked)) : 0;
    }
  }

  void *GetMainWindow() override { return nullptr; }
  void ShowMainWindow(bool show) override { windowShown.push_back(show); }

private:
  ISetupUi *_previous;
};
