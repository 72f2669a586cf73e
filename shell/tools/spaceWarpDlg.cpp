// The space-warp dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "model/objectData.hpp"
#include "tools/props/propFields.hpp"
#include "tools/weights/weightRows.hpp"

#include "shell/tools/spaceWarpDlg.hpp"

#include "shell/app/dialogUtil.hpp"

#include <algorithm>
#include <cstdio>

VX_MESSAGES(CSpaceWarpDlg, CDialog,
  Msg::Control(EN_CHANGE, IDC_SPACEWARP_START, &CSpaceWarpDlg::OnFieldChange),
  Msg::Control(EN_CHANGE, IDC_SPACEWARP_END, &CSpaceWarpDlg::OnFieldChange),
  Msg::Control(EN_CHANGE, IDC_SPACEWARP_DISTANCE, &CSpaceWarpDlg::OnFieldChange),
  Msg::NotifyRange(UDN_DELTAPOS, IDC_SPACEWARP_START_SPIN, IDC_SPACEWARP_DISTANCE_SPIN, &CSpaceWarpDlg::OnSpin),
  Msg::DrawItem(&CSpaceWarpDlg::OnDrawItem))

namespace
{
// Keeps a typed distance finite: the largest float is about 3.4e38.
constexpr float MaxDistance = 1e38f;
constexpr float DistanceStep = 0.01f;

// Reads at most 63 characters and cuts longer text; a control that is not there gives an empty
// string.
std::string DlgText(HWND dialog, int id)
{
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void SetDistance(HWND dialog, float distance)
{
  ::SetDlgItemTextA(dialog, IDC_SPACEWARP_DISTANCE, FormatField("%g", double(distance)).c_str());
}
} // namespace

CSpaceWarpDlg::CSpaceWarpDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CSpaceWarpDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (!_level)
  {
    // Ending the dialog during its initialisation closes it before it is shown.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Setting a text sends EN_CHANGE at once. Without the flag, OnFieldChange would read the fields
  // not yet filled back over the settings.
  _filling = true;
  ::SetDlgItemInt(_hWnd, IDC_SPACEWARP_START, UINT(_settings.start), FALSE);
  ::SetDlgItemInt(_hWnd, IDC_SPACEWARP_END, UINT(_settings.end), FALSE);
  SetDistance(_hWnd, _settings.distance);
  ::CheckDlgButton(_hWnd, IDC_SPACEWARP_SAVE, _settings.saveToSelection ? BST_CHECKED : BST_UNCHECKED);
  HWND combo = ::GetDlgItem(_hWnd, IDC_SPACEWARP_SELECTION);
  // The slot is kept as the entry's data because unused slots are skipped: names in slots 0 and 3
  // alone give two entries that carry 0 and 3.
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    if (_level->GetNamedSelConst(slot))
    {
      LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(_level->NamedSelName(slot)));
      ::SendMessageA(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(slot));
    }
  // Carries -1, which OnOK turns into an empty selection name. It is chosen at each opening, so
  // the selection of the last use does not come back as the numbers do.
  LRESULT all = ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(AllPoints));
  ::SendMessageA(combo, CB_SETITEMDATA, WPARAM(all), LPARAM(-1));
  ::SendMessageA(combo, CB_SETCURSEL, WPARAM(all), 0);
  _filling = false;
  return TRUE;
}

void CSpaceWarpDlg::OnFieldChange()
{
  if (_filling) return;
  static const int distance[] = {IDC_SPACEWARP_DISTANCE, 0};
  ReplaceDecimalComma(this, distance);
  // A field that does not read leaves its setting alone. Values are clamped in the settings but
  // the edit is not rewritten: typing 150 as Start stores 100 while the field still shows 150.
  int32_t whole = 0;
  if (ReadWholeField(DlgText(_hWnd, IDC_SPACEWARP_START).c_str(), whole)) _settings.start = std::clamp(whole, 0, 100);
  if (ReadWholeField(DlgText(_hWnd, IDC_SPACEWARP_END).c_str(), whole)) _settings.end = std::clamp(whole, 0, 100);
  float value = 0;
  if (ReadDecimalField(DlgText(_hWnd, IDC_SPACEWARP_DISTANCE).c_str(), value))
    _settings.distance = std::clamp(value, 0.0f, MaxDistance);
  ::InvalidateRect(::GetDlgItem(_hWnd, IDC_SPACEWARP_FUNCTION), nullptr, TRUE);
}

void CSpaceWarpDlg::OnSpin(NMHDR *header, LRESULT *result)
{
  // The arrows move the value and not the spin's own position.
  *result = 1;
  // Only the sign of the delta counts, so an accelerated step still moves the value by one.
  int direction = reinterpret_cast<NMUPDOWN *>(header)->iDelta < 0 ? 1 : -1;
  // Only the field's text is set here: the EN_CHANGE it sends makes OnFieldChange store the value
  // and redraw the curve.
  switch (header->idFrom)
  {
  case IDC_SPACEWARP_START_SPIN:
    ::SetDlgItemInt(_hWnd, IDC_SPACEWARP_START, UINT(std::clamp(_settings.start + direction, 0, 100)), FALSE);
    break;
  case IDC_SPACEWARP_END_SPIN:
    ::SetDlgItemInt(_hWnd, IDC_SPACEWARP_END, UINT(std::clamp(_settings.end + direction, 0, 100)), FALSE);
    break;
  // Stops at zero: a step down from 0.005 would give -0.005 and becomes 0.
  default: SetDistance(_hWnd, std::max(0.0f, _settings.distance + float(direction) * DistanceStep)); break;
  }
}

void CSpaceWarpDlg::OnDrawItem(int id, DRAWITEMSTRUCT *item)
{
  if (id != IDC_SPACEWARP_FUNCTION) return;
  RECT box = item->rcItem;
  ::FillRect(item->hDC, &box, HBRUSH(::GetStockObject(WHITE_BRUSH)));
  int width = box.right - box.left, height = box.bottom - box.top;
  // One row for each pixel column, counted from the top of the box.
  std::vector<int32_t> rows = SpaceWarpCurveRows(width, height, _settings.start, _settings.end);
  for (size_t i = 0; i < rows.size(); ++i) ::SetPixel(item->hDC, box.left + int(i), box.top + rows[i], RGB(0, 0, 0));
}

// The numbers were stored while they were typed, so they outlast Cancel as well; the selection and
// the save option are taken over only here.
void CSpaceWarpDlg::OnOK()
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_SPACEWARP_SELECTION);
  LRESULT chosen = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // No choice counts as -1, the same as the entry for all points.
  auto slot = chosen == CB_ERR ? -1 : int32_t(::SendMessageA(combo, CB_GETITEMDATA, WPARAM(chosen), 0));
  const char *name = slot >= 0 && _level ? _level->NamedSelName(slot) : nullptr;
  _settings.selection = name ? name : "";
  _settings.saveToSelection = ::IsDlgButtonChecked(_hWnd, IDC_SPACEWARP_SAVE) == BST_CHECKED;
  EndDialog(IDOK);
}

CSpaceWarpDlg &GetSpaceWarpDialog()
{
  // Built among the editor's start-up steps (shell/vorlix2Globals.cpp).
  return GSpaceWarpDlg;
}
