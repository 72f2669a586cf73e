// The merge-near dialog and its Detect button.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "model/objectData.hpp"
#include "shell/bars/mergeNearDlg.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/bars/mergeNearDetect.hpp"
#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

#include <vector>

// Builds the suggested merge distance from the selected points of the level the caller set and
// shows it in the edit. The text becomes a number through DoDataExchange when the dialog saves;
// Detect writes the member and the edit directly.
VX_MESSAGES(CMergeNearDlg, CDialog, Msg::Command(IDC_MERGE_NEAR_DETECT, &CMergeNearDlg::OnDetect))

CMergeNearDlg::CMergeNearDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

void CMergeNearDlg::DoDataExchange(CDataExchange *dx)
{
  static const int floats[] = {IDC_MERGE_NEAR_DISTANCE, 0};
  // Only saving reads text typed by the user, so the comma is replaced just before DDX_Text parses
  // it.
  if (dx->_save)
    ReplaceDecimalComma(this, floats);
  DDX_Text(dx, IDC_MERGE_NEAR_DISTANCE, _distance);
}

void CMergeNearDlg::OnDetect()
{
  if (!_level)
    return;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
  const Selection &sel = *_level->GetSelection();
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < _level->NPoints(); ++i)
    if (sel.PointSelected(i))
      points.push_back(_level->Point(i).Position());
  float suggestion;
  // With nothing selected there are no distances and the edit keeps its text. One selected point
  // gives span 0, so the suggestion is NoNeighbourDistance, 1000000.
  if (DetectMergeDistance(points.data(), int32_t(points.size()), suggestion))
  {
    _distance = suggestion;
    CDataExchange dx(this, false);
    DDX_Text(&dx, IDC_MERGE_NEAR_DISTANCE, _distance);
  }
  ::SetCursor(previous);
}

CMergeNearDlg &GetMergeNearDialog()
{
  static CMergeNearDlg dialog;
  return dialog;
}
