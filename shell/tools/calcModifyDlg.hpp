#pragma once
// The calculator's program editor (template 219): the input lines, the three options, the
// init, points and faces programs and the name under which the program is saved in the
// program folder. OK refuses an empty name, selects the character before the place where
// a program stops compiling, refuses texts holding "~" (the file cannot hold them) and
// saves; the dialog closes only once the program is saved. "Set Varibles" edits the
// values of all 26 variables, "Help" opens "clchelp.htm" beside the program with the
// shell's default action.

#include "shell/res/resource.h"

#include "tools/calc/calcProgram.hpp"

#include "classlib/dialog.hpp"

#include <string>

class CCalcModifyDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_CALC_MODIFY;
  static constexpr const char *NoNameText = "You must enter a name of the program";
  static constexpr const char *SaveErrorText = "Unable to save program. Check for valid name.";
  static constexpr const char *SectionMarkText = "A calculator program cannot hold the character \"~\".";
  static constexpr const char *HelpFile = "clchelp.htm";

  explicit CCalcModifyDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  // Loads the program of _path first (an unreadable one, after the message, opens the
  // editor empty).
  INT_PTR DoModal() override;
  void OnSetVariables();
  void OnHelp();

  // The program's file, empty for a new program.
  std::string _path;
  CalcProgram _program;
  std::string _name;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::string Text(int id) const;
  // The program from the controls (texts with "\n" line ends).
  void ReadControls();
};
