// Spherical and cylindrical mapping: the poles, the seam, the axis along X, faces left
// alone, the sliders, and the command after the dialog.
#include "tools/mapping/texMapping.hpp"

#include "tools/mapping/tests/mappingFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr float Pi = 3.14159265f;

class TexMappingTest : public testing::Test
{
protected:
  // The centre is away from the origin and differs on each axis, so a mapping that forgot to
  // subtract it or mixed up the axes would give wrong coordinates.
  void SetUp() override
  {
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    params.texture = "sky.paa";
    params.centre[0] = 1;
    params.centre[1] = 2;
    params.centre[2] = 3;
  }
  // Points relative to the centre (1, 2, 3).
  void Build(std::initializer_list<Vector3P> offsets, std::initializer_list<std::initializer_list<int32_t>> faces,
             const char *selected)
  {
    // The offsets are moved by the centre set in SetUp, so the tests can state their expected
    // values relative to it. A test that changed the centre would have to change this too.
    std::vector<Vector3P> points;
    for (const Vector3P &d : offsets) points.push_back({d.x + 1, d.y + 2, d.z + 3});
    int32_t p = level.ReservePoints(int32_t(points.size()));
    for (const Vector3P &v : points) level.Point(p++).SetPosition(v);
    for (auto &face : faces)
    {
      FaceRecord &rec = level.Face(level.NewFace());
      rec.n = int32_t(face.size());
      int32_t k = 0;
      for (int32_t point : face) rec.vs[k++].point = point;
    }
    level.GetSelection()->Validate();
    // The marks are for faces, one character each with '#' for selected. The point selection stays
    // empty.
    SetSel(*level.GetSelection(), "", selected);
  }
  FaceT Face(int32_t f) { return FaceT(&level, f); }

  ObjectData level;
  TexMappingParams params;
};
} // namespace

TEST_F(TexMappingTest, AVertexStraightAboveOrBelowTheCentreSitsAtLongitudeZero)
{
  Build({{0, 2, 0}, {0, -3, 0}, {1, 0, 0}}, {{0, 1, 2}}, "#");
  // Above the centre dx and dz are both 0 and atan2(0, 0) is 0, which gives u = 0.5. The latitude
  // of a quarter turn divided by pi gives v = 0.5 above and -0.5 below.
  ApplySpherical(params, level);
  EXPECT_NEAR(Face(0).GetU(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetV(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetU(1), 0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetV(1), -0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetV(2), 0.0f, 1e-6f);
  EXPECT_STREQ(Face(0).GetTexture().Data(), "sky.paa");

  // Two singularities: the pole above is the disc's centre.
  params.twoSingularities = true;
  // The radius is (1 - (m + 0.5)) * 0.5, where m is the latitude over pi: 0 for the pole above and
  // 0.25 on the equator. At longitude 0 the equator's u is therefore 0.5 + 0.25.
  ApplySpherical(params, level);
  EXPECT_NEAR(Face(0).GetU(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetV(0), 0.5f, 1e-6f);
  EXPECT_NEAR(Face(0).GetU(2), 0.75f, 1e-6f) << "the equator at radius 0.25";
}

TEST_F(TexMappingTest, AFaceAcrossTheSeamHasContinuousCoordinatesAndOthersAreLeftAlone)
{
  Build({{-1, 0, 0.1f}, {-1, 0, -0.1f}, {-1, 1, -0.1f}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {3, 4, 5}},
        "#.");
  ApplySpherical(params, level);
  // The two vertices lie at about 3.042 and -3.042 radians. The second is raised by a full turn to
  // 3.241, so the step in u is the short way across the seam, about 0.032.
  float step = 2 * std::atan2(0.1f, 1.0f) / (2 * Pi);
  EXPECT_NEAR(Face(0).GetU(1) - Face(0).GetU(0), step, 1e-5f);
  EXPECT_GT(Face(0).GetU(1), 1.0f) << "shifted by a full turn towards the first vertex";
  EXPECT_STREQ(Face(1).GetTexture().Data(), "");
  EXPECT_EQ(Face(1).GetU(0), 0.0f);
  EXPECT_EQ(Face(1).GetV(2), 0.0f);
}

TEST_F(TexMappingTest, AnAxisAlongXTakesYAsReference)
{
  // The first reference, X, is parallel to this axis and their cross product vanishes, so Y takes
  // its place and axis x reference becomes (0, 0, 1). An angle of a quarter turn towards Y gives u
  // = 0.25.
  Build({{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}}, "#");
  params.axis[0] = 1;
  params.axis[1] = 0;
  params.axis[3] = 5; // its fourth component is not read
  ASSERT_TRUE(ApplyCylindrical(params, level));
  EXPECT_NEAR(Face(0).GetV(0), 2.0f, 1e-5f) << "along the axis";
  EXPECT_NEAR(Face(0).GetU(1), 0.25f, 1e-5f) << "along the reference (0, 1, 0)";
  EXPECT_NEAR(Face(0).GetU(2), 0.0f, 1e-5f) << "along axis x reference";
}

TEST_F(TexMappingTest, TheFinalAdjustmentSwapsScalesAndMirrors)
{
  // All three points have the same direction from the axis, half a turn, so u is 0.5 before the
  // adjustment and only the height differs.
  Build({{0, 0, 1}, {0, 1, 1}, {0, 0, 2}}, {{0, 1, 2}}, "#");
  params.uScale = 2;
  params.uOffset = 0.5f;
  params.vScale = 3;
  params.vOffset = -1;
  ASSERT_TRUE(ApplyCylindrical(params, level)); // axis Y: point 0 at angle atan2(0, 1)
  // Reference (1,0,0), S = Y x X = (0,0,-1): q.x = -d.z, q.z = d.x.
  EXPECT_NEAR(Face(0).GetU(0), 2 * 0.5f + 0.5f, 1e-5f);
  EXPECT_NEAR(Face(0).GetV(1), 3 * 1 - 1, 1e-5f);
  // The order is swap, scale and offset, then mirror. Point 1 has height 1, which the swap moves
  // into u: 2 * 1 + 0.5 = 2.5, mirrored to -1.5. Another order would give other numbers.
  params.swapUV = params.mirrorU = params.mirrorV = true;
  ASSERT_TRUE(ApplyCylindrical(params, level));
  EXPECT_NEAR(Face(0).GetU(1), 1 - (2 * 1 + 0.5f), 1e-5f);
  EXPECT_NEAR(Face(0).GetV(0), 1 - (3 * 0.5f - 1), 1e-5f);
}

TEST_F(TexMappingTest, AZeroAxisChangesNothing)
{
  Build({{0, 0, 1}, {0, 1, 1}, {0, 0, 2}}, {{0, 1, 2}}, "#");
  // The remaining axis is (0, 0, 0), so neither reference gives a usable frame. The refusal has to
  // come before the first face receives its texture.
  params.axis[1] = 0;
  EXPECT_FALSE(ApplyCylindrical(params, level));
  EXPECT_STREQ(Face(0).GetTexture().Data(), "");
}

TEST(TexMappingSliders, ScalesSitOnASquareRootAndOffsetsLinearly)
{
  EXPECT_EQ(MappingValueText(SliderToScale(500)), "1.000");
  EXPECT_EQ(MappingValueText(SliderToScale(1000)), "4.000");
  EXPECT_EQ(MappingValueText(SliderToScale(0)), "0.000");
  EXPECT_EQ(MappingValueText(SliderToOffset(250)), "0.250");
  EXPECT_EQ(ScaleToSlider(1), 500);
  EXPECT_EQ(ScaleToSlider(4), 1000);
  // sqrt(9 / 4) * 1000 = 1500 is past the end of the slider and is held at 1000. Negative scales
  // and values that are not numbers go to 0.
  EXPECT_EQ(ScaleToSlider(9), 1000);
  EXPECT_EQ(ScaleToSlider(-1), 0);
  EXPECT_EQ(OffsetToSlider(0.25f), 250);
  EXPECT_EQ(OffsetToSlider(-3), 0);
  EXPECT_EQ(OffsetToSlider(std::nanf("")), 0);
}

class CIMappingTest : public MappingCommandTest
{
};

TEST_F(CIMappingTest, IsOneUndoableStepThatIsNeverRecorded)
{
  StripLevel(level());
  SetSel(*level().GetSelection(), "", "#...");
  Restart();
  // The whole model is compared as bytes, so Undo has to bring back the coordinates as well as the
  // texture name.
  std::string before = ModelBytes(model);
  TexMappingParams params;
  params.kind = TexMappingSpherical;
  params.texture = "a.paa";
  CIMapping *command = new CIMapping(params);
  EXPECT_FALSE(command->IsRecordable());
  EXPECT_EQ(command->GetMacroTypeId(), -1);
  EXPECT_EQ(Action("Map using speherical coordinates", {command}), 0);
  EXPECT_STREQ(Face(0).GetTexture().Data(), "a.paa");
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), before);
}
