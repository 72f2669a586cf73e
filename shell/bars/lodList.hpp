#pragma once
// The level list bar ("List of LODs"): the levels of the model with their names, point
// and face counts, the active one selected. A click marks a row for a second (the
// frame's clock then selects the active level again); a double click makes the row's
// level active. Its context menu creates, duplicates and deletes levels, shows one
// behind the active level, switches between the short and the detailed list, and
// changes a level's resolution in CLodConfig (which a label edit opens too).

#include "shell/bars/sideBar.hpp"

#include "classlib/listCtrl.hpp"

#include <cstdint>

class CMenu;
class LODObject;

class CLodList : public CSideBar
{
public:
  static constexpr UINT TemplateId = 149;
  // The timer that selects the active level's row again after a click.
  static constexpr UINT_PTR ReselectTimer = 1;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  void FillList(LODObject *model);
  // The focused row's resolution; 1.0 when no row has the focus.
  float GetFocusedResolution() const;
  // Selects and focuses the rows of the resolution (its float bits), no other.
  void SelectResolution(uint32_t bits);
  void BuildMenu(CMenu &menu) const;

  CListCtrl _list;

  void OnNew();
  void OnDuplicate();
  void OnDelete();
  void OnShowBackground();
  void OnListStyle(UINT id);
  void OnProperties();

protected:
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnClick(NMHDR *header, LRESULT *result);
  void OnDoubleClick(NMHDR *header, LRESULT *result);
  void OnRightClick(NMHDR *header, LRESULT *result);
  void OnBeginLabelEdit(NMHDR *header, LRESULT *result);

private:
  void AddLevel(float source);
  void SelectActive();

  LODObject *_lods = nullptr;
  bool _menuOpen = false;
};
