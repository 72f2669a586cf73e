// The simple mesh operations through the interpreter on small levels: each operation's
// cases, the record and its replay, the quad flip that undo and redo repeat.
#include "tools/simpleCommand.hpp"
#include "tools/toolCommands.hpp"

#include "base/Common/progressBar.hpp"
#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"
#include "platform/pages.hpp"

#include "base/tests/support/stoppingProgress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace
{
class SimpleCommandTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterToolCommands();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
    level.RecalcNormals();
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
  int32_t Run(int32_t op) { return Action("op", {new CISimpleCommand(op)}); }
  std::string Faces()
  {
    std::string text;
    for (int32_t f = 0; f < Level().NFaces(); ++f)
    {
      const FaceRecord &face = Level().Face(f);
      if (f) text += ' ';
      for (int32_t j = 0; j < face.n; ++j) text += char('0' + face.vs[j].point);
    }
    return text;
  }
  std::string Sharp()
  {
    std::string text;
    for (int32_t i = 0; i < Level().NSharpEdges(); ++i)
      text += std::to_string(Level().GetSharpEdge(i).a) + '-' + std::to_string(Level().GetSharpEdge(i).b) + ' ';
    return text;
  }
};

// A closed sphere of rings x segments points around the centre: quads between rings,
// triangles at the poles.
void AddSphere(ObjectData &level, Vector3P centre, int32_t rings, int32_t segments)
{
  auto add = [&](float x, float y, float z) {
    int32_t p = level.ReservePoints(1);
    level.Point(p).SetPosition(Vector3P(centre.x + x, centre.y + y, centre.z + z));
    return p;
  };
  auto face = [&](std::initializer_list<int32_t> points) {
    FaceRecord &rec = level.Face(level.NewFace());
    rec.n = int32_t(points.size());
    int32_t k = 0;
    for (int32_t p : points) rec.vs[k++].point = p;
  };
  int32_t south = add(0, 0, -1), first = level.NPoints();
  for (int32_t r = 1; r <= rings; ++r)
    for (int32_t s = 0; s < segments; ++s)
    {
      float lat = 3.14159265f * (float(r) / float(rings + 1) - 0.5f), lon = 6.2831853f * float(s) / float(segments);
      add(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
    }
  int32_t north = add(0, 0, 1);
  auto at = [&](int32_t r, int32_t s) { return first + (r - 1) * segments + s % segments; };
  for (int32_t s = 0; s < segments; ++s)
  {
    face({south, at(1, s + 1), at(1, s)});
    for (int32_t r = 1; r < rings; ++r) face({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    face({north, at(rings, s), at(rings, s + 1)});
  }
}
} // namespace

TEST_F(SimpleCommandTest, AStoppedHullLeavesTheLevelAsItWasAndNoStep)
{
  ObjectData &level = Level();
  while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
  AddSphere(level, Vector3P(0, 0, 0), 12, 16);
  AddSphere(level, Vector3P(5, 0, 0), 12, 16);
  AddSphere(level, Vector3P(0, 5, 0), 12, 16);
  level.GetSelection()->Validate();
  level.GetHidden()->Validate();
  level.GetLocked()->Validate();
  level.GetSelection()->SelectAll();
  interp.Reset(&model);
  const std::string before = ModelBytes(model);

  for (int32_t op : {CISimpleCommand::ConvexHull, CISimpleCommand::ComponentConvexHull})
  {
    SCOPED_TRACE(op);
    // A run to the end shows its progress, offers Stop and changes the level.
    int32_t whole = 0;
    {
      StoppingProgress progress;
      EXPECT_EQ(Run(op), 0);
      EXPECT_TRUE(progress.stopAllowed);
      whole = int32_t(progress.refreshes);
    }
    ASSERT_GT(whole, 20) << "the bar must move while the hull grows";
    EXPECT_NE(ModelBytes(model), before);
    EXPECT_EQ(interp.Undo(), 0);
    ASSERT_EQ(ModelBytes(model), before);

    // Stopped at a quarter, half and near the end: nothing of the part-made hull stays.
    for (int32_t stopAt : {whole / 4, whole / 2, whole - 2})
    {
      SCOPED_TRACE(stopAt);
      int32_t steps = interp.GetStepCount();
      StoppingProgress progress(stopAt - 1);
      EXPECT_EQ(Run(op), CISimpleCommand::Stopped);
      EXPECT_GE(progress.refreshes, stopAt);
      EXPECT_EQ(ModelBytes(model), before);
      EXPECT_LE(interp.GetStepCount(), steps + 1);
    }
  }
}

TEST_F(SimpleCommandTest, MergeSelectedMovesThePointsToTheirMeanAndLeavesOneOrNoneAlone)
{
  std::string before = ModelBytes(model);
  EXPECT_EQ(Run(CISimpleCommand::MergeSelected), 0);
  EXPECT_EQ(ModelBytes(model), before) << "no selected point: nothing changes";

  SetSel(*Level().GetSelection(), "..#", "");
  EXPECT_EQ(Run(CISimpleCommand::MergeSelected), 0);
  EXPECT_EQ(Level().NPoints(), 11);
  EXPECT_EQ(Level().Point(2).Position(), Vector3P(1, 0, 0)) << "one selected point stays in place";

  SetSel(*Level().GetSelection(), "##.#", "");
  EXPECT_EQ(Run(CISimpleCommand::MergeSelected), 0);
  EXPECT_EQ(Level().NPoints(), 9);
  int32_t selected = 0;
  for (int32_t p = 0; p < Level().NPoints(); ++p)
    if (Level().GetSelection()->PointSelected(p))
    {
      ++selected;
      EXPECT_NEAR(Level().Point(p).Position().x, 1.0f / 3, 1e-6);
      EXPECT_NEAR(Level().Point(p).Position().y, 2.0f / 3, 1e-6);
    }
  EXPECT_EQ(selected, 1);
}

TEST_F(SimpleCommandTest, SmoothAndSharpEdgesFollowTheSelectedPoints)
{
  ObjectData &level = Level();
  level.AddSharpEdge(8, 9);
  level.AddSharpEdge(0, 1);
  // Only points 0 and 2 selected, no face: the edge 0-2 of face 0 becomes sharp.
  SetSel(*level.GetSelection(), "#.#", "");
  EXPECT_EQ(Run(CISimpleCommand::SharpEdges), 0);
  EXPECT_EQ(Sharp(), "0-1 0-2 8-9 ");
  SetSel(*level.GetSelection(), "###", "");
  EXPECT_EQ(Run(CISimpleCommand::SmoothEdges), 0);
  EXPECT_EQ(Sharp(), "8-9 ") << "edges with both points selected go";
  level.GetSelection()->SelectAll();
  EXPECT_EQ(Run(CISimpleCommand::SharpEdges), 0);
  EXPECT_EQ(level.NSharpEdges(), 13) << "every edge once, the one already there not twice";
  EXPECT_EQ(Run(CISimpleCommand::SmoothEdges), 0);
  EXPECT_EQ(level.NSharpEdges(), 0);
}

TEST_F(SimpleCommandTest, SmoothEdgesWithEveryPointSelectedRemovesEdgesBetweenUnselectedFaces)
{
  LODObject none(0);
  none.Active()->AddSharpEdge(0, 1);
  interp.Reset(&none);
  EXPECT_EQ(Action("op", {new CISimpleCommand(CISimpleCommand::SmoothEdges)}), 0);
  EXPECT_EQ(none.Active()->NSharpEdges(), 0) << "a level without points counts as all selected";
  interp.Reset(&model);
}

TEST_F(SimpleCommandTest, NewFaceNeedsThreeOrFourPointsAndSelectsOnlyItself)
{
  SetSel(*Level().GetSelection(), "#####", "#");
  std::string before = Faces();
  EXPECT_EQ(Run(CISimpleCommand::NewFace), 0) << "five points: nothing, still success";
  EXPECT_EQ(Faces(), before);

  SetSel(*Level().GetSelection(), "###........", "##");
  EXPECT_EQ(Run(CISimpleCommand::NewFace), 0);
  ASSERT_EQ(Level().NFaces(), 5);
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()).substr(12), "....#");
}

TEST_F(SimpleCommandTest, TheTwoTriangulationsSplitAQuadAlongDifferentDiagonals)
{
  SetSel(*Level().GetSelection(), "", "#..#");
  LODObject start(model);
  EXPECT_EQ(Run(CISimpleCommand::Triangulate), 0);
  EXPECT_EQ(Faces(), "023 2453 4675 89: 031");
  interp.Reset(&start);
  EXPECT_EQ(Action("op", {new CISimpleCommand(CISimpleCommand::TriangulateOtherDiagonal)}), 0);
  ObjectData &level = *start.Active();
  ASSERT_EQ(level.NFaces(), 5);
  EXPECT_EQ(level.Face(0).vs[0].point, 2);
  EXPECT_EQ(level.Face(0).vs[1].point, 3);
  EXPECT_EQ(level.Face(0).vs[2].point, 1);
  EXPECT_EQ(level.Face(4).vs[0].point, 2);
  EXPECT_EQ(level.Face(4).vs[1].point, 1);
  EXPECT_EQ(level.Face(4).vs[2].point, 0);
  EXPECT_EQ(level.Face(3).n, 3) << "the triangle is left alone";
  interp.Reset(&model);
}

TEST_F(SimpleCommandTest, HalfSpaceNeedsExactlyOneSelectedFace)
{
  SetSel(*Level().GetSelection(), "", "##");
  std::string before = ModelBytes(model);
  EXPECT_EQ(Run(CISimpleCommand::SelectHalfSpace), 0);
  EXPECT_EQ(ModelBytes(model), before);
}

TEST_F(SimpleCommandTest, NeighbourMappingFailsWithItsMessageAndRollsBack)
{
  SetSel(*Level().GetSelection(), "", "");
  EXPECT_EQ(Run(CISimpleCommand::NeighbourMapping), -2);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Selected region must have enough neighbour faces mapped");
  EXPECT_EQ(interp.GetStepCount(), 0);
}

// Hundreds of quads stacked on one edge of the strip, half turned over: their face graph
// does not fit into the memory at hand. The command says so and its action is taken back.
TEST_F(SimpleCommandTest, NeighbourMappingWithoutItsFaceGraphTellsAndRollsBack)
{
  ObjectData &level = Level();
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 4;
    const int32_t points[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = points[f % 2][k];
  }
  level.GetSelection()->SelectAll();
  interp.Reset(&model);
  std::string before = ModelBytes(model);
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  int32_t result = Run(CISimpleCommand::NeighbourMapping);
  Platform::SetAvailableMemoryCeiling(0);
  EXPECT_LT(result, 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, ObjectData::FaceGraphRefused);
  EXPECT_EQ(ModelBytes(model), before);
  EXPECT_EQ(interp.GetStepCount(), 0);
}

// Neighbour Mapping decides once, when the user makes it, whether its face graph fits the
// memory at hand: undo, redo and the history replay it however little memory is free.
TEST_F(SimpleCommandTest, ANeighbourMappingThatRanOnceReplaysWhateverMemoryIsFree)
{
  ObjectData &level = Level();
  // The first quad mapped, the second selected without a mapping: the mapping spreads onto
  // it. A thousand triangles stacked on the lone triangle, half turned over, make the face
  // graph too large for 1 MB.
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t f = 0; f < 2; ++f)
    for (int32_t k = 0; k < 4; ++k) FaceT(&level, f).SetUV(k, f ? 0 : uvs[k][0], f ? 0 : uvs[k][1]);
  for (int32_t f = 0; f < 1000; ++f)
  {
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 3;
    const int32_t points[2][3] = {{8, 9, 10}, {10, 9, 8}};
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = points[f % 2][k];
  }
  SetSel(*level.GetSelection(), "", ".#");
  ExpectStepReplaysWhateverMemoryIsFree("Neighbour mapping",
                                        [] { return new CISimpleCommand(CISimpleCommand::NeighbourMapping); });
}

TEST_F(SimpleCommandTest, NumbersOutsideTheRangeDoNothing)
{
  std::string before = ModelBytes(model);
  for (int32_t op : {0, 37, -5})
  {
    EXPECT_EQ(Run(op), 0);
    EXPECT_EQ(ModelBytes(model), before) << op;
  }
}

TEST_F(SimpleCommandTest, DeleteTakesThePointWithItsFaces)
{
  SetSel(*Level().GetSelection(), "..#", "");
  EXPECT_EQ(Run(CISimpleCommand::Delete), 0);
  EXPECT_EQ(Level().NPoints(), 10);
  EXPECT_EQ(Level().NFaces(), 2);
}

// Each operation run directly and replayed from its record gives the same model, and
// undo gives back the start.
TEST_F(SimpleCommandTest, EveryOperationReplaysFromItsRecord)
{
  ObjectData &level = Level();
  level.AddSharpEdge(0, 2);
  SetSel(*level.GetSelection(), "###.#", "#..#");
  LODObject start(model);
  for (int32_t op = 1; op <= 36; ++op)
  {
    if (op == CISimpleCommand::NeighbourMapping) continue;
    SCOPED_TRACE(op);
    LODObject direct(start);
    interp.Reset(&direct);
    FaceT::SetQuadFlipToggle(false);
    ASSERT_EQ(Action("op", {new CISimpleCommand(op)}), 0);
    std::ostringstream out(std::ios::binary);
    CISimpleCommand(op).Save(out);
    EXPECT_EQ(out.str(), Le32(uint32_t(op)));
    FaceT::SetQuadFlipToggle(false);
    ExpectReplay(start, Le32(17) + out.str(), ModelBytes(direct));
  }
}

TEST_F(SimpleCommandTest, UncrossRepeatsItsFlipOnUndoAndRedo)
{
  SetSel(*Level().GetSelection(), "", "#");
  interp.Reset(&model);
  FaceT::SetQuadFlipToggle(true);
  EXPECT_EQ(Run(CISimpleCommand::Uncross), 0);
  std::string after = ModelBytes(model);
  EXPECT_EQ(Run(CISimpleCommand::Reverse), 0);
  FaceT::SetQuadFlipToggle(false);
  EXPECT_EQ(interp.Undo(), 0) << "the replay runs Uncross again";
  EXPECT_EQ(ModelBytes(model), after);
  FaceT::SetQuadFlipToggle(false);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), after);
}

// A grid of n x n quads, every point selected: Sharp Edges has work on every face.
namespace
{
void SelectedGrid(ObjectData &level, int32_t n)
{
  level = ObjectData();
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x) level.Point(level.ReservePoints(1)).SetPosition(Vector3P(float(x), float(y), 0));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
    {
      FaceRecord &face = level.Face(level.NewFace());
      int32_t p = y * (n + 1) + x;
      face.n = 4;
      face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + n + 2, face.vs[3].point = p + n + 1;
    }
  level.GetSelection()->Validate();
  level.GetHidden()->Validate();
  level.GetLocked()->Validate();
  level.GetSelection()->SelectAll();
  level.RecalcNormals();
}
} // namespace

TEST_F(SimpleCommandTest, SharpEdgesShowsItsProgressAndAStopLeavesTheLevelAsItWas)
{
  SelectedGrid(Level(), 30);
  interp.Reset(&model);
  EXPECT_EQ(Run(CISimpleCommand::RecalculateNormals), 0) << "a step to keep";
  const std::string before = ModelBytes(model);
  const int32_t steps = interp.GetStepCount();
  {
    StoppingProgress progress(400);
    EXPECT_EQ(Action("Sharp Edges", {new CISimpleCommand(CISimpleCommand::SharpEdges)}), CISimpleCommand::Stopped);
    EXPECT_TRUE(progress.stopAllowed) << "the user may stop it";
    EXPECT_TRUE(progress.stopRequested) << "the faces advanced the bar";
    EXPECT_TRUE(progress.Showed("Operation in progress: \n Sharp Edges"));
  }
  EXPECT_EQ(Level().NSharpEdges(), 0);
  EXPECT_EQ(ModelBytes(model), before) << "a stopped run changes nothing";
  EXPECT_EQ(interp.GetStepCount(), steps) << "and leaves no step behind";

  StoppingProgress progress;
  EXPECT_EQ(Action("Sharp Edges", {new CISimpleCommand(CISimpleCommand::SharpEdges)}), 0);
  EXPECT_EQ(Level().NSharpEdges(), 2 * 30 * 31) << "every edge of the grid once";
  EXPECT_GE(progress.refreshes, 900) << "one step a face";
}

// Stopped at every advance of its bars: a stop the window still offers ends the run with
// the model and the history as they were, whatever part of the gathering it came in; once
// the edges go in the window offers no Stop, and a request then finds the run going on to
// its end.
TEST_F(SimpleCommandTest, SharpEdgesStopsWhereverStopIsOfferedAndOffersNoneOnceTheEdgesGoIn)
{
  SelectedGrid(Level(), 6);
  interp.Reset(&model);
  EXPECT_EQ(Run(CISimpleCommand::RecalculateNormals), 0) << "a step to keep";
  const std::string before = ModelBytes(model);
  const int32_t steps = interp.GetStepCount();
  int64_t advances = 0;
  std::string sharp;
  {
    StoppingProgress progress;
    ASSERT_EQ(Action("Sharp Edges", {new CISimpleCommand(CISimpleCommand::SharpEdges)}), 0);
    advances = progress.refreshes;
    EXPECT_TRUE(progress.stopAllowed);
    sharp = ModelBytes(model);
  }
  ASSERT_EQ(interp.Undo(), 0);
  ASSERT_EQ(ModelBytes(model), before);

  int32_t stopped = 0, afterOffer = 0;
  for (int64_t at = 0; at < advances; ++at)
  {
    StoppingProgress progress(at);
    int32_t result = Action("Sharp Edges", {new CISimpleCommand(CISimpleCommand::SharpEdges)});
    ASSERT_TRUE(progress.stopRequested) << at;
    if (progress.stopWhileOffered)
    {
      ++stopped;
      EXPECT_EQ(afterOffer, 0) << "Stop is offered in one stretch, before the edges go in; at " << at;
      EXPECT_EQ(result, CISimpleCommand::Stopped) << "a Stop the window offers stops the run; at " << at;
      EXPECT_TRUE(ModelBytes(model) == before) << "the stopped run changed the model; at " << at;
      EXPECT_EQ(interp.GetStepCount(), steps) << "stopped at " << at;
      continue;
    }
    // Before the offer no window can ask (the run's own bars are still being made); after
    // it the request finds the edges going in and the run ends whole.
    if (stopped > 0)
    {
      ++afterOffer;
      EXPECT_EQ(result, 0) << "a request the window does not offer changes nothing of the run; at " << at;
      EXPECT_TRUE(ModelBytes(model) == sharp) << "the run did not end whole; at " << at;
    }
    if (result == 0)
    {
      ASSERT_EQ(interp.Undo(), 0);
    }
  }
  const int32_t faces = Level().NFaces(), points = Level().NPoints();
  EXPECT_GE(stopped, 2 * faces + points) << "each face of both passes and each point of the sort can stop it";
  EXPECT_GE(afterOffer, faces) << "the normals of the new edges run under no offered Stop";
}

TEST_F(SimpleCommandTest, SortAlphaRunsUnderABarOfOneStep)
{
  StoppingProgress progress;
  EXPECT_EQ(Run(CISimpleCommand::SortAlphaFaces), 0);
  EXPECT_EQ(progress.deepest, 2) << "the sort's own bar subdivides the command's step";
  EXPECT_FALSE(progress.stopAllowed) << "the order is written as far as it got, so no Stop is offered";
}
