// The retopology commands in the interpreter: carving and splitting record and replay to
// the same model; the convex commands are refused while recording; a recorded point
// removal is refused on replay.
#include "tools/retopo/retopoCommands.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include "document/tests/comIntFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace
{
class RetopoHistory : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterRetopoCommands();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    // A target quad, a tool quad across it, and a fan centre for the removal.
    BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, 1},
                       {1, 0.5f, 1}},
               {{0, 1, 2, 3}, {4, 5, 6, 7}});
    SetSel(*level.GetSelection(), "", ".#");
    interp.Reset(&model);
    initial = ModelBytes(model);
  }
  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (const RecordingMessageBox::Message &m : messages.messages) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(RetopoHistory, CarveAndSplitRecordAndReplayToTheSameModel)
{
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  ASSERT_EQ(Action("Carve", {new CICarving}), 0);
  SplitHoleParams params;
  params.points = 5;
  params.mode = SplitHoleMode::Hole;
  ASSERT_EQ(Action("Split / hole", {new CISplitHole(params)}), 0);
  std::string result = ModelBytes(model);
  EXPECT_NE(result, initial);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  EXPECT_EQ(bytes, Le32(40) + Le32(30) + Le32(5) + Le32(0) + Le32(1));
  ExpectReplay(start, bytes, result);
}

// Find Non-convex Points decides once, when the user makes it, whether its face graph fits
// the memory at hand: undo, redo and the history replay it however little memory is free.
TEST_F(RetopoHistory, FindNonConvexPointsThatRanOnceReplaysWhateverMemoryIsFree)
{
  ObjectData &level = *model.Active();
  // A thousand triangles stacked on the tool quad, half turned over: the face graph of the
  // selected faces is too large for 1 MB, and they are not convex.
  for (int32_t f = 0; f < 1000; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 3;
    const int32_t points[2][3] = {{4, 5, 6}, {6, 5, 4}};
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = points[f % 2][k];
  }
  level.GetSelection()->SelectAll();
  ExpectStepReplaysWhateverMemoryIsFree("Find non-convex points", [] { return new CIFindNonConvexPoints; });
}

TEST_F(RetopoHistory, MakeConvexIsRefusedWhileRecordingAndLeavesTheModel)
{
  model.Active()->GetSelection()->SelectAll();
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  EXPECT_NE(Action("Make Convex", {new CICreateConvexVolume, new CIMakeConvex}), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Action cannot be recorded.");
  interp.StopRecording();
}

TEST_F(RetopoHistory, ARecordedRemovalIsRefusedOnReplay)
{
  model.Active()->GetSelection()->SetPointWeight(0, 255);
  interp.Reset(&model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  ASSERT_EQ(Action("Remove points", {new CIDeletePointsTriangulate}), 0);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  EXPECT_EQ(bytes, Le32(-1));
  std::string before = ModelBytes(model);
  std::istringstream in(bytes, std::ios::binary);
  EXPECT_NE(interp.PlayActionStream(in), 0);
  EXPECT_EQ(ModelBytes(model), before);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("-1"), std::string::npos) << Messages().back();
}
} // namespace
