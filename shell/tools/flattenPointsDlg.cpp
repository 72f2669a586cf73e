// The flatten dialog and the plane of its answer.
#include "shell/tools/flattenPointsDlg.hpp"

#include "shell/res/resource.h"

#include "model/objectData.hpp"

#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

// Asks for a plane and a centre, then FlattenPointsCommand builds the command from a normal chosen
// by the mode and a point for the plane to pass through.
void CFlattenPointsDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Radio(dx, IDC_FLATTEN_FRONT, _mode);
  DDX_Check(dx, IDC_FLATTEN_CENTER_TO_PIN, _centerToPin);
}

void CFlattenPointsDlg::OnOK()
{
  // Brings the controls into _mode first; until then it still holds the mode the dialog opened
  // with.
  if (!UpdateData(TRUE)) return;
  if (_mode == Fitted && _level && _level->CountSelectedPoints() == 0)
  {
    ShowMessageBox(NoPointsText, MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
    return;
  }
  EndDialog(IDOK);
}

CICommand *FlattenPointsCommand(const CFlattenPointsDlg &dialog, const ObjectData &level, const Vector3P &pin,
                                const G3dMatrix *inverseCamera)
{
  // Settled before the switch, because the fit below is handed this centre, be it the pin or the
  // mean.
  Vector3P centre = dialog._centerToPin ? pin : SelectedPointsCentre(level);
  Vector3P normal(0, 0, 1);
  switch (dialog._mode)
  {
  case CFlattenPointsDlg::Left: normal = Vector3P(1, 0, 0); break;
  case CFlattenPointsDlg::Top: normal = Vector3P(0, 1, 0); break;
  case CFlattenPointsDlg::ViewPlane:
    if (inverseCamera) normal = ViewPlaneNormal(*inverseCamera);
    break;
  case CFlattenPointsDlg::Fitted:
    if (!FitPlaneNormal(level, centre, normal)) return nullptr;
    break;
  default: break;
  }
  return new CIFlattenPoints(PlaneThrough(normal, centre));
}
