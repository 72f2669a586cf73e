// The services the program setup puts in place for the installer's core: its user
// interface (the wizard, the disc prompt, the result dialog) and the system's platform
// with message boxes through the class library, so that the caption is the program's title
// and a test answers them from its script.
#pragma once

#include "installer/setupPlatformForwarder.hpp"
#include "installer/setupUi.hpp"

class CSetupUi : public ISetupUi
{
public:
  bool RunWizard(CSetupObject &setup) override;
  int32_t PromptForDisc(CSetupObject &setup, const CCdRom &disc, WString &root) override;
  void ShowResult(CSetupObject &setup) override;
  void *GetMainWindow() override;
  void ShowMainWindow(bool show) override;
};

class CSetupAppPlatform : public ForwardingSetupPlatform
{
public:
  explicit CSetupAppPlatform(ISetupPlatform &inner) : ForwardingSetupPlatform(inner) {}
  // A box without owner, unless the program has a main window.
  int32_t ShowMessageBox(const WString &text, const WString &caption, uint32_t style) override;
};
