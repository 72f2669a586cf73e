// The bone list of the motion-capture import.
#include "document/doc/asfImportDlg_win.hpp"

#include "formats/asfImport.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/dataExchange.hpp"

#include <cstdio>

namespace
{
constexpr int32_t BoneNameTextId = 338;
constexpr int32_t BoneLengthTextId = 339;
} // namespace

// Routes the list's end-of-edit notification to OnEndLabelEdit.
VX_MESSAGES(CASFImportDlg, CDialog,
  Msg::Notify(LVN_ENDLABELEDITA, IDC_ASF_BONES, &CASFImportDlg::OnEndLabelEdit))

CASFImportDlg::CASFImportDlg(CASFHierarchy &hierarchy, CWnd *parent) : CDialog(TemplateId, parent), _hierarchy(hierarchy) {}

void CASFImportDlg::DoDataExchange(CDataExchange *dx) { DDX_Text(dx, IDC_ASF_SCALE, _masterScale); }

BOOL CASFImportDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_ASF_BONES, this);
  // The length is column 0 because a list view edits only the label of its first column.
  _list.InsertColumn(0, GStringRes.Get(BoneLengthTextId), 80, LVCFMT_RIGHT);
  _list.InsertColumn(1, GStringRes.Get(BoneNameTextId), 200);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  for (int32_t i = 0; i < _hierarchy.GetBoneCount(); ++i)
  {
    char length[32];
    std::snprintf(length, sizeof length, "%.3f", double(_hierarchy.Bone(i).length));
    // The row number doubles as the bone index in OnEndLabelEdit and OnOK.
    int item = _list.InsertItem(i, length);
    _list.SetItemText(item, 1, _hierarchy.Bone(i).name.c_str());
    // State image 2 is the ticked box, so every bone starts out selected for import.
    _list.SetItemState(item, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  }
  AddAnchor(IDC_ASF_BONES, kGrowX | kGrowY);
  AddAnchor(IDOK, kMoveX);
  AddAnchor(IDCANCEL, kMoveX);
  return TRUE;
}

void CASFImportDlg::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
  const auto *edit = reinterpret_cast<const NMLVDISPINFOA *>(header);
  float length = 0;
  *result = FALSE;
  // The text is null when the edit was cancelled. A FALSE result makes the list keep the old
  // label; "12.5 cm" passes as 12.5.
  if (!edit->item.pszText || std::sscanf(edit->item.pszText, "%f", &length) != 1)
    return;
  if (edit->item.iItem >= 0 && edit->item.iItem < _hierarchy.GetBoneCount())
  {
    _hierarchy.Bone(edit->item.iItem).length = length;
    *result = TRUE;
  }
}

void CASFImportDlg::OnOK()
{
  // The state image index sits in bits 12 to 15: a ticked row gives 0x2000, and shifted by 12 that
  // is 2.
  for (int32_t i = 0; i < _hierarchy.GetBoneCount() && i < _list.GetItemCount(); ++i)
    _hierarchy.Bone(i).import = (_list.GetItemState(i, LVIS_STATEIMAGEMASK) >> 12) == 2;
  // Copies the scale box into _masterScale through DoDataExchange, so it must precede SetScale; on
  // failure the dialog stays open.
  if (!UpdateData(TRUE))
    return;
  _hierarchy.SetScale(_masterScale);
  CDialog::OnOK();
}
