// Gizmo mapping: the projections at known points, the per-face wrap and the bounds, the
// record and its replay, a gizmo without an inverse.
#include "tools/mapping/gizmoMap.hpp"
#include "tools/mapping/tests/mappingFixture.hpp"

#include "document/commands/commandFactory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
G3dMatrix Identity()
{
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

// Only the u bounds vary here and v stays 0 to 1. Tests that need wrapping, swapping or other v
// bounds set those fields on the returned value.
GizmoMapParams Params(int32_t projection, float uFrom = 0, float uTo = 1, const char *texture = "map.paa")
{
  GizmoMapParams p;
  p._uFrom = uFrom;
  p._uTo = uTo;
  p._vFrom = 0;
  p._vTo = 1;
  p._projection = projection;
  p.SetTexture(texture);
  return p;
}

struct ProjectionCase
{
  const char *name;
  int32_t projection;
  float x, y, z;
  float u, v;
};

class GizmoProjection : public testing::TestWithParam<ProjectionCase>
{
};

class GizmoMapTest : public MappingCommandTest
{
protected:
  // A null command is reported by the non-fatal EXPECT_NE and then turned into -1, so null never
  // reaches Action and the caller's ASSERT_EQ against 0 ends the test.
  int32_t Map(const G3dMatrix &gizmo, const GizmoMapParams &params)
  {
    CIGizmoMap *command = CIGizmoMap::Create(gizmo, params);
    EXPECT_NE(command, nullptr);
    return command ? Action("Gizmo mapping", {command}) : -1;
  }
};
} // namespace

TEST_P(GizmoProjection, GivesTheTablesCoordinates)
{
  const ProjectionCase &c = GetParam();
  // No row of the table expects -9, so an output that the projection leaves unwritten fails the
  // check.
  float u = -9, v = -9;
  GizmoProject(c.projection, c.x, c.y, c.z, u, v);
  EXPECT_NEAR(u, c.u, 1e-6f);
  EXPECT_NEAR(v, c.v, 1e-6f);
}

// On the cylinder u is 0.75 at -x, 0.5 at -y and 0.25 at +x, while v falls from 1 at z = -1 to 0
// at z = 1. The distance row is 5 = sqrt(3 * 3 + 4 * 4). With one singularity the radius around
// (0.5, 0.5) grows from 0 at the lower pole through 0.25 at the equator to 0.5 at the upper pole.
// The last two rows require an index that names no projection to write 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Table, GizmoProjection,
    testing::Values(ProjectionCase{"cylinder bottom at minus y", 0, 0, -1, -1, 0.5f, 1},
                    ProjectionCase{"cylinder top at plus x", 0, 1, 0, 1, 0.25f, 0},
                    ProjectionCase{"cylinder middle at minus x", 0, -1, 0, 0, 0.75f, 0.5f},
                    ProjectionCase{"distance", 1, 3, 4, 0, 5, 0.5f},
                    ProjectionCase{"one singularity, pole below in the centre", 2, 0, 0, -1, 0.5f, 0.5f},
                    ProjectionCase{"one singularity, pole above on the circle", 2, 0, 0, 1, 1, 0.5f},
                    ProjectionCase{"one singularity, equator", 2, 1, 0, 0, 0.5f, 0.75f},
                    ProjectionCase{"two singularities, plus y", 3, 0, 1, 0, 0, 0.5f},
                    ProjectionCase{"two singularities, pole below", 3, 0, 0, -1, 0, 1},
                    ProjectionCase{"index 7", 7, 1, 2, 3, 0, 0},
                    ProjectionCase{"index -1", -1, 1, 2, 3, 0, 0}),
    CaseName());

TEST(GizmoMapParams, BytesRoundTripAndTheLastByteIsForcedToZero)
{
  GizmoMapParams p = Params(2, 0.25f, -1.5f, "tex\\a.paa");
  p._vFrom = 3;
  p._vTo = 4;
  p._wrapU = 1;
  p._swapUV = 1;
  char bytes[GizmoMapParams::Bytes];
  // The filler exposes bytes that ToBytes skips: the unset wrap flag at 21 has to be written as 0,
  // and the last byte, 279, has to be 0 although the name is far shorter than its field.
  std::memset(bytes, 0x55, sizeof bytes);
  p.ToBytes(bytes);
  EXPECT_EQ(ModelIo::LoadF32(bytes + 4), -1.5f);
  EXPECT_EQ(ModelIo::LoadU32(bytes + 16), 2u);
  EXPECT_EQ(bytes[20], 1);
  EXPECT_EQ(bytes[21], 0);
  EXPECT_EQ(bytes[22], 1);
  EXPECT_STREQ(bytes + 23, "tex\\a.paa");
  EXPECT_EQ(bytes[279], 0);

  // The name field runs from byte 23 to the end, 257 bytes in all, and is now filled without a
  // terminator. Reading has to force the last byte to zero, or strlen would run past the array.
  std::memset(bytes + 23, 'x', 257);
  GizmoMapParams read = GizmoMapParams::FromBytes(bytes);
  EXPECT_EQ(std::strlen(read._texture), 256u);
  EXPECT_EQ(read._uFrom, 0.25f);
  EXPECT_EQ(read._vTo, 4.0f);
  EXPECT_EQ(read._wrapU, 1);
  EXPECT_EQ(read._wrapV, 0);

  GizmoMapParams longName;
  // A name of 400 characters is cut to 256, which leaves the last byte of the field for the
  // terminator.
  longName.SetTexture(std::string(400, 'y').c_str());
  EXPECT_EQ(std::strlen(longName._texture), 256u);
}

TEST_F(GizmoMapTest, ASeamFaceWrapsAboveOneAndAMirroredUMapsBackwards)
{
  // A triangle across the cylinder's seam (at +y) and a quad on its front (at -y).
  BuildLevel(level(), {{0.1f, 1, 0}, {-0.1f, 1, 0}, {-0.1f, 1, 1}, {0, -1, -1}, {1, -1, -1}, {1, -1, 1}, {0, -1, 1}},
             {{0, 1, 2}, {3, 4, 5, 6}});
  SetSel(*level().GetSelection(), "", "##");
  Restart();

  GizmoMapParams p = Params(0);
  p._wrapU = 1;
  ASSERT_EQ(Map(Identity(), p), 0);
  // Vertex 0 projects to about 0.016 and vertex 1 to about 0.984. Wrapping lifts vertex 0 by a
  // whole turn to 1.016, so the face spans 0.032 rather than nearly the full texture.
  EXPECT_GT(Face(0).GetU(0), 1.0f) << "continued past the seam rather than back to 0";
  EXPECT_NEAR(Face(0).GetU(0) - Face(0).GetU(1), 2 * 0.0996687f / (2 * 3.14159265f), 1e-4f);
  EXPECT_NEAR(Face(0).GetV(2), 0.0f, 1e-6f);
  EXPECT_NEAR(Face(1).GetU(0), 0.5f, 1e-6f);
  EXPECT_STREQ(Face(1).GetTexture().Data(), "map.paa");

  // Bounds 1, 0: projected 0.5 stays, and the whole range runs backwards.
  ASSERT_EQ(Map(Identity(), Params(0, 1, 0, "")), 0);
  EXPECT_NEAR(Face(1).GetU(0), 0.5f, 1e-6f);
  // Wrapping is off in this second mapping, so vertex 0 keeps its projected 0.016, and the bounds
  // 1 to 0 turn it into 1 - 0.016 = 0.984.
  EXPECT_NEAR(Face(0).GetU(0), 1 - (0.5f - std::atan2(0.1f, -1.0f) / (2 * 3.14159265f)), 1e-5f);
  EXPECT_STREQ(Face(1).GetTexture().Data(), "") << "an empty name clears the texture";
  EXPECT_EQ(interp.GetStepCount(), 2);
}

TEST_F(GizmoMapTest, NoSelectedFaceChangesNothingButMarksTheTextureListsStale)
{
  StripLevel(level());
  Restart();
  std::string before = ModelBytes(model);
  // The flag is cleared first so that only the mapping can have set it when it is checked below.
  interp.SetTextureListsStale(false);
  ASSERT_EQ(Map(Identity(), Params(3)), 0);
  EXPECT_EQ(ModelBytes(model), before);
  EXPECT_TRUE(interp.IsTextureListsStale());
}

TEST_F(GizmoMapTest, AGizmoWithoutAnInverseBuildsNoCommand)
{
  G3dMatrix flat = Identity();
  flat.m[10] = 0;
  EXPECT_EQ(CIGizmoMap::Create(flat, Params(0)), nullptr);
  G3dMatrix tiny = Identity();
  // This matrix still has an exact inverse, so the case shows that a very small determinant is
  // refused as well as a zero one.
  tiny.m[0] = tiny.m[5] = tiny.m[10] = 1e-5f;
  EXPECT_EQ(CIGizmoMap::Create(tiny, Params(0)), nullptr) << "determinant 1e-15";
  G3dMatrix nan = Identity();
  // Element 3 lies outside the upper 3 by 3 block, so a test of that block's determinant alone
  // would miss it.
  nan.m[3] = std::nanf("");
  EXPECT_EQ(CIGizmoMap::Create(nan, Params(0)), nullptr);
}

TEST_F(GizmoMapTest, TheRecordIs344BytesAndAReplayUsesItsOwnMatrix)
{
  BuildLevel(level(), {{5, 4, 3}, {5, 6, 3}, {7, 5, 3}}, {{0, 1, 2}});
  SetSel(*level().GetSelection(), "", "#");
  Restart();

  G3dMatrix gizmo;
  g3dMatrixTranslation(gizmo, 5, 5, 3); // the gizmo sits at (5, 5, 3)
  std::unique_ptr<CIGizmoMap> command(CIGizmoMap::Create(gizmo, Params(0)));
  ASSERT_NE(command, nullptr);
  // The command keeps the inverse of the gizmo, which takes world points into the gizmo's space:
  // (5, 4, 3) becomes (0, -1, 0).
  EXPECT_EQ(command->ToGizmo().m[12], -5.0f);
  std::ostringstream out(std::ios::binary);
  command->Save(out);
  // The size is 64 bytes for the 16 floats of the matrix plus 280 for the parameters. Byte 52 is
  // therefore element 13, the y translation.
  ASSERT_EQ(out.str().size(), 344u);
  EXPECT_EQ(ModelIo::LoadF32(out.str().data() + 52), -5.0f);

  LODObject start(model);
  LODObject result(model);
  {
    std::unique_ptr<CICommand> again(CIGizmoMap::Create(gizmo, Params(0)));
    // Execute runs directly on a copy with no interpreter installed, so it has to cope with a null
    // GComInt. The pointer is put back straight afterwards.
    CComInt *saved = GComInt;
    GComInt = nullptr;
    again->Execute(&result);
    GComInt = saved;
  }
  EXPECT_NEAR(FaceT(result.Active(), 0).GetU(0), 0.5f, 1e-6f) << "point (0, -1) in the gizmo";
  // The program-wide state and the gizmo are not read on replay.
  GetGizmoMappingState().lastApplied = Params(3);
  ExpectReplay(start, Le32(CIGizmoMap::TypeId) + out.str(), ModelBytes(result));

  // One byte of the 344 is left out, and the factory has to answer with null rather than a
  // half-read command.
  std::istringstream shortRecord(Le32(CIGizmoMap::TypeId) + out.str().substr(0, 343), std::ios::binary);
  EXPECT_EQ(std::unique_ptr<CICommand>(CreateCommandFromStream(shortRecord)), nullptr);
}

TEST(GizmoMappingState, OkAndPreviewStoreTheChoicesAndTheFieldsAsTyped)
{
  GizmoMappingState state;
  // Leading space is skipped, text that is no number gives 0, and reading stops at the first
  // character that does not fit, so "-2,5" gives -2.
  const char *const texts[4] = {" 0.25", "abc", "-2,5", "1e999"};
  ReadGizmoBounds(state, texts);
  EXPECT_EQ(state.bounds[0], 0.25f);
  EXPECT_EQ(state.bounds[1], 0.0f);
  EXPECT_EQ(state.bounds[2], -2.0f);
  EXPECT_EQ(state.bounds[3], 0.0f) << "beyond the float range";

  // The bounds are not passed here: they come from state.bounds, so ReadGizmoBounds has to run
  // first. Its four texts are in the order u from, u to, v from, v to.
  StoreGizmoSettings(state, 2, true, false, true, std::string(300, 't').c_str());
  EXPECT_EQ(state.lastApplied._projection, 2);
  EXPECT_EQ(state.lastApplied._wrapU, 1);
  EXPECT_EQ(state.lastApplied._wrapV, 0);
  EXPECT_EQ(state.lastApplied._swapUV, 1);
  EXPECT_EQ(state.lastApplied._uFrom, 0.25f);
  EXPECT_EQ(state.lastApplied._vFrom, -2.0f);
  EXPECT_EQ(std::strlen(state.lastApplied._texture), 256u);
}
