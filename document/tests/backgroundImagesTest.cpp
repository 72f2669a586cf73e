// The background images of a view: the mapping's corner edits, drags, hit tests and
// texture coordinates, the list of five, and the view's arithmetic on top of them
// (corners tied to model positions, the parallelogram rule, the arrow keys, fitting to
// the selection, the texture coordinates of the selected faces).
#include "document/tests/levelFixtures.hpp"
#include "document/view/backgroundImages.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Corners are set in order from 0; a list shorter than four leaves the later corners as they were.
void SetCorners(CTextureMapping &m, std::initializer_list<TexPoint> corners)
{
  int i = 0;
  for (const TexPoint &c : corners)
    m.SetCorner(i++, c.x, c.y);
}

void ExpectCorner(const CTextureMapping &m, int i, float x, float y, float within = 1e-3f)
{
  EXPECT_NEAR(m._corners[i].x, x, within) << "corner " << i;
  EXPECT_NEAR(m._corners[i].y, y, within) << "corner " << i;
}

// Gives the tests a view of 400 by 300 pixels, so screen positions such as (300, 220) lie inside
// it.
ViewCamera FrontView(bool perspective)
{
  ViewCamera camera;
  SetViewDirection(camera, perspective ? ViewProjected : ViewFront);
  camera.width = 400;
  camera.height = 300;
  return camera;
}
} // namespace

TEST(TextureMapping, ANewMappingIsASmallSquareWithoutImage)
{
  CTextureMapping m;
  // Other tests build on this default square from (10, 10) to (20, 20): they move it by an offset
  // or hit it at its middle, (15, 15).
  ExpectCorner(m, 0, 10, 10);
  ExpectCorner(m, 2, 20, 20);
  EXPECT_FALSE(m.HasImage());
  EXPECT_EQ(m._handle, -1);
  EXPECT_FALSE(CTextureMapping::CanLoadImages()) << "no loader is installed in this test program";
  // The name is filled in first, so that a failed load which overwrote or cleared it would show.
  m._name = "old.paa";
  EXPECT_FALSE(m.LoadTexture("C:\\t\\a.tga", "a.tga"));
  EXPECT_EQ(m._name, "old.paa") << "a texture that is not loaded keeps the name";
}

TEST(TextureMapping, ImageSizeSetsTheTextureExtent)
{
  CTextureMapping m;
  m.SetImageSize(256, 128);
  const int32_t u[4] = {0, 256, 256, 0}, v[4] = {0, 0, 128, 128};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(m._u[i], u[i]);
    EXPECT_EQ(m._v[i], v[i]);
  }
}

TEST(TextureMapping, DraggingACornerKeepsAParallelogramUnlessNonLinear)
{
  CTextureMapping m;
  SetCorners(m, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  // The middle of corners 1 and 3 is (50, 25), so moving corner 2 to (120, 70) sends corner 0 to
  // (100 - 120, 50 - 70) = (-20, -20).
  DragImageCorner(m, 2, 120, 70, false);
  ExpectCorner(m, 2, 120, 70);
  // The opposite corner 0 becomes m + (m - p), m the middle of corners 1 and 3.
  ExpectCorner(m, 0, -20, -20);
  ExpectCorner(m, 1, 100, 0);
  ExpectCorner(m, 3, 0, 50);
  CTextureMapping free;
  SetCorners(free, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  DragImageCorner(free, 2, 120, 70, true);
  ExpectCorner(free, 0, 0, 0);
  ExpectCorner(free, 2, 120, 70);
}

TEST(TextureMapping, FourTurnsOfTheTextureCoordinatesRestoreThem)
{
  CTextureMapping m;
  m.SetImageSize(64, 32);
  int32_t u[4], v[4];
  std::copy(m._u, m._u + 4, u);
  std::copy(m._v, m._v + 4, v);
  m.RotateUVRight();
  // Clockwise gives corners 0 to 3 the coordinates of corners 3, 0, 1, 2.
  EXPECT_EQ(m._u[0], u[3]);
  EXPECT_EQ(m._v[1], v[0]);
  // One turn was made above; these three complete the circle.
  for (int i = 0; i < 3; ++i)
    m.RotateUVRight();
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(m._u[i], u[i]);
    EXPECT_EQ(m._v[i], v[i]);
  }
  // A left turn gives corner 0 the coordinate of corner 1, here 64, and the right turn after it
  // takes that back to 0.
  m.RotateUVLeft();
  EXPECT_EQ(m._u[0], u[1]);
  m.RotateUVRight();
  EXPECT_EQ(m._u[0], u[0]);
  // The mirrors need an image.
  m.MirrorU();
  // The mirror replaces u by the image width less u: corner 1 goes from 64 to 0 and corner 0 from
  // 0 to 64.
  EXPECT_EQ(m._u[1], 0);
  EXPECT_EQ(m._u[0], 64);
  CTextureMapping none;
  none._u[1] = 5;
  none.MirrorU();
  EXPECT_EQ(none._u[1], 5);
}

TEST(TextureMapping, RestoreLastSwapsSoTwiceGivesTheEditedStateBack)
{
  CTextureMapping m;
  m._positions[0] = TexPoint4{1, 2, 3, 1};
  m.StoreReference();
  // The offset takes corner 0 from its default (10, 10) to (15, 17), the edited state that the
  // second restore must bring back.
  m.Offset(5, 7);
  m._positions[0] = TexPoint4{9, 9, 9, 1};
  // Restoring exchanges the current and the stored state, model positions included, so the edits
  // move into the reference instead of being lost.
  m.RestoreReference();
  ExpectCorner(m, 0, 10, 10);
  EXPECT_EQ(m._positions[0].x, 1);
  m.RestoreReference();
  ExpectCorner(m, 0, 15, 17);
  EXPECT_EQ(m._positions[0].x, 9);
}

TEST(TextureMapping, CorrectAspectStandsTheImagesProportionsOnEdgeZeroOne)
{
  CTextureMapping m;
  SetCorners(m, {{10, 20}, {110, 20}, {90, 90}, {5, 60}});
  m.CorrectAspect();
  ExpectCorner(m, 3, 5, 60); // without an image nothing changes
  m.SetImageSize(256, 128);
  m.CorrectAspect();
  ExpectCorner(m, 0, 10, 20);
  ExpectCorner(m, 1, 110, 20);
  // Edge 0 to 1 is 100 long and the image half as high as wide, so the side edges become 50 long
  // at a right angle to it: corner 3 lands at (10, 20 + 50).
  ExpectCorner(m, 3, 10, 70);
  ExpectCorner(m, 2, 110, 70);
}

TEST(TextureMapping, ArrowKeysMoveTheImageOrStretchTheCornerBelowRightOfTheCentre)
{
  struct Case
  {
    uint32_t key;
    float dx, dy;
  };
  // The expected vectors go left, up, right and down; screen y grows downwards, so up is negative.
  const Case cases[] = {{0x25, -16, 0}, {0x26, 0, -16}, {0x27, 16, 0}, {0x28, 0, 16}};
  for (const Case &c : cases)
  {
    float dx, dy;
    ASSERT_TRUE(ArrowKeyVector(c.key, 16, dx, dy));
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
  float dx, dy;
  EXPECT_FALSE(ArrowKeyVector(0x41, 16, dx, dy));

  CTextureMapping m;
  SetCorners(m, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  MoveImageByKey(m, 3, -2, false);
  ExpectCorner(m, 0, 3, -2);
  ExpectCorner(m, 2, 103, 48);
  // With Shift the corner right of and below the centre (corner 2 here) is dragged, the
  // others scaled about the opposite corner.
  MoveImageByKey(m, 10, 0, true);
  // The width from corner 0 at x = 3 grows from 100 to 110, so corner 1 follows to x = 113, while
  // the height and corner 0 stay.
  ExpectCorner(m, 2, 113, 48);
  ExpectCorner(m, 1, 113, -2);
  ExpectCorner(m, 0, 3, -2);
  // A turned image: corner 1 is the first right of and below the centre.
  CTextureMapping turned;
  SetCorners(turned, {{40, 0}, {100, 60}, {60, 100}, {0, 40}});
  // The centre is (50, 50) and corner 1 at (100, 60) moves to (100, 70). Seen from corner 3 at (0,
  // 40) its height grows from 20 to 30, a factor of 1.5, so corner 0 goes from 40 above to 60
  // above, y = -20.
  turned.StretchCorner(0, 10);
  ExpectCorner(turned, 1, 100, 70);
  ExpectCorner(turned, 3, 0, 40);
  ExpectCorner(turned, 0, 40, -20);
}

TEST(TextureMapping, HitsNeedTheInsideOrACornerWithinFourPixels)
{
  CTextureMapping m;
  SetCorners(m, {{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  EXPECT_TRUE(m.HitTest(30, 20));
  EXPECT_FALSE(m.HitTest(30, 10)) << "a point on an edge is not inside";
  EXPECT_FALSE(m.HitTest(70, 20));
  // The point is 3 pixels from corner 2 in both x and y, which is within reach.
  EXPECT_EQ(m.HitCorner(63, 43), 2);
  EXPECT_EQ(m.HitCorner(65, 40), -1) << "5 pixels away in x";
  EXPECT_EQ(m.HitCorner(11, 9), 0);
  m._corners[0].x = std::numeric_limits<float>::infinity();
  // The point lies exactly on corner 1, yet one corner that is not finite makes the whole test
  // miss.
  EXPECT_EQ(m.HitCorner(60, 10), -1) << "corner 0 not finite";
}

TEST(TextureMapping, PendingDragsShowInThePreviewAndApplyAtTheEnd)
{
  CTextureMapping m;
  SetCorners(m, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // A positive angle turns clockwise on the screen: about (50, 50), corner 0 goes from the top
  // left (0, 0) to the top right (100, 0).
  m.BeginRotate(50, 50, 90);
  int32_t x[4], y[4];
  m.PreviewCorners(x, y);
  EXPECT_EQ(x[0], 100);
  EXPECT_EQ(y[0], 0);
  // Until EndDrag the turn exists only in the preview; the stored corners are untouched.
  ExpectCorner(m, 0, 0, 0);
  m.EndDrag();
  ExpectCorner(m, 0, 100, 0);
  ExpectCorner(m, 1, 100, 100);
  EXPECT_EQ(m._dragMode, CTextureMapping::DragNone);
  // Seen from corner 0 at (100, 0), corner 2 goes from (-100, 100) to (50, 150): factors of -0.5
  // in x and 1.5 in y, so the image is also flipped across.
  m.BeginCornerDrag(150, 150, 2);
  m.EndDrag();
  // Scaled about corner 0 (100, 0): the dragged corner 2 (0, 100) lands on the anchor.
  ExpectCorner(m, 2, 150, 150);
  ExpectCorner(m, 0, 100, 0);
  // The last argument is the step in degrees; with 0 the angle is not snapped.
  EXPECT_EQ(ImageRotationAngle(0, 0, 10, 0, 0, 10, 0), 90);
  EXPECT_EQ(ImageRotationAngle(0, 0, 10, 0, 10, 1, 15), 0) << "about 5.7 degrees, in steps of 15";
  // A rise of 3 over 10 is about 16.7 degrees, which snaps to 15.
  EXPECT_EQ(ImageRotationAngle(0, 0, 10, 0, 10, 3, 15), 15);
}

TEST(TextureMapping, FaceMappingAndScreenToTextureAreInverse)
{
  CTextureMapping m;
  m.SetImageSize(200, 100);
  const TexPoint s[3] = {{10, 10}, {210, 10}, {10, 110}};
  const float u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  ASSERT_TRUE(m.SetFromFace(s, u, v));
  // The face gives texture (0, 0), (1, 0) and (0, 1) at its three points; corner 2, at texture (1,
  // 1), follows from them as (210, 110).
  ExpectCorner(m, 0, 10, 10);
  ExpectCorner(m, 2, 210, 110);
  float tu, tv;
  // From corner 0 the point is 100 of 200 pixels across and 25 of 100 down, hence 0.5 and 0.25.
  ASSERT_TRUE(m.MapPoint(110, 35, tu, tv));
  EXPECT_NEAR(tu, 0.5f, 1e-4f);
  EXPECT_NEAR(tv, 0.25f, 1e-4f);
  // Three texture points on one line place nothing.
  const float lu[3] = {0, 0.5f, 1}, lv[3] = {0, 0.5f, 1};
  // A refused face leaves the mapping as it was, as the unchanged corner 2 shows.
  EXPECT_FALSE(m.SetFromFace(s, lu, lv));
  ExpectCorner(m, 2, 210, 110);
  CTextureMapping none;
  EXPECT_FALSE(none.MapPoint(15, 15, tu, tv)) << "no image, no mapping";
}

TEST(TexMapList, ASixthImageReplacesTheOldestAndAFreedSlotIsTakenFirst)
{
  CTexMapList list;
  CTextureMapping *made[5];
  for (auto &m : made)
    m = list.NewMapping();
  EXPECT_EQ(list.Count(), 5);
  made[0]->_name = "first";
  CTextureMapping *sixth = list.NewMapping();
  // Slots show who was replaced: the new image sits in slot 0, where the first one was, and the
  // count stays at five.
  EXPECT_EQ(list.SlotOf(sixth), 0) << "the image created longest ago is replaced";
  EXPECT_EQ(list.Count(), 5);
  list.Remove(made[3]);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.SlotOf(list.NewMapping()), 3);
  // The walk goes by slot, not by age: the sixth image, in slot 0, comes before the older one in
  // slot 1.
  EXPECT_EQ(list.GetNext(nullptr), sixth);
  EXPECT_EQ(list.GetNext(sixth), made[1]);
}

TEST(TexMapList, FindNextHitGoesRoundTheImagesAtThePoint)
{
  CTexMapList list;
  CTextureMapping *a = list.NewMapping();
  CTextureMapping *b = list.NewMapping();
  // The third image is moved well away, so only a and b lie under (15, 15).
  list.NewMapping()->Offset(500, 500);
  EXPECT_TRUE(list.HitAny(15, 15));
  CTextureMapping *first = list.FindNextHit(15, 15);
  CTextureMapping *second = list.FindNextHit(15, 15);
  EXPECT_NE(first, second);
  EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
  // The list remembers its last hit between calls, so the third call comes round to the first
  // image again. Which of the two comes first is left open.
  EXPECT_EQ(list.FindNextHit(15, 15), first);
  EXPECT_EQ(list.FindNextHit(300, 300), nullptr);
}

TEST(BackgroundImages, CornersFollowTheCameraThroughTheirModelPositions)
{
  for (bool perspective : {false, true})
  {
    ViewCamera camera = FrontView(perspective);
    ViewMatrices matrices;
    matrices.Update(camera);
    CTextureMapping m;
    SetCorners(m, {{100, 80}, {300, 80}, {300, 220}, {100, 220}});
    SyncImageCorners(m, matrices, Vector3P(0, 0, 0));
    // The sync ties the corners to model positions and this call computes the corners back from
    // them, so with an unmoved camera they must return to where they were.
    ProjectImageCorners(m, matrices.combined);
    // Float rounding through the perspective: well below a pixel.
    ExpectCorner(m, 0, 100, 80, 0.02f);
    ExpectCorner(m, 2, 300, 220, 0.02f);
    // The camera pans: the image moves with the model.
    Vector3P origin = matrices.ScreenToModel(100, 80);
    // The model point under corner 0 was read with the matrices from before the pan; after the
    // update it would be a different point and the check below would mean nothing.
    CameraPan(camera, 30, 0);
    matrices.Update(camera);
    ProjectImageCorners(m, matrices.combined);
    ScreenPoint moved = matrices.Project(origin);
    ExpectCorner(m, 0, moved.x, moved.y, 0.02f);
    // Guards the check above, which would also pass if the pan had moved nothing.
    EXPECT_GT(std::fabs(m._corners[0].x - 100), 1) << "perspective " << perspective;
  }
}

TEST(BackgroundImages, FitFromSelectionBoxesThePointsInFrontOrIsEmpty)
{
  ViewCamera camera = FrontView(true);
  camera.distance = 5;
  ViewMatrices matrices;
  matrices.Update(camera);
  ObjectData level;
  Vector3P behindCamera = matrices.forward * -100.0f;
  BuildLevel(level, {{-1, -1, 0}, {1, 1, 0}, behindCamera}, {});
  SetSel(*level.GetSelection(), "##.", "");
  ScreenRect box = SelectedPointsBox(level, matrices.combined);
  ScreenPoint a = matrices.Project(Vector3P(-1, -1, 0)), b = matrices.Project(Vector3P(1, 1, 0));
  // The box edges are the projected positions cut to whole pixels. Screen y grows downwards, so
  // the bottom is the larger y.
  EXPECT_EQ(box.left, int32_t(std::min(a.x, b.x)));
  EXPECT_EQ(box.bottom, int32_t(std::max(a.y, b.y)));
  // Only a point behind the camera is selected: the box is empty.
  ScreenPoint behind = matrices.Project(behindCamera);
  ASSERT_FALSE(behind.InFront());
  SetSel(*level.GetSelection(), "..#", "");
  ScreenRect none = SelectedPointsBox(level, matrices.combined);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.right, 0);
  CTextureMapping m;
  m.SetImageSize(32, 32);
  // Puts one texture coordinate off the extent, so that its return to 32 can be seen below.
  m._u[1] = 7;
  SetImageRectangle(m, float(none.left), float(none.top), float(none.right), float(none.bottom));
  // Fitting to the empty box is not refused: the image collapses onto (0, 0).
  ExpectCorner(m, 2, 0, 0);
  EXPECT_EQ(m._u[1], 32) << "the texture coordinates return to the extent";
}

TEST(BackgroundImages, MappingRecordsSeeTheSelectedFacesThroughTheImage)
{
  ViewCamera camera = FrontView(false);
  ViewMatrices matrices;
  matrices.Update(camera);
  ObjectData level;
  StripLevel(level);
  SetSel(*level.GetSelection(), "", ".#.#");
  CTextureMapping m;
  ScreenPoint lo = matrices.Project(Vector3P(0, 0, 0)), hi = matrices.Project(Vector3P(6, 1, 0));
  // Model y points up and screen y down, so the point with y = 1 gives the top edge and the one
  // with y = 0 the bottom.
  SetImageRectangle(m, lo.x, hi.y, hi.x, lo.y);
  std::vector<BackgrndMapFace> faces;
  EXPECT_FALSE(BackgroundMappingRecords(level, matrices.combined, m, faces)) << "no image";
  m.SetImageSize(600, 100);
  ASSERT_TRUE(BackgroundMappingRecords(level, matrices.combined, m, faces));
  // One record for each selected face, in face order: faces[0] is face 1 and faces[1] is face 3.
  ASSERT_EQ(faces.size(), 2u);
  // Face 1 (2 4 5 3): point 2 at x = 1, y = 0 is a sixth across and at the image's bottom.
  EXPECT_NEAR(faces[0].u[0], 1.0f / 6, 1e-3f);
  EXPECT_NEAR(faces[0].v[0], 1.0f, 1e-3f);
  // The third corner of face 1 is point 5, at x = 2 and y = 1: two sixths across and at the top of
  // the image.
  EXPECT_NEAR(faces[0].u[2], 2.0f / 6, 1e-3f);
  EXPECT_NEAR(faces[0].v[2], 0.0f, 1e-3f);
  // The triangle's fourth record entry stays 0.
  EXPECT_EQ(faces[1].u[3], 0);
}
