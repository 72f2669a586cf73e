// ASF/AMC import: the skeleton reader, the pose maths of both files, the phases the
// motion writes, and the errors and limits of both readers.
#include "formats/asfImport.hpp"
#include "model/objectData.hpp"

#include "motionTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
using MotionTest::ExpectNear;
using MotionTest::Replace;
// A two-bone arm along x below a root at the origin.
const std::string Skeleton = ":version 1.10\n"
                             ":name arm\n"
                             ":units\n"
                             "  mass 1.0\n"
                             "  length 1.0\n"
                             "  angle deg\n"
                             ":documentation\n"
                             "  written by hand\n"
                             ":root\n"
                             "  order TX TY TZ RX RY RZ\n"
                             "  axis XYZ\n"
                             "  position 0 0 0\n"
                             "  orientation 0 0 0\n"
                             ":bonedata\n"
                             "  begin\n"
                             "    id 1\n"
                             "    name upper\n"
                             "    direction 1 0 0\n"
                             "    length 1\n"
                             "    axis 0 0 0 XYZ\n"
                             "    dof rx ry rz\n"
                             "    limits (-180.0 180.0)\n"
                             "           (-180.0 180.0)\n"
                             "           (-180.0 180.0)\n"
                             "  end\n"
                             "  begin\n"
                             "    id 2\n"
                             "    name lower\n"
                             "    direction 1 0 0\n"
                             "    length 1\n"
                             "    axis 0 0 0 XYZ\n"
                             "    dof rz\n"
                             "    limits (-180.0 180.0)\n"
                             "  end\n"
                             ":hierarchy\n"
                             "  begin\n"
                             "    root upper\n"
                             "    upper lower\n"
                             "  end\n";

// Frame 1 turns the root 90 degrees about z; frame 2 bends the lower bone instead.
const std::string Motion = "# hand written\n"
                           ":FULLY-SPECIFIED\n"
                           ":DEGREES\n"
                           "1\n"
                           "root 0 0 0 0 0 90\n"
                           "upper 0 0 0\n"
                           "lower 0\n"
                           "2\n"
                           "root 0 0 0 0 0 0\n"
                           "upper 0 0 0\n"
                           "lower 90\n";

// Points: the upper bone's pyramid 0..4 (apex 1), the lower one's 5..9 (apex 6).
constexpr int32_t UpperApex = 1, LowerApex = 6;


// Runs a whole import while it is constructed: reads the skeleton, marks its bones, sets the scale
// and writes the motion into level. The outcome is left in flags, as GoogleTest's fatal assertions
// cannot stand in a constructor. When the skeleton is refused, imported stays false and level
// stays empty.
struct AsfImport
{
  CASFHierarchy skeleton;
  ObjectData level;
  std::string message;
  bool read = false;
  bool imported = false;
  AsfImport(const std::string &asf, const std::string &amc, float scale = 1.0f)
  {
    read = skeleton.ParseSkeleton(message, asf.data(), asf.size());
    if (!read) return;
    // The bones exist only once the skeleton is read, so the marking has to follow the parse. The
    // root is marked too, though it gets no mesh.
    for (int32_t i = 0; i < skeleton.GetBoneCount(); ++i) skeleton.Bone(i).import = true;
    skeleton.SetScale(scale);
    imported = skeleton.ImportMotionText(level, amc.data(), amc.size(), message);
  }
  // The rest phase comes first, so frame 1 of the motion is phase 1 here. Both indices must exist;
  // nothing checks them.
  Vector3P At(int32_t phase, int32_t point) const { return (*level.GetAnimation(phase))[point]; }
};


TEST(AsfImport, SkeletonIsReadWithItsHierarchy)
{
  CASFHierarchy skeleton;
  std::string message;
  ASSERT_TRUE(skeleton.ParseSkeleton(message, Skeleton.data(), Skeleton.size())) << message;
  // The root counts as a bone and takes index 0; the blocks of the bone data follow, and parent is
  // an index into the same list.
  ASSERT_EQ(skeleton.GetBoneCount(), 3);
  EXPECT_EQ(skeleton.Bone(0).name, "root");
  EXPECT_EQ(skeleton.Bone(1).name, "upper");
  EXPECT_EQ(skeleton.Bone(1).parent, 0);
  EXPECT_EQ(skeleton.Bone(2).parent, 1);
  EXPECT_STREQ(skeleton.Bone(1).dof, "xyz");
  EXPECT_STREQ(skeleton.Bone(2).dof, "z");
  EXPECT_TRUE(skeleton.Degrees());
}

TEST(AsfImport, TwoBoneArmStandsWhereEachFrameTurnsIt)
{
  AsfImport arm(Skeleton, Motion);
  ASSERT_TRUE(arm.read && arm.imported) << arm.message;
  ASSERT_EQ(arm.level.NPoints(), 10) << "the root gets no mesh";
  ASSERT_EQ(arm.level.NAnimations(), 3);
  const float times[] = {-0.5f, 1, 2};
  for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(arm.level.GetAnimation(i)->GetTime(), times[i]);
  // The skeleton's y and z change places.
  ExpectNear(arm.At(0, UpperApex), Vector3P(1, 0, 0), "rest");
  ExpectNear(arm.At(0, LowerApex), Vector3P(2, 0, 0), "rest");
  // The turn takes the upper end (1, 0, 0) to (0, 1, 0) and the lower end (2, 0, 0) to (0, 2, 0);
  // exchanging y and z gives the expected points.
  ExpectNear(arm.At(1, UpperApex), Vector3P(0, 0, 1), "root turned about z");
  ExpectNear(arm.At(1, LowerApex), Vector3P(0, 0, 2), "root turned about z");
  ExpectNear(arm.At(2, UpperApex), Vector3P(1, 0, 0), "only the lower bone bent");
  // The lower bone bends about its own start at (1, 0, 0): its end goes to (1, 1, 0), which is (1,
  // 0, 1) after the exchange.
  ExpectNear(arm.At(2, LowerApex), Vector3P(1, 0, 1), "lower bone bent 90 about z");
  EXPECT_EQ(arm.level.CurrentAnimation(), 0) << "the rest phase is shown";
  ExpectNear(arm.level.Point(LowerApex).Position(), Vector3P(2, 0, 0), "the points show the rest phase");
  EXPECT_EQ(arm.level.GetNamedSelByName("upper")->NPoints(), 5);
  EXPECT_EQ(arm.level.Face(0).flags & 0xF000u, 0x1000u);
}

TEST(AsfImport, RadiansScaleAndRootOrder)
{
  {
    // The motion still says :DEGREES, so the result shows that the skeleton's unit decides. Frame
    // 1 keeps its 90, now read as radians, which is why frame 2 is the one checked.
    AsfImport arm(Replace(Skeleton, "angle deg", "angle rad"), Replace(Motion, "lower 90", "lower 1.5707963"));
    ASSERT_TRUE(arm.imported) << arm.message;
    ExpectNear(arm.At(2, LowerApex), Vector3P(1, 0, 1), "radians from the skeleton's unit");
  }
  {
    // The scale applies to the translation and to the bone length: (1, 2, 3) becomes (0.5, 1,
    // 1.5), the upper bone adds 0.5 along x, and (1, 1, 1.5) is exchanged to (1, 1.5, 1).
    AsfImport arm(Skeleton, Replace(Motion, "root 0 0 0 0 0 90", "root 1 2 3 0 0 0"), 0.5f);
    ASSERT_TRUE(arm.imported) << arm.message;
    ExpectNear(arm.At(1, UpperApex), Vector3P(1, 1.5f, 1), "scaled translation, then the axis exchange");
  }
  {
    // With the order reversed the first value belongs to RZ, so the 90 moves to the front and must
    // give the same pose as before.
    AsfImport arm(Replace(Skeleton, "order TX TY TZ RX RY RZ", "order RZ RY RX TZ TY TX"),
               Replace(Motion, "root 0 0 0 0 0 90", "root 90 0 0 0 0 0"));
    ASSERT_TRUE(arm.imported) << arm.message;
    ExpectNear(arm.At(1, LowerApex), Vector3P(0, 0, 2), "values follow the root's order");
  }
}

TEST(AsfImport, ExistingPhasesAreReusedThenExtended)
{
  CASFHierarchy skeleton;
  std::string message;
  ASSERT_TRUE(skeleton.ParseSkeleton(message, Skeleton.data(), Skeleton.size()));
  for (int32_t i = 0; i < skeleton.GetBoneCount(); ++i) skeleton.Bone(i).import = true;
  ObjectData level;
  for (float t : {0.0f, 1.0f, 2.0f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(t);
    ASSERT_TRUE(level.AddAnimation(phase));
  }
  // Four frames now meet three existing phases, so both reuse and extension take place. Frames 3
  // and 4 list just the lower bone and are still accepted.
  std::string amc = Motion + "3\nlower 0\n4\nlower 45\n";
  ASSERT_TRUE(skeleton.ImportMotionText(level, amc.data(), amc.size(), message)) << message;
  ASSERT_EQ(level.NAnimations(), 5);
  // Rest is added at -0.5, frames 1 to 3 go into the old phases at 0, 1 and 2, and frame 4 gets a
  // new one at 3.
  const float times[] = {-0.5f, 0, 1, 2, 3};
  for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(level.GetAnimation(i)->GetTime(), times[i]);
  ExpectNear((*level.GetAnimation(1))[LowerApex], Vector3P(0, 0, 2), "frame 1 went into the phase at 0");
}

TEST(AsfImport, SelectedPointsJoinEveryBoneAndZeroLengthBonesGetNoMesh)
{
  CASFHierarchy skeleton;
  std::string message;
  // The pattern runs on to "dof rz" because both bones share the lines before it; this way it
  // matches the lower bone alone.
  std::string asf = Replace(Skeleton, "    length 1\n    axis 0 0 0 XYZ\n    dof rz", "    length 0\n    axis 0 0 0 XYZ\n    dof rz");
  ASSERT_TRUE(skeleton.ParseSkeleton(message, asf.data(), asf.size()));
  for (int32_t i = 0; i < skeleton.GetBoneCount(); ++i) skeleton.Bone(i).import = true;
  ObjectData level;
  level.ReservePoints(1);
  level.Point(0) = PointRecord(Vector3P(0, 0, 0.5f));
  level.GetSelection()->SetPointWeight(0, 255);
  ASSERT_TRUE(skeleton.ImportMotionText(level, Motion.data(), Motion.size(), message)) << message;
  // One point was there before and the upper bone adds five.
  EXPECT_EQ(level.NPoints(), 6) << "the lower bone has length 0";
  EXPECT_EQ(level.GetNamedSelByName("lower"), nullptr);
  ASSERT_NE(level.GetNamedSelByName("upper"), nullptr);
  EXPECT_TRUE(level.GetNamedSelByName("upper")->PointSelected(0));
  // The selected point rides on the upper bone: (0, 0, 0.5) turned about z, then exchanged.
  ExpectNear((*level.GetAnimation(1))[0], Vector3P(0, 0.5f, 0), "the point moves with the bone");
}

// Builds a skeleton text of n bones in all: the root counts as one, so the loop writes n - 1
// blocks.
std::string ManyBones(int32_t n)
{
  std::string text = ":root\n  order TX TY TZ RX RY RZ\n:bonedata\n";
  for (int32_t i = 1; i < n; ++i)
    text += "begin\nname b" + std::to_string(i) + "\ndirection 0 1 0\nlength 1\naxis 0 0 0 XYZ\nend\n";
  return text;
}

// One skeleton text and whether it must be accepted. The text is a std::string so that the case
// owns what Replace returns; name becomes part of the test's name, so it holds letters and digits
// alone.
struct SkeletonCase
{
  const char *name;
  std::string text;
  bool ok;
};

class AsfSkeletonCases : public ::testing::TestWithParam<SkeletonCase>
{
};

TEST_P(AsfSkeletonCases, AreReadOrRefused)
{
  CASFHierarchy skeleton;
  std::string message;
  bool ok = skeleton.ParseSkeleton(message, GetParam().text.data(), GetParam().text.size());
  EXPECT_EQ(ok, GetParam().ok) << message;
  if (!ok)
  {
    EXPECT_FALSE(message.empty());
  }
}

// The refused cases, apart from Bones301, change one place of the good skeleton, and Whole shows
// that it is accepted unchanged, so a refusal comes from that change. Bones300 and Bones301 stand
// on either side of the limit. An empty text counts as a valid skeleton.
INSTANTIATE_TEST_SUITE_P(
  Cases, AsfSkeletonCases,
  ::testing::Values(SkeletonCase{"Whole", Skeleton, true},
                    SkeletonCase{"FiveRootChannels", Replace(Skeleton, "TX TY TZ RX RY RZ", "TX TY TZ RX RY"), false},
                    SkeletonCase{"SevenRootChannels", Replace(Skeleton, "TX TY TZ RX RY RZ", "TX TY TZ RX RY RZ RZ"), false},
                    SkeletonCase{"UnknownAngleUnit", Replace(Skeleton, "angle deg", "angle grad"), false},
                    SkeletonCase{"UnknownSection", Replace(Skeleton, ":documentation", ":documents"), false},
                    SkeletonCase{"BadAxisRotation", Skeleton + ":axis-rotation sideways\n", false},
                    SkeletonCase{"BlockWithoutBegin", Replace(Skeleton, "  begin\n    id 2", "  start\n    id 2"), false},
                    SkeletonCase{"BadDof", Replace(Skeleton, "dof rz", "dof tx"), false},
                    SkeletonCase{"UnclosedLimit", Replace(Skeleton, "limits (-180.0 180.0)\n  end", "limits (-180.0 180.0\n  end"), false},
                    SkeletonCase{"UnknownChild", Replace(Skeleton, "upper lower", "upper elbow"), false},
                    SkeletonCase{"UnendedHierarchy", Replace(Skeleton, "    upper lower\n  end\n", "    upper lower\n"), false},
                    SkeletonCase{"ParentCycle", Replace(Skeleton, "    upper lower\n", "    upper lower\n    lower upper\n"), false},
                    SkeletonCase{"OwnParent", Replace(Skeleton, "    upper lower\n", "    upper lower upper\n"), false},
                    SkeletonCase{"Bones300", ManyBones(300), true},
                    SkeletonCase{"Bones301", ManyBones(301), false},
                    SkeletonCase{"Empty", "", true}),
  [](const ::testing::TestParamInfo<SkeletonCase> &info) { return std::string(info.param.name); });

TEST(AsfImport, ChildBlockBeforeItsParentIsPosedAfterIt)
{
  // "lower" comes first in the bone data; its global matrix must still use its parent's.
  std::string asf = Skeleton;
  size_t upper = asf.find("  begin\n    id 1"), lower = asf.find("  begin\n    id 2"), end = asf.find(":hierarchy");
  // Puts the lower bone's block in front of the upper one's. The hierarchy needs no change, as it
  // refers to bones by name.
  asf = asf.substr(0, upper) + asf.substr(lower, end - lower) + asf.substr(upper, lower - upper) + asf.substr(end);
  AsfImport arm(asf, Motion);
  ASSERT_TRUE(arm.imported) << arm.message;
  // Meshes are built in bone order: the lower bone's first now (apex 1), the upper's (apex 6).
  ExpectNear(arm.At(2, 1), Vector3P(1, 0, 1), "lower bone bent at the upper bone's end");
}

TEST(AsfImport, MotionErrorsKeepWhatWasWritten)
{
  {
    AsfImport arm(Skeleton, Replace(Motion, ":DEGREES", ":RADIANS"));
    EXPECT_FALSE(arm.imported);
    EXPECT_EQ(arm.level.NAnimations(), 0) << "a header without :DEGREES writes nothing";
  }
  {
    // The unknown bone stands on the last line of frame 2, when frame 1 is already complete: its
    // phase and the rest phase make the two counted below.
    AsfImport arm(Skeleton, Replace(Motion, "lower 90", "elbow 90"));
    EXPECT_FALSE(arm.imported);
    EXPECT_NE(arm.message.find("elbow 90"), std::string::npos) << arm.message;
    EXPECT_EQ(arm.message.substr(arm.message.size() - 30), "\r\n\r\nIncomplette data imported!");
    EXPECT_EQ(arm.level.NAnimations(), 2) << "the first frame's phase stays";
  }
  {
    AsfImport arm(Skeleton, Replace(Motion, "lower 90", "lower x"));
    EXPECT_FALSE(arm.imported);
  }
}

// A motion file cut anywhere in its last frame, up to the last bone's value, keeps the
// frames before it and says that the data is incomplete.
TEST(AsfImport, AMotionCutInAFrameKeepsTheFramesBeforeAndSaysSo)
{
  // The longest cut ends just behind "lower ", six characters on, and so has the bone's name
  // without its value. A cut inside the 90 is left out, since "lower 9" is itself a complete line.
  size_t first = Motion.find("2\nroot"), last = Motion.find("lower 90") + 6;
  // Starting at first + 1 keeps the frame's number in the text; without it the motion would end
  // properly after frame 1.
  for (size_t cut = first + 1; cut <= last; ++cut)
  {
    AsfImport arm(Skeleton, Motion.substr(0, cut));
    std::string shown = Motion.substr(first, cut - first);
    EXPECT_FALSE(arm.imported) << "cut after \"" << shown << "\"";
    // Guards the substr below: with a shorter message the subtraction would wrap and substr would
    // throw.
    ASSERT_GE(arm.message.size(), 30u) << shown;
    EXPECT_EQ(arm.message.substr(arm.message.size() - 30), "\r\n\r\nIncomplette data imported!") << shown;
    EXPECT_EQ(arm.level.NAnimations(), 2) << "the rest phase and the first frame's stay, cut after \"" << shown << "\"";
    EXPECT_EQ(arm.level.CurrentAnimation(), 0) << shown;
  }
  // The whole of a frame is no cut, and neither is a frame cut after its last line.
  for (const std::string &whole : {Motion.substr(0, first), Motion, Motion.substr(0, Motion.size() - 1)})
  {
    AsfImport arm(Skeleton, whole);
    EXPECT_TRUE(arm.imported) << arm.message;
  }
}

TEST(AsfImport, ExcerptTurnsLineFeedsAndMarksMore)
{
  std::string text = "a\nb" + std::string(300, 'c');
  std::string excerpt = FormatStreamExcerpt(text.data(), text.size(), 0);
  EXPECT_EQ(excerpt.substr(0, 4), "a\r\nb");
  // The 251 fits 250 characters of the text plus the carriage return added before the line feed;
  // the other 3 are the mark for more text.
  EXPECT_EQ(excerpt.size(), 251u + 3u);
  EXPECT_EQ(FormatStreamExcerpt("ab", 2, 0), "ab");
}
} // namespace
