// The view's mouse work as scripted presses, moves and releases: what each drag changes and
// reports.
#include "tools/uv/uvMouse.hpp"

#include "tools/uv/tests/uvFixtures.hpp"

#include <gtest/gtest.h>

namespace
{
UVFaceRecord MouseSquare(int32_t face, float u, float v, float size, uint32_t mask = 0)
{
  return UVSquare(face, u, v, size, mask);
}

// At zoom 1 on the default 512 x 512 picture: a UV of 1/512 is one pixel.
UVViewState View(std::initializer_list<UVFaceRecord> records)
{
  UVViewState view;
  view.clientW = 512;
  view.clientH = 512;
  view.SetRecords(records, false);
  return view;
}

// Presses, moves in two steps (halfway, then to the end point) and releases. During the moves
// `held` carries the pressed button besides the modifiers; the release gets plain `keys`, since
// that button is up by then. A press that the mouse object declines ends the script with None, so
// a caller cannot tell it from a drag that changed nothing.
UVMouseResult Drag(UVViewState &view, UVMouse &mouse, int32_t x0, int32_t y0, int32_t x, int32_t y, UVMouseKeys keys = {},
                   bool right = false)
{
  bool taken = right ? mouse.RightDown(view, x0, y0, keys) : mouse.LeftDown(view, x0, y0, keys);
  if (!taken) return UVMouseResult::None;
  UVMouseKeys held = keys;
  (right ? held.right : held.left) = true;
  mouse.Move(view, (x0 + x) / 2, (y0 + y) / 2, held);
  mouse.Move(view, x, y, held);
  return mouse.Up(view, x, y, keys);
}
} // namespace

TEST(UVMouse, RubberBandSelects)
{
  // In pixels square 0 spans 128..256 on both axes, inside the first band of 100..300, while
  // square 1 starts at 384 and stays out.
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f), MouseSquare(1, 0.75f, 0.75f, 0.1f)});
  UVMouse mouse;
  EXPECT_EQ(Drag(view, mouse, 100, 100, 300, 300), UVMouseResult::SelectionChanged);
  EXPECT_TRUE(view.records[0].IsFullySelected());
  EXPECT_EQ(view.records[1].selMask, 0u);
  EXPECT_FALSE(mouse.captured);
  // Ctrl+Shift over selected vertices deselects them.
  UVMouseKeys both;
  both.ctrl = both.shift = true;
  EXPECT_EQ(Drag(view, mouse, 100, 100, 200, 200, both), UVMouseResult::SelectionChanged);
  // The second band, 100..200, holds just vertex 0 at (128, 128), so bit 0 leaves the full mask:
  // 15 - 1 = 14.
  EXPECT_EQ(view.records[0].selMask, 14u);
}

TEST(UVMouse, MoveInsideTheFrame)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 15)});
  UVMouse mouse;
  // The press at (190, 190) is inside the selection's box of 128..256 and away from its border, so
  // the drag moves the records by the mouse's way, (32, -16) pixels.
  EXPECT_EQ(Drag(view, mouse, 190, 190, 222, 174), UVMouseResult::RecordsEdited);
  EXPECT_NEAR(view.records[0].uv[0][0], 0.25 + 32.0 / 512, 1e-5);
  EXPECT_NEAR(view.records[0].uv[0][1], 0.25 - 16.0 / 512, 1e-5);
}

TEST(UVMouse, ScaleByTheBottomRightHandle)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 15)});
  UVMouse mouse;
  // The handle's box lies outside the corner (256, 256); the corner follows 6 pixels inside.
  ASSERT_TRUE(mouse.LeftDown(view, 262, 262, {}));
  EXPECT_EQ(mouse.mode, UVHitBottomRight);
  UVMouseKeys held;
  held.left = true;
  mouse.Move(view, 262 + 128, 262 + 64, held);
  EXPECT_EQ(mouse.Up(view, 262 + 128, 262 + 64, {}), UVMouseResult::RecordsEdited);
  // The corner goes from pixel (256, 256) to (384, 320), which is (0.75, 0.625) in UV. The 6
  // pixels between press and corner must not enter the result.
  EXPECT_NEAR(view.records[0].uv[2][0], 0.75f, 1e-5);
  EXPECT_NEAR(view.records[0].uv[2][1], 0.625f, 1e-5);
  EXPECT_NEAR(view.records[0].uv[0][0], 0.25f, 1e-5) << "the opposite corner stays";
}

TEST(UVMouse, SnappedVertexDragLandsOnTheOtherVertex)
{
  // Mask 2 selects vertex 1 alone, at pixel (128, 0). The snap target is vertex 0 of the
  // unselected square, at (256, 256).
  UVViewState view = View({MouseSquare(0, 0, 0, 0.25f, 2), MouseSquare(1, 0.5f, 0.5f, 0.25f)});
  UVMouse mouse;
  UVMouseKeys ctrl;
  ctrl.ctrl = true;
  // Grab vertex 1 at (128, 0) and let it go 5 pixels from (256, 256).
  ASSERT_TRUE(mouse.LeftDown(view, 128, 1, {}));
  EXPECT_EQ(mouse.mode, UVDragVertexGroup);
  // The press came without Ctrl; holding it during the move and at the release is enough to snap.
  UVMouseKeys held = ctrl;
  held.left = true;
  mouse.Move(view, 252, 259, held);
  EXPECT_EQ(mouse.Up(view, 252, 259, ctrl), UVMouseResult::VerticesEdited);
  // Compared exactly: the vertex takes over the target's UV. The mouse position alone would give
  // 252 / 512 = 0.492.
  EXPECT_EQ(view.records[0].uv[1][0], 0.5f);
  EXPECT_EQ(view.records[0].uv[1][1], 0.5f);
  EXPECT_EQ(mouse.dragVertices, (std::vector<int32_t>{1}));
  EXPECT_FALSE(view.HasSnapIndex()) << "the index goes with the drag";
}

TEST(UVMouse, VertexDragWithoutSnappingFollowsTheMouse)
{
  UVViewState view = View({MouseSquare(0, 0, 0, 0.25f, 2), MouseSquare(1, 0.5f, 0.5f, 0.25f)});
  UVMouse mouse;
  // The same way as in the snapped drag, now without Ctrl: 5 pixels from the other vertex are not
  // enough to pull this one onto it.
  EXPECT_EQ(Drag(view, mouse, 128, 0, 252, 259), UVMouseResult::VerticesEdited);
  EXPECT_NEAR(view.records[0].uv[1][0], 252.0 / 512, 1e-6);
}

TEST(UVMouse, RightDragMovesAndSingleVertexOnlyRubberBands)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 15)});
  UVMouse mouse;
  EXPECT_EQ(Drag(view, mouse, 50, 50, 60, 50, {}, true), UVMouseResult::RecordsEdited) << "from anywhere";
  EXPECT_NEAR(view.records[0].uv[0][0], 0.25 + 10.0 / 512, 1e-5);

  // With one vertex selected the selection's box has no extent, so there is nothing to take hold
  // of as a frame.
  UVViewState point = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 1)});
  EXPECT_FALSE(mouse.RightDown(point, 128, 128, {})) << "a point-sized box: a right drag does nothing";
  // 12 pixels off the vertex on both axes, the left button starts a rubber band and not a vertex
  // drag.
  ASSERT_TRUE(mouse.LeftDown(point, 140, 140, {}));
  EXPECT_EQ(mouse.mode, UVDragRubberBand);
  mouse.Up(point, 140, 140, {});
}

TEST(UVMouse, RotateFromACornerWithCtrl)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 15)});
  UVMouse mouse;
  UVMouseKeys ctrl;
  ctrl.ctrl = true;
  // The same point as in the scale test; here the right button with Ctrl turns the corner handle
  // into a rotation.
  ASSERT_TRUE(mouse.RightDown(view, 262, 262, ctrl));
  EXPECT_EQ(mouse.mode, UVDragRotate);
  UVMouseKeys held = ctrl;
  held.right = true;
  mouse.Move(view, 190, 280, held);
  EXPECT_EQ(mouse.Up(view, 190, 280, ctrl), UVMouseResult::RecordsEdited);
  // 45 degrees about the centre (0.375, 0.375): vertex 0 goes to straight above the centre... or a
  // quarter turn; either way the square keeps its centre.
  UVBox box = view.GetBounds(true);
  // The box of a square turned about its own centre is symmetric about that centre at whatever
  // angle, so this check does not depend on how the angle is rounded.
  EXPECT_NEAR((box.umin + box.umax) / 2, 0.375f, 1e-5);
}

TEST(UVMouse, PanAndZoomDrags)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f)});
  UVMouse mouse;
  UVMouseKeys alt;
  alt.alt = true;
  ASSERT_TRUE(mouse.RightDown(view, 100, 100, alt));
  EXPECT_EQ(mouse.mode, UVDragPan);
  UVMouseKeys held = alt;
  held.right = true;
  mouse.Move(view, 110, 95, held);
  EXPECT_TRUE(mouse.cursorBack);
  // The scroll fields hold the step of this move, (110 - 100, 95 - 100). The following events come
  // from (100, 100) again, as if the cursor had been put back at the press point.
  EXPECT_EQ(mouse.scrollX, 10);
  EXPECT_EQ(mouse.scrollY, -5);
  EXPECT_NEAR(view.offU, 10.0 / 512, 1e-6);
  // The left button joins: a zoom drag; a step of 500 pixels is limited to a tenth.
  held.left = true;
  // `held` contains both buttons and Alt here; the left press changes the running pan into a zoom
  // without a release in between.
  ASSERT_TRUE(mouse.LeftDown(view, 100, 100, held));
  EXPECT_EQ(mouse.mode, UVDragZoom);
  mouse.Move(view, 100, 600, held);
  EXPECT_FLOAT_EQ(view.zoom, 0.1f);
  // Releasing the left button with the right still down goes on panning.
  UVMouseKeys rightHeld = alt;
  rightHeld.right = true;
  // The keys given to `Up` decide what follows: with the right button still in them the capture
  // stays and the mode falls back to panning. The last `Up` has neither button and ends the
  // capture.
  EXPECT_EQ(mouse.Up(view, 100, 100, rightHeld), UVMouseResult::None);
  EXPECT_TRUE(mouse.captured);
  EXPECT_EQ(mouse.mode, UVDragPan);
  mouse.Up(view, 100, 100, alt);
  EXPECT_FALSE(mouse.captured);
}

TEST(UVMouse, ZoomModeRectangles)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f)});
  view.zoomMode = true;
  UVMouse mouse;
  Drag(view, mouse, 100, 100, 104, 104);
  EXPECT_FLOAT_EQ(view.zoom, 3.0f) << "5 pixels or less zoom in by 3";
  Drag(view, mouse, 0, 0, 256, 128);
  // The rectangle is 256 x 128 in a 512 x 512 window, so the width allows a factor of 2 and the
  // height 4. The smaller one counts, which keeps the whole rectangle visible: 3 * 2 = 6.
  EXPECT_NEAR(view.zoom, 3.0f * 2, 1e-4) << "the rectangle fills the window";
  // False means here that no drag begins, not that nothing happened: the press itself has already
  // changed the zoom from 6 to 2.
  EXPECT_FALSE(mouse.RightDown(view, 10, 10, {}));
  EXPECT_NEAR(view.zoom, 2.0f, 1e-4) << "a right click zooms out by 3";
}

TEST(UVMouse, DoubleClickOnASideHandleMirrors)
{
  UVViewState view = View({MouseSquare(0, 0.25f, 0.25f, 0.25f, 15)});
  // Moves vertex 1 off the corner so that mirroring shows. Vertex 2 still has u = 0.5, so the box
  // stays 0.25..0.5 and its centre 0.375; 0.4 goes to 2 * 0.375 - 0.4 = 0.35.
  view.records[0].uv[1][0] = 0.4f;
  UVMouse mouse;
  EXPECT_EQ(mouse.DoubleClick(view, 262, 192), UVMouseResult::RecordsEdited);
  EXPECT_NEAR(view.records[0].uv[1][0], 0.35f, 1e-5) << "mirrored about u = 0.375";
  // (192, 192) is the centre of the box, where no side handle lies.
  EXPECT_EQ(mouse.DoubleClick(view, 192, 192), UVMouseResult::None);
}
