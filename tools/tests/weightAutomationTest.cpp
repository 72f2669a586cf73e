// Weight automation: the definition reader, the falloff, point and pyramid bones, texture
// masks, the "BASE" remainder and the run as one undoable step.
#include "tools/weights/weightAutomation.hpp"

#include "tools/pictures/pictureFiles.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "formats/tgaWriter.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One row of the reader table. The text goes to the reader, and error and errorLine are what must
// come back. The lists names and textures run side by side, one entry per expected bone, and are
// compared only when error is None, so rows that expect an error leave them empty.
struct ReaderCase
{
  const char *label;
  std::string text;
  WeightDefError error;
  int32_t errorLine;
  std::vector<std::string> names;
  std::vector<std::string> textures;
};

class DefinitionReader : public testing::TestWithParam<ReaderCase>
{
};

// Checks the error and its line for each row, and looks at the bones only if the row expects
// success. What the reader leaves in the vector after an error is not tested here.
TEST_P(DefinitionReader, ReadsBonesOrNamesTheLineOfTheError)
{
  const ReaderCase &c = GetParam();
  std::vector<WeightBoneDef> bones;
  WeightDefResult result = ReadWeightDefinition(c.text, bones);
  EXPECT_EQ(result.error, c.error);
  EXPECT_EQ(result.errorLine, c.errorLine);
  if (c.error != WeightDefError::None) return;
  // This must stop the test on a mismatch, because the loop indexes the expected lists by bone
  // number. It compares with names only, so each row has to list as many textures as names.
  ASSERT_EQ(bones.size(), c.names.size());
  for (size_t i = 0; i < bones.size(); ++i)
  {
    EXPECT_EQ(bones[i].name, c.names[i]) << "bone " << i;
    EXPECT_EQ(bones[i].texture, c.textures[i]) << "bone " << i;
  }
}

// The longest texture name the reader accepts. The last table row appends one more "t" to reach
// 256 and expects TextureTooLong.
const std::string Long255(255, 't');

INSTANTIATE_TEST_SUITE_P(
    Table, DefinitionReader,
    testing::Values(
        ReaderCase{"tabs", "1\t2\t3\t0.5\t\"a.tga\"\tarm\r\n", WeightDefError::None, 0, {"arm"}, {"a.tga"}},
        ReaderCase{"blanks", "  1 2  3 0.5 \"\"  left arm \n", WeightDefError::None, 0, {"left arm "}, {""}},
        ReaderCase{"lf only, no end", "1 1 1 0 \"x\" a\n1 1 1 0 \"y\" b", WeightDefError::None, 0, {"a", "b"}, {"x", "y"}},
        ReaderCase{"empty lines passed", "\r\n1 1 1 0 \"x\" a\r\n\r\n  \r\n1 1 1 0 \"y\" b\r\n", WeightDefError::None, 0,
                   {"a", "b"}, {"x", "y"}},
        ReaderCase{"stops at a line without four numbers", "1 1 1 0 \"x\" a\r\n1 1 1 \"y\" b\r\n1 1 1 0 \"z\" c\r\n",
                   WeightDefError::None, 0, {"a"}, {"x"}},
        ReaderCase{"no hex or inf", "0x1 1 1 0 \"x\" a\r\n", WeightDefError::None, 0, {}, {}},
        ReaderCase{"missing quote", "1 1 1 0 \"x\" a\r\n1 1 1 0 y b\r\n", WeightDefError::MissingQuote, 2, {}, {}},
        ReaderCase{"unclosed quote", "1 1 1 0 \"x a\r\n1 1 1 0 \"y\" b\r\n", WeightDefError::MissingQuote, 1, {}, {}},
        ReaderCase{"255 characters", "1 1 1 0 \"" + Long255 + "\" a\r\n", WeightDefError::None, 0, {"a"}, {Long255}},
        ReaderCase{"256 characters", "\r\n1 1 1 0 \"" + Long255 + "t\" a\r\n", WeightDefError::TextureTooLong, 2, {},
                   {}}),
    [](const testing::TestParamInfo<ReaderCase> &info) {
      // googletest allows only letters, digits and underscores in these names, so "lf only, no
      // end" becomes "lf_only__no_end". Labels must still differ after the replacement, since
      // duplicate names are refused. The cast keeps isalnum defined for negative char values.
      std::string name;
      for (const char *c = info.param.label; *c; ++c) name += std::isalnum((unsigned char)*c) ? *c : '_';
      return name;
    });

// The missing quote text carries no line number even though errorLine is 3 here; the text for a
// long texture name does.
TEST(WeightDefinition, ErrorTextsNameTheLine)
{
  EXPECT_EQ(WeightDefErrorText({WeightDefError::MissingQuote, 3}), "Excepting name of texture quoted in \"\"")
    << "the text as the program has always shown it";
  EXPECT_EQ(WeightDefErrorText({WeightDefError::TextureTooLong, 7}), "Texture name longer than 255 characters (line 7)");
}

// The one radius string is written to all three gradient columns, and the reader gets back the
// same values. Lines can be joined directly because each already ends in "\r\n".
TEST(WeightDefinition, CreatedLinesReadBack)
{
  std::string line = WeightDefinitionLine("1", "0", "tex\\a.tga", "arm");
  EXPECT_EQ(line, "1\t1\t1\t0\t\"tex\\a.tga\"\tarm\r\n");
  std::vector<WeightBoneDef> bones;
  ASSERT_EQ(ReadWeightDefinition(line + WeightDefinitionLine("2.5", "0.25", "", "leg"), bones).error,
            WeightDefError::None);
  ASSERT_EQ(bones.size(), 2u);
  // The last of the three gradients is checked, so a radius written to the first column alone
  // would show.
  EXPECT_EQ(bones[1].gradient[2], 2.5f);
  EXPECT_EQ(bones[1].solid, 0.25f);
  EXPECT_EQ(bones[1].name, "leg");
}

// The first argument is the distance as a fraction of the radius, the second the solid part. With
// solid 0.25 and distance 0.5 the weight is (1 - 0.5) / (1 - 0.25) = 2/3, and 2/3 of 255 is 170.
// The result -1 means out of reach, which is kept apart from a weight of 0; a distance that is not
// a number gives it too.
TEST(BoneFalloff, SolidInsideLinearToOneNothingBeyond)
{
  EXPECT_EQ(BoneFalloffWeight(0.5f, 0), 128) << "0.5 times 255, rounded";
  EXPECT_EQ(BoneFalloffWeight(0.1f, 0.2f), 255);
  EXPECT_EQ(BoneFalloffWeight(0.5f, 0.25f), 170) << "a third of the way from the solid radius to 1";
  EXPECT_EQ(BoneFalloffWeight(1.0f, 0), -1);
  EXPECT_EQ(BoneFalloffWeight(std::nanf(""), 0), -1);
}

// The target: points along x, each in a triangle of its own with two far points, so that
// masks reach them; the last point lies in no face. The skeleton: named selections of
// its points.
class Automation : public testing::Test
{
protected:
  LODObject model;
  // A reference into model, so model has to be declared first: members are initialised in the
  // order of their declaration.
  ObjectData &target = *model.Active();
  ObjectData skeleton;

  // A target point in a triangle of its own; its UV in the triangle's first vertex.
  int32_t TargetPoint(Vector3P at, float u = 0, float v = 0, bool inFace = true)
  {
    int32_t p = target.ReservePoints(1);
    target.Point(p).SetPosition(at);
    if (!inFace) return p;
    // The two far points lie about 173 from the origin, beyond the reach of the bones in these
    // tests, so they only serve to complete the triangle.
    int32_t far = target.ReservePoints(2);
    target.Point(far).SetPosition({100, 100, 100});
    target.Point(far + 1).SetPosition({100, 101, 100});
    int32_t f = target.NewFace();
    target.Face(f).n = 3;
    target.Face(f).vs[0].point = p;
    target.Face(f).vs[1].point = far;
    target.Face(f).vs[2].point = far + 1;
    FaceT(&target, f).SetUV(0, u, v);
    return p;
  }

  // Appends the points to the skeleton and saves them under the name with full weight, so bones
  // can be added one after another. The selection is made before the points are reserved and
  // therefore needs Validate before the raw writes. A failed ASSERT_TRUE leaves only this helper,
  // not the calling test.
  void Bone(const char *name, std::initializer_list<Vector3P> points)
  {
    Selection sel(&skeleton);
    int32_t p = skeleton.ReservePoints(int32_t(points.size()));
    sel.Validate();
    for (const Vector3P &at : points)
    {
      skeleton.Point(p).SetPosition(at);
      sel.SetWeightRaw(p++, 255);
    }
    ASSERT_TRUE(skeleton.SaveNamedSel(name, &sel));
  }

  // A pyramid bone "bone": the base corners, then the apex; the base quad and its four
  // sides selected.
  void PyramidBone(std::initializer_list<Vector3P> points)
  {
    // The face lists name points 0 to 4 and the loop flags faces 0 to 4, so this works only as the
    // first bone of a test and with exactly five points, apex last.
    Bone("bone", points);
    NamedSelection *bone = skeleton.GetNamedSelByName("bone");
    BuildLevel(skeleton, {}, {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    bone->Validate();
    for (int32_t f = 0; f < 5; ++f) bone->SetFaceFlagRaw(f, 1);
  }

  // One radius goes into all three gradients, so the falloff is the same in each direction unless
  // a test changes the definition.
  static WeightBoneDef Def(const char *name, float radius = 1, float solid = 0, const char *texture = "")
  {
    WeightBoneDef def;
    def.gradient[0] = def.gradient[1] = def.gradient[2] = radius;
    def.solid = solid;
    def.texture = texture;
    def.name = name;
    return def;
  }

  // The results hold one selection for each bone found, in the order of the definitions, and
  // "BASE" after them; the tests index them on that basis. The vector is new on each call, so a
  // test can run twice and compare.
  std::vector<NamedSelection> Run(const std::vector<WeightBoneDef> &defs, bool findBones = false,
                                  const MaskLoader &loader = LoadMaskPicture)
  {
    // TargetPoint adds points and faces without touching the level's selection, so it is brought
    // up to date here before the computation.
    target.GetSelection()->Validate();
    std::vector<NamedSelection> results;
    ComputeWeightAutomation(target, skeleton, defs, findBones, loader, results);
    return results;
  }
};

TEST_F(Automation, PointBoneFalloffAndBaseTakesTheRest)
{
  int32_t half = TargetPoint({0.5f, 0, 0});
  int32_t beyond = TargetPoint({0, 1.5f, 0});
  // This point sits exactly on the bone, where distance alone would give 255. The expected 0 can
  // therefore come only from its missing face.
  int32_t lone = TargetPoint({0, 0, 0}, 0, 0, false);
  Bone("arm", {{0, 0, 0}});
  auto results = Run({Def("arm")});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_STREQ(results[0].Name(), "arm");
  EXPECT_STREQ(results[1].Name(), "BASE");
  EXPECT_EQ(results[0].PointWeight(half), 128);
  EXPECT_EQ(results[1].PointWeight(half), 127);
  EXPECT_EQ(results[0].PointWeight(beyond), 0);
  EXPECT_EQ(results[1].PointWeight(beyond), 255) << "a point no bone reaches is all BASE";
  EXPECT_EQ(results[0].PointWeight(lone), 0) << "a point in no face has mask 0";
  EXPECT_EQ(results[1].PointWeight(lone), 255);
  EXPECT_EQ(results[0].NFaces(), 0);
}

// The point is 0.2 from both bones, so each gives 0.8 x 255 = 204. The sum 1.6 exceeds 1, and
// scaling makes each 0.8 / 1.6 = 0.5, which rounds up to 128. The two bytes then add up to 256,
// and "BASE" must still come out as 0.
TEST_F(Automation, TwoBonesOverOneAreScaledAndLeaveNoBase)
{
  int32_t p = TargetPoint({0.2f, 0, 0});
  Bone("a", {{0, 0, 0}});
  Bone("b", {{0.4f, 0, 0}});
  auto results = Run({Def("a"), Def("b")});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].PointWeight(p), 128) << "204 / 255 over a sum of 1.6";
  EXPECT_EQ(results[1].PointWeight(p), 128);
  EXPECT_EQ(results[2].PointWeight(p), 0);
}

TEST_F(Automation, UnknownBonesAreSkippedAndSolidRadiusGivesFullWeight)
{
  int32_t p = TargetPoint({0.5f, 0, 0});
  Bone("arm", {{0, 0, 0}});
  // "nothing" has no selection in the skeleton and so makes no result, which leaves "arm" and
  // "BASE". With radius 2 the distance 0.5 becomes 0.25.
  auto results = Run({Def("nothing"), Def("arm", 2, 0.3f)});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_STREQ(results[0].Name(), "arm");
  EXPECT_EQ(results[0].PointWeight(p), 255) << "0.25 of the radius lies inside the solid 0.3";
}

TEST_F(Automation, PyramidBoneMeasuresFromItsAxis)
{
  int32_t side = TargetPoint({1, 0.5f, 0});
  int32_t apex = TargetPoint({2.5f, 0, 0});
  int32_t behind = TargetPoint({-0.5f, 0, 0});
  // Base square at x = 0, apex at x = 2: length 2.
  PyramidBone({{0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}, {2, 0, 0}});

  auto pyramid = Run({Def("bone")}, true);
  EXPECT_EQ(pyramid[0].PointWeight(side), 128) << "0.5 off the axis halfway";
  EXPECT_EQ(pyramid[0].PointWeight(apex), 128) << "0.5 beyond the apex";
  EXPECT_EQ(pyramid[0].PointWeight(behind), 128) << "0.5 below the base";

  // From the side point the nearest corners and the apex are all sqrt(1.25), about 1.12, away,
  // which is beyond radius 1. The point past the apex is 0.5 from it either way, so its weight
  // doesn't change.
  auto points = Run({Def("bone")}, false);
  EXPECT_EQ(points[0].PointWeight(side), 0) << "without Find Bones the corners act as points";
  EXPECT_EQ(points[0].PointWeight(apex), 128);
}

// The axis runs along z here. Both points are halfway up and 0.5 off the axis, one along x and one
// along y. As the three gradients are equal, both must get 128 however the frame is turned about
// the axis.
TEST_F(Automation, PyramidAlongZTakesTheWorldX)
{
  int32_t side = TargetPoint({0.5f, 0, 1});
  int32_t side2 = TargetPoint({0, 0.5f, 1});
  PyramidBone({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 2}});
  auto results = Run({Def("bone")}, true);
  EXPECT_EQ(results[0].PointWeight(side), 128);
  EXPECT_EQ(results[0].PointWeight(side2), 128);
}

TEST_F(Automation, PyramidWithoutLengthActsAsPoints)
{
  int32_t p = TargetPoint({0.5f, 0, 0});
  // The apex sits on the base centre: no frame.
  PyramidBone({{0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}, {0, 0, 0}});
  // Find Bones is on, yet the bone must fall back to its points. The corners are about 0.87 away
  // and would give far less, so 128 shows that the nearest point counts.
  auto results = Run({Def("bone")}, true);
  EXPECT_EQ(results[0].PointWeight(p), 128) << "distance 0.5 to the point bone at the centre";
}

// A 2 x 2 colour TGA whose red bytes are, top row first, 0, 100 / 200, 255.
std::string WriteMaskTga(const char *name)
{
  // Pixel data starts with the bottom row, so the reds go in as 200, 255, 0, 100. Blue and green
  // are 7 throughout, a value no test expects, so a mask read from the wrong channel would be
  // noticed.
  std::string bytes;
  EXPECT_TRUE(TgaWriter::Header(bytes, 2, 2, 24, 2, 0));
  // Bottom row first, blue green red.
  for (uint8_t red : {200, 255, 0, 100}) bytes += std::string{char(7), char(7), char(red)};
  std::string path = TempFileName(name);
  WriteWholeFile(path, bytes);
  return path;
}

TEST_F(Automation, MasksFromTheTextureWrapUVsIntoTheTile)
{
  std::string tga = WriteMaskTga("mask.tga");
  int32_t topLeft = TargetPoint({0, 0, 0}, 0.25f, 0.25f);
  int32_t topRight = TargetPoint({0, 0, 0}, -0.25f, 1.25f);
  int32_t bottomLeft = TargetPoint({0, 0, 0}, 2.25f, -0.25f);
  // In float, -1e-9 + 1 rounds to exactly 1, which would be column 2 of a picture with columns 0
  // and 1.
  int32_t clamped = TargetPoint({0, 0, 0}, -1e-9f, -1.0f);
  Bone("b", {{0, 0, 0}});
  auto results = Run({Def("b", 1, 0, tga.c_str())});
  EXPECT_EQ(results[0].PointWeight(topLeft), 0);
  EXPECT_EQ(results[0].PointWeight(topRight), 100) << "u -0.25 wraps to 0.75, v 1.25 to 0.25";
  EXPECT_EQ(results[0].PointWeight(bottomLeft), 200);
  EXPECT_EQ(results[0].PointWeight(clamped), 100) << "u just below 0 wraps to 1, clamped to the last column; v -1 to 0";
  EXPECT_EQ(results[1].PointWeight(topRight), 155);

  auto unreadable = Run({Def("b", 1, 0, "no such picture.tga")});
  EXPECT_EQ(unreadable[0].PointWeight(topLeft), 255) << "an unreadable texture masks nothing";
}

TEST_F(Automation, MaskIsLoadedAgainOnlyWhenTheTextureChanges)
{
  TargetPoint({0, 0, 0});
  Bone("a", {{0, 0, 0}});
  std::vector<std::string> loaded;
  // The loader reports failure on purpose. "X.TGA" is still not loaded after "x.tga", so a failed
  // load is remembered as well, and names are compared without case. Only the last texture is
  // kept: "x.tga" is loaded again once "y.tga" has come between.
  MaskLoader counting = [&](const char *name, MaskPicture &) {
    loaded.push_back(name);
    return false;
  };
  Run({Def("a", 1, 0, "x.tga"), Def("a", 1, 0, "X.TGA"), Def("a", 1, 0, "y.tga"), Def("a", 1, 0, "x.tga")}, false,
      counting);
  EXPECT_EQ(loaded, (std::vector<std::string>{"x.tga", "y.tga", "x.tga"}));
}

TEST_F(Automation, MoreThan2047BonesUseTheFirstAndStillMakeBase)
{
  int32_t p = TargetPoint({0.5f, 0, 0});
  std::vector<WeightBoneDef> defs;
  // Makes one bone more than fits beside "BASE". They all lie at x = 100, out of reach of the
  // point, so the whole weight must go to "BASE".
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
  {
    std::string name = "b" + std::to_string(i);
    Bone(name.c_str(), {{100, 0, 0}});
    defs.push_back(Def(name.c_str()));
  }
  std::vector<NamedSelection> results;
  int32_t skipped = 0;
  // Called directly because Run doesn't pass on the number of skipped bones.
  ComputeWeightAutomation(target, skeleton, defs, false, LoadMaskPicture, results, &skipped);
  ASSERT_EQ(results.size(), 2048u);
  EXPECT_EQ(skipped, 1);
  EXPECT_STREQ(results[2046].Name(), "b2046");
  EXPECT_STREQ(results[2047].Name(), "BASE");
  EXPECT_EQ(results[2047].PointWeight(p), 255);
}

class AutomationRun : public ComIntTest
{
protected:
  // The skeleton is a level with one point at the origin, named "root". The interpreter is reset
  // after the levels are built, so that building them doesn't count as a step, and the bytes are
  // taken last as the state an undo must restore.
  void SetUp() override
  {
    ComIntTest::SetUp();
    GComInt = &interp;
    ObjectData &level = *model.Active();
    level = ObjectData();
    StripLevel(level);
    ObjectData skeleton;
    BuildLevel(skeleton, {{0, 0, 0}}, {});
    Selection bone(&skeleton);
    bone.Validate();
    bone.SetWeightRaw(0, 255);
    skeleton.SaveNamedSel("root", &bone);
    skeletonIndex = model.AddLevel(skeleton, 1000);
    interp.Reset(&model);
    initial = ModelBytes(model);
  }
  void TearDown() override
  {
    // The global pointer refers to the fixture's own interpreter, so it is cleared before that
    // object goes away.
    GComInt = nullptr;
    ComIntTest::TearDown();
  }
  // Returns a path, not the text, because RunWeightAutomation opens the definition file itself.
  std::string Definition(const std::string &text)
  {
    std::string path = TempFileName("skeleton.txt");
    WriteWholeFile(path, text);
    return path;
  }
  int32_t skeletonIndex = -1;
  // Collects the messages of a run so that tests can compare their number and text.
  RecordingMessageBox box;
};

TEST_F(AutomationRun, DefinesEveryResultInOneUndoableStep)
{
  ASSERT_EQ(model.ActiveIndex(), 0);
  std::string path = Definition("1\t1\t1\t0\t\"\"\troot\r\n");
  ASSERT_EQ(RunWeightAutomation(model, skeletonIndex, path.c_str(), false, LoadMaskPicture), 0);
  EXPECT_TRUE(box.messages.empty());
  ObjectData &level = *model.Active();
  ASSERT_NE(level.GetNamedSelByName("root"), nullptr);
  ASSERT_NE(level.GetNamedSelByName("BASE"), nullptr);
  EXPECT_EQ(level.GetNamedSelByName("root")->PointWeight(0), 255);
  EXPECT_EQ(level.GetNamedSelByName("BASE")->PointWeight(3), 255) << "(1, 1) lies beyond the radius";
  // Two named selections were defined, but they form a single step, so one Undo has to bring back
  // every byte of the model.
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
}

TEST_F(AutomationRun, UnreadableDefinitionsChangeNothing)
{
  std::string missing = TempFileName("none.txt");
  EXPECT_EQ(RunWeightAutomation(model, skeletonIndex, missing.c_str(), false, LoadMaskPicture), -1);
  // The first line is valid and only the second lacks the quoted texture. The model must stay
  // unchanged all the same, so nothing may be defined before the whole file has been read.
  std::string broken = Definition("1 1 1 0 \"\" root\r\n1 1 1 0 root\r\n");
  EXPECT_EQ(RunWeightAutomation(model, skeletonIndex, broken.c_str(), false, LoadMaskPicture), -1);
  ASSERT_EQ(box.messages.size(), 2u);
  EXPECT_EQ(box.messages[0].text, "Unable to open definition file");
  EXPECT_EQ(box.messages[1].text, "Excepting name of texture quoted in \"\"");
  EXPECT_EQ(interp.GetStepCount(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
}
} // namespace
