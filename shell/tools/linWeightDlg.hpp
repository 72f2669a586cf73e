#pragma once
// The linear weight dialog (template 250, "Linear Deform"): the points selected when it
// opens get weights along a screen direction, 1 where the direction starts and 0 where it
// ends. The four buttons set the direction and apply; a line dragged in the white frame
// (drawn as an XOR rubber line) gives any direction and applies. Every apply is an action
// "Make Selection" of its own; "Close" only ends the dialog. The bounding rectangle of
// the points is drawn into the view.

#include "shell/res/propTools.h"

#include "base/Math/g3dMatrix.hpp"
#include "model/selection.hpp"
#include "tools/weights/linearWeights.hpp"

#include "classlib/dialog.hpp"

#include <vector>

class ObjectData;

class CLinWeightDlg : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_LINEAR_WEIGHT;
  // Posted after opening and after each apply: the rectangle is drawn once the messages
  // before it (the change's repaint among them) are through.
  static constexpr UINT DrawBoundsLater = WM_APP + 0x250;

  // The view's combined (camera and screen) matrix over the level.
  CLinWeightDlg(const G3dMatrix &camera, ObjectData &level, CWnd *parent = nullptr);
  VX_DECLARE_MESSAGES();

  void OnDirection(UINT id);
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  LRESULT OnDrawBoundsLater(WPARAM, LPARAM);

  // The direction the last apply used (x, y in screen pixels, y down).
  float _dx = 0, _dy = 1;

protected:
  BOOL OnInitDialog() override;

private:
  void Apply();
  // The points' bounding rectangle in the active view (black, hollow).
  void DrawBounds() const;
  // The rubber line from the press to the point, in XOR (a second draw takes it away).
  void DrawRubberLine(POINT end) const;

  G3dMatrix _camera;
  ObjectData &_level;
  // The selection at opening: its points are weighted, its faces kept.
  Selection _copy;
  std::vector<RampPoint> _points;
  bool _dragging = false;
  POINT _start = {}, _last = {};
};
