/*
 * Saves small models and loads files, whole, old, cut or binarized, then checks the answer, the
 * levels left and the changed mark. Load answers 0 for a full read, 1 for a model read in part,
 * which stays dirty, and -1 for a failure. Round trips start from MakeModel, while other inputs
 * are put together with LeBytes and reach Load through LoadBytes. In an MLOD file a tag, a version
 * and a level count come first, then each level's body followed by its resolution.
 */
#include "base/tests/support/testFiles.hpp"
#include "leBytes.hpp"
#include "levelBuilder.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace
{
// A level of one triangle over three points at x offset dx, with a mass per point.
void FillLevel(ObjectData &level, float dx, float mass = 0)
{
  AddPoint(level, dx, 0, 0);
  AddPoint(level, dx + 1, 0, 0);
  AddPoint(level, dx, 1, 0);
  AddFace(level, {0, 1, 2});
  level.Face(0).texture.SetText("tex.paa");
  level.Mass().Validate();
  for (int32_t i = 0; i < 3; ++i) level.Mass()[i] = mass;
  level.GetSelection()->SetPointSelected(1, true);
  level.SaveNamedSel("part");
}

// Gives four levels in ascending order of resolution. The level at 2 is shifted by 5 along x, so a
// comparison of first points notices levels that changed places, and the masses 1 and 2 tell the
// first level from the others.
LODObject MakeModel()
{
  LODObject stack(1);
  FillLevel(*stack.Level(0), 0, 1);
  for (float resolution : {LODObject::GeometryResolution, 2.0f, 1e15f})
  {
    ObjectData level;
    FillLevel(level, resolution == 2.0f ? 5.0f : 0.0f, 2);
    stack.AddLevel(level, resolution);
  }
  // Adding levels marks the stack as changed; the model is handed out as if nothing had been
  // edited.
  stack.ClearDirty();
  return stack;
}

// Gives the model's bytes without a file, so they can be compared or cut. A failed write is
// reported here, but the string is still returned.
std::string SaveData(const LODObject &stack)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(LODObject::SaveData(out, true, stack, false), 0);
  return out.str();
}

// The bytes of one level in its binary form, for hand-made files.
std::string LevelBytes(ObjectData &level)
{
  std::ostringstream out(std::ios::binary);
  // The last argument asks for the mass tag, which is written even for a level without points.
  EXPECT_EQ(level.SaveBinary(out, true, false, true), 0);
  return out.str();
}

// Load takes a path, so the bytes go through a temporary file that is removed before the answer is
// returned. What the stack held before is replaced.
int32_t LoadBytes(LODObject &stack, const std::string &bytes)
{
  std::string path = TempFileName("model.p3d");
  WriteWholeFile(path, bytes);
  int32_t result = LODObject::Load(stack, path.c_str());
  std::remove(path.c_str());
  return result;
}

bool WriteExtra(std::ostream &out, void *) { return bool(out.write("EXTRA", 5)); }
bool ReadExtra(std::istream &in, void *)
{
  char extra[5];
  // The comparison runs only when all five bytes were read, so a short file makes the callback
  // refuse.
  return in.read(extra, 5) && std::string(extra, 5) == "EXTRA";
}
bool Refuse(std::istream &, void *) { return false; }
} // namespace

TEST(ModelFile, AModelSavedAndLoadedIsTheSameAndWritesTheSameBytes)
{
  LODObject stack = MakeModel();
  std::string path = TempFileName("model.p3d");
  ASSERT_EQ(LODObject::Save(path.c_str(), stack, true, WriteExtra), 0);
  std::string bytes = ReadFileBytes(path);
  // The header takes 12 bytes: the tag at 0, the version at 4 and the level count at 8.
  EXPECT_EQ(bytes.substr(0, 4), "MLOD");
  EXPECT_EQ(LittleU32(bytes, 4), 257u);
  EXPECT_EQ(LittleU32(bytes, 8), 4u);

  LODObject back(0);
  ASSERT_EQ(LODObject::Load(back, path.c_str(), ReadExtra), 0);
  EXPECT_FALSE(back.IsDirty());
  ASSERT_EQ(back.NLevels(), 4);
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(back.Resolution(i), stack.Resolution(i));
    EXPECT_EQ(back.Level(i)->Point(0).Position(), stack.Level(i)->Point(0).Position());
    EXPECT_STREQ(back.Level(i)->NamedSelName(0), "part");
  }
  int32_t geometry = back.FindLevelExact(LODObject::GeometryResolution);
  EXPECT_EQ(back.Level(geometry)->Mass()[0], 2.0f);
  EXPECT_EQ(back.Level(0)->Mass()[0], 0.0f) << "only the geometry level carries a mass tag";

  std::string again = TempFileName("again.p3d");
  // The same callback must write again, or the five extra bytes would be absent and the two files
  // would differ.
  ASSERT_EQ(LODObject::Save(again.c_str(), back, true, WriteExtra), 0);
  EXPECT_EQ(ReadFileBytes(again), bytes);
  std::remove(path.c_str());
  std::remove(again.c_str());
}

TEST(ModelFile, OldBodyFormSavesAndLoads)
{
  LODObject stack = MakeModel();
  std::string path = TempFileName("old.p3d");
  ASSERT_EQ(LODObject::Save(path.c_str(), stack, false), 0);
  std::string bytes = ReadFileBytes(path);
  // The 12 header bytes stay in front, so the first level's own tag starts at 12; this is where
  // the older body form shows.
  EXPECT_EQ(bytes.substr(12, 4), "SP3X");
  LODObject back(0);
  ASSERT_EQ(LODObject::Load(back, path.c_str()), 0);
  EXPECT_EQ(back.NLevels(), 4);
  std::remove(path.c_str());
}

TEST(ModelFile, Version9999ReadsAsOneAndVersion0MovesTheMass)
{
  ObjectData first;
  FillLevel(first, 0, 5);
  ObjectData geometry;
  FillLevel(geometry, 0, 0);
  LeBytes b;
  // Only the first level has mass, 5 at each point, so the two version numbers can be told apart
  // by where the 5 ends up.
  b.Text("MLOD").U32(9999).U32(2).Raw(LevelBytes(first)).F32(1).Raw(LevelBytes(geometry)).F32(1e13f);
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, b.Str()), 0);
  EXPECT_EQ(stack.Level(0)->Mass()[0], 5.0f) << "version 1 keeps the mass where it is";

  LeBytes old;
  old.Text("MLOD").U32(0).U32(2).Raw(LevelBytes(first)).F32(1).Raw(LevelBytes(geometry)).F32(1e13f);
  // The geometry points lie exactly on those of the first level, so each takes the 5 of its
  // counterpart and the first level is left with 0.
  ASSERT_EQ(LoadBytes(stack, old.Str()), 0);
  EXPECT_EQ(stack.Level(1)->Mass()[0], 5.0f);
  EXPECT_EQ(stack.Level(0)->Mass()[0], 0.0f);
}

TEST(ModelFile, OldFormMassGoesToTheClosestGeometryPoint)
{
  ObjectData first;
  AddPoint(first, 0, 0, 0);
  first.Mass().Validate();
  first.Mass()[0] = 5;
  ObjectData geometry;
  // This point is close enough to take the whole 5. A spread by inverse squared distance would
  // leave about 0.00006 on the point at 3, which the exact comparison with 0 below would catch.
  AddPoint(geometry, 0.01f, 0, 0);
  AddPoint(geometry, 3, 0, 0);
  ObjectData other;
  AddPoint(other, 0, 0, 0);
  other.Mass().Validate();
  other.Mass()[0] = 7;
  // Level 2 carries a mass tag only as the geometry level would: write it as one.
  std::ostringstream otherBytes(std::ios::binary);
  other.SaveBinary(otherBytes, true, false, true);
  LeBytes b;
  // The NLOD header has no version: the level count follows the tag directly.
  b.Text("NLOD").U32(3).Raw(LevelBytes(first)).F32(1).Raw(otherBytes.str()).F32(2).Raw(LevelBytes(geometry)).F32(1e13f);
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, b.Str()), 0);
  ASSERT_EQ(stack.NLevels(), 3);
  EXPECT_EQ(stack.Level(2)->Mass()[0], 5.0f);
  EXPECT_EQ(stack.Level(2)->Mass()[1], 0.0f);
  EXPECT_EQ(stack.Level(1)->Mass()[0], 0.0f) << "every other level loses its mass";
  EXPECT_EQ(stack.Level(0)->Mass()[0], 0.0f);
  // Equal first and last positions mean that the bytes hold no more than one mass tag.
  EXPECT_EQ(SaveData(stack).find("#Mass#"), SaveData(stack).rfind("#Mass#")) << "and writes none";
}

TEST(ModelFile, ALevelWhoseFileGaveItMassWritesItsMassTagBack)
{
  // A second geometry-like level with a mass tag, and an empty level whose file holds an
  // empty mass tag: both come back byte for byte; a level without one gains none.
  ObjectData heavy;
  FillLevel(heavy, 0, 4);
  ObjectData empty;
  std::ostringstream emptyBytes(std::ios::binary);
  ASSERT_EQ(empty.SaveBinary(emptyBytes, true, false, true), 0);
  ASSERT_NE(emptyBytes.str().find("#Mass#"), std::string::npos);
  ObjectData plain;
  FillLevel(plain, 1, 0);
  std::ostringstream plainBytes(std::ios::binary);
  ASSERT_EQ(plain.SaveBinary(plainBytes, true, false, false), 0);
  LeBytes b;
  b.Text("MLOD").U32(0x101).U32(3);
  // The resolutions ascend, so the sorted stack keeps the order of the file and the saved bytes
  // can be compared with the input directly.
  b.Raw(plainBytes.str()).F32(1).Raw(LevelBytes(heavy)).F32(2e13f).Raw(emptyBytes.str()).F32(3e13f);
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, b.Str()), 0);
  ASSERT_EQ(stack.NLevels(), 3);
  EXPECT_FALSE(stack.Level(0)->HasMassFromFile());
  EXPECT_TRUE(stack.Level(1)->HasMassFromFile());
  EXPECT_TRUE(stack.Level(2)->HasMassFromFile());
  EXPECT_EQ(stack.Level(1)->Mass()[2], 4.0f);
  EXPECT_EQ(SaveData(stack), b.Str()) << "no level gains or loses its mass tag";
  LODObject copy(stack);
  EXPECT_EQ(SaveData(copy), b.Str()) << "a copy keeps what its source would write";
}

TEST(ModelFile, OldFormMassIsSpreadByInverseSquaredDistance)
{
  ObjectData first;
  AddPoint(first, 0, 0, 0);
  first.Mass().Validate();
  first.Mass()[0] = 10;
  ObjectData geometry;
  AddPoint(geometry, 1, 0, 0);
  AddPoint(geometry, 0, 2, 0);
  LeBytes b;
  b.Text("NLOD").U32(2).Raw(LevelBytes(first)).F32(1).Raw(LevelBytes(geometry)).F32(1e13f);
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, b.Str()), 0);
  // The distances 1 and 2 give the weights 1 and 1/4, together 1.25, so the mass 10 splits into 10
  // / 1.25 = 8 and 2.5 / 1.25 = 2.
  EXPECT_FLOAT_EQ(stack.Level(1)->Mass()[0], 8.0f);
  EXPECT_FLOAT_EQ(stack.Level(1)->Mass()[1], 2.0f);

  // With nothing to spread, the geometry level must not be overwritten with zeros: its own 3
  // stays.
  first.Mass()[0] = 0;
  ObjectData heavy;
  AddPoint(heavy, 1, 0, 0);
  heavy.Mass().Validate();
  heavy.Mass()[0] = 3;
  LeBytes none;
  none.Text("NLOD").U32(2).Raw(LevelBytes(first)).F32(1).Raw(LevelBytes(heavy)).F32(1e13f);
  ASSERT_EQ(LoadBytes(stack, none.Str()), 0);
  EXPECT_EQ(stack.Level(1)->Mass()[0], 3.0f) << "without mass in level 0 every mass stays as read";
}

TEST(ModelFile, ABinarizedFileLoadsAsABoxThatCannotBeSaved)
{
  // A block of 149 bytes, zero except for the fields set below by byte offset. The floats go in
  // with memcpy because the buffer holds plain bytes.
  char info[149] = {};
  LeBytes block;
  auto f32 = [&](int at, float v) { std::memcpy(info + at, &v, 4); };
  f32(4, 2.5f);
  f32(44, 0.75f);
  // The box runs from (-1, -2, -3) to (1, 2, 3); the 10 set on the next line shifts it along x, to
  // 9 and 11.
  f32(48, -1), f32(52, -2), f32(56, -3), f32(60, 1), f32(64, 2), f32(68, 3);
  f32(72, 10), f32(76, 0), f32(80, 0);
  info[144] = 1, info[147] = 5;
  LeBytes b;
  // Here the resolutions stand together before the block, not behind each level. The text at the
  // end is not needed for a full read, so the load still answers 0.
  b.Text("ODOL").U32(7).U32(3).F32(1).F32(2).F32(1e13f).Raw(std::string(info, 149)).Text("rest of the file");
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, b.Str()), 0);
  ASSERT_EQ(stack.NLevels(), 3);
  const ObjectData &box = *stack.Level(2);
  EXPECT_EQ(stack.Resolution(2), 1e13f);
  ASSERT_EQ(box.NPoints(), 8);
  EXPECT_EQ(box.Point(0).Position(), Vector3P(9, -2, -3));
  EXPECT_EQ(box.Point(7).Position(), Vector3P(11, 2, 3));
  // 5 is 101 in binary: the corner takes the upper x and z and the lower y, so the middle bit
  // chooses y.
  EXPECT_EQ(box.Point(5).Position(), Vector3P(11, -2, 3));
  ASSERT_EQ(box.NFaces(), 6);
  EXPECT_EQ(box.Face(2).vs[0].point, 3);
  EXPECT_STREQ(box.GetNamedProp("autocenter"), "1");
  EXPECT_STREQ(box.GetNamedProp("-canOcclude"), "0");
  EXPECT_STREQ(box.GetNamedProp("-canBeOccluded"), "1");
  EXPECT_STREQ(box.GetNamedProp("-spehere"), "2.5");
  EXPECT_STREQ(box.GetNamedProp("-viewDensity"), "0.75");
  EXPECT_STREQ(box.NamedSelName(0), "Binarized model, cannot import - loaded fake for some calculations");
  EXPECT_GT(box.NNormals(), 0);

  std::string path = TempFileName("binarized.p3d");
  // The file has content beforehand, so a save that emptied it before refusing would be noticed.
  WriteWholeFile(path, "keep");
  EXPECT_EQ(LODObject::Save(path.c_str(), stack, true), -1);
  EXPECT_EQ(ReadFileBytes(path), "keep") << "the placeholder never replaces the file";
  std::remove(path.c_str());
}

TEST(ModelFile, ABinarizedFileWithACrazyCountKeepsThirtyTwoLevels)
{
  LeBytes forty;
  forty.Text("ODOL").U32(7).U32(40);
  for (int i = 0; i < 40; ++i) forty.F32(float(i));
  // The block comes after all 40 resolutions, so the 8 that find no room must still be read to
  // reach it.
  forty.Raw(std::string(149, '\0'));
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, forty.Str()), 1) << "read in part, as a model of 40 level bodies is";
  EXPECT_EQ(stack.NLevels(), 32) << "the resolutions past 32 are passed over";
  EXPECT_TRUE(stack.IsDirty());
  EXPECT_TRUE(stack.IsBinarizedPlaceholder());
  LeBytes b;
  // The count is over four billion, or -16 if taken as a signed number, while only 40 resolutions
  // follow. Loading has to stop at the end of the data and keep the 32 levels it has room for.
  b.Text("ODOL").U32(7).U32(0xFFFFFFF0u);
  for (int i = 0; i < 40; ++i) b.F32(float(i));
  ASSERT_EQ(LoadBytes(stack, b.Str()), 1) << "the file ends long before the resolutions it counts";
  EXPECT_EQ(stack.NLevels(), 32);
  LeBytes none;
  none.Text("ODOL").U32(7).U32(0);
  EXPECT_EQ(LoadBytes(stack, none.Str()), -1);
  EXPECT_EQ(stack.NLevels(), 1);
}

// A binarized file cut among its resolutions or inside its information block is read in
// part: the levels whose resolutions were read, answer 1 and the model marked changed, as
// for a level file read in part; cut before its first resolution it is not a model.
TEST(ModelFile, ABinarizedFileCutShortIsReadInPart)
{
  char info[149] = {};
  // Only the x bounds are set, so the box is flat and its corner 7 is (4, 0, 0), as the last check
  // expects.
  const float lowest = -4, highest = 4;
  std::memcpy(info + 48, &lowest, 4);
  std::memcpy(info + 60, &highest, 4);
  LeBytes b;
  b.Text("ODOL").U32(7).U32(6);
  for (int i = 1; i <= 6; ++i) b.F32(float(i));
  b.Raw(std::string(info, 149));
  const std::string whole = b.Str();
  // Tag, version and count take 12 bytes and six floats 24, so the block starts at 36 and the
  // whole file has 185 bytes. A cut at 22 falls inside the third resolution and leaves two levels,
  // the same as a cut at 20.
  const size_t resolutions = 12, infoStart = resolutions + 6 * 4;
  struct Cut
  {
    const char *where;
    size_t length;
    int32_t result;
    int32_t levels;
  };
  const Cut cuts[] = {
      {"before the first resolution", resolutions, -1, 1},
      {"after two of the six resolutions", resolutions + 8, 1, 2},
      {"inside the third resolution", resolutions + 10, 1, 2},
      {"after the resolutions", infoStart, 1, 6},
      {"inside the information block", infoStart + 60, 1, 6},
      {"one byte before the end", whole.size() - 1, 1, 6},
      {"whole", whole.size(), 0, 6},
  };
  for (const Cut &cut : cuts)
  {
    SCOPED_TRACE(cut.where);
    LODObject stack(0);
    EXPECT_EQ(LoadBytes(stack, whole.substr(0, cut.length)), cut.result);
    EXPECT_EQ(stack.NLevels(), cut.levels);
    if (cut.result == 1) EXPECT_TRUE(stack.IsDirty()) << "a model read in part stays marked changed";
  }
  LODObject stack(0);
  ASSERT_EQ(LoadBytes(stack, whole), 0);
  EXPECT_EQ(stack.Level(0)->Point(7).Position(), Vector3P(4, 0, 0)) << "the box from the whole block";
}

TEST(ModelFile, FortyLevelsLoadTheFirstThirtyTwoAsAPartialModel)
{
  ObjectData level;
  FillLevel(level, 0);
  std::string bytes = LevelBytes(level);
  LeBytes b;
  b.Text("MLOD").U32(257).U32(40);
  // Resolutions are written from 40 down to 1, so the first 32 read are 40 to 9. Once sorted, 9 is
  // at index 0 and 40 at index 31; had the last 32 been kept, they would run from 1 to 32.
  for (int i = 40; i > 0; --i) b.Raw(bytes).F32(float(i));
  LODObject stack(0);
  EXPECT_EQ(LoadBytes(stack, b.Str()), 1);
  ASSERT_EQ(stack.NLevels(), 32);
  EXPECT_EQ(stack.Resolution(0), 9.0f);
  EXPECT_EQ(stack.Resolution(31), 40.0f);
  EXPECT_TRUE(stack.IsDirty()) << "a model read in part stays marked changed";
}

TEST(ModelFile, AFileCutInItsThirdLevelKeepsTheFirstTwo)
{
  LODObject model = MakeModel();
  std::string bytes = SaveData(model);
  LODObject firstTwo = MakeModel();
  // The higher index goes first, since deleting level 2 would move level 3 down to its place.
  firstTwo.DeleteLevel(3);
  firstTwo.DeleteLevel(2);
  // The header has a fixed size, so the length of a file with only the first two levels is the
  // offset at which the third starts in the full one.
  size_t thirdLevel = SaveData(firstTwo).size();
  LODObject stack(0);
  EXPECT_EQ(LoadBytes(stack, bytes.substr(0, thirdLevel + 40)), 1);
  EXPECT_EQ(stack.NLevels(), 2);
  EXPECT_TRUE(stack.IsDirty());
  // The cut is 20 bytes into the first level, so there is no complete level to keep and the answer
  // is -1, not 1.
  EXPECT_EQ(LoadBytes(stack, bytes.substr(0, 12 + 20)), -1) << "a damaged first level fails the load";
  EXPECT_EQ(stack.NLevels(), 1);
}

TEST(ModelFile, UnknownEmptyAndMissingFilesFailWithOneEmptyLevel)
{
  // Starting from four filled levels shows that a failed load clears the old model and does not
  // merely leave it alone.
  LODObject stack = MakeModel();
  EXPECT_EQ(LoadBytes(stack, "ABCDxxxxxxxxxxxx"), -1);
  ASSERT_EQ(stack.NLevels(), 1);
  EXPECT_EQ(stack.Resolution(0), 0.0f);
  EXPECT_EQ(stack.Level(0)->NPoints(), 0);
  EXPECT_EQ(LoadBytes(stack, ""), -1);
  EXPECT_EQ(stack.NLevels(), 1);
  EXPECT_EQ(LoadBytes(stack, "ML"), -1);
  EXPECT_EQ(LoadBytes(stack, LeBytes().Text("MLOD").U32(257).U32(0).Str()), -1) << "a model of no level";
  EXPECT_EQ(stack.NLevels(), 1);
  EXPECT_EQ(LODObject::Load(stack, TempFileName("missing.p3d").c_str()), -1);
  EXPECT_EQ(stack.NLevels(), 1);
}

TEST(ModelFile, ACallbackThatRefusesFailsTheLoad)
{
  LODObject model = MakeModel();
  std::string path = TempFileName("model.p3d");
  // No callback writes anything here, and Refuse reads nothing, so the failure comes from its
  // answer alone.
  ASSERT_EQ(LODObject::Save(path.c_str(), model, true), 0);
  LODObject stack(0);
  EXPECT_EQ(LODObject::Load(stack, path.c_str(), Refuse), -1);
  // An answer of -1 therefore does not mean an emptied stack: the callback runs after the levels
  // have been read.
  EXPECT_EQ(stack.NLevels(), 4) << "the levels read stay";
  std::remove(path.c_str());
}

TEST(ModelFile, ASaveToAFullDiskFails)
{
  // A device that is always full: the data sits in the stream's buffer until the file
  // is closed, so only a save that checks the close sees the failure.
  LODObject model = MakeModel();
  // The folder does not exist, so this save fails on opening the file, before there is a close to
  // check.
  EXPECT_EQ(LODObject::Save(TempFileName("no-such-folder/x/model.p3d").c_str(), model, true), -1);
  // Opening the device first tells a system without it from a save that fails; there the rest of
  // the test is skipped.
  std::FILE *probe = std::fopen("/dev/full", "wb");
  if (!probe) GTEST_SKIP() << "no full device on this system";
  std::fclose(probe);
  EXPECT_EQ(LODObject::Save("/dev/full", model, true), -1);
  // A single level saved on its own must notice the failure as well.
  EXPECT_EQ(model.Level(0)->Save("/dev/full", true, false), -1);
}
