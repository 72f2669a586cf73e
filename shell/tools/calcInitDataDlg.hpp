#pragma once
// The input values of a calculator program (template 218): eight rows of a label and an
// edit, scrolled over the program's input lines by a vertical scroll bar. A line "F:Faktor"
// shows the label "Faktor" and the value of F with three decimals; any other line is a
// separator. The caller sets _inputs and _values; after IDOK _values holds what was
// entered, after a cancel it is unchanged. Inputs without any line close at once with
// IDOK, so a program without inputs runs without the dialog.

#include "shell/res/resource.h"

#include "classlib/controls.hpp"
#include "classlib/dialog.hpp"

#include <cstdint>
#include <string>
#include <vector>

class CCalcInitDataDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_CALC_INIT_DATA;
  static constexpr int Rows = 8;
  static constexpr const char *Separator = "---------------------------------------------------------------------";

  // An edit that remembers the variable it shows (-1: none).
  class CEditEx : public CEdit
  {
  public:
    int32_t _variable = -1;
  };

  explicit CCalcInitDataDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  INT_PTR DoModal() override;
  void OnVScroll(UINT code, UINT position, CWnd *bar);

  std::string _inputs;
  float _values[26] = {};

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  // Shows the lines from the first one on.
  void LayOut(int first);
  // Reads every shown edit into its variable.
  void StoreRows();

  std::vector<std::string> _lines;
  float _work[26] = {};
  CEditEx _edits[Rows];
  int _first = 0;
};
