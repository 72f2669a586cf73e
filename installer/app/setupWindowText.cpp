// The localisation of window texts and the cancel question.
#include "installer/app/setupWindowText.hpp"

#include "classlib/wideText.hpp"

#include "installer/setupObject.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

namespace
{
// Localises the texts of a whole window tree by recursion, with this test sparing the edit
// controls, and asks the cancel question through the installer's message box.
bool IsEditControl(HWND window)
{
  // A longer class name is cut to 15 characters, which still cannot equal "Edit".
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  return ::lstrcmpiW(name, L"Edit") == 0;
}
} // namespace

void LocalizeWindowTexts(HWND window)
{
  if (!window) return;
  if (!IsEditControl(window))
  {
    const WString text = FromWide(GetWindowTextWide(window));
    // The table's texts name the application as "%0" too.
    const WString localized =
      ReplaceAll(CSetupObject::ExpandPlaceholders(text, false), u"%0", SetupTexts().applicationName);
    if (localized != text) ::SetWindowTextW(window, WideOf(localized));
  }
  // Outside the test above: an edit control keeps its own text, but its children are still
  // visited.
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    LocalizeWindowTexts(child);
}

bool ConfirmCancelSetup(CSetupObject &)
{
  return SetupMessageBox(LocalizeSetupText(u"SETUP_STR_CANCEL_SETUP_VERIFY"),
                         SetupMbYesNo | SetupMbIconQuestion | MB_DEFBUTTON2) == SetupIdYes;
}
