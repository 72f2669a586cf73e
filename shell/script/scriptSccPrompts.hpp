#pragma once
// The window half of the scripts' source-control commands: the settings dialog built in
// memory ("Script Source Control settings", owned by no window), the system-modal
// confirmations owned by the script's current dialog, the read-only guard and the save
// dialog of SSTestROSave. InstallScriptSccPrompts puts them in place of the windowless
// defaults (from InstallEditorTools).

#include "script/Services/scriptScc.hpp"

#include "classlib/windowsHeader.hpp"

class ScriptSccWindowPrompts : public IScriptSccPrompts
{
public:
  // The key of the settings dialog's scripted answers.
  static constexpr UINT SettingsAnswerId = 0x5353;

  bool ShowSettings(uint32_t &mask, int32_t &level) override;
  Answer Confirm(const std::string &owner, const std::string &text, const std::string &caption) override;
  void PutConsoleLine(const std::string &line) override;
  int32_t CheckReadOnly(const std::string &path, SccFunctions *project, const std::string &owner, int32_t flags) override;
  bool AskSaveName(const std::string &owner, std::string &name) override;
};

// The window of "___current_dialog" (hexadecimal): only a window of this process counts,
// so a script cannot make another program's window the owner; null otherwise.
HWND ScriptOwnerWindow(const std::string &text);

void InstallScriptSccPrompts();
