// The start-up and end of the program setup.
#include "installer/app/setupApp.hpp"

#include "base/Common/configServices.hpp"
#include "classlib/resources.hpp"
#include "installer/PreprocC/setupPreproc.hpp"
#include "installer/app/setupWindowText.hpp"
#include "installer/setupText.hpp"

#include <shellapi.h>

#include <optional>

CTalSetupApp::CTalSetupApp() : _platform(*DefaultSetupPlatform()) {}

void CTalSetupApp::ReadArguments(const std::wstring &commandLine)
{
  int count = 0;
  wchar_t **arguments = ::CommandLineToArgvW(commandLine.c_str(), &count);
  _setup._debug = false;
  _setup._sourceModule.clear();
  // The first is the program's own name.
  if (arguments && count == 2)
  {
    const WString argument = FromWide(arguments[1]);
    if (EqualNoCase(argument, u"-debug"))
      _setup._debug = true;
    else
      _setup._sourceModule = argument;
  }
  if (arguments) ::LocalFree(arguments);
}

BOOL CTalSetupApp::InitInstance()
{
  // No dialog of setup holds an ActiveX control, so no control container is needed.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  _started = true;
  ReadArguments(_commandLine.empty() ? std::wstring(::GetCommandLineW()) : _commandLine);

  // The installer's services; those a test put in place stay.
  _previousPreprocessor = GPreprocessorFunctions;
  GPreprocessorFunctions = &GSetupPreprocessorFunctions;
  _previousUi = GSetupUi;
  if (!GSetupUi) GSetupUi = &_ui;
  _previousPlatform = GSetupPlatform;
  if (!GSetupPlatform) GSetupPlatform = &_platform;

  {
    WaitCursor wait;
    LoadSetupLocalisation(_setup._sourceModule);
  }
  // The title is the caption of every message box; the script's application name later
  // takes the place of its "%0".
  SetupTexts().title = LocalizeSetupText(u"SETUP_STR_APP_NAME");
  _savedName = _appName;
  std::string name;
  SetupPlatform().ToSystemCodePage(SetupTexts().title, name);
  _appName = CString(name.c_str());

  for (;;)
  {
    // The checks and the reading of the script take a moment.
    std::optional<WaitCursor> wait;
    if (_setup._state == 0) wait.emplace();
    if (!_setup.Advance()) break;
  }
  return FALSE;
}

int CTalSetupApp::ExitInstance()
{
  if (_started)
  {
    _appName = _savedName;
    GPreprocessorFunctions = _previousPreprocessor;
    GSetupUi = _previousUi;
    GSetupPlatform = _previousPlatform;
    _started = false;
  }
  CWinApp::ExitInstance();
  const int32_t result = _setup._result;
  return result >= 1 && result <= 3 ? result : 0;
}
