#pragma once
// The animation list bar ("Animations"): the phases of the active level, one row each
// (its time and index, the frozen phase in brackets, locked phases with their own
// picture). Focusing a row makes its phase current (one merged step per run of
// switches) and sets the previous frame that the views show; a row's time is edited in
// place. Per level it keeps the lock weights of the phases (CLockAnims), which the point
// transforms copy. Its context menu carries the animation operations of the phase
// commands, copying and pasting phases through the clipboard, locks and Time Range, and
// RTM matrices in and out.

#include "shell/bars/sideBar.hpp"

#include "tools/lockAnims.hpp"
#include "document/doc/editingTools.hpp"
#include "classlib/listCtrl.hpp"
#include "base/Common/pathname.hpp"

#include <cstdint>
#include <string>

class CMenu;
class ObjectData;

class CAnimListBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 179;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // The level's phases; the key names the level's lock slot (its index as a float).
  void FillList(ObjectData *level, float lockKey);
  // The list again from the document's active level.
  void Refresh();
  // The lock weights of the current level, one per phase (null and 0 when it has none).
  const float *GetLockWeights(int32_t &count);
  // Every lock forgotten (a new model).
  void ResetLocks();
  int32_t GetFocusedPhase() const;
  int32_t GetRowPhase(int row) const;
  void RefocusPhase(int32_t phase);
  // The context menu as it shows for a menu from the list (full) or from elsewhere.
  void BuildMenu(CMenu &menu, bool full);

  BOOL PreTranslateMessage(MSG *msg) override;

  // The named selection whose centre is the animation's centre: option 1030 when the
  // level has that selection, else the one the user chooses (stored in the option; empty
  // when cancelled).
  static std::string ChooseCenterSelection(const ObjectData &level);

  CListCtrl _list;
  CLockAnims _locks;
  float _lockKey = 0;
  int32_t _currentPhase = -1;
  // The folder and file last used for RTM matrices.
  Pathname _rtmPath;
  // Time Range's values, kept for the program's run.
  TimeRangeValues _timeRange;

  // The commands of the context menu (animListCommands.cpp).
  void OnNew();
  void OnDelete();
  void OnRename();
  void OnRedefine();
  void OnDeleteAll();
  void OnCopy();
  void OnPaste(UINT id);
  void OnLockSelected();
  void OnUnlockAll();
  void OnTimeRange();
  void OnImportMultiple();
  void OnSimple(UINT id);
  void OnSoften();
  void OnCentreOperation(UINT id);
  void OnFromMatrices(UINT id);
  void OnExportMatrices();

protected:
  void OnDestroy();
  void OnItemChanged(NMHDR *header, LRESULT *result);
  void OnKillFocus(NMHDR *header, LRESULT *result);
  void OnEndLabelEdit(NMHDR *header, LRESULT *result);
  void OnContextMenu(CWnd *window, POINT point);

private:
  // The level shown.
  ObjectData *Level() const;
  void FocusChanged();

  ObjectData *_object = nullptr;
  // Set while the bar itself changes the list, whose notices are its own.
  bool _filling = false;
};
