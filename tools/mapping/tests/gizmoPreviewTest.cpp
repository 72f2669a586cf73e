// The gizmo preview's maths: the start view, the pixel map, the region test as a table,
// snapping, and drags of the rectangle, its corners and the view.
#include "tools/mapping/gizmoPreview.hpp"

#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

namespace
{
struct RegionCase
{
  const char *name;
  float x, y;
  GizmoRegion region;
};

class GizmoRegionTable : public testing::TestWithParam<RegionCase>
{
};

// A 200 x 100 window showing bounds 0, 1, 0, 1 at zoom 1: the rectangle spans pixels
// x 100..200 and y 50..100.
GizmoPreviewView UnitView()
{
  // With this view x = 100 + 100 * u and y = 50 + 50 * v, which is what the pixel positions in the
  // drag tests are worked out from.
  GizmoPreviewView view;
  view.zoom = 1;
  view.centreU = 0;
  view.centreV = 0;
  view.width = 200;
  view.height = 100;
  return view;
}
} // namespace

TEST_P(GizmoRegionTable, FindsTheRegion)
{
  const RegionCase &c = GetParam();
  // (x0, y0) = (100, 50), (x1, y1) = (200, 100).
  EXPECT_EQ(GizmoRegionAt(c.x, c.y, 100, 50, 200, 100), c.region);
}

// An edge can be grabbed from five pixels away on either side: x = 95 still counts and x = 94 does
// not. Near a corner the pointer is also near two edges, and the corner has to win, as at (103,
// 46). The row at (100, 120) has the right x for an edge but lies 20 pixels past its end, so the
// distance along the edge matters too.
INSTANTIATE_TEST_SUITE_P(
    Table, GizmoRegionTable,
    testing::Values(RegionCase{"corner from from", 103, 46, GizmoRegion::CornerUFromVFrom},
                    RegionCase{"corner from to", 95, 105, GizmoRegion::CornerUFromVTo},
                    RegionCase{"edge u from", 104, 75, GizmoRegion::EdgeUFrom},
                    RegionCase{"left of the u from edge but beyond v", 100, 120, GizmoRegion::Outside},
                    RegionCase{"corner to from", 200, 50, GizmoRegion::CornerUToVFrom},
                    RegionCase{"corner to to", 205, 95, GizmoRegion::CornerUToVTo},
                    RegionCase{"edge u to", 196, 60, GizmoRegion::EdgeUTo},
                    RegionCase{"edge v from", 150, 55, GizmoRegion::EdgeVFrom},
                    RegionCase{"edge v to", 150, 95, GizmoRegion::EdgeVTo},
                    RegionCase{"inside", 150, 75, GizmoRegion::Inside},
                    RegionCase{"above", 150, 30, GizmoRegion::Outside},
                    RegionCase{"six pixels out", 94, 75, GizmoRegion::Outside}),
    CaseName());

TEST(GizmoPreview, TheRegionTestWorksForMirroredBounds)
{
  EXPECT_EQ(GizmoRegionAt(150, 75, 200, 100, 100, 50), GizmoRegion::Inside);
  // The from edge is now the right-hand one. Regions are named after the bound they change and not
  // after the side of the screen, so x = 199 finds the u from edge.
  EXPECT_EQ(GizmoRegionAt(199, 75, 200, 100, 100, 50), GizmoRegion::EdgeUFrom);
  EXPECT_EQ(GizmoCursorOf(GizmoRegion::CornerUFromVTo), GizmoCursor::SizeNorthEastSouthWest);
  EXPECT_EQ(GizmoCursorOf(GizmoRegion::Outside), GizmoCursor::Cross);
}

TEST(GizmoPreview, StartsCentredAndAnEmptyRangeStartsAtOneAndAQuarter)
{
  const GizmoBounds bounds = {0, 2, 1, 3};
  GizmoPreviewView view = GizmoPreviewView::Start(bounds, 200, 100);
  // Both ranges are 2, and 1.25 / 2 = 0.625. The centre is the middle of the bounds, and u = 2
  // lands at 100 * (1 + 0.625 * (2 - 1)) = 162.5.
  EXPECT_FLOAT_EQ(view.zoom, 0.625f);
  EXPECT_FLOAT_EQ(view.centreU, 1);
  EXPECT_FLOAT_EQ(view.centreV, 2);
  float x, y, u, v;
  view.ToPixel(2, 3, x, y);
  EXPECT_FLOAT_EQ(x, 162.5f);
  EXPECT_FLOAT_EQ(y, 81.25f);
  view.ToUV(x, y, u, v);
  EXPECT_FLOAT_EQ(u, 2);
  EXPECT_FLOAT_EQ(v, 3);

  // The u range is zero here, so a zoom found by dividing by it would not be finite.
  const GizmoBounds empty = {0.5f, 0.5f, 0, 1};
  EXPECT_FLOAT_EQ(GizmoPreviewView::Start(empty, 200, 100).zoom, 1.25f);
}

TEST(GizmoPreview, SnapsWithinAHundredthOfTwentyOfAWholeNumber)
{
  // A distance of 0.04 from a whole number snaps from either side, while the 0.06 of the last case
  // does not.
  EXPECT_FLOAT_EQ(GizmoSnap(1.04f), 1);
  EXPECT_FLOAT_EQ(GizmoSnap(0.96f), 1);
  EXPECT_FLOAT_EQ(GizmoSnap(-0.02f), 0);
  EXPECT_FLOAT_EQ(GizmoSnap(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(GizmoSnap(2.06f), 2.06f);
}

TEST(GizmoPreview, DraggingInsideMovesAllFourBoundsAndACornerSnaps)
{
  GizmoPreviewView view = UnitView();
  GizmoBounds bounds = {0, 1, 0, 1};
  GizmoPreviewDrag drag;
  drag.Press(view, bounds, 150, 75, false);
  EXPECT_EQ(drag.Region(), GizmoRegion::Inside);
  // Ten pixels right are 0.1 in u and five pixels up are -0.1 in v. Both bounds of each axis shift
  // by the same amount, so the rectangle keeps its size.
  EXPECT_TRUE(drag.Move(view, bounds, 160, 70, false, false));
  EXPECT_FLOAT_EQ(bounds[0], 0.1f);
  EXPECT_FLOAT_EQ(bounds[1], 1.1f);
  EXPECT_FLOAT_EQ(bounds[2], -0.1f);
  EXPECT_FLOAT_EQ(bounds[3], 0.9f);

  // The (uTo, vTo) corner now at pixel (210, 95): dragged to u 1.98, v 0.52.
  GizmoPreviewDrag corner;
  corner.Press(view, bounds, 210, 95, false);
  EXPECT_EQ(corner.Region(), GizmoRegion::CornerUToVTo);
  // The target is written as u and v put through the view's pixel map. u = 1.98 is close enough to
  // snap to 2, v = 0.52 is not, and the from bounds stay as they were.
  EXPECT_TRUE(corner.Move(view, bounds, 100 + 1.98f * 100, 50 + 0.52f * 50, false, false));
  EXPECT_FLOAT_EQ(bounds[1], 2);
  EXPECT_NEAR(bounds[3], 0.52f, 1e-5f);
  EXPECT_FLOAT_EQ(bounds[0], 0.1f);
  // With Ctrl it does not snap.
  EXPECT_TRUE(corner.Move(view, bounds, 100 + 1.98f * 100, 50 + 0.52f * 50, false, true));
  // The pointer has not moved since the previous call, so 1.98 has to come from its position and
  // not from a step added to the snapped 2.
  EXPECT_NEAR(bounds[1], 1.98f, 1e-5f);
}

TEST(GizmoPreview, DraggingOutsideDrawsANewRectangleAndAltMovesTheViewOnly)
{
  GizmoPreviewView view = UnitView();
  GizmoBounds bounds = {0, 1, 0, 1};
  GizmoPreviewDrag drag;
  drag.Press(view, bounds, 20, 10, false);
  EXPECT_EQ(drag.Region(), GizmoRegion::Outside);
  // The press at (20, 10) becomes the from corner, (20 - 100) / 100 = -0.8 and (10 - 50) / 50 =
  // -0.8, and the pointer gives the to corner.
  EXPECT_TRUE(drag.Move(view, bounds, 40, 30, false, false));
  EXPECT_FLOAT_EQ(bounds[0], -0.8f);
  EXPECT_FLOAT_EQ(bounds[2], -0.8f);
  EXPECT_FLOAT_EQ(bounds[1], -0.6f);
  EXPECT_FLOAT_EQ(bounds[3], -0.4f);

  GizmoBounds kept = {0, 1, 0, 1};
  GizmoPreviewDrag alt;
  alt.Press(view, kept, 150, 75, true);
  // Move returns false because the bounds did not change, although the view did. Ten pixels to the
  // right take the centre from 0 to -0.1 in u, so the picture follows the pointer.
  EXPECT_FALSE(alt.Move(view, kept, 160, 55, false, false));
  EXPECT_FLOAT_EQ(view.centreU, -0.1f);
  EXPECT_FLOAT_EQ(view.centreV, 0.2f);
  EXPECT_FALSE(alt.Move(view, kept, 160, 45, true, false)) << "moving up zooms in";
  // The step counts from the last move at y = 55 and not from the press at y = 75: ten pixels up
  // multiply the zoom of 1 by exp(0.1).
  EXPECT_FLOAT_EQ(view.zoom, std::exp(0.1f));
  EXPECT_FLOAT_EQ(kept[1], 1);
}

TEST(GizmoPreview, TilesCoverTheRectangleWithinTheWindowAndTheGridItsWholeNumbers)
{
  GizmoPreviewView view = UnitView(); // u -1..1, v -1..1
  const GizmoBounds bounds = {-0.5f, 0.5f, 0, 2};
  GizmoSpan u, v;
  // A span includes its last tile. The u range -0.5 to 0.5 touches the tiles [-1, 0] and [0, 1],
  // so it runs from -1 to 0.
  GizmoTiles(view, bounds, u, v);
  EXPECT_EQ(u.first, -1);
  EXPECT_EQ(u.last, 0);
  EXPECT_EQ(v.first, 0);
  EXPECT_EQ(v.last, 0) << "the tile [1, 2] lies below the window";

  // Bounds of 1e30 fit no integer type, so they have to be cut to the window before they become
  // tile numbers. The v range 3 to 4 lies wholly outside the window and has to give an empty span.
  const GizmoBounds far = {-1e30f, 1e30f, 3, 4};
  GizmoTiles(view, far, u, v);
  EXPECT_EQ(u.Count(), 2) << "only the tiles the window shows";
  EXPECT_EQ(v.Count(), 0);

  GizmoGridLines(view, u, v);
  EXPECT_EQ(u.first, -1);
  EXPECT_EQ(u.last, 1);
  // The lines at -1, 0 and 1 all count, including the two on the window's borders, so there is one
  // more line than there are tiles.
  EXPECT_EQ(v.Count(), 3);
}
