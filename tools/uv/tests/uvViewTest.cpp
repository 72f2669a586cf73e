// The UV editor view's state: mapping, fit and zoom, the frame, hit tests, snapping and
// selection by rectangle.
#include "tools/uv/uvView.hpp"

#include "tools/uv/tests/uvFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The expectations below rely on the vertex order (u, v), (u + size, v), (u + size, v + size), (u,
// v + size), and on bit k of mask selecting vertex k; 15 selects the whole square.
UVFaceRecord Square(int32_t face, float u, float v, float size, uint32_t mask = 0)
{
  return UVSquare(face, u, v, size, mask);
}

UVViewState View(int32_t w = 400, int32_t h = 300)
{
  UVViewState view;
  view.clientW = w;
  view.clientH = h;
  return view;
}
} // namespace

TEST(UVView, MapsRoundTripAtEveryZoom)
{
  UVViewState view = View();
  for (float zoom : {0.01f, 0.1f, 0.37f, 1.0f, 2.5f, 10.0f})
  {
    view.zoom = zoom;
    // Offsets that are nonzero and differ per axis expose a mapping that drops or swaps them.
    view.offU = 0.25f;
    view.offV = -1.5f;
    for (UVPoint p : {UVPoint{0, 0}, UVPoint{0.3f, 0.7f}, UVPoint{-2, 3.5f}})
    {
      UVPoint w = view.ToWindow(p);
      UVPoint back = view.ToUV(w.u, w.v);
      EXPECT_NEAR(back.u, p.u, 1e-5) << zoom;
      EXPECT_NEAR(back.v, p.v, 1e-5) << zoom;
      UVPoint viaMatrix = view.UVToWindow().Apply(p);
      // The tolerance grows with the coordinate: at zoom 10, v = 3.5 alone spans 17920 pixels,
      // where neighbouring floats are already about 0.002 apart.
      EXPECT_NEAR(viaMatrix.u, w.u, 1e-3 * std::fabs(w.u) + 1e-3);
      UVPoint inverse = view.WindowToUV().Apply(w);
      EXPECT_NEAR(inverse.u, p.u, 1e-5);
    }
    EXPECT_EQ(view.Wz(), int32_t(std::lround(512 * zoom)));
  }
}

TEST(UVView, ZoomAtKeepsThePointUnderTheCursor)
{
  UVViewState view = View();
  view.offU = 0.1f;
  // The UV point must be read before the zoom changes, since ZoomAt has to move the offsets to
  // keep it under the same pixel.
  UVPoint before = view.ToUV(123, 77);
  view.ZoomAt(2.5f, 123, 77);
  UVPoint after = view.ToUV(123, 77);
  EXPECT_NEAR(after.u, before.u, 1e-6);
  EXPECT_NEAR(after.v, before.v, 1e-6);
  view.ZoomAt(0, 10, 10);
  EXPECT_EQ(view.zoom, UVMinZoom) << "the zoom never reaches 0";
}

TEST(UVView, FitBitmapCentresTheTexture)
{
  UVViewState view = View(400, 300);
  view.FitBitmap();
  // The tighter side decides: 300 / 512 is less than 400 / 512, so the whole texture fits.
  EXPECT_FLOAT_EQ(view.zoom, 300.0f / 512);
  UVPoint centre = view.ToUV(200, 150);
  EXPECT_NEAR(centre.u, 0.5, 1e-6);
  EXPECT_NEAR(centre.v, 0.5, 1e-6);
}

TEST(UVView, FitUVsWithoutRecordsFitsTheBitmap)
{
  UVViewState view = View();
  // With no records there is no box to fit, and the result must equal FitBitmap's exactly.
  view.FitUVs(false);
  UVViewState fitted = View();
  fitted.FitBitmap();
  EXPECT_EQ(view.zoom, fitted.zoom);
  EXPECT_EQ(view.offU, fitted.offU);
}

TEST(UVView, FitUVsLeavesFivePercentAround)
{
  UVViewState view = View(512, 512);
  view.SetRecords({Square(0, 0, 0, 1)}, false);
  view.FitUVs(false);
  // The unit square plus 5 percent on each side is 1.1 wide, so 512 pixels hold it at zoom 1 /
  // 1.1.
  EXPECT_NEAR(view.zoom, 1 / 1.1, 1e-6);
  UVPoint centre = view.ToUV(256, 256);
  EXPECT_NEAR(centre.u, 0.5, 1e-3);
}

TEST(UVView, SetRecordsCarriesMasksByFace)
{
  UVViewState view = View();
  view.SetRecords({Square(1, 0, 0, 1, 15), Square(3, 0, 0, 1, 2), Square(5, 0, 0, 1, 0)}, false);
  // With true, the masks come from the previous records of the same face and the incoming ones are
  // ignored: face 0 arrives with 15 but was not there before, so it ends at 0.
  view.SetRecords({Square(0, 0, 0, 1, 15), Square(3, 1, 1, 1), Square(4, 0, 0, 1), Square(5, 0, 0, 1)}, true);
  ASSERT_EQ(view.records.size(), 4u);
  EXPECT_EQ(view.records[0].selMask, 0u) << "a new face starts unselected";
  EXPECT_EQ(view.records[1].selMask, 2u);
  EXPECT_EQ(view.records[2].selMask, 0u);
  EXPECT_EQ(view.records[3].selMask, 0u);
  // The box uses the new coordinates: vertex 1 of face 3 is now at (1 + 1, 1).
  EXPECT_EQ(view.selBox, (UVBox{2, 1, 2, 1})) << "one selected vertex: a point, no frame";
}

TEST(UVView, BoundsAndBreak)
{
  UVViewState view = View();
  EXPECT_EQ(view.GetBounds(false), UVBox{});
  view.SetRecords({Square(0, 0, 0, 1, 15), Square(1, 2, 2, 1, 1)}, false);
  EXPECT_EQ(view.GetBounds(false), (UVBox{0, 0, 3, 3}));
  // The selection is all of record 0 plus vertex 0 of record 1 at (2, 2), which stretches the box
  // to 2 rather than 3.
  EXPECT_EQ(view.GetBounds(true), (UVBox{0, 0, 2, 2}));
  // Break drops the partly selected record, keeps the fully selected one, and brings selBox up to
  // date.
  view.Break();
  EXPECT_EQ(view.records[1].selMask, 0u);
  EXPECT_EQ(view.selBox, (UVBox{0, 0, 1, 1}));
  view.SelectAll();
  EXPECT_TRUE(view.AnyFaceFullySelected());
}

TEST(UVView, FrameSizeRule)
{
  struct Case
  {
    const char *what;
    UVFaceRecord record;
    UVBox expected;
  } cases[] = {
      {"a horizontal line gets 5 pixels of height", [] {
         UVFaceRecord r = Square(0, 0, 0.5f, 0.5f, 3);
         // Mask 3 selects vertices 0 and 1, both at v = 0.5, so the box has no height until 2.5
         // pixels are added on either side.
         return r;
       }(),
       {0, 0.5f - 2.5f / 512, 0.5f, 0.5f + 2.5f / 512}},
      {"a vertical line gets 5 pixels of width", Square(0, 0.25f, 0, 0.5f, 6), {0.75f - 2.5f / 512, 0, 0.75f + 2.5f / 512, 0.5f}},
      {"a point stays a point", Square(0, 0.25f, 0.25f, 0.5f, 1), {0.25f, 0.25f, 0.25f, 0.25f}},
  };
  for (const Case &c : cases)
  {
    UVViewState view = View();
    view.SetRecords({c.record}, false);
    EXPECT_NEAR(view.selBox.umin, c.expected.umin, 1e-6) << c.what;
    EXPECT_NEAR(view.selBox.vmin, c.expected.vmin, 1e-6) << c.what;
    EXPECT_NEAR(view.selBox.umax, c.expected.umax, 1e-6) << c.what;
    EXPECT_NEAR(view.selBox.vmax, c.expected.vmax, 1e-6) << c.what;
  }
  UVViewState point = View();
  point.SetRecords({Square(0, 0.25f, 0.25f, 0.5f, 1)}, false);
  // (128, 128) is exactly where the vertex lies, so even a direct hit reports outside.
  EXPECT_EQ(point.HitTestFrame(128, 128), UVHitOutside) << "a point has no frame";
}

TEST(UVView, HitTestFrameFindsHandlesInOrder)
{
  UVViewState view = View();
  view.SetRecords({Square(0, 0.25f, 0.25f, 0.5f, 15)}, false);
  UVRect frame;
  EXPECT_EQ(view.HitTestFrame(256, 256, &frame), UVHitInside);
  EXPECT_EQ(frame, (UVRect{128, 128, 384, 384}));
  // The frame runs from 128 to 384, and the handle points lie 6 pixels beyond it or at its middle,
  // 256. Those at y = 390 are below the 300 pixel client area, so the hit test must not clip to
  // it.
  struct Case
  {
    int32_t x, y, hit;
  } cases[] = {{122, 122, UVHitTopLeft}, {256, 122, UVHitTop},     {390, 122, UVHitTopRight},
               {390, 256, UVHitRight},   {390, 390, UVHitBottomRight}, {256, 390, UVHitBottom},
               {122, 390, UVHitBottomLeft}, {122, 256, UVHitLeft}, {100, 100, UVHitOutside}};
  for (const Case &c : cases) EXPECT_EQ(view.HitTestFrame(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(UVView, FindsTheNearestSelectedVertexAndItsGroup)
{
  UVViewState view = View();
  view.SetRecords({Square(0, 0, 0, 0.25f, 15), Square(1, 0.25f, 0, 0.25f, 15), Square(2, 0.25f, 0.25f, 0.25f, 0)},
                  false);
  // A vertex reference is record * 4 + vertex. References 1 and 4 share the point (128, 0), and
  // the tie goes to the lower one.
  EXPECT_EQ(view.FindVertexNear(129, 2), 1) << "record 0 vertex 1 comes before record 1 vertex 0";
  std::vector<int32_t> refs;
  ASSERT_TRUE(view.PickVertexGroup(129, 129, refs));
  // Vertex 2 of record 0 and vertex 3 of record 1 meet at (128, 128), giving 2 and 1 * 4 + 3 = 7;
  // record 2 has its vertex 0 there too, but unselected.
  EXPECT_EQ(refs, (std::vector<int32_t>{2, 7})) << "the unselected record 2 does not move along";
  EXPECT_EQ(view.FindVertexNear(200, 200), -1);
}

TEST(UVView, SnapPointIsTheNearestWithinTheRadius)
{
  UVViewState view = View();
  view.SetRecords({Square(0, 0, 0, 0.25f)}, false);
  view.backgroundRecords = {Square(9, 0.5f, 0.5f, 0.25f)};
  UVPoint found;
  EXPECT_TRUE(view.FindSnapPoint({0.26f, 0.01f}, view.SnapRadius(), found));
  EXPECT_EQ(found.u, 0.25f);
  EXPECT_EQ(found.v, 0.0f);
  EXPECT_TRUE(view.FindSnapPoint({0.51f, 0.49f}, view.SnapRadius(), found)) << "background vertices snap too";
  EXPECT_EQ(found.u, 0.5f);
  UVPoint p{0.4f, 0.4f};
  EXPECT_FALSE(view.FindSnapPoint(p, view.SnapRadius(), found));
  // On a miss the output is the point asked for, so a caller can use it without branching.
  EXPECT_EQ(found.u, p.u);
  EXPECT_TRUE(view.HasSnapIndex());
  view.SetRecords({}, false);
  EXPECT_FALSE(view.HasSnapIndex()) << "replacing the records drops the index";
}

TEST(UVView, SelectInRectFollowsTheKeys)
{
  // Vertex 0 of each record lies in the rectangle, vertex 1 outside; masks before: record 0
  // vertex 0 and 1 selected, record 1 none.
  struct Case
  {
    const char *what;
    // noCtrl is true when Ctrl is not held, the reverse of shift.
    bool noCtrl, shift;
    uint32_t mask0, mask1;
  } cases[] = {
      {"plain replaces", true, false, 1, 1},
      {"Ctrl adds", false, false, 3, 1},
      {"Shift intersects", true, true, 1, 0},
      {"Ctrl+Shift subtracts", false, true, 2, 0},
  };
  for (const Case &c : cases)
  {
    UVViewState view = View();
    view.SetRecords({Square(0, 0.1f, 0.1f, 0.5f, 3), Square(1, 0.12f, 0.12f, 0.5f, 0)}, false);
    // The rectangle spans about 0.078 to 0.156 in UV, so 0.1 and 0.12 are inside and 0.6 is not.
    // With hit mask 1 and old mask 3 the four modes give 1, 3 | 1 = 3, 3 & 1 = 1 and 3 & ~1 = 2.
    view.SelectInRect({40, 40, 80, 80}, c.noCtrl, c.shift);
    EXPECT_EQ(view.records[0].selMask, c.mask0) << c.what;
    EXPECT_EQ(view.records[1].selMask, c.mask1) << c.what;
  }
}

TEST(UVView, TransformAboutTheCentreWorksInTexturePixels)
{
  UVViewState view = View();
  view.texW = 512;
  view.texH = 256;
  // A square of 64 x 64 pixels: 0.125 x 0.25 in UV.
  UVFaceRecord r = Square(0, 0.25f, 0.25f, 0.125f, 15);
  // Vertices 2 and 3 are the lower edge; moving them to v = 0.5 makes the height 0.25.
  r.uv[2][1] = r.uv[3][1] = 0.5f;
  view.SetRecords({r}, false);
  UVAffine m = view.EffectiveTransform(UVAffine::Rotate(std::acos(-1.0) / 2), true);
  view.TransformSelected(m);
  UVBox box = view.GetBounds(true);
  EXPECT_NEAR((box.umax - box.umin) * 512, 64, 1e-3);
  EXPECT_NEAR((box.vmax - box.vmin) * 256, 64, 1e-3);
  // The minimum corner stays because a pixel square turned a quarter about its centre covers
  // itself; a turn in plain UV would put umin at 0.3125 - 0.125 = 0.1875.
  EXPECT_NEAR(box.umin, 0.25f, 1e-6);
  EXPECT_NEAR(box.vmin, 0.25f, 1e-6);
}
