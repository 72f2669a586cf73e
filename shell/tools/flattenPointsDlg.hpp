#pragma once
// The flatten dialog (template 246 "Flatten Points"): the plane ("Front plane", "Left
// plane", "Top plane", "Current view plane", "Aproximate plane from selection"; the view
// plane at first) and "Center to pin". FlattenPointsCommand turns its answer into the
// command.

// The model's headers come before the Windows headers, whose macros (near, far) they would
// meet otherwise.
#include "tools/shape/flatten.hpp"

#include "classlib/dialog.hpp"

class CFlattenPointsDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = 246;
  enum Mode : int32_t
  {
    Front,
    Left,
    Top,
    ViewPlane,
    Fitted
  };

  // The level whose selected points the fitted plane needs (none: OK is not checked).
  explicit CFlattenPointsDlg(const ObjectData *level, CWnd *parent = nullptr)
    : CDialog(TemplateId, parent), _level(level)
  {
  }

  int _mode = ViewPlane;
  int _centerToPin = 0;

  // What OK says when the fitted plane has no selected point to fit.
  static constexpr const char *NoPointsText = "No point is selected: a plane cannot be fitted to the selection.";

protected:
  void DoDataExchange(CDataExchange *dx) override;
  // Stays open, with a message, when the fitted plane has no selected point.
  void OnOK() override;

private:
  const ObjectData *_level;
};

// The plane of the dialog's choice for the level: through the pin or the mean of the
// selected points, its normal the axis of the mode, the view plane (from the inverse of
// the active view's camera; none: the front plane) or the plane fitted to the selected
// points. Null when the fitted plane has no point to fit.
CICommand *FlattenPointsCommand(const CFlattenPointsDlg &dialog, const ObjectData &level, const Vector3P &pin,
                                const G3dMatrix *inverseCamera);
