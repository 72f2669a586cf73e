// The named selections bar: the list, applying it to the current selection, the context
// menu and the commands that change named selections and normalize groups.
// The model's and the document's headers first: they must come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/doc/proxyNameDlg_win.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "tools/selUse.hpp"

#include "shell/bars/selectionList.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/bars/barRules.hpp"
#include "shell/bars/selectionDialogs.hpp"
#include "shell/bars/sideBarCommands.hpp"
#include "shell/res/resource.h"

#include "classlib/menu.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Shows the named selections of the model's active level in a list and turns clicks and menu
// commands into interpreter commands or tool runs. Each list item carries its slot as item data,
// and handlers go back through SlotOf or NameOf to the level, so an item whose slot has lost its
// name is ignored. A multiple choice is first copied into a list of names and then worked through,
// because running a command can change the level and the list. Notices from the list pass through
// two flags: _filling silences the bar's own changes, and _selectionChanged holds a change back
// until the mouse is released. Most handlers that change selections finish with FillList, which
// rebuilds the items from the level.
VX_MESSAGES(CSelectionList, CSideBar,
  Msg::Destroy(&CSelectionList::OnDestroy),
  Msg::Notify(LVN_ITEMCHANGED, IDC_SELECTION_LIST, &CSelectionList::OnItemChanged),
  Msg::Notify(NM_RELEASEDCAPTURE, IDC_SELECTION_LIST, &CSelectionList::OnReleasedCapture),
  Msg::Notify(NM_RCLICK, IDC_SELECTION_LIST, &CSelectionList::OnRightClick),
  Msg::Notify(NM_DBLCLK, IDC_SELECTION_LIST, &CSelectionList::OnDoubleClick),
  Msg::Notify(LVN_BEGINLABELEDITA, IDC_SELECTION_LIST, &CSelectionList::OnBeginLabelEdit),
  Msg::Command(ID_SELECTION_NEW, &CSelectionList::OnNew),
  Msg::Command(ID_SELECTION_DELETE, &CSelectionList::OnDelete),
  Msg::Command(ID_SELECTION_RENAME, &CSelectionList::OnRename),
  Msg::Command(ID_SELECTION_REDEFINE, &CSelectionList::OnRedefine),
  Msg::Command(ID_SELECTION_SET_NORMALIZE_GROUP, &CSelectionList::OnSetNormalizeGroup),
  Msg::Command(ID_SELECTION_REDEFINE_NORMALIZE, &CSelectionList::OnRedefineNormalize),
  Msg::Command(ID_SELECTION_DELETE_EMPTY, &CSelectionList::OnDeleteEmpty),
  Msg::Command(ID_SELECTION_WEIGHTS, &CSelectionList::OnWeights),
  Msg::Command(ID_SELECTION_PROXY, &CSelectionList::OnProxy),
  Msg::CommandRange(ID_SELECTION_MOVE_TO_PROXY, ID_SELECTION_MOVE_TO_PROXY_ALL, &CSelectionList::OnMoveToProxy),
  Msg::CommandRange(ID_SELECTION_EXTRACT_PROXY, ID_SELECTION_EXTRACT_PROXY, &CSelectionList::OnExtractProxy),
  Msg::CommandRange(ID_SELECTION_EXTRACT_PROXY_ALL, ID_SELECTION_EXTRACT_PROXY_ALL, &CSelectionList::OnExtractProxy))

namespace
{
constexpr int ImageSelection = 1;
constexpr int ImageGroupMember = 18;

struct SelectionCounts
{
  int32_t faces = 0, points = 0;
};
// Gives zero counts for a slot without a selection, so callers need no null test.
SelectionCounts CountsOf(const ObjectData &level, int32_t slot)
{
  const NamedSelection *selection = level.GetNamedSelConst(slot);
  return selection ? SelectionCounts{selection->NFaces(), selection->NPoints()} : SelectionCounts{};
}

void RefreshDocument(int32_t bars)
{
  if (!GDocument)
    return;
  GDocument->RefreshViews();
  GDocument->UpdateBars(bars);
}
} // namespace

bool CSelectionList::Create(CFrameWnd *frame)
{
  // Set before the bar is made, so that OnSize can already lay out the list for a size that
  // arrives during creation.
  _fillControl = IDC_SELECTION_LIST;
  if (!CreateBar(frame, TemplateId, kBarAlignRight | kBarBorderLeft, ID_VIEW_NAMED_SELECTIONS, 141))
    return false;
  _list.SubclassDlgItem(IDC_SELECTION_LIST, this);
  _list.SetImageList(GBarImages);
  _list.InsertColumn(0, "", 100);
  LoadBarSize(*this, 160, 0);
  _renaming = _selectionChanged = false;
  return true;
}

// The list is released from its wrapper while its window still exists; the base then stores the
// bar's size.
void CSelectionList::OnDestroy()
{
  if (_list._hWnd)
    _list.UnsubclassWindow();
  CSideBar::OnDestroy();
}

ObjectData *CSelectionList::Level() const { return _model ? _model->Active() : nullptr; }

// Normalize groups are looked up by the resolution of the active level, so the group found changes
// with the active level.
float CSelectionList::GroupKey() const { return _model ? _model->Resolution(_model->ActiveIndex()) : 0; }

// Null means the entry is empty. Drawing code passes false to stay silent; the menu commands pass
// true, so that the user learns why nothing happens.
ISelectionGroups *CSelectionList::Groups(bool tell) const
{
  const auto &entry = GetSideBarCommands().selectionGroups;
  if (!entry.IsBuilt())
  {
    if (tell)
      SideBarToolBuilt(false, entry.tool);
    return nullptr;
  }
  return entry.run();
}

// Checks the item's stored slot against the level as it is now, since the list can lag behind it.
// No item, a slot out of range or a slot without a name gives -1.
int32_t CSelectionList::SlotOf(int item) const
{
  ObjectData *level = Level();
  LPARAM data = item >= 0 ? _list.GetItemData(item) : -1;
  if (!level || data < 0 || data >= ObjectData::MaxNamedSel || !level->NamedSelName(int32_t(data)))
    return -1;
  return int32_t(data);
}

// The pointer comes from the level itself. Callers copy the text before they run a command that
// may delete or rename the selection.
const char *CSelectionList::NameOf(int item) const
{
  int32_t slot = SlotOf(item);
  return slot >= 0 ? Level()->NamedSelName(slot) : nullptr;
}

// Needs an active level and a named slot. A group of -1 skips the membership lookup and gives the
// plain image. The item shows the shortened text, so the slot in its data, not the text, leads
// back to the selection.
int CSelectionList::InsertSlot(int at, int32_t slot, int32_t group)
{
  ISelectionGroups *groups = group >= 0 ? Groups(false) : nullptr;
  bool member = groups && groups->Members(group)[slot] != 0;
  std::string text = SelectionListText(Level()->NamedSelName(slot), GetProxyPrefix());
  return _list.InsertItem(at, text.c_str(), member ? ImageGroupMember : ImageSelection, slot);
}

void CSelectionList::FillList(LODObject *model)
{
  if (!_list._hWnd)
    return;
  // Deleting and inserting items sends change notices; with this flag set OnItemChanged drops
  // them, and a refill does not touch the current selection.
  _filling = true;
  _list.SendMessage(WM_SETREDRAW, FALSE);
  _list.DeleteAllItems();
  _model = model;
  if (ObjectData *level = Level())
  {
    ISelectionGroups *groups = Groups(false);
    int32_t group = groups ? groups->Find(GroupKey()) : -1;
    // Item positions are counted apart from slots because unnamed slots are skipped: names in
    // slots 0, 2 and 5 become items 0, 1 and 2.
    int count = 0;
    for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
      if (level->NamedSelName(slot))
        InsertSlot(count++, slot, group);
  }
  _list.SendMessage(WM_SETREDRAW, TRUE);
  _list.Invalidate();
  _filling = false;
}

void CSelectionList::ResetGroups()
{
  if (ISelectionGroups *groups = Groups(false))
    groups->Reset();
}

BOOL CSelectionList::PreTranslateMessage(MSG *msg)
{
  if (_renaming && ::IsDialogMessageA(_hWnd, msg))
    return TRUE;
  return CSideBar::PreTranslateMessage(msg);
}

void CSelectionList::OnItemChanged(NMHDR *header, LRESULT *)
{
  auto *change = reinterpret_cast<NMLISTVIEW *>(header);
  // Lets through only changes that involve the selected state, so a mere move of the focus does
  // nothing. With the right button down the items are being picked for the context menu and are
  // not applied.
  if (_filling || !(change->uChanged & LVIF_STATE) || !((change->uOldState | change->uNewState) & LVIS_SELECTED) ||
      ::GetKeyState(VK_RBUTTON) < 0)
    return;
  _selectionChanged = true;
  // While the list holds the mouse (a click or a drag), the change waits for its release.
  if (::GetCapture() != _list._hWnd)
    ApplySelection();
}

void CSelectionList::OnReleasedCapture(NMHDR *, LRESULT *)
{
  // One click can send several notices, one for each item deselected or selected; they are applied
  // here together. A release without a pending change does nothing.
  if (_selectionChanged)
    ApplySelection();
}

void CSelectionList::OnDoubleClick(NMHDR *, LRESULT *) {}

void CSelectionList::ApplySelection()
{
  _selectionChanged = false;
  if (!Level())
    return;
  std::vector<std::string> names;
  for (int item = _list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = _list.GetNextItem(item, LVNI_SELECTED))
    if (const char *name = NameOf(item))
      names.push_back(name);
  // The first name opens the action and replaces the current selection, the others add to it in
  // the same action: three items give Replace, Add, Add. A failure ends the loop, because
  // RunBarCommand relies on the action that the first call opened.
  for (size_t i = 0; i < names.size(); ++i)
  {
    auto *use = new CISelUse(names[i].c_str(), i > 0 ? CISelUse::Add : CISelUse::Replace);
    int32_t result = i == 0 ? RunBarAction(FormatResourceString(10004, names[i].c_str()), use) : RunBarCommand(use);
    if (result != 0)
      break;
  }
  RefreshDocument(2);
}

void CSelectionList::BuildMenu(CMenu &menu)
{
  menu.LoadPopupMenu(IDR_SELECTION_MENU, 0);
  // The greying follows the focused item, though several commands work on all the selected ones.
  int focused = _list.GetNextItem(-1, LVNI_FOCUSED);
  auto grey = [&menu](std::initializer_list<UINT> ids) {
    for (UINT id : ids)
      menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
  };
  // Without a focused item the commands that need one are greyed; New, Delete empty and Weights
  // stay as the template has them.
  if (focused < 0)
  {
    grey({ID_SELECTION_DELETE, ID_SELECTION_RENAME, ID_SELECTION_REDEFINE, ID_SELECTION_PROXY,
          ID_SELECTION_MOVE_TO_PROXY, ID_SELECTION_MOVE_TO_PROXY_ALL, ID_SELECTION_EXTRACT_PROXY,
          ID_SELECTION_EXTRACT_PROXY_ALL, ID_SELECTION_REDEFINE_NORMALIZE, ID_SELECTION_SET_NORMALIZE_GROUP});
    return;
  }
  int32_t slot = SlotOf(focused);
  if (slot < 0)
    return;
  SelectionCounts counts = CountsOf(*Level(), slot);
  bool oneLevel = _model->NLevels() == 1;
  if (counts.faces != 1 && counts.points != 3)
    grey({ID_SELECTION_PROXY});
  // A selection that is a proxy already can only be extracted, any other can only be moved to a
  // proxy. The variants for all levels are greyed too when the model has a single level.
  if (IsProxySelection(counts.faces, counts.points, Level()->NamedSelName(slot), GetProxyPrefix()))
  {
    menu.CheckMenuItem(ID_SELECTION_PROXY, MF_BYCOMMAND | MF_CHECKED);
    grey({ID_SELECTION_MOVE_TO_PROXY, ID_SELECTION_MOVE_TO_PROXY_ALL});
    if (oneLevel)
      grey({ID_SELECTION_EXTRACT_PROXY_ALL});
  }
  else
  {
    grey({ID_SELECTION_EXTRACT_PROXY, ID_SELECTION_EXTRACT_PROXY_ALL});
    if (oneLevel)
      grey({ID_SELECTION_MOVE_TO_PROXY_ALL});
  }
}

void CSelectionList::OnRightClick(NMHDR *, LRESULT *)
{
  CMenu menu;
  BuildMenu(menu);
  POINT cursor;
  ::GetCursorPos(&cursor);
  TrackBarMenu(menu, PopupNamedSelections, TPM_RIGHTBUTTON | TPM_LEFTALIGN, cursor);
}

void CSelectionList::OnBeginLabelEdit(NMHDR *header, LRESULT *result)
{
  // The bar edits the name in its own dialog (or the proxy's), never in the list.
  *result = TRUE;
  // OnNew and OnRename arrive here as well: their EditLabel call makes the list send this notice.
  RenameInPlace(reinterpret_cast<NMLVDISPINFOA *>(header)->item.iItem);
}

// Renames through a dialog laid over the label, or through OnProxy when the selection is a proxy.
// OnProxy works on the focused item, so the item passed here has to be the focused one. _renaming
// stays set for as long as either dialog runs, which PreTranslateMessage depends on.
void CSelectionList::RenameInPlace(int item)
{
  _renaming = true;
  int32_t slot = SlotOf(item);
  ObjectData *level = Level();
  if (slot >= 0)
  {
    SelectionCounts counts = CountsOf(*level, slot);
    // Copied because the rename command needs the old name after the dialog has run.
    std::string old = level->NamedSelName(slot);
    if (IsProxySelection(counts.faces, counts.points, old.c_str(), GetProxyPrefix()))
      OnProxy();
    else
    {
      CSelectionNameDlg dialog(this);
      dialog._name = _list.GetItemText(item, 0);
      dialog._model = _model;
      dialog._level = level;
      // LVM_GETITEMRECT reads the wanted part from the left field before it fills the rectangle,
      // so LVIR_LABEL has to be there on entry.
      RECT label = {LVIR_LABEL, 0, 0, 0};
      _list.SendMessage(LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&label));
      POINT corner = {label.left, label.top};
      ::ClientToScreen(_list._hWnd, &corner);
      // One pixel up and left of the label: a label at screen position 40, 200 puts the dialog at
      // 39, 199.
      dialog._position = {corner.x - 1, corner.y - 1};
      if (dialog.DoModal() == IDOK)
      {
        std::string name = static_cast<const char *>(dialog._name);
        CICommand *rename = MakeBarCommand(GetSideBarCommands().renameSelection, old.c_str(), name.c_str());
        // A missing rename tool gives a null command and so -1 here; the item then keeps its old
        // text, as it does when the command fails.
        if (RunBarAction(FormatResourceString(10013, name.c_str()), rename) == 0)
          _list.SetItemText(item, 0, SelectionListText(name.c_str(), GetProxyPrefix()).c_str());
      }
    }
  }
  _renaming = false;
  _list.Invalidate();
}

// Saves under a generated name first and asks for the real one afterwards, so cancelling the
// rename leaves the selection in place with the generated name.
void CSelectionList::OnNew()
{
  ObjectData *level = Level();
  if (!level)
    return;
  std::string name = NewSelectionName(*level, GStringRes.Get(200));
  if (RunBarAction(GStringRes.Get(10014), MakeBarCommand(GetSideBarCommands().saveSelection, name.c_str())) != 0)
    return;
  int32_t slot = Level()->FindNamedSel(name.c_str());
  if (slot < 0)
    return;
  // Keeps the item states set below from being taken for a choice of the user and applied to the
  // current selection.
  _filling = true;
  // Index -1 addresses every item, so the new one ends up as the only one selected and focused.
  _list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // The item goes to the end whatever its slot: a selection in slot 2 of a list that reaches slot
  // 5 stands last until the next FillList puts it in slot order.
  int item = InsertSlot(_list.GetItemCount(), slot, -1);
  _list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  _list.EnsureVisible(item);
  _filling = false;
  // Called after _filling is cleared, since the rename dialog opens inside this call.
  _list.EditLabel(item);
}

void CSelectionList::OnRename()
{
  int focused = _list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0)
    _list.EditLabel(focused);
}

void CSelectionList::OnDelete()
{
  // All names are copied before the first deletion, after which SlotOf would no longer find the
  // deleted ones.
  std::vector<std::string> names;
  for (int item = _list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = _list.GetNextItem(item, LVNI_SELECTED))
    if (const char *name = NameOf(item))
      names.push_back(name);
  for (size_t i = 0; i < names.size(); ++i)
  {
    CICommand *command = MakeBarCommand(GetSideBarCommands().deleteSelection, names[i].c_str());
    // The first deletion opens the action and the others join it, so they are undone together. The
    // list is refilled even after a failure, as earlier deletions may have gone through.
    int32_t result = i == 0 ? RunBarAction(FormatResourceString(10015, names[i].c_str()), command)
                            : RunBarCommand(command);
    if (result != 0)
      break;
  }
  FillList(_model);
}

// Deletes the focused selection and saves the current one under the same name, both in one action.
void CSelectionList::OnRedefine()
{
  const char *found = NameOf(_list.GetNextItem(-1, LVNI_FOCUSED));
  if (!found)
    return;
  std::string name = found;
  const SideBarCommands &commands = GetSideBarCommands();
  // Checked before the deletion: if the save tool were found missing only afterwards, the old
  // selection would be gone with nothing in its place.
  if (!SideBarToolBuilt(commands.saveSelection.IsBuilt(), commands.saveSelection.tool))
    return;
  if (RunBarAction(FormatResourceString(10016, name.c_str()), MakeBarCommand(commands.deleteSelection, name.c_str())) == 0)
    RunBarCommand(commands.saveSelection.run(name.c_str()));
  FillList(_model);
}

void CSelectionList::OnSetNormalizeGroup()
{
  ISelectionGroups *groups = Groups(true);
  if (!groups || !Level())
    return;
  float key = GroupKey();
  // Removing the group of this resolution first makes the selected items replace the earlier
  // members instead of joining them. The marks are written directly, not through a command, and
  // are indexed by slot, not by list position.
  groups->Remove(key);
  int32_t group = groups->Add(key);
  uint8_t *members = groups->Members(group);
  for (int item = _list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = _list.GetNextItem(item, LVNI_SELECTED))
    if (int32_t slot = SlotOf(item); slot >= 0)
      members[slot] = 1;
  FillList(_model);
}

void CSelectionList::OnRedefineNormalize()
{
  const SideBarCommands &commands = GetSideBarCommands();
  ISelectionGroups *groups = Groups(true);
  int first = _list.GetNextItem(-1, LVNI_SELECTED);
  const char *found = NameOf(first);
  // Everything the steps below need is checked here, before anything is deleted or a group is
  // added.
  if (!groups || !found || !SideBarToolBuilt(commands.saveSelection.IsBuilt(), commands.saveSelection.tool) ||
      !SideBarToolBuilt(commands.normalizeSelections.IsBuilt(), commands.normalizeSelections.tool))
    return;
  std::string name = found;
  // Read before the deletion, after which the item no longer leads to a slot.
  int32_t oldSlot = SlotOf(first);
  float key = GroupKey();
  int32_t group = groups->Find(key);
  if (group < 0)
    group = groups->Add(key);
  if (RunBarAction(FormatResourceString(10016, name.c_str()), MakeBarCommand(commands.deleteSelection, name.c_str())) == 0)
  {
    uint8_t *members = groups->Members(group);
    // The saved selection may land in another slot, so its mark moves along: deleted from slot 4
    // and saved into slot 2, it clears members[4] and sets members[2]. If the save fails, the old
    // slot stays unmarked.
    members[oldSlot] = 0;
    if (RunBarCommand(commands.saveSelection.run(name.c_str())) == 0)
    {
      int32_t slot = Level()->FindNamedSel(name.c_str());
      if (slot >= 0)
      {
        members[slot] = 1;
        // The command gets a snapshot of the marks instead of the groups' own array; the copy
        // lives until the command has been executed.
        std::vector<uint8_t> copy(members, members + ISelectionGroups::Slots);
        RunBarCommand(commands.normalizeSelections.run(slot, copy.data()));
      }
    }
  }
  FillList(_model);
}

void CSelectionList::OnDeleteEmpty()
{
  RunBarAction(GStringRes.Get(10105), MakeBarCommand(GetSideBarCommands().deleteEmptySelections));
  FillList(_model);
}

void CSelectionList::OnWeights()
{
  const auto &weights = GetEditingTools().weights;
  ObjectData *level = Level();
  if (!level || !SideBarToolBuilt(weights.IsBuilt(), weights.tool))
    return;
  // The tool gets the level directly, without an action opened here.
  weights.run(*level);
  RefreshDocument(1);
}

// Gives the focused selection a proxy name. An existing proxy starts with its present name and
// number in the dialog; any other selection must have exactly one face and three points and starts
// with empty fields.
void CSelectionList::OnProxy()
{
  int focused = _list.GetNextItem(-1, LVNI_FOCUSED);
  int32_t slot = SlotOf(focused);
  if (slot < 0)
    return;
  ObjectData *level = Level();
  std::string old = level->NamedSelName(slot);
  SelectionCounts counts = CountsOf(*level, slot);
  const char *prefix = GetProxyPrefix();
  std::string proxy, number;
  if (IsProxySelection(counts.faces, counts.points, old.c_str(), prefix))
  {
    int32_t value = 0;
    SplitProxyName(old.c_str(), prefix, 256, proxy, value);
    number = std::to_string(value);
  }
  else if (counts.faces != 1 || counts.points != 3)
    return;
  const auto &setProxy = GetSideBarCommands().setProxy;
  // Tested before the dialog, so that the user is not asked for a name that nothing could use.
  if (!SideBarToolBuilt(setProxy.IsBuilt(), setProxy.tool))
    return;
  auto exists = [level](const std::string &name) { return level->FindNamedSel(name.c_str()) >= 0; };
  std::string chosen, built;
  // Repeats until the built name is free or the user cancels. Each round opens with the original
  // name and number, not with those just refused.
  for (;;)
  {
    CProxyNameDlg dialog(this);
    dialog._name = proxy.c_str();
    dialog._proxyId = number.c_str();
    if (dialog.DoModal() != IDOK)
      return;
    chosen = static_cast<const char *>(dialog._name);
    const char *typed = dialog._proxyId;
    if (!*typed)
    {
      // Without a typed number the lowest free one from 1 is taken: with 1 and 2 in use for this
      // name, the result is 3.
      for (int32_t n = 1;; ++n)
        if (!exists(built = ProxyName(prefix, chosen.c_str(), n)))
          break;
      break;
    }
    built = ProxyName(prefix, chosen.c_str(), ProxyNumberFromText(typed));
    if (!exists(built))
      break;
    ShowMessageBox(501, MB_OK | MB_ICONEXCLAMATION);
  }
  if (RunBarAction(FormatResourceString(10013, chosen.c_str()), setProxy.run(old.c_str(), built.c_str())) == 0)
    FillList(_model);
}

void CSelectionList::OnMoveToProxy(UINT id)
{
  const auto &move = GetEditingTools().moveSelectionToProxy;
  if (!GDocument || !_model || !SideBarToolBuilt(move.IsBuilt(), move.tool))
    return;
  // The tool is given the document's path, so a model without one has to be saved first; if that
  // does not succeed, nothing is moved.
  if (GDocument->_pathname.IsEmpty() && !GDocument->SaveModel())
    return;
  std::vector<std::string> names;
  for (int item = _list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = _list.GetNextItem(item, LVNI_SELECTED))
    if (const char *name = NameOf(item))
      names.push_back(name);
  // A failure is reported and the loop goes on with the next name.
  for (const std::string &name : names)
  {
    const float *pin = GDocument->_usePin ? GDocument->_pin : nullptr;
    if (!move.run(GDocument->_pathname, *_model, id == ID_SELECTION_MOVE_TO_PROXY_ALL, name.c_str(), pin))
      ShowMessageBox(386, MB_OK | MB_ICONEXCLAMATION);
    RefreshDocument(0);
  }
}

void CSelectionList::OnExtractProxy(UINT id)
{
  bool allLevels = id == ID_SELECTION_EXTRACT_PROXY_ALL;
  const IEditingTools &tools = GetEditingTools();
  bool built = allLevels ? tools.extractProxyAllLevels.IsBuilt() : tools.extractProxy.IsBuilt();
  if (!_model || !SideBarToolBuilt(built, allLevels ? tools.extractProxyAllLevels.tool : tools.extractProxy.tool))
    return;
  std::vector<std::string> names;
  for (int item = _list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = _list.GetNextItem(item, LVNI_SELECTED))
    if (const char *name = NameOf(item))
      names.push_back(name);
  // Held in a local so that all rounds work on the same model, even if a refresh between them sets
  // _model anew.
  LODObject *model = _model;
  for (const std::string &name : names)
  {
    // Each selection gets an action of its own, unlike deleting, so extractions are undone one by
    // one.
    if (!GComInt || GComInt->BeginAction(GStringRes.Get(10103)) != 0)
      return;
    int32_t opened = GComInt->GetStepCount();
    bool done = allLevels ? tools.extractProxyAllLevels.run(name.c_str(), *model)
                          : tools.extractProxy.run(name.c_str(), *model->Active(), model->Resolution(model->ActiveIndex()));
    if (!done)
    {
      ShowMessageBox(385, MB_OK | MB_ICONEXCLAMATION);
      // A failing command has rolled the action back already (undoing once more would
      // take the action before it); a failure after its steps undoes them.
      if (GComInt->GetStepCount() == opened)
        GComInt->Undo();
    }
    RefreshDocument(0);
    // A failure for all levels ends the run; for a single level the remaining names are still
    // tried.
    if (!done && allLevels)
      break;
  }
}
