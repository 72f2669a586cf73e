// The copy-weights dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/resolutionNames.hpp"
#include "tools/weights/weightCommands.hpp"

#include "shell/tools/copyWeightsDlg.hpp"

#include <string>
#include <vector>

VX_MESSAGES(CCopyWeightsDlg, CDialog,
  Msg::Notify(LVN_ITEMCHANGED, IDC_COPYWEIGHTS_LEVELS, &CCopyWeightsDlg::OnLevelChanged))

namespace
{
constexpr const char *ActionName = "CopyWeights";
}

CCopyWeightsDlg::CCopyWeightsDlg(LODObject &model, CWnd *parent) : CDialog(TemplateId, parent), _model(model) {}

BOOL CCopyWeightsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  _levels.Attach(::GetDlgItem(_hWnd, IDC_COPYWEIGHTS_LEVELS));
  _selections.Attach(::GetDlgItem(_hWnd, IDC_COPYWEIGHTS_SELECTIONS));
  for (int32_t i = 0; i < _model.NLevels(); ++i)
    _levels.InsertItem(i, LODResolToName(_model.Resolution(i)).Data(), -1, LPARAM(i));
  return TRUE;
}

void CCopyWeightsDlg::OnLevelChanged(NMHDR *header, LRESULT *)
{
  auto *change = reinterpret_cast<NMLISTVIEW *>(header);
  if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_FOCUSED) && !(change->uOldState & LVIS_FOCUSED))
    FillSelections(int32_t(_levels.GetItemData(change->iItem)));
}

void CCopyWeightsDlg::FillSelections(int32_t level)
{
  _selections.DeleteAllItems();
  if (level < 0 || level >= _model.NLevels()) return;
  const ObjectData &source = *_model.Level(level);
  // Each name goes in at the top, so the last slot comes first.
  for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    if (source.GetNamedSelConst(slot)) _selections.InsertItem(0, source.NamedSelName(slot), -1, LPARAM(slot));
}

void CCopyWeightsDlg::OnOK()
{
  int focused = _levels.GetNextItem(-1, LVNI_FOCUSED);
  if (focused < 0)
  {
    EndDialog(IDCANCEL);
    return;
  }
  auto source = int32_t(_levels.GetItemData(focused));
  std::vector<std::string> names;
  for (int row = _selections.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _selections.GetNextItem(row, LVNI_SELECTED))
    names.emplace_back(static_cast<const char *>(_selections.GetItemText(row, 0)));
  if (GComInt && GComInt->BeginAction(ActionName) == 0)
    for (const std::string &name : names) GComInt->Execute(new CICopyWeights(source, name.c_str()));
  EndDialog(IDOK);
}

void RunCopyWeightsCommand(CWnd *owner)
{
  if (!GDocument || !GDocument->GetModel()) return;
  CCopyWeightsDlg dialog(*GDocument->GetModel(), owner);
  dialog.DoModal();
  // The weights may have reached other levels than the shown one: everything is refreshed,
  // the UV editor and the selections' bars with it.
  GDocument->RefreshAll();
  GDocument->UpdateBars(1);
}
