// The proxy name dialog: the history in the combo box, completion, line deletion and
// Browse under the data root.
#include "document/doc/proxyNameDlg_win.hpp"

#include "document/doc/docCore.hpp"
#include "document/doc/proxyNameHistory.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/sccwalk/sccNames.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/application.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/fileDialog.hpp"

namespace
{
// Runs the dialog around one combo box: the stored names fill its list, each edit may complete or
// delete a line, and OK writes the list back with the chosen name first. The edit handlers compare
// the new text with _typed and _chosenLine, so code that changes the text itself must keep these
// two in step. It also holds _writing set during the change, which makes OnNameEditChange return
// at once.
const char *const HistorySection = "Proxy";
const char *const HistoryEntry = "History";

// The extra character is room for the terminating null, which the second resize cuts off again.
std::string WindowText(HWND window)
{
  std::string text(size_t(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(size_t(::GetWindowTextA(window, text.data(), int(text.size()))));
  return text;
}

// A line index the list does not have gives an empty string.
std::string LineText(HWND combo, int line)
{
  LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(line), 0);
  if (length == CB_ERR)
    return {};
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(::SendMessageA(combo, CB_GETLBTEXT, WPARAM(line), LPARAM(text.data()))));
  return text;
}

const char *DataRoot() { return GetDocumentHost()->GetOption(DocumentCore::OptDataRoot); }
} // namespace

VX_MESSAGES(CProxyNameDlg, CDialog,
  Msg::Control(CBN_EDITCHANGE, IDC_PROXY_NAME, &CProxyNameDlg::OnNameEditChange),
  Msg::Control(CBN_SELCHANGE, IDC_PROXY_NAME, &CProxyNameDlg::OnNameSelChange),
  Msg::Command(IDC_PROXY_BROWSE, &CProxyNameDlg::OnBrowse))

CProxyNameDlg::CProxyNameDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CProxyNameDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Text(dx, IDC_PROXY_NAME, _name);
  DDX_Text(dx, IDC_PROXY_ID, _proxyId);
}

BOOL CProxyNameDlg::OnInitDialog()
{
  HWND combo = Combo();
  CString stored = GetApp() ? GetApp()->GetProfileString(HistorySection, HistoryEntry, "") : CString();
  for (const std::string &name : SplitProxyHistory(static_cast<const char *>(stored)))
    ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name.c_str()));
  // The list is filled first; the base call then moves _name into the control, and _typed takes
  // the same text as the start for the first edit.
  _writing = true;
  CDialog::OnInitDialog();
  _writing = false;
  _typed = static_cast<const char *>(_name);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_PROXY_ID), _disableId ? FALSE : TRUE);
  return TRUE;
}

std::vector<std::string> CProxyNameDlg::Lines() const
{
  HWND combo = Combo();
  std::vector<std::string> lines;
  for (int i = 0, count = int(::SendMessageA(combo, CB_GETCOUNT, 0, 0)); i < count; ++i)
    lines.push_back(LineText(combo, i));
  return lines;
}

// Lines() reads the list as it is now, so a line deleted while typing leaves the stored history
// only here; cancelling keeps it.
void CProxyNameDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  if (CWinApp *app = GetApp())
    app->WriteProfileString(HistorySection, HistoryEntry, JoinProxyHistory(static_cast<const char *>(_name), Lines()).c_str());
  EndDialog(IDOK);
}

void CProxyNameDlg::OnNameEditChange()
{
  if (_writing)
    return;
  HWND combo = Combo();
  std::string now = WindowText(combo);
  DWORD selection = DWORD(::SendMessageA(combo, CB_GETEDITSEL, 0, 0));
  // The high word of the packed selection is its end, which equals the caret when nothing is
  // selected.
  size_t caret = HIWORD(selection);
  std::vector<std::string> lines = Lines();
  // Both old values are taken and replaced before any decision, so every edit uses up the chosen
  // line, whichever branch follows.
  std::string before = _typed;
  _typed = now;
  int chosen = _chosenLine;
  _chosenLine = -1;

  int line = FindProxyCompletion(lines, before, now, caret);
  if (line >= 0)
  {
    // The typed text stays as typed; the rest of the line follows, selected.
    std::string completed = now + lines[size_t(line)].substr(now.size());
    _writing = true;
    ::SetWindowTextA(combo, completed.c_str());
    _writing = false;
    ::SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(now.size(), completed.size()));
    ::SendMessageA(combo, CB_SETTOPINDEX, WPARAM(line), 0);
    return;
  }
  bool dropped = ::SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  // Choosing "tree" and clearing it in one edit with the list open deletes the line. Clearing it
  // letter by letter does not, since the first edit has already reset _chosenLine.
  std::string chosenText = chosen >= 0 ? LineText(combo, chosen) : std::string();
  if (ShouldDeleteProxyLine(before, now, dropped, chosen >= 0 ? &chosenText : nullptr))
    ::SendMessageA(combo, CB_DELETESTRING, WPARAM(chosen), 0);
}

void CProxyNameDlg::OnNameSelChange()
{
  HWND combo = Combo();
  int line = int(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (line < 0)
    return;
  // The text comes from the list because the edit part still shows the old text when this notice
  // arrives.
  std::string text = LineText(combo, line);
  _name = text.c_str();
  _typed = text;
  _chosenLine = line;
}

void CProxyNameDlg::OnBrowse()
{
  UpdateData(TRUE);
  std::string root = DataRoot();
  // Root "P:" and name "\a\b" give "P:\a\b.p3d"; choosing that file turns it back into "\a\b"
  // below.
  std::string initial = ProxyPathOfName(root, static_cast<const char *>(_name));
  // The latest version of the named proxy first, when source control knows the project;
  // only a file under the data root is asked for.
  SccFunctions *project = GetDocumentHost()->GetSccProject();
  std::string controlled = initial.empty() ? std::string() : SccDependencyPath(root, (std::string(_name) + ".p3d").c_str());
  if (project && project->IsOpen() && !controlled.empty())
    project->GetFile(controlled.c_str());
  CString filter = GStringRes.Get(IDS_DOC_SAVE_FILTER);
  CFileDialog dialog(true, nullptr, initial.empty() ? nullptr : initial.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     filter, this);
  // The dialog structure keeps only a pointer, so this string must live until DoModal returns.
  CString title = GStringRes.Get(IDS_PROXY_BROWSE);
  dialog._ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK)
    return;
  std::string name = ProxyNameOfPath(root, static_cast<const char *>(dialog.GetPathName()));
  _name = name.c_str();
  _typed = name;
  // The name no longer comes from a list line, so clearing it must not delete one.
  _chosenLine = -1;
  _writing = true;
  ::SetWindowTextA(Combo(), name.c_str());
  _writing = false;
}
