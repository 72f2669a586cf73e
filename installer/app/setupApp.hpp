// The application object of the program setup. It has no main window and no message loop:
// its start-up reads the command line, picks the language, loads the localisation table,
// takes its title from it and runs the install state machine to its end; every window it
// shows (message boxes, the wizard, the disc prompt, the result dialog) is modal.
#pragma once

#include "classlib/application.hpp"
#include "installer/app/setupAppServices.hpp"
#include "installer/setupObject.hpp"

#include <string>

class PreprocessorFunctions;

class CTalSetupApp : public CWinApp
{
public:
  CTalSetupApp();

  // The whole installation; false, so the program ends without a message loop.
  BOOL InitInstance() override;
  // The exit code: 0 for success and for a restart the user was asked about, otherwise the
  // result of the installation (1 internal error, 2 cancelled, 3 error).
  int ExitInstance() override;

  // Exactly one argument: "-debug" (any case) turns on the debug warnings, any other is
  // the module whose resources and trailer hold the installation. None or more than one:
  // neither.
  void ReadArguments(const std::wstring &commandLine);

  CSetupObject _setup;
  // The program's command line, its own name first; the system's unless a test sets it.
  std::wstring _commandLine;

private:
  CString _savedName;
  CSetupUi _ui;
  CSetupAppPlatform _platform;
  ISetupUi *_previousUi = nullptr;
  ISetupPlatform *_previousPlatform = nullptr;
  PreprocessorFunctions *_previousPreprocessor = nullptr;
  bool _started = false;
};
