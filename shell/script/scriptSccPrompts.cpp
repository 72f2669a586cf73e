// The scripts' source-control prompts as windows.
#include "shell/script/scriptSccPrompts.hpp"

#include "classlib/dialog.hpp"
#include "classlib/dialogTemplate.hpp"
#include "classlib/fileDialog.hpp"
#include "base/Common/pathname.hpp"
#include "links/rocheck/winROCheck_win.hpp"

#include <cstdlib>

namespace
{
// Puts the scripts' source-control prompts on screen as Windows dialogs and writes console lines
// to standard output. Owner windows arrive as hexadecimal text, which ScriptOwnerWindow turns into
// a handle, or into null when the text names no usable window. The settings dialog edits its own
// copies of mask and level, and ShowSettings hands them back on OK alone. InstallScriptSccPrompts
// registers the one static object with GScriptScc().
constexpr int FirstMaskBox = 1000;
// A control's id is its base plus the bit or level: bit 16 is box 1016. The highest possible bit
// gives 1031, so box ids stay below the radio buttons.
constexpr int FirstLevelRadio = 1100;

// The mask bits with a check box, and the texts of the boxes and radio buttons.
struct Box
{
  int bit;
  const char *text;
};
constexpr Box MaskBoxes[] = {{0, "Enable Check Out"},           {1, "Enable Check In"},
                             {2, "Enable Get Latest Version"},  {3, "Enable Undo Check Out"},
                             {4, "Enable recursive operations"}, {16, "Output commands to console"}};
constexpr const char *LevelTexts[] = {"Disable prompt", "Prompt Check In", "Prompt Check In/Out", "Prompt all"};

class SettingsDialog : public CDialog
{
public:
  uint32_t mask;
  // A value such as 4 matches no radio button; OK then keeps it unless the user picks one.
  int32_t level;

  SettingsDialog(const DLGTEMPLATE *layout, uint32_t startMask, int32_t startLevel)
      : CDialog(layout, ScriptSccWindowPrompts::SettingsAnswerId, nullptr), mask(startMask), level(startLevel)
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    for (int bit = 0; bit < 32; ++bit)
      if (mask & (1u << bit))
        ::CheckDlgButton(_hWnd, FirstMaskBox + bit, BST_CHECKED);
    ::CheckDlgButton(_hWnd, FirstLevelRadio + level, BST_CHECKED);
    return TRUE;
  }
  void OnOK() override
  {
    // Only bits that have a check box are rewritten. With mask 0x10020 and box 16 cleared, the
    // result is 0x20, because bit 5 has no box.
    for (int bit = 0; bit < 32; ++bit)
      if (HWND box = ::GetDlgItem(_hWnd, FirstMaskBox + bit))
      {
        if (::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED)
          mask |= 1u << bit;
        else
          mask &= ~(1u << bit);
      }
    for (int n = 0; n < 4; ++n)
      if (::IsDlgButtonChecked(_hWnd, FirstLevelRadio + n) == BST_CHECKED)
        level = n;
    // The fields must be filled before this, since the controls no longer exist once DoModal
    // returns.
    EndDialog(IDOK);
  }
};

ScriptSccWindowPrompts GPrompts;
} // namespace

HWND ScriptOwnerWindow(const std::string &text)
{
  if (text.empty())
    return nullptr;
  char *end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 16);
  HWND window = reinterpret_cast<HWND>(uintptr_t(value));
  // Any character left after the number rejects the text, so "12G4" fails at the G. Text without
  // digits gives 0, which IsWindow refuses.
  if (!end || *end || !::IsWindow(window))
    return nullptr;
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  // Windows reuses handle values, so a stale one may by now name another program's window, which
  // must not become the owner.
  return process == ::GetCurrentProcessId() ? window : nullptr;
}

bool ScriptSccWindowPrompts::ShowSettings(uint32_t &mask, int32_t &level)
{
  DialogTemplate layout("Script Source Control settings", 0, 0, 278, 170);
  layout.AddControl("BUTTON", "Settings", 0xFFFF, 7, 7, 150, 128, BS_GROUPBOX);
  int y = 20;
  for (const Box &box : MaskBoxes)
  {
    layout.AddControl("BUTTON", box.text, WORD(FirstMaskBox + box.bit), 14, short(y), 136, 10,
                      BS_AUTOCHECKBOX | WS_TABSTOP);
    y += 18;
  }
  layout.AddControl("BUTTON", "Prompt", 0xFFFF, 164, 7, 107, 80, BS_GROUPBOX);
  // WS_GROUP on the first button alone makes the four one group, in which checking one clears the
  // others; the OK button's WS_GROUP ends it.
  for (int n = 0; n < 4; ++n)
    layout.AddControl("BUTTON", LevelTexts[n], WORD(FirstLevelRadio + n), 171, short(20 + 16 * n), 96, 10,
                      BS_AUTORADIOBUTTON | (n == 0 ? WS_GROUP | WS_TABSTOP : 0));
  layout.AddControl("BUTTON", "OK - Enable SS commands", IDOK, 7, 146, 128, 16, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  layout.AddControl("BUTTON", "Cancel - Disable SS commands", IDCANCEL, 143, 146, 128, 16, BS_PUSHBUTTON | WS_TABSTOP);
  SettingsDialog dialog(layout.Get(), mask, level);
  if (dialog.DoModal() != IDOK)
    return false;
  mask = dialog.mask;
  level = dialog.level;
  return true;
}

IScriptSccPrompts::Answer ScriptSccWindowPrompts::Confirm(const std::string &owner, const std::string &text,
                                                          const std::string &caption)
{
  int answer = ::MessageBoxA(ScriptOwnerWindow(owner), text.c_str(), caption.c_str(),
                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
  // Whatever is neither Yes nor No counts as Cancel, including the 0 MessageBoxA returns when it
  // fails.
  return answer == IDYES ? Answer::Yes : answer == IDNO ? Answer::No : Answer::Cancel;
}

void ScriptSccWindowPrompts::PutConsoleLine(const std::string &line)
{
  // The standard output the script console has put in place, if any.
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  // The handle is null when the process has no standard output; the line is then dropped.
  if (out && out != INVALID_HANDLE_VALUE)
    ::WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr);
}

int32_t ScriptSccWindowPrompts::CheckReadOnly(const std::string &path, SccFunctions *project, const std::string &owner,
                                              int32_t flags)
{
  WinROCheck guard;
  guard._project = project;
  guard._window = ScriptOwnerWindow(owner);
  return guard.Check(path.c_str(), flags);
}

bool ScriptSccWindowPrompts::AskSaveName(const std::string &owner, std::string &name)
{
  std::string filter = ScriptSccSaveFilter(name);
  // Back to the bar form the file dialog takes.
  filter.pop_back();
  // The filter is passed on by c_str(), which would end at the first zero left inside it.
  for (char &c : filter)
    if (c == '\0')
      c = '|';
  filter += '|';
  std::string extension = Pathname::GetExtensionFromPath(name.c_str());
  // Drops the leading dot; the empty case is kept apart because substr(1) throws on an empty
  // string.
  std::string defaultExtension = extension.empty() ? std::string() : extension.substr(1);
  // Only the suggested name is cut; the caller's name stays whole unless the dialog ends with OK.
  std::string initial = name.substr(0, 1039);
  HWND ownerWindow = ScriptOwnerWindow(owner);
  CWnd *parent = ownerWindow ? CWnd::FromHandle(ownerWindow) : nullptr;
  CFileDialog dialog(false, defaultExtension.c_str(), initial.c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter.c_str(), parent);
  if (dialog.DoModal() != IDOK)
    return false;
  name = static_cast<const char *>(dialog.GetPathName());
  return true;
}

void InstallScriptSccPrompts() { GScriptScc().SetPrompts(&GPrompts); }
