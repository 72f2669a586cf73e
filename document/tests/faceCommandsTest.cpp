// The view's commands: faces, polygons, points and primitives through their records and
// a replay, the checks on records and point indices, and the face cuts of the edge tools.
#include "document/commands/commandFactory.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"
#include "model/uvSet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Record(const CICommand &command)
{
  // Builds the bytes of one record, number first and data after, in the layout that Read() below
  // hands to the factory.
  std::ostringstream out(std::ios::binary);
  ModelIo::PutU32(out, uint32_t(command.GetMacroTypeId()));
  command.Save(out);
  return out.str();
}

std::unique_ptr<CICommand> Read(const std::string &bytes)
{
  std::istringstream in(bytes, std::ios::binary);
  std::unique_ptr<CICommand> command;
  int32_t id;
  // The number read is not needed here. Callers check the returned pointer for null before they
  // use the command.
  ReadCommand(in, command, id);
  return command;
}

// A unit quad (0 1 2 3 counter-clockwise from the origin) with u = x and v = y.
void UnitQuad(ObjectData &level)
{
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  FaceT face(&level, 0);
  // With u and v equal to the position, a cut that interpolates them correctly keeps them equal at
  // any new point, so the tests need no table of expected values.
  for (int32_t k = 0; k < 4; ++k) face.SetUV(k, level.Point(k).x, level.Point(k).y);
}

class FaceCommands : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterEditingCommands();
    ObjectData &level = *model.Active();
    // The level is emptied before the strip is built, so that point and face numbers start at 0,
    // and the history is reset only once the level is complete.
    level = ObjectData();
    StripLevel(level);
    interp.Reset(&model);
  }
};
} // namespace

TEST_F(FaceCommands, ATriangleAndASevenPointPolygonSaveAndReplayToTheSameFaces)
{
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  // The last argument, 7, isn't a corner of a triangle. It is there to show that the unused fourth
  // index survives the record.
  ASSERT_EQ(Action("Draw Triangle", {new CINewFace(3, 0, 2, 1, 7)}), 0);
  const int32_t outline[] = {0, 2, 4, 6, 7, 5, 3};
  ASSERT_EQ(Action("Create polygon", {new CINewPolygon(7, outline)}), 0);
  ASSERT_EQ(Action("New Point", {new CIInsertPoint(1, 2, 3)}), 0);
  std::string result = ModelBytes(model);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // Six values of four bytes: the type number 7, the corner count 3 and the four indices. The
  // polygon's record therefore starts at byte 24.
  EXPECT_EQ(bytes.substr(0, 24), Le32(7) + Le32(3) + Le32(0) + Le32(2) + Le32(1) + Le32(7))
      << "the count, then four indices: the fourth is kept for a triangle";
  EXPECT_EQ(bytes.substr(24, 8), Le32(42) + Le32(7));
  // The last record is 20 bytes: the type number, the three coordinates and a fourth float, which
  // is 1.
  EXPECT_EQ(bytes.substr(bytes.size() - 20), Le32(14) + LeF32(1) + LeF32(2) + LeF32(3) + LeF32(1));
  ExpectReplay(start, bytes, result);

  ObjectData &level = *model.Active();
  EXPECT_EQ(level.NFaces(), 4 + 1 + 5) << "a triangle, and 7 - 2 triangles of the polygon";
  FaceT triangle(&level, 4);
  EXPECT_EQ(triangle.N(), 3);
  EXPECT_STREQ(triangle.GetTexture(), "");
  EXPECT_TRUE(level.GetSelection()->FaceSelected(4)) << "the new face is selected";
  // The same is checked for a single command, read back through the factory without any history.
  auto copy = Read(Record(CINewFace(3, 0, 2, 1, 7)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<CINewFace &>(*copy).GetPoint(3), 7);
}

TEST_F(FaceCommands, ANewPointIsSelectedAndStandsAtItsPlaceInEveryPhase)
{
  ObjectData &level = *model.Active();
  // The phase is added before the point, so the insertion has to extend an animation that already
  // exists.
  AnimationPhase phase(&level);
  phase.Redefine(&level);
  phase.SetTime(0.5f);
  level.AddAnimation(phase);
  ASSERT_EQ(Action("New Point", {new CIInsertPoint(4, 5, 6)}), 0);
  int32_t p = level.NPoints() - 1;
  EXPECT_EQ(level.Point(p).Position(), Vector3P(4, 5, 6));
  EXPECT_EQ(level.GetSelection()->PointWeight(p), 255);
  // This is the phase's own position, stored apart from the level's points; a phase that wasn't
  // extended would have no entry for p.
  EXPECT_EQ((*level.GetAnimation(0))[p], Vector3P(4, 5, 6));
}

struct BadRecord
{
  const char *name;
  std::string bytes;
};

TEST_F(FaceCommands, RecordsThatCannotMakeACommandAreRefused)
{
  // A face takes three or four corners, so five and two are refused even with all four indices
  // present. The count of 2^30 promises far more data than follows, and at four bytes an index its
  // size is 2^32, which wraps to 0 in 32 bits. The last polygon count is all ones, which is -1 as
  // a signed number.
  const BadRecord cases[] = {
      {"a face of five", Le32(7) + Le32(5) + Le32(0) + Le32(1) + Le32(2) + Le32(3)},
      {"a face of two", Le32(7) + Le32(2) + Le32(0) + Le32(1) + Le32(2) + Le32(3)},
      {"a face cut short", Le32(7) + Le32(3) + Le32(0) + Le32(1)},
      {"a polygon of 2^30 points", Le32(42) + Le32(1u << 30) + Le32(0) + Le32(1) + Le32(2)},
      {"a polygon of none", Le32(42) + Le32(0)},
      {"a polygon of -1", Le32(42) + Le32(0xFFFFFFFF)},
      {"a point cut short", Le32(14) + LeF32(1) + LeF32(2)},
  };
  std::string before = ModelBytes(model);
  for (const BadRecord &c : cases)
  {
    std::istringstream in(c.bytes, std::ios::binary);
    EXPECT_EQ(interp.PlayActionStream(in), -1) << c.name;
    EXPECT_EQ(ModelBytes(model), before) << c.name;
  }
  EXPECT_EQ(interp.GetStepCount(), 0);
}

TEST_F(FaceCommands, IndicesPastThePointsFailAndLeaveTheLevel)
{
  std::string before = ModelBytes(model);
  const int32_t outline[] = {0, 1, 99};
  // The strip has points 0 to 10, so 11 is the first index past the end; -1 tests the other side,
  // and 99 sits in the last place of an outline.
  for (CICommand *command : std::initializer_list<CICommand *>{new CINewFace(3, 0, 1, 11), new CINewFace(4, 0, 1, 2, -1),
                                                                new CINewPolygon(3, outline)})
  {
    // The name is copied before the call because Action takes the command over, and a failing one
    // may not be touched afterwards.
    std::string name = command->JournalName();
    EXPECT_NE(Action("Draw", {command}), 0) << name;
    EXPECT_EQ(ModelBytes(model), before) << name;
  }
  EXPECT_EQ(interp.GetStepCount(), 0) << "a failing step is dropped";
}

// ---------------------------------------------------------------------------------------
// The edge cuts.

struct SplitCase
{
  const char *name;
  // Edge numbers of the quad, in the order in which the cut points are passed; the first cut point
  // becomes point 4 and the second point 5.
  int32_t first, second;
  const char *faces;
};

class QuadSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(QuadSplit, CutsTheFaceAlongTheLineBetweenItsEdges)
{
  const SplitCase &c = GetParam();
  LODObject model(0);
  ObjectData &level = *model.Active();
  UnitQuad(level);
  level.GetSelection()->SetFaceFlag(0, 1);
  // Points on the middle of the edges: edge k runs from vertex k to k + 1.
  auto middle = [&](int32_t k) { return (level.Point(k).Position() + level.Point((k + 1) % 4).Position()) * 0.5f; };
  // The middles are half a unit from the corners, far outside the 0.01 tolerance, so both points
  // are new and the count goes from four to six.
  CISplitFaceEx split(middle(c.first), middle(c.second), 0, c.first, c.second, 0.01f);
  EXPECT_FALSE(split.IsRecordable());
  ASSERT_EQ(split.Execute(&model), 0);
  EXPECT_EQ(Faces(level), c.faces);
  EXPECT_EQ(level.NPoints(), 6);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    EXPECT_TRUE(level.GetSelection()->FaceSelected(f)) << "face " << f << " keeps the selection";
    FaceT face(&level, f);
    for (int32_t k = 0; k < face.N(); ++k)
    {
      const Vector3P &p = face.Position(k);
      EXPECT_NEAR(face.GetU(k), p.x, 1e-6f) << "u follows x at face " << f << " vertex " << k;
      EXPECT_NEAR(face.GetV(k), p.y, 1e-6f);
    }
  }
  EXPECT_EQ(level.GetSelection()->PointWeight(4), 255);
}

const SplitCase SplitCases[] = {
    {"opposite edges give two quads", 0, 2, "0 4 5 3|2 5 4 1"},
    {"adjacent edges give a triangle a quad and a triangle", 0, 1, "0 4 5 2|1 5 4|3 0 2"},
    {"adjacent edges the other way round", 1, 0, "1 4 5|0 5 4 2|3 0 2"},
};
INSTANTIATE_TEST_SUITE_P(Edges, QuadSplit, testing::ValuesIn(SplitCases), CaseName());

TEST(EdgeCuts, APointWithinTheToleranceIsReusedAndMissingFacesFail)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  UnitQuad(level);
  // The first point lands on vertex 1, the second on the middle of edge 2.
  CISplitFaceEx split(Vector3P(0.999f, 0, 0), Vector3P(0.5f, 1, 0), 0, 0, 2, 0.01f);
  // The first point is 0.001 from vertex 1, so that vertex is used. The second half would be 2 4 1
  // 1, and dropping the repeat leaves the triangle 2 4 1.
  ASSERT_EQ(split.Execute(&model), 0);
  EXPECT_EQ(level.NPoints(), 5) << "only the second point is new";
  EXPECT_EQ(Faces(level), "0 1 4 3|2 4 1") << "the repeated corner goes";
  // The three failures are a face number past the end, edge 4 where a quad has edges 0 to 3, and
  // edge 7.
  EXPECT_NE(CISplitFaceEx(Vector3P(), Vector3P(), 9, 0, 1, 0).Execute(&model), 0);
  EXPECT_NE(CISplitFaceEx(Vector3P(), Vector3P(), 0, 0, 4, 0).Execute(&model), 0);
  EXPECT_NE(CIPointAtEdge(Vector3P(), 0, 7, -1).Execute(&model), 0);
}

TEST(EdgeCuts, APointOnTheEdgeOfTwoQuadsMakesEachAQuadAndATriangle)
{
  LODObject model(0);
  ObjectData &level = *model.Active();
  StripLevel(level);
  // The edge 2-3 is edge 1 of quad 0 (0 2 3 1) and edge 3 of quad 1 (2 4 5 3).
  Vector3P at(1, 0.5f, 0);
  // The -1 says that there is no point to share yet, so the command makes one; the strip's points
  // end at 10, so it gets number 11.
  CIPointAtEdge first(at, 0, 1, -1);
  ASSERT_EQ(first.Execute(&model), 0);
  EXPECT_EQ(first.GetPointIndex(), 11);
  // Quad 1 moved down to face 0 when quad 0 was deleted.
  CIPointAtEdge second(at, 0, 3, first.GetPointIndex());
  ASSERT_EQ(second.Execute(&model), 0);
  EXPECT_EQ(level.NPoints(), 12) << "one new point";
  // Each cut deletes its face and appends the pieces. Quad 0 gives 2 11 1 0 and 1 11 3, quad 1
  // gives 3 11 4 5 and 4 11 2, and the untouched faces move to the front.
  EXPECT_EQ(Faces(level), "4 6 7 5|8 9 10|2 11 1 0|1 11 3|3 11 4 5|4 11 2");
  CIPointAtEdge triangle(Vector3P(5.5f, 0, 0), 1, 0, -1);
  ASSERT_EQ(triangle.Execute(&model), 0);
  // Sixteen characters cover the first two faces. Triangle 8 9 10 was face 1, and the next face
  // has moved up into its place.
  EXPECT_EQ(Faces(level).substr(0, 16), "4 6 7 5|2 11 1 0") << "the triangle left its place";
  EXPECT_NE(Faces(level).find("8 12 9 10"), std::string::npos) << "a triangle becomes a quad";
}
