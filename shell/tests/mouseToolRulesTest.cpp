// The portable rules of the view's mouse tools: the mode families, the transform builder
// a right-button drag takes from the keys of its press, the scale factors and the cursors.
#include "shell/view/mouseToolRules.hpp"

#include <gtest/gtest.h>

using namespace MouseTools;

TEST(MouseToolRules, ModeFamiliesHoldTheirModes)
{
  // The select family and the region modes overlap, but neither contains the other: ModeTouchFaces
  // is in the family and is no region mode, while ModeEditTexture is a region mode outside the
  // family. A change to one rule says nothing about the other.
  for (int32_t mode : {ModeTouchFaces, ModeSelectVertices, ModeSelectPolygons, ModeSelectFaces, ModeSelectObject,
                       ModeZoom, ModeMovePin, ModePaintVertices})
    EXPECT_TRUE(IsSelectFamily(mode)) << mode;
  for (int32_t mode : {ModeTriangle, ModeTouchEdges, ModeEditTexture, ModeTurnEdge, ModeCylindricMapping})
    EXPECT_FALSE(IsSelectFamily(mode)) << mode;
  for (int32_t mode : {ModeTriangle, ModeQuad, ModeStrip, ModeFan, ModePolygon})
    EXPECT_TRUE(IsDrawingMode(mode)) << mode;
  EXPECT_FALSE(IsDrawingMode(ModeSelectFaces));
  for (int32_t mode : {ModeSelectVertices, ModeSelectFaces, ModeSelectObject, ModeEditTexture, ModeZoom})
    EXPECT_TRUE(IsRegionMode(mode)) << mode;
  for (int32_t mode : {ModeTouchFaces, ModeSelectPolygons, ModeMovePin, ModePaintVertices})
    EXPECT_FALSE(IsRegionMode(mode)) << mode;
}

TEST(MouseToolRules, TheKeysOfThePressChooseTheDragBuilder)
{
  struct Case
  {
    int32_t keys;
    bool frame, uniform, snap;
    DragBuilder expected;
  };
  // The frame flag outranks the other two: with snap on it still gives FrameTranslation, and with
  // uniform off it still gives FrameScale. Shift alone keeps the plain translation; whether that
  // drag copies is left to DragDuplicates.
  const Case cases[] = {
      {0, false, true, false, DragBuilder::Translation},
      {KeyShift, false, true, false, DragBuilder::Translation},
      {0, false, true, true, DragBuilder::SnapTranslation},
      {0, true, true, true, DragBuilder::FrameTranslation},
      {KeyCtrl, false, true, false, DragBuilder::Rotation},
      {KeyCtrl, true, true, false, DragBuilder::FrameRotation},
      {KeyCtrl | KeyShift, false, true, false, DragBuilder::Scale},
      {KeyCtrl | KeyShift, false, false, false, DragBuilder::ScaleXY},
      {KeyCtrl | KeyShift, true, false, false, DragBuilder::FrameScale},
      // Alt is not part of the choice (an Alt press steers the camera before this).
      {KeyCtrl | KeyAlt, false, true, false, DragBuilder::Rotation},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ChooseDragBuilder(c.keys, c.frame, c.uniform, c.snap), c.expected)
        << "keys " << c.keys << " frame " << c.frame << " uniform " << c.uniform << " snap " << c.snap;
}

TEST(MouseToolRules, OnlyAShiftTranslationCopiesTheSelection)
{
  // The whole set of keys decides, not the Shift bit alone: adding Ctrl turns the drag into a
  // scale, and the copy must then not happen.
  EXPECT_TRUE(DragDuplicates(KeyShift));
  EXPECT_FALSE(DragDuplicates(0));
  EXPECT_FALSE(DragDuplicates(KeyCtrl));
  EXPECT_FALSE(DragDuplicates(KeyCtrl | KeyShift)) << "a scale never copies";
}

TEST(MouseToolRules, ScaleXYScalesOnlyTheLockedScreenAxes)
{
  float fx, fy;
  // A direction the lock covers gets 1 + distance / 100, the other keeps 1. With lock 1, x becomes
  // 1 + 50 / 100 = 1.5 and y stays 1; with lock 3, y becomes 1 - 20 / 100 = 0.8.
  ScaleXYFactors(50, -20, 1, fx, fy);
  EXPECT_FLOAT_EQ(fx, 1.5f);
  EXPECT_FLOAT_EQ(fy, 1) << "a lock of X only leaves y at 1";
  ScaleXYFactors(50, -20, 0, fx, fy);
  EXPECT_FLOAT_EQ(fx, 1) << "no lock scales by 1 in both directions";
  EXPECT_FLOAT_EQ(fy, 1);
  ScaleXYFactors(50, -20, 3, fx, fy);
  EXPECT_FLOAT_EQ(fy, 0.8f);
  // The same distance of 30 works in opposite ways: the uniform factor is 1 - 30 / 100, the frame
  // factor 1 + 30 / 100.
  EXPECT_FLOAT_EQ(UniformScaleFactor(30), 0.7f) << "dragging down shrinks";
  EXPECT_FLOAT_EQ(FrameScaleFactor(30), 1.3f);
}

TEST(MouseToolRules, CursorsFollowTheModeTheLassoAndTheRightDrag)
{
  struct Case
  {
    CursorState state;
    int32_t expected;
  };
  // The braces fill CursorState by position, so reordering its fields would change what these rows
  // mean. With the right button down the mode's own cursor gives way: ModeTouchEdges goes from
  // CursorCross to CursorNone. A mode without a rule, such as 12345, also ends at CursorNone.
  const Case cases[] = {
      {{ModeSelectFaces, false, false, false, 0, 0}, CurSelectFaces},
      {{ModeSelectFaces, true, false, false, 0, 0}, CurLassoFaces},
      {{ModeSelectVertices, true, false, false, 0, 0}, CurLassoVertices},
      {{ModeSelectObject, false, false, false, 0, 0}, CurSelectObject},
      {{ModeSelectObject, true, false, false, 0, 0}, CurLassoObject},
      {{ModeMovePin, false, false, false, 0, 0}, CurMovePin},
      {{ModePaintVertices, false, false, false, 0, 0}, CurPaint},
      {{ModeQuad, false, false, false, 0, 0}, CurDrawFace},
      {{ModeTouchEdges, false, false, false, 0, 0}, CursorCross},
      {{ModeZoom, false, false, false, 0, 0}, CurZoom},
      {{ModeEditTexture, false, false, false, 0, 0}, CurOutsideImage},
      {{ModeEditTexture, false, false, false, 0, 1}, CurInsideImage},
      {{ModeEditTexture, false, false, true, 0, 1}, CurRotate},
      {{ModeEditTexture, false, false, true, 0, 2}, CursorSizeAll},
      {{12345, false, false, false, 0, 0}, CursorNone},
      // The right button down: the drag's cursor by the keys of its press.
      {{ModeSelectFaces, false, true, false, 0, 0}, CursorSizeAll},
      {{ModeTouchEdges, false, true, false, 0, 0}, CursorNone},
      {{ModeSelectFaces, false, true, false, KeyCtrl, 0}, CurRotate},
      {{ModeSelectFaces, false, true, false, KeyCtrl | KeyShift, 0}, CurScale},
      {{ModeSelectFaces, false, true, false, KeyShift, 0}, CurShift},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ChooseCursor(c.state), c.expected) << "mode " << c.state.mode << " keys " << c.state.pressKeys;
  // The argument behaves as two bits: 1 gives the vertical arrow, 2 the horizontal one, and 3,
  // both together, the four-way one.
  EXPECT_EQ(GuideCursor(0), CursorNone);
  EXPECT_EQ(GuideCursor(1), CursorSizeNS);
  EXPECT_EQ(GuideCursor(2), CursorSizeWE);
  EXPECT_EQ(GuideCursor(3), CursorSizeAll);
}
