// The import options dialog and its profile values.
#include "document/doc/qzAnmImportDlg_win.hpp"

#include "classlib/application.hpp"
#include "classlib/dataExchange.hpp"

#include <cstdio>

namespace
{
// Loads the import options from the profile into the dialog's fields, and on OK copies the checked
// fields to _options and back to the profile. The fields pass through DoDataExchange in both
// directions, so they must be set before the base OnInitDialog runs and are read only after
// UpdateData succeeds.
const char *const Section = "Maya Import";
const char *const InvertEntries[3] = {"Invert X", "Invert Y", "Invert Z"};
} // namespace

CQZANMImportDlg::CQZANMImportDlg(bool objMode, CWnd *parent) : CDialog(TemplateId, parent), _objMode(objMode) {}

void CQZANMImportDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Check(dx, IDC_QZANM_INVERT_X, _invert[0]);
  DDX_Check(dx, IDC_QZANM_INVERT_Y, _invert[1]);
  DDX_Check(dx, IDC_QZANM_INVERT_Z, _invert[2]);
  DDX_Text(dx, IDC_QZANM_SCALE, _scale);
  // Each range check directly follows the transfer of its own field, so that a failure refers to
  // that control.
  DDV_MinMaxFloat(dx, _scale, AnimationScaleMin, AnimationScaleMax);
  DDX_Text(dx, IDC_QZANM_ANGLE, _angle);
  DDV_MinMaxInt(dx, _angle, 0, AnimationAngleMax);
}

BOOL CQZANMImportDlg::OnInitDialog()
{
  CWinApp *app = GetApp();
  CString scale = app ? app->GetProfileString(Section, "Master Scale", "0.01") : CString("0.01");
  // The order is X, Y, Z, angle; without an application these values stand, and they equal the
  // fallbacks of the profile reads below.
  int32_t stored[4] = {0, 0, 0, 80};
  if (app)
  {
    for (int i = 0; i < 3; ++i) stored[i] = int32_t(app->GetProfileInt(Section, InvertEntries[i], 0));
    stored[3] = int32_t(app->GetProfileInt(Section, "Angle detect", 80));
  }
  _options = AnimationOptionsFromProfile(scale, stored[0], stored[1], stored[2], stored[3]);
  _scale = _options.masterScale;
  _invert[0] = _options.invertX;
  _invert[1] = _options.invertY;
  _invert[2] = _options.invertZ;
  _angle = _options.angle;
  CDialog::OnInitDialog();
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_QZANM_ANGLE), _objMode ? TRUE : FALSE);
  return TRUE;
}

void CQZANMImportDlg::OnOK()
{
  // A value that fails its range check ends here: the dialog stays open, and neither _options nor
  // the profile changes.
  if (!UpdateData(TRUE))
    return;
  _options.masterScale = _scale;
  _options.invertX = _invert[0] != 0;
  _options.invertY = _invert[1] != 0;
  _options.invertZ = _invert[2] != 0;
  _options.angle = _angle;
  if (CWinApp *app = GetApp())
  {
    char text[64];
    // The scale is stored as text with six decimals, so 0.01 becomes "0.010000".
    std::snprintf(text, sizeof text, "%f", double(_scale));
    app->WriteProfileString(Section, "Master Scale", text);
    for (int i = 0; i < 3; ++i) app->WriteProfileInt(Section, InvertEntries[i], _invert[i]);
    app->WriteProfileInt(Section, "Angle detect", _angle);
  }
  CDialog::OnOK();
}
