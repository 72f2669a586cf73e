#pragma once
// The space-warp dialog (template 196, "Space Warp"): Start, End and Distance with spin
// buttons, the curve they make drawn in the owner-drawn "Function" button, the named
// selection that restricts the warp ("<all points>" for none) and "Save to selection".
// One dialog serves the program's run, so its settings stay from one use to the next.

#include "shell/res/propTools.h"

#include "tools/weights/spaceWarp.hpp"

#include "classlib/dialog.hpp"

class ObjectData;

class CSpaceWarpDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_SPACE_WARP;
  static constexpr const char *AllPoints = "<all points>";

  explicit CSpaceWarpDlg(CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnFieldChange();
  void OnSpin(NMHDR *header, LRESULT *result);
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);

  // The level whose named selections the combo box offers; null cancels the dialog.
  ObjectData *_level = nullptr;
  SpaceWarpSettings _settings;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  bool _filling = false;
};

// The one dialog of the program's run, which keeps its last values.
extern CSpaceWarpDlg GSpaceWarpDlg;
CSpaceWarpDlg &GetSpaceWarpDialog();
