/*
 * Tests bone animation in RTM files: choosing four reference points for a bone, solving the matrix
 * that carries them from the rest phase to another phase, writing such matrices frame by frame and
 * turning them back into phases. Phase 0 is the rest pose, so an exported file holds one frame
 * fewer than the level has phases. Several import tests assemble their file byte by byte, which
 * checks the reader independently of the writer. Expected matrices are compared exactly where the
 * bone and its move are exact in floats, and with a tolerance elsewhere.
 */
#include "base/tests/support/testFiles.hpp"
#include "levelBuilder.hpp"
#include "model/rtm.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Four points whose best frame is found at once: from the origin through (0, 1, 0),
// (1, 0, 0) and (0.1, 0, 1).
const Vector3P SlantedPoints[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1f, 0, 1}};
// A bone like it whose coordinates and moves by whole numbers are exact in floats, so the
// fitted matrices are exact too.
const Vector3P BonePoints[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0625f, 0, 1}};

// Adds points at the positions and a named selection of them (weight 255).
void AddBone(ObjectData &level, const char *name, std::initializer_list<Vector3P> points, uint8_t weight = 255)
{
  Selection sel(&level);
  for (const Vector3P &p : points)
  {
    int32_t i = AddPoint(level, p.x, p.y, p.z);
    sel.SetPointWeight(i, weight);
  }
  level.SaveNamedSel(name, &sel);
}

// Adds the four BonePoints, shifted by the offset, with full weight. In a fresh level the first
// bone owns points 0 to 3 and the second 4 to 7, which the maps testing i < 4 rely on. The offsets
// in use are whole numbers, so the coordinates stay exact.
void AddBone(ObjectData &level, const char *name, const Vector3P &offset = VZeroP)
{
  AddBone(level, name,
          {BonePoints[0] + offset, BonePoints[1] + offset, BonePoints[2] + offset, BonePoints[3] + offset});
}

// Appends a phase at the time whose positions are the level's points moved by the map.
template <class Map>
void AddMovedPhase(ObjectData &level, float time, Map map)
{
  AnimationPhase phase(&level);
  phase.Validate();
  phase.SetTime(time);
  // Starts from the level's own points and not from the phase added before, so a map describes the
  // whole move from there: moves of 1 and then 2 along x give phases at 1 and 2, not at 1 and 3.
  for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = map(i, level.Point(i).Position());
  // A failed ASSERT leaves this helper alone; the calling test carries on.
  ASSERT_TRUE(level.AddAnimation(phase));
}

void AddRestPhase(ObjectData &level, float time = 0)
{
  AddMovedPhase(level, time, [](int32_t, const Vector3P &p) { return p; });
}

RtmAnimation ReadBack(const std::string &path)
{
  std::string bytes = ReadFileBytes(path);
  RtmAnimation animation;
  // EXPECT is needed here because ASSERT can't be used in a function that returns a value. After a
  // failure the caller gets whatever the reader left in the animation.
  EXPECT_TRUE(ReadRtm(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), animation)) << path;
  return animation;
}

// Lists the matrix as the file stores it: the images of the x, y and z axes, three numbers each,
// then the translation in elements 9 to 11. A vector can be compared in one go, and a failed test
// prints its values.
std::vector<float> Elements(const Matrix4P &m)
{
  std::vector<float> values;
  for (int i = 0; i < 12; ++i) values.push_back(m.Element(i));
  return values;
}

// Bytes of a file in the RTM layout, appended field by field.
struct RtmBytes
{
  std::string bytes;

  // Takes the length separately, so the eight signature characters go in without a terminating
  // zero.
  RtmBytes &Text(const char *text, size_t n)
  {
    bytes.append(text, n);
    return *this;
  }
  // Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03
  // 02 01.
  RtmBytes &U32(uint32_t v)
  {
    for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i));
    return *this;
  }
  RtmBytes &F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  // Names fill a fixed field of 32 bytes, padded with zeros. The name must not be longer than
  // that, or the field grows and everything after it shifts; 31 characters still leave a closing
  // zero.
  RtmBytes &Name(const char *name)
  {
    std::string field(32, '\0');
    field.replace(0, std::strlen(name), name);
    bytes += field;
    return *this;
  }
  // Does not check the count: the caller has to pass twelve values in the order that Elements
  // gives.
  RtmBytes &Matrix(std::initializer_list<float> values)
  {
    for (float v : values) F32(v);
    return *this;
  }
};

void ExpectNearIdentity(const Matrix4P &m, const char *what)
{
  std::vector<float> values = Elements(m), identity = Elements(M4IdentityP);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(values[i], identity[i], 1e-6) << what << ", element " << i;
}

// The hook is called with a name and nothing else, so the recorder needs a global to collect into.
// The names are copied, in the order of the calls.
std::vector<std::string> GWarnings;
void RecordWarning(const char *name) { GWarnings.push_back(name); }

// Installs the recording bone warning hook for the test's lifetime.
struct WarningRecorder
{
  // Member initialisers run before the constructor's body, so this holds the earlier hook and not
  // RecordWarning.
  BoneWarningFunction previous = BoneWarningHook;
  WarningRecorder()
  {
    GWarnings.clear();
    BoneWarningHook = RecordWarning;
  }
  // Runs on an early return from a failed ASSERT too, so later tests do not inherit the recording
  // hook.
  ~WarningRecorder() { BoneWarningHook = previous; }
};

// The rotation of a quarter turn about z: (x, y, z) to (-y, x, z).
Vector3P QuarterTurn(const Vector3P &p) { return Vector3P(-p.y, p.x, p.z); }
} // namespace

TEST(RtmBones, TheNearlyOrthogonalQuadrupleIsTakenAtOnce)
{
  ObjectData level;
  AddBone(level, "b", {SlantedPoints[0], SlantedPoints[1], SlantedPoints[2], SlantedPoints[3]});
  AddRestPhase(level);
  BoneReference reference;
  ASSERT_TRUE(FindBoneReference(*level.GetNamedSel(0), *level.GetAnimation(0), reference));
  // The entries are point indices in the order of the frame: the origin, then (0, 1, 0), (1, 0, 0)
  // and the slanted point.
  EXPECT_EQ(std::vector<int>(reference.points, reference.points + 4), (std::vector<int>{0, 2, 1, 3}));
}

TEST(RtmBones, AnExactlyOrthonormalFrameOrTooFewPointsHaveNoReference)
{
  WarningRecorder recorder;
  ObjectData level;
  AddBone(level, "frame", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  AddBone(level, "three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddBone(level, "-helper", {{0, 0, 0}});
  AddRestPhase(level);
  BoneReference bones[ObjectData::MaxNamedSel];
  // The count includes bones for which no reference was found. They keep their place in the array,
  // so bones[0] is "frame" and bones[1] is "three".
  ASSERT_EQ(FindAllBoneReferences(level, *level.GetAnimation(0), bones), 2) << "\"-helper\" is no bone";
  EXPECT_FALSE(bones[0].IsFound());
  EXPECT_FALSE(bones[1].IsFound());
  EXPECT_EQ(GWarnings, (std::vector<std::string>{"frame", "three"}));
  Matrix4P m;
  // Without a reference the result is the identity, so m needs no value beforehand.
  ComputeBoneMatrix(m, bones[0], *level.GetAnimation(0), *level.GetAnimation(0));
  EXPECT_EQ(Elements(m), Elements(M4IdentityP));
}

TEST(RtmBones, NamesBeginningWithAMarkAreNotBones)
{
  for (const char *name : {"*a", "-a", ".a", "!a"}) EXPECT_FALSE(IsBoneName(name)) << name;
  // The mark counts only in first place, as "a-b" shows, and an empty name is still a bone.
  for (const char *name : {"a", "", "proxy:x.001", "a-b"}) EXPECT_TRUE(IsBoneName(name)) << name;
}

TEST(RtmBones, AMovedBoneGetsTheTranslation)
{
  ObjectData level;
  AddBone(level, "b");
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t, const Vector3P &p) { return p + Vector3P(1, 2, 3); });
  BoneReference bone;
  ASSERT_TRUE(FindBoneReference(*level.GetNamedSel(0), *level.GetAnimation(0), bone));
  Matrix4P m;
  ComputeBoneMatrix(m, bone, *level.GetAnimation(1), *level.GetAnimation(0));
  // Unturned axes, then the move (1, 2, 3). Exact comparison works because the coordinates of
  // BonePoints are sums of powers of two.
  EXPECT_EQ(Elements(m), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));
}

TEST(RtmBones, AFlatReferenceSolvesAsFarAsTheEliminationGets)
{
  // Reference points in one plane leave the system singular; the matrix is whatever the
  // partial inverse gives, and nothing stops.
  BoneReference bone;
  // The reference is filled in by hand, so the solving step runs on flat points whatever the
  // search would make of them.
  bone.slot = 0;
  for (int m = 0; m < 4; ++m) bone.points[m] = m;
  ObjectData level;
  AddBone(level, "flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  AddRestPhase(level);
  Matrix4P m;
  ComputeBoneMatrix(m, bone, *level.GetAnimation(0), *level.GetAnimation(0));
  // Checks no more than that the elements are finite, since a singular system has no single right
  // answer.
  EXPECT_TRUE(m.IsFinite());
}

TEST(RtmExport, ARigidTwoBoneMotionGivesTheExactMatrices)
{
  ObjectData level;
  AddBone(level, "arm");
  AddBone(level, "leg", Vector3P(-2, 4, 1));
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t i, const Vector3P &p) {
    return i < 4 ? p + Vector3P(1, 2, 3) : QuarterTurn(p) + Vector3P(0, 0, 1);
  });
  std::string path = TempFileName("rigid.rtm");
  ASSERT_EQ(level.ExportRTM(path.c_str(), 0, 0), 0);
  RtmAnimation animation = ReadBack(path);
  ASSERT_EQ(animation.bones.Size(), 2);
  // Two phases give one frame, because phase 0 is what the matrices are measured from.
  ASSERT_EQ(animation.times.Size(), 1);
  EXPECT_STREQ(animation.bones[0].text, "arm");
  EXPECT_STREQ(animation.bones[1].text, "leg");
  EXPECT_EQ(animation.times[0], 0.5f);
  EXPECT_STREQ(animation.records[0].name.text, "arm");
  EXPECT_EQ(Elements(animation.records[0].matrix), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));
  EXPECT_STREQ(animation.records[1].name.text, "leg");
  std::vector<float> leg = Elements(animation.records[1].matrix);
  // The matrix acts on positions in the level, so the leg's offset does not show up in the
  // translation. Its first point (-2, 4, 1) turns to (-4, -2, 1) and moves to (-4, -2, 2).
  std::vector<float> expected{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1};
  EXPECT_EQ(leg, expected);
}

TEST(RtmExport, TheBinaryBytesOfASmallExport)
{
  ObjectData level;
  AddBone(level, "b");
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t, const Vector3P &p) { return p + Vector3P(1, 0, 0); });
  std::string path = TempFileName("small.rtm");
  // The z step comes before the x step in the call, while the file stores x, y, z: 2.5 and -1 here
  // become -1, 0, 2.5 below.
  ASSERT_EQ(level.ExportRTM(path.c_str(), 2.5f, -1), 0);
  RtmBytes expected;
  // After the signature and the three steps come the number of frames, the number of bones and the
  // bone names.
  expected.Text("RTM_0101", 8).F32(-1).F32(0).F32(2.5f).U32(1).U32(1).Name("b");
  // A frame is its time followed by a name and a matrix per bone, so names appear again in the
  // frames.
  expected.F32(0.5f).Name("b").Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0});
  EXPECT_EQ(ReadFileBytes(path), expected.bytes);
}

TEST(RtmExport, TheTextListingLines)
{
  ObjectData level;
  AddBone(level, "b");
  AddBone(level, "a bone name longer than thirty-one characters");
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t, const Vector3P &p) { return p + Vector3P(1, 0, 0); });
  AddMovedPhase(level, 1.25f, [](int32_t, const Vector3P &p) { return p + Vector3P(0, 0.5f, 0); });
  // The ending selects the text listing, and capitals are accepted.
  std::string path = TempFileName("listing.rtm.TXT");
  // The tiny x step shows that numbers are printed in short form, with an exponent where needed.
  // The listing also keeps the long bone name whole, unlike the binary form.
  ASSERT_EQ(level.ExportRTM(path.c_str(), 2.5f, 0.000012f), 0);
  EXPECT_EQ(ReadFileBytes(path), "XStep length=1.2e-05\r\n"
                                 "YStep length=0\r\n"
                                 "ZStep length=2.5\r\n"
                                 "b\r\n"
                                 "a bone name longer than thirty-one characters\r\n"
                                 "Key 0.5\r\n"
                                 "b={1,0,0,0,1,0,0,0,1,1,0,0,};\r\n"
                                 "a bone name longer than thirty-one characters={1,0,0,0,1,0,0,0,1,1,0,0,};\r\n"
                                 "Key 1.25\r\n"
                                 "b={1,0,0,0,1,0,0,0,1,0,0.5,0,};\r\n"
                                 "a bone name longer than thirty-one characters={1,0,0,0,1,0,0,0,1,0,0.5,0,};\r\n");
}

TEST(RtmExport, BinaryNamesAreCutToThirtyOneCharacters)
{
  ObjectData level;
  AddBone(level, "0123456789012345678901234567890123456789");
  AddRestPhase(level);
  AddRestPhase(level, 1);
  std::string path = TempFileName("long.rtm");
  ASSERT_EQ(level.ExportRTM(path.c_str(), 0, 0), 0);
  RtmAnimation animation = ReadBack(path);
  ASSERT_EQ(animation.bones.Size(), 1);
  // The name has 40 characters; 31 of them and a closing zero fill the 32-byte field.
  EXPECT_STREQ(animation.bones[0].text, "0123456789012345678901234567890");
}

TEST(RtmExport, OnePhaseExportsNothingAndTwoPhasesOneFrame)
{
  ObjectData level;
  AddBone(level, "b");
  AddRestPhase(level);
  std::string path = TempFileName("nothing.rtm");
  // A file left by an earlier run would make the check that nothing was written fail.
  std::remove(path.c_str());
  // A single phase leaves no frame after the rest pose, which has its own return value, distinct
  // from the -1 for a file that can't be written.
  EXPECT_EQ(level.ExportRTM(path.c_str(), 0, 0), -2);
  EXPECT_FALSE(std::ifstream(path).good());
  AddRestPhase(level, 1);
  EXPECT_EQ(level.ExportRTM(path.c_str(), 0, 0), 0);
  EXPECT_EQ(ReadBack(path).times.Size(), 1);
}

TEST(RtmExport, AFileThatCannotBeWrittenIsReported)
{
  ObjectData level;
  AddRestPhase(level);
  // The second phase is needed to get as far as opening the file; with one phase the result would
  // be -2.
  AddRestPhase(level, 1);
  std::string path = TempFileName("no such folder/anim.rtm");
  EXPECT_EQ(level.ExportRTM(path.c_str(), 0, 0), -1);
}

TEST(RtmExport, ABoneWithoutReferenceExportsTheIdentityAfterOneWarning)
{
  WarningRecorder recorder;
  ObjectData level;
  AddBone(level, "three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t, const Vector3P &p) { return p + Vector3P(1, 0, 0); });
  AddMovedPhase(level, 1, [](int32_t, const Vector3P &p) { return p + Vector3P(2, 0, 0); });
  std::string path = TempFileName("identity.rtm");
  ASSERT_EQ(level.ExportRTM(path.c_str(), 0, 0), 0);
  // Two frames but one warning: the reference is looked up once for the export, not again for the
  // frames.
  EXPECT_EQ(GWarnings, std::vector<std::string>{"three"});
  RtmAnimation animation = ReadBack(path);
  ASSERT_EQ(animation.records.Size(), 2);
  for (const RtmRecord &record : animation.records) EXPECT_EQ(Elements(record.matrix), Elements(M4IdentityP));
}

TEST(RtmExport, WithStepsTakesTheMeasuredMotionOut)
{
  ObjectData level;
  AddBone(level, "b");
  level.GetSelection()->SelectAll();
  // Saves the current selection, here the whole bone, under a name whose mark keeps it out of the
  // bones.
  level.SaveNamedSel("*feet");
  for (float t : {0.0f, 0.5f, 1.0f})
    AddMovedPhase(level, t, [t](int32_t, const Vector3P &p) { return p + Vector3P(2 * t, 0, 0); });
  std::string path = TempFileName("steps.rtm");
  ASSERT_EQ(ExportRTMWithSteps("*feet", level, path.c_str()), 0);
  RtmAnimation animation = ReadBack(path);
  EXPECT_NEAR(animation.stepX, 2, 1e-6);
  EXPECT_EQ(animation.stepZ, 0);
  ASSERT_EQ(animation.records.Size(), 2) << "one bone; \"*feet\" is no bone";
  // Taking 2 * t back out of the phases puts the points in their rest positions, which leaves
  // identity matrices.
  for (const RtmRecord &record : animation.records) ExpectNearIdentity(record.matrix, "no motion is left");
  EXPECT_EQ((*level.GetAnimation(2))[0].x, 2) << "the level itself is not changed";

  // A step taken out before is put back first: "Step" 1 is a motion of t along z.
  level.SetNamedProp("Step", "1");
  // The phases have no motion along z themselves. Putting the step back shifts them by 0, 0.5 and
  // 1, which is then measured as 1 and taken out again, so the frames are at rest as before.
  ASSERT_EQ(ExportRTMWithSteps("*feet", level, path.c_str()), 0);
  animation = ReadBack(path);
  EXPECT_NEAR(animation.stepX, 2, 1e-6);
  EXPECT_NEAR(animation.stepZ, 1, 1e-6);
  for (const RtmRecord &record : animation.records) ExpectNearIdentity(record.matrix, "no motion is left");
}

TEST(RtmExport, WithoutASelectionTheStepsComeFromTheProperties)
{
  ObjectData level;
  AddBone(level, "b");
  AddRestPhase(level);
  AddRestPhase(level, 1);
  // Reading stops at the first character that cannot belong to the number: 1.5e1 gives 15 and
  // "junk" is passed over.
  level.SetNamedProp("step", "1.5e1junk");
  level.SetNamedProp("XStep", "0x10");
  std::string path = TempFileName("props.rtm");
  ASSERT_EQ(ExportRTMWithSteps("", level, path.c_str()), 0);
  RtmAnimation animation = ReadBack(path);
  EXPECT_EQ(animation.stepZ, 15);
  EXPECT_EQ(animation.stepX, 0) << "no hexadecimal numbers";
  // A selection that does not exist is treated like an empty name: the step again comes from the
  // property.
  ASSERT_EQ(ExportRTMWithSteps("missing", level, path.c_str()), 0);
  EXPECT_EQ(ReadBack(path).stepZ, 15);
}

TEST(RtmImport, ExportThenImportReproducesTheFrames)
{
  ObjectData level;
  AddBone(level, "arm");
  AddBone(level, "leg", Vector3P(5, 0, 0));
  AddRestPhase(level);
  AddMovedPhase(level, 0.5f, [](int32_t i, const Vector3P &p) {
    return i < 4 ? p + Vector3P(1, 2, 3) : QuarterTurn(p) + Vector3P(0, 0, 1);
  });
  AddMovedPhase(level, 1, [](int32_t i, const Vector3P &p) {
    // Doubling the arm is no rigid motion, so this frame also shows that scale survives the trip
    // through the file.
    return i < 4 ? p * 2 : QuarterTurn(QuarterTurn(p)) + Vector3P(0.5f, 0, 0);
  });
  std::string path = TempFileName("roundtrip.rtm");
  ASSERT_EQ(level.ExportRTM(path.c_str(), 3, 4), 0);

  ObjectData imported(level);
  // Makes a moved phase current in the copy, so the checks below would catch an import that took
  // the rest pose from the current positions.
  imported.UseAnimation(2);
  ASSERT_EQ(imported.ImportRTM(path.c_str()), 0);
  // The phases copied from the level are replaced, not extended: one rest phase plus the two
  // frames of the file.
  ASSERT_EQ(imported.NAnimations(), 3);
  // The rest phase gets a time before zero, ahead of the file's frames.
  EXPECT_EQ(imported.GetAnimation(0)->GetTime(), -0.5f);
  EXPECT_EQ(imported.CurrentAnimation(), 0);
  for (int32_t k = 1; k < 3; ++k)
  {
    EXPECT_EQ(imported.GetAnimation(k)->GetTime(), level.GetAnimation(k)->GetTime());
    for (int32_t i = 0; i < level.NPoints(); ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR((*imported.GetAnimation(k))[i][c], (*level.GetAnimation(k))[i][c], 1e-5)
            << "phase " << k << " point " << i;
  }
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    EXPECT_EQ((*imported.GetAnimation(0))[i], (*level.GetAnimation(0))[i]) << "the rest pose is phase 0";
    EXPECT_EQ(imported.Point(i).Position(), (*level.GetAnimation(0))[i]);
  }
  // The steps passed to the export come back as text with six decimals, z as "step" and x as
  // "xStep".
  EXPECT_STREQ(imported.GetNamedProp("step"), "3.000000");
  EXPECT_STREQ(imported.GetNamedProp("xStep"), "4.000000");
}

TEST(RtmImport, TheOlderFormImportsItsSingleStepAlongZ)
{
  ObjectData level;
  AddBone(level, "b");
  RtmBytes file;
  // This form has one step where the newer one has three, so the counts follow eight bytes
  // earlier.
  file.Text("RTM_0100", 8).F32(2.5f).U32(1).U32(1).Name("b");
  file.F32(0.25f).Name("b").Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 7});
  std::string path = TempFileName("old.rtm");
  WriteWholeFile(path, file.bytes);
  ASSERT_EQ(level.ImportRTM(path.c_str()), 0);
  EXPECT_STREQ(level.GetNamedProp("step"), "2.500000");
  EXPECT_STREQ(level.GetNamedProp("xStep"), "0.000000");
  // The level had no phases before, so the rest phase is made from its points.
  ASSERT_EQ(level.NAnimations(), 2);
  EXPECT_EQ(level.GetAnimation(1)->GetTime(), 0.25f);
  // Point 3 rests at z = 1 and moves by 7.
  EXPECT_EQ((*level.GetAnimation(1))[3], Vector3P(0.0625f, 0, 8));
}

TEST(RtmImport, PointsBlendTheirBonesByWeight)
{
  ObjectData level;
  AddBone(level, "a", {{1, 1, 1}});
  Selection both(&level);
  // Point 0 now belongs to "a" and "b" with equal weight, so each of them counts half.
  both.SetPointWeight(0, 255);
  level.SaveNamedSel("b", &both);
  // A weight of 128 on a point with no other bone still gives the full move, as the (5, 3, 3)
  // below shows: weights count relative to their sum.
  AddBone(level, "c", {{3, 3, 3}}, 128);
  AddPoint(level, 9, 9, 9); // in no bone
  AddBone(level, "unlisted", {{4, 4, 4}});
  RtmBytes file;
  // Three frames of three bones. The frames below therefore hold three records each, even where a
  // name is unknown or listed out of order.
  file.Text("RTM_0101", 8).F32(0).F32(0).F32(0).U32(3).U32(3).Name("a").Name("b").Name("c");
  const std::initializer_list<float> moveX = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
  const std::initializer_list<float> moveY = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0};
  // Frame 1: "c" is missing and gets the zero matrix; an unknown name is passed over.
  file.F32(0.5f).Name("a").Matrix(moveX).Name("b").Matrix(moveY).Name("nobody").Matrix(moveX);
  // Frame 2 repeats frame 1's time and is dropped.
  file.F32(0.50005f).Name("a").Matrix(moveY).Name("b").Matrix(moveY).Name("c").Matrix(moveY);
  // Frame 3 lists the bones in another order, and a named selection outside the list.
  file.F32(1).Name("c").Matrix(moveX).Name("a").Matrix(moveY).Name("unlisted").Matrix(moveY);
  std::string path = TempFileName("blend.rtm");
  WriteWholeFile(path, file.bytes);
  ASSERT_EQ(level.ImportRTM(path.c_str()), 0);
  // The rest phase and frames 1 and 3.
  ASSERT_EQ(level.NAnimations(), 3);
  const AnimationPhase &first = *level.GetAnimation(1);
  // The moves alone give (3, 1, 1) and (1, 5, 1); their mean is (2, 3, 1).
  EXPECT_EQ(first[0], Vector3P(2, 3, 1)) << "half of a's move and half of b's";
  EXPECT_EQ(first[1], Vector3P(0, 0, 0)) << "a bone missing from the frame contributes the zero matrix";
  EXPECT_EQ(first[2], Vector3P(9, 9, 9));
  EXPECT_EQ(first[3], Vector3P(4, 4, 4)) << "a selection the header does not list is no bone";
  const AnimationPhase &last = *level.GetAnimation(2);
  EXPECT_EQ(last.GetTime(), 1);
  // "a" alone gives (1, 5, 1). It still has half the weight, and the zero matrix of "b" adds
  // nothing to it.
  EXPECT_EQ(last[0], Vector3P(0.5f, 2.5f, 0.5f)) << "half of a's move along y; b is missing";
  EXPECT_EQ(last[1], Vector3P(5, 3, 3));
  EXPECT_EQ(last[3], Vector3P(4, 4, 4));
}

TEST(RtmImport, AFileThatCannotBeImportedLeavesTheLevelAsItWas)
{
  ObjectData level;
  AddBone(level, "b");
  AddRestPhase(level, 0);
  AddMovedPhase(level, 1, [](int32_t, const Vector3P &p) { return p * 3; });
  // Sets up what a failed import could disturb: the current phase, a step property and a cleared
  // dirty flag.
  level.UseAnimation(1);
  level.SetNamedProp("step", "7");
  level.ClearDirty();

  RtmBytes valid;
  valid.Text("RTM_0101", 8).F32(1).F32(0).F32(2).U32(1).U32(1).Name("b");
  valid.F32(0.5f).Name("b").Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  RtmBytes notANumber;
  // One frame and no bones, so the time comes right after the header and the file is complete;
  // what is wrong is the value itself.
  notANumber.Text("RTM_0101", 8).F32(1).F32(0).F32(2).U32(1).U32(0).F32(std::bit_cast<float>(0x7FC00000u));
  RtmBytes tooMany;
  // The file ends after the counts. Sizes computed from them would also overflow 32 bits, so the
  // reader has to reject them before using them.
  tooMany.Text("RTM_0101", 8).F32(1).F32(0).F32(2).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
  std::string foreign = valid.bytes;
  foreign[7] = '2';
  // The header takes 28 bytes: signature 8, steps 12, counts 8. A cut at 20 therefore loses the
  // counts, and a cut at 40 falls twelve bytes into the first name.
  struct Case
  {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"foreign signature", foreign},
      {"cut in the header", valid.bytes.substr(0, 20)},
      {"cut in the names", valid.bytes.substr(0, 40)},
      {"cut in the last frame", valid.bytes.substr(0, valid.bytes.size() - 1)},
      {"counts beyond the file", tooMany.bytes},
      {"a time that is no number", notANumber.bytes},
  };
  std::string path = TempFileName("damaged.rtm");
  for (const Case &c : cases)
  {
    WriteWholeFile(path, c.bytes);
    EXPECT_EQ(level.ImportRTM(path.c_str()), -1) << c.what;
    // The same level goes through all the cases, so a change made by one would show up here.
    // ASSERT guards the access to phase 1 below.
    ASSERT_EQ(level.NAnimations(), 2) << c.what;
    EXPECT_EQ(level.CurrentAnimation(), 1) << c.what;
    EXPECT_EQ(level.GetAnimation(1)->GetTime(), 1) << c.what;
    EXPECT_STREQ(level.GetNamedProp("step"), "7") << c.what;
    EXPECT_FALSE(level.IsDirty()) << c.what;
  }
  EXPECT_EQ(level.ImportRTM(TempFileName("missing.rtm").c_str()), -1);
  EXPECT_EQ(level.NAnimations(), 2);

  WriteWholeFile(path, valid.bytes + "trailing bytes are not read");
  EXPECT_EQ(level.ImportRTM(path.c_str()), 0);
  EXPECT_EQ(level.NAnimations(), 2);
  // The old phase 1 had time 1, so 0.5 shows that the frame came from the file although the number
  // of phases is unchanged.
  EXPECT_EQ(level.GetAnimation(1)->GetTime(), 0.5f);
}

TEST(RtmImport, TheRestPoseIsTheFirstPhaseEvenWhenAnotherWasCurrent)
{
  ObjectData level;
  AddBone(level, "b");
  AddMovedPhase(level, 0, [](int32_t, const Vector3P &p) { return p * 2; });
  AddMovedPhase(level, 1, [](int32_t, const Vector3P &p) { return p * 3; });
  level.UseAnimation(1);
  RtmBytes file;
  // A header with no frames and no bones is a valid file; importing it leaves the rest phase
  // alone.
  file.Text("RTM_0101", 8).F32(0).F32(0).F32(0).U32(0).U32(0);
  std::string path = TempFileName("empty.rtm");
  WriteWholeFile(path, file.bytes);
  ASSERT_EQ(level.ImportRTM(path.c_str()), 0);
  ASSERT_EQ(level.NAnimations(), 1);
  EXPECT_EQ(level.GetAnimation(0)->GetTime(), -0.5f);
  // Point 1 starts at (1, 0, 0), doubled in phase 0 and tripled in the current phase 1; an import
  // resting on the current phase would give 3.
  EXPECT_EQ(level.Point(1).Position(), Vector3P(2, 0, 0)) << "phase 0's positions";
  EXPECT_TRUE(level.IsDirty());
}
