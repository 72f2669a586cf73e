// The UV editor view's mouse work without its window: which drag a button starts, what a
// mouse move makes of it and what the release changes and reports. The window feeds it its
// messages, draws the feedback from its state with XOR, scrolls and moves the cursor where
// it says, and passes the result on to its owner.
#pragma once

#include "tools/uv/uvDrag.hpp"

#include <cstdint>
#include <vector>

struct UVMouseKeys
{
  bool shift = false, ctrl = false, alt = false;
  // The buttons held (during a move or at the other button's release).
  bool left = false, right = false;
};

// What a release (or a double click) tells the owner.
enum class UVMouseResult : int32_t
{
  None = 0,
  SelectionChanged,
  RecordsEdited,
  VerticesEdited
};

class UVMouse
{
public:
  int32_t mode = UVDragNone;
  // Start and current point of the drag, in window pixels.
  int32_t x0 = 0, y0 = 0, x = 0, y = 0;
  // The frame rectangle as it was when the drag began.
  UVRect frame;
  UVAffine dragTransform;
  std::vector<int32_t> dragVertices;
  UVPoint snapRef;
  // The view holds the mouse capture.
  bool captured = false;

  // After a pan or zoom-drag step: the cursor goes back to the start point.
  bool cursorBack = false;
  // After a pan step: the pixels the contents moved by.
  int32_t scrollX = 0, scrollY = 0;

  // The button presses; true when the view takes the capture.
  bool LeftDown(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys);
  bool RightDown(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys);
  // A move while the capture is held.
  void Move(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys);
  // A release while the capture is held; keys tell the buttons still held. The records are
  // changed here and the owner is to be told the result; the capture ends unless a pan goes on.
  UVMouseResult Up(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys);
  // A left double click: the side handles mirror the selection.
  UVMouseResult DoubleClick(UVViewState &view, int32_t px, int32_t py);

  // The rubber band or zoom rectangle with its corners ordered.
  UVRect DraggedRect() const;

private:
  void Start(int32_t newMode, int32_t px, int32_t py, const UVViewState &view);
};

// The view's mirrors: scale(-1, 1) or scale(1, -1) about the selection's centre.
void MirrorSelection(UVViewState &view, bool horizontal);
