#pragma once
// The mass bar ("Mass"): the total mass of the selected points of the geometry level,
// and a new total for them (Apply), keeping the level's total when asked by rescaling
// the unselected points. On any other level, or with nothing selected, it is disabled.

#include "shell/bars/sideBar.hpp"

class ObjectData;

class CMassBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 186;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // The level when it is the geometry level, else null.
  void Refresh(ObjectData *level);
  // The bar sets its controls' state itself.
  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
  BOOL PreTranslateMessage(MSG *msg) override;

  void OnApply();
};
