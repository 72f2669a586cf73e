// The calculator's program editor.
#include "shell/tools/calcModifyDlg.hpp"

#include "shell/app/shellOpen.hpp"
#include "shell/tools/calcInitDataDlg.hpp"

#include "tools/calc/calcInputs.hpp"
#include "tools/calc/lexTree.hpp"

#include "platform/fileIo.hpp"
#include "classlib/resources.hpp"

#include <algorithm>

namespace
{
// An edit control wants CR LF where the program's texts have "\n".
std::string ToEdit(const std::string &text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
  {
    // Only a line feed without a carriage return before it gains one, so text that already has CR
    // LF is not doubled.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string FromEdit(const std::string &text)
{
  std::string out;
  // Drops a carriage return only when a line feed follows; a lone one stays in the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The folder of the running program, ending with a backslash.
std::string ProgramFolder()
{
  std::string path = Platform::GetExecutablePath();
  // Without a backslash rfind gives npos, which plus one wraps to 0, so the folder comes out
  // empty.
  return path.substr(0, path.rfind('\\') + 1);
}
} // namespace

VX_MESSAGES(CCalcModifyDlg, CDialog,
  Msg::Command(IDC_CALC_SET_VARIABLES, &CCalcModifyDlg::OnSetVariables),
  Msg::Command(IDC_CALC_HELP, &CCalcModifyDlg::OnHelp))

CCalcModifyDlg::CCalcModifyDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

INT_PTR CCalcModifyDlg::DoModal()
{
  // Starts from a fresh program on each call, so a dialog object used twice shows nothing of its
  // earlier run.
  _program = CalcProgram();
  _name.clear();
  if (!_path.empty())
  {
    if (_program.Load(_path.c_str()))
      _name = _path.substr(_path.rfind('\\') + 1);
    else
    {
      ShowMessageBox(CalcLoadErrorId, MB_OK | MB_ICONERROR, _parent ? _parent->_hWnd : nullptr);
      _program = CalcProgram();
    }
  }
  return CDialog::DoModal();
}

BOOL CCalcModifyDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  ::SetDlgItemTextA(_hWnd, IDC_CALC_INPUTS, ToEdit(_program._inputs).c_str());
  ::SetDlgItemTextA(_hWnd, IDC_CALC_INIT, ToEdit(_program._init).c_str());
  ::SetDlgItemTextA(_hWnd, IDC_CALC_POINTS, ToEdit(_program._points).c_str());
  ::SetDlgItemTextA(_hWnd, IDC_CALC_FACES, ToEdit(_program._faces).c_str());
  ::SetDlgItemTextA(_hWnd, IDC_CALC_NAME, _name.c_str());
  ::CheckDlgButton(_hWnd, IDC_CALC_RELATIVE_PIN, _program._relativeToPin ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_CALC_WRAP_U, _program._wrapU ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(_hWnd, IDC_CALC_WRAP_V, _program._wrapV ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

std::string CCalcModifyDlg::Text(int id) const
{
  HWND control = ::GetDlgItem(_hWnd, id);
  // The extra character is room for the terminator that GetWindowTextA writes. Its return value
  // does not count the terminator, so the resize below cuts the string to the text alone.
  std::string text(size_t(::GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(size_t(::GetWindowTextA(control, text.data(), int(text.size()))));
  return text;
}

void CCalcModifyDlg::ReadControls()
{
  _program._inputs = FromEdit(Text(IDC_CALC_INPUTS));
  _program._init = FromEdit(Text(IDC_CALC_INIT));
  _program._points = FromEdit(Text(IDC_CALC_POINTS));
  _program._faces = FromEdit(Text(IDC_CALC_FACES));
  _program._relativeToPin = ::IsDlgButtonChecked(_hWnd, IDC_CALC_RELATIVE_PIN) == BST_CHECKED;
  _program._wrapU = ::IsDlgButtonChecked(_hWnd, IDC_CALC_WRAP_U) == BST_CHECKED;
  _program._wrapV = ::IsDlgButtonChecked(_hWnd, IDC_CALC_WRAP_V) == BST_CHECKED;
}

void CCalcModifyDlg::OnSetVariables()
{
  CCalcInitDataDlg values(this);
  values._inputs = CalcAllVariablesInputs();
  // The values are edited in a copy and return to _program only on IDOK. ReadControls does not
  // touch them, so they last until OnOK saves the program; cancelling the editor drops them.
  std::copy(std::begin(_program._values), std::end(_program._values), values._values);
  if (values.DoModal() == IDOK)
    std::copy(std::begin(values._values), std::end(values._values), _program._values);
}

void CCalcModifyDlg::OnHelp()
{
  std::string path = ProgramFolder() + HelpFile;
  if (!GetShellOpen()->Open(path.c_str()))
    ShowMessageBox(("Unable to open \"" + path + "\".").c_str(), MB_OK | MB_ICONERROR, nullptr, _hWnd);
}

void CCalcModifyDlg::OnOK()
{
  std::string name = Text(IDC_CALC_NAME);
  if (name.empty())
  {
    ShowMessageBox(NoNameText, MB_OK | MB_ICONERROR, nullptr, _hWnd);
    return;
  }
  // Compiles the text as the edit holds it, with CR LF, so that the error position is also an
  // index into the control. After FromEdit each earlier line end would shift the selection by one
  // character. The first program that fails ends the check.
  for (int id : {IDC_CALC_INIT, IDC_CALC_POINTS, IDC_CALC_FACES})
  {
    std::string text = Text(id);
    CLexTree tree;
    int32_t position = 0;
    // An empty program is accepted without being compiled.
    if (text.empty() || tree.Compile(text.c_str(), &position)) continue;
    // The selection runs from position - 1 to position: 7 selects the character at index 6. For 0
    // the start is held at 0, which leaves just a caret at the beginning.
    HWND control = ::GetDlgItem(_hWnd, id);
    ::SetFocus(control);
    ::SendMessageA(control, EM_SETSEL, WPARAM(std::max(position - 1, 0)), LPARAM(position));
    ::SendMessageA(control, EM_SCROLLCARET, 0, 0);
    ShowMessageBox(CalcParseErrorText, MB_OK | MB_ICONERROR, nullptr, _hWnd);
    return;
  }
  // The section mark check and the save both work on _program, so the controls must be read before
  // them.
  ReadControls();
  if (_program.HasSectionMark())
  {
    ShowMessageBox(SectionMarkText, MB_OK | MB_ICONERROR, nullptr, _hWnd);
    return;
  }
  // The path comes from the name box and not from _path, so a loaded program given another name is
  // saved under that name. On failure the dialog stays open with its texts.
  if (!_program.Save(CalcProgramPath(name).c_str()))
  {
    ShowMessageBox(SaveErrorText, MB_OK | MB_ICONERROR, nullptr, _hWnd);
    return;
  }
  _name = name;
  EndDialog(IDOK);
}
