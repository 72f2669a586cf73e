// Match direction on RTM files of our own writer: the measured walk turned to the wanted
// direction, phase 0 kept, weights blending the turn, the preview leaving the source
// alone, the backup replaced or, when it cannot be made, nothing written.
#include "tools/anim/matchDirection.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/rtm.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A tetrahedron (points 0-3, the bone "body") carrying a proxy triangle (points 4-6, face
// 0): corner (0, 0, 0), short leg to (0, 1, 0), long leg to (0, 0, 2), so the proxy
// vector (1, 0, 0) points along +x.
void BuildFigure(ObjectData &level)
{
  // Point 4 stands at the same place as point 0 but is a point of its own, so the proxy triangle
  // shares no points with the tetrahedron.
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 2}}, {{4, 5, 6}});
  Selection sel(&level);
  // "body" takes in the proxy's points too. The proxy therefore turns with the figure, and its
  // direction can be measured again after the turn.
  SetSel(sel, "#######", "");
  level.SaveNamedSel("body", &sel);
  // The same seven points at a weight of 128 instead of full weight, for the test of the blended
  // turn.
  SetSel(sel, "+++++++", "");
  level.SaveNamedSel("-half", &sel);
  SetSel(sel, "....###", "#");
  level.SaveNamedSel("-proxy", &sel);
  // Point 0 alone, so the centre of the turn moves along with the walk.
  SetSel(sel, "#......", "");
  level.SaveNamedSel("-centre", &sel);
}

// Writes a walk along +x: frame k moved by (k, 0, 0), four frames after the rest pose.
std::string WriteWalk()
{
  ObjectData walk;
  BuildFigure(walk);
  for (int32_t k = 0; k < 5; ++k)
  {
    AnimationPhase phase(&walk);
    phase.SetTime(0.25f * float(k));
    phase.Validate();
    // Every point moves by the same amount, so the figure keeps its shape and the walk has one
    // clear direction. Frame 0 has no offset and is the rest pose.
    for (int32_t i = 0; i < walk.NPoints(); ++i) phase[i] = walk.Point(i).Position() + Vector3P(float(k), 0, 0);
    walk.AddAnimation(phase);
  }
  std::string path = TempFileName("walk.rtm");
  // The check is an EXPECT because the function returns the path, which rules out an ASSERT.
  EXPECT_EQ(walk.ExportRTM(path.c_str(), 0, 0), 0);
  return path;
}

class MatchDirectionTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // Both levels hold the same figure: the active one to look at, and one at 1e15 that the tests
    // use to measure the result.
    BuildFigure(*model.Active());
    ObjectData memory;
    BuildFigure(memory);
    model.AddLevel(memory, 1e15f);
    values.source = WriteWalk();
    values.refProxy = "-proxy";
    values.yRotation = "body";
    values.yCentre = "-centre";
    values.xRotation = "body";
    values.xCentre = "-centre";
    values.direction = Vector3P(0, 0, 1);
    values.onlyPreview = false;
    // The bytes are kept before any run, so that a test can tell whether the source file was
    // written and whether the backup equals it.
    original = ReadFileBytes(values.source);
  }
  ObjectData &Memory() { return *model.Level(model.FindLevelExact(1e15f)); }
  ObjectData &Visual() { return *model.Level(model.FindLevel(0.5f)); }
  std::string Run()
  {
    // The question callback answers with an empty string and counts its calls. Run itself returns
    // an empty string on success and otherwise the message for the user.
    return MatchDirection(model, values, [this](const ObjectData &) {
      ++centreQuestions;
      return std::string();
    });
  }

  LODObject model{0};
  MatchDirectionValues values;
  std::string original;
  int32_t centreQuestions = 0;
};

void ExpectNearDirection(const Vector3P &a, const Vector3P &b, const char *what)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
} // namespace

TEST(MatchAnglesTest, AWalkAlongXTurnedToZIsAQuarterTurnAndNoTilt)
{
  float rotY, rotX;
  MatchAngles(Vector3P(1, 0, 0), Vector3P(0, 0, 1), rotY, rotX);
  // Turning +x onto +z is a quarter turn about y with a negative sign here. Both directions are
  // level, so the tilt about x stays 0.
  EXPECT_FLOAT_EQ(rotY, -3.14159265f / 2);
  EXPECT_FLOAT_EQ(rotX, 0);
  MatchAngles(Vector3P(0, 0, 0), Vector3P(0, 0, 1), rotY, rotX);
  EXPECT_FLOAT_EQ(rotY, 0) << "an unmeasured direction turns nothing toward +z";
}

TEST(MatchAnglesTest, OnePhaseMeasuresNothing)
{
  ObjectData level;
  BuildFigure(level);
  AnimationPhase phase(&level);
  phase.Validate();
  level.AddAnimation(phase);
  // A direction is measured from movement between phases. A single phase has none, and the result
  // is the zero vector that MatchAngles accepts.
  EXPECT_EQ(MeasureProxyDirection(level, 0, Vector3P(1, 0, 0)), Vector3P(0, 0, 0));
}

TEST_F(MatchDirectionTest, AWalkAlongXIsTurnedToWalkAlongZAndBackedUp)
{
  // A backup file is already there, so the run has to replace it, not fail on it or keep the old
  // content.
  WriteWholeFile(values.source + ".bak", "an older backup");
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(centreQuestions, 1);
  EXPECT_EQ(ReadFileBytes(values.source + ".bak"), original) << "an existing backup is replaced";
  EXPECT_NE(ReadFileBytes(values.source), original);
  EXPECT_FALSE(Platform::TestFileAccess((values.source + ".$$$").c_str(), 0));

  ObjectData &m = Memory();
  ASSERT_EQ(m.NAnimations(), 5) << "the rest pose and four frames, loaded back";
  ExpectNearDirection(MeasureProxyDirection(m, 0, values.proxyVector), Vector3P(0, 0, 1), "the proxy now points along +z");
  // The step is taken between two later phases because phase 0 is kept unturned. In the source
  // this step is (1, 0, 0), and after the turn it must be (0, 0, 1).
  Vector3P step = (*m.GetAnimation(3))[0] - (*m.GetAnimation(2))[0];
  ExpectNearDirection(step, Vector3P(0, 0, 1), "one frame walks one unit along +z");
  ObjectData rest;
  BuildFigure(rest);
  for (int32_t i = 0; i < rest.NPoints(); ++i)
    ExpectNearDirection((*Visual().GetAnimation(0))[i], rest.Point(i).Position(), "phase 0 keeps its points");
}

TEST_F(MatchDirectionTest, AWeightOf128TurnsAboutHalfWay)
{
  // Preview keeps the source file unturned, so the import below can read the original frames from
  // it and the second run starts from the same walk.
  values.onlyPreview = true;
  ASSERT_EQ(Run(), "");
  // The values are copied out because the second run loads new animations into the same level.
  std::vector<Vector3P> full((*Visual().GetAnimation(1)).Values().begin(), (*Visual().GetAnimation(1)).Values().end());

  ObjectData plain;
  BuildFigure(plain);
  ASSERT_EQ(plain.ImportRTM(values.source.c_str()), 0);
  std::vector<Vector3P> none((*plain.GetAnimation(1)).Values().begin(), (*plain.GetAnimation(1)).Values().end());

  values.yRotation = values.xRotation = "-half";
  ASSERT_EQ(Run(), "");
  const AnimationPhase &half = *Visual().GetAnimation(1);
  for (size_t i = 0; i < full.size(); ++i)
  {
    // A weight of 128 out of 255 moves a point about 0.502 of the straight way between its
    // unturned and fully turned places. One that a full turn takes from (1, 0, 0) to (0, 0, 1)
    // ends near (0.498, 0, 0.502).
    Vector3P expected = none[i] + (full[i] - none[i]) * (128.0f / 255.0f);
    EXPECT_NEAR((half[int32_t(i)] - expected).Size(), 0, 2e-3f) << "point " << i;
  }
}

TEST_F(MatchDirectionTest, APreviewLoadsTheTurnButKeepsTheSourceAndLeavesNoTemporaryFile)
{
  values.onlyPreview = true;
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(ReadFileBytes(values.source), original);
  EXPECT_FALSE(Platform::TestFileAccess((values.source + ".$$$").c_str(), 0));
  // A preview writes nothing over the source, so there is no backup to make either.
  EXPECT_FALSE(Platform::TestFileAccess((values.source + ".bak").c_str(), 0));
  ExpectNearDirection(MeasureProxyDirection(Memory(), 0, values.proxyVector), Vector3P(0, 0, 1), "previewed in memory");
}

TEST_F(MatchDirectionTest, ABackupThatCannotBeMadeStopsBeforeWriting)
{
  // A folder with the backup's name stands in the way, so the backup file cannot be created.
  ASSERT_TRUE(Platform::CreateFolderAt((values.source + ".bak").c_str()));
  std::string message = Run();
  EXPECT_NE(message.find("backup"), std::string::npos) << message;
  // The source must still hold its old bytes: without a backup there would be no way back from an
  // overwrite.
  EXPECT_EQ(ReadFileBytes(values.source), original);
  EXPECT_FALSE(Platform::TestFileAccess((values.source + ".$$$").c_str(), 0));
  // The folder is removed again so that it cannot block the backup of a later test that uses the
  // same name.
  Platform::RemoveFolderAt((values.source + ".bak").c_str());
}

TEST_F(MatchDirectionTest, MissingLevelsSelectionsOrFilesAreReported)
{
  values.refProxy = "nothing";
  EXPECT_EQ(Run(), "Selection has not been found.");
  // Each broken value is put right before the next one is broken, so every message comes from one
  // cause.
  values.refProxy = "-proxy";
  values.xCentre = "nothing";
  EXPECT_EQ(Run(), "Selection has not been found.");
  values.xCentre = "-centre";
  values.source = TempFileName("missing.rtm");
  EXPECT_NE(Run().find("Unable to read"), std::string::npos);
  // Deleting the level comes last, because no later run in this test could get past its absence.
  model.DeleteLevel(model.FindLevelExact(1e15f));
  EXPECT_EQ(Run(), "Invalid object");
  // None of these failures may reach the question about the centre: the user is not asked about a
  // run that cannot go ahead.
  EXPECT_EQ(centreQuestions, 0);
}
