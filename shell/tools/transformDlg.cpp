// The transform dialog: the kind's values, the delayed preview, the entry of the document.
// The model's and the document's headers come before the Windows headers, whose macros
// (near, far) they would meet otherwise.
#include "document/doc/docCore.hpp"
#include "document/doc/editingTools.hpp"
#include "model/lodObject.hpp"

#include "shell/tools/transformDlg.hpp"

#include "classlib/dataExchange.hpp"
#include "classlib/testSeams.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Takes three values and some options for moving, rotating or scaling points, and shows the result
// without keeping it. OnValueChange reports edits to the countdown, OnTimer ticks it, and Preview,
// run by the countdown or the button, moves the active level's points, has them drawn and puts
// them back. So Cancel has nothing to undo in the model. OnOK reads the fields into _params and
// remembers them for the kind, and the entry set by InstallTransformDialog hands them to the
// caller.
CTransformDlg *GCurrent = nullptr;
const int ValueFields[] = {IDC_TRANSFORM_X, IDC_TRANSFORM_Y, IDC_TRANSFORM_Z};

const char *CaptionOf(int32_t kind)
{
  // Any kind other than rotate and scale gets the move caption.
  return kind == TransformRotate ? "Rotate Points" : kind == TransformScale ? "Scale Points" : "Move Points";
}

Vector3P Transformed(const G3dMatrix &m, const Vector3P &p)
{
  // A w other than 1 is divided out: (2, 4, 6) with w 2 becomes (1, 2, 3). A w of 0 cannot be
  // divided by, so that point stays as computed.
  float out[3];
  float w = Matrix44TransformPoint(m, &p.x, out);
  Vector3P moved(out[0], out[1], out[2]);
  return w != 1 && w != 0 ? moved * (1 / w) : moved;
}
} // namespace

VX_MESSAGES(CTransformDlg, CDialog,
  Msg::Control(EN_CHANGE, IDC_TRANSFORM_X, &CTransformDlg::OnValueChange),
  Msg::Control(EN_CHANGE, IDC_TRANSFORM_Y, &CTransformDlg::OnValueChange),
  Msg::Control(EN_CHANGE, IDC_TRANSFORM_Z, &CTransformDlg::OnValueChange),
  Msg::Command(IDC_TRANSFORM_ALL_LODS, &CTransformDlg::OnAllLods),
  Msg::Command(IDC_TRANSFORM_PREVIEW, &CTransformDlg::OnPreview),
  Msg::Timer(&CTransformDlg::OnTimer),
  Msg::Destroy(&CTransformDlg::OnDestroy))

CTransformDlg::CTransformDlg(DocumentCore &document, CWnd *parent) : CDialog(TemplateId, parent), _document(document) {}

void CTransformDlg::DoDataExchange(CDataExchange *dx)
{
  // DDX_Check works on int button states, so the flags pass through locals. They return to the
  // members only after a save in which no field failed.
  int allAnimations = _params.allAnimations, allLods = _params.allLods, relative = _params.relativeToPin;
  int selectedOnly = _params.selectedOnly, gizmo = _gizmo;
  DDX_Text(dx, IDC_TRANSFORM_X, _params.x);
  DDX_Text(dx, IDC_TRANSFORM_Y, _params.y);
  DDX_Text(dx, IDC_TRANSFORM_Z, _params.z);
  DDX_Check(dx, IDC_TRANSFORM_ALL_ANIMATIONS, allAnimations);
  DDX_Check(dx, IDC_TRANSFORM_ALL_LODS, allLods);
  DDX_Check(dx, IDC_TRANSFORM_RELATIVE_PIN, relative);
  DDX_Check(dx, IDC_TRANSFORM_SELECTED_ONLY, selectedOnly);
  DDX_Check(dx, IDC_TRANSFORM_GIZMO, gizmo);
  if (dx->_save && !dx->_failed)
  {
    _params.allAnimations = allAnimations == BST_CHECKED;
    _params.allLods = allLods == BST_CHECKED;
    _params.relativeToPin = relative == BST_CHECKED;
    _params.selectedOnly = selectedOnly == BST_CHECKED;
    _gizmo = gizmo == BST_CHECKED;
  }
}

BOOL CTransformDlg::OnInitDialog()
{
  // The kind's last values must be in _params before the base call, which fills the fields from
  // it. OnAllLods comes after that call because it reads the check box.
  ApplyKindValues(LastTransformValues(_params.commandId), _params);
  // Filling the edits sends EN_CHANGE, which OnValueChange would otherwise take for an edit by the
  // user.
  _filling = true;
  CDialog::OnInitDialog();
  _filling = false;
  SetWindowText(CaptionOf(_params.commandId));
  OnAllLods();
  GTimerClock->SetTimer(_hWnd, PreviewTimer, PreviewPeriodMs, nullptr);
  _countdown.Finished();
  GCurrent = this;
  return TRUE;
}

void CTransformDlg::OnDestroy()
{
  GTimerClock->KillTimer(_hWnd, PreviewTimer);
  if (GCurrent == this) GCurrent = nullptr;
}

CTransformDlg *CTransformDlg::Current() { return GCurrent; }

void CTransformDlg::OnValueChange()
{
  if (!_filling) _countdown.Edited();
}

void CTransformDlg::OnAllLods()
{
  bool allLods = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_ALL_LODS) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_TRANSFORM_SELECTED_ONLY), allLods ? FALSE : TRUE);
}

void CTransformDlg::OnTimer(UINT_PTR id)
{
  if (id == PreviewTimer && _countdown.Tick()) Preview();
}

void CTransformDlg::OnPreview() { Preview(); }

bool CTransformDlg::ReadQuietly(TransformParams &params, bool &gizmo)
{
  // The values are stored one by one, so a false return can leave params half filled: with a bad
  // Y, X is already written. Preview therefore passes copies.
  float *values[] = {&params.x, &params.y, &params.z};
  for (int k = 0; k < 3; ++k)
  {
    HWND edit = ::GetDlgItem(_hWnd, ValueFields[k]);
    ReplaceDecimalCommaIn(edit);
    char text[64] = {};
    ::GetWindowTextA(edit, text, sizeof text);
    double value;
    if (!ParseFloatField(text, value)) return false;
    *values[k] = float(value);
  }
  params.allAnimations = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_ALL_ANIMATIONS) == BST_CHECKED;
  params.allLods = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_ALL_LODS) == BST_CHECKED;
  params.relativeToPin = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_RELATIVE_PIN) == BST_CHECKED;
  params.selectedOnly = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_SELECTED_ONLY) == BST_CHECKED;
  gizmo = ::IsDlgButtonChecked(_hWnd, IDC_TRANSFORM_GIZMO) == BST_CHECKED;
  return true;
}

void CTransformDlg::Preview()
{
  _countdown.Finished();
  // Copies, so that what is typed reaches _params through OnOK and not through a preview.
  TransformParams params = _params;
  bool gizmo = _gizmo;
  ObjectData *level = _document.GetModel() ? _document.GetModel()->Active() : nullptr;
  // A decimal comma turned into a point is no edit of the user's.
  _filling = true;
  bool read = level && ReadQuietly(params, gizmo);
  _filling = false;
  if (!read) return;
  ++_previews;
  G3dMatrix m;
  params.MakeMatrix(*level, m);
  // The current points only, not the phases. With all levels on, the command moves every
  // point whatever the selection, so the preview shows them all moving, not only the
  // selected ones that "Selected Only" (disabled then, but still checked) would keep.
  bool selectedOnly = params.selectedOnly && !params.allLods;
  // The old position of each point is kept, moved or not, so the restoring loop needs no test.
  // With three points and only point 1 selected, one moves and all three are written back.
  std::vector<Vector3P> kept(size_t(level->NPoints()));
  for (int32_t i = 0; i < level->NPoints(); ++i)
  {
    kept[size_t(i)] = level->Point(i).Position();
    if (!selectedOnly || level->GetSelection()->PointSelected(i))
      level->Point(i).SetPosition(Transformed(m, kept[size_t(i)]));
  }
  // Saved even when the gizmo is off, so that the frame can be put back below without a condition.
  float frame[4][4];
  std::memcpy(frame, _document._frame, sizeof frame);
  if (gizmo)
  {
    G3dMatrix before, moved;
    std::memcpy(before.m, frame, sizeof before.m);
    g3dMatrixMultiply(before, m, moved);
    std::memcpy(_document._frame, moved.m, sizeof moved.m);
  }
  _document.RefreshViews();
  // Drawn now, while the points are moved.
  if (HWND owner = ::GetWindow(_hWnd, GW_OWNER))
    ::RedrawWindow(owner, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // RDW_UPDATENOW paints before RedrawWindow returns, so the frame and the points can go back now.
  // A return added between the move and this place would leave the model changed.
  std::memcpy(_document._frame, frame, sizeof frame);
  for (int32_t i = 0; i < level->NPoints(); ++i) level->Point(i).SetPosition(kept[size_t(i)]);
  _document.RefreshViews();
}

void CTransformDlg::OnOK()
{
  // A value that does not read keeps the dialog open and the kind's remembered values unchanged.
  if (!UpdateData(TRUE)) return;
  LastTransformValues(_params.commandId) = KindValuesOf(_params);
  EndDialog(IDOK);
}

void InstallTransformDialog()
{
  GetEditingTools().transformValues.run = [](DocumentCore &document, TransformParams &params, bool &gizmo) {
    // The values go in before DoModal, since OnInitDialog takes the kind from commandId. They come
    // back only on IDOK, so a cancelled dialog leaves the caller's params and gizmo alone.
    CTransformDlg dialog(document);
    dialog._params = params;
    dialog._gizmo = gizmo;
    if (dialog.DoModal() != IDOK) return false;
    params = dialog._params;
    gizmo = dialog._gizmo;
    return true;
  };
}
