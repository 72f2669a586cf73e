// The spherical and cylindrical mapping dialog.
#include "shell/tools/texMappingDlg.hpp"

#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "document/doc/docIds.h"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/view/morphek2View.hpp"

#include "classlib/dataExchange.hpp"
#include "classlib/resources.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdlib>

namespace
{
constexpr int32_t CylindricMappingId = 10026;
constexpr int32_t SphericalMappingId = 10027;

// Ties a slider to its edit field and to the parameter both stand for. The scale flag chooses the
// conversion between position and value: the scale pair of functions or the offset pair.
struct SliderField
{
  int slider, field;
  float TexMappingParams::*value;
  bool scale;
};
constexpr SliderField Sliders[] = {
    {IDC_MAPPING_U_OFFSET_SLIDER, IDC_MAPPING_U_OFFSET, &TexMappingParams::uOffset, false},
    {IDC_MAPPING_V_OFFSET_SLIDER, IDC_MAPPING_V_OFFSET, &TexMappingParams::vOffset, false},
    {IDC_MAPPING_U_SCALE_SLIDER, IDC_MAPPING_U_SCALE, &TexMappingParams::uScale, true},
    {IDC_MAPPING_V_SCALE_SLIDER, IDC_MAPPING_V_SCALE, &TexMappingParams::vScale, true},
};
} // namespace

VX_MESSAGES(CTexMappingDlg, CDialog,
  Msg::HScroll(&CTexMappingDlg::OnHScroll),
  Msg::Command(IDC_MAPPING_PREVIEW, &CTexMappingDlg::OnPreview),
  Msg::Command(IDC_GIZMO_BROWSE, &CTexMappingDlg::OnBrowse),
  Msg::Command(IDC_GIZMO_LIBRARY, &CTexMappingDlg::OnLibrary),
  Msg::Command(IDC_GIZMO_TEXTURE_LIST, &CTexMappingDlg::OnTextureList))

CTexMappingDlg::CTexMappingDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

CTexMappingDlg::~CTexMappingDlg() = default;

// Exchanges the options, angles and texture. The four offset and scale fields are not part of it:
// OnInitDialog and the sliders write them and ReadFields reads them, so a caller that needs all
// values calls UpdateData and then ReadFields.
void CTexMappingDlg::DoDataExchange(CDataExchange *dx)
{
  static const int angles[] = {IDC_MAPPING_AZIMUTH, IDC_MAPPING_ZENITH, 0};
  // Has to come before DDX_Text reads the angles, and only matters when the dialog is being read.
  if (dx->_save)
    ReplaceDecimalComma(this, angles);
  // The exchange works on int and CString, so the flags and the texture name pass through locals
  // that are filled before and copied back after, in both directions.
  int mirrorU = _params.mirrorU, mirrorV = _params.mirrorV, two = _params.twoSingularities, swap = _params.swapUV;
  DDX_Check(dx, IDC_MAPPING_MIRROR_U, mirrorU);
  DDX_Check(dx, IDC_MAPPING_MIRROR_V, mirrorV);
  DDX_Check(dx, IDC_MAPPING_TWO_SINGULARITIES, two);
  DDX_Check(dx, IDC_MAPPING_SWAP_UV, swap);
  _params.mirrorU = mirrorU != 0;
  _params.mirrorV = mirrorV != 0;
  _params.twoSingularities = two != 0;
  _params.swapUV = swap != 0;
  DDX_Text(dx, IDC_MAPPING_AZIMUTH, _params.azimuth);
  DDV_MinMaxFloat(dx, _params.azimuth, 0, 360);
  DDX_Text(dx, IDC_MAPPING_ZENITH, _params.zenith);
  DDV_MinMaxFloat(dx, _params.zenith, -180, 180);
  CString texture(_params.texture.c_str());
  DDX_Text(dx, IDC_MAPPING_TEXTURE, texture);
  _params.texture = static_cast<const char *>(texture);
}

BOOL CTexMappingDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  for (const SliderField &s : Sliders)
  {
    HWND slider = ::GetDlgItem(_hWnd, s.slider);
    ::SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000));
    ::SendMessageA(slider, TBM_SETLINESIZE, 0, 10);
    ::SendMessageA(slider, TBM_SETPAGESIZE, 0, 100);
    ::SetDlgItemTextA(_hWnd, s.field, MappingValueText(_params.*s.value).c_str());
  }
  // Comes after the ranges are set: a trackbar limits its position to its range, 0 to 100 by
  // default, so a position of 500 would otherwise end up at 100.
  ShowSliders();
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_MAPPING_PREVIEW), _target != nullptr);
  // The angles and the two singularities can be edited for the spherical mapping only.
  bool spherical = _params.kind == TexMappingSpherical;
  for (int id : {IDC_MAPPING_AZIMUTH, IDC_MAPPING_ZENITH, IDC_MAPPING_TWO_SINGULARITIES})
    ::EnableWindow(::GetDlgItem(_hWnd, id), spherical);
  for (auto [button, icon] : {std::pair{IDC_GIZMO_BROWSE, IDI_BROWSE}, std::pair{IDC_GIZMO_TEXTURE_LIST, IDI_TEXTURE_LIST},
                              std::pair{IDC_GIZMO_LIBRARY, IDI_RESOURCE_LIBRARY}})
    ::SendDlgItemMessageA(_hWnd, button, BM_SETIMAGE, IMAGE_ICON, LPARAM(LoadIconResource(icon)));
  // The texture library and the resource library stay usable for picking.
  if (HWND owner = ::GetWindow(_hWnd, GW_OWNER))
    ::EnableWindow(owner, TRUE);
  // A full copy taken at each opening, before a preview can change the level; Restore puts it
  // back.
  if (_target)
    _saved = std::make_unique<ObjectData>(*_target);
  return TRUE;
}

void CTexMappingDlg::ShowSliders()
{
  for (const SliderField &s : Sliders)
  {
    float value = _params.*s.value;
    ::SendDlgItemMessageA(_hWnd, s.slider, TBM_SETPOS, TRUE, s.scale ? ScaleToSlider(value) : OffsetToSlider(value));
  }
}

// Changes the field's text and not the parameter, which follows when ReadFields runs.
void CTexMappingDlg::OnHScroll(UINT, UINT, CWnd *scrollBar)
{
  HWND from = scrollBar ? scrollBar->_hWnd : nullptr;
  for (const SliderField &s : Sliders)
    if (from == ::GetDlgItem(_hWnd, s.slider))
    {
      // The trackbar is asked for its position because WM_HSCROLL carries one only while the thumb
      // is dragged, not for keys or clicks beside it.
      int32_t position = int32_t(::SendMessageA(from, TBM_GETPOS, 0, 0));
      float value = s.scale ? SliderToScale(position) : SliderToOffset(position);
      ::SetDlgItemTextA(_hWnd, s.field, MappingValueText(value).c_str());
    }
}

void CTexMappingDlg::ReadFields()
{
  for (const SliderField &s : Sliders)
  {
    char text[64] = {};
    ::GetDlgItemTextA(_hWnd, s.field, text, sizeof text);
    // With the point as decimal sign, strtof would stop at a comma and read 1,5 as 1.
    for (char &c : text)
      if (c == ',')
        c = '.';
    char *end = nullptr;
    float value = std::strtof(text, &end);
    // An end still at the start means that no number was found. Trailing text is ignored, so 2.5x
    // reads as 2.5, while infinities and NaN are refused and the old value stays.
    if (end != text && std::isfinite(value))
      _params.*s.value = value;
  }
  ShowSliders();
}

void CTexMappingDlg::PickTexture(int32_t source)
{
  // What the user has typed is read first, because UpdateData(FALSE) below writes the stored
  // values over the fields. An angle out of range stops the pick.
  if (!UpdateData(TRUE))
    return;
  _params.texture = PickTextureName(_params.texture.c_str(), source);
  UpdateData(FALSE);
}

void CTexMappingDlg::OnPreview()
{
  if (!_target || !UpdateData(TRUE))
    return;
  ReadFields();
  // Works on the level as the last preview left it; the saved copy comes back only when the dialog
  // closes.
  ApplyTexMapping(_params, *_target);
  if (GDocument)
    GDocument->RefreshViews();
  if (GMainFrame)
    GMainFrame->SendMessage(WM_COMMAND, ID_DOC_CHANGE_NOTICE);
}

void CTexMappingDlg::Restore()
{
  // Assigns the contents and not the pointer, so the level object stays the one the model holds.
  if (_target && _saved)
    *_target = *_saved;
  _saved.reset();
}

void CTexMappingDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // The scale and offset fields are read here too: the mapping OK makes is the one the
  // fields show, whether or not a preview read them first.
  ReadFields();
  // The preview is taken back before the dialog ends, so the CIMapping run by RunMapping starts
  // from the level as it was at opening.
  Restore();
  EndDialog(IDOK);
}

void CTexMappingDlg::OnCancel()
{
  Restore();
  CDialog::OnCancel();
}

namespace
{
// Runs the dialog over the active level with the actions locked; at OK the action of the
// string with a CIMapping of the parameters.
void RunMapping(DocumentCore &document, CTexMappingDlg &dialog, int32_t actionId)
{
  // The dialog leaves its owner enabled, so commands can still arrive while it runs. An action
  // done meanwhile would be lost when Restore writes the saved level back.
  if (GComInt)
    GComInt->LockActions();
  INT_PTR result = dialog.DoModal();
  // Unlocked before RunAction below, which runs an action of its own.
  if (GComInt)
    GComInt->UnlockActions();
  // The cylindrical dialog outlives this call and must not keep a pointer to a level that may be
  // gone by its next use.
  dialog._target = nullptr;
  if (result != IDOK)
    return;
  document.RunAction(actionId, new CIMapping(dialog._params));
  document.RefreshViews();
}
} // namespace

void RunSphericalMapping(DocumentCore &document)
{
  ObjectData *level = document.GetModel() ? document.GetModel()->Active() : nullptr;
  if (!level)
    return;
  CTexMappingDlg dialog(GMainFrame);
  dialog._params.kind = TexMappingSpherical;
  for (int i = 0; i < 4; ++i)
    dialog._params.centre[i] = document._pin[i];
  dialog._target = level;
  // The texture is asked for before the dialog opens, from the same source as the dialog's own
  // texture list button.
  dialog._params.texture = PickTextureName("", 1181);
  RunMapping(document, dialog, SphericalMappingId);
}

CTexMappingDlg &CylindricMappingDialog()
{
  static CTexMappingDlg dialog;
  return dialog;
}

void RunCylindricMapping(DocumentCore &document, const Vector3P &clicked)
{
  ObjectData *level = document.GetModel() ? document.GetModel()->Active() : nullptr;
  if (!level)
    return;
  CTexMappingDlg &dialog = CylindricMappingDialog();
  dialog._params.kind = TexMappingCylindrical;
  for (int i = 0; i < 4; ++i)
    dialog._params.centre[i] = document._pin[i];
  // The axis runs from the pin to the clicked point: a pin at (1, 0, 1) and a click at (3, 0, 4)
  // give (2, 0, 3), with 1 as fourth component.
  const float axis[4] = {clicked.x - document._pin[0], clicked.y - document._pin[1], clicked.z - document._pin[2], 1};
  std::copy(axis, axis + 4, dialog._params.axis);
  dialog._target = level;
  // Starts from the texture of the last use, which the dialog still holds; the spherical mapping
  // starts from an empty name.
  dialog._params.texture = PickTextureName(dialog._params.texture.c_str(), 1181);
  RunMapping(document, dialog, CylindricMappingId);
}
