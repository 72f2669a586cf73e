// The drag transforms: quantisation, the affine solve, move, scale, rotate and snapping.
#include "tools/uv/uvDrag.hpp"

#include "tools/uv/tests/uvFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
UVFaceRecord DragSquare(int32_t face, float u, float v, float size, uint32_t mask = 0)
{
  return UVSquare(face, u, v, size, mask);
}

const double Degree = std::numbers::pi / 180;
} // namespace

TEST(UVDrag, ScaleFactorsQuantise)
{
  // The expected factors are rounded down, towards minus infinity: in steps of 0.1 between -1 and
  // 1, and of 0.5 beyond. So 0.37 gives 0.3, while -0.65 gives -0.7 and -1.2 gives -1.5.
  struct Case
  {
    float in, out;
  } cases[] = {{1.3f, 1.0f}, {0.37f, 0.3f}, {-0.65f, -0.7f}, {2.74f, 2.5f}, {1.0f, 1.0f}, {-1.2f, -1.5f}};
  for (const Case &c : cases) EXPECT_FLOAT_EQ(QuantizeScaleFactor(c.in), c.out) << c.in;
}

TEST(UVDrag, AnglesQuantise)
{
  // Angles go to the nearest multiple of 45 degrees with Ctrl, 10 with Shift and 22.5 with both;
  // without a key they stay as they are. With both, 35 / 22.5 = 1.56 rounds to 2 steps, which is
  // 45.
  struct Case
  {
    double in;
    bool shift, ctrl;
    double out;
  } cases[] = {{50, false, true, 45},  {20, false, true, 0},    {-30, false, true, -45},
               {14, true, false, 10},  {16, true, false, 20},  {30, true, true, 22.5},
               {35, true, true, 45},   {33.3, false, false, 33.3}};
  for (const Case &c : cases)
    EXPECT_NEAR(QuantizeAngle(c.in * Degree, c.shift, c.ctrl) / Degree, c.out, 1e-9) << c.in;
}

TEST(UVDrag, ZoomDragStepStaysPositive)
{
  // The factor is 1 - d / 100 and is held at 0.1 from below: -10 gives 1.1 and 50 gives 0.5, while
  // 100 would give 0 and 1000 would give -9.
  EXPECT_FLOAT_EQ(ZoomDragFactor(-10), 1.1f);
  EXPECT_FLOAT_EQ(ZoomDragFactor(50), 0.5f);
  EXPECT_FLOAT_EQ(ZoomDragFactor(100), 0.1f);
  EXPECT_FLOAT_EQ(ZoomDragFactor(1000), 0.1f);
}

TEST(UVDrag, AffineSolveMatchesTheDirectInverse)
{
  UVAffine truth{1.5f, -0.25f, 0.5f, 2.0f, 0.125f, -3.0f};
  // Three points that are not on one line fix all six coefficients, so the solve has to find the
  // transform that made q.
  UVPoint p[3] = {{0.1f, 0.2f}, {0.9f, 0.4f}, {0.3f, 0.8f}};
  UVPoint q[3];
  for (int32_t k = 0; k < 3; ++k) q[k] = truth.Apply(p[k]);
  UVAffine m;
  ASSERT_TRUE(SolveAffine(p, q, m));
  for (float got : {m.a - truth.a, m.b - truth.b, m.c - truth.c, m.d - truth.d, m.e - truth.e, m.f - truth.f})
    EXPECT_NEAR(got, 0, 1e-5);
}

TEST(UVDrag, SingularSystemLeavesTheIdentity)
{
  // The source points all lie on u = v, so no single affine map is determined. The target m starts
  // with 2s to show that a failed solve overwrites it with the identity.
  UVPoint p[3] = {{0, 0}, {1, 1}, {2, 2}};
  UVPoint q[3] = {{5, 5}, {1, 0}, {0, 1}};
  UVAffine m{2, 2, 2, 2, 2, 2};
  EXPECT_FALSE(SolveAffine(p, q, m));
  EXPECT_TRUE(m.IsIdentity());
}

TEST(UVDrag, MoveFollowsTheMouseAndShiftKeepsOneAxis)
{
  UVViewState view;
  view.SetRecords({DragSquare(0, 0.25f, 0.25f, 0.25f, 15)}, false);
  UVRect frame = view.FrameRect();
  // The mouse goes 32 pixels right and 10 down, and the view shows one UV unit as 512 pixels.
  UVAffine m = MoveDragTransform(view, frame, 100, 100, 132, 110, false);
  UVPoint moved = m.Apply({0.25f, 0.25f});
  EXPECT_NEAR(moved.u, 0.25 + 32.0 / 512, 1e-5);
  EXPECT_NEAR(moved.v, 0.25 + 10.0 / 512, 1e-5);
  // 32 is more than 10, so Shift drops the vertical part.
  m = MoveDragTransform(view, frame, 100, 100, 132, 110, true);
  moved = m.Apply({0.25f, 0.25f});
  EXPECT_NEAR(moved.v, 0.25, 1e-5) << "Shift keeps the larger movement only";
}

TEST(UVDrag, ScaleByTheRightHandleWithShiftQuantises)
{
  UVViewState view;
  view.SetRecords({DragSquare(0, 0.25f, 0.25f, 0.25f, 15)}, false);
  UVRect frame = view.FrameRect();
  // The square covers 0.25 to 0.5, which is pixels 128 to 256 at 512 per unit. The factors below
  // are measured against this width of 128.
  ASSERT_EQ(frame, (UVRect{128, 128, 256, 256}));
  // The right edge 6 pixels left of the mouse: 128 + 1.3 x 128 = 294.4.
  UVAffine m = ScaleDragTransform(view, frame, UVHitRight, 300, 200, false, true);
  UVPoint right = m.Apply({0.5f, 0.5f});
  EXPECT_NEAR(right.u, 0.5, 1e-5) << "1.3 becomes 1.0";
  // The handle's 6 pixels are taken off the mouse position, leaving 47 / 128 = 0.37.
  m = ScaleDragTransform(view, frame, UVHitRight, 128 + 47 + 6, 200, false, true);
  EXPECT_NEAR(m.Apply({0.5f, 0.5f}).u, 0.25 + 0.3 * 0.25, 1e-5) << "0.37 becomes 0.3";
  // Here the edge lands 83 pixels left of the fixed side: -83 / 128 = -0.65.
  m = ScaleDragTransform(view, frame, UVHitRight, 128 - 83 + 6, 200, false, true);
  EXPECT_NEAR(m.Apply({0.5f, 0.5f}).u, 0.25 - 0.7 * 0.25, 1e-5) << "-0.65 becomes -0.7: a mirror";
}

TEST(UVDrag, CtrlOnACornerKeepsTheAspect)
{
  UVViewState view;
  view.SetRecords({DragSquare(0, 0.25f, 0.25f, 0.25f, 15)}, false);
  UVRect frame = view.FrameRect();
  // The mouse moves the corner 64 pixels in x and none in y, so separate factors would give 1.5
  // and 1. With Ctrl both axes share one factor, and the square's sides stay equal.
  UVAffine m = ScaleDragTransform(view, frame, UVHitBottomRight, 256 + 64 + 6, 256 + 6, true, false);
  UVPoint corner = m.Apply({0.5f, 0.5f});
  EXPECT_NEAR(corner.u - 0.25f, corner.v - 0.25f, 1e-5);
}

TEST(UVDrag, RotationWithCtrlKeepsASquareSquareOnAWideTexture)
{
  UVViewState view;
  view.texW = 512;
  view.texH = 256;
  UVFaceRecord r = DragSquare(0, 0.25f, 0.25f, 0.125f, 15);
  // The square becomes 0.125 wide and 0.25 high, which on 512 x 256 is 64 x 64 texels.
  r.uv[2][1] = r.uv[3][1] = 0.5f;
  view.SetRecords({r}, false);
  UVRect frame = view.FrameRect();
  int32_t cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  // From right of the centre to just past straight below it: 88 degrees, snapped to 90.
  UVAffine m = RotateDragTransform(view, frame, cx + 50, cy, cx + 2, cy + 50, false, true);
  view.TransformSelected(m);
  UVBox box = view.GetBounds(true);
  // The bounds are compared in texels. A quarter turn done in plain UV units would swap the sides
  // to 0.25 x 0.125, which is 128 x 32 texels and no longer a square.
  EXPECT_NEAR((box.umax - box.umin) * 512, 64, 1e-3);
  EXPECT_NEAR((box.vmax - box.vmin) * 256, 64, 1e-3);
}

TEST(UVDrag, VertexDragSnapsOntoAPointAndBackOntoItsOwnStart)
{
  UVViewState view;
  // Only corner 0 of face 0 is selected and dragged. Face 1 is there as a snapping target, with
  // its corner at pixel (256, 256).
  view.SetRecords({DragSquare(0, 0, 0, 0.25f, 1), DragSquare(1, 0.5f, 0.5f, 0.25f)}, false);
  UVPoint start{0, 0};
  // Dragged 10 pixels: within 16 of the own start, which the index still holds.
  UVAffine m = FollowTransform(view, 0, 0, 10, 0, true, start);
  EXPECT_TRUE(m.IsIdentity());
  // Dragged near the other square's corner.
  m = FollowTransform(view, 0, 0, 260, 250, true, start);
  // The mouse at (260, 250) is 4 and 6 pixels away from that corner. The result is compared
  // exactly, since a snapped vertex takes the target's own coordinates and not the mouse's 260 /
  // 512.
  UVPoint landed = m.Apply(start);
  EXPECT_EQ(landed.u, 0.5f);
  EXPECT_EQ(landed.v, 0.5f);
  // Without snapping it follows the mouse.
  m = FollowTransform(view, 0, 0, 260, 250, false, start);
  EXPECT_NEAR(m.Apply(start).u, 260.0 / 512, 1e-6);
}
