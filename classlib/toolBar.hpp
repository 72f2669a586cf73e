#pragma once
// The tool bar: a row of command buttons made from a tool-bar resource (the button ids,
// 0 for a separator) and the bitmap of the same id (one image per button, light grey
// 192,192,192 as the transparent colour). A button's command string "prompt\ntip" gives
// its fly-by prompt (shown in the frame's message pane while the mouse is over it, with
// kBarFlyBy) and its tool tip (with kBarTooltips). Buttons are enabled and checked on
// idle by the update handlers of their commands; a button whose command nobody handles
// is disabled. Laid out in one row when docked on the top or bottom, one column on the
// left or right, and in as many rows as the floating width needs when floating.
//
// Create or LoadToolBar answers false when the control or the resource cannot be made;
// the frame may leave such an optional bar out and go on.

#include "classlib/windowsHeader.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/standardIds.hpp"
#include "base/Strings/cString.hpp"

#include <cstdint>
#include <vector>

// Reads a tool-bar resource: the image size and the button ids (0: a separator). Both the
// 16-bit layout (version 1) and the 32-bit one are read; false when the data is neither.
bool ReadToolBarResource(const uint8_t *data, size_t size, int &width, int &height, std::vector<UINT> &ids);

class CToolBar : public CControlBar
{
public:
  CToolBar() = default;
  ~CToolBar() override;
  VX_DECLARE_MESSAGES();

  BOOL Create(CFrameWnd *parent, DWORD style = WS_CHILD | WS_VISIBLE | kBarAlignTop, UINT id = kIdToolBar);
  BOOL LoadToolBar(UINT resourceId);
  // Buttons without images (a text of their own each, or none); 0 is a separator.
  BOOL SetButtons(const UINT *ids, int count, const char *const *texts = nullptr);
  int GetCount() const;
  UINT GetItemID(int index) const;

  SIZE CalcFixedLayout(bool stretch, bool horizontal) override;
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

protected:
  bool IsDragPoint(POINT client) override;

private:
  // Breaks the buttons into rows of at most columns buttons (0: one row) and answers
  // the size they then take.
  SIZE LayOutButtons(int columns);
  HIMAGELIST _images = nullptr;
  int _columns = -1;  // the breaking in force
  bool _greyedPrompt = false;  // the prompt shown is a greyed button's, with its tip
};
