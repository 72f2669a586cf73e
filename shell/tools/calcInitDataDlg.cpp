// The input values of a calculator program.
#include "shell/tools/calcInitDataDlg.hpp"

#include "tools/calc/calcInputs.hpp"

#include <algorithm>
#include <cstring>

// Shows a window of rows over the input lines and edits the values in a working copy. Each scroll
// first stores the shown edits into that copy, then lays the rows out again from the new first
// line. Only OK carries the copy back to the caller's values.
VX_MESSAGES(CCalcInitDataDlg, CDialog, Msg::VScroll(&CCalcInitDataDlg::OnVScroll))

CCalcInitDataDlg::CCalcInitDataDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

INT_PTR CCalcInitDataDlg::DoModal()
{
  _lines = SplitCalcInputLines(_inputs);
  if (_lines.empty()) return IDOK;
  return CDialog::DoModal();
}

BOOL CCalcInitDataDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _lines = SplitCalcInputLines(_inputs);
  std::memcpy(_work, _values, sizeof _work);
  for (int row = 0; row < Rows; ++row) _edits[row].SubclassDlgItem(IDC_CALC_VALUE0 + row, this);
  // With the page set, the thumb stops at the last line index minus the page plus one. For 20
  // lines the range is 0 to 19 and the thumb ends at 12, the same limit OnVScroll computes as 20 -
  // 8.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, int(_lines.size()) - 1), Rows, 0, 0};
  ::SetScrollInfo(::GetDlgItem(_hWnd, IDC_CALC_SCROLL), SB_CTL, &info, TRUE);
  LayOut(0);
  return TRUE;
}

void CCalcInitDataDlg::LayOut(int first)
{
  _first = first;
  for (int row = 0; row < Rows; ++row)
  {
    HWND label = ::GetDlgItem(_hWnd, IDC_CALC_LABEL0 + row);
    CEditEx &edit = _edits[row];
    size_t line = size_t(first + row);
    // Cleared first, so that a hidden or separator row is skipped by StoreRows and its old text
    // overwrites no variable.
    edit._variable = -1;
    if (line >= _lines.size())
    {
      ::ShowWindow(label, SW_HIDE);
      edit.ShowWindow(SW_HIDE);
      continue;
    }
    CalcInputRow input = ParseCalcInputLine(_lines[line]);
    ::ShowWindow(label, SW_SHOW);
    if (input.variable < 0)
    {
      ::SetWindowTextA(label, Separator);
      edit.ShowWindow(SW_HIDE);
      continue;
    }
    ::SetWindowTextA(label, input.label.c_str());
    edit._variable = input.variable;
    edit.SetWindowText(FormatCalcInput(_work[input.variable]).c_str());
    edit.ShowWindow(SW_SHOW);
  }
}

void CCalcInitDataDlg::StoreRows()
{
  for (CEditEx &edit : _edits)
    if (edit._variable >= 0) _work[edit._variable] = ParseCalcInput(static_cast<const char *>(edit.GetText()));
}

void CCalcInitDataDlg::OnVScroll(UINT code, UINT position, CWnd *)
{
  HWND bar = ::GetDlgItem(_hWnd, IDC_CALC_SCROLL);
  int last = std::max(0, int(_lines.size()) - Rows);
  int first = _first;
  switch (code)
  {
  case SB_LINEUP: first -= 1; break;
  case SB_LINEDOWN: first += 1; break;
  // A page moves six of the eight rows, so two stay in sight.
  case SB_PAGEUP: first -= 6; break;
  case SB_PAGEDOWN: first += 6; break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION: first = int(position); break;
  default: return;
  }
  first = std::clamp(first, 0, last);
  // While the thumb is dragged the bar draws itself.
  ::SetScrollPos(bar, SB_CTL, first, code == SB_THUMBTRACK ? FALSE : TRUE);
  // Storing must precede LayOut, which replaces the text and the variable of the edits.
  StoreRows();
  LayOut(first);
}

void CCalcInitDataDlg::OnOK()
{
  StoreRows();
  std::memcpy(_values, _work, sizeof _values);
  EndDialog(IDOK);
}
