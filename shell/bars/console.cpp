// The text console.
#include "shell/bars/console.hpp"

#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

#include <string>

namespace
{
// An edit control breaks lines only at CR LF.
CString WithLineBreaks(const char *text)
{
  std::string out;
  for (const char *c = text; *c; ++c)
  {
    // The test for the first character comes first, so c[-1] is never read before the text; an
    // existing CR LF stays as it is.
    if (*c == '\n' && (c == text || c[-1] != '\r'))
      out += '\r';
    out += *c;
  }
  return CString(out.c_str());
}
} // namespace

CConsole::CConsole(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CConsole::OnInitDialog()
{
  if (!_title.IsEmpty())
    SetWindowText(_title);
  // Done before the base call, which fills the edit from _text through DoDataExchange.
  _text = WithLineBreaks(_text);
  return CDialog::OnInitDialog();
}

void CConsole::DoDataExchange(CDataExchange *dx) { DDX_Text(dx, IDC_CONSOLE_TEXT, _text); }
