// The animation list bar: its rows, the current phase, the lock weights and the context
// menu. The commands of the menu are in animListCommands.cpp.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/bars/animListBar.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/bars/selectionDialogs.hpp"
#include "shell/bars/sideBarCommands.hpp"
#include "shell/res/resource.h"

#include "classlib/menu.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// Shows the phases of the active model level as rows of time and number, and turns focus changes,
// label edits and menu choices into actions on the model. Refresh hands the active level to
// FillList, which rebuilds the rows and stores each phase number as item data, from which
// GetRowPhase gets it back. A newly focused row goes through OnItemChanged to FocusChanged, which
// makes its phase current. While the bar changes rows itself, _filling is set so that these
// changes do not count as the user's. Lock weights are kept under a key that Refresh takes from
// the level's index.
VX_MESSAGES(CAnimListBar, CSideBar,
  Msg::Destroy(&CAnimListBar::OnDestroy),
  Msg::Notify(LVN_ITEMCHANGED, IDC_ANIMATION_LIST, &CAnimListBar::OnItemChanged),
  Msg::Notify(NM_KILLFOCUS, IDC_ANIMATION_LIST, &CAnimListBar::OnKillFocus),
  Msg::Notify(LVN_ENDLABELEDITA, IDC_ANIMATION_LIST, &CAnimListBar::OnEndLabelEdit),
  Msg::ContextMenu(&CAnimListBar::OnContextMenu),
  Msg::Command(ID_ANIM_NEW, &CAnimListBar::OnNew),
  Msg::Command(ID_ANIM_DELETE, &CAnimListBar::OnDelete),
  Msg::Command(ID_ANIM_RENAME, &CAnimListBar::OnRename),
  Msg::Command(ID_ANIM_REDEFINE, &CAnimListBar::OnRedefine),
  Msg::Command(ID_ANIM_DELETE_ALL, &CAnimListBar::OnDeleteAll),
  Msg::Command(ID_ANIM_COPY, &CAnimListBar::OnCopy),
  Msg::CommandRange(ID_ANIM_PASTE_OVER, ID_ANIM_PASTE_OVER_SELECTION, &CAnimListBar::OnPaste),
  Msg::Command(ID_ANIM_LOCK_SELECTED, &CAnimListBar::OnLockSelected),
  Msg::Command(ID_ANIM_UNLOCK_ALL, &CAnimListBar::OnUnlockAll),
  Msg::Command(ID_ANIM_TIME_RANGE, &CAnimListBar::OnTimeRange),
  Msg::Command(ID_ANIM_IMPORT_MULTIPLE, &CAnimListBar::OnImportMultiple),
  Msg::CommandRange(ID_ANIM_AUTO_TIME, ID_ANIM_HALF_RATE, &CAnimListBar::OnSimple),
  Msg::CommandRange(ID_ANIM_MIRROR, ID_ANIM_MIRROR, &CAnimListBar::OnSimple),
  Msg::CommandRange(ID_ANIM_INSERT_STEP, ID_ANIM_INSERT_STEP, &CAnimListBar::OnSimple),
  Msg::Command(ID_ANIM_SOFTEN_SELECTED, &CAnimListBar::OnSoften),
  Msg::CommandRange(ID_ANIM_NEUTRALIZE_STEP, ID_ANIM_NEUTRALIZE_X_STEP, &CAnimListBar::OnCentreOperation),
  Msg::CommandRange(ID_ANIM_Z_NORMALIZE_CENTER, ID_ANIM_X_NORMALIZE_CENTER, &CAnimListBar::OnCentreOperation),
  Msg::CommandRange(ID_ANIM_FROM_MATRICES, ID_ANIM_FROM_MATRICES, &CAnimListBar::OnFromMatrices),
  Msg::CommandRange(ID_ANIM_FROM_MATRICES_ALL, ID_ANIM_FROM_MATRICES_ALL, &CAnimListBar::OnFromMatrices),
  Msg::Command(ID_ANIM_EXPORT_MATRICES, &CAnimListBar::OnExportMatrices))

namespace
{
// Indexes into GBarImages for a row's icon: a phase with a lock weight other than 0 shows the
// locked one.
constexpr int ImagePhase = 3;
constexpr int ImageLocked = 4;
constexpr int32_t OptPreviousFrame = 1007;
constexpr int32_t OptAnimationFolder = 1019;
constexpr int32_t OptCentreOfAnimation = 1030;
} // namespace

bool CAnimListBar::Create(CFrameWnd *frame)
{
  _fillControl = IDC_ANIMATION_LIST;
  if (!CreateBar(frame, TemplateId, kBarAlignRight | kBarBorderLeft, ID_VIEW_ANIMATIONS, 227))
    return false;
  _list.SubclassDlgItem(IDC_ANIMATION_LIST, this);
  _list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  _list.SetImageList(GBarImages);
  _list.InsertColumn(0, GStringRes.Get(228), 100, LVCFMT_LEFT);
  _list.InsertColumn(1, GStringRes.Get(229), 50, LVCFMT_RIGHT);
  LoadBarSize(*this, 160, 0);
  _rtmPath.SetFilename("*.*");
  if (GConfig)
    _rtmPath.SetDirectory(GConfig->GetString(OptAnimationFolder));
  return true;
}

void CAnimListBar::OnDestroy()
{
  // The list window still exists here, since a parent gets WM_DESTROY before its children, so the
  // subclass can be taken off.
  if (_list._hWnd)
    _list.UnsubclassWindow();
  CSideBar::OnDestroy();
}

ObjectData *CAnimListBar::Level() const
{
  // The document's level, which is the one shown: after an undo the level shown may have
  // been replaced by a copy.
  if (GDocument)
    return GDocument->GetModel()->Active();
  return _object;
}

void CAnimListBar::FillList(ObjectData *level, float lockKey)
{
  if (!_list._hWnd)
    return;
  // Deleting and inserting rows sends change notifications; without this flag OnItemChanged could
  // take one for a new choice of phase.
  _filling = true;
  _object = level;
  _list.SendMessage(WM_SETREDRAW, FALSE);
  _list.DeleteAllItems();
  int32_t count = level ? level->NAnimations() : 0;
  // The slot is fitted to the number of phases first, before the rows below read their weights
  // from it.
  _locks.ResizeSlot(lockKey, count);
  int32_t slot = _locks.Find(lockKey);
  int32_t frozen = GDocument ? GDocument->_frozenPhase : -1;
  char text[64];
  for (int32_t i = 0; i < count; ++i)
  {
    std::snprintf(text, sizeof text, "%.6f", double(level->GetAnimation(i)->GetTime()));
    // The phase goes into the item data, so GetRowPhase need not rely on the row's position.
    int row = _list.InsertItem(i, text, _locks.GetValue(slot, i) != 0 ? ImageLocked : ImagePhase, i);
    std::snprintf(text, sizeof text, i == frozen ? "[%d]" : "%d", int(i));
    _list.SetItemText(row, 1, text);
  }
  _lockKey = lockKey;
  _list.SendMessage(WM_SETREDRAW, TRUE);
  _list.Invalidate();
  _filling = false;
}

void CAnimListBar::Refresh()
{
  if (GDocument)
  {
    LODObject *model = GDocument->GetModel();
    // The key is the level's index as a float, so locks follow the index and not the level object.
    FillList(model->Active(), float(model->ActiveIndex()));
  }
  else
    FillList(_object, _lockKey);
}

const float *CAnimListBar::GetLockWeights(int32_t &count)
{
  const std::vector<float> *weights = _locks.Weights(_locks.Find(_lockKey));
  count = weights ? int32_t(weights->size()) : 0;
  // Points into the bar's own table: do not keep it across FillList or ResetLocks, which change
  // that table.
  return weights && !weights->empty() ? weights->data() : nullptr;
}

void CAnimListBar::ResetLocks() { _locks.Clear(); }

int32_t CAnimListBar::GetFocusedPhase() const
{
  int row = _list.GetNextItem(-1, LVNI_FOCUSED);
  return row >= 0 ? GetRowPhase(row) : -1;
}

int32_t CAnimListBar::GetRowPhase(int row) const { return int32_t(_list.GetItemData(row)); }

void CAnimListBar::RefocusPhase(int32_t phase)
{
  int row = _list.FindItemData(phase);
  // No row is found for -1 or for a phase the list no longer holds.
  if (row < 0)
    return;
  // The phase is the current one already: its focus is no new switch.
  _filling = true;
  _list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  _filling = false;
}

void CAnimListBar::OnItemChanged(NMHDR *header, LRESULT *result)
{
  auto *change = reinterpret_cast<NMLISTVIEW *>(header);
  *result = 0;
  // Only a row that gains the focus counts: a selection change on a row already focused has
  // LVIS_FOCUSED in both states and is dropped.
  if (_filling || !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_FOCUSED) ||
      (change->uOldState & LVIS_FOCUSED))
    return;
  // A right click only opens the menu: the phase stays.
  if (::GetKeyState(VK_RBUTTON) < 0)
    return;
  FocusChanged();
}

void CAnimListBar::FocusChanged()
{
  int32_t phase = GetFocusedPhase();
  ObjectData *level = Level();
  if (phase < 0 || !level)
    return;
  CICommand *use = MakeBarCommand(GetSideBarCommands().useAnimation, phase);
  char name[128];
  // The string-table text is the format here and has to take one int, the phase.
  std::snprintf(name, sizeof name, GStringRes.Get(10083), int(phase));
  RunBarAction(name, use);
  if (!GDocument)
    return;
  GDocument->RefreshViews();
  GDocument->_currentPhase = phase;
  int32_t offset = GConfig ? int32_t(std::strtol(GConfig->GetString(OptPreviousFrame), nullptr, 10)) : 0;
  GDocument->_previousPhase = PreviousFramePhase(phase, offset, level->NAnimations());
  _currentPhase = phase;
}

void CAnimListBar::OnKillFocus(NMHDR *, LRESULT *result)
{
  *result = 0;
  _filling = true;
  // Each search starts after the row just cleared. With rows 2, 3 and 5 selected and the focus on
  // 3, only row 3 is selected at the end.
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    _list.SetItemState(row, 0, LVIS_SELECTED);
  int focused = _list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0)
    _list.SetItemState(focused, LVIS_SELECTED, LVIS_SELECTED);
  _filling = false;
}

void CAnimListBar::OnEndLabelEdit(NMHDR *header, LRESULT *result)
{
  auto *info = reinterpret_cast<NMLVDISPINFOA *>(header);
  // The list is rebuilt from the model; the edited label itself is never kept.
  *result = FALSE;
  float time = 0;
  // A cancelled edit comes with a null text; that and a text that is no number leave the model
  // alone.
  if (!info->item.pszText || !ParseBarNumber(info->item.pszText, time))
    return;
  int32_t phase = GetRowPhase(info->item.iItem);
  // A row's label is its phase's time, so a rename carries the number typed.
  RunBarAction(GStringRes.Get(10088),
               MakeBarCommand(GetSideBarCommands().animSimple, int32_t(ID_ANIM_RENAME), phase, time, nullptr));
  Refresh();
}

BOOL CAnimListBar::PreTranslateMessage(MSG *msg)
{
  // While a label is edited the dialog code gets the keys; a nonzero answer means the message is
  // dealt with and must not be dispatched again.
  if (_list._hWnd && _list.GetEditControl())
    return ::IsDialogMessageA(_hWnd, msg);
  CSideBar::PreTranslateMessage(msg);
  return FALSE;
}

void CAnimListBar::BuildMenu(CMenu &menu, bool full)
{
  LoadPopupMenu(IDR_ANIMATION_MENU, menu);
  auto grey = [&menu](std::initializer_list<UINT> ids) {
    for (UINT id : ids)
      menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
  };
  // Import... has no handler.
  grey({ID_ANIM_IMPORT});
  // The rules from here on only grey entries, so their order does not matter and an entry may be
  // greyed twice.
  if (!full)
    grey({ID_ANIM_DELETE, ID_ANIM_RENAME, ID_ANIM_REDEFINE, ID_ANIM_IMPORT_MULTIPLE, ID_ANIM_COPY, ID_ANIM_PASTE_OVER,
          ID_ANIM_PASTE_OVER_SELECTION, ID_ANIM_LOCK_SELECTED, ID_ANIM_TIME_RANGE});
  ObjectData *level = Level();
  int32_t phases = level ? level->NAnimations() : 0;
  if (phases < 2)
    grey({ID_ANIM_SOFTEN_SELECTED, ID_ANIM_NEUTRALIZE_STEP, ID_ANIM_NEUTRALIZE_X_STEP, ID_ANIM_INSERT_STEP,
          ID_ANIM_Z_NORMALIZE_CENTER, ID_ANIM_X_NORMALIZE_CENTER, ID_ANIM_MIRROR, ID_ANIM_AUTO_TIME,
          ID_ANIM_AUTO_TIME_1, ID_ANIM_HALF_RATE});
  if (phases == 0)
    grey({ID_ANIM_EXPORT_MATRICES, ID_ANIM_DELETE_ALL});
  uint32_t format = ModelClipboardFormat();
  if (!format || !::IsClipboardFormatAvailable(format))
    grey({ID_ANIM_PASTE_OVER, ID_ANIM_PASTE_OVER_SELECTION});
}

void CAnimListBar::OnContextMenu(CWnd *window, POINT point)
{
  // The entries for a chosen phase need a click on the list itself and a focused row.
  bool full = window && window->_hWnd == _list._hWnd && GetFocusedPhase() != -1;
  CMenu menu;
  BuildMenu(menu, full);
  // The keyboard opens the menu with -1, -1 for the point.
  if (point.x == -1 && point.y == -1)
    ::GetCursorPos(&point);
  TrackBarMenu(menu, PopupAnimationList, TPM_LEFTBUTTON | TPM_LEFTALIGN, point);
  // The right click may have moved the focus without switching the phase, so the focus goes back
  // to the current one.
  RefocusPhase(_currentPhase);
}

std::string CAnimListBar::ChooseCenterSelection(const ObjectData &level)
{
  const char *stored = GConfig ? GConfig->GetString(OptCentreOfAnimation) : "";
  // A stored name holds only while this level has a selection of that name; otherwise the user is
  // asked.
  if (*stored && level.FindNamedSel(stored) >= 0)
    return stored;
  CSelectSelectionDlg dialog;
  dialog._level = &level;
  std::string chosen = dialog.DoModal() == IDOK ? static_cast<const char *>(dialog._name) : "";
  // Cancelling stores the empty name, so the next call asks again.
  if (GConfig)
    GConfig->SetString(chosen.c_str(), OptCentreOfAnimation, true);
  return chosen;
}
