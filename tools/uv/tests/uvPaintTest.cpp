// The view's tiles, source rectangles, stretch mode, culling and default picture.
#include "tools/uv/uvPaint.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(UVPaint, HalfATexturePanShowsFourPartialTiles)
{
  UVViewState view;
  // Half a texture is 256 pixels at zoom 1, so tiles begin at -256 and 256 on both axes, and two
  // of them reach into the window each way.
  view.offU = view.offV = 0.5f;
  auto rows = UVTileRows(view, UVRect{0, 0, 512, 512});
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 2u);
  // `tileX` is the tile's unclipped left edge. `dest` is cut to the window, and `source` shrinks
  // with it to the tile's right and bottom half.
  EXPECT_EQ(rows[0][0].tileX, -256);
  EXPECT_EQ(rows[0][0].dest, (UVRect{0, 0, 256, 256}));
  EXPECT_EQ(rows[0][0].source, (UVRect{256, 256, 512, 512}));
  EXPECT_EQ(rows[1][1].dest, (UVRect{256, 256, 512, 512}));
  EXPECT_EQ(rows[1][1].source, (UVRect{0, 0, 256, 256}));
}

TEST(UVPaint, SourceRectanglesRoundOutwardAndTinyZoomPaintsNothing)
{
  UVViewState view;
  view.zoom = 0.3f;  // Wz = 154: 512 / 154 bitmap pixels per window pixel.
  auto rows = UVTileRows(view, UVRect{10, 0, 20, 5});
  ASSERT_EQ(rows.size(), 1u);
  // With numbers: 10 * 512 / 154 = 33.2 goes down to 33, and 20 * 512 / 154 = 66.5 goes up to 67.
  EXPECT_EQ(rows[0][0].source.left, int32_t(10 * 512.0 / 154));
  EXPECT_EQ(rows[0][0].source.right, int32_t(std::ceil(20 * 512.0 / 154)));
  EXPECT_FALSE(UVUseHalftone(view));
  view.zoom = 2;
  EXPECT_TRUE(UVUseHalftone(view));
  view.zoom = 0.0005f;
  EXPECT_TRUE(UVTileRows(view, UVRect{0, 0, 100, 100}).empty()) << "Wz rounds to 0";
}

TEST(UVPaint, EdgesTouchByEndOrCrossing)
{
  UVRect r{10, 10, 20, 20};
  struct Case
  {
    // In order: an end inside, a crossing with both ends outside, a pass to the left, a cut across
    // the top left corner, a stop just short, and a start on x = 20, which counts as outside
    // because the right edge is exclusive.
    int32_t x1, y1, x2, y2;
    bool touches;
  } cases[] = {{15, 15, 100, 100, true}, {0, 15, 100, 15, true}, {0, 0, 5, 30, false},
               {0, 25, 25, 0, true},     {0, 0, 9, 9, false},     {20, 10, 30, 10, false}};
  for (const Case &c : cases)
    EXPECT_EQ(UVEdgeTouches(r, c.x1, c.y1, c.x2, c.y2), c.touches) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(UVPaint, DefaultPictureRunsFromGrey64To191)
{
  EXPECT_EQ(UVDefaultPictureGrey(0, 0), 64);
  EXPECT_EQ(UVDefaultPictureGrey(511, 300), 64);
  EXPECT_EQ(UVDefaultPictureGrey(255, 256), 191);
  // The four values agree with 64 plus half the distance to the nearest picture edge: 10 / 2 gives
  // 69 here, and 255 / 2, rounded down, gives 191 above.
  EXPECT_EQ(UVDefaultPictureGrey(10, 100), 69);
}
