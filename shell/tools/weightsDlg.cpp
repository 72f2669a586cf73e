// The weights dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "model/objectData.hpp"
#include "tools/weights/weightCommands.hpp"
#include "tools/weights/weightRows.hpp"

#include "shell/tools/weightsDlg.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"

#include "classlib/resources.hpp"

#include <vector>

// Double-click opens the percentage for editing, the end of the edit accepts the typed text, and
// OnOK is where the texts are turned into weights.
VX_MESSAGES(CWeights, CDialog,
  Msg::Notify(NM_DBLCLK, IDC_WEIGHTS_LIST, &CWeights::OnDoubleClick),
  Msg::Notify(LVN_ENDLABELEDITA, IDC_WEIGHTS_LIST, &CWeights::OnEndLabelEdit))

namespace
{
constexpr int PercentWidth = 80;
// A named selection's picture in the bars' strip.
constexpr int WeightRowImage = 5;
constexpr const char *ActionName = "Set weights";
} // namespace

CWeights::CWeights(ObjectData &level, CWnd *parent) : CDialog(TemplateId, parent), _level(level) {}

BOOL CWeights::OnInitDialog()
{
  CDialog::OnInitDialog();
  _list.Attach(::GetDlgItem(_hWnd, IDC_WEIGHTS_LIST));
  RECT client{};
  ::GetClientRect(_list._hWnd, &client);
  _list.InsertColumn(0, "Weight [%]", PercentWidth);
  _list.InsertColumn(1, "Selection Name", client.right - PercentWidth);
  // The bars' small pictures, shared: the list must not destroy them with itself.
  ::SetWindowLongPtrA(_list._hWnd, GWL_STYLE, ::GetWindowLongPtrA(_list._hWnd, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  _list.SetImageList(GBarImages);
  int row = 0;
  for (const WeightRow &weight : WeightRows(_level))
  {
    // The selection's slot travels as the item's data, so OnOK can address the selection without
    // looking up its name.
    _list.InsertItem(row, weight.percent.c_str(), WeightRowImage, LPARAM(weight.slot));
    _list.SetItemText(row, 1, weight.name.c_str());
    ++row;
  }
  if (row == 0) EndDialog(IDCANCEL);
  return TRUE;
}

void CWeights::OnDoubleClick(NMHDR *header, LRESULT *)
{
  int item = reinterpret_cast<NMITEMACTIVATE *>(header)->iItem;
  // A double-click beside the rows reports item -1, which has no label to edit.
  if (item >= 0) _list.EditLabel(item);
}

void CWeights::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
  // A finished edit is taken as typed; OK checks it.
  *result = reinterpret_cast<NMLVDISPINFOA *>(header)->item.pszText != nullptr;
}

// Works in two passes: all rows are read first, then the commands run. A bad percentage in the
// last row therefore stops OK before the action has begun and before a weight has changed.
void CWeights::OnOK()
{
  struct Wanted
  {
    int32_t slot;
    int32_t percent;
  };
  std::vector<Wanted> rows;
  for (int row = 0, n = _list.GetItemCount(); row < n; ++row)
  {
    Wanted wanted{int32_t(_list.GetItemData(row)), 0};
    if (!ReadWeightPercent(static_cast<const char *>(_list.GetItemText(row, 0)), wanted.percent))
    {
      // The faulty row gets the focus and the selection, so the user sees which one the message
      // means.
      _list.SetFocus();
      _list.SetItemState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
      ShowMessageBox(InvalidWeightText, MB_OK | MB_ICONEXCLAMATION, nullptr, _hWnd);
      return;
    }
    rows.push_back(wanted);
  }
  // Without a command interface, or when the action cannot begin, the dialog stays open.
  if (!GComInt || GComInt->BeginAction(ActionName) != 0) return;
  // The command takes a fraction: a row of 75 is passed as 0.75. A result of -1 ends the loop and
  // keeps the dialog open.
  for (const Wanted &wanted : rows)
    if (GComInt->Execute(new CIWeight(wanted.slot, float(wanted.percent) / 100.0f)) == -1) return;
  EndDialog(IDOK);
}

void RunWeightsDialog(ObjectData &level)
{
  CWeights dialog(level, GMainFrame);
  dialog.DoModal();
}
