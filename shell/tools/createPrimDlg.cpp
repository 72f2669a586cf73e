// The primitive dialog.
#include "shell/tools/createPrimDlg.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/res/resource.h"

#include "classlib/dataExchange.hpp"

// The template id doubles as the primitive's kind and decides which controls are exchanged.
// PrimitiveKindOfCommand turns a menu command into that id, the dialog edits _params through
// DoDataExchange, and the caller reads _params once DoModal has returned IDOK.
CCreatePrimDlg::CCreatePrimDlg(UINT templateId, CWnd *parent) : CDialog(templateId, parent), _templateId(templateId)
{
  _params.kind = int32_t(templateId);
}

BOOL CCreatePrimDlg::OnInitDialog()
{
  // Done before the base call, so that the first fill of the controls already shows the new count.
  // A count of 2 becomes 10, while 3 stays.
  if ((_templateId == IDD_CREATE_CIRCLE || _templateId == IDD_CREATE_CYLINDER) && _params.segmentsX < 3)
    _params.segmentsX = 10;
  return CDialog::OnInitDialog();
}

int32_t PrimitiveKindOfCommand(UINT command)
{
  switch (command)
  {
  case ID_PRIMITIVE_PLANE: return PrimitivePlane;
  case ID_PRIMITIVE_CIRCLE: return PrimitiveCircle;
  case ID_PRIMITIVE_CYLINDER: return PrimitiveCylinder;
  case ID_PRIMITIVE_BOX: return PrimitiveBox;
  case ID_PRIMITIVE_SPHERE: return PrimitiveSphere;
  default: return 0;
  }
}

namespace
{
// A segment count through an int field, kept within 1 to 1000.
void Segments(CDataExchange *dx, int id, uint32_t &value)
{
  int field = int(value);
  DDX_Text(dx, id, field);
  DDV_MinMaxInt(dx, field, int(PrimitiveParams::MinSegments), int(PrimitiveParams::MaxSegments));
  // Stored only while saving and while no check has failed, so an entry of 0 or 1001 leaves the
  // old count and a negative int never wraps to a huge unsigned one.
  if (dx->_save && !dx->_failed) value = uint32_t(field);
}

void Size(CDataExchange *dx, int id, float &value)
{
  DDX_Text(dx, id, value);
  DDV_MinMaxFloat(dx, value, 0.0, double(PrimitiveParams::MaxSize));
}
} // namespace

void CCreatePrimDlg::DoDataExchange(CDataExchange *dx)
{
  static const int floats[] = {IDC_PRIM_SIZE_X, IDC_PRIM_SIZE_Y, IDC_PRIM_SIZE_Z, IDC_PRIM_RADIUS, 0};
  // Has to come before the Size calls, which read the text of these fields. The list ends with 0.
  if (dx->_save) ReplaceDecimalComma(this, floats);
  // Relies on the plane template having the lowest id and the sphere the highest: with 295 to 299,
  // id 157 falls outside and every field is exchanged.
  bool all = _templateId < IDD_CREATE_PLANE || _templateId > IDD_CREATE_SPHERE;
  auto shows = [&](std::initializer_list<UINT> kinds) {
    if (all) return true;
    for (UINT k : kinds)
      if (k == _templateId) return true;
    return false;
  };
  if (shows({IDD_CREATE_PLANE, IDD_CREATE_CIRCLE, IDD_CREATE_CYLINDER, IDD_CREATE_BOX, IDD_CREATE_SPHERE}))
    Segments(dx, IDC_PRIM_SEGMENTS_X, _params.segmentsX);
  if (shows({IDD_CREATE_PLANE, IDD_CREATE_BOX, IDD_CREATE_SPHERE})) Segments(dx, IDC_PRIM_SEGMENTS_Y, _params.segmentsY);
  if (shows({IDD_CREATE_CYLINDER, IDD_CREATE_BOX})) Segments(dx, IDC_PRIM_SEGMENTS_Z, _params.segmentsZ);
  if (shows({IDD_CREATE_CIRCLE, IDD_CREATE_CYLINDER})) Size(dx, IDC_PRIM_RADIUS, _params.radius);
  if (shows({IDD_CREATE_PLANE, IDD_CREATE_BOX, IDD_CREATE_SPHERE})) Size(dx, IDC_PRIM_SIZE_X, _params.sizeX);
  if (shows({IDD_CREATE_PLANE, IDD_CREATE_BOX, IDD_CREATE_SPHERE})) Size(dx, IDC_PRIM_SIZE_Y, _params.sizeY);
  if (shows({IDD_CREATE_CYLINDER, IDD_CREATE_BOX, IDD_CREATE_SPHERE})) Size(dx, IDC_PRIM_SIZE_Z, _params.sizeZ);
  if (shows({IDD_CREATE_CIRCLE, IDD_CREATE_CYLINDER}))
  {
    int centre = _params.centre ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, IDC_PRIM_CIRCLE_CENTER, centre);
    _params.centre = centre == BST_CHECKED ? 1 : 0;
  }
  // Goes through a copy because DDX_Radio yields -1 when no button is set; the record then keeps
  // its earlier alignment.
  int align = _params.align;
  DDX_Radio(dx, IDC_PRIM_CENTER_TO_PIN, align);
  if (align >= 0) _params.align = align;
}
