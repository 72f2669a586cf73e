#pragma once
// The wide forms of the layer's text services, for a program built on wide text (the
// installer): message boxes and the data exchange of texts. The single-byte forms of
// resources.hpp and dataExchange.hpp stay what the editor uses; window texts have their
// wide forms on CWnd (SetWindowText, GetWindowTextWide).

#include "classlib/windowsHeader.hpp"

#include <string>

class CDataExchange;

// A message box owned by the window (null: the application's main window, or none), with
// the application's name as caption when none is given. While answers are scripted
// (testSeams.hpp) no box is shown: the answer queued for the text (as UTF-8) is returned,
// and the box is recorded among those asked for.
int ShowMessageBox(const wchar_t *text, UINT type = MB_OK, const wchar_t *caption = nullptr, HWND owner = nullptr);

// The window's text as wide text (a single-byte window's is converted).
std::wstring GetWindowTextWide(HWND window);

// An edit or static control's text and a wide string member.
void DDX_Text(CDataExchange *dx, int id, std::wstring &value);
// At most count characters in the field exchanged just before: the control takes no more
// when filled, and a longer text read back fails the exchange.
void DDV_MaxChars(CDataExchange *dx, const std::wstring &value, int count);
