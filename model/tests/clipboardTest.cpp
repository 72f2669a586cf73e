/*
 * Tests cropping a level to a selection, copying a level with or without its phases, the
 * platform's clipboard calls, and the transfer built on these. The transfer tests rest on the
 * earlier parts: a copied block is the file form of a copied and cropped level, so BlockOf can
 * produce the expected bytes without the clipboard. Blocks come back through TakeBlock, and levels
 * are compared as whole strings of bytes. The clipboard is state the tests share, so a transfer
 * test that pastes first puts its own block there, or one of another format.
 */
#include "clipboardSample.hpp"
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Returned as one vector, so a single comparison checks the count, the order and the values.
std::vector<Vector3P> Positions(const ObjectData &level)
{
  std::vector<Vector3P> positions;
  for (int i = 0; i < level.NPoints(); ++i) positions.push_back(level.Point(i).Position());
  return positions;
}

// The point indices in corner order, so a comparison notices a changed winding as well as a wrong
// point.
std::vector<int> FacePoints(const ObjectData &level, int f)
{
  std::vector<int> points;
  for (int k = 0; k < level.Face(f).n; ++k) points.push_back(level.Face(f).vs[k].point);
  return points;
}

// Three triangles in a strip over five points in the plane z = 0, facing +z.
void MakeStrip(ObjectData &level)
{
  // Neighbouring faces share an edge: points 1 and 2 belong to faces 0 and 1, points 2 and 3 to
  // faces 1 and 2. Point 0 is in face 0 alone and point 4 in face 2 alone, so dropping one end
  // face frees exactly one point.
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 0, 2, 0);
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 3, 2});
  AddFace(level, {2, 3, 4});
}

// Starts from the positions the level shows now, so the tests add their phases before they call
// UseAnimation; with a phase in use, its offset would be added in again. The callers pass i + 1 as
// dz, so phase 2 puts point 4 of the strip at (0, 2, 3).
AnimationPhase PhaseWithOffset(ObjectData &level, float time, float dz)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  phase.Validate();
  for (int i = 0; i < level.NPoints(); ++i) phase[i] = level.Point(i).Position() + Vector3P(0, 0, dz);
  return phase;
}
} // namespace

// The one point dropped is the last, so the others keep their indices and the kept faces list the
// same corners as before.
TEST(CropSelection, KeepsTheSelectedFacesWithAllTheirPoints)
{
  ObjectData level;
  MakeStrip(level);
  Selection *sel = level.GetSelection();
  sel->SetFaceFlag(0, 1);
  sel->SetFaceFlag(1, 1);
  sel->SetPointSelected(0, true);
  level.CropSelection();
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FacePoints(level, 1), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(Positions(level),
            (std::vector<Vector3P>{Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(1, 1, 0)}))
      << "points 1 to 3 are not selected but belong to kept faces; point 4 only to the dropped face";
}

// A point stays for either of two reasons: it is selected, or a kept face uses it. Point 3 has
// neither and goes, so point 4 moves down to index 3.
TEST(CropSelection, ASelectedPointOfNoSelectedFaceStaysALoosePoint)
{
  ObjectData level;
  MakeStrip(level);
  Selection *sel = level.GetSelection();
  sel->SetFaceFlag(0, 1);
  sel->SetPointSelected(4, true);
  level.CropSelection();
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(FacePoints(level, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Positions(level),
            (std::vector<Vector3P>{Vector3P(0, 0, 0), Vector3P(1, 0, 0), Vector3P(0, 1, 0), Vector3P(0, 2, 0)}));
}

// The named selection starts out holding the whole level, so it can become empty only by losing
// its points and faces to the crop. A property belongs to no point or face and stays.
TEST(CropSelection, WithNothingSelectedLeavesNoPointsOrFacesButTheProperties)
{
  ObjectData level;
  MakeStrip(level);
  level.SaveNamedSel("all", nullptr);
  level.GetNamedSelByName("all")->SelectAll();
  level.SetNamedProp("lodnoshadow", "1");
  level.CropSelection();
  EXPECT_EQ(level.NPoints(), 0);
  EXPECT_EQ(level.NFaces(), 0);
  EXPECT_EQ(level.FindNamedSel("all"), -1) << "a named selection left empty is deleted";
  EXPECT_STREQ(level.GetNamedProp("lodnoshadow"), "1");
}

// The crop keeps faces 0 and 1 with points 0 to 3, so face 2 and point 4 go. That is all "gone"
// held, while "part" still has face 1 and point 3, at their old indices because what went was
// last.
TEST(CropSelection, NamedSelectionsKeepTheirPartOrGoWhenNothingIsLeft)
{
  ObjectData level;
  MakeStrip(level);
  Selection gone(&level), part(&level);
  gone.SetFaceFlag(2, 1);
  gone.SetPointSelected(4, true);
  part.SetFaceFlag(1, 1);
  part.SetFaceFlag(2, 1);
  part.SetPointSelected(3, true);
  part.SetPointSelected(4, true);
  level.SaveNamedSel("gone", &gone);
  level.SaveNamedSel("part", &part);
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetFaceFlag(1, 1);
  level.CropSelection();
  EXPECT_EQ(level.FindNamedSel("gone"), -1);
  const NamedSelection *kept = level.GetNamedSelByName("part");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->NFaces(), 1);
  EXPECT_TRUE(kept->FaceSelected(1));
  EXPECT_EQ(kept->NPoints(), 1);
  EXPECT_TRUE(kept->PointSelected(3));
}

// A selection passed in takes the place of the current one: face 2 stays although face 0 is the
// one currently selected. The starting normals lie in the plane of the strip, with z = 0, so one
// that was carried over would fail the check of z.
TEST(CropSelection, TakesAGivenSelectionAndRecalculatesTheNormals)
{
  ObjectData level;
  MakeStrip(level);
  for (int k = 0; k < 3; ++k) level.AddNormal(Vector3P(1, 0, 0));
  for (int f = 0; f < level.NFaces(); ++f)
    for (int k = 0; k < 3; ++k) level.Face(f).vs[k].normal = k;
  Selection keep(&level);
  keep.SetFaceFlag(2, 1);
  level.GetSelection()->SetFaceFlag(0, 1);
  level.CropSelection(&keep);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(Positions(level), (std::vector<Vector3P>{Vector3P(0, 1, 0), Vector3P(1, 1, 0), Vector3P(0, 2, 0)}));
  ASSERT_GT(level.NNormals(), 0);
  for (int k = 0; k < 3; ++k)
  {
    int normal = level.Face(0).vs[k].normal;
    // Ends the test before an index past the end is used to read a normal.
    ASSERT_LT(normal, level.NNormals());
    EXPECT_FLOAT_EQ(std::abs(level.Normal(normal).z), 1.0f) << "normals of the flat strip are rebuilt";
  }
  EXPECT_TRUE(level.GetSelection()->IsEmpty()) << "the current selection marked only what was dropped";
}

// Phase 2 has the offset 3, and its positions become the copy's own points. The source goes on
// showing phase 0, with the offset 1.
TEST(CopyWithPhaseConstructor, AppliesThePhaseAndKeepsNoAnimation)
{
  ObjectData level;
  MakeStrip(level);
  for (int i = 0; i < 3; ++i) level.AddAnimation(PhaseWithOffset(level, float(i), float(i + 1)));
  level.UseAnimation(0);
  ObjectData copy(level, 2);
  EXPECT_EQ(copy.NAnimations(), 0);
  EXPECT_EQ(copy.CurrentAnimation(), -1);
  EXPECT_EQ(copy.Point(4).Position(), Vector3P(0, 2, 3));
  EXPECT_EQ(level.Point(4).Position(), Vector3P(0, 2, 1)) << "the source keeps its current phase";
}

// A phase refers to the level that owns it, so the copied phases have to name the copy; taken over
// unchanged they would still refer to the source.
TEST(CopyWithPhaseConstructor, MinusOneKeepsThePhasesAsTheyAre)
{
  ObjectData level;
  MakeStrip(level);
  for (int i = 0; i < 3; ++i) level.AddAnimation(PhaseWithOffset(level, float(i), float(i + 1)));
  level.UseAnimation(1);
  ObjectData copy(level, -1);
  ASSERT_EQ(copy.NAnimations(), 3);
  EXPECT_EQ(copy.CurrentAnimation(), 1);
  EXPECT_EQ(copy.GetAnimation(2)->GetOwner(), &copy);
  EXPECT_EQ(copy.Point(4).Position(), Vector3P(0, 2, 2));
}

namespace
{
// The callback that receives a block from ReadClipboardBlock. The caller's string arrives untyped
// through out, and the explicit size keeps zero bytes inside the block.
bool TakeBlock(const void *data, size_t size, void *out)
{
  static_cast<std::string *>(out)->assign(static_cast<const char *>(data), size);
  return true;
}
} // namespace

// Windows gives registered formats ids from 0xC000 up and ignores the case of their names, so the
// second call returns the first one's id.
TEST(ClipboardLayer, AFormatNameGivesOneIdWhateverItsCase)
{
  uint32_t id = Platform::RegisterClipboardFormatName("vx test format A");
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(Platform::RegisterClipboardFormatName("VX TEST FORMAT a"), id);
  uint32_t other = Platform::RegisterClipboardFormatName("vx test format B");
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(other, id);
}

TEST(ClipboardLayer, ABlockReadsBackUnderItsFormatOnly)
{
  uint32_t first = Platform::RegisterClipboardFormatName("vx test format A");
  uint32_t second = Platform::RegisterClipboardFormatName("vx test format B");
  // The length is given because the literal alone would end the string at its zero byte, after 5
  // of the 17 bytes.
  const std::string bytes("block\0with a zero", 17);
  ASSERT_TRUE(Platform::PutClipboardBlock(first, bytes.data(), bytes.size()));
  std::string read;
  ASSERT_TRUE(Platform::ReadClipboardBlock(first, TakeBlock, &read));
  ASSERT_GE(read.size(), bytes.size()) << "the system may report a larger block, never a smaller one";
  EXPECT_EQ(read.substr(0, bytes.size()), bytes);
  EXPECT_FALSE(Platform::ReadClipboardBlock(second, TakeBlock, &read));

  ASSERT_TRUE(Platform::PutClipboardBlock(second, "x", 1));
  // A read that finds no block must not run the callback, and this text shows whether it did.
  read = "untouched";
  EXPECT_FALSE(Platform::ReadClipboardBlock(first, TakeBlock, &read)) << "putting a block empties the clipboard";
  EXPECT_EQ(read, "untouched");
}

// The put fails for a size of 0, and a read afterwards must not report an empty block as found.
TEST(ClipboardLayer, AnEmptyBlockIsRefused)
{
  uint32_t format = Platform::RegisterClipboardFormatName("vx test format A");
  EXPECT_FALSE(Platform::PutClipboardBlock(format, "", 0));
  std::string read;
  EXPECT_FALSE(Platform::ReadClipboardBlock(format, TakeBlock, &read));
}

namespace
{
// What the clipboard holds for a level: its body and its tags as the file form writes
// them.
std::string BlockOf(ObjectData &level)
{
  std::ostringstream out(std::ios::out | std::ios::binary);
  // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
  // value. A failed save still fails the calling test.
  EXPECT_EQ(level.SaveBody(out, true), 0);
  EXPECT_EQ(level.SaveTags(out, false, true, false), 0);
  return out.str();
}

// A failed read gives a text of 6 bytes, which matches no real block and stops the test that asks
// for at least 28.
std::string ClipboardBytes(uint32_t format)
{
  std::string bytes;
  if (!Platform::ReadClipboardBlock(format, TakeBlock, &bytes)) return "(none)";
  return bytes;
}

// Registering a name again gives the same id, so the tests can call this at each use instead of
// keeping the id.
uint32_t PartsFormat() { return Platform::RegisterClipboardFormatName(ModelPartsFormatName); }

// Leaves the clipboard without a block of the model parts' format.
void PutOtherFormat() { ASSERT_TRUE(Platform::PutClipboardBlock(Platform::RegisterClipboardFormatName("vx other"), "x", 1)); }

// The whole content of a level in its file form, to compare levels.
std::string Image(ObjectData &level) { return BlockOf(level); }
} // namespace

// The expected block is made by hand: copy with -1, as no phase is current, then crop, then write.
// The two selected quads share an edge, so 4 + 4 - 2 = 6 of the 8 points remain.
TEST(ClipboardTransfer, TheBlockIsTheCroppedCopyInItsFileForm)
{
  ObjectData level;
  MakeClipboardSample(level);
  ASSERT_TRUE(level.CopySelectionToClipboard(PartsFormat()));
  ObjectData expected(level, -1);
  expected.CropSelection();
  EXPECT_EQ(expected.NPoints(), 6);
  std::string block = ClipboardBytes(PartsFormat());
  ASSERT_GE(block.size(), 28u);
  EXPECT_EQ(block.substr(0, 4), "P3DM");
  // The name has 11 characters and five zero bytes follow, 16 in all; the length is passed because
  // of the zeros.
  EXPECT_EQ(block.substr(block.size() - 16), std::string("#EndOfFile#\0\0\0\0\0", 16));
  EXPECT_EQ(block, BlockOf(expected));
  EXPECT_EQ(level.NPoints(), 8) << "copying leaves the level as it was";
  EXPECT_EQ(level.GetSelection()->NFaces(), 2);
}

// Pasted elements go after the target's own. The target has one point, so the copy's indices rise
// by 1, and its bottom quad 0, 2, 3, 1 reads 1, 3, 4, 2.
TEST(ClipboardTransfer, APastedPartIsMergedAndSelected)
{
  ObjectData level;
  MakeClipboardSample(level);
  ASSERT_TRUE(level.CopySelectionToClipboard(PartsFormat()));
  ObjectData target;
  AddPoint(target, 9, 9, 9);
  Selection side(&target);
  side.SetPointSelected(0, true);
  target.SaveNamedSel("side", &side);
  ASSERT_TRUE(target.PasteFromClipboard(PartsFormat()));
  EXPECT_EQ(target.NPoints(), 7);
  ASSERT_EQ(target.NFaces(), 2);
  EXPECT_EQ(FacePoints(target, 0), (std::vector<int>{1, 3, 4, 2})) << "the bottom quad, its points after the target's one";
  EXPECT_EQ(target.GetSelection()->NPoints(), 6);
  EXPECT_EQ(target.GetSelection()->NFaces(), 2);
  EXPECT_FALSE(target.GetSelection()->PointSelected(0));
  const NamedSelection *side2 = target.GetNamedSelByName("side");
  ASSERT_NE(side2, nullptr);
  EXPECT_TRUE(side2->PointSelected(0)) << "the named selection of the same name gains the pasted part";
  // The side was face 2 of the cube and became face 1 in the cropped copy; it is still 1 here
  // because the target had no faces.
  EXPECT_TRUE(side2->FaceSelected(1));
  EXPECT_FALSE(side2->FaceSelected(0));
  EXPECT_STREQ(target.GetNamedProp("class"), "vehicle");
  EXPECT_TRUE(target.IsDirty());
}

// An empty selection is not an error: the crop leaves no points, faces or named selections, and
// that level is placed. Pasting selects the pasted part, here nothing, so the target's selected
// point is let go.
TEST(ClipboardTransfer, CopyingNothingPlacesOnlyTheProperties)
{
  ObjectData level;
  MakeClipboardSample(level);
  level.ClearSelection();
  ASSERT_TRUE(level.CopySelectionToClipboard(PartsFormat()));
  ObjectData target;
  AddPoint(target, 9, 9, 9);
  target.GetSelection()->SetPointSelected(0, true);
  ASSERT_TRUE(target.PasteFromClipboard(PartsFormat()));
  EXPECT_EQ(target.NPoints(), 1);
  EXPECT_EQ(target.NFaces(), 0);
  EXPECT_EQ(target.FindNamedSel("side"), -1);
  EXPECT_STREQ(target.GetNamedProp("class"), "vehicle");
  EXPECT_TRUE(target.GetSelection()->IsEmpty());
}

// With phase 2 in use its offset of 3 goes into the points and no phase travels; with -1 all three
// phases do. Everything is selected so that the crop drops nothing and point 4 keeps its index.
TEST(ClipboardTransfer, TheCurrentPhaseTravelsAsPositionsAndNoPhaseAsAllPhases)
{
  ObjectData level;
  MakeStrip(level);
  for (int i = 0; i < 3; ++i) level.AddAnimation(PhaseWithOffset(level, float(i), float(i + 1)));
  level.GetSelection()->SelectAll();

  level.UseAnimation(2);
  ASSERT_TRUE(level.CopySelectionToClipboard(PartsFormat()));
  ObjectData loaded;
  ASSERT_TRUE(loaded.LoadFromClipboard(PartsFormat()));
  EXPECT_EQ(loaded.NAnimations(), 0);
  EXPECT_EQ(loaded.Point(4).Position(), Vector3P(0, 2, 3));

  level.UseAnimation(-1);
  ASSERT_TRUE(level.CopySelectionToClipboard(PartsFormat()));
  ASSERT_TRUE(loaded.LoadFromClipboard(PartsFormat()));
  ASSERT_EQ(loaded.NAnimations(), 3);
  EXPECT_EQ(loaded.GetAnimation(2)->Values()[4], Vector3P(0, 2, 3));
}

// Four of the six faces remain, and between them they use all 8 points. The paste shows that the
// block was made from the part before it was deleted.
TEST(ClipboardTransfer, ACutRemovesWhatTheClipboardNowHolds)
{
  ObjectData level;
  MakeClipboardSample(level);
  ASSERT_TRUE(level.CutSelectionToClipboard(PartsFormat()));
  EXPECT_EQ(level.NFaces(), 4);
  EXPECT_EQ(level.NPoints(), 8) << "the selection held faces only; their points stay with the other faces";
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
  ObjectData pasted;
  ASSERT_TRUE(pasted.PasteFromClipboard(PartsFormat()));
  EXPECT_EQ(pasted.NPoints(), 6);
  EXPECT_EQ(pasted.NFaces(), 2);
}

// The delete must wait for the copy to succeed; otherwise the part would be lost from the level
// without being on the clipboard.
TEST(ClipboardTransfer, ACutWhoseCopyFailsDeletesNothing)
{
  ObjectData level;
  MakeClipboardSample(level);
  std::string before = Image(level);
  EXPECT_FALSE(level.CutSelectionToClipboard(0)) << "no format of id 0 can be placed";
  EXPECT_EQ(Image(level), before);
}

TEST(ClipboardTransfer, PastingWithoutABlockOfTheFormatChangesNothing)
{
  // An earlier test may have left a block of the parts' format behind, and putting another format
  // removes it.
  PutOtherFormat();
  ObjectData target;
  MakeClipboardSample(target);
  std::string before = Image(target);
  EXPECT_FALSE(target.PasteFromClipboard(PartsFormat()));
  EXPECT_FALSE(target.LoadFromClipboard(PartsFormat()));
  EXPECT_EQ(Image(target), before);
}

// The block has to be read completely before the merge begins, or damage near its end would leave
// half a part in the target. It is built here without the clipboard so that it can be cut and
// altered.
TEST(ClipboardTransfer, ADamagedBlockIsRefusedAndLeavesTheLevelAsItWas)
{
  ObjectData source;
  MakeClipboardSample(source);
  ObjectData copy(source, -1);
  copy.CropSelection();
  std::string block = BlockOf(copy);
  size_t tags = block.find("TAGG");
  ASSERT_NE(tags, std::string::npos);
  size_t endTag = block.find("#EndOfFile#");
  // Cut in the body, in the tag list, and just before the end tag; a face naming a point
  // the body does not hold.
  std::string badIndex = block;
  // The faces follow 28 bytes, 16 for each point and 12 for each normal; with 6 points the normals
  // start at 28 + 96 = 124. The byte changed, 4 into the first face, belongs to a point index, and
  // 100 is past the 6 points.
  size_t firstFace = 28 + size_t(copy.NPoints()) * 16 + size_t(copy.NNormals()) * 12;
  badIndex[firstFace + 4] = 100;
  const std::string damaged[] = {block.substr(0, 20), block.substr(0, tags - 3), block.substr(0, tags + 10),
                                 block.substr(0, endTag - 1), badIndex};
  for (const std::string &bytes : damaged)
  {
    ASSERT_TRUE(Platform::PutClipboardBlock(PartsFormat(), bytes.data(), bytes.size()));
    // A new target for each block, so that the effects of one block cannot reach the check of the
    // next.
    ObjectData target;
    MakeStrip(target);
    target.GetSelection()->SetPointSelected(1, true);
    std::string before = Image(target);
    EXPECT_FALSE(target.PasteFromClipboard(PartsFormat())) << bytes.size() << " bytes";
    EXPECT_EQ(Image(target), before) << "nothing is merged";
    EXPECT_FALSE(target.LoadFromClipboard(PartsFormat()));
    EXPECT_EQ(Image(target), before) << "a failed load leaves the level as it was";
  }
}

// Saving the loaded level gives the block without the 13 added bytes, so they were not taken for
// content. Named selections are stored in the tags, so the body alone brings its two faces but no
// "side".
TEST(ClipboardTransfer, BytesAfterTheEndTagAndABlockWithoutTagsAreRead)
{
  ObjectData source;
  MakeClipboardSample(source);
  ObjectData copy(source, -1);
  copy.CropSelection();
  std::string block = BlockOf(copy);
  std::string padded = block + std::string(13, '\xCD');
  ASSERT_TRUE(Platform::PutClipboardBlock(PartsFormat(), padded.data(), padded.size()));
  ObjectData loaded;
  ASSERT_TRUE(loaded.LoadFromClipboard(PartsFormat())) << "the system may report a block larger than its data";
  EXPECT_EQ(BlockOf(loaded), block);

  std::string body = block.substr(0, block.find("TAGG"));
  ASSERT_TRUE(Platform::PutClipboardBlock(PartsFormat(), body.data(), body.size()));
  ObjectData bare;
  ASSERT_TRUE(bare.LoadFromClipboard(PartsFormat())) << "a body alone is a level without tags";
  EXPECT_EQ(bare.NFaces(), 2);
  EXPECT_EQ(bare.FindNamedSel("side"), -1);
}
