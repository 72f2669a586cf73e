#pragma once
// The weight automation dialog (template 270 "Weight Automation"): the level with the
// skeleton, the definition file (its drop-down opens a file dialog), the default gradient
// and solid radii and texture for "Create File", the definition text with "Load File" and
// "Save File", and "Find Bones". Its values are kept for the program's run. After OK the
// caller runs the automation (Run) on the model.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "tools/weights/weightAutomation.hpp"

#include "classlib/dialog.hpp"

#include <string>

class CWeightAutoDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 270;
  // Closes a drop-down and shows its file dialog once the drop-down message is done.
  static constexpr UINT BrowseMessage = WM_APP + 70;
  static constexpr const char *SameLevelText = "Vybrals stejny LOD jako je aktualni. Tohle nesmis!";

  explicit CWeightAutoDlg(LODObject &model, CWnd *parent = nullptr);

  // The values kept for the program's run.
  struct Remembered
  {
    int32_t level = -1;
    std::string definition;
    std::string gradient = "1.000";
    std::string solid = "0.000";
    bool findBones = false;
  };
  static Remembered GRemembered;

  // The automation with the dialog's settings: 0, or -1 after a message.
  int32_t Run();

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  void OnOK() override;

private:
  int32_t ChosenLevel() const;
  std::string Text(int id) const;
  void CreateFile();
  void LoadFile();
  void SaveFile();
  void Browse(int combo);

  LODObject &_model;
};
