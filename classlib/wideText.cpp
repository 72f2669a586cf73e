// The wide message box and the wide data exchange of texts.
#include "classlib/wideText.hpp"

#include "classlib/application.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/window.hpp"

#include <cstdio>

namespace
{
// The scripted answers are keyed by UTF-8 text.
std::string WideToUtf8Text(const std::wstring &text)
{
  if (text.empty())
    return std::string();
  // The first call only measures. The length is passed explicitly, so the size counts no
  // terminator: a single L"é" gives 2 bytes.
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}
} // namespace

std::wstring GetWindowTextWide(HWND window)
{
  int length = ::GetWindowTextLengthW(window);
  // One place more than the length, for the terminator the call writes: 5 characters need 6
  // places. The length may be an overestimate, so the count actually copied sets the final size.
  std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
  int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

int ShowMessageBox(const wchar_t *text, UINT type, const wchar_t *caption, HWND owner)
{
  // A std::wstring must not be built from a null pointer, so null becomes an empty text.
  const std::wstring body = text ? text : L"";
  if (GScriptedAnswers)
  {
    int answer = 0;
    // A box the test did not script answers 0, which no button gives.
    return GScriptedAnswers->TakeMessageBox(0, WideToUtf8Text(body).c_str(), answer) ? answer : 0;
  }
  CWinApp *app = GetApp();
  if (!owner && app && app->_mainWnd)
    owner = app->_mainWnd->_hWnd;
  // Declared outside the block because caption points into its buffer until the box closes.
  std::wstring name;
  if (!caption && app)
  {
    const char *appName = app->_appName;
    // With -1 the size includes the terminator, so "Abc" gives 4.
    int size = ::MultiByteToWideChar(CP_ACP, 0, appName, -1, nullptr, 0);
    name.assign(size_t(size > 0 ? size : 1), L'\0');
    if (size > 0)
      ::MultiByteToWideChar(CP_ACP, 0, appName, -1, name.data(), size);
    caption = name.c_str();
  }
  return ::MessageBoxW(owner, body.c_str(), caption, type);
}

void DDX_Text(CDataExchange *dx, int id, std::wstring &value)
{
  HWND control = dx->PrepareControl(id);
  if (dx->_failed || !control)
    return;
  if (dx->_save)
    value = GetWindowTextWide(control);
  else
    ::SetWindowTextW(control, value.c_str());
}

void DDV_MaxChars(CDataExchange *dx, const std::wstring &value, int count)
{
  if (!dx->_save)
  {
    // This limits typing only; a text set by the program can still be longer, hence the check on
    // reading back.
    if (dx->_lastControl)
      ::SendMessageW(dx->_lastControl, EM_LIMITTEXT, WPARAM(count), 0);
    return;
  }
  if (dx->_failed || value.size() <= size_t(count))
    return;
  char format[120];
  // Only the number is filled in here; the doubled percent sign leaves a %s in the text passed to
  // Fail.
  std::snprintf(format, sizeof format, "Enter at most %d characters in the field \"%%s\".", count);
  dx->Fail(format);
}
