// The coordinates, measuring, extrude segments and hierarchy bars.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/doc/morphek2Doc.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"

#include "shell/bars/smallBars.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"
#include "classlib/menu.hpp"
#include "classlib/view.hpp"

#include <cstdio>

// Runs four docked bars, whose Create methods make the window through CreateBar and stop with
// false if that fails. Typed coordinates travel from the key handling through the loss of focus to
// the document's pin, after which the views are refreshed. Measuring goes the other way, from the
// pin and a target point to six text fields. The extrude count has no variable of its own and
// lives in its edit field. The centre helper falls back to the document's active level when given
// null, and gives the origin when there is none.
Vector3P GetSelectionCenter(const ObjectData *level, bool selectedOnly)
{
  if (!level && GDocument)
    level = GDocument->GetModel()->Active();
  return level ? SelectionCenter(*level, selectedOnly) : Vector3P(0, 0, 0);
}

VX_MESSAGES(CPtInfoBar, CSideBar,
  Msg::Control(EN_KILLFOCUS, IDC_POSITION_X, &CPtInfoBar::OnXKillFocus),
  Msg::Control(EN_KILLFOCUS, IDC_POSITION_Y, &CPtInfoBar::OnYKillFocus),
  Msg::Control(EN_KILLFOCUS, IDC_POSITION_Z, &CPtInfoBar::OnZKillFocus))

bool CPtInfoBar::Create(CFrameWnd *frame)
{
  if (!CreateBar(frame, TemplateId, kBarAlignTop | kBarBorderBottom, ID_VIEW_CURRENT_POSITION, 203))
    return false;
  LoadBarSize(*this, 0, 0);
  _typed = false;
  return true;
}

BOOL CPtInfoBar::PreTranslateMessage(MSG *msg)
{
  // Tab and Shift move between the fields without changing them, so they do not count as typing.
  bool key = msg->message == WM_KEYDOWN && msg->wParam != VK_TAB && msg->wParam != VK_SHIFT;
  if (::IsDialogMessageA(_hWnd, msg))
  {
    // Set after the dialog manager has dispatched the key, so a focus loss caused by this very key
    // still sees the earlier value.
    if (key)
      _typed = true;
    return TRUE;
  }
  return CSideBar::PreTranslateMessage(msg);
}

void CPtInfoBar::FieldLostFocus(int axis)
{
  // Without this test, just passing through a field would set the pin from whatever text stands in
  // it.
  if (!_typed)
    return;
  _typed = false;
  // The control is found as IDC_POSITION_X plus the axis, so the ids of X, Y and Z must be
  // consecutive.
  char text[128] = {};
  ::GetDlgItemTextA(_hWnd, IDC_POSITION_X + axis, text, sizeof text);
  ApplyText(axis, text);
  if (axis == 2)
    if (CFrameWnd *frame = GetDockingFrame(); frame && frame->GetActiveView())
      frame->GetActiveView()->SetFocus();
}

void CPtInfoBar::ApplyText(int axis, const char *text)
{
  float value = 0;
  bool relative = false;
  if (!ParsePinText(text, value, relative))
  {
    ++_beeps;
    ::MessageBeep(MB_ICONINFORMATION);
    return;
  }
  if (!GDocument)
    return;
  // With the pin at 2.5 and a parsed value of 1, a relative entry gives 3.5 and a plain one gives
  // 1.
  GDocument->_pin[axis] = relative ? GDocument->_pin[axis] + value : value;
  GDocument->RefreshViews();
}

VX_MESSAGES(CMeasureBar, CSideBar, MessageEntry{})

bool CMeasureBar::Create(CFrameWnd *frame)
{
  _keepsSize = false;
  if (!CreateBar(frame, TemplateId, kBarAlignLeft | kBarBorderRight, ID_VIEW_MEASURING, 250))
    return false;
  ::CheckRadioButton(_hWnd, IDC_MEASURE_TO_CURSOR, IDC_MEASURE_TO_SELECTION, IDC_MEASURE_TO_CURSOR);
  return true;
}

// Left empty, so the base class's update does not run for this bar's controls.
void CMeasureBar::OnUpdateCmdUI(CFrameWnd *, bool) {}

void CMeasureBar::Update(const Vector3P &cursor, const Vector3P &pin)
{
  bool toSelection = ::IsDlgButtonChecked(_hWnd, IDC_MEASURE_TO_SELECTION) == BST_CHECKED;
  // With nothing selected the centre is the origin, and the fields then show the way from the pin
  // to the origin.
  Vector3P target = toSelection ? GetSelectionCenter(nullptr, true) : cursor;
  const float point[3] = {target[0], target[1], target[2]}, from[3] = {pin[0], pin[1], pin[2]};
  Measure measure = MeasureFromPin(point, from);
  const struct
  {
    int id;
    float value;
  } fields[] = {{IDC_MEASURE_DISTANCE, measure.distance}, {IDC_MEASURE_X, measure.direction[0]},
                {IDC_MEASURE_Y, measure.direction[1]},    {IDC_MEASURE_Z, measure.direction[2]},
                {IDC_MEASURE_AZIMUTH, measure.azimuth},   {IDC_MEASURE_ZENITH, measure.zenith}};
  // The longest float takes a sign, 39 digits, a point, three decimals and the terminator, 45
  // bytes in all, so 64 are enough.
  char text[64];
  for (const auto &field : fields)
  {
    std::snprintf(text, sizeof text, "%.3f", double(field.value));
    ::SetDlgItemTextA(_hWnd, field.id, text);
  }
}

VX_MESSAGES(CExtrudeStepsBar, CSideBar,
  Msg::Notify(UDN_DELTAPOS, IDC_EXTRUDE_SPIN, &CExtrudeStepsBar::OnSpin),
  Msg::Size(&CExtrudeStepsBar::OnSize))

bool CExtrudeStepsBar::Create(CFrameWnd *frame)
{
  if (!CreateBar(frame, TemplateId, kBarAlignTop | kBarBorderBottom, ID_VIEW_EXTRUDE_SEGMENTS, 10074))
    return false;
  RECT client;
  GetClientRect(&client);
  // The template's own size is the base for the first shift in OnSize. It is recorded before
  // LoadBarSize, so a size change made there is measured from it.
  _laidOut = {client.right, client.bottom};
  LoadBarSize(*this, 0, 0);
  ::SetDlgItemTextA(_hWnd, IDC_EXTRUDE_SEGMENTS, "1");
  return true;
}

int32_t CExtrudeStepsBar::GetSegments() const
{
  char text[32] = {};
  ::GetDlgItemTextA(_hWnd, IDC_EXTRUDE_SEGMENTS, text, sizeof text);
  return SegmentsFromText(text);
}

void CExtrudeStepsBar::OnSpin(NMHDR *header, LRESULT *result)
{
  auto *change = reinterpret_cast<NMUPDOWN *>(header);
  char text[32];
  // The step starts from the number now in the field, so a typed count is stepped on from there.
  std::snprintf(text, sizeof text, "%d", int(StepSegments(GetSegments(), change->iDelta)));
  ::SetDlgItemTextA(_hWnd, IDC_EXTRUDE_SEGMENTS, text);
  *result = 0;
}

void CExtrudeStepsBar::OnSize(UINT type, int cx, int cy)
{
  CSideBar::OnSize(type, cx, cy);
  HWND label = ::GetDlgItem(_hWnd, IDC_EXTRUDE_LABEL), edit = ::GetDlgItem(_hWnd, IDC_EXTRUDE_SEGMENTS),
       spin = ::GetDlgItem(_hWnd, IDC_EXTRUDE_SPIN);
  // A zero width means Create has not recorded the base size yet. When the bar is narrower than
  // 50, _laidOut stays as it was, and the next wide enough size makes up the whole difference.
  if (cx < 50 || !label || !edit || !spin || _laidOut.cx == 0)
    return;
  // Differences from the last layout: going from 200 to 230 wide gives a dx of 30.
  int dx = cx - _laidOut.cx, dy = cy - _laidOut.cy;
  HDWP moves = ::BeginDeferWindowPos(3);
  moves = DeferMoveChild(moves, label, 0, 0, dx, 0);
  moves = DeferMoveChild(moves, edit, dx, dy, 0, 0);
  moves = DeferMoveChild(moves, spin, dx, dy, 0, 0);
  ::EndDeferWindowPos(moves);
  // Without this the next size message would apply the same shift again.
  _laidOut = {cx, cy};
}

VX_MESSAGES(CHierarchyDlg, CSideBar, Msg::Notify(NM_RCLICK, IDC_HIERARCHY_TREE, &CHierarchyDlg::OnRightClick))

bool CHierarchyDlg::Create(CFrameWnd *frame)
{
  _fillControl = IDC_HIERARCHY_TREE;
  if (!CreateBar(frame, TemplateId, kBarAlignLeft | kBarBorderRight, ID_VIEW_HIERARCHY, 259))
    return false;
  ::SendDlgItemMessageA(_hWnd, IDC_HIERARCHY_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL,
                        reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(GBarImages)));
  LoadBarSize(*this, 160, 0);
  return true;
}

void CHierarchyDlg::BuildMenu(CMenu &menu) const
{
  LoadPopupMenu(IDR_HIERARCHY_MENU, menu);
  // With no current node in the tree there is nothing to delete or combine, so both items are
  // greyed.
  if (!::SendDlgItemMessageA(_hWnd, IDC_HIERARCHY_TREE, TVM_GETNEXTITEM, TVGN_CARET, 0))
    for (UINT id : {ID_HIERARCHY_DELETE, ID_HIERARCHY_COMBINE})
      ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

// The tree has no nodes yet: the menu is made and dropped, and nothing shows.
void CHierarchyDlg::OnRightClick(NMHDR *, LRESULT *result)
{
  CMenu menu;
  BuildMenu(menu);
  *result = 0;
}
