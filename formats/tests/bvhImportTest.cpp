// BVH import: the parser's pose maths, its errors and limits, and the phases and meshes
// the editor's callback writes.
#include "formats/bvhImport.hpp"
#include "formats/motionCommon.hpp"
#include "model/objectData.hpp"

#include "motionTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
using MotionTest::ExpectNear;
using MotionTest::Replace;
// A two-bone arm along x: Hips at the origin, Arm one unit out, its End Site one more.
// Frame 0 turns the root by 90 degrees about Z; frame 1 turns the Arm joint instead.
const std::string Arm = "HIERARCHY\n"
                        "ROOT Hips\n"
                        "{\n"
                        "  OFFSET 0 0 0\n"
                        "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                        "  JOINT Arm\n"
                        "  {\n"
                        "    OFFSET 1 0 0\n"
                        "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                        "    End Site\n"
                        "    {\n"
                        "      OFFSET 1 0 0\n"
                        "    }\n"
                        "  }\n"
                        "}\n"
                        "MOTION\n"
                        "Frames: 2\n"
                        "Frame Time: 0.5\n"
                        "0 0 0 90 0 0 0 0 0\n"
                        "0 0 0 0 0 0 90 0 0\n";

// Points of the meshes in the order they are built: Hips' bone 0..4 (apex 1), Arm's bone
// 5..9 (apex 6), the End Site's box 10..17.
constexpr int32_t HipsApex = 1, ArmApex = 6, BoxFirst = 10;

// A master scale of 1 lets the tests state expected positions in the file's own units; the other
// options keep their defaults.
BVHImportOptions UnitScale()
{
  BVHImportOptions options;
  options.masterScale = 1.0f;
  return options;
}

// One import run from start to finish: the constructor calls ImportBVH on an empty level, and the
// test then reads the outcome from the fields. The line stays 0 unless the import reports one.
struct Import
{
  ObjectData level;
  int32_t result = 0;
  int32_t line = 0;
  // With cancel set, the import gets a null options pointer, which stands for a dialog closed
  // without a choice, and the given options are ignored.
  explicit Import(const std::string &text, const BVHImportOptions &options = UnitScale(), bool cancel = false)
  {
    result = ImportBVH(level, text.data(), text.size(), cancel ? nullptr : &options, &line);
  }
  // The phase is an index, not a time. In a level that began empty, index 0 is the rest pose and
  // frame n of the file stands at index n + 1.
  Vector3P At(int32_t phase, int32_t point) const { return (*level.GetAnimation(phase))[point]; }
  Vector3P BoxCentre(int32_t phase) const
  {
    Vector3P sum;
    for (int32_t k = 0; k < 8; ++k) sum += At(phase, BoxFirst + k);
    return sum * 0.125f;
  }
};


TEST(BvhImport, TwoBoneArmStandsWhereEachFrameTurnsIt)
{
  Import arm(Arm);
  ASSERT_EQ(arm.result, 0) << CBVHImport::ErrorText(arm.result);
  ASSERT_EQ(arm.level.NPoints(), 18);
  ASSERT_EQ(arm.level.NAnimations(), 3);
  // The phases stand one unit apart, from -0.5 upwards, although the file's frame time is 0.5.
  EXPECT_FLOAT_EQ(arm.level.GetAnimation(0)->GetTime(), -0.5f);
  EXPECT_FLOAT_EQ(arm.level.GetAnimation(1)->GetTime(), 0.5f);
  EXPECT_FLOAT_EQ(arm.level.GetAnimation(2)->GetTime(), 1.5f);

  ExpectNear(arm.At(0, HipsApex), Vector3P(1, 0, 0), "rest: the hips bone reaches the arm");
  ExpectNear(arm.At(0, ArmApex), Vector3P(2, 0, 0), "rest: the arm bone reaches its end");
  ExpectNear(arm.BoxCentre(0), Vector3P(2, 0, 0), "rest: the end's box sits at the end");
  ExpectNear(arm.At(1, HipsApex), Vector3P(0, 1, 0), "root turned 90 about z");
  ExpectNear(arm.At(1, ArmApex), Vector3P(0, 2, 0), "root turned 90 about z");
  // In frame 1 the 90 is the seventh number, the first after the root's six, so it belongs to the
  // Arm's Zrotation. The joint stays at (1, 0, 0) and its end offset turns to (0, 1, 0), which
  // together give (1, 1, 0).
  ExpectNear(arm.At(2, HipsApex), Vector3P(1, 0, 0), "only the arm turned");
  ExpectNear(arm.At(2, ArmApex), Vector3P(1, 1, 0), "arm turned 90 about z at its joint");
  ExpectNear(arm.BoxCentre(2), Vector3P(1, 1, 0), "the end follows the arm");

  // Named selections: each joint's own meshes; the box is the End Site's.
  const NamedSelection *hips = arm.level.GetNamedSelByName("Hips");
  const NamedSelection *end = nullptr;
  // The test does not fix the full name of the box's selection, so it looks for the prefix.
  // Starting rfind at position 0 matches the beginning of the name alone.
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    if (const NamedSelection *sel = arm.level.GetNamedSelConst(i); sel && std::string(sel->Name()).rfind("Terminator ", 0) == 0)
      end = sel;
  ASSERT_TRUE(hips && end);
  EXPECT_EQ(hips->NPoints(), 5);
  EXPECT_EQ(hips->NFaces(), 5);
  EXPECT_EQ(end->NPoints(), 8);
  EXPECT_EQ(end->NFaces(), 6);
  EXPECT_EQ(arm.level.Face(0).flags & 0xF000u, 0x1000u);
}

TEST(BvhImport, OptionsTurnInvertAndScale)
{
  {
    BVHImportOptions options = UnitScale();
    options.zIsTop = true;
    Import arm(Arm, options);
    ASSERT_EQ(arm.result, 0);
    // A file point (x, y, z) becomes (x, z, -y).
    ExpectNear(arm.At(1, ArmApex), Vector3P(0, 0, -2), "Z is top");
  }
  {
    // The mirror acts on the finished position: (1, 1, 0) in frame 1 becomes (-1, 1, 0), so the
    // turn itself is mirrored too.
    BVHImportOptions options = UnitScale();
    options.invertX = true;
    Import arm(Arm, options);
    ExpectNear(arm.At(0, ArmApex), Vector3P(-2, 0, 0), "invert X in the rest phase");
    ExpectNear(arm.At(2, ArmApex), Vector3P(-1, 1, 0), "invert X in a frame");
  }
  {
    BVHImportOptions options = UnitScale();
    // The list has one entry, for the first joint. The Arm has none and keeps its length, so its
    // end lies at 0.5 + 1 = 1.5.
    options.percent = {50};
    Import arm(Arm, options);
    ExpectNear(arm.At(0, HipsApex), Vector3P(0.5f, 0, 0), "the hips' 50 % halves the bone to its child");
    ExpectNear(arm.At(0, ArmApex), Vector3P(1.5f, 0, 0), "the arm's own bone keeps its length");
  }
  {
    BVHImportOptions options = UnitScale();
    options.masterScale = 2;
    Import arm(Arm, options);
    ExpectNear(arm.At(0, ArmApex), Vector3P(4, 0, 0), "master scale");
  }
  {
    BVHImportOptions options = UnitScale();
    options.excludeTerminators = true;
    Import arm(Arm, options);
    EXPECT_EQ(arm.level.NPoints(), 10) << "an excluded End Site gets no box";
  }
}

TEST(BvhImport, ExistingPhasesAreReusedThenExtended)
{
  ObjectData level;
  level.ReservePoints(1);
  level.Point(0) = PointRecord(Vector3P(5, 5, 5));
  for (float t : {0.0f, 1.0f, 2.0f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(t);
    phase.Redefine(&level);
    ASSERT_TRUE(level.AddAnimation(phase));
  }
  std::string text = Arm;
  text.replace(text.find("Frames: 2"), 9, "Frames: 4");
  text += "0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0\n";
  BVHImportOptions options = UnitScale();
  ASSERT_EQ(ImportBVH(level, text.data(), text.size(), &options), 0);
  ASSERT_EQ(level.NAnimations(), 5);
  // The rest pose gets a phase of its own at -0.5, frames 0 to 2 fill the phases at 0, 1 and 2,
  // and frame 3 gets a new one a unit after the last.
  const float times[] = {-0.5f, 0, 1, 2, 3};
  for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(level.GetAnimation(i)->GetTime(), times[i]);
  EXPECT_NEAR((*level.GetAnimation(1))[1 + ArmApex].y, 2, 1e-5f) << "frame 0 went into the phase at 0";
  // The point outside the skeleton keeps its place in the new phase.
  Vector3P kept = (*level.GetAnimation(4))[0];
  EXPECT_EQ(kept.x, 5);
  EXPECT_EQ(kept.z, 5);
}

TEST(BvhImport, FramesRunToTheEndWithoutACountAndTimeDefaults)
{
  std::string text = Arm;
  size_t at = text.find("Frames: 2\nFrame Time: 0.5\n");
  text.erase(at, 26);
  CBVHImport reader;
  BVHImportTarget target;
  ObjectData level;
  BVHImportOptions options = UnitScale();
  target.level = &level;
  target.options = &options;
  // Here the reader is driven directly, because the frame time is asked from it afterwards. The
  // target must hold its level and options before Load, since the callback works through it.
  reader.SetCallback(BVHImportCallback, &target);
  ASSERT_EQ(reader.Load(text.data(), text.size()), 0);
  EXPECT_FLOAT_EQ(reader.FrameTime(), 0.04f);
  EXPECT_EQ(level.NAnimations(), 3);
}

// One damaged text and what the import must report for it. A line of 0 means that the line is not
// checked. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct ErrorCase
{
  const char *name;
  std::string text;
  int32_t code;
  int32_t line;
};


class BvhErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(BvhErrors, FailWithCodeAtLine)
{
  Import import(GetParam().text);
  EXPECT_EQ(import.result, GetParam().code) << CBVHImport::ErrorText(import.result);
  if (GetParam().line)
  {
    EXPECT_EQ(import.line, GetParam().line);
  }
}

// A chain in which each joint is nested inside the one before it, without channels. The root
// counts among the n: for 3 the text holds j0, j1 inside it and j2 inside that, then three closing
// braces.
std::string ManyJoints(int32_t n)
{
  std::string text = "HIERARCHY\nROOT j0\n{\nOFFSET 0 0 1\n";
  for (int32_t i = 1; i < n; ++i) text += "JOINT j" + std::to_string(i) + "\n{\nOFFSET 0 0 1\n";
  for (int32_t i = 0; i < n; ++i) text += "}\n";
  text += "MOTION\nFrames: 0\nFrame Time: 1\n1\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
  Cases, BvhErrors,
  ::testing::Values(ErrorCase{"NoHierarchy", Replace(Arm, "HIERARCHY", "HIERARCH"), CBVHImport::ExpectHierarchy, 1},
                    ErrorCase{"NoRoot", Replace(Arm, "ROOT", "JOINT"), CBVHImport::ExpectRoot, 2},
                    ErrorCase{"NoBrace", Replace(Arm, "End Site\n    {", "End Site\n    ("), CBVHImport::ExpectOpenBrace, 11},
                    ErrorCase{"Channels0", Replace(Arm, "CHANNELS 3", "CHANNELS 0"), CBVHImport::IntegerOutOfRange, 9},
                    ErrorCase{"Channels10", Replace(Arm, "CHANNELS 3", "CHANNELS 10"), CBVHImport::IntegerOutOfRange, 9},
                    ErrorCase{"ChannelsWord", Replace(Arm, "CHANNELS 3", "CHANNELS three"), CBVHImport::ExpectFloat, 9},
                    ErrorCase{"ShortList", Replace(Arm, "CHANNELS 3", "CHANNELS 4"), CBVHImport::UnknownChannel, 0},
                    ErrorCase{"BadOffset", Replace(Arm, "OFFSET 1 0 0\n    CH", "OFFSET 1 x 0\n    CH"), CBVHImport::ExpectFloat, 8},
                    ErrorCase{"BadKeyword", Replace(Arm, "  JOINT Arm", "  BONE Arm"), CBVHImport::ExpectJointKeyword, 6},
                    ErrorCase{"NoSite", Replace(Arm, "End Site", "End Sight"), CBVHImport::ExpectSite, 10},
                    ErrorCase{"NoMotion", Replace(Arm, "MOTION", "MOTIONS"), CBVHImport::ExpectMotion, 16},
                    ErrorCase{"BadHeader", Replace(Arm, "Frames: 2", "Count: 2"), CBVHImport::ExpectFrames, 17},
                    ErrorCase{"NoTime", Replace(Arm, "Frame Time:", "Frame Tim:"), CBVHImport::ExpectTime, 18},
                    ErrorCase{"ShortFrame", Replace(Arm, "0 0 0 0 0 0 90 0 0\n", "0 0 0 0 0 0 90\n"), CBVHImport::ExpectFloat, 0},
                    ErrorCase{"Joints257", ManyJoints(257), CBVHImport::TooManyJoints, 0}),
  [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(BvhImport, TwoHundredFiftySixJointsAreRead)
{
  Import import(ManyJoints(256));
  EXPECT_EQ(import.result, 0) << CBVHImport::ErrorText(import.result);
}

TEST(BvhImport, CancelledDialogLeavesTheLevelAlone)
{
  Import import(Arm, UnitScale(), true);
  EXPECT_STREQ(CBVHImport::ErrorText(import.result), "User defined error (raised from callback function)");
  EXPECT_EQ(import.level.NPoints(), 0);
  EXPECT_EQ(import.level.NAnimations(), 0);
}

TEST(BvhImport, SkeletonWithoutChannelsEndsAfterTheRestPose)
{
  // A frame without channels takes no numbers from the text, so reading frames to the end could
  // never get past the 7. The import has to stop after the rest phase instead.
  std::string text = "HIERARCHY\nROOT a\n{\nOFFSET 0 0 0\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\n7\n";
  Import import(text);
  EXPECT_EQ(import.result, 0);
  EXPECT_EQ(import.level.NAnimations(), 1);
}

TEST(BvhImport, LowerCaseKeywordsAndLongNamesAreRead)
{
  // The joint's name has a space inside and two behind it; the selection keeps the inner one and
  // loses the trailing ones.
  std::string text = Replace(Replace(Arm, "HIERARCHY", "hierarchy"), "JOINT Arm", "JOINT Left Arm  ");
  Import import(text);
  EXPECT_EQ(import.result, 0);
  EXPECT_NE(import.level.GetNamedSelByName("Left Arm"), nullptr);
}
} // namespace
