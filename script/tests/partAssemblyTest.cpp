// Level stacks assembled from part files: placements from proxies, the choice of source
// level per target resolution, keep selections, texture sets and missing files.
#include "base/tests/support/recordingAppFrame.hpp"
#include "model/faceT.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/tests/objectToolsTestSupport.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

using Kind = RecordingAppFrame::Kind;

namespace
{
// A part of one quad per level, each quad textured with its level's resolution, so a
// merged face tells which part level it came from.
LODObject PartWithLevels(std::initializer_list<float> resolutions)
{
  // The stack is emptied before the levels go in, so that it holds the listed resolutions and no
  // starting level besides them; the resolution lists the tests expect rely on that.
  LODObject part;
  part.LODObjectEmpty();
  for (float r : resolutions)
  {
    ObjectData level;
    char name[32];
    // With %g, 1 gives "from 1" and 1e13f gives "from 1e+13", the spellings the expectations use.
    std::snprintf(name, sizeof name, "from %g", double(r));
    AddQuad(level, 0, 0, 1, 0, name);
    part.AddLevel(level, r);
  }
  return part;
}

std::vector<std::string> TexturesOf(const ObjectData &level)
{
  // Textures are listed in face order, so a comparison also checks the order in which the
  // placements were merged.
  std::vector<std::string> out;
  for (int32_t f = 0; f < level.NFaces(); ++f) out.push_back(level.Face(f).texture.Data());
  return out;
}

std::vector<float> ResolutionsOf(const LODObject &stack)
{
  // Resolutions come in stack order, so comparing the whole list checks that the levels are sorted
  // and that there are no extra ones.
  std::vector<float> out;
  for (int32_t i = 0; i < stack.NLevels(); ++i) out.push_back(stack.Resolution(i));
  return out;
}

Matrix4P ProxyMatrix(const ObjectData &level, int32_t face)
{
  // FaceT takes a mutable level, hence the cast; it is used here only to read the transform of a
  // proxy face.
  Matrix4P m;
  FaceT(const_cast<ObjectData *>(&level), face).GetProxyTransform(m, false);
  return m;
}

// Each test writes its part files under root and merges them from there. GoogleTest builds a new
// fixture object for every test, so the folder and the recorded reports are set up anew each time.
class PartAssembly : public ::testing::Test
{
protected:
  std::string root = FreshFolder("vx_part_assembly");
  RecordingAppFrame reports;

  PartPlacement Placement(const char *file, const Matrix4P &transform = M4IdentityP)
  {
    PartPlacement placement;
    // The name is appended without a separator, so root has to end in one.
    placement.file = Pathname((root + file).c_str());
    placement.transform = transform;
    return placement;
  }
};

TEST_F(PartAssembly, AGradedTargetTakesThePartsNearestFinerLevel)
{
  // The targets are the stack's own 0 and the resolutions of both parts. A part without the exact
  // level gives its nearest one below: a has no 2 and gives 1, b has no 3 and gives 2. For target
  // 1, b has only the coarser 2 and adds nothing.
  WriteModel(root + "a.p3d", PartWithLevels({1, 3}));
  WriteModel(root + "b.p3d", PartWithLevels({2}));
  LODObject stack(0);
  PartPlacements placements;
  placements.Add(Placement("a.p3d"));
  placements.Add(Placement("b.p3d"));
  MergePartPlacements(stack, placements, true);
  EXPECT_THAT(ResolutionsOf(stack), testing::ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(TexturesOf(*stack.Level(1)), testing::ElementsAre("from 1"));
  EXPECT_THAT(TexturesOf(*stack.Level(2)), testing::ElementsAre("from 1", "from 2")) << "level 2 takes a's level 1";
  EXPECT_THAT(TexturesOf(*stack.Level(3)), testing::ElementsAre("from 3", "from 2"));
}

TEST_F(PartAssembly, ASourceLevelFeedingSeveralTargetsIsMovedOnce)
{
  // The single level of a is the source for targets 1, 2 and 3. If its move were applied again at
  // each use, its first point would stand at x = 20 and then 30 instead of 10.
  WriteModel(root + "a.p3d", PartWithLevels({1}));
  WriteModel(root + "b.p3d", PartWithLevels({1, 2, 3}));
  LODObject stack(0);
  PartPlacements placements;
  placements.Add(Placement("a.p3d", Translation(10, 0, 0)));
  placements.Add(Placement("b.p3d"));
  MergePartPlacements(stack, placements, true);
  // The loop starts past the stack's own level 0, which receives no part geometry. Since a is
  // placed first, its points come first in each merged level and point 0 is its corner.
  for (int32_t i = 1; i < stack.NLevels(); ++i)
  {
    const ObjectData &level = *stack.Level(i);
    ASSERT_GE(level.NPoints(), 4);
    EXPECT_TRUE(SamePosition(level.Point(0).Position(), Vector3P(10, 0, 0))) << "level " << stack.Resolution(i);
  }
}

TEST_F(PartAssembly, SpecialLevelsTakeOnlyTheirOwnResolution)
{
  WriteModel(root + "a.p3d", PartWithLevels({1, 1e13f}));
  WriteModel(root + "b.p3d", PartWithLevels({2}));
  LODObject stack(0);
  PartPlacements placements;
  // b is placed first, so its face comes before a's in level 2. For 1e13 the nearest finer rule
  // would have picked b's 2; at such a resolution a part counts only with an exact match.
  placements.Add(Placement("b.p3d"));
  placements.Add(Placement("a.p3d"));
  MergePartPlacements(stack, placements, true);
  EXPECT_THAT(ResolutionsOf(stack), testing::ElementsAre(0, 1, 2, 1e13f));
  EXPECT_THAT(TexturesOf(*stack.Level(1)), testing::ElementsAre("from 1"));
  EXPECT_THAT(TexturesOf(*stack.Level(2)), testing::ElementsAre("from 2", "from 1"));
  EXPECT_THAT(TexturesOf(*stack.Level(3)), testing::ElementsAre("from 1e+13")) << "b has no geometry level";
}

TEST_F(PartAssembly, NegativeLevelsMergeTheSameWayBelowZero)
{
  WriteModel(root + "a.p3d", PartWithLevels({-3, -1, 1}));
  WriteModel(root + "b.p3d", PartWithLevels({-2}));
  LODObject stack(0);
  PartPlacements placements;
  placements.Add(Placement("a.p3d"));
  placements.Add(Placement("b.p3d"));
  // Below zero the search runs towards zero: target -3 takes b's -2, and target -2 takes a's -1.
  // For -1, b has nothing between there and zero and stays out. With the last argument false, a's
  // level 1 gives no target here.
  MergePartPlacements(stack, placements, false);
  EXPECT_THAT(ResolutionsOf(stack), testing::ElementsAre(-3, -2, -1, 0));
  EXPECT_THAT(TexturesOf(*stack.Level(0)), testing::ElementsAre("from -3", "from -2"));
  EXPECT_THAT(TexturesOf(*stack.Level(1)), testing::ElementsAre("from -1", "from -2")) << "the nearest above -2";
  EXPECT_THAT(TexturesOf(*stack.Level(2)), testing::ElementsAre("from -1"));
}

TEST_F(PartAssembly, AKeepSelectionCropsThePartAndTheTexturesApplyToIt)
{
  LODObject part(1);
  ObjectData &level = *part.Level(0);
  AddQuad(level, 0, 0, 1, 0, "a.paa", "m");
  AddQuad(level, 3, 0, 1, 0, "a.paa", "m");
  // Only the second quad, the one at x = 3, goes into "roof". Its points are derived from the
  // flagged face so that the saved selection holds both.
  Selection kept(&level);
  kept.SetFaceFlag(1, 1);
  kept.SelectPointsFromFaces();
  level.SaveNamedSel("roof", &kept);
  WriteModel(root + "a.p3d", part);

  // The two lists correspond by index: a face with a.paa and m becomes one with b.paa and n.
  Ref<TextureSet> textures = new TextureSet;
  textures->from.Add({RString("a.paa"), RString("m")});
  textures->to.Add({RString("b.paa"), RString("n")});
  LODObject stack(0);
  PartPlacements placements;
  placements.Add(Placement("a.p3d"));
  placements[0].keepSelection = RString("roof");
  placements[0].partName = RString("piece");
  placements[0].textures = textures;
  placements.Add(Placement("a.p3d"));
  placements[1].keepSelection = RString("no such selection");
  MergePartPlacements(stack, placements, true);
  // The level is looked up by resolution because the stack also holds its own level 0. The first
  // placement gives the one retextured face, and the second gives both faces with a.paa, as it has
  // no texture set.
  const ObjectData &merged = *stack.Level(stack.FindLevelExact(1));
  EXPECT_THAT(TexturesOf(merged), testing::ElementsAre("b.paa", "a.paa", "a.paa"))
      << "the first placement keeps only the roof; a keep selection naming none merges the whole level";
  // Point 0 at x = 3 shows that cropping removed the points of the first quad too, not just its
  // face.
  EXPECT_TRUE(SamePosition(merged.Point(0).Position(), Vector3P(3, 0, 0)));
  const NamedSelection *piece = const_cast<ObjectData &>(merged).GetNamedSelByName("piece");
  ASSERT_NE(piece, nullptr);
  // The part name covers one face of the three, so it marks its own placement and not the whole
  // merged level.
  EXPECT_EQ(piece->NFaces(), 1);
}

TEST_F(PartAssembly, ProxiesAreMergedAtTheirPlacesWithoutRecentring)
{
  WriteModel(root + "a.p3d", PartWithLevels({1}));
  ObjectData building;
  Matrix4P first = TurnedAt(0.5f, 4, 0, 1), second = Translation(-2, 1, 3);
  AutoArray<RString> proxies;
  proxies.Add(RString(AddProxy(building, "a", first).c_str()));
  proxies.Add(RString(AddProxy(building, "a", second).c_str()));
  LODObject stack(0);
  // The frame starts as zero so that the identity check below fails if the call leaves it
  // untouched.
  Matrix4P frame = M4ZeroP;
  CreateLODObjectFromProxies(building, stack, proxies, frame, root.c_str(), false, true);
  EXPECT_TRUE(SameMatrix(frame, M4IdentityP));
  EXPECT_THAT(ResolutionsOf(stack), testing::ElementsAre(1, SubPartsResolution)) << "the empty level 0 is gone";
  const ObjectData &subParts = *stack.Level(1);
  ASSERT_EQ(subParts.NFaces(), 2);
  EXPECT_TRUE(SameMatrix(ProxyMatrix(subParts, 0), first));
  EXPECT_TRUE(SameMatrix(ProxyMatrix(subParts, 1), second));
  EXPECT_EQ(subParts.EnumProxies(static_cast<const NamedSelection **>(nullptr)), 2);
  const ObjectData &merged = *stack.Level(0);
  // Two quads of four points each make 8, so point 4 is the first corner of the second part, moved
  // from the origin to its proxy's place.
  ASSERT_EQ(merged.NPoints(), 8);
  EXPECT_TRUE(SamePosition(merged.Point(4).Position(), Vector3P(-2, 1, 3)));
  EXPECT_NE(const_cast<ObjectData &>(merged).GetNamedSelByName("a"), nullptr) << "parts named by their file title";
}

TEST_F(PartAssembly, RecentringPutsTheFirstProxyAtTheIdentity)
{
  WriteModel(root + "a.p3d", PartWithLevels({1}));
  ObjectData building;
  Matrix4P first = TurnedAt(std::numbers::pi_v<float> / 2, 4, 0, 1), second = Translation(4, 0, 3);
  AutoArray<RString> proxies;
  proxies.Add(RString(AddProxy(building, "a", first).c_str()));
  proxies.Add(RString(AddProxy(building, "a", second).c_str()));
  LODObject stack(0);
  Matrix4P frame;
  CreateLODObjectFromProxies(building, stack, proxies, frame, root.c_str(), true, false);
  EXPECT_TRUE(SameMatrix(frame, first));
  // The sub-parts level holds the proxies in the order they were listed, so face 0 belongs to the
  // first.
  const ObjectData &subParts = *stack.Level(stack.FindLevelExact(SubPartsResolution));
  EXPECT_TRUE(SameMatrix(ProxyMatrix(subParts, 0), M4IdentityP));
  Matrix4P inverse, relative;
  // Recentring multiplies by the inverse of the first proxy's matrix from the left. The origins
  // differ by (0, 0, 2) in the building, and the first proxy's quarter turn is undone on that
  // offset as well.
  inverse.SetInvertGeneral(first);
  relative.SetMultiply(inverse, second);
  EXPECT_TRUE(SameMatrix(ProxyMatrix(subParts, 1), relative));
  EXPECT_EQ(const_cast<ObjectData *>(stack.Level(0))->GetNamedSelByName("a"), nullptr) << "no part names";
}

TEST_F(PartAssembly, MissingFilesLeaveOnlySubPartsAndUnknownNamesAreSkipped)
{
  ObjectData building;
  AutoArray<RString> proxies;
  // The first name belongs to no proxy in the building and is reported. The second is a real proxy
  // whose file does not exist: its face still goes to the sub-parts level, and it raises no
  // warning, so the count below is one.
  proxies.Add(RString("proxy:nothing here.001"));
  proxies.Add(RString(AddProxy(building, "missing", Translation(1, 0, 0)).c_str()));
  LODObject stack(0);
  Matrix4P frame;
  CreateLODObjectFromProxies(building, stack, proxies, frame, root.c_str(), true, false);
  EXPECT_THAT(ResolutionsOf(stack), testing::ElementsAre(SubPartsResolution));
  EXPECT_EQ(stack.Level(0)->NFaces(), 1);
  auto warnings = reports.Texts(Kind::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], testing::HasSubstr("proxy:nothing here.001"));

  // With no proxies nothing is added, so the empty level 0 is not dropped as it was above: the
  // stack keeps at least one level.
  LODObject empty(0);
  AutoArray<RString> none;
  CreateLODObjectFromProxies(building, empty, none, frame, root.c_str(), true, false);
  EXPECT_THAT(ResolutionsOf(empty), testing::ElementsAre(0)) << "the only level stays";
}

TEST_F(PartAssembly, AResolutionAFullStackCannotTakeIsSkippedWithAWarning)
{
  WriteModel(root + "a.p3d", PartWithLevels({1, 500}));
  LODObject stack(0);
  // Together with the level from the constructor this fills the stack. The added resolutions are
  // 10005, 20005 and so on, so neither 1 nor 500 finds an exact level, and each of the two gives
  // its own warning.
  for (int32_t i = 1; i < LODObject::MaxLevels; ++i) stack.AddLevel(ObjectData(), float(i * 10000 + 5));
  PartPlacements placements;
  placements.Add(Placement("a.p3d"));
  MergePartPlacements(stack, placements, true);
  EXPECT_EQ(stack.NLevels(), LODObject::MaxLevels);
  EXPECT_EQ(reports.Texts(Kind::Warning).size(), 2u);
}

TEST(ProxyPartFile, TheProxyNumberGivesWayToTheModelExtension)
{
  // The root and the name are joined with exactly one backslash: here both sides bring one, in the
  // next case neither does.
  EXPECT_STREQ(ProxyPartFile("proxy:\\parts\\roof.001", "p:\\").GetFullPath(), "p:\\parts\\roof.p3d");
  EXPECT_STREQ(ProxyPartFile("proxy:roof.012", "c:\\data").GetFullPath(), "c:\\data\\roof.p3d");
}
} // namespace
