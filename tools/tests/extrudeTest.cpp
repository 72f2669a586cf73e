// Extrude and shape on small levels: copies, side quads, graded weights, stray points, the
// closed prism, 0 segments, and the records through the interpreter.
#include "tools/shape/shapeCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "platform/pages.hpp"
#include "tools/retopo/splitHole.hpp"
#include "tools/tests/shapeHistory.hpp"
#include "tools/toolCommands.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <utility>

namespace
{
// Keeps the corner order, so comparing two lists also compares the faces' winding and first
// corner.
std::vector<int32_t> Points(const ObjectData &level, int32_t f)
{
  const FaceRecord &face = level.Face(f);
  std::vector<int32_t> v;
  for (int32_t j = 0; j < face.n; ++j) v.push_back(face.vs[j].point);
  return v;
}

std::vector<int32_t> Weights(const ObjectData &level)
{
  std::vector<int32_t> w;
  for (int32_t i = 0; i < level.NPoints(); ++i) w.push_back(level.GetSelection()->PointWeight(i));
  return w;
}

// Two quads sharing the edge 2-3 (faces 0 and 1 of the strip), the third quad and the
// triangle unselected.
ObjectData Strip(const char *points, const char *faces)
{
  ObjectData level;
  StripLevel(level);
  // Character i stands for point or face i: '#' selects it, '.' does not, and '+' gives a point
  // weight 128. A string may be shorter than the list it describes.
  SetSel(*level.GetSelection(), points, faces);
  return level;
}

TEST(Extrude, OneQuadOneSegment)
{
  ObjectData level = Strip("##..", "#...");
  ExtrudeLevel(level, 1);
  // Only points 0 and 1 are selected by name, yet all four corners of the selected face are
  // copied: the face decides what is extruded.
  ASSERT_EQ(level.NPoints(), 11 + 4);
  ASSERT_EQ(level.NFaces(), 4 + 4);
  // Copies are numbered in the face's corner order 0, 2, 3, 1, so these become 11, 12, 13, 14.
  EXPECT_EQ(Points(level, 0), (std::vector<int32_t>{11, 12, 13, 14})) << "the quad moves onto the copies";
  // Side of edge 0-2: copy of 2, copy of 0, 0, 2.
  EXPECT_EQ(Points(level, 4), (std::vector<int32_t>{12, 11, 0, 2}));
  // The last side wraps from the last corner to the first. Edge 1-0 gives the copy of 0, the copy
  // of 1, then 1 and 0, the same pattern as the first side.
  EXPECT_EQ(Points(level, 7), (std::vector<int32_t>{11, 14, 1, 0}));
  const int32_t copied[4] = {0, 2, 3, 1};
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(level.Point(11 + i).Position(), level.Point(copied[i]).Position()) << "no point moves";
  // The selection passes from the old points to the copies, so a move that follows acts on the new
  // cap and leaves the old border in place.
  std::vector<int32_t> w = Weights(level);
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(w[size_t(i)], 0) << i;
  for (int32_t i = 11; i < 15; ++i) EXPECT_EQ(w[size_t(i)], 255) << i;
  for (int32_t f = 0; f < level.NFaces(); ++f) EXPECT_EQ(level.GetSelection()->FaceSelected(f), f == 0) << f;
  for (int32_t f = 4; f < 8; ++f)
  {
    EXPECT_EQ(level.Face(f).flags, 0u);
    EXPECT_TRUE(level.Face(f).texture.IsEmpty());
    // The new side faces start with plain attributes and take nothing over from the quad they grew
    // from.
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(level.Face(f).vs[j].normal, 0);
  }
}

TEST(Extrude, TwoQuadsSharingAnEdgeCopyItOnceAndGetNoSideThere)
{
  ObjectData level = Strip("", "##..");
  ExtrudeLevel(level, 1);
  // The two quads have eight corners but only six different points. Of their eight edges two are
  // the shared one, which leaves six on the border.
  EXPECT_EQ(level.NPoints(), 11 + 6);
  EXPECT_EQ(level.NFaces(), 4 + 6);
  EXPECT_EQ(Points(level, 1)[0], Points(level, 0)[1]) << "the shared point 2 has one copy";
  for (int32_t f = 4; f < level.NFaces(); ++f)
  {
    std::vector<int32_t> p = Points(level, f);
    // A side face holds the old edge in its corners 2 and 3, so the shared edge is looked for
    // there, in both directions.
    bool shared = (p[2] == 2 && p[3] == 3) || (p[2] == 3 && p[3] == 2);
    EXPECT_FALSE(shared) << "no side face on the shared edge";
  }
}

TEST(Extrude, ThreeSegmentsGradeTheRings)
{
  ObjectData level = Strip("", "#...");
  ExtrudeLevel(level, 3);
  // Three rings of four copies, and three rows of four side quads.
  ASSERT_EQ(level.NPoints(), 11 + 12);
  EXPECT_EQ(level.NFaces(), 4 + 12);
  std::vector<int32_t> w = Weights(level);
  // Ring r starts at point 11 + 4 * r. With 255 / 3 = 85 the weights are 85, 170 and 255, rising
  // from the old border to the cap.
  for (int32_t ring = 0; ring < 3; ++ring)
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(w[size_t(11 + 4 * ring + i)], 85 * (ring + 1)) << ring;
  EXPECT_EQ(Points(level, 0), (std::vector<int32_t>{19, 20, 21, 22})) << "the cap is on the newest copies";
}

TEST(Extrude, AnUnselectedFaceKeepsTheOldBorderPoint)
{
  ObjectData level = Strip("", "#...");
  ExtrudeLevel(level, 1);
  // Face 1 shares points 2 and 3 with the extruded quad. It has to stay on the originals, where
  // the new side face meets it.
  EXPECT_EQ(Points(level, 1), (std::vector<int32_t>{2, 4, 5, 3}));
}

TEST(Extrude, AStraySelectedPointIsNotCopiedAndEndsAtItsWeight)
{
  // The seventh character gives point 6 half weight; it is no corner of face 0.
  ObjectData level = Strip("......+", "#...");
  ExtrudeLevel(level, 4);
  EXPECT_EQ(level.NPoints(), 11 + 16);
  EXPECT_EQ(Weights(level)[6], 128);
  ObjectData once = Strip("......+", "#...");
  ExtrudeLevel(once, 1);
  // One segment must leave the same weight as four, so the grading may not lose anything to
  // rounding on the way.
  EXPECT_EQ(Weights(once)[6], 128);
}

TEST(Extrude, ZeroSegmentsChangeNothingButEmptyTheSelection)
{
  // Points and faces are both selected here, so the check on the empty selection covers both
  // kinds.
  ObjectData level = Strip("####", "##..");
  ExtrudeLevel(level, 0);
  EXPECT_EQ(level.NPoints(), 11);
  EXPECT_EQ(level.NFaces(), 4);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(Extrude, CopiesStandWhereTheirPointsStandInEveryPhase)
{
  ObjectData level = Strip("", "#...");
  AnimationPhase phase(&level);
  phase.Validate();
  // In this phase x is the point's own index, so a copy's x tells which point it was made from:
  // copy 11 has 0 and copy 12 has 2.
  for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = Vector3P(float(i), 7, 0);
  phase.SetTime(0.5f);
  ASSERT_TRUE(level.AddAnimation(phase));
  ExtrudeLevel(level, 1);
  const AnimationPhase &after = *level.GetAnimation(0);
  EXPECT_EQ(after[11], Vector3P(0, 7, 0));
  EXPECT_EQ(after[12], Vector3P(2, 7, 0));
}

TEST(Shape, TriangleBecomesAClosedPrism)
{
  ObjectData level = Strip("", "...#");
  level.AddUVSet(0);
  level.SetActiveUVSet(0);
  // Marks corner 0 of the triangle, so the mark can be found again on the reversed copy.
  level.GetActiveUVSet()->SetUV(0, 3, UVPair{0.25f, 0.5f});
  // Has to run before the extrusion. The copy stays on points 8, 9 and 10 as the base, while the
  // extrusion moves the original triangle onto new points.
  AddReversedCopies(level);
  ASSERT_EQ(level.NFaces(), 5);
  EXPECT_EQ(Points(level, 4), (std::vector<int32_t>{10, 9, 8}));
  // Reversing puts old corner 0 last, so its UV has to turn up at corner 2 of face 4.
  EXPECT_EQ(level.GetActiveUVSet()->GetUV(2, 4), (UVPair{0.25f, 0.5f}));
  // Were the copy selected, the extrusion would lift it together with the original and leave no
  // base behind.
  EXPECT_FALSE(level.GetSelection()->FaceSelected(4));
  ExtrudeLevel(level, 1);
  // The reversed triangle, 3 sides and the moved triangle close a prism: every edge of
  // those faces is used once in each direction.
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;
  // Faces 0 to 2 are the strip's quads and do not belong to the prism.
  for (int32_t f : {3, 4, 5, 6, 7})
  {
    std::vector<int32_t> p = Points(level, f);
    for (size_t c = 0; c < p.size(); ++c) ++directed[{p[c], p[(c + 1) % p.size()]}];
  }
  EXPECT_EQ(level.NFaces(), 8);
  // Two triangles with 3 edges each and three quads with 4 each make 6 + 12 = 18.
  EXPECT_EQ(directed.size(), 18u);
  for (const auto &[edge, count] : directed)
  {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
  }
}

TEST(Shape, ZeroSegmentsStillAddTheReversedCopies)
{
  ObjectData level = Strip("", "#..#");
  CIShape shape(0);
  LODObject model{0};
  model.LODObjectEmpty();
  model.InsertLevel(new ObjectData(level), 0);
  EXPECT_EQ(shape.Execute(&model), 0);
  // Four faces and a reversed copy for each of the two selected ones; no side faces, as there are
  // no segments.
  EXPECT_EQ(model.Active()->NFaces(), 6);
  EXPECT_TRUE(model.Active()->GetSelection()->IsEmpty());
}

class ExtrudeHistory : public ShapeHistory
{
protected:
  void SetUp() override
  {
    ShapeHistory::SetUp();
    // Two quads with a common edge and the separate triangle, so the recorded commands work on two
    // unconnected pieces.
    auto *level = new ObjectData(Strip("", "##.#"));
    UseLevel(level);
  }
};

TEST_F(ExtrudeHistory, BothRecordTheirSegmentsAndReplay)
{
  // Taken before the first command, since the replay has to begin from the same model.
  LODObject start(model);
  interp.SetRecordStream(std::make_unique<std::ostringstream>(std::ios::binary));
  ASSERT_EQ(Action("Extrude", {new CIExtrude(2)}), 0);
  ASSERT_EQ(Action("Shape", {new CIShape(3)}), 0);
  std::string result = ModelBytes(model);
  std::string bytes = static_cast<std::ostringstream &>(*interp.StopRecording()).str();
  // Two records, each a 32-bit type number and a 32-bit segment count, low byte first: 25 with 2,
  // then 26 with 3. The length 16 is given because the literal contains zero bytes.
  EXPECT_EQ(bytes, std::string("\x19\0\0\0\2\0\0\0\x1a\0\0\0\3\0\0\0", 16));
  ExpectReplay(start, bytes, result);
}

TEST_F(ExtrudeHistory, SegmentCountsOutsideTheRangeAreRefused)
{
  // Both ends of the accepted range, 0 and 1000, then the first count past it and the largest
  // 32-bit value.
  for (uint32_t segments : {0u, 1000u, 1001u, 0xffffffffu})
    for (int32_t id : {CIExtrude::TypeId, CIShape::TypeId})
    {
      std::ostringstream out(std::ios::binary);
      ModelIo::PutU32(out, uint32_t(id));
      ModelIo::PutU32(out, segments);
      std::istringstream in(out.str(), std::ios::binary);
      std::unique_ptr<CICommand> command;
      int32_t read;
      CommandRead how = ReadCommand(in, command, read);
      EXPECT_EQ(how, segments <= 1000 ? CommandRead::Command : CommandRead::Damaged) << segments;
      // A refused record may leave no command, so the type is checked only when there is one.
      if (command)
      {
        EXPECT_EQ(command->GetMacroTypeId(), id);
      }
    }
}

// What a command adds grows with its parameters: each of these is asked of the memory at
// hand before it allocates, through the check the primitives use. Past it the command is
// refused with the check's message, in the editor and in a replayed action file alike, and
// the model stays as it was; the same command with a small parameter still runs.
class GrowingCommands : public ShapeHistory
{
protected:
  void SetUp() override
  {
    ShapeHistory::SetUp();
    RegisterToolCommands();
    // A plane of 20 x 20 quads, all selected: 441 points, a border of 80 edges.
    auto *level = new ObjectData;
    PrimitiveParams plane;
    plane.kind = PrimitivePlane;
    plane.segmentsX = plane.segmentsY = 20;
    G3dMatrix identity;
    g3dMatrixIdentity(identity);
    EXPECT_TRUE(CreatePrimitive(*level, plane, identity));
    UseLevel(level);
  }
  // The ceiling outlasts a single test. Resetting it here also works when an assertion ends the
  // test early.
  void TearDown() override { Platform::SetAvailableMemoryCeiling(0); }
};

TEST_F(GrowingCommands, AResultTooLargeForTheMemoryAtHandIsRefusedWithNothingChanged)
{
  auto hole = [](int32_t points) {
    SplitHoleParams params;
    params.points = points;
    params.mode = SplitHoleMode::Hole;
    return new CISplitHole(params);
  };
  auto box = [](uint32_t segments) {
    PrimitiveParams params;
    params.kind = PrimitiveBox;
    params.segmentsX = params.segmentsY = params.segmentsZ = segments;
    G3dMatrix identity;
    g3dMatrixIdentity(identity);
    return new CICreatePrim(params, identity);
  };
  struct Case
  {
    const char *action;
    // Factories and not finished commands, because each attempt needs a new object: one for the
    // editor and another for the replay.
    std::function<CICommand *()> large, small;
    const char *told;
  };
  // The numbers follow from the plane's 441 points, 400 quads and 80 border edges. Extrude adds
  // 441 * 1000 points and 80 * 1000 faces, and Shape another 400 reversed faces. Holes add 400 *
  // 100 of each, and the box has 6 * 1000 * 1000 faces.
  const Case cases[] = {
      {"Extrude", [] { return new CIExtrude(1000); }, [] { return new CIExtrude(1); },
       "The extrusion's 441000 points and 80000 faces need about "},
      {"Shape", [] { return new CIShape(1000); }, [] { return new CIShape(1); },
       "The shape's 441000 points and 80400 faces need about "},
      {"Split / hole", [&] { return hole(100); }, [&] { return hole(3); },
       "The holes' 40000 points and 40000 faces need about "},
      {"Create Primitive", [&] { return box(1000); }, [&] { return box(2); }, " and 6000000 faces need about "},
  };
  // One megabyte: too little for the large cases, enough for the small ones.
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  for (const Case &c : cases)
  {
    messages.messages.clear();
    std::string before = ModelBytes(model);
    int32_t steps = interp.GetStepCount();
    EXPECT_NE(Action(c.action, {c.large()}), 0) << c.action;
    // The comparison sits inside EXPECT_TRUE, so a failure prints the short text and not two
    // binary models.
    EXPECT_TRUE(ModelBytes(model) == before) << c.action << ": the model is as it was";
    // A refused command must not leave a step in the history.
    EXPECT_EQ(interp.GetStepCount(), steps) << c.action;
    // ASSERT, because the next checks read the first message.
    ASSERT_EQ(messages.messages.size(), 1u) << c.action;
    EXPECT_NE(messages.messages[0].text.find(c.told), std::string::npos) << messages.messages[0].text;
    EXPECT_NE(messages.messages[0].text.find("only 1 MB of memory are free."), std::string::npos)
        << messages.messages[0].text;

    // Replayed from an action file, the same record ends with the same message.
    std::unique_ptr<CICommand> command(c.large());
    std::ostringstream record(std::ios::binary);
    // The type number comes first and the command's own data after it, the order in which a replay
    // reads them.
    ModelIo::PutU32(record, uint32_t(command->GetMacroTypeId()));
    command->Save(record);
    std::istringstream in(record.str(), std::ios::binary);
    messages.messages.clear();
    EXPECT_NE(interp.PlayActionStream(in), 0) << c.action;
    EXPECT_TRUE(ModelBytes(model) == before) << c.action << ": the replay leaves the model as it was";
    // Only the first message is compared; the replay may report more after it.
    ASSERT_FALSE(messages.messages.empty()) << c.action;
    EXPECT_NE(messages.messages[0].text.find(c.told), std::string::npos) << messages.messages[0].text;

    messages.messages.clear();
    EXPECT_EQ(Action(c.action, {c.small()}), 0) << c.action << ": a small result still fits";
    EXPECT_TRUE(ModelBytes(model) != before) << c.action << ": the small result is made";
    EXPECT_TRUE(messages.messages.empty()) << c.action;
    // Brings the plain plane back, on which the next case's numbers depend.
    EXPECT_EQ(interp.Undo(), 0) << c.action;
  }
}

// A step decides its size once, when the user makes it: made with memory to spare, it
// replays on undo and redo however little memory is free then, and the history stays.
TEST_F(GrowingCommands, AStepThatRanOnceReplaysWhateverMemoryIsFree)
{
  SplitHoleParams holes;
  holes.points = 100;
  holes.mode = SplitHoleMode::Hole;
  PrimitiveParams box;
  box.kind = PrimitiveBox;
  box.segmentsX = box.segmentsY = box.segmentsZ = 60;
  G3dMatrix identity;
  g3dMatrixIdentity(identity);
  struct Case
  {
    const char *action;
    std::function<CICommand *()> make;
  };
  const Case cases[] = {
      {"Extrude", [] { return new CIExtrude(100); }},
      {"Shape", [] { return new CIShape(100); }},
      {"Split / hole", [&] { return new CISplitHole(holes); }},
      {"Create Primitive", [&] { return new CICreatePrim(box, identity); }},
  };
  // Each case ends back on the plane.
  for (const Case &c : cases) ExpectStepReplaysWhateverMemoryIsFree(c.action, c.make);
}

// The check asks for what the extrusion adds, no more and no less.
TEST(Extrude, TheGrowthAskedForIsWhatTheExtrusionAdds)
{
  // The selections cover a single quad, a shared edge, two separate pieces, the whole strip and
  // nothing at all.
  for (const char *faces : {"#...", "##..", "##.#", "####", "...."})
    for (int32_t segments : {0, 1, 3})
      for (bool shape : {false, true})
      {
        // A new level each time, because the extrusion changes the one it works on.
        ObjectData level = Strip("", faces);
        int64_t points, added;
        // Asked before the reversed copies exist, since the shape flag already counts them. For
        // "#..." with 3 segments and shape this is 12 points and 12 + 1 faces; with 0 segments it
        // is no point and 1 face.
        ExtrudeGrowth(level, segments, shape, points, added);
        int32_t before = level.NPoints(), facesBefore = level.NFaces();
        if (shape) AddReversedCopies(level);
        ExtrudeLevel(level, segments);
        EXPECT_EQ(points, level.NPoints() - before) << faces << " " << segments << " " << shape;
        EXPECT_EQ(added, level.NFaces() - facesBefore) << faces << " " << segments << " " << shape;
      }
}
} // namespace
