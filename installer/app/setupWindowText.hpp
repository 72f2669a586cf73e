// What every window of the program setup shares: the installer's UTF-16 text handed to the
// W calls, the localisation of a window's texts, the cancel question and the system's
// error texts.
#pragma once

#include "classlib/windowsHeader.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupString.hpp"

#include <string>

class CSetupObject;

// The installer's text as the W calls take it, and back: both are UTF-16 on Windows.
inline const wchar_t *WideOf(const WString &text)
{
  return reinterpret_cast<const wchar_t *>(text.c_str());
}
inline WString FromWide(const std::wstring &text)
{
  return WString(reinterpret_cast<const char16_t *>(text.data()), text.size());
}

// Replaces the "$" placeholders of the window's text by their texts, and "%0" (also in
// those texts) by the application name, then does the same for each of its children,
// depth first; a text is set back only when it changed. Edit controls are left
// as they are: they hold what the user typed or the program filled in, not a template's
// placeholder.
void LocalizeWindowTexts(HWND window);

// "SETUP_STR_CANCEL_SETUP_VERIFY" with Yes and No, No the default; true on Yes.
bool ConfirmCancelSetup(CSetupObject &setup);

