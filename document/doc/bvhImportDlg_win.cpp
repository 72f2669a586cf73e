// The joint list of the BVH import.
#include "document/doc/bvhImportDlg_win.hpp"

#include "formats/bvhImport.hpp"
#include "base/Strings/stringRes.hpp"
#include "classlib/dataExchange.hpp"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int32_t BoneNameTextId = 338;
constexpr int32_t BoneLengthTextId = 339;
// Win32 state images count from one: with check boxes on, image 1 is the empty box and image 2 the
// ticked one.
constexpr int CheckedImage = 2;
} // namespace

VX_MESSAGES(CBVHImportDlg, CDialog,
  Msg::Notify(LVN_ENDLABELEDITA, IDC_BVH_JOINTS, &CBVHImportDlg::OnEndLabelEdit),
  Msg::Command(IDC_BVH_EXCLUDE_TERMINATORS, &CBVHImportDlg::OnExcludeTerminators))

CBVHImportDlg::CBVHImportDlg() : CDialog(TemplateId, nullptr) {}

// The joints and options are borrowed only while the modal loop runs, so both must outlive
// DoModal. OnOK alone writes the options; a cancel leaves them as they were.
bool CBVHImportDlg::Run(const BVHJoint *joints, int32_t count, BVHImportOptions &options)
{
  _joints = joints;
  _count = count;
  _options = &options;
  bool ok = DoModal() == IDOK;
  _joints = nullptr;
  _options = nullptr;
  return ok;
}

void CBVHImportDlg::DoDataExchange(CDataExchange *dx)
{
  DDX_Text(dx, IDC_BVH_SCALE, _masterScale);
  DDX_Check(dx, IDC_BVH_Z_TOP, _zIsTop);
  DDX_Check(dx, IDC_BVH_INVERT_X, _invert[0]);
  DDX_Check(dx, IDC_BVH_INVERT_Y, _invert[1]);
  DDX_Check(dx, IDC_BVH_INVERT_Z, _invert[2]);
}

BOOL CBVHImportDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.SubclassDlgItem(IDC_BVH_JOINTS, this);
  _list.InsertColumn(0, GStringRes.Get(BoneLengthTextId), 80, LVCFMT_RIGHT);
  _list.InsertColumn(1, GStringRes.Get(BoneNameTextId), 200);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  for (int32_t i = 0; i < _count; ++i)
  {
    // The percentage is the row's own label because a list view edits only labels in place. Row i
    // must stay joint i, since the other handlers index _joints and the options by row.
    int item = _list.InsertItem(i, "100");
    _list.SetItemText(item, 1, _joints[i].name.c_str());
    _list.SetItemState(item, INDEXTOSTATEIMAGEMASK(CheckedImage), LVIS_STATEIMAGEMASK);
  }
  AddAnchor(IDC_BVH_JOINTS, kGrowX | kGrowY);
  for (int id : {IDOK, IDCANCEL, IDC_BVH_SCALE, IDC_BVH_SCALE_LABEL, IDC_BVH_Z_TOP})
    AddAnchor(id, kMoveX);
  AddAnchor(IDC_BVH_EXCLUDE_TERMINATORS, kMoveX | kMoveY);
  return TRUE;
}

void CBVHImportDlg::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
  // The text pointer is null when the edit was cancelled. A leading number is enough: "50x" is
  // accepted here, and OnOK reads it as 50.
  const auto *edit = reinterpret_cast<const NMLVDISPINFOA *>(header);
  float value = 0;
  *result = edit->item.pszText && std::sscanf(edit->item.pszText, "%f", &value) == 1;
}

void CBVHImportDlg::OnExcludeTerminators()
{
  for (int32_t i = 0; i < _count && i < _list.GetItemCount(); ++i)
    if (_joints[i].endSite)
      _list.SetItemState(i, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
}

void CBVHImportDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  BVHImportOptions &options = *_options;
  options.masterScale = _masterScale;
  options.zIsTop = _zIsTop != 0;
  options.invertX = _invert[0] != 0;
  options.invertY = _invert[1] != 0;
  options.invertZ = _invert[2] != 0;
  // Filled for the whole hierarchy first, so that a joint without a row still counts as imported
  // at 100 percent.
  options.import.assign(size_t(_count), 1);
  options.percent.assign(size_t(_count), 100.0f);
  for (int32_t i = 0; i < _count && i < _list.GetItemCount(); ++i)
  {
    // The state image index sits in bits 12 to 15: a ticked row gives 0x2000, and 0x2000 >> 12 is
    // 2.
    options.import[size_t(i)] = (_list.GetItemState(i, LVIS_STATEIMAGEMASK) >> 12) == CheckedImage;
    options.percent[size_t(i)] = std::strtof(_list.GetItemText(i, 0), nullptr);
  }
  CDialog::OnOK();
}
