// The animation list bar's commands: the phase operations, copying and pasting a phase,
// locks and Time Range, importing a phase from a model file, RTM matrices in and out.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/rtm.hpp"

#include "shell/bars/animListBar.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/bars/sideBarCommands.hpp"
#include "shell/bars/softenDlg.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <memory>
#include <vector>

namespace
{
// The entries are tools that may not be built, so a handler that calls an entry's run itself first
// passes it through SideBarToolBuilt and gives up when that is false.
const SideBarCommands &Commands() { return GetSideBarCommands(); }

// The generic phase operation of the menu id on a phase.
CICommand *Simple(UINT id, int32_t phase = 0, float value = 0, const char *centre = nullptr)
{
  // The menu id itself tells the tool which operation to do. The handlers pass a phase only to
  // delete or redefine, and a centre only from OnCentreOperation; the others keep the defaults.
  return MakeBarCommand(Commands().animSimple, int32_t(id), phase, value, centre);
}

// Does nothing without a document. The paste and import handlers pass a hint of 1, the others 0.
void RefreshViews(intptr_t hint = 0)
{
  if (GDocument)
    GDocument->RefreshViews(nullptr, hint);
}
} // namespace

void CAnimListBar::OnNew()
{
  RunBarAction(GStringRes.Get(10084), Simple(ID_ANIM_NEW));
  Refresh();
}

// Deletes the selected phases as one action: RunBarAction opens it with the first command and
// RunBarCommand adds the rest. If rows 1, 3 and 4 show the phases of the same index, the commands
// name phases 1, 2 and 2.
void CAnimListBar::OnDelete()
{
  if (GetFocusedPhase() == -1 || !SideBarToolBuilt(Commands().animSimple.IsBuilt(), Commands().animSimple.tool))
    return;
  // Each deletion moves the later phases down: the k-th deleted row names its phase
  // k places earlier.
  std::vector<int> rows;
  // The rows are gathered before any command runs, so the loop below does not read the selection
  // while phases are being deleted.
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  int32_t result = 0;
  // A result other than 0 stops the loop, and the lock weights below are then left alone.
  for (size_t k = 0; k < rows.size() && result == 0; ++k)
  {
    CICommand *command = Simple(ID_ANIM_DELETE, GetRowPhase(rows[k]) - int32_t(k));
    result = k == 0 ? RunBarAction(GStringRes.Get(10087), command) : RunBarCommand(command);
  }
  // A failure rolls the whole action back, so the weights stay with their phases.
  if (result == 0)
    for (size_t k = 0; k < rows.size(); ++k)
      _locks.DeletePoint(_lockKey, rows[k] - int32_t(k));
  Refresh();
}

void CAnimListBar::OnRename()
{
  if (GetFocusedPhase() == -1)
    return;
  // The label edited is that of the first selected row, which need not be the focused one; with no
  // row selected nothing happens.
  int row = _list.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0)
    _list.EditLabel(row);
}

// Redefines each selected phase within one action. No phase is removed, so the row's phase is used
// without the shift that OnDelete needs.
void CAnimListBar::OnRedefine()
{
  if (GetFocusedPhase() == -1)
    return;
  bool first = true;
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
  {
    CICommand *command = Simple(ID_ANIM_REDEFINE, GetRowPhase(row));
    if ((first ? RunBarAction(GStringRes.Get(10106), command) : RunBarCommand(command)) != 0)
      break;
    // Reached only after a command that succeeded, so the action is opened once and the later
    // commands join it.
    first = false;
  }
  Refresh();
}

void CAnimListBar::OnDeleteAll()
{
  ObjectData *level = Level();
  if (!level || level->NAnimations() == 0)
    return;
  RunBarAction(GStringRes.Get(10087), Simple(ID_ANIM_DELETE_ALL));
  // The points keep the first phase's positions, which the views may not show yet.
  if (GDocument)
    GDocument->RefreshViews();
  Refresh();
}

// Puts the focused phase on the clipboard in the model format that OnPaste reads back.
void CAnimListBar::OnCopy()
{
  int32_t phase = GetFocusedPhase();
  ObjectData *level = Level();
  if (phase == -1 || !level)
    return;
  WaitCursor wait;
  // The phase's positions as a level of their own, without phases.
  ObjectData copy(*level, phase);
  if (!copy.SaveToClipboard(ModelClipboardFormat()))
    ShowMessageBox(403, MB_OK | MB_ICONEXCLAMATION);
}

// Pastes the clipboard's level into the focused phase. Both menu ids come here and differ only in
// the last argument to the tool.
void CAnimListBar::OnPaste(UINT id)
{
  int32_t phase = GetFocusedPhase();
  ObjectData *level = Level();
  const auto &paste = Commands().pasteAnimation;
  if (phase == -1 || !level || !SideBarToolBuilt(paste.IsBuilt(), paste.tool))
    return;
  // The level is owned here until release hands it to the command, so each early return below
  // frees it.
  auto pasted = std::make_unique<ObjectData>();
  if (!pasted->LoadFromClipboard(ModelClipboardFormat()))
    return;
  // Phase positions belong to points by index, so a level with another number of points is refused
  // before an action is opened.
  if (pasted->NPoints() != level->NPoints())
  {
    ShowMessageBox(230, MB_OK | MB_ICONERROR);
    return;
  }
  RunBarAction(GStringRes.Get(10107), paste.run(pasted.release(), phase, id == ID_ANIM_PASTE_OVER_SELECTION));
  RefreshViews(1);
}

// Replaces the level's lock weights by a new slot with one entry per phase, in which the selected
// rows get weight 1. Freeing the old slot first keeps an earlier selection or Time Range from
// staying mixed in.
void CAnimListBar::OnLockSelected()
{
  ObjectData *level = Level();
  if (GetFocusedPhase() == -1 || !level)
    return;
  _locks.FreeSlot(_locks.Find(_lockKey));
  int32_t slot = _locks.AddSlot(_lockKey, level->NAnimations());
  for (int row = _list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.GetNextItem(row, LVNI_SELECTED))
    _locks.SetValue(row, slot, 1.0f);
  Refresh();
}

void CAnimListBar::OnUnlockAll()
{
  _locks.FreeSlot(_locks.Find(_lockKey));
  Refresh();
}

// Computes lock weights around the focused phase from the dialog's values and puts them in place
// of the level's old ones. Cancelling returns before the old slot is freed.
void CAnimListBar::OnTimeRange()
{
  int32_t phase = GetFocusedPhase();
  ObjectData *level = Level();
  const auto &dialog = GetEditingTools().timeRange;
  if (phase == -1 || !level || phase >= level->NAnimations() || !SideBarToolBuilt(dialog.IsBuilt(), dialog.tool))
    return;
  if (!dialog.run(_timeRange))
    return;
  std::vector<float> times;
  for (int32_t i = 0; i < level->NAnimations(); ++i)
    times.push_back(level->GetAnimation(i)->GetTime());
  // The weights come back in phase order, one per time. For times 0, 0.25 and 0.5, the first phase
  // focused, a range of 0.5, Interpolate on and Loop off, they are 1, 0.5 and 0.
  std::vector<float> weights = TimeRangeWeights(times, phase, _timeRange.range, _timeRange.loop, _timeRange.interpolate);
  _locks.FreeSlot(_locks.Find(_lockKey));
  int32_t slot = _locks.AddSlot(_lockKey, int32_t(weights.size()));
  for (size_t i = 0; i < weights.size(); ++i)
    _locks.SetValue(int32_t(i), slot, weights[i]);
  Refresh();
}

// Takes the matching level out of a model file and pastes it into the focused phase with the tool
// that OnPaste uses.
void CAnimListBar::OnImportMultiple()
{
  int32_t phase = GetFocusedPhase();
  ObjectData *level = Level();
  const auto &paste = Commands().pasteAnimation;
  if (phase == -1 || !level || !GDocument || !SideBarToolBuilt(paste.IsBuilt(), paste.tool))
    return;
  CFileDialogEx dialog(true, GStringRes.Get(144), nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       GStringRes.Get(145), this);
  if (dialog.DoModal() != IDOK)
    return;
  LODObject loaded(0.0f);
  if (LODObject::Load(loaded, dialog.GetPathName()) < 0)
    return;
  LODObject *model = GDocument->GetModel();
  // The level is looked up by the active level's resolution, not by its place in the stack, since
  // the two models may hold different levels.
  int32_t index = loaded.FindLevel(model->Resolution(model->ActiveIndex()));
  if (index < 0)
    return;
  if (loaded.Level(index)->NPoints() != level->NPoints())
  {
    ShowMessageBox(230, MB_OK | MB_ICONERROR);
    return;
  }
  // A stack keeps its last level: that one is copied out instead.
  ObjectData *source = loaded.DetachLevel(index);
  if (!source)
    source = new ObjectData(*loaded.Level(index));
  // The loaded model ends with this function, so the command gets a level detached or copied from
  // it, never a pointer into it.
  RunBarAction(GStringRes.Get(10110), paste.run(source, phase, false));
  RefreshViews(1);
}

// Runs the operations that need no more than the menu id. Fewer than two phases leave nothing to
// do.
void CAnimListBar::OnSimple(UINT id)
{
  ObjectData *level = Level();
  if (!level || level->NAnimations() < 2)
    return;
  // Each id other than these three takes the name 10111, so a new operation routed here needs its
  // own case to be named differently.
  UINT name = id == ID_ANIM_HALF_RATE ? 10060 : id == ID_ANIM_MIRROR ? 10067 : id == ID_ANIM_INSERT_STEP ? 10068 : 10111;
  RunBarAction(GStringRes.Get(name), Simple(id));
  // This operation refreshes the views and the bars through the document and returns before the
  // list's own Refresh.
  if (id == ID_ANIM_INSERT_STEP)
  {
    RefreshViews();
    if (GDocument)
      GDocument->UpdateBars(1);
    return;
  }
  Refresh();
}

void CAnimListBar::OnSoften()
{
  ObjectData *level = Level();
  const auto &soften = Commands().softenSelected;
  if (!level || level->NAnimations() < 2 || !SideBarToolBuilt(soften.IsBuilt(), soften.tool))
    return;
  // The dialog object is fetched, not made here, so its fields outlive this call.
  CSoftenDlg &dialog = GetSoftenDialog();
  if (dialog.DoModal() != IDOK)
    return;
  RunBarAction(GStringRes.Get(10116), soften.run(dialog._x, dialog._y, dialog._z, dialog._timeRange,
                                                 dialog._actualFrame != 0, dialog._interpolate != 0, dialog._loop != 0));
  RefreshViews();
}

// Runs the operations that work about a centre selection; an empty answer from the choice ends it
// before any action is opened.
void CAnimListBar::OnCentreOperation(UINT id)
{
  ObjectData *level = Level();
  if (!level || level->NAnimations() < 2)
    return;
  // The centre is chosen here, once: the command keeps it for every replay.
  std::string centre = ChooseCenterSelection(*level);
  if (centre.empty())
    return;
  // The last name, 10065, stands for each id not tested here.
  UINT name = id == ID_ANIM_NEUTRALIZE_STEP     ? 10119
              : id == ID_ANIM_NEUTRALIZE_X_STEP ? 10064
              : id == ID_ANIM_Z_NORMALIZE_CENTER ? 10066
                                                 : 10065;
  // The text is passed as a pointer into centre, which stays alive until the action has run.
  RunBarAction(GStringRes.Get(name), Simple(id, 0, 0, centre.c_str()));
  RefreshViews();
  if (GDocument)
    GDocument->UpdateBars(1);
}

void CAnimListBar::OnFromMatrices(UINT id)
{
  const auto &fromMatrices = Commands().fromMatrices;
  if (!SideBarToolBuilt(fromMatrices.IsBuilt(), fromMatrices.tool))
    return;
  CFileDialogEx dialog(true, GStringRes.Get(231), _rtmPath, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, GStringRes.Get(232),
                       this);
  if (dialog.DoModal() != IDOK)
    return;
  CString path = dialog.GetPathName();
  RunBarAction(GStringRes.Get(10061), fromMatrices.run(path, id == ID_ANIM_FROM_MATRICES_ALL));
  // The refresh is posted, not sent, so it is handled after this handler has returned to the
  // message loop.
  if (CFrameWnd *frame = GetDockingFrame())
    frame->PostMessage(WM_COMMAND, ID_VIEW_REFRESH);
  // The path is remembered once a file is chosen, whatever the command's result, and is where the
  // next import or export dialog starts.
  _rtmPath = static_cast<const char *>(path);
  if (id == ID_ANIM_FROM_MATRICES_ALL)
    Refresh();
}

// Writes the level's phases as matrices about a chosen centre. It changes no phase, so it opens no
// action and refreshes nothing.
void CAnimListBar::OnExportMatrices()
{
  ObjectData *level = Level();
  if (!level || level->NAnimations() == 0)
    return;
  CFileDialogEx dialog(false, GStringRes.Get(231), _rtmPath, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       GStringRes.Get(232), this);
  if (dialog.DoModal() != IDOK)
    return;
  CString path = dialog.GetPathName();
  // The guard may offer a check-out; its answer does not stop the export.
  if (GDocument && GDocument->_services.guard)
    GDocument->_services.guard->Check(path, 1);
  std::string centre = ChooseCenterSelection(*level);
  ExportRTMWithSteps(centre.c_str(), *level, path);
  _rtmPath = static_cast<const char *>(path);
}
