// The level list bar: its rows, the click and the timer, the context menu and the level
// commands.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/handlers/lodCommands.hpp"
#include "model/lodObject.hpp"
#include "model/resolutionNames.hpp"

#include "shell/bars/lodList.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/bars/lodDialogs.hpp"
#include "shell/bars/sideBarCommands.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"
#include "classlib/menu.hpp"
#include "base/Strings/stringRes.hpp"

#include <bit>
#include <cstdio>
#include <vector>

// Lists a model's levels and turns clicks and menu commands into interpreter commands. A row
// identifies its level by the bits of its resolution, not by its index, so rows are matched
// exactly and in whatever order they stand. The menu commands act on the focused row, while the
// selection normally shows the active level; after a click the timer brings the two together
// again. Level edits go through RunBarAction and then rebuild the rows from _lods. That pointer is
// borrowed, so FillList has to be given the new model, or null, before the old one is destroyed.
VX_MESSAGES(CLodList, CSideBar,
  Msg::Destroy(&CLodList::OnDestroy),
  Msg::Timer(&CLodList::OnTimer),
  Msg::Notify(NM_CLICK, IDC_LOD_LIST, &CLodList::OnClick),
  Msg::Notify(NM_DBLCLK, IDC_LOD_LIST, &CLodList::OnDoubleClick),
  Msg::Notify(NM_RCLICK, IDC_LOD_LIST, &CLodList::OnRightClick),
  Msg::Notify(LVN_BEGINLABELEDITA, IDC_LOD_LIST, &CLodList::OnBeginLabelEdit),
  Msg::Command(ID_LOD_NEW, &CLodList::OnNew),
  Msg::Command(ID_LOD_DUPLICATE, &CLodList::OnDuplicate),
  Msg::Command(ID_LOD_DELETE, &CLodList::OnDelete),
  Msg::Command(ID_LOD_SHOW_BACKGROUND, &CLodList::OnShowBackground),
  Msg::CommandRange(ID_LOD_DETAILS, ID_LOD_SHORT, &CLodList::OnListStyle),
  Msg::Command(ID_LOD_PROPERTIES, &CLodList::OnProperties))

namespace
{
// Index of the rows' picture in GBarImages.
constexpr int ImageLevel = 2;
// New passes a source no level has, so the new level is empty.
constexpr float NoSource = -999999.0f;

// Keeps the value exact in an integer item field: 1.0f becomes 0x3F800000, while a numeric
// conversion would lose the fraction of a resolution such as 1.5.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
} // namespace

bool CLodList::Create(CFrameWnd *frame)
{
  _fillControl = IDC_LOD_LIST;
  if (!CreateBar(frame, TemplateId, kBarAlignRight | kBarBorderLeft, ID_VIEW_LODS, 152))
    return false;
  _list.SubclassDlgItem(IDC_LOD_LIST, this);
  _list.SetImageList(GBarImages);
  // The column numbers are the ones FillList writes to: 0 the name, 1 the points, 2 the faces.
  _list.InsertColumn(0, GStringRes.Get(151), 100, LVCFMT_LEFT);
  _list.InsertColumn(1, GStringRes.Get(154), 50, LVCFMT_RIGHT);
  _list.InsertColumn(2, GStringRes.Get(153), 50, LVCFMT_RIGHT);
  LoadBarSize(*this, 160, 0);
  return true;
}

void CLodList::OnDestroy()
{
  // Done while the window still exists, since the timer belongs to it.
  KillTimer(ReselectTimer);
  if (_list._hWnd)
    _list.UnsubclassWindow();
  CSideBar::OnDestroy();
}

void CLodList::FillList(LODObject *model)
{
  if (!_list._hWnd)
    return;
  _lods = model;
  _list.SendMessage(WM_SETREDRAW, FALSE);
  _list.DeleteAllItems();
  if (model)
  {
    for (int32_t i = 0; i < model->NLevels(); ++i)
      _list.InsertItem(i, LODResolToName(model->Resolution(i)), ImageLevel, LPARAM(Bits(model->Resolution(i))));
    char text[32];
    // A second pass, because a sorting list may not keep row i for level i; each row finds its
    // level from its own data.
    for (int row = 0, n = _list.GetItemCount(); row < n; ++row)
    {
      int32_t level = model->FindLevelExact(std::bit_cast<float>(uint32_t(_list.GetItemData(row))));
      // A row whose level is not found keeps its counts blank.
      if (level < 0)
        continue;
      std::snprintf(text, sizeof text, "%d", int(model->Level(level)->NPoints()));
      _list.SetItemText(row, 1, text);
      std::snprintf(text, sizeof text, "%d", int(model->Level(level)->NFaces()));
      _list.SetItemText(row, 2, text);
    }
  }
  _list.SendMessage(WM_SETREDRAW, TRUE);
  _list.Invalidate();
  // The rebuilt rows carry no selection, so the active level is marked again. With no model this
  // does nothing.
  SelectActive();
}

void CLodList::SelectActive()
{
  if (_lods && _lods->NLevels() > 0)
    SelectResolution(Bits(_lods->Resolution(_lods->ActiveIndex())));
}

float CLodList::GetFocusedResolution() const
{
  int row = _list.GetNextItem(-1, LVNI_FOCUSED);
  return row >= 0 ? std::bit_cast<float>(uint32_t(_list.GetItemData(row))) : 1.0f;
}

void CLodList::SelectResolution(uint32_t bits)
{
  for (int row = 0, n = _list.GetItemCount(); row < n; ++row)
  {
    bool chosen = uint32_t(_list.GetItemData(row)) == bits;
    // Other rows lose only the selection: the focus is left out of their mask, as focusing the
    // chosen row takes it from them. If no row matches, the selection is cleared and the focus
    // stays where it was.
    _list.SetItemState(row, chosen ? LVIS_SELECTED | LVIS_FOCUSED : 0, chosen ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED);
    if (chosen)
      _list.EnsureVisible(row);
  }
}

void CLodList::OnClick(NMHDR *, LRESULT *)
{
  // Setting a running timer again restarts it, so each click gives the row a full second.
  SetTimer(ReselectTimer, 1000);
  _menuOpen = false;
}

void CLodList::OnTimer(UINT_PTR id)
{
  if (id != ReselectTimer)
  {
    Default();
    return;
  }
  // The timer keeps running while the menu is open and tries again a second later.
  if (_menuOpen)
    return;
  SelectActive();
  // Makes the timer fire once per click; otherwise it would go on reselecting every second.
  KillTimer(ReselectTimer);
}

void CLodList::OnDoubleClick(NMHDR *, LRESULT *)
{
  // Read before the action runs, while the focus is still on the row that was clicked.
  float resolution = GetFocusedResolution();
  RString name = LODResolToName(resolution);
  RunBarAction(FormatResourceString(10003, name.Data()), MakeBarCommand(GetSideBarCommands().lodSetActive, resolution));
  if (CFrameWnd *frame = GetDockingFrame())
    frame->SendMessage(WM_COMMAND, ID_VIEW_REFRESH);
  // The first click of the pair started the timer; the row's level has just been made active, so
  // no return is due.
  KillTimer(ReselectTimer);
}

void CLodList::BuildMenu(CMenu &menu) const
{
  LoadPopupMenu(IDR_LOD_MENU, menu);
  bool report = _list.IsReportMode();
  ::CheckMenuItem(menu, report ? ID_LOD_DETAILS : ID_LOD_SHORT, MF_BYCOMMAND | MF_CHECKED);
}

void CLodList::OnRightClick(NMHDR *, LRESULT *)
{
  CMenu menu;
  BuildMenu(menu);
  POINT cursor;
  ::GetCursorPos(&cursor);
  // Holds the focus on the clicked row, which the menu's commands will read.
  _menuOpen = true;
  TrackBarMenu(menu, PopupLodList, TPM_RIGHTBUTTON | TPM_LEFTALIGN, cursor);
  // A new second starts after the menu closes, so a command arriving just then still finds the
  // clicked row.
  SetTimer(ReselectTimer, 1000);
  _menuOpen = false;
}

void CLodList::OnBeginLabelEdit(NMHDR *, LRESULT *result)
{
  // The list's own edit is refused and the dialog opens once the list has dropped it: while
  // its edit lasts the list paints the row without its label, and a cancelled dialog
  // changes nothing that would make it paint the label again.
  *result = TRUE;
  PostMessage(WM_COMMAND, ID_LOD_PROPERTIES);
}

void CLodList::AddLevel(float source)
{
  if (!_lods)
    return;
  // The new level needs a resolution of its own; the source only says which level to copy, and
  // NoSource matches none.
  float resolution = NewLodResolution(*_lods, source);
  RunBarAction(FormatResourceString(10000, double(resolution)),
               MakeBarCommand(GetSideBarCommands().lodInsert, resolution, source));
  FillList(_lods);
}

void CLodList::OnNew() { AddLevel(NoSource); }

// With no row focused the source is 1.0, the fallback of GetFocusedResolution.
void CLodList::OnDuplicate() { AddLevel(GetFocusedResolution()); }

void CLodList::OnDelete()
{
  float resolution = GetFocusedResolution();
  RunBarAction(FormatResourceString(10001, double(resolution)), MakeBarCommand(GetSideBarCommands().lodDelete, resolution));
  FillList(_lods);
}

void CLodList::OnShowBackground()
{
  if (!GDocument)
    return;
  // Sets the document's field directly, without an interpreter command, and repaints the views.
  GDocument->_backgroundResolution = GetFocusedResolution();
  GDocument->RefreshViews();
}

void CLodList::OnListStyle(UINT id)
{
  // The message range brings both style ids here; the one that is not ID_LOD_DETAILS selects the
  // short list.
  _list.SetReportMode(id == ID_LOD_DETAILS);
  _list.Invalidate();
}

void CLodList::OnProperties()
{
  // Taken before the dialog opens: its message loop still delivers the timer, which can move the
  // focus to the active level's row meanwhile.
  float old = GetFocusedResolution();
  CLodConfig dialog(this);
  dialog._resolution = old;
  if (dialog.DoModal() != IDOK)
    return;
  float resolution = dialog._resolution;
  RString oldName = LODResolToName(old), newName = LODResolToName(resolution);
  // The argument orders differ: the text names the old level first, while the command takes the
  // new resolution first.
  RunBarAction(FormatResourceString(10002, oldName.Data(), newName.Data()),
               MakeBarCommand(GetSideBarCommands().lodChange, resolution, old));
  FillList(_lods);
  if (GDocument)
  {
    GDocument->UpdateBars(1);
    GDocument->RefreshViews();
  }
}
