#pragma once
// The calculator's list of programs (template 217): the "*.clc" files of the program
// folder by title, New, Modify and Delete, and the options of a run. OK loads the chosen
// program, asks for its input values (CCalcInitDataDlg), saves them back into the file
// and closes with the program's path in _path; a cancelled input dialog keeps the list
// open. Modify, Delete and OK are greyed while no program is chosen.

#include "shell/res/resource.h"

#include "classlib/dialog.hpp"

#include <string>

class CCalculatorDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_CALCULATOR;
  static constexpr const char *DeleteQuestion = "Do you really want to delete the calculator program \"%1\"?";

  // The check boxes; the caller keeps them from one run to the next.
  struct Choices
  {
    int selectedOnly = BST_CHECKED;
    int allAnimations = BST_UNCHECKED;
    int allLods = BST_UNCHECKED;
    int toCamera = BST_UNCHECKED;
  };

  explicit CCalculatorDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnNew();
  void OnModify();
  void OnDelete();
  void OnSelectionChange();

  Choices _choices;
  // After IDOK: the chosen program's file.
  std::string _path;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  // Lists the programs again and chooses the first one that begins with the title chosen
  // before.
  void FillList();
  void UpdateButtons();
  // The chosen title, empty when none is chosen.
  std::string ChosenTitle() const;
  std::string PathOf(const std::string &title) const;
};
