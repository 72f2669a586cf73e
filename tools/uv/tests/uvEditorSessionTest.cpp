// The UV editor's commands through the interpreter: each change one "Edit UVMap" step that
// undo reverts, Copy on one level and Paste on another, Unwrap after Delete, the selection
// sent to the level.
#include "tools/uv/uvEditorSession.hpp"
#include "tools/uv/tests/uvFixtures.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"
#include "model/selection.hpp"
#include "platform/pages.hpp"

#include <gtest/gtest.h>

namespace
{
class UVEditorSessionTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    ObjectData &level = *model.Active();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    // A row of four quads along x: face i over x = i..i+1, UVs (i, 0)..(i + 1, 1) / 4.
    int32_t p = level.ReservePoints(10);
    for (int32_t i = 0; i <= 4; ++i)
    {
      // Point 2i is the lower and 2i + 1 the upper end of the edge at x = i.
      level.Point(p + 2 * i).SetPosition(Vector3P(float(i), 0, 0));
      level.Point(p + 2 * i + 1).SetPosition(Vector3P(float(i), 1, 0));
    }
    for (int32_t i = 0; i < 4; ++i)
    {
      int32_t f = level.NewFace();
      FaceRecord &rec = level.Face(f);
      rec.n = 4;
      // The corners run lower left, upper left, upper right, lower right, and the UVs below follow
      // the same order. Neighbours share two points: face 0 ends on points 3 and 2, where face 1
      // begins.
      int32_t pts[4] = {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2};
      for (int32_t k = 0; k < 4; ++k) rec.vs[k].point = pts[k];
      FaceT face(&level, f);
      float u = 0.25f * float(i);
      face.SetUV(0, u, 0);
      face.SetUV(1, u, 1);
      face.SetUV(2, u + 0.25f, 1);
      face.SetUV(3, u + 0.25f, 0);
    }
    level.GetSelection()->Validate();
    interp.Reset(&model);
    start = ModelBytes(model);
    // Comes after the UVs are set, because faces with all-zero UVs are left out of the records.
    // Face 0 has some corners at zero but not all, so four records load.
    session.LoadRecords();
  }
  UVPair UV(int32_t face, int32_t k) { return FaceT(model.Active(), face).GetUV(k); }

  UVViewState view;
  // Members are built in the order of declaration, so the view exists before the session that
  // works on it.
  UVEditorSession session{view, interp};
  std::string start;
};
} // namespace

TEST_F(UVEditorSessionTest, AnEditIsOneStepThatUndoReverts)
{
  ASSERT_EQ(view.records.size(), 4u);
  // Bit k of the mask stands for corner k, so 15 selects the whole quad.
  view.records[1].selMask = 15;
  view.UpdateSelBox();
  view.TransformSelected(UVAffine::Translate(0.5f, 0));
  session.OnRecordsEdited(view.records);
  EXPECT_EQ(interp.GetStepCount(), 1);
  // Face 1 started at u = 0.25, and the move adds 0.5.
  EXPECT_EQ(UV(1, 0).u, 0.75f);
  EXPECT_EQ(UV(0, 0).u, 0.0f) << "only the selected record is stored";
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
}

TEST_F(UVEditorSessionTest, VertexEditsStoreEachTouchedRecordOnce)
{
  // The dragged vertices are selected ones: PickVertexGroup takes nothing else.
  view.records[0].selMask = 12;
  view.records[1].selMask = 2;
  view.records[0].uv[2][0] = 0.3f;
  view.records[1].uv[1][0] = 0.3f;
  // A reference is 4 x record + corner: 2 and 3 are corners of record 0, and 5 is corner 1 of
  // record 1. Two references thus share a record, and all three go into one step.
  int32_t refs[] = {2, 3, 5};
  session.OnVerticesEdited(view.records, refs, 3);
  EXPECT_EQ(UV(0, 2).u, 0.3f);
  EXPECT_EQ(UV(1, 1).u, 0.3f);
  EXPECT_EQ(interp.GetStepCount(), 1);
}

// A clipboard that cannot be opened, emptied or written: Copy says which step failed and
// Cut deletes nothing.
TEST_F(UVEditorSessionTest, ClipboardFailuresNameTheirStepAndCutKeepsTheFaces)
{
  const std::pair<Platform::ClipboardPut, const char *> cases[] = {
    {Platform::ClipboardPut::OpenFailed, "OpenClipboard failed"},
    {Platform::ClipboardPut::EmptyFailed, "EmptyClipboard failed"},
    {Platform::ClipboardPut::SetFailed, "SetClipboardData failed"},
  };
  view.records[2].selMask = 15;
  size_t loaded = view.records.size();
  for (const auto &[step, text] : cases)
  {
    const char *failure = nullptr;
    Platform::FailNextClipboardPut(step);
    EXPECT_FALSE(session.Copy(&failure)) << text;
    ASSERT_NE(failure, nullptr) << text;
    EXPECT_STREQ(failure, text);
    // The forced failure holds for one put only and Copy has used it up, so it is set again for
    // Cut.
    Platform::FailNextClipboardPut(step);
    session.Cut(&failure);
    EXPECT_STREQ(failure, text);
    EXPECT_EQ(view.records.size(), loaded) << "a failed Cut deletes nothing: " << text;
    EXPECT_EQ(interp.GetStepCount(), 0) << text;
  }
  // Starts as a non-null text to show that a successful Copy resets the pointer.
  const char *failure = "untouched";
  EXPECT_TRUE(session.Copy(&failure));
  EXPECT_EQ(failure, nullptr);
}

TEST_F(UVEditorSessionTest, CopyOnOneLevelPasteOnAnother)
{
  // Face 2 is copied whole and face 3 with corners 0 and 1 only; the masks have to survive the
  // trip through the clipboard.
  view.records[2].selMask = 15;
  view.records[3].selMask = 3;
  ASSERT_TRUE(session.Copy());
  // A second level with the same faces, all unmapped.
  auto *other = new ObjectData(*model.Active());
  for (int32_t f = 0; f < other->NFaces(); ++f)
  {
    FaceT face(other, f);
    for (int32_t k = 0; k < 4; ++k) face.SetUV(k, 0, 0);
  }
  // The model hands back the level's index, or a negative number when it could not insert it.
  int32_t index = model.InsertLevel(other, 2.0f);
  ASSERT_GE(index, 0);
  model.SetActive(index);
  // The history starts afresh for the second level, so the paste below is counted as step 1.
  interp.Reset(&model);
  session.filter = {RString("data\\new.paa")};
  session.LoadRecords();
  EXPECT_TRUE(view.records.empty()) << "nothing mapped and nothing with that texture";
  session.Paste();
  EXPECT_EQ(interp.GetStepCount(), 1);
  // Corner 2 of face 2 had u = 2 x 0.25 + 0.25 = 0.75 on the first level.
  EXPECT_EQ(UV(2, 2).u, 0.75f);
  EXPECT_STREQ(FaceT(model.Active(), 2).GetTexture().Data(), "data\\new.paa") << "the filter's texture goes with the paste";
  ASSERT_EQ(view.records.size(), 2u);
  EXPECT_EQ(view.records[0].selMask, 15u);
  EXPECT_EQ(view.records[1].selMask, 3u) << "pasted faces come out selected as they were copied";
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(UV(2, 2).u, 0.0f) << "undo restores the level (a copy: pointers into the old one are gone)";
}

TEST_F(UVEditorSessionTest, UnwrapAfterDeleteMapsTheFaceAgain)
{
  view.records[1].selMask = 15;
  // Delete sets the face's UVs to zero, which makes it unmapped: it drops out of the records but
  // stays in the level.
  session.Delete();
  EXPECT_EQ(interp.GetStepCount(), 1);
  ASSERT_EQ(view.records.size(), 3u) << "the deleted face leaves the editor";
  EXPECT_EQ(UV(1, 2).u, 0.0f);
  // Face 0 is still mapped and shares an edge with face 1, so it gives Unwrap the place and scale
  // to unfold from.
  view.records[0].selMask = 15;
  session.Unwrap();
  EXPECT_EQ(interp.GetStepCount(), 2);
  ASSERT_EQ(view.records.size(), 4u) << "the unwrapped face is shown again";
  // Face 1 unfolds from face 0 across their shared edge (u = 0.25, v 0..1), similar to its
  // 3D unit square: u 0.25..1.25.
  EXPECT_NEAR(UV(1, 2).u, 1.25f, 1e-5);
  EXPECT_NEAR(UV(1, 2).v, 1.0f, 1e-5);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(UV(1, 2).u, 0.0f);
}

// Hundreds of quads stacked on the first quad's edges, half turned over: their face graph
// does not fit into the memory at hand. Unwrap says so, records no step and leaves the
// view's partial selections as they were.
TEST_F(UVEditorSessionTest, UnwrapWithoutItsFaceGraphTellsAndChangesNothing)
{
  ObjectData &level = *model.Active();
  // All 600 faces use the same four points, so every edge is shared by hundreds of faces and the
  // number of neighbour pairs grows with the square of their count.
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &rec = level.Face(level.NewFace());
    rec.n = 4;
    const int32_t pts[2][4] = {{0, 1, 3, 2}, {2, 3, 1, 0}};
    for (int32_t k = 0; k < 4; ++k) rec.vs[k].point = pts[f % 2][k];
  }
  level.GetSelection()->Validate();
  interp.Reset(&model);
  session.LoadRecords();
  std::string before = ModelBytes(model);
  view.records[0].selMask = 15;
  view.records[1].selMask = 1;
  // The ceiling is 1 MiB, which makes the refusal independent of the memory of the machine running
  // the test.
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  session.Unwrap();
  // Put back before the checks, since a failing ASSERT leaves the test at once and the low ceiling
  // would carry over to later tests.
  Platform::SetAvailableMemoryCeiling(0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, ObjectData::FaceGraphRefused);
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), before);
  EXPECT_EQ(view.records[1].selMask, 1u) << "the view's partial selection is not broken";
}

TEST_F(UVEditorSessionTest, SelectionGoesToTheLevelAndComesBack)
{
  view.records[3].selMask = 15;
  view.records[0].selMask = 1;
  // A full mask selects face 3 itself. The single corner of face 0 selects just its point 0, so
  // that face stays unselected.
  session.SetAutoSelect(true);
  EXPECT_EQ(interp.GetStepCount(), 1) << "switching AutoSelect on selects at once";
  const Selection &sel = *model.Active()->GetSelection();
  EXPECT_TRUE(sel.FaceSelected(3));
  EXPECT_FALSE(sel.FaceSelected(0));
  EXPECT_TRUE(sel.PointSelected(0));
  EXPECT_FALSE(session.LevelSelectionEmpty());
  // The masks are cleared first, so what is read back below can only have come from the level.
  for (UVFaceRecord &r : view.records) r.selMask = 0;
  session.GetSelectionFromObject();
  EXPECT_EQ(view.records[3].selMask, 15u);
  EXPECT_EQ(view.records[0].selMask, 1u);
  EXPECT_EQ(interp.GetStepCount(), 1) << "taking the selection records nothing";
}

TEST_F(UVEditorSessionTest, MergeAndAlignAreStepsAndNothingToDoRecordsNothing)
{
  // With nothing selected neither command has work to do, and the history stays empty.
  session.Merge();
  session.Align(0);
  EXPECT_EQ(interp.GetStepCount(), 0);
  // Mask 8 is corner 3 of face 0 and mask 1 is corner 0 of face 1, both at (0.25, 0). Merging them
  // moves neither, yet it counts as a step.
  view.records[0].selMask = 8;
  view.records[1].selMask = 1;
  view.UpdateSelBox();
  session.Merge();
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(UV(0, 3).u, 0.25f);
  EXPECT_EQ(UV(1, 0).u, 0.25f);
}
