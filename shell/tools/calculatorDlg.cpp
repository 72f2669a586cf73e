// The calculator's list of programs.
#include "shell/tools/calculatorDlg.hpp"

#include "shell/tools/calcInitDataDlg.hpp"
#include "shell/tools/calcModifyDlg.hpp"

#include "tools/calc/calcProgram.hpp"

#include "base/Strings/asciiCase.hpp"
#include "platform/fileIo.hpp"
#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

#include <algorithm>
#include <string_view>

// Lists the stored programs and prepares the chosen one for a run. The list box alone holds the
// choice: each handler asks it for the title and builds the file's path from that. New, Modify and
// Delete end by filling the list again, which also sets the buttons. OK has to pass loading, value
// input and saving in turn, and any failure or cancel returns to the open list.
VX_MESSAGES(CCalculatorDlg, CDialog,
  Msg::Command(IDC_CALC_NEW, &CCalculatorDlg::OnNew),
  Msg::Command(IDC_CALC_MODIFY, &CCalculatorDlg::OnModify),
  Msg::Command(IDC_CALC_DELETE, &CCalculatorDlg::OnDelete),
  Msg::Control(LBN_SELCHANGE, IDC_CALC_PROGRAMS, &CCalculatorDlg::OnSelectionChange))

CCalculatorDlg::CCalculatorDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CCalculatorDlg::DoDataExchange(CDataExchange *dx)
{
  // The same calls serve both directions: dx decides whether the boxes are set from _choices or
  // read into it, as UpdateData(TRUE) does in OnOK.
  DDX_Check(dx, IDC_CALC_SELECTED_ONLY, _choices.selectedOnly);
  DDX_Check(dx, IDC_CALC_ALL_ANIMATIONS, _choices.allAnimations);
  DDX_Check(dx, IDC_CALC_ALL_LODS, _choices.allLods);
  DDX_Check(dx, IDC_CALC_TO_CAMERA, _choices.toCamera);
}

BOOL CCalculatorDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HICON icon = LoadIconResource(IDI_MAINFRAME);
  SendMessage(WM_SETICON, ICON_BIG, LPARAM(icon));
  SendMessage(WM_SETICON, ICON_SMALL, LPARAM(icon));
  FillList();
  return TRUE;
}

namespace
{
std::string ItemText(HWND list, LRESULT index)
{
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence one character more,
  // which the resize then removes.
  std::string text(size_t(::SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0)) + 1, '\0');
  text.resize(size_t(::SendMessageA(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()))));
  return text;
}
} // namespace

std::string CCalculatorDlg::ChosenTitle() const
{
  HWND list = ::GetDlgItem(_hWnd, IDC_CALC_PROGRAMS);
  LRESULT chosen = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  return chosen == LB_ERR ? std::string() : ItemText(list, chosen);
}

// The file the list took the title from, whatever dots the title holds.
std::string CCalculatorDlg::PathOf(const std::string &title) const { return CalcProgramFolder() + title + ".clc"; }

void CCalculatorDlg::FillList()
{
  HWND list = ::GetDlgItem(_hWnd, IDC_CALC_PROGRAMS);
  // Taken before the list is emptied, as the reset also loses the selection.
  std::string chosen = ChosenTitle();
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string &title : CalcProgramTitles()) ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(title.c_str()));
  // The first title (in the list's order) that begins with the one chosen before, letters
  // of either case alike; with none chosen before, the first.
  int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
  {
    std::string title = ItemText(list, i);
    // An empty earlier title matches the first entry. If "Box" was deleted, "boxes" can take its
    // place; if nothing begins with the old title, no entry is chosen.
    if (title.size() >= chosen.size() && CompareNoCaseAscii(title.substr(0, chosen.size()).c_str(), chosen.c_str()) == 0)
    {
      ::SendMessageA(list, LB_SETCURSEL, WPARAM(i), 0);
      break;
    }
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be updated here.
  UpdateButtons();
}

void CCalculatorDlg::UpdateButtons()
{
  BOOL chosen = ChosenTitle().empty() ? FALSE : TRUE;
  for (int id : {IDC_CALC_MODIFY, IDC_CALC_DELETE, IDOK}) ::EnableWindow(::GetDlgItem(_hWnd, id), chosen);
}

void CCalculatorDlg::OnSelectionChange() { UpdateButtons(); }

void CCalculatorDlg::OnNew()
{
  CCalcModifyDlg editor(this);
  editor.DoModal();
  // Filled again whatever the editor answered, so that a newly saved program appears.
  FillList();
}

void CCalculatorDlg::OnModify()
{
  std::string title = ChosenTitle();
  if (title.empty()) return;
  CCalcModifyDlg editor(this);
  editor._path = PathOf(title);
  editor.DoModal();
  FillList();
}

void CCalculatorDlg::OnDelete()
{
  std::string title = ChosenTitle();
  if (title.empty()) return;
  std::string_view text = DeleteQuestion;
  size_t at = text.find("%1");
  // The title is joined in between the two halves instead of being formatted, so a "%1" within a
  // title stays as it is. The 2 steps over the placeholder.
  std::string question = std::string(text.substr(0, at)) + title + std::string(text.substr(at + 2));
  if (ShowMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr, _hWnd) != IDYES) return;
  Platform::RemoveFileAt(PathOf(title).c_str());
  FillList();
}

void CCalculatorDlg::OnOK()
{
  std::string title = ChosenTitle();
  // UpdateData brings the check boxes into _choices before the dialog can close; the caller reads
  // them from there.
  if (title.empty() || !UpdateData(TRUE)) return;
  std::string path = PathOf(title);
  CalcProgram program;
  if (!program.Load(path.c_str()))
  {
    ShowMessageBox(CalcLoadErrorId, MB_OK | MB_ICONERROR, _hWnd);
    return;
  }
  CCalcInitDataDlg values(this);
  // A program without input lines gets IDOK from DoModal without a window, and so goes straight on
  // to the save.
  values._inputs = program._inputs;
  std::copy(std::begin(program._values), std::end(program._values), values._values);
  if (values.DoModal() != IDOK) return;
  // The run reads the file, so the values entered go into it first.
  std::copy(std::begin(values._values), std::end(values._values), program._values);
  if (!program.Save(path.c_str()))
  {
    ShowMessageBox(CCalcModifyDlg::SaveErrorText, MB_OK | MB_ICONERROR, nullptr, _hWnd);
    return;
  }
  // Set only after the save has succeeded, so IDOK comes with a path whose file holds the entered
  // values.
  _path = path;
  EndDialog(IDOK);
}
