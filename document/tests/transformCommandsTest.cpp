// The point transforms: the numeric transform's parameters, centres and levels; the
// free-hand transform's weights, locks, phases, duplication and moves along normals; the
// offset normals, preview and centred pin; records and replays of both commands.
#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "document/transforms/transformCommands.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace
{
// Checks the numeric transform, which moves points fully about a computed centre, and the
// free-hand transform, which applies a ready matrix by point weight. Small levels are built, a
// command is executed and positions are compared within 1e-4 on each axis, since the arithmetic is
// in floats. Helpers such as the phase blend, the offset normals, the preview and the centred pin
// are also called directly. The closing fixture records both commands through the interpreter and
// replays them on a copy taken before the first one.
MATCHER_P3(Near, x, y, z, "")
{
  *result_listener << "is (" << arg.x << ", " << arg.y << ", " << arg.z << ")";
  return std::fabs(arg.x - x) < 1e-4f && std::fabs(arg.y - y) < 1e-4f && std::fabs(arg.z - z) < 1e-4f;
}

// The translation lands in row 3 of the matrix, so y is element (3, 1) and, counted flat, m[13].
G3dMatrix Moving(float x, float y, float z)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, x, y, z);
  return m;
}

// Two points on the x axis, at 0 and 2, and one at (0, 4, 0); no faces.
void ThreePoints(ObjectData &level) { BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}}, {}); }

TEST(TransformParams, TheRecordHoldsTheFlagsTheValuesAndTheCommandId)
{
  TransformParams p;
  p.commandId = TransformScale;
  p.allAnimations = true;
  p.selectedOnly = true;
  p.relativeToPin = true;
  p.x = 1.5f, p.y = -2, p.z = 0.25f;
  std::ostringstream out(std::ios::binary);
  p.SaveParams(out);
  // Seven fields of 4 bytes make 28: all animations, all levels, selected only, x, y, z and last
  // the command id. Flags take a full 32-bit integer each. The three flags differ in their order
  // of values, so a swap of the middle one shows.
  EXPECT_EQ(out.str(), Le32(1) + Le32(0) + Le32(1) + LeF32(1.5f) + LeF32(-2) + LeF32(0.25f) + Le32(32905));

  TransformParams back;
  std::istringstream in(out.str(), std::ios::binary);
  ASSERT_TRUE(back.LoadParams(in));
  EXPECT_EQ(back.commandId, TransformScale);
  EXPECT_TRUE(back.allAnimations);
  EXPECT_FALSE(back.allLods);
  EXPECT_TRUE(back.selectedOnly);
  EXPECT_FALSE(back.relativeToPin) << "not recorded";
  EXPECT_EQ(back.y, -2);
  // One byte short of 28, so the cut falls in the command id, the last field; a partial record
  // must be refused.
  std::istringstream cut(out.str().substr(0, 27), std::ios::binary);
  EXPECT_FALSE(back.LoadParams(cut));
}

struct NumericCase
{
  const char *name;
  int32_t command;
  // An offset for a move, factors for a scale and angles in degrees for a rotation.
  float x, y, z;
  bool selectedOnly, relativeToPin;
  const char *selection;
  Vector3P expect[3];
};

// The mean of the three points is (2/3, 4/3, 0), and scaling by 2 about it gives 2p - c, so the
// origin goes to (-2/3, -4/3, 0). With only the first two points selected the centre is (1, 0, 0)
// and they go to -1 and 3. For the rotation, the origin lies at (-1, 0) from the pin; a quarter
// turn makes that (0, -1), which is (1, -1) in the level.
const NumericCase NumericCases[] = {
    {"move", TransformMove, 1, 2, 3, false, false, "...", {{1, 2, 3}, {3, 2, 3}, {1, 6, 3}}},
    {"move the selected only", TransformMove, 1, 0, 0, true, false, ".#.", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}},
    {"scale about the mean of the points", TransformScale, 2, 2, 2, false, false, "...",
     {{-2.0f / 3, -4.0f / 3, 0}, {10.0f / 3, -4.0f / 3, 0}, {-2.0f / 3, 20.0f / 3, 0}}},
    {"scale about the mean of the selected points", TransformScale, 2, 2, 2, true, false, "##.",
     {{-1, 0, 0}, {3, 0, 0}, {0, 4, 0}}},
    {"rotate about the pin", TransformRotate, 0, 0, 90, false, true, "...", {{1, -1, 0}, {1, 1, 0}, {-3, -1, 0}}},
    {"weights do not scale a numeric move", TransformMove, 0, 0, 1, true, false, "+..", {{0, 0, 1}, {2, 0, 0}, {0, 4, 0}}},
    {"an unknown command is the identity", 1234, 5, 5, 5, false, false, "...", {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}}},
};

class NumericTable : public testing::TestWithParam<NumericCase>
{
};

TEST_P(NumericTable, MovesThePointsFullyAboutTheirCentre)
{
  const NumericCase &c = GetParam();
  LODObject model(0);
  ObjectData &level = *model.Active();
  ThreePoints(level);
  SetSel(*level.GetSelection(), c.selection, "");
  TransformParams p;
  p.commandId = c.command;
  p.x = c.x, p.y = c.y, p.z = c.z;
  p.selectedOnly = c.selectedOnly;
  p.relativeToPin = c.relativeToPin;
  // Given in all rows but used only where relativeToPin is set. In the first scaling row a wrongly
  // used pin would send the origin to x = -1 instead of -2/3.
  p.pin = Vector3P(1, 0, 0);
  ASSERT_EQ(CITransformPoints(p).Execute(&model), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_THAT(level.Point(i).Position(), Near(c.expect[i].x, c.expect[i].y, c.expect[i].z)) << i;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NumericTable, testing::ValuesIn(NumericCases), CaseName());

// Scaling about each level's own mean would leave the single point (1, 1, 1) of the second level
// in place. Reaching (3, 3, 3) shows that the origin is the common centre when all levels take
// part.
TEST(TransformParams, AllLevelsAndAllAnimationsScaleAboutTheOrigin)
{
  LODObject model(0);
  ThreePoints(*model.Active());
  ObjectData *second = new ObjectData;
  BuildLevel(*second, {{1, 1, 1}}, {});
  model.InsertLevel(second, 1);
  AnimationPhase phase(model.Active());
  phase.SetTime(0);
  // Copies the current positions, so this must run before the transform; both phases then start
  // with point 1 at x = 2.
  phase.SetFromPoints();
  model.Active()->AddAnimation(phase);
  AnimationPhase before(model.Active());
  before.SetTime(-1);
  before.SetFromPoints();
  model.Active()->AddAnimation(before);

  TransformParams p;
  p.commandId = TransformScale;
  p.x = p.y = p.z = 3;
  p.allLods = true;
  p.allAnimations = true;
  // Selected only is left out with all levels: the unselected points move as well.
  p.selectedOnly = true;
  model.Active()->GetSelection()->SetPointSelected(0, true);
  p.BuildTransform(model);
  EXPECT_THAT(model.Level(0)->Point(1).Position(), Near(6, 0, 0));
  EXPECT_THAT(model.Level(1)->Point(0).Position(), Near(3, 3, 3));
  const ObjectData &level = *model.Level(0);
  for (int32_t k = 0; k < level.NAnimations(); ++k)
  {
    const AnimationPhase &ph = *level.GetAnimation(k);
    // Told apart by time, not by index, so the test does not depend on the order in which the
    // level stores its phases. Time 0 is scaled from 2 to 6, time -1 keeps 2.
    float expected = ph.GetTime() < 0 ? 2 : 6;
    EXPECT_THAT(ph[1], Near(expected, 0, 0)) << "a phase before the animation stays";
  }
}

// The mean of no points would be 0 divided by 0, and a NaN centre would spread through the whole
// matrix. With all levels on, the selection is ignored, so there is work again.
TEST(TransformParams, SelectedOnlyWithNothingSelectedHasNoWorkAndNoNaNCentre)
{
  LODObject model(0);
  ThreePoints(*model.Active());
  TransformParams p;
  p.commandId = TransformScale;
  p.x = p.y = p.z = 2;
  p.selectedOnly = true;
  EXPECT_FALSE(p.HasWork(*model.Active()));
  p.allLods = true;
  EXPECT_TRUE(p.HasWork(*model.Active()));
  G3dMatrix m;
  // Switched back so that MakeMatrix really meets the empty selection.
  p.allLods = false;
  p.MakeMatrix(*model.Active(), m);
  for (float v : m.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(FreeHand, PointsMoveByTheirWeightAndLockedPointsStay)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  // All four points start at the origin, so each final x is the distance that point moved: full,
  // 128/255 of 10 (about 5.02), none, and none again for the point that is selected but locked.
  BuildLevel(level, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {});
  SetSel(*level.GetSelection(), "#+.#", "");
  SetSel(*level.GetLocked(), "...#", "");
  ASSERT_EQ(CIFreeHandTrns(Moving(10, 0, 0), false, false).Execute(&model), 0);
  EXPECT_THAT(level.Point(0).Position(), Near(10, 0, 0));
  EXPECT_THAT(level.Point(1).Position(), Near(10 * 128.0f / 255, 0, 0)) << "weight 128 moves about half way";
  EXPECT_THAT(level.Point(2).Position(), Near(0, 0, 0));
  EXPECT_THAT(level.Point(3).Position(), Near(0, 0, 0));
}

TEST(FreeHand, ANonFinitePlaceBecomesTheOrigin)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{1, 2, 3}}, {});
  SetSel(*level.GetSelection(), "#", "");
  G3dMatrix m;
  g3dMatrixIdentity(m);
  // With the rest an identity, this makes the homogeneous w of every point 0, and dividing by it
  // gives no finite place.
  m(3, 3) = 0;
  ASSERT_EQ(CIFreeHandTrns(m, false, false).Execute(&model), 0);
  EXPECT_THAT(level.Point(0).Position(), Near(0, 0, 0));
}

// Averaging the identity and a quarter turn element by element would shrink two rows to length
// 0.707. The unit row lengths show that the blend turns by half the angle instead.
TEST(FreeHand, APhaseFactorBlendsARotationThatStaysARotation)
{
  G3dMatrix rotation, half;
  g3dMatrixRotationY(rotation, 3.14159265f / 2);
  PhaseMatrix(rotation, 0.5f, half);
  for (int r = 0; r < 3; ++r)
    EXPECT_NEAR(half(r, 0) * half(r, 0) + half(r, 1) * half(r, 1) + half(r, 2) * half(r, 2), 1, 1e-5) << r;

  LODObject model(0);
  ObjectData &level = *model.Active();
  BuildLevel(level, {{1, 0, 0}}, {});
  SetSel(*level.GetSelection(), "#", "");
  for (float time : {0.0f, 1.0f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(time);
    phase.SetFromPoints();
    level.AddAnimation(phase);
  }
  CIFreeHandTrns command(rotation, false, false);
  // One factor per phase, by index. The level's own point ignores them and takes the full turn;
  // factor 0.5 gives 45 degrees, hence 0.7071 on both x and z.
  float factors[] = {0.5f, 0};
  command.SetPhaseFactors(2, factors);
  ASSERT_EQ(command.Execute(&model), 0);
  EXPECT_THAT(level.Point(0).Position(), Near(0, 0, 1));
  EXPECT_THAT((*level.GetAnimation(0))[0], Near(0.70710678f, 0, 0.70710678f));
  EXPECT_THAT((*level.GetAnimation(1))[0], Near(1, 0, 0)) << "a factor of 0 leaves its phase";
}

// The record is 64 bytes of matrix, then the duplicate flag and the along-normals flag, 66 in all.
// Phase factors are set here on purpose and must be absent after loading, so a replay cannot rely
// on them.
TEST(FreeHand, TheRecordIsTheMatrixAndTwoBytesAndALoadedCommandHasNoPhaseFactors)
{
  G3dMatrix m = Moving(1, 2, 3);
  CIFreeHandTrns command(m, true, false);
  float factors[] = {1};
  command.SetPhaseFactors(1, factors);
  std::ostringstream out(std::ios::binary);
  command.Save(out);
  std::string expected;
  for (float v : m.m) expected += LeF32(v);
  expected += std::string("\x01\x00", 2);
  EXPECT_EQ(out.str(), expected);

  RegisterTransformCommands();
  std::istringstream in(Le32(15) + expected, std::ios::binary);
  std::unique_ptr<CICommand> loaded(CreateCommandFromStream(in));
  auto *freeHand = dynamic_cast<CIFreeHandTrns *>(loaded.get());
  ASSERT_TRUE(freeHand);
  EXPECT_TRUE(freeHand->DuplicatesFirst());
  EXPECT_FALSE(freeHand->MovesAlongNormals());
  EXPECT_TRUE(freeHand->GetPhaseFactors().empty());
  EXPECT_EQ(freeHand->GetTransform().m[13], 2);
  // Keeps 65 of the 66 bytes, losing the last flag.
  std::istringstream cut(Le32(15) + expected.substr(0, 65), std::ios::binary);
  std::unique_ptr<CICommand> none;
  int32_t id;
  EXPECT_EQ(ReadCommand(cut, none, id), CommandRead::Damaged);
}

// Three points and one face are copied, so 11 points become 14 and 4 faces become 5. Copies are
// appended: points 8 to 10 become 11 to 13, and the new face 4 must refer to the copies, not to
// the originals.
TEST(FreeHand, DuplicateFirstMovesACopyOfTheSelectedPart)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  SetSel(*level.GetSelection(), "........###", "...#");
  ASSERT_EQ(CIFreeHandTrns(Moving(0, 0, 5), true, false).Execute(&model), 0);
  ASSERT_EQ(level.NPoints(), 14);
  ASSERT_EQ(level.NFaces(), 5);
  EXPECT_THAT(level.Point(8).Position(), Near(5, 0, 0)) << "the original stays";
  EXPECT_THAT(level.Point(11).Position(), Near(5, 0, 5)) << "the copy moves";
  EXPECT_EQ(level.Face(4).vs[0].point, 11);
}

TEST(OffsetNormals, AFlatPartMovesAlongItsNormalAndAnEdgeBetweenTwoPlanesAlongBoth)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  // A floor (y = 0) and a wall (x = 0) sharing the edge of points 0 and 1.
  BuildLevel(level, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 1, 0}},
             {{0, 1, 2, 3}, {0, 5, 4, 1}});
  SetSel(*level.GetSelection(), "######", "##");
  std::vector<Vector3P> offsets;
  ComputeOffsetNormals(offsets, level);
  Vector3P floorNormal, wallNormal;
  // Taken from the faces rather than written as constants, so the test holds whichever way the
  // corner order makes the normals point.
  FaceT(&level, 0).CalculateNormal(floorNormal);
  FaceT(&level, 1).CalculateNormal(wallNormal);
  EXPECT_THAT(offsets[2], Near(floorNormal.x, floorNormal.y, floorNormal.z));
  EXPECT_THAT(offsets[4], Near(wallNormal.x, wallNormal.y, wallNormal.z));
  // The two normals are perpendicular, so their sum has length 1.414 and the factor brings it back
  // to 1.
  Vector3P both = (floorNormal + wallNormal) * 0.70710678f;
  EXPECT_THAT(offsets[0], Near(both.x, both.y, both.z));

  // Moving along normals by the sum of the translation.
  LODObject moved(model);
  // The distance is 0.25 + 0.25 = 0.5, whatever direction the translation had. Point 2 belongs to
  // the floor only, so it moves along that one normal.
  ASSERT_EQ(CIFreeHandTrns(Moving(0.25f, 0.25f, 0), false, true).Execute(&moved), 0);
  Vector3P p = moved.Active()->Point(2).Position();
  EXPECT_THAT(p, Near(1 + floorNormal.x * 0.5f, floorNormal.y * 0.5f, 1 + floorNormal.z * 0.5f));
}

// A negative weight means no blending, so the full translation applies. Weight 0.5 halves it to
// (1, 2, 0). Along the normal, the sum 2 + 4 + 0 moves z from 1 to 7.
TEST(Preview, TheMatrixOrTheNormalWithOrWithoutBlending)
{
  G3dMatrix m = Moving(2, 4, 0);
  EXPECT_THAT(PreviewPointPosition(m, false, Vector3P(), Vector3P(1, 1, 1), -1), Near(3, 5, 1));
  EXPECT_THAT(PreviewPointPosition(m, false, Vector3P(), Vector3P(1, 1, 1), 0.5f), Near(2, 3, 1));
  EXPECT_THAT(PreviewPointPosition(m, true, Vector3P(0, 0, 1), Vector3P(1, 1, 1), 1), Near(1, 1, 7));
}

TEST(CenterPin, TheSelectionTheVisiblePointsOrTheOrigin)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  ThreePoints(level);
  SetSel(*level.GetSelection(), "+#.", "");
  // Weights do not count: the plain mean of x = 0 and x = 2 is 1, where a weighted one would lean
  // towards the fully selected point.
  EXPECT_THAT(CenterPinPosition(level), Near(1, 0, 0));
  SetSel(*level.GetSelection(), "...", "");
  SetSel(*level.GetHidden(), "#..", "");
  // With nothing selected, the visible points (2, 0, 0) and (0, 4, 0) give the mean.
  EXPECT_THAT(CenterPinPosition(level), Near(1, 2, 0));
  SetSel(*level.GetHidden(), "###", "");
  EXPECT_THAT(CenterPinPosition(level), Near(0, 0, 0)) << "every point hidden";
}

class TransformHistory : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterTransformCommands();
    model.LODObjectEmpty();
    model.InsertLevel(new ObjectData, 0);
    StripLevel(*model.Active());
    // Point 2 has partial weight, so a replay that loses weights ends with other bytes. The
    // selection is set before Reset and so belongs to the starting state.
    SetSel(*model.Active()->GetSelection(), "##+########", "#..#");
    interp.Reset(&model);
  }
};

TEST_F(TransformHistory, BothCommandsSaveAndReplayToTheSameModel)
{
  LODObject start(model);
  auto stream = std::make_unique<std::ostringstream>(std::ios::binary);
  interp.SetRecordStream(std::move(stream));
  TransformParams p;
  p.commandId = TransformRotate;
  p.x = 30, p.y = 45, p.z = 60;
  p.selectedOnly = true;
  G3dMatrix turn;
  g3dMatrixRotationZ(turn, 0.3f);
  // Adds a shift along x, so the recorded matrix holds both a turn and a translation.
  turn(3, 0) = 1;
  ASSERT_EQ(Action("Transform Points", {new CITransformPoints(p)}), 0);
  ASSERT_EQ(Action("Freehand Transform.", {new CIFreeHandTrns(turn, false, false)}), 0);
  ASSERT_EQ(Action("Freehand Transform.", {new CIFreeHandTrns(Moving(0, 1, 0), true, false)}), 0);
  ASSERT_EQ(Action("Freehand Transform.", {new CIFreeHandTrns(Moving(0, 0, 0.5f), false, true)}), 0);
  std::string result = ModelBytes(model);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // Each record has a 4-byte id: one numeric record of 32 bytes and three free-hand ones of 70
  // make 242.
  EXPECT_EQ(bytes.size(), (4 + 28) + 3 * (4 + 66));

  ExpectReplay(start, bytes, result);
}
} // namespace
