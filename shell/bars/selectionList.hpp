#pragma once
// The named selections bar: the named selections of the active level in slot order
// (proxies with a folder shortened, members of the level's normalize group marked). The
// selected items are applied to the current selection in one action, the first
// replacing it and the others added. Its context menu creates, deletes, renames (in
// place, through CSelectionNameDlg), redefines and normalizes selections, turns a
// one-triangle selection into a proxy and back, and runs the weights and proxy tools.
// Every change is an undoable command.

#include "shell/bars/sideBar.hpp"

#include "classlib/listCtrl.hpp"

#include <cstdint>
#include <string>

class CMenu;
class ISelectionGroups;
class LODObject;
class ObjectData;

class CSelectionList : public CSideBar
{
public:
  static constexpr UINT TemplateId = 153;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // Refills the list from the model's active level.
  void FillList(LODObject *model);
  // Forgets the normalize groups (a new model).
  void ResetGroups();
  // The context menu as it is shown, with the greying of its items.
  void BuildMenu(CMenu &menu);
  // Applies the selected items now (what a changed selection does once the mouse is
  // free).
  void ApplySelection();

  BOOL PreTranslateMessage(MSG *msg) override;

  CListCtrl _list;

  // The commands of the context menu.
  void OnNew();
  void OnDelete();
  void OnRename();
  void OnRedefine();
  void OnSetNormalizeGroup();
  void OnRedefineNormalize();
  void OnDeleteEmpty();
  void OnWeights();
  void OnProxy();
  void OnMoveToProxy(UINT id);
  void OnExtractProxy(UINT id);

protected:
  void OnDestroy();
  void OnItemChanged(NMHDR *header, LRESULT *result);
  void OnReleasedCapture(NMHDR *header, LRESULT *result);
  void OnRightClick(NMHDR *header, LRESULT *result);
  void OnDoubleClick(NMHDR *header, LRESULT *result);
  void OnBeginLabelEdit(NMHDR *header, LRESULT *result);

private:
  ObjectData *Level() const;
  // The slot of the item (-1 when it names no selection of the level).
  int32_t SlotOf(int item) const;
  const char *NameOf(int item) const;
  int InsertSlot(int at, int32_t slot, int32_t group);
  // The normalize groups when they exist (else null, after saying so when asked).
  ISelectionGroups *Groups(bool tell) const;
  float GroupKey() const;
  // Runs the rename in place of the item (the dialog over its label).
  void RenameInPlace(int item);

  LODObject *_model = nullptr;
  bool _renaming = false;
  bool _selectionChanged = false;
  // Set while the bar itself changes the list's items, whose notices are its own.
  bool _filling = false;
};
