// The animation text import: skeleton reading and sorting, the column-vector pose maths,
// the phases of an import, and every error code of the reader.
#include "formats/qzAnmImport.hpp"
#include "model/objectData.hpp"

#include "motionTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
using MotionTest::ExpectNear;
using MotionTest::Replace;
// A two-bone arm along x; frame 0 turns the hips 90 degrees about z, frame 1 the arm.
const std::string AnmArm = "ROOT: hips\n"
                           "  TRANSLATE: XYZ 0 0 0\n"
                           "  ORIENT: XYZ 0 0 0\n"
                           "  CHANNELS: rz\n"
                           "END\n"
                           "JOINT: arm PARENT: hips\n"
                           "  TRANSLATE: XYZ 1 0 0\n"
                           "  ORIENT: XYZ 0 0 0\n"
                           "  CHANNELS: rz\n"
                           "END\n"
                           "JOINT: hand PARENT: arm\n"
                           "  TRANSLATE: XYZ 1 0 0\n"
                           "  CHANNELS:\n"
                           "END\n"
                           "XSTEP: 2 ZSTEP: 3\n"
                           "FRAME: 0\n"
                           "hips: 90\n"
                           "END\n"
                           "FRAME: 1\n"
                           "hips: 0\n"
                           "arm: 90\n"
                           "END\n";

// The hips' pyramid is points 0..4 (apex 1), the arm's 5..9 (apex 6).
constexpr int32_t AnmHipsApex = 1, AnmArmApex = 6;


// A scale of 1 keeps the file's lengths as the model's, so the expected positions can be read
// straight off the skeleton text.
QZANMImportOptions Unit()
{
  QZANMImportOptions options;
  options.masterScale = 1;
  return options;
}

// Runs the whole import in its constructor and keeps the outcome, so a test only has to look at
// the level, the code and the line. A result of 0 is success.
struct AnmImport
{
  ObjectData level;
  int32_t result = 0;
  int32_t line = 0;
  explicit AnmImport(const std::string &text, const QZANMImportOptions &options = Unit())
  {
    result = ImportQZANM(level, text.data(), text.size(), options, &line);
  }
  // The pointer from GetAnimation is used unchecked, so the phase index must exist. Check the
  // result or the phase count first where an import might fail.
  Vector3P At(int32_t phase, int32_t point) const { return (*level.GetAnimation(phase))[point]; }
};


// Hips and arm give five points each and the childless hand none, hence 10. Frame 0 swings the
// whole arm, so the apex at (2, 0, 0) goes to (0, 2, 0). In frame 1 only the arm turns, about its
// own joint at (1, 0, 0), so its apex goes to (1, 1, 0) while the hips' apex stays put.
TEST(QzAnmImport, TwoBoneArmStandsWhereEachFrameTurnsIt)
{
  AnmImport arm(AnmArm);
  ASSERT_EQ(arm.result, 0) << CQZANMImport::ErrorText(arm.result) << " line " << arm.line;
  ASSERT_EQ(arm.level.NPoints(), 10);
  ASSERT_EQ(arm.level.NAnimations(), 3);
  // The rest phase comes first at -0.5, ahead of frame 0, and the two frames keep their file
  // numbers as times.
  const float times[] = {-0.5f, 0, 1};
  for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(arm.level.GetAnimation(i)->GetTime(), times[i]);
  ExpectNear(arm.At(0, AnmHipsApex), Vector3P(1, 0, 0), "rest");
  ExpectNear(arm.At(0, AnmArmApex), Vector3P(2, 0, 0), "rest");
  ExpectNear(arm.At(1, AnmHipsApex), Vector3P(0, 1, 0), "hips turned 90 about z");
  ExpectNear(arm.At(1, AnmArmApex), Vector3P(0, 2, 0), "hips turned 90 about z");
  ExpectNear(arm.At(2, AnmHipsApex), Vector3P(1, 0, 0), "only the arm turned");
  ExpectNear(arm.At(2, AnmArmApex), Vector3P(1, 1, 0), "arm turned 90 about z");
  // The steps are kept as text properties of the level: ZSTEP becomes "step" and XSTEP becomes
  // "Xstep".
  EXPECT_STREQ(arm.level.GetNamedProp("step"), "3");
  EXPECT_STREQ(arm.level.GetNamedProp("Xstep"), "2");
}

// Each block imports the same arm with one thing changed, so a difference from the plain import
// can be laid to that option or to the order of the bones.
TEST(QzAnmImport, InversionsScaleAndOrder)
{
  {
    QZANMImportOptions options = Unit();
    options.invertY = true;
    options.invertZ = true;
    AnmImport arm(AnmArm, options);
    ASSERT_EQ(arm.result, 0);
    // Without the inversion this apex stands at (0, 2, 0). The hips' rest apex lies on x alone, so
    // the next check must see it unmoved.
    ExpectNear(arm.At(1, AnmArmApex), Vector3P(0, -2, 0), "invert Y in a frame");
    ExpectNear(arm.At(0, AnmHipsApex), Vector3P(1, 0, 0), "rest phase, nothing on y");
    EXPECT_STREQ(arm.level.GetNamedProp("step"), "-3");
  }
  {
    QZANMImportOptions options = Unit();
    options.masterScale = 0.5f;
    AnmImport arm(AnmArm, options);
    // The arm's apex rests at (2, 0, 0) in file units, and half of that is (1, 0, 0).
    ExpectNear(arm.At(0, AnmArmApex), Vector3P(1, 0, 0), "master scale");
  }
  {
    // A child defined before its parent is read on to the parent, then sorted after it.
    std::string text = AnmArm;
    size_t arm = text.find("JOINT: arm"), hand = text.find("JOINT: hand");
    // Moves the arm's block in front of the root, giving the order arm, hips, hand, then steps and
    // frames. The frames stay last because the skeleton has to be complete before them.
    text = text.substr(arm, hand - arm) + text.substr(0, arm) + text.substr(hand);
    AnmImport sorted(text);
    ASSERT_EQ(sorted.result, 0) << CQZANMImport::ErrorText(sorted.result);
    // The apex is still found at point 6, which holds only if the hips' five points were built
    // before the arm's.
    ExpectNear(sorted.At(2, AnmArmApex), Vector3P(1, 1, 0), "parent first after sorting");
  }
}

// Drives the reader stage by stage, in the order an import needs: skeleton, geometry, then frames.
// The text has no line breaks, so blanks alone are enough to part the entries.
TEST(QzAnmImport, PartialAxisOrdersAndChildlessBones)
{
  CQZANMImport reader;
  std::string text = "ROOT: a TRANSLATE: XZ 1 2 END JOINT: b PARENT: a END";
  ASSERT_EQ(reader.LoadSkeleton(text.data(), text.size()), 0);
  const G3dMatrix &local = reader.Bone(0).local;
  // "XZ 1 2" gives its numbers to the named axes in turn, so x is 1 and z is 2, and the unnamed y
  // stays 0. The translation sits in row 3 of the matrix.
  EXPECT_EQ(local(3, 0), 1);
  EXPECT_EQ(local(3, 1), 0);
  EXPECT_EQ(local(3, 2), 2);
  ObjectData level;
  reader.BuildSkeletonGeometry(level, 1, false, false);
  EXPECT_EQ(level.NPoints(), 0) << "b sits at a's origin: no bone";
  ASSERT_NE(level.GetNamedSelByName("b"), nullptr) << "a bone without children gets an empty selection";
  EXPECT_TRUE(level.GetNamedSelByName("b")->IsEmpty());
  // The text ends after the skeleton, and the end of the frames is reported by a code of its own,
  // not by 0.
  EXPECT_EQ(reader.LoadFrame(), CQZANMImport::NoMoreFrames);
}

// The level already has one point and a phase at time 0. The import adds phases at -0.5 and 1 and
// takes over the one at 0, so there are 3 phases and not 4.
TEST(QzAnmImport, ExistingPhasesAtFrameTimesAreReplaced)
{
  ObjectData level;
  level.ReservePoints(1);
  level.Point(0) = PointRecord(Vector3P(7, 7, 7));
  AnimationPhase phase(&level);
  phase.SetTime(0);
  phase.SetFromPoints();
  ASSERT_TRUE(level.AddAnimation(phase));
  ASSERT_EQ(ImportQZANM(level, AnmArm.data(), AnmArm.size(), Unit()), 0);
  ASSERT_EQ(level.NAnimations(), 3);
  // The level's own point keeps index 0 and the bones' points follow it, so the arm's apex moves
  // from 6 to 7.
  ExpectNear((*level.GetAnimation(1))[1 + AnmArmApex], Vector3P(0, 2, 0), "frame 0 replaced the phase at 0");
  ExpectNear((*level.GetAnimation(1))[0], Vector3P(7, 7, 7), "points of no bone keep their positions");
}

// Writes the shortest bones the reader takes: no parent, no entries, and a different name for
// each, so that only their number can cause an error.
std::string ManyAnmBones(int32_t n)
{
  std::string text;
  for (int32_t i = 0; i < n; ++i) text += "JOINT: b" + std::to_string(i) + " END\n";
  return text;
}

// A line of 0 means that the reported line is not checked. The name becomes part of the test's
// name, so it must be unique and hold only letters and digits.
struct AnmErrorCase
{
  const char *name;
  std::string text;
  int32_t code;
  int32_t line;
};

class QzAnmErrors : public ::testing::TestWithParam<AnmErrorCase>
{
};

TEST_P(QzAnmErrors, FailWithCodeAtLine)
{
  AnmImport import(GetParam().text);
  EXPECT_EQ(import.result, GetParam().code) << CQZANMImport::ErrorText(import.result);
  // The bone-count and parent cases carry 0 here, so they are tested by their code alone.
  if (GetParam().line)
  {
    EXPECT_EQ(import.line, GetParam().line);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, QzAnmErrors,
  ::testing::Values(AnmErrorCase{"Empty", "", CQZANMImport::ReadError, 1},
                    AnmErrorCase{"LowerCaseAtStart", Replace(AnmArm, "ROOT:", "root:"), CQZANMImport::ExpectJoint, 1},
                    AnmErrorCase{"FramesWithoutBones", AnmArm.substr(AnmArm.find("FRAME:")), CQZANMImport::ExpectJoint, 1},
                    AnmErrorCase{"LowerCaseInBone", Replace(AnmArm, "  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\nJOINT: arm", "  orient: XYZ 0 0 0\n  CHANNELS: rz\nEND\nJOINT: arm"), CQZANMImport::ExpectEntry, 3},
                    AnmErrorCase{"NoName", Replace(AnmArm, "ROOT: hips", "ROOT: XYZ"), CQZANMImport::ExpectBoneName, 1},
                    AnmErrorCase{"BadOrder", Replace(AnmArm, "TRANSLATE: XYZ 1", "TRANSLATE: XXZ 1"), CQZANMImport::ExpectAxisOrder, 7},
                    AnmErrorCase{"BadNumber", Replace(AnmArm, "TRANSLATE: XYZ 1", "TRANSLATE: XYZ one"), CQZANMImport::ExpectReal, 7},
                    AnmErrorCase{"CapitalChannel", Replace(AnmArm, "CHANNELS: rz", "CHANNELS: RZ"), CQZANMImport::UnknownChannel, 4},
                    AnmErrorCase{"TenthChannel", Replace(AnmArm, "CHANNELS:\n", "CHANNELS: tx ty tz rx ry rz sx sy sz tx\n"), CQZANMImport::ExpectEntry, 13},
                    AnmErrorCase{"Bones257", ManyAnmBones(257), CQZANMImport::TooManyBones, 0},
                    AnmErrorCase{"ParentNeverDefined", Replace(AnmArm, "PARENT: arm", "PARENT: wrist"), CQZANMImport::ExpectJoint, 0},
                    AnmErrorCase{"ParentCycle", Replace(AnmArm, "ROOT: hips\n", "ROOT: hips PARENT: hand\n"), CQZANMImport::ParentCycle, 0},
                    AnmErrorCase{"OwnParent", Replace(AnmArm, "ROOT: hips\n", "ROOT: hips PARENT: hips\n"), CQZANMImport::ParentCycle, 0},
                    AnmErrorCase{"ChannelMismatch", Replace(AnmArm, "  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\nJOINT: hand", "  ORIENT: YZ 0 0\n  CHANNELS: rx\nEND\nJOINT: hand"), CQZANMImport::ChannelMismatch, 21},
                    AnmErrorCase{"NoColon", Replace(AnmArm, "arm: 90", "arm 90"), CQZANMImport::ExpectColon, 21},
                    AnmErrorCase{"UnknownBone", Replace(AnmArm, "arm: 90", "leg: 90"), CQZANMImport::UnknownBone, 21},
                    AnmErrorCase{"BadFrameNumber", Replace(AnmArm, "FRAME: 1", "FRAME: one"), CQZANMImport::ExpectInteger, 19},
                    AnmErrorCase{"NotAFrame", AnmArm + "FRAMES: 2\n", CQZANMImport::ExpectFrame, 23}),
  [](const ::testing::TestParamInfo<AnmErrorCase> &info) { return std::string(info.param.name); });

// Together with the Bones257 case this fixes the limit at exactly 256 bones. A skeleton without
// frames is a valid file.
TEST(QzAnmImport, TwoHundredFiftySixBonesAndNoFramesAreRead)
{
  AnmImport import(ManyAnmBones(256));
  EXPECT_EQ(import.result, 0) << CQZANMImport::ErrorText(import.result);
  EXPECT_EQ(import.level.NAnimations(), 1) << "the rest phase alone";
  // Steps on a last line without its line end.
  AnmImport steps(ManyAnmBones(2) + "XSTEP: 2");
  EXPECT_EQ(steps.result, 0) << CQZANMImport::ErrorText(steps.result);
  EXPECT_EQ(steps.level.NAnimations(), 1);
}
} // namespace

namespace
{
// The same phase object is appended at several times, so the stored time must come from the
// argument and not from the phase itself.
TEST(MotionPhases, AppendTakesOnlyLaterTimesAndSetFromPointsCopiesThePoints)
{
  ObjectData level;
  level.ReservePoints(2);
  level.Point(1) = PointRecord(Vector3P(1, 2, 3));
  AnimationPhase phase(&level);
  phase.SetFromPoints();
  ASSERT_EQ(phase.Size(), 2);
  EXPECT_EQ(phase[1].y, 2);
  EXPECT_TRUE(level.AppendAnimation(phase, 0));
  EXPECT_FALSE(level.AppendAnimation(phase, 0.00005f)) << "the same time within 0.0001";
  EXPECT_FALSE(level.AppendAnimation(phase, -1)) << "an earlier time";
  EXPECT_TRUE(level.AppendAnimation(phase, 1));
  ASSERT_EQ(level.NAnimations(), 2);
  EXPECT_FLOAT_EQ(level.GetAnimation(1)->GetTime(), 1);
  // The point was set before SetFromPoints, so its z of 3 has passed from the level to the phase
  // and on to the appended copy.
  EXPECT_EQ((*level.GetAnimation(1))[1].z, 3);
}
} // namespace
