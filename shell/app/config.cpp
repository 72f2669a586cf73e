// The options dialog over the option store.
#include "shell/app/config.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/res/resource.h"

#include "classlib/commonDialogs.hpp"
#include "classlib/resources.hpp"
#include "links/scc/sccOption.hpp"

#include <cstdio>
#include <cstring>

// Lets the user view and change the option values in a two-column list with one shared edit box
// below it. Focusing a row first stores any typed text still pending, then loads the box with that
// row's value; typing marks the row as pending, and CommitEdit later checks the text and stores
// it. Double-clicking changes a value directly through a toggle or a chooser. Two members tie the
// handlers together: _editIndex is the list row with an uncommitted edit, or -1, and _filling
// makes the handlers ignore changes the code itself makes. Changes stay in _values until OnOK
// saves them or OnCancel reloads.
VX_MESSAGES(CConfig, CDialog,
  Msg::Notify(LVN_ITEMCHANGED, IDC_CONFIG_LIST, &CConfig::OnItemChanged),
  Msg::Notify(NM_DBLCLK, IDC_CONFIG_LIST, &CConfig::OnDoubleClick),
  Msg::Control(EN_CHANGE, IDC_CONFIG_EDIT, &CConfig::OnEditChange),
  Msg::Control(EN_KILLFOCUS, IDC_CONFIG_EDIT, &CConfig::OnEditKillFocus))

CConfig::CConfig() : CDialog(TemplateId)
{
  if (CWinApp *app = GetApp())
    _profileAccess.SetStore(&app->_profile);
  SetProfile(&_profileAccess);
}

const char *CConfig::ApplyLastFolder(const char *path, int32_t id, CFileDialog &dialog)
{
  // Kept in a member because the dialog structure holds only a pointer to the text; the next call
  // replaces it, so run the dialog before calling again.
  _initialFolder = GetString(id);
  dialog._ofn.lpstrInitialDir = _initialFolder.empty() ? nullptr : _initialFolder.c_str();
  const char *name = path ? std::strrchr(path, '\\') : nullptr;
  return name ? name : path;
}

// The numbers are positions in GBarImages, which the list uses as its image list. A check option
// counts as on when its text is not empty.
int CConfig::ImageOf(int32_t index) const
{
  switch (OptionTypeOfName(OptionName(FirstOptionId + index)))
  {
  case OptionType::Check: return _values[index].empty() ? 6 : 7;
  case OptionType::Number: return 9;
  case OptionType::Text: return 10;
  case OptionType::Folder: return 8;
  case OptionType::Colour: return 12;
  case OptionType::Program: return 11;
  case OptionType::SourceControl: return 19;
  default: return -1;
  }
}

BOOL CConfig::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_CONFIG_LIST, this);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CString name, value;
  name.LoadString(220);
  value.LoadString(221);
  _list.InsertColumn(0, name, 150);
  _list.InsertColumn(1, value, 300);
  // The pictures are the bars' and outlive the dialog: a list view that does not share
  // its image list destroys it with itself, and the next start-up or dialog would use
  // and free the freed list again.
  ::SetWindowLongPtrA(_list._hWnd, GWL_STYLE, ::GetWindowLongPtrA(_list._hWnd, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  _list.SetImageList(GBarImages);
  _filling = true;
  for (int32_t i = 0; i < OptionCount; ++i)
  {
    // The label leaves out the first character of the option name. The item data carries the
    // option index, which the handlers read back to find the value belonging to a row.
    int item = _list.InsertItem(i, OptionName(FirstOptionId + i) + 1, ImageOf(i), LPARAM(i));
    _list.SetItemText(item, 1, _values[i].c_str());
  }
  _filling = false;
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_CONFIG_EDIT), FALSE);
  AddAnchor(IDC_CONFIG_LIST, kGrowX | kGrowY);
  AddAnchor(IDC_CONFIG_VALUE_LABEL, kMoveY);
  AddAnchor(IDC_CONFIG_EDIT, kMoveY | kGrowX);
  AddAnchor(IDOK, kMoveX | kMoveY);
  AddAnchor(IDCANCEL, kMoveX | kMoveY);
  SetMinimumSize(200, 100);
  _editIndex = -1;
  return TRUE;
}

void CConfig::ShowValue(int item)
{
  int32_t index = int32_t(_list.GetItemData(item));
  if (index < 0 || index >= OptionCount)
    return;
  _list.SetItemText(item, 1, _values[index].c_str());
  // With only LVIF_IMAGE in the mask the row's text and item data stay as they are. The picture
  // must follow the value because a check option changes between 6 and 7.
  LVITEMA picture = {};
  picture.mask = LVIF_IMAGE;
  picture.iItem = item;
  picture.iImage = ImageOf(index);
  _list.SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&picture));
}

void CConfig::OnItemChanged(NMHDR *header, LRESULT *)
{
  auto *change = reinterpret_cast<NMLISTVIEW *>(header);
  // Moving the focus from row 3 to row 5 reports both rows; only row 5, which has just gained the
  // focus, gets past this test.
  if (_filling || !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_FOCUSED) ||
      (change->uOldState & LVIS_FOCUSED))
    return;
  // Must come before the edit box is refilled, since the pending text exists only there.
  CommitEdit();
  int32_t index = int32_t(_list.GetItemData(change->iItem));
  if (index < 0 || index >= OptionCount)
    return;
  HWND edit = ::GetDlgItem(_hWnd, IDC_CONFIG_EDIT);
  OptionType type = OptionTypeOfName(OptionName(FirstOptionId + index));
  // Check and source control options are not typed: their box is emptied and disabled, and they
  // change by double-click.
  bool typed = type == OptionType::Text || type == OptionType::Program || type == OptionType::Number ||
               type == OptionType::Colour || type == OptionType::Folder;
  _filling = true;
  ::SetWindowTextA(edit, typed ? _values[index].c_str() : "");
  _filling = false;
  ::EnableWindow(edit, typed ? TRUE : FALSE);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  _editIndex = -1;
}

void CConfig::OnEditChange()
{
  if (!_filling)
    _editIndex = _list.GetNextItem(-1, LVNI_FOCUSED);
}

void CConfig::OnEditKillFocus() { CommitEdit(); }

bool CConfig::CommitEdit()
{
  if (_editIndex < 0)
    return true;
  int item = _editIndex;
  // Cleared before the message box can appear: the box takes the focus from the edit control, and
  // the resulting EN_KILLFOCUS would otherwise enter this method again for the same text.
  _editIndex = -1;
  int32_t index = int32_t(_list.GetItemData(item));
  if (index < 0 || index >= OptionCount)
    return true;
  HWND edit = ::GetDlgItem(_hWnd, IDC_CONFIG_EDIT);
  char text[1024] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  if (!IsValidOptionText(OptionTypeOfName(OptionName(FirstOptionId + index)), text))
  {
    if (ShowMessageBox(207, MB_YESNO | MB_ICONQUESTION, _hWnd) == IDYES)
    {
      ::SetFocus(edit);
    }
    else
    {
      _filling = true;
      ::SetWindowTextA(edit, _values[index].c_str());
      _filling = false;
    }
    // Both answers end here, so OnOK does not close the dialog even when the old value was put
    // back.
    return false;
  }
  _values[index] = text;
  ShowValue(item);
  return true;
}

void CConfig::OnDoubleClick(NMHDR *, LRESULT *)
{
  int item = _list.GetNextItem(-1, LVNI_FOCUSED);
  if (item < 0)
    return;
  int32_t index = int32_t(_list.GetItemData(item));
  if (index < 0 || index >= OptionCount)
    return;
  std::string &value = _values[index];
  switch (OptionTypeOfName(OptionName(FirstOptionId + index)))
  {
  case OptionType::Check:
  {
    CString on;
    on.LoadString(OptionIdOnText);
    // Anything other than the exact "on" text, including a different non-empty text, becomes the
    // "on" text; the next double-click empties it.
    value = value != static_cast<const char *>(on) ? static_cast<const char *>(on) : "";
    break;
  }
  case OptionType::Program:
  {
    CString filter;
    filter.LoadString(224);
    CFileDialogEx dialog(true, nullptr, value.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
    if (dialog.DoModal() == IDOK)
      value = std::string(static_cast<const char *>(dialog.GetPathName())).substr(0, 255);
    break;
  }
  case OptionType::Colour:
  {
    uint32_t colour = 0;
    ParseOptionHex(value.c_str(), colour);
    CColorDialog dialog(COLORREF(colour), 0, this);
    dialog._anyColor = true;
    if (dialog.DoModal() == IDOK)
    {
      char text[16];
      // Eight hexadecimal digits in COLORREF order, with red in the lowest byte: pure red gives
      // "000000FF".
      std::snprintf(text, sizeof text, "%08X", unsigned(dialog.GetColor()));
      value = text;
    }
    break;
  }
  case OptionType::Folder:
  {
    CFolderDialog dialog("", 0, this);
    dialog._folder = value.c_str();
    if (dialog.DoModal() == IDOK && !dialog._folder.IsEmpty())
      value = static_cast<const char *>(dialog._folder);
    break;
  }
  case OptionType::SourceControl:
  {
    // The provider's picker chooses the project, which becomes the application's.
    EnableWindow(FALSE);
    theApp.CloseSccProject();
    theApp.OpenSccProject(true);
    SccFunctions *project = theApp.GetSccProject();
    // Without an open project after the picker, the option becomes empty.
    value = project ? FormatSccOption(*project) : std::string();
    EnableWindow(TRUE);
    break;
  }
  default:
    // Numbers and texts are typed.
    return;
  }
  ShowValue(item);
  // The edit box shows the value it now has; no typed edit is pending.
  if (::IsWindowEnabled(::GetDlgItem(_hWnd, IDC_CONFIG_EDIT)))
  {
    _filling = true;
    ::SetDlgItemTextA(_hWnd, IDC_CONFIG_EDIT, value.c_str());
    _filling = false;
    _editIndex = -1;
  }
}

// Pressing Enter in the edit box reaches this without the box losing the focus, so a typed value
// may still be pending.
void CConfig::OnOK()
{
  // A value the user chose to correct keeps the dialog open.
  if (!CommitEdit())
    return;
  Save();
  CDialog::OnOK();
}

void CConfig::OnCancel()
{
  // Dropped first, so that a late loss of focus cannot store the abandoned text over the reloaded
  // values.
  _editIndex = -1;
  Load();
  CDialog::OnCancel();
}
