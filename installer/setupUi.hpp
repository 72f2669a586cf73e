// The installer's seam to its user interface: the wizard, the disc prompt and the result
// dialog, which the program `setup` implements with its windows and the tests with a fake.
// Message boxes go through the platform (setupPlatform.hpp) instead.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>

class CSetupObject;
class CCdRom;

// One finish action line of the install script ('E', 'O' or 'W'), as the result dialog
// shows it and state 100 runs it.
struct SetupFinishAction
{
  // 'E', 'O' or 'W' as written (either case).
  char16_t kind = 0;
  // Ticked by default ('+' at character 2).
  bool ticked = false;
  // The base folder letter at character 4: 'A' none, 'D' install folder, 'S' source folder.
  char16_t base = 0;
  // From character 6 up to the first '|'.
  WString path;
  // The check box's text after the '|'.
  WString label;
  // The line has a '|' after character 6: the result dialog shows and enables its box.
  bool shown = false;

  static SetupFinishAction Parse(WStringView line);
};

class ISetupUi
{
public:
  virtual ~ISetupUi() = default;

  // State 1: the wizard, modal. Its pages only set the setup object's choices; its last
  // page sets `_state` to 10 and then calls `Advance` on every tick of a 100 ms timer
  // (ignoring ticks while one is still running) until `Advance` returns false or `_state`
  // reaches 100, calls `StopCopy` and finishes. True when it ended with Finish, false when
  // the user cancelled.
  virtual bool RunWizard(CSetupObject &setup) = 0;
  // The disc prompt of state 11 when no drive holds the disc: polls `FindCdDrive` every
  // 2 s until it finds the disc (root set) and answers SetupIdOk, or the user cancels
  // (SetupIdCancel).
  virtual int32_t PromptForDisc(CSetupObject &setup, const CCdRom &disc, WString &root) = 0;
  // The result dialog of a successful installation: a check box per shown finish action
  // (`SetupFinishAction::Parse` of each of `_finishActions`), ticked by default as the line
  // says; on OK each box's state goes to `_finishActionChecked`.
  virtual void ShowResult(CSetupObject &setup) = 0;
  // The application's main window, or null: the owner the DirectX installer is given.
  virtual void *GetMainWindow() = 0;
  // Hides (false) and shows again (true) the main window around the programs that run
  // once after copying.
  virtual void ShowMainWindow(bool show) = 0;
};

// The user interface in use: GSetupUi when set, else one without windows, whose wizard is
// cancelled at once and whose disc prompt is cancelled.
ISetupUi &SetupUi();
extern constinit ISetupUi *GSetupUi;
