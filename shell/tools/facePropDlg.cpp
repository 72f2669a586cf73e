// The face properties dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "document/selection/selectionCommands.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/tools/propCommands.hpp"
#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/textureColorDlg.hpp"

#include "document/doc/docIds.h"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"

#include "base/Common/progressBar.hpp"
#include "base/Strings/asciiCase.hpp"
#include "classlib/fileDialog.hpp"
#include "classlib/resources.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

// Edits the properties of the level's selected faces through a list whose chosen rows are the
// working set. A change of the chosen rows starts a timer, whose tick merges those faces into the
// controls. Filter goes the other way and chooses the rows that match the controls, while Apply
// and OK turn the controls into one command over the chosen rows. Each row carries its face index
// as item data, but the command is given row numbers, so the rows must stay in the order of the
// selected faces.
VX_MESSAGES(CFaceProp, CDialog,
  Msg::Notify(LVN_ITEMCHANGED, IDC_FACEPROP_LIST, &CFaceProp::OnItemChanged),
  Msg::Timer(&CFaceProp::OnTimer),
  Msg::Command(IDC_FACEPROP_SELECT_ALL, &CFaceProp::OnSelectAll),
  Msg::Command(IDC_FACEPROP_FILTER, &CFaceProp::OnFilter),
  Msg::Command(IDC_FACEPROP_MAKE_SELECTION, &CFaceProp::OnMakeSelection),
  Msg::Command(IDC_FACEPROP_APPLY, &CFaceProp::OnApply),
  Msg::CommandRange(IDC_FACEPROP_TEX_BROWSE, IDC_FACEPROP_TEX_LIST, &CFaceProp::OnTextureButton),
  Msg::Command(IDC_FACEPROP_MAT_LIBRARY, &CFaceProp::OnMaterialLibrary),
  Msg::Command(IDC_FACEPROP_MAT_BROWSE, &CFaceProp::OnMaterialBrowse),
  Msg::Command(IDC_FACEPROP_COLOUR, &CFaceProp::OnColour))

namespace
{
constexpr const char *Columns[] = {"V1", "V2", "V3", "V4", "Texture", "Material", "User"};
// Must equal the length of Columns and the number of texts RowTexts returns, since FillList
// indexes both with it: four points, texture, material and user value.
constexpr int ColumnCount = 7;
constexpr int ColumnMargin = 15;
constexpr const char *ActionName = "Face Properties";
constexpr int32_t TextureFolderOption = 1002;

std::string DlgText(HWND dialog, int id)
{
  // Holds 1023 characters and the closing zero; a longer text is cut. Zero filled, so a control
  // that cannot be read gives an empty string.
  char text[1024] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The buttons' ids must run on from first without a gap. The result is an index from 0, or -1 when
// none is checked.
int CheckedButton(HWND dialog, int first, int count)
{
  for (int i = 0; i < count; ++i)
    if (::IsDlgButtonChecked(dialog, first + i) == BST_CHECKED) return i;
  return -1;
}

void CheckButton(HWND dialog, int first, int count, int chosen)
{
  // An index outside the group, such as the -1 of CheckedButton, clears every button.
  for (int i = 0; i < count; ++i) ::CheckDlgButton(dialog, first + i, i == chosen ? BST_CHECKED : BST_UNCHECKED);
}

CheckState ReadCheck(HWND dialog, int id)
{
  switch (::IsDlgButtonChecked(dialog, id))
  {
  case BST_CHECKED: return CheckState::Checked;
  case BST_UNCHECKED: return CheckState::Unchecked;
  // Reached for BST_INDETERMINATE, the third state of a three-state box.
  default: return CheckState::Mixed;
  }
}

// The inverse of ReadCheck, so a three-state box that is shown and read back unedited gives the
// same state.
UINT CheckValue(CheckState state)
{
  return state == CheckState::Checked ? BST_CHECKED : state == CheckState::Unchecked ? BST_UNCHECKED : BST_INDETERMINATE;
}

// The texts of a face's row.
std::vector<std::string> RowTexts(ObjectData &level, int32_t index)
{
  FaceT face(&level, index);
  std::vector<std::string> texts;
  // Four cells are added whatever the number of corners: a triangle gets an empty V4, which keeps
  // the texture in the fifth column.
  for (int k = 0; k < 4; ++k)
  {
    char cell[16] = {};
    if (k < face.N()) std::snprintf(cell, sizeof cell, "%8d", int(face.GetPoint(k)));
    texts.emplace_back(cell);
  }
  texts.emplace_back(face.GetTexture().Data());
  texts.emplace_back(face.GetMaterial().Data());
  // The user value occupies the flag bits from FaceUserShift up; the shift drops the flags below
  // it.
  texts.push_back(std::to_string(face.GetFlags() >> FaceUserShift));
  return texts;
}
} // namespace

// Only a reference is kept, so the level must outlive the dialog.
CFaceProp::CFaceProp(ObjectData &level, CWnd *parent) : CDialog(TemplateId, parent), _level(level) {}

BOOL CFaceProp::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Has to precede FillList, which works on the attached list and on the first fill also merges
  // the fields.
  _list.Attach(::GetDlgItem(_hWnd, IDC_FACEPROP_LIST));
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The width of 40 is provisional; FillList sets the final one from the texts.
  for (int c = 0; c < ColumnCount; ++c) _list.InsertColumn(c, Columns[c], 40, c < 4 ? LVCFMT_RIGHT : LVCFMT_LEFT);
  FillList();
  for (auto [button, icon] : {std::pair{IDC_FACEPROP_TEX_BROWSE, IDI_BROWSE}, std::pair{IDC_FACEPROP_MAT_BROWSE, IDI_BROWSE},
                              std::pair{IDC_FACEPROP_TEX_LIST, IDI_TEXTURE_LIST},
                              std::pair{IDC_FACEPROP_TEX_LIBRARY, IDI_RESOURCE_LIBRARY},
                              std::pair{IDC_FACEPROP_MAT_LIBRARY, IDI_RESOURCE_LIBRARY},
                              std::pair{IDC_FACEPROP_COLOUR, IDI_COLOURS}})
    ::SendDlgItemMessageA(_hWnd, button, BM_SETIMAGE, IMAGE_ICON, LPARAM(LoadIconResource(icon)));
  return TRUE;
}

void CFaceProp::FillList()
{
  // Taken before any row goes in, because it also decides at the end whether all rows are chosen.
  // A refill after Apply thus keeps the user's choice.
  bool fresh = _list.GetItemCount() == 0;
  std::vector<int> widths(ColumnCount, 0);
  HDC dc = ::GetDC(_list._hWnd);
  // Texts are measured in the list's own font; a new device context would measure them in its
  // default one.
  HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(_list.SendMessage(WM_GETFONT)));
  auto widen = [&](int column, const std::string &text) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    widths[size_t(column)] = std::max(widths[size_t(column)], int(size.cx));
  };
  // The headings are measured too, so a column of empty cells still has room for its title.
  for (int c = 0; c < ColumnCount; ++c) widen(c, Columns[c]);
  const Selection &selection = *_level.GetSelection();
  int row = 0;
  ProgressBar<int> progress(_level.NFaces());
  for (int32_t i = 0; i < _level.NFaces(); ++i)
  {
    progress.AdvanceNext(1);
    // A skipped face does not advance row: with faces 2 and 5 selected, row 0 holds face 2 and row
    // 1 holds face 5. ApplyFields depends on this ascending order.
    if (!selection.FaceSelected(i)) continue;
    std::vector<std::string> texts = RowTexts(_level, i);
    // Existing rows are rewritten rather than replaced, which preserves their chosen state; a row
    // beyond the end is inserted.
    if (fresh || row >= _list.GetItemCount())
      _list.InsertItem(row, texts[0].c_str(), -1, LPARAM(i));
    else
    {
      _list.SetItemText(row, 0, texts[0].c_str());
      _list.SetItemData(row, LPARAM(i));
    }
    for (int c = 0; c < ColumnCount; ++c)
    {
      // Column 0 was already written together with the row itself.
      if (c) _list.SetItemText(row, c, texts[size_t(c)].c_str());
      widen(c, texts[size_t(c)]);
    }
    ++row;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(_list._hWnd, dc);
  // A column whose widest text measures 50 pixels becomes 65 wide.
  for (int c = 0; c < ColumnCount; ++c) _list.SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(c), widths[size_t(c)] + ColumnMargin);
  if (fresh) OnSelectAll();
}

void CFaceProp::OnItemChanged(NMHDR *header, LRESULT *)
{
  auto *change = reinterpret_cast<NMLISTVIEW *>(header);
  // Only changes of state count, and those that come while the timer runs are absorbed: choosing
  // 200 rows at once leads to one merge instead of 200.
  if (!(change->uChanged & LVIF_STATE) || _mergePending) return;
  _mergePending = true;
  SetTimer(MergeTimer, MergeDelayMs);
}

void CFaceProp::OnTimer(UINT_PTR id)
{
  if (id != MergeTimer) return;
  // A window timer repeats until killed, so this makes it fire once. The flag is cleared as well,
  // or no later change could start the timer again.
  KillTimer(MergeTimer);
  _mergePending = false;
  MergeChosen();
}

std::vector<int32_t> CFaceProp::ChosenFaces() const
{
  std::vector<int32_t> faces;
  // The search begins after the given row, so -1 starts at the top, and a negative result ends the
  // walk.
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    faces.push_back(int32_t(_list.GetItemData(row)));
  return faces;
}

void CFaceProp::MergeChosen()
{
  // While a window holds the mouse capture the cursor is left alone; cursor is then null and
  // nothing is put back below.
  HCURSOR cursor = ::GetCapture() ? nullptr : ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ShowFields(MergeFaceFields(_level, ChosenFaces()));
  if (cursor) ::SetCursor(cursor);
}

void CFaceProp::ShowFields(const FacePropFields &fields)
{
  ::SetDlgItemInt(_hWnd, IDC_FACEPROP_COUNT, UINT(fields.count), FALSE);
  // The eight controls need consecutive ids in the order of fields.uv; ReadFields relies on the
  // same.
  for (int i = 0; i < 8; ++i) ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_UV0 + i, fields.uv[i].c_str());
  CheckButton(_hWnd, IDC_FACEPROP_LIGHT0, 5, fields.lighting);
  CheckButton(_hWnd, IDC_FACEPROP_ZBIAS0, 4, fields.zBias);
  ::CheckDlgButton(_hWnd, IDC_FACEPROP_SHADOW, CheckValue(fields.shadow));
  ::CheckDlgButton(_hWnd, IDC_FACEPROP_MERGING, CheckValue(fields.merging));
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_TEXTURE, fields.texture.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_MATERIAL, fields.material.c_str());
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_USER, fields.user.c_str());
}

FacePropFields CFaceProp::ReadFields() const
{
  FacePropFields fields;
  // Counted from the list itself, not read back from the count control.
  fields.count = int32_t(_list.GetSelectedCount());
  for (int i = 0; i < 8; ++i) fields.uv[i] = DlgText(_hWnd, IDC_FACEPROP_UV0 + i);
  fields.lighting = CheckedButton(_hWnd, IDC_FACEPROP_LIGHT0, 5);
  fields.zBias = CheckedButton(_hWnd, IDC_FACEPROP_ZBIAS0, 4);
  fields.shadow = ReadCheck(_hWnd, IDC_FACEPROP_SHADOW);
  fields.merging = ReadCheck(_hWnd, IDC_FACEPROP_MERGING);
  fields.texture = DlgText(_hWnd, IDC_FACEPROP_TEXTURE);
  fields.material = DlgText(_hWnd, IDC_FACEPROP_MATERIAL);
  fields.user = DlgText(_hWnd, IDC_FACEPROP_USER);
  return fields;
}

void CFaceProp::OnSelectAll()
{
  // Row -1 addresses every row at once. The merge follows directly, without waiting for the timer
  // that the state change may start.
  _list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  MergeChosen();
}

void CFaceProp::OnFilter()
{
  FacePropFace value, mask;
  // The controls are read once, before any row changes, because MergeChosen overwrites them at the
  // end.
  BuildFaceMask(ReadFields(), value, mask);
  for (int row = 0, n = _list.GetItemCount(); row < n; ++row)
  {
    bool match = FaceMatches(_level, int32_t(_list.GetItemData(row)), value, mask);
    // Rows that do not match are cleared, so the earlier choice has no influence on the result.
    _list.SetItemState(row, match ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  MergeChosen();
}

bool CFaceProp::ApplyFields()
{
  FacePropFace value, mask;
  BuildFaceMask(ReadFields(), value, mask);
  // Sized by all rows, but filled with the numbers of the chosen ones, not with face indices: if
  // faces 2, 5 and 9 are listed and only the last is chosen, the ordinal added is 2.
  auto *command = new CISetFaceProp(_list.GetItemCount(), value, mask);
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    command->AddOrdinal(row);
  return RunInAction(ActionName, command);
}

void CFaceProp::OnApply()
{
  ApplyFields();
  // SendMessage returns only after the main window has handled the command, so the list is
  // rewritten after the refresh.
  if (GMainFrame) GMainFrame->SendMessage(WM_COMMAND, ID_VIEW_REFRESH);
  FillList();
}

void CFaceProp::OnOK()
{
  ApplyFields();
  EndDialog(IDOK);
}

void CFaceProp::OnMakeSelection()
{
  Selection selection(&_level);
  selection.Validate();
  // Only the faces of the chosen rows go in. Edits in the fields are not applied and are lost when
  // the dialog closes.
  for (int32_t face : ChosenFaces()) selection.SetFaceFlag(face, 1);
  RunMakeSelection(selection);
  EndDialog(IDOK);
}

void CFaceProp::OnTextureButton(UINT id)
{
  // The button's own id tells PickTextureName where to pick from, so the ids in the message range
  // must be ones it understands.
  std::string name = PickTextureName(DlgText(_hWnd, IDC_FACEPROP_TEXTURE).c_str(), int32_t(id));
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_TEXTURE, name.c_str());
}

void CFaceProp::OnMaterialLibrary()
{
  // The resource library bar's choice; without that bar the field keeps its text.
  std::string name = PickTextureName(DlgText(_hWnd, IDC_FACEPROP_MATERIAL).c_str(), IDC_FACEPROP_TEX_LIBRARY);
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_MATERIAL, name.c_str());
}

void CFaceProp::OnMaterialBrowse()
{
  std::string text = DlgText(_hWnd, IDC_FACEPROP_MATERIAL);
  std::string root = GOptions ? GOptions->GetString(TextureFolderOption) : "";
  // Only a drive letter counts as absolute: P:\a.qvmat is used as it stands, while data\a.qvmat
  // gets the root in front. Empty text gets no root either.
  bool absolute = text.empty() || (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':');
  // Joined without a separator, so the root has to end with its own backslash.
  std::string start = absolute ? text : root + text;
  CFileDialog dialog(true, "qvm", start.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "Qorvath Material (*.qvmat)|*.qvmat|All files|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  std::string path = static_cast<const char *>(dialog.GetPathName());
  if (!root.empty() && path.size() >= root.size() && CompareNoCaseAscii(path.substr(0, root.size()).c_str(), root.c_str()) == 0)
    path.erase(0, root.size());
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_MATERIAL, path.c_str());
}

void CFaceProp::OnColour()
{
  ProceduralColour colour = ParseProceduralColour(DlgText(_hWnd, IDC_FACEPROP_TEXTURE).c_str());
  DlgTextureColor dialog(RGB(ColourComponentByte(colour.red), ColourComponentByte(colour.green),
                             ColourComponentByte(colour.blue)),
                         colour.tag, this);
  if (dialog.DoModal() != IDOK) return;
  COLORREF chosen = dialog.GetColor();
  // The bytes become fractions of 1: 255 gives 1.0 and 51 gives 0.2.
  std::string name = FormatProceduralColour(GetRValue(chosen) / 255.0f, GetGValue(chosen) / 255.0f,
                                            GetBValue(chosen) / 255.0f, dialog._tag);
  ::SetDlgItemTextA(_hWnd, IDC_FACEPROP_TEXTURE, name.c_str());
}
