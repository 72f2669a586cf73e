#include "levelBuilder.hpp"
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<Vector3P> Positions(const ObjectData &level)
{
  std::vector<Vector3P> positions;
  for (int i = 0; i < level.NPoints(); ++i) positions.push_back(level.Point(i).Position());
  return positions;
}

std::vector<int> FacePoints(const ObjectData &level, int f)
{
  std::vector<int> points;
  for (int k = 0; k < level.Face(f).n; ++k) points.push_back(level.Face(f).vs[k].point);
  return points;
}

// Three triangles in a strip over five points in the plane z = 0, facing +z.
void MakeStrip(ObjectData &level)
{
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 0, 1, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 0, 2, 0);
  AddFace(level, {0, 1, 2});
  AddFace(level, {1, 3, 2});
  AddFace(level, {2, 3, 4});
}

AnimationPhase PhaseWithOffset(ObjectData &level, float time, float dz)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  phase.Validate();
  for (int i = 0; i < level.NPoints(); ++i) phase[i] = level.Point(i).Position() + Vector3P(0, 0, dz);
  return phase;
}
} // namespace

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
    ASSERT_LT(normal, level.NNormals());
    EXPECT_FLOAT_EQ(std::abs(level.Normal(normal).z), 1.0f) << "normals of the flat strip are rebuilt";
  }
  EXPECT_TRUE(level.GetSelection()->IsEmpty()) << "the current selection marked only what was dropped";
}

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
bool TakeBlock(const void *data, size_t size, void *out)
{
  static_cast<std::string *>(out)->assign(static_cast<const char *>(data), size);
  return true;
}
} // namespace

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
  const std::string bytes("block\0with a zero", 17);
  ASSERT_TRUE(Platform::PutClipboardBlock(first, bytes.data(), bytes.size()));
  std::string read;
  ASSERT_TRUE(Platform::ReadClipboardBlock(first, TakeBlock, &read));
  ASSERT_GE(read.size(), bytes.size()) << "the system may report a larger block, never a smaller one";
  EXPECT_EQ(read.substr(0, bytes.size()), bytes);
  EXPECT_FALSE(Platform::ReadClipboardBlock(second, TakeBlock, &read));

  ASSERT_TRUE(Platform::PutClipboardBlock(second, "x", 1));
  read = "untouched";
  EXPECT_FALSE(Platform::ReadClipboardBlock(first, TakeBlock, &read)) << "putting a block empties the clipboard";
  EXPECT_EQ(read, "untouched");
}

TEST(ClipboardLayer, AnEmptyBlockIsRefused)
{
  uint32_t format = Platform::RegisterClipboardFormatName("vx test format A");
  EXPECT_FALSE(Platform::PutClipboardBlock(format, "", 0));
  std::string read;
  EXPECT_FALSE(Platform::ReadClipboardBlock(format, TakeBlock, &read));
}
