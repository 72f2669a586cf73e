// Texture sets: face matching, change collection, application, comparison and reading
// from an instance class.
#include "base/QStream/qStream.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "script/ObjectTools/textureSet.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

using Kind = RecordingAppFrame::Kind;

namespace
{
TexturePair Pair(const char *texture, const char *material) { return {RString(texture), RString(material)}; }

// Each change takes one entry in from and to but two in shifts, here both with the same value.
TextureSet Set(std::initializer_list<std::pair<TexturePair, TexturePair>> changes, float shift = 0)
{
  TextureSet set;
  for (const auto &[from, to] : changes)
  {
    set.from.Add(from);
    set.to.Add(to);
    set.shifts.Add(shift);
    set.shifts.Add(shift);
  }
  return set;
}

// A unit square at height 0, listed in order around its edge.
const Vector3P Corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};

// The starting corner is free, but the direction around the face is not: 2, 3, 0, 1 is the same
// cycle as 0, 1, 2, 3, while 3, 2, 1, 0 runs the other way.
TEST(FindMatchingFace, MatchesTheSameCornersFromAnyStartButNotReversed)
{
  struct Case
  {
    const char *name;
    int32_t order[4];
    int32_t expected;
  } cases[] = {
      {"same start", {0, 1, 2, 3}, 1},
      {"another corner", {2, 3, 0, 1}, 1},
      {"last corner", {3, 0, 1, 2}, 1},
      {"reversed", {3, 2, 1, 0}, -1},
      {"reversed from another corner", {1, 0, 3, 2}, -1},
  };
  // The triangle takes index 0, so a match must return 1, and a search that ignored the number of
  // corners would show.
  ObjectData reference;
  AddFace(reference, {Corners[0], Corners[1], Corners[2]}); // a triangle: wrong count
  AddFace(reference, {Corners[0], Corners[1], Corners[2], Corners[3]});
  for (const Case &c : cases)
  {
    Vector3P given[4];
    for (int32_t k = 0; k < 4; ++k) given[k] = Corners[c.order[k]];
    EXPECT_EQ(FindMatchingFace(reference, given, 4), c.expected) << c.name;
  }
}

TEST(FindMatchingFace, CornersWithinTheToleranceMatchAndFartherOnesDoNot)
{
  ObjectData reference;
  AddFace(reference, {Corners[0], Corners[1], Corners[2], Corners[3]});
  // Starts at the second corner, so the tolerance is tested together with a shifted start.
  Vector3P near[4] = {Corners[1], Corners[2], Corners[3], Corners[0]};
  near[1].x += 0.001f;
  near[3].x -= 0.001f; // the sums stay equal
  EXPECT_EQ(FindMatchingFace(reference, near, 4), 0);
  Vector3P moved[4] = {Corners[0], Corners[1], Corners[2], Corners[3]};
  moved[2].y += 0.02f;
  // A shift of 0.001 is accepted above and 0.02 refused here; the test fixes the tolerance no
  // closer than that.
  EXPECT_EQ(FindMatchingFace(reference, moved, 4), -1);
  // No corners at all is no match, not a match with any face.
  EXPECT_EQ(FindMatchingFace(reference, moved, 0), -1);
}

// Only the first face has no counterpart in the reference. It shares its names with the second, so
// a failed match must not mark the pair as recorded, or the change to "new.paa" would be lost.
TEST(CollectMaterialChanges, RecordsEachPairOnceFromItsFirstMatchingFace)
{
  ObjectData level, reference;
  AddQuad(level, 5, 5, 1, 0, "a.paa", "a.rvmat");  // no match in the reference
  AddQuad(level, 0, 0, 1, 0, "a.paa", "a.rvmat");  // matches: the change comes from here
  AddQuad(level, 2, 0, 1, 0, "b.paa", "b.rvmat");  // matches a face with the same names
  AddQuad(level, 0, 0, 1, 0, "a.paa", "a.rvmat");  // already recorded
  AddQuad(reference, 2, 0, 1, 0, "b.paa", "b.rvmat");
  AddQuad(reference, 0, 0, 1, 0, "new.paa", "new.rvmat");
  TexturePairs from, to;
  CollectMaterialChanges(level, from, to, reference);
  // from and to run in parallel: the entry at one index of to replaces the entry at the same index
  // of from.
  ASSERT_EQ(from.Size(), 2);
  ASSERT_EQ(to.Size(), 2);
  EXPECT_TRUE(from[0] == Pair("a.paa", "a.rvmat"));
  EXPECT_TRUE(to[0] == Pair("new.paa", "new.rvmat"));
  EXPECT_TRUE(from[1] == Pair("b.paa", "b.rvmat"));
  EXPECT_TRUE(to[1] == Pair("b.paa", "b.rvmat")) << "a pair is recorded even when nothing changes";
}

TEST(CollectMaterialChanges, LevelsWithNothingInCommonGiveNoChanges)
{
  ObjectData level, reference;
  AddQuad(level, 0, 0, 1, 0, "a.paa", "a.rvmat");
  AddQuad(reference, 0, 3, 1, 0, "b.paa", "b.rvmat");
  TexturePairs from, to;
  CollectMaterialChanges(level, from, to, reference);
  EXPECT_EQ(from.Size(), 0);
  EXPECT_EQ(to.Size(), 0);
}

// A face changes only when texture and material both equal an entry of from, and then both are
// replaced.
TEST(ApplyTextureSet, ReplacesOnlyWholePairsAndOnlySelectedFaces)
{
  ObjectData level;
  AddQuad(level, 0, 0, 1, 0, "a.paa", "a.rvmat");
  AddQuad(level, 1, 0, 1, 0, "a.paa", "other.rvmat"); // texture matches, material differs
  AddQuad(level, 2, 0, 1, 0, "a.paa", "a.rvmat");
  TexturePairs from, to;
  from.Add(Pair("a.paa", "a.rvmat"));
  to.Add(Pair("z.paa", "z.rvmat"));
  Selection first(&level);
  // Faces 0 and 1 are selected. Face 1 shows that selection alone is not enough, and face 2 that
  // matching names are not enough.
  first.SetFaceFlag(0, 1);
  first.SetFaceFlag(1, 1);
  ApplyTextureSet(level, from, to, &first);
  EXPECT_STREQ(level.Face(0).texture.Data(), "z.paa");
  EXPECT_STREQ(level.Face(0).material.Data(), "z.rvmat");
  EXPECT_STREQ(level.Face(1).texture.Data(), "a.paa");
  EXPECT_STREQ(level.Face(1).material.Data(), "other.rvmat");
  EXPECT_STREQ(level.Face(2).texture.Data(), "a.paa") << "not selected";
  // Without a selection the whole level is treated, so face 2 now changes too.
  ApplyTextureSet(level, from, to, nullptr);
  EXPECT_STREQ(level.Face(2).texture.Data(), "z.paa");
}

// Sets are equal when they map the same sources to the same targets. The cases differ from the
// first set in one respect at a time.
TEST(TextureSetIsEqual, OrderAndShiftsDoNotMatterButChangesDo)
{
  auto a = Pair("a", "ma"), b = Pair("b", "mb"), x = Pair("x", "mx"), y = Pair("y", "my");
  TextureSet one = Set({{a, x}, {b, y}});
  EXPECT_TRUE(one.IsEqual(Set({{b, y}, {a, x}}))) << "another order";
  EXPECT_TRUE(one.IsEqual(Set({{a, x}, {b, y}}, 3))) << "other shifts";
  EXPECT_FALSE(one.IsEqual(Set({{a, x}, {b, x}}))) << "another target";
  EXPECT_FALSE(one.IsEqual(Set({{a, x}, {b, Pair("y", "other")}}))) << "another target material";
  EXPECT_FALSE(one.IsEqual(Set({{a, x}}))) << "fewer changes";
  EXPECT_FALSE(one.IsEqual(Set({{a, x}, {Pair("c", "mc"), y}}))) << "another source";
  EXPECT_TRUE(TextureSet().IsEqual(TextureSet()));
}

// Holds the parsed file for the whole test, since the entry that Parse returns is used after it,
// and records the reports made while loading.
class TextureSetLoad : public ::testing::Test
{
protected:
  ParamFile file;
  RecordingAppFrame reports;

  const ParamEntry &Parse(const std::string &text, const char *instance)
  {
    QIStrStream in(text.data(), QFileSize(text.size()));
    // Zero means the text was parsed without an error.
    EXPECT_EQ(file.ParseStream(in), 0);
    ParamEntryPtr entry = file.FindEntry(instance);
    EXPECT_TRUE(entry && entry->IsClass());
    return *entry;
  }
};

TEST_F(TextureSetLoad, ReadsTheListedChangeClassesInListOrder)
{
  // The list decides the order, not the classes: "VuzLongerThanNine" is listed first but defined
  // second. "Missing" names no class.
  const ParamEntry &instance = Parse(R"(class Inst0 {
  materialChange[] = {"VuzLongerThanNine", "Missing", "Vuz0"};
  class Vuz0 { from_texture = "a.paa"; from_qvmat = "a.rvmat"; to_texture = "b.paa"; to_qvmat = "b.rvmat"; u_shift = 1; v_shift = 2; };
  class VuzLongerThanNine { from_texture = "c.paa"; from_qvmat = "c.rvmat"; to_texture = "d.paa"; to_qvmat = "d.rvmat"; u_shift = 0; v_shift = 0.5; };
};
)",
                                     "Inst0");
  TextureSetLoadable set;
  // An old entry, to show that loading replaces the contents instead of adding to them.
  set.from.Add(Pair("old", "old"));
  set.Load(instance);
  // Three names are listed, but the one without a class is skipped.
  ASSERT_EQ(set.NChanges(), 2);
  EXPECT_TRUE(set.from[0] == Pair("c.paa", "c.rvmat"));
  EXPECT_TRUE(set.to[0] == Pair("d.paa", "d.rvmat"));
  EXPECT_TRUE(set.from[1] == Pair("a.paa", "a.rvmat"));
  EXPECT_TRUE(set.to[1] == Pair("b.paa", "b.rvmat"));
  ASSERT_EQ(set.shifts.Size(), 4);
  // Change i has its u shift at 2 * i and its v shift at 2 * i + 1: index 1 is the v of the first
  // change, 2 and 3 the pair of the second.
  EXPECT_EQ(set.shifts[1], 0.5f);
  EXPECT_EQ(set.shifts[2], 1.0f);
  EXPECT_EQ(set.shifts[3], 2.0f);
  // A listed name without a class is passed over without a report.
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(TextureSetLoad, MissingMembersAreReportedOnceEachAndReadEmpty)
{
  const ParamEntry &instance = Parse(R"(class Inst0 {
  materialChange[] = {"Vuz0"};
  class Vuz0 { from_texture = "a.paa"; to_qvmat = "b.rvmat"; };
};
class Inst1 { model = "x.p3d"; };
)",
                                     "Inst0");
  TextureSetLoadable set;
  set.Load(instance);
  ASSERT_EQ(set.NChanges(), 1);
  EXPECT_TRUE(set.from[0] == Pair("a.paa", ""));
  EXPECT_TRUE(set.to[0] == Pair("", "b.rvmat"));
  EXPECT_EQ(set.shifts[0], 0.0f);
  auto texts = reports.Texts(Kind::ErrorLevel);
  // The class gives two of its six members; the other four, from_qvmat, to_texture, u_shift and
  // v_shift, make one report each.
  ASSERT_EQ(texts.size(), 4u);
  for (const std::string &text : texts) EXPECT_THAT(text, testing::StartsWith("No entry '")) << text;

  // Cleared so that the count below covers only the second load.
  reports.Clear();
  // The same set is loaded again from a class without the list: the change from the first load
  // must go, with its shifts, and only the list itself is reported.
  set.Load(*file.FindEntry("Inst1"));
  EXPECT_EQ(set.NChanges(), 0);
  EXPECT_EQ(set.shifts.Size(), 0);
  ASSERT_EQ(reports.Texts(Kind::ErrorLevel).size(), 1u);
  EXPECT_THAT(reports.Texts(Kind::ErrorLevel)[0], testing::HasSubstr("materialChange"));
}
} // namespace
