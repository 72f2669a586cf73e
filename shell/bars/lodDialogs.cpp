// The level dialogs: choosing a resolution by name or number, choosing a reference level.
// The model's headers first: they must come before the Windows headers.
#include "model/lodObject.hpp"
#include "model/resolutionNames.hpp"

#include "shell/bars/lodDialogs.hpp"

#include "shell/app/dialogUtil.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/res/resource.h"

#include "classlib/application.hpp"
#include "classlib/dataExchange.hpp"
#include "base/Strings/stringRes.hpp"

#include <bit>
#include <cstdio>
#include <vector>

// Both dialogs turn a list choice into a resolution, which the caller reads from _resolution once
// DoModal returns IDOK. CLodConfig keeps each entry's value as float bits in the item data; the
// entry and its value decide whether the number field is enabled and what OnOK returns.
// CVyberLodDlg stores level indices instead and looks the resolution up on OK, so the caller sets
// _lods before opening it and keeps the model alive meanwhile. In both, OK without a selection
// leaves the dialog open.
VX_MESSAGES(CLodConfig, CDialog,
  Msg::Control(LBN_SELCHANGE, IDC_LOD_CONFIG_LIST, &CLodConfig::OnSelectionChange),
  Msg::Control(LBN_DBLCLK, IDC_LOD_CONFIG_LIST, &CLodConfig::OnDoubleClick))

VX_MESSAGES(CLodConfig::PressList, CWnd, Msg::Mouse(WM_LBUTTONDOWN, &CLodConfig::PressList::OnPress))

CLodConfig::CLodConfig(CWnd *parent) : CDialog(TemplateId, parent) {}

float CLodConfig::EntryValue(int entry) const
{
  // The low 32 bits are the float itself. A bad entry gives LB_ERR, whose bits read as NaN, so
  // callers check the entry first.
  LRESULT data = ::SendDlgItemMessageA(_hWnd, IDC_LOD_CONFIG_LIST, LB_GETITEMDATA, WPARAM(entry), 0);
  return std::bit_cast<float>(uint32_t(data));
}

BOOL CLodConfig::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(_hWnd, IDC_LOD_CONFIG_LIST);
  // The special levels' names ("???" of 157 is none of them).
  for (uint32_t id = 155; id <= 182; ++id)
  {
    if (id == 157)
      continue;
    const char *name = GStringRes.Get(int(id));
    int entry = int(::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name)));
    float value = LODNameToResol(name);
    // A name that yields 0 is stored as NumberMarker, which sets its row apart from those with a
    // level's value.
    if (value == 0)
      value = NumberMarker;
    ::SendMessageA(list, LB_SETITEMDATA, WPARAM(entry), LPARAM(std::bit_cast<uint32_t>(value)));
  }
  // Read back from the list rather than collected while adding, so that positions match the rows
  // even if the list sorts its strings.
  std::vector<float> values;
  for (int i = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
    values.push_back(EntryValue(i));
  LodChoice choice = ChooseLodEntry(_resolution, values);
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(choice.entry), 0);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_LOD_CONFIG_NUMBER), choice.numberEnabled);
  _value = choice.number;
  // The main window stays usable: a click there ends the dialog like a drop-down.
  if (CWinApp *app = GetApp(); app && app->_mainWnd)
    app->_mainWnd->EnableWindow(TRUE);
  _okPressed = false;
  SetCancelOnDeactivate(true);
  // Set before the subclassing, so that the first press already finds its dialog.
  _pressList._dialog = this;
  _pressList.SubclassWindow(list);
  UpdateData(FALSE);
  return TRUE;
}

void CLodConfig::DoDataExchange(CDataExchange *dx) { DDX_Text(dx, IDC_LOD_CONFIG_NUMBER, _value); }

void CLodConfig::OnSelectionChange()
{
  // LB_GETCURSEL gives -1 with nothing selected, and the field is then disabled.
  int entry = int(::SendDlgItemMessageA(_hWnd, IDC_LOD_CONFIG_LIST, LB_GETCURSEL, 0, 0));
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_LOD_CONFIG_NUMBER), entry >= 0 && LodEntryTakesNumber(entry, EntryValue(entry)));
}

void CLodConfig::OnDoubleClick() { OnOK(); }

void CLodConfig::OnListPressed()
{
  OnSelectionChange();
  // Selecting the whole text lets typing replace the old number.
  HWND number = ::GetDlgItem(_hWnd, IDC_LOD_CONFIG_NUMBER);
  ::SetFocus(number);
  ::SendMessageA(number, EM_SETSEL, 0, -1);
}

void CLodConfig::PressList::OnPress(UINT, POINT)
{
  // The list box handles the press first; otherwise OnListPressed would read the entry selected
  // before it.
  Default();
  if (_dialog)
    _dialog->OnListPressed();
}

void CLodConfig::OnOK()
{
  static const int numbers[] = {IDC_LOD_CONFIG_NUMBER, 0};
  // Has to run before UpdateData reads the field's text.
  ReplaceDecimalComma(this, numbers);
  int entry = int(::SendDlgItemMessageA(_hWnd, IDC_LOD_CONFIG_LIST, LB_GETCURSEL, 0, 0));
  if (entry < 0)
    return;
  // A number the field cannot hold is only needed where the entry takes one.
  if (LodEntryTakesNumber(entry, EntryValue(entry)) && !UpdateData(TRUE))
    return;
  // Written only on success, so a cancelled dialog leaves the caller's value as it was.
  _resolution = LodEntryResolution(entry, EntryValue(entry), _value);
  _okPressed = true;
  EndDialog(IDOK);
}

CVyberLodDlg::CVyberLodDlg(CWnd *parent) : CDialog(TemplateId, parent) {}

BOOL CVyberLodDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(_hWnd, IDC_CHOOSE_LOD);
  // Without a model the combo stays empty and OnOK never gets past its check.
  if (_lods)
    for (int32_t i = 0; i < _lods->NLevels(); ++i)
    {
      RString name = LODResolToName(_lods->Resolution(i));
      int entry = int(::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name.Data())));
      ::SendMessageA(combo, CB_SETITEMDATA, WPARAM(entry), LPARAM(i));
    }
  return TRUE;
}

void CVyberLodDlg::OnOK()
{
  HWND combo = ::GetDlgItem(_hWnd, IDC_CHOOSE_LOD);
  int entry = int(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (entry < 0 || !_lods)
    return;
  // The stored index is used, not the combo row, since the two differ if the combo sorts.
  int32_t level = int32_t(::SendMessageA(combo, CB_GETITEMDATA, WPARAM(entry), 0));
  // Also catches CB_ERR, which is -1.
  if (level < 0 || level >= _lods->NLevels())
    return;
  _resolution = _lods->Resolution(level);
  EndDialog(IDOK);
}
