// The manual transform's maths and the layout export's size and polygons.
#include "tools/uv/uvTransformExport.hpp"

#include <gtest/gtest.h>

#include <cmath>

// The tests build a transform or export settings by hand, run the function under test and compare
// with values worked out from the texture size. Transforms are checked by applying the resulting
// matrix to points, so the expectations hold however the matrix is composed. The export tests
// cover size, polygon coordinates and the choice of file type.
TEST(UVManualTransform, PixelOffsetOnAWideTexture)
{
  UVManualTransform t;
  t.operation = UVManualTransform::Offset;
  t.u = 16;
  t.v = 8;
  // With units 1 the offsets are pixels: 16 / 512 and 8 / 256 both give 0.03125. With units 0 they
  // are UV distances, used unscaled.
  t.units = 1;
  UVAffine m;
  ASSERT_TRUE(UVManualTransformMatrix(t, UVBox{0, 0, 1, 1}, 512, 256, m));
  UVPoint p = m.Apply({0.5f, 0.5f});
  EXPECT_FLOAT_EQ(p.u - 0.5f, 0.03125f);
  EXPECT_FLOAT_EQ(p.v - 0.5f, 0.03125f);
  t.units = 0;
  t.u = 0.25f;
  ASSERT_TRUE(UVManualTransformMatrix(t, UVBox{}, 512, 256, m));
  EXPECT_FLOAT_EQ(m.Apply({0, 0}).u, 0.25f);
}

TEST(UVManualTransform, NinetyDegreesInPixelsKeepsASquare)
{
  // 64 x 64 pixels on 512 x 256: 0.125 x 0.25 in UV.
  UVBox box{0.25f, 0.25f, 0.375f, 0.5f};
  UVManualTransform t;
  t.operation = UVManualTransform::Rotation;
  t.angle = 90;
  t.units = 1;
  UVAffine m;
  ASSERT_TRUE(UVManualTransformMatrix(t, box, 512, 256, m));
  // Turning the bare UV box would swap its sides to 0.25 x 0.125, which is 128 x 32 pixels; 64 x
  // 64 shows the turn happens in pixel space.
  UVPoint a = m.Apply({box.umin, box.vmin}), b = m.Apply({box.umax, box.vmax});
  EXPECT_NEAR(std::fabs(b.u - a.u) * 512, 64, 1e-3);
  EXPECT_NEAR(std::fabs(b.v - a.v) * 256, 64, 1e-3);
  UVPoint c = m.Apply({0.3125f, 0.375f});
  EXPECT_NEAR(c.u, 0.3125f, 1e-6) << "about the centre";
  // An operation outside the known ones must be refused through the return value.
  t.operation = 7;
  EXPECT_FALSE(UVManualTransformMatrix(t, box, 512, 256, m));
}

TEST(UVManualTransform, TenCentres)
{
  UVBox box{1, 2, 3, 6};
  UVManualTransform t;
  t.centreU = -1;
  t.centreV = -2;
  // Index 0 is the middle, 1 to 8 run clockwise from the left-top corner, and 9 takes the typed
  // centre, which may lie outside the box.
  const UVPoint expected[10] = {{2, 4}, {1, 2}, {2, 2}, {3, 2}, {3, 4}, {3, 6}, {2, 6}, {1, 6}, {1, 4}, {-1, -2}};
  for (int32_t i = 0; i < 10; ++i)
  {
    t.centre = i;
    UVPoint c = UVTransformCentre(t, box);
    EXPECT_EQ(c.u, expected[i].u) << i;
    EXPECT_EQ(c.v, expected[i].v) << i;
  }
  // A scale about the right-bottom corner keeps that corner.
  t.operation = UVManualTransform::Scale;
  t.u = 2;
  t.v = 0.5f;
  t.centre = 5;
  UVAffine m;
  ASSERT_TRUE(UVManualTransformMatrix(t, box, 512, 512, m));
  EXPECT_EQ(m.Apply({3, 6}).u, 3.0f);
  // 3 + (1 - 3) * 2 = -1.
  EXPECT_EQ(m.Apply({1, 2}).u, -1.0f);
}

TEST(UVExport, SizeRuleAndLinkedEdits)
{
  UVExportSettings s;
  int32_t w, h;
  UVExportSize(s, 512, 256, w, h);
  EXPECT_EQ(w, 2048);
  s.keepAspect = true;
  UVExportSize(s, 512, 256, w, h);
  // Keeping the aspect takes the texture's own height here.
  EXPECT_EQ(h, 256);
  s.specifyDimensions = true;
  s.width = 1000;
  s.height = 500;
  UVExportSize(s, 512, 256, w, h);
  EXPECT_EQ(w, 1000) << "typed dimensions win";
  // Halves round up: 1001 / 2 = 500.5 gives 501, and 333 * 1.5 = 499.5 gives 500.
  EXPECT_EQ(UVHeightForWidth(1001, 2.0), 501u);
  EXPECT_EQ(UVWidthForHeight(333, 1.5), 500u);
}

TEST(UVExport, PolygonsAtOneThousandByFiveHundred)
{
  UVFaceRecord inside;
  inside.n = 3;
  float uv[3][2] = {{0, 0}, {1, 0.5f}, {0.25f, 1}};
  for (int32_t k = 0; k < 3; ++k) inside.uv[k][0] = uv[k][0], inside.uv[k][1] = uv[k][1];
  UVFaceRecord outside = inside;
  outside.uv[1][0] = 1.5f;
  outside.color = 0x0000FF;
  std::vector<UVExportPolygon> p = UVExportPolygons({inside, outside}, 1000, 500);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].count, 3);
  EXPECT_EQ(p[0].x[1], 1000);
  // v is not flipped: 0.5 * 500 = 250, measured from the same edge as v = 0.
  EXPECT_EQ(p[0].y[1], 250);
  EXPECT_EQ(p[0].x[2], 250);
  EXPECT_EQ(p[0].y[2], 500);
  EXPECT_EQ(p[1].x[1], 1500) << "UVs outside 0..1 go outside the rectangle";
  EXPECT_EQ(p[1].color, 0x0000FFu);
}

TEST(UVExport, WmfByExtensionWithoutCase)
{
  // Only the whole extension of the last path component counts, so a dot in a directory name does
  // not.
  struct Case
  {
    const char *name;
    bool wmf;
  } cases[] = {{"a.wmf", true}, {"C:\\x\\A.WMF", true}, {"a.emf", false}, {"a", false},
               {"dir.wmf\\a", false}, {"a.wmfx", false}};
  for (const Case &c : cases) EXPECT_EQ(UVExportIsWmf(c.name), c.wmf) << c.name;
}
