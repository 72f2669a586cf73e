/*
 * Checks how one model level is turned into bytes and back, in the P3DM and SP3X forms that are
 * written and the SP3D form that is read here. Levels built in memory go through SaveLevel and
 * LoadLevel and are compared, while byte strings put together with LeBytes pin the layout itself,
 * so a mistake shared by writer and reader still shows. A later group feeds cut, oversized and
 * out-of-range data and expects -1 from the load. The last tests drive ByteWriter directly, over
 * runs of very different lengths and over a stream that has already failed.
 */
#include "base/tests/support/testFiles.hpp"
#include "leBytes.hpp"
#include "levelBuilder.hpp"
#include "model/binaryStream.hpp"
#include "model/byteStream.hpp"
#include "model/levelFile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace
{
// A cube with everything a level keeps: names, normals, selections, named selections
// and properties, mass, two phases, sharp edges and two UV sets.
void MakeRichLevel(ObjectData &level)
{
  // The cube gives eight points and six quads. The triangle joins after the loop below, so faces 0
  // to 5 are dressed there and face 6 stays without a texture. The size sums in the tests count on
  // these seven faces.
  MakeCube(level);
  for (int32_t i = 0; i < 8; ++i) level.Point(i).flags = 0x100u * uint32_t(i);
  level.AddNormal(Vector3P(0, 0, 1));
  level.AddNormal(Vector3P(1, 0, 0));
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceRecord &face = level.Face(f);
    face.texture.SetText(f % 2 ? "data\\wood.paa" : "data\\metal.paa");
    face.material.SetText(f == 0 ? "data\\shiny.rvmat" : nullptr);
    // Corners alternate between the two normals, 0, 1, 0, 1 on face 0 and 1, 0, 1, 0 on face 1, so
    // a shift by one corner or one face changes the pattern.
    for (int32_t j = 0; j < 4; ++j) face.vs[j].normal = (f + j) % 2;
    face.flags = 0x10u * uint32_t(f);
    for (int32_t j = 0; j < 4; ++j) level.GetActiveUVSet()->SetUV(j, f, UVPair{0.25f * float(j), float(f)});
  }
  AddFace(level, {0, 1, 2});
  level.GetSelection()->SetPointWeight(1, 255);
  // A weight of 128 is neither absent nor full, so code that reduces membership to yes or no loses
  // it.
  level.GetSelection()->SetPointWeight(2, 128);
  level.GetSelection()->SetFaceFlag(3, 1);
  level.SaveNamedSel("wheel");
  // Without this the members of wheel would also be saved under door.
  level.GetSelection()->Clear();
  // Point 7 stays selected after door is saved, so it is also the current selection that the round
  // trip expects back.
  level.GetSelection()->SetPointSelected(7, true);
  level.SaveNamedSel("door");
  level.GetLocked()->SetPointSelected(4, true);
  level.GetHidden()->SetFaceFlag(6, 1);
  level.SetNamedProp("class", "vehicle");
  level.SetNamedProp("mass", "120");
  level.Mass().Validate();
  for (int32_t i = 0; i < 8; ++i) level.Mass()[i] = float(i) + 0.5f;
  AnimationPhase phase(&level);
  phase.Validate();
  for (int32_t t = 0; t < 2; ++t)
  {
    phase.SetTime(float(t) * 0.5f);
    // Phase 0 equals the points of the level and phase 1 lifts them by 1 in y: point 2 at (0, 1,
    // 0) stands at (0, 2, 0) there.
    for (int32_t i = 0; i < 8; ++i) phase[i] = level.Point(i).Position() + Vector3P(0, float(t), 0);
    level.AddAnimation(phase);
  }
  // The pairs are given out of order on purpose: (3, 1) and (0, 4) come back as (0, 4) and (1, 3),
  // the smaller point first and the list sorted.
  level.AddSharpEdge(3, 1);
  level.AddSharpEdge(0, 4);
  // The second set has id 3 but position 1, which tells a lookup by id from one by position. Three
  // corners per face are filled, since the last face is a triangle.
  UVSet *second = level.AddUVSet(3);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t j = 0; j < 3; ++j) second->SetUV(j, f, UVPair{-1.0f * float(j), 0.125f});
  // Starts the tests from an unchanged level, so a dirty flag seen later comes from the operation
  // under test.
  level.ClearDirty();
}

// The level is not const because writing stores its points into the current phase. A failed save
// is reported but does not stop the helper: the bytes written so far are still returned, and the
// caller's comparison runs on them.
std::string SaveLevel(ObjectData &level, bool p3dm, bool forViewer = false, bool writeMass = true)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(level.SaveBinary(out, p3dm, forViewer, writeMass), 0);
  return out.str();
}

// Returns the loader's own result, 0 or -1, so that tests of damaged data can expect either.
int32_t LoadLevel(ObjectData &level, const std::string &bytes)
{
  std::istringstream in(bytes, std::ios::binary);
  return level.LoadBinary(in);
}

// The tag names in the order they stand in a level's bytes (the variable header form).
std::vector<std::string> TagNames(const std::string &bytes)
{
  std::istringstream in(bytes, std::ios::binary);
  // This level is thrown away; loading its body serves to move the stream to the tag list, whose
  // start depends on the lengths of the texture and material names.
  ObjectData level;
  EXPECT_EQ(level.LoadBinaryBody(in), 0);
  char signature[4];
  in.read(signature, 4);
  std::vector<std::string> names;
  std::string name;
  uint32_t size;
  // The end tag is listed like the others. The loop stops when no further header can be read, so
  // tags written after the end tag would show up in the list too.
  while (ReadTagHeader(in, name, size))
  {
    names.push_back(name);
    // The size counts the data alone, without the header, so this lands on the next header.
    in.seekg(size, std::ios::cur);
  }
  return names;
}

// Compares what both file forms keep. Textures and materials are left to the callers, because P3DM
// lower-cases them and SP3X cuts the one and drops the other. A failed ASSERT leaves this helper
// but not the test that called it.
void ExpectSameLevel(const ObjectData &a, const ObjectData &b)
{
  // The counts must agree before the loops, which index both levels by the counts of the first.
  ASSERT_EQ(a.NPoints(), b.NPoints());
  ASSERT_EQ(a.NFaces(), b.NFaces());
  ASSERT_EQ(a.NNormals(), b.NNormals());
  for (int32_t i = 0; i < a.NPoints(); ++i)
  {
    EXPECT_EQ(a.Point(i).Position(), b.Point(i).Position()) << "point " << i;
    EXPECT_EQ(a.Point(i).flags, b.Point(i).flags) << "point " << i;
  }
  for (int32_t i = 0; i < a.NFaces(); ++i)
  {
    const FaceRecord &fa = a.Face(i), &fb = b.Face(i);
    EXPECT_EQ(fa.n, fb.n);
    EXPECT_EQ(fa.flags, fb.flags);
    for (int32_t j = 0; j < fa.n; ++j)
    {
      EXPECT_EQ(fa.vs[j].point, fb.vs[j].point);
      EXPECT_EQ(fa.vs[j].normal, fb.vs[j].normal);
    }
  }
}
} // namespace

// The path is save, load, compare, save again. The field checks name what was lost when something
// is; the byte comparison at the end covers whatever they do not look at.
TEST(LevelFile, P3dmRoundTripKeepsEveryPartOfTheLevel)
{
  ObjectData level;
  MakeRichLevel(level);
  std::string bytes = SaveLevel(level, true);
  ObjectData back;
  ASSERT_EQ(LoadLevel(back, bytes), 0);
  EXPECT_FALSE(back.IsDirty());
  ExpectSameLevel(level, back);
  EXPECT_STREQ(back.Face(0).texture.Data(), "data\\metal.paa");
  EXPECT_STREQ(back.Face(0).material.Data(), "data\\shiny.rvmat");
  EXPECT_STREQ(back.Face(1).material.Data(), "");
  EXPECT_TRUE(back.GetSelection()->PointSelected(7));
  EXPECT_EQ(back.GetSelection()->NPoints(), 1);
  EXPECT_STREQ(back.NamedSelName(0), "wheel");
  EXPECT_EQ(back.GetNamedSel(0)->PointWeight(1), 255);
  EXPECT_EQ(back.GetNamedSel(0)->PointWeight(2), 128);
  EXPECT_EQ(back.GetNamedSel(0)->FaceFlag(3), 1);
  EXPECT_STREQ(back.NamedSelName(1), "door");
  EXPECT_TRUE(back.GetNamedSel(1)->PointSelected(7));
  EXPECT_TRUE(back.GetLocked()->PointSelected(4));
  EXPECT_EQ(back.GetHidden()->FaceFlag(6), 1);
  // The property was stored as class, so this also shows that the lookup ignores case.
  EXPECT_STREQ(back.GetNamedProp("CLASS"), "vehicle");
  EXPECT_EQ(back.Mass()[7], 7.5f);
  ASSERT_EQ(back.NAnimations(), 2);
  EXPECT_EQ(back.GetAnimation(1)->GetTime(), 0.5f);
  EXPECT_EQ((*back.GetAnimation(1))[2], level.Point(2).Position() + Vector3P(0, 1, 0));
  // Two phases were read, and the level must show the one at time 0.
  EXPECT_EQ(back.CurrentAnimation(), 0);
  ASSERT_EQ(back.NSharpEdges(), 2);
  EXPECT_EQ(back.GetSharpEdge(0).a, 0);
  EXPECT_EQ(back.GetSharpEdge(1).b, 3);
  ASSERT_EQ(back.NUVSets(), 2);
  // Position 1 holds the set with id 3.
  EXPECT_EQ(back.GetUVSetAt(1)->GetId(), 3);
  EXPECT_EQ(back.GetUVSetAt(1)->GetUV(2, 4), (UVPair{-2, 0.125f}));
  EXPECT_EQ(back.GetUVSetAt(0)->GetUV(3, 5), (UVPair{0.75f, 5}));
  EXPECT_EQ(back.GetActiveUVSet(), back.GetUVSetAt(0));

  EXPECT_EQ(SaveLevel(back, true), bytes) << "a level read back writes the same bytes";
}

// Faces read in runs hold one counted reference each, whether the reading ends well or
// is cut anywhere: the names leave the bank with the last level that holds them.
TEST(LevelFile, EveryFaceReadHoldsOneCountedReferenceToItsName)
{
  // The bank is shared by the whole program, so the test compares with the count at its start
  // instead of with zero.
  const int32_t banked = GRStringBank.NItems();
  std::string bytes;
  {
    ObjectData level;
    MakeRichLevel(level);
    // Faces 1 to 5 get the same texture, while face 0 keeps metal and face 6 has none. That gives
    // a run of five equal names, and the count checked below is 5 faces + 1 for the bank = 6.
    for (int32_t f = 1; f + 1 < level.NFaces(); ++f) level.Face(f).texture.SetText("data\\wood.paa");
    // The level ends with this block, so its names must have left the bank before the reading
    // starts.
    bytes = SaveLevel(level, true);
  }
  ASSERT_EQ(GRStringBank.NItems(), banked);
  {
    ObjectData back;
    ASSERT_EQ(LoadLevel(back, bytes), 0);
    int32_t wood = 0;
    for (int32_t f = 0; f < back.NFaces(); ++f) wood += back.Face(f).texture == "data\\wood.paa";
    ASSERT_GT(wood, 1);
    EXPECT_EQ(back.Face(1).texture.GetRString().GetRefCount(), wood + 1) << "the faces and the bank";
    // One face and the bank hold this name.
    EXPECT_EQ(back.Face(0).material.GetRString().GetRefCount(), 2);
  }
  EXPECT_EQ(GRStringBank.NItems(), banked) << "the names left with the level";
  // The first cut falls right after the header of 4 + 6 * 4 = 28 bytes. A step of 7 shifts each
  // cut against the four-byte fields (28, 35, 42 and 49 leave 0, 3, 2 and 1), so fields are also
  // cut in the middle.
  for (size_t cut = 28; cut < bytes.size(); cut += 7)
  {
    {
      ObjectData back;
      // The result is not checked here; what counts is that a half-read level gives back the names
      // it took.
      LoadLevel(back, bytes.substr(0, cut));
      // Copying the half-read level takes references of its own, so a face with a wrong count
      // would upset the bank when both are destroyed.
      ObjectData copy(back);
    }
    ASSERT_EQ(GRStringBank.NItems(), banked) << "cut at " << cut;
  }
}

// Lower-casing belongs to the P3DM reader: the SP3X tests below expect the case to be kept.
TEST(LevelFile, P3dmNamesAreLowerCasedOnReading)
{
  ObjectData level;
  MakeCube(level);
  level.Face(0).texture.SetText("Data\\Wood.PAA");
  level.Face(0).material.SetText("MAT.rvmat");
  ObjectData back;
  ASSERT_EQ(LoadLevel(back, SaveLevel(level, true)), 0);
  EXPECT_STREQ(back.Face(0).texture.Data(), "data\\wood.paa");
  EXPECT_STREQ(back.Face(0).material.Data(), "mat.rvmat");
}

TEST(LevelFile, Sp3xRoundTripDropsMaterialsAndCutsTextures)
{
  ObjectData level;
  MakeRichLevel(level);
  level.Face(2).texture.SetText("A_Texture_Name_Longer_Than_32_Characters.paa");
  std::string bytes = SaveLevel(level, false);
  EXPECT_EQ(bytes.substr(0, 4), "SP3X");
  // The body is 28 bytes of header, 8 points of 16, 2 normals of 12 and 7 faces of 104, together
  // 908. A face is 32 bytes of texture, 4 of count, 4 corners of 16 and 4 of flags.
  EXPECT_EQ(bytes.size() > 28 + 8 * 16 + 2 * 12 + 7 * 104, true);
  // The tags follow in the 64-byte form.
  size_t tags = 28 + 8 * 16 + 2 * 12 + 7 * 104;
  EXPECT_EQ(bytes.substr(tags, 4), "TAGG");
  // The name follows the four signature bytes directly. In the variable form a byte of 1 would
  // stand first and shift it by one.
  EXPECT_EQ(bytes.substr(tags + 4, 12), "#SharpEdges#");
  EXPECT_EQ(bytes[tags + 4 + 12], 0);

  ObjectData back;
  ASSERT_EQ(LoadLevel(back, bytes), 0);
  ExpectSameLevel(level, back);
  // The 44 characters are cut to the 32 of the field, and the capitals stay.
  EXPECT_STREQ(back.Face(2).texture.Data(), "A_Texture_Name_Longer_Than_32_Ch");
  EXPECT_STREQ(back.Face(0).texture.Data(), "data\\metal.paa");
  EXPECT_STREQ(back.Face(0).material.Data(), "");
  EXPECT_STREQ(back.NamedSelName(1), "door");
  // The names were cut by the first save, so the second has nothing more to lose and gives the
  // same bytes.
  EXPECT_EQ(SaveLevel(back, false), bytes);
}

// A level written by hand, with cases the writer does not produce: a repeated and a partial edge,
// an unknown tag, a mixed header form and two phases at nearly the same time.
TEST(LevelFile, P3dmFixtureFromTheTablesReads)
{
  LeBytes b;
  b.Text("P3DM").U32(28).U32(0x100).U32(3).U32(1).U32(1).U32(0);
  b.F32(0).F32(0).F32(0).U32(1).F32(1).F32(0).F32(0).U32(2).F32(0).F32(1).F32(0).U32(0x1000000);
  b.F32(0).F32(0).F32(1);
  b.U32(3);
  // The corners name points 0, 1, 2 and 0. The face counts three vertices, yet a fourth record is
  // present and must be read to reach the flags.
  for (int j = 0; j < 4; ++j) b.U32(j % 3).U32(0).F32(0.5f * float(j)).F32(1);
  b.U32(0x20).Z("Tex\\A.paa").Z("");
  b.Text("TAGG");
  // The 20 bytes are two pairs and one value left over. (2, 1) and (1, 2) are the same edge once
  // ordered, and the leftover must not be taken for a point index.
  b.Tag("#SharpEdges#", 20).U32(2).U32(1).U32(1).U32(2).U32(0xFFFFFFFF);
  // One byte for each of the three points, then one for the face. The checks below fit a weight of
  // 256 minus the stored byte: 1 gives 255 and 255 gives 1.
  b.Tag("#Selected#", 4).Byte(1).Byte(0).Byte(255).Byte(1);
  // A 64-byte header among variable ones. The variable form starts with a byte of 1, where this
  // one starts with the name itself.
  b.Tag("legs", 4, true).Byte(0).Byte(1).Byte(0).Byte(0);
  b.Tag("#Property#", 128).Field("lodnoshadow", 64).Field("1", 64);
  // The reader has to step over the three bytes by the tag's size to find the next header.
  b.Tag("#Unknown#", 3).Byte(9).Byte(9).Byte(9);
  b.Tag("#Mass#", 12).F32(1).F32(2).F32(3);
  // Each phase is 4 bytes of time and 3 points of 12. The times come as 1, 0 and 1.00001; the
  // third is dropped, and the others keep their file order, which puts time 0 at index 1.
  b.Tag("#Animation#", 40).F32(1).F32(9).F32(9).F32(9).F32(8).F32(8).F32(8).F32(7).F32(7).F32(7);
  b.Tag("#Animation#", 40).F32(0).F32(1).F32(1).F32(1).F32(2).F32(2).F32(2).F32(3).F32(3).F32(3);
  b.Tag("#Animation#", 40).F32(1.00001f).F32(5).F32(5).F32(5).F32(5).F32(5).F32(5).F32(5).F32(5).F32(5);
  // 4 bytes of id and three pairs of 8 make 28: a tag holds pairs for the vertices in use, not for
  // the fourth record.
  b.Tag("#UVSet#", 28).U32(7).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
  b.Tag("#EndOfFile#", 0);

  ObjectData level;
  ASSERT_EQ(LoadLevel(level, b.Str()), 0);
  ASSERT_EQ(level.NPoints(), 3);
  EXPECT_EQ(level.Point(2).flags, 0x1000000u);
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).n, 3);
  EXPECT_EQ(level.Face(0).vs[3].point, 0) << "the fourth record of a triangle is kept as read";
  EXPECT_EQ(level.Face(0).flags, 0x20u);
  EXPECT_STREQ(level.Face(0).texture.Data(), "tex\\a.paa");
  ASSERT_EQ(level.NSharpEdges(), 1) << "pairs ordered, sorted, duplicates removed; a partial pair skipped";
  EXPECT_EQ(level.GetSharpEdge(0).a, 1);
  EXPECT_EQ(level.GetSharpEdge(0).b, 2);
  EXPECT_EQ(level.GetSelection()->PointWeight(0), 255) << "stored 1 is a full member";
  EXPECT_EQ(level.GetSelection()->PointWeight(2), 1) << "stored 255 is the smallest weight";
  EXPECT_EQ(level.GetSelection()->FaceFlag(0), 1);
  EXPECT_STREQ(level.NamedSelName(0), "legs");
  EXPECT_TRUE(level.GetNamedSel(0)->PointSelected(1));
  EXPECT_STREQ(level.GetNamedProp("LODNoShadow"), "1");
  EXPECT_EQ(level.Mass()[2], 3.0f);
  ASSERT_EQ(level.NAnimations(), 2) << "a phase within 0.0001 of another is dropped";
  EXPECT_EQ(level.CurrentAnimation(), 1) << "the phase at time 0 is shown";
  // The body places this point at (1, 0, 0); the phase at time 0 has replaced that.
  EXPECT_EQ(level.Point(1).Position(), Vector3P(2, 2, 2));
  ASSERT_EQ(level.NUVSets(), 1) << "the first UV set tag replaces set 0 of the body";
  EXPECT_EQ(level.GetActiveUVSet()->GetId(), 7);
  EXPECT_EQ(level.GetActiveUVSet()->GetUV(2, 0), (UVPair{5, 6}));
  // GetUVSet looks up by id, and id 0 went away when the set with id 7 took its place.
  EXPECT_EQ(level.GetUVSet(0), nullptr);
}

namespace
{
// One triangle with one named selection, as the writer tables lay it out.
void MakeSmallLevel(ObjectData &level)
{
  AddPoint(level, 1, 2, 3, 0x10);
  AddPoint(level, 4, 5, 6);
  AddPoint(level, 7, 8, 9, 0x2000000);
  level.AddNormal(Vector3P(0, 0, -1));
  AddFace(level, {0, 1, 2}, 5);
  level.Face(0).texture.SetText("t.paa");
  for (int32_t j = 0; j < 3; ++j) level.GetActiveUVSet()->SetUV(j, 0, UVPair{float(j), 0.5f});
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetFaceFlag(0, 1);
  level.SaveNamedSel("a");
  // With the current selection empty the writer leaves out the #Selected# tag, which the expected
  // bytes below do not contain.
  level.GetSelection()->Clear();
}

// The header, points and normal are the same in both written forms apart from signature and
// version. The values repeat those of MakeSmallLevel, so the two must be changed together.
LeBytes SmallPoints(const char *signature, uint32_t version)
{
  LeBytes b;
  b.Text(signature).U32(28).U32(version).U32(3).U32(1).U32(1).U32(0);
  b.F32(1).F32(2).F32(3).U32(0x10).F32(4).F32(5).F32(6).U32(0).F32(7).F32(8).F32(9).U32(0x2000000);
  b.F32(0).F32(0).F32(-1);
  return b;
}
} // namespace

// Compares the writer with bytes built independently of the reader. Mass is switched off, so no
// #Mass# tag is expected.
TEST(LevelFile, TheWriterLaysOutP3dmAsTheTablesSay)
{
  ObjectData level;
  MakeSmallLevel(level);
  LeBytes b = SmallPoints("P3DM", 256);
  b.U32(3);
  for (int j = 0; j < 3; ++j) b.U32(uint32_t(j)).U32(0).F32(float(j)).F32(0.5f);
  // The fourth corner of the triangle is written as zeros.
  b.U32(0).U32(0).F32(0).F32(0);
  b.U32(5).Z("t.paa").Z("");
  b.Text("TAGG");
  b.Tag("a", 4).Byte(1).Byte(0).Byte(0).Byte(1);
  b.Tag("#UVSet#", 28).U32(0).F32(0).F32(0.5f).F32(1).F32(0.5f).F32(2).F32(0.5f);
  b.Tag("#EndOfFile#", 0);
  EXPECT_EQ(SaveLevel(level, true, false, false), b.Str());
}

// Here the texture comes first in a face and the material is not written, unlike in P3DM, where
// both names close the face.
TEST(LevelFile, TheWriterLaysOutSp3xAsTheTablesSay)
{
  ObjectData level;
  MakeSmallLevel(level);
  level.Face(0).material.SetText("dropped.rvmat");
  LeBytes b = SmallPoints("SP3X", 153);
  b.Field("t.paa", 32).U32(3);
  for (int j = 0; j < 3; ++j) b.U32(uint32_t(j)).U32(0).F32(float(j)).F32(0.5f);
  b.Raw(std::string(16, '\0')).U32(5);
  b.Text("TAGG");
  b.Tag("a", 4, true).Byte(1).Byte(0).Byte(0).Byte(1);
  // Asking for mass writes the tag even though the level was given none: three zeros for three
  // points.
  b.Tag("#Mass#", 12, true).F32(0).F32(0).F32(0);
  b.Tag("#UVSet#", 28, true).U32(0).F32(0).F32(0.5f).F32(1).F32(0.5f).F32(2).F32(0.5f);
  b.Tag("#EndOfFile#", 0, true);
  EXPECT_EQ(SaveLevel(level, false, false, true), b.Str());
}

// Texture and selection name fill their fields to the last byte and leave no room for a
// terminator, so a reader that looks for a zero would run on into the next field.
TEST(LevelFile, Sp3xFixtureWithAFullTextureFieldReads)
{
  LeBytes b = SmallPoints("SP3X", 153);
  b.Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345").U32(4);
  for (int j = 0; j < 4; ++j) b.U32(uint32_t(j % 3)).U32(0).F32(0.25f * float(j)).F32(1);
  b.U32(0x40);
  b.Text("TAGG");
  b.Tag("a_selection_name_that_fills_all_of_its_sixty_four_byte_field_xyz", 4, true).Byte(255).Byte(0).Byte(0).Byte(0);
  // The end tag uses the variable form after a 64-byte header, so the form must be recognised for
  // each tag.
  b.Tag("#EndOfFile#", 0);
  ObjectData level;
  ASSERT_EQ(LoadLevel(level, b.Str()), 0);
  EXPECT_STREQ(level.Face(0).texture.Data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") << "32 characters, case kept";
  EXPECT_EQ(level.Face(0).n, 4);
  EXPECT_EQ(level.Face(0).flags, 0x40u);
  EXPECT_EQ(level.GetActiveUVSet()->GetUV(3, 0), (UVPair{0.75f, 1}));
  EXPECT_STREQ(level.NamedSelName(0), "a_selection_name_that_fills_all_of_its_sixty_four_byte_field_xyz");
  EXPECT_EQ(level.GetNamedSel(0)->PointWeight(0), 1) << "stored 255 is the smallest weight";
}

// In this form points carry no flags, corners carry no UVs, and the tags after SS3D have names but
// no sizes, so the reader has to know the length of each kind itself.
TEST(LevelFile, Sp3dBodyAndOldTagBlockRead)
{
  LeBytes b;
  b.Text("SP3D").U32(4).U32(0).U32(1);
  b.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(1).F32(1).F32(0).F32(0).F32(1).F32(0);
  b.U32(0xAAAA).U32(0xBBBB).U32(4).U32(0).U32(0).U32(1).U32(0).U32(2).U32(0).U32(3).U32(0);
  b.Text("SS3D").U32(4).U32(1).U32(2).U32(16);
  // Four point bytes, the face's flag and two further bytes. The 0xEE values belong to the block
  // and must be passed over, or the edges after them are read from the wrong place.
  b.Byte(1).Byte(0).Byte(0).Byte(0).Byte(1).Byte(0xEE).Byte(0xEE);
  // The pairs (3, 1) and (2, 0) become (0, 2) and (1, 3).
  b.U32(3).U32(1).U32(2).U32(0);
  b.Field("$Lock$", 64).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(0xEE).Byte(0xEE);
  // No data follows this unknown name: the next field begins at once.
  b.Field("$Other$", 64);
  b.Field("$Mass$", 64).F32(1).F32(2).F32(3).F32(4);
  b.Field("roof", 64).Byte(0).Byte(0).Byte(0).Byte(1).Byte(1).Byte(0xEE).Byte(0xEE);
  b.Field("$EndOfFile$", 64);
  ObjectData level;
  ASSERT_EQ(LoadLevel(level, b.Str()), 0);
  ASSERT_EQ(level.NPoints(), 4);
  EXPECT_EQ(level.Point(2).Position(), Vector3P(1, 1, 0));
  ASSERT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.Face(0).n, 4);
  EXPECT_EQ(level.Face(0).vs[3].point, 3);
  EXPECT_TRUE(level.GetSelection()->PointSelected(0));
  EXPECT_EQ(level.GetSelection()->FaceFlag(0), 1);
  ASSERT_EQ(level.NSharpEdges(), 2);
  EXPECT_EQ(level.GetSharpEdge(0).a, 0);
  EXPECT_EQ(level.GetSharpEdge(0).b, 2) << "old edges are kept in the level's sorted order";
  EXPECT_TRUE(level.GetLocked()->PointSelected(1));
  EXPECT_EQ(level.Mass()[3], 4.0f);
  EXPECT_STREQ(level.NamedSelName(0), "roof");
  EXPECT_TRUE(level.GetNamedSel(0)->PointSelected(3));
}

TEST(LevelFile, EitherHeaderFormReadsAfterEitherBody)
{
  ObjectData level;
  MakeRichLevel(level);
  for (bool p3dm : {true, false})
  {
    std::ostringstream out(std::ios::binary);
    ASSERT_EQ(level.SaveBody(out, p3dm), 0);
    // The last argument picks the 64-byte header form, so P3DM gets it here and SP3X gets the
    // variable form, the reverse of what SaveBinary writes.
    ASSERT_EQ(level.SaveTags(out, false, true, p3dm), 0) << "the other body's header form";
    ObjectData back;
    ASSERT_EQ(LoadLevel(back, out.str()), 0);
    EXPECT_STREQ(back.NamedSelName(0), "wheel");
    EXPECT_EQ(back.NUVSets(), 2);
  }
}

// The full save leaves out !private, the selection that bears a tag's name, and the empty
// selection. The viewer save also drops .proxy, the -hidden property and the current, locked and
// hidden selections; mass is switched off by its own argument.
TEST(LevelFile, TagsFollowTheirOrderAndPresenceRules)
{
  ObjectData level;
  MakeRichLevel(level);
  level.SaveNamedSel("!private");
  level.SaveNamedSel(".proxy");
  level.SaveNamedSel("#Mass#");
  level.GetSelection()->Clear();
  level.SaveNamedSel("empty");
  // Selected again so that the current selection is not empty, which #Selected# in the first list
  // depends on.
  level.GetSelection()->SetPointSelected(0, true);
  level.SetNamedProp("-hidden", "1");
  std::vector<std::string> all = {"#SharpEdges#", "#Selected#", "wheel",       "door",      ".proxy",
                                  "#Property#",   "#Property#", "#Property#", "#Lock#",    "#Hide#",
                                  "#Mass#",       "#Animation#", "#Animation#", "#UVSet#", "#UVSet#",
                                  "#EndOfFile#"};
  EXPECT_EQ(TagNames(SaveLevel(level, true)), all);
  std::vector<std::string> viewer = {"#SharpEdges#", "wheel",       "door",        "#Property#", "#Property#",
                                     "#Animation#",  "#Animation#", "#UVSet#",     "#UVSet#",    "#EndOfFile#"};
  EXPECT_EQ(TagNames(SaveLevel(level, true, true, false)), viewer);

  ObjectData bare;
  // Without selections, properties or phases, a UV set and the end tag remain.
  MakeCube(bare);
  EXPECT_EQ(TagNames(SaveLevel(bare, true, false, false)), (std::vector<std::string>{"#UVSet#", "#EndOfFile#"}));
}

// LoadTags reports the missing list with 1, and the whole load accepts that as success.
TEST(LevelFile, ABodyAtTheEndOfTheStreamIsALevelWithoutTags)
{
  ObjectData level;
  MakeCube(level);
  std::ostringstream out(std::ios::binary);
  ASSERT_EQ(level.SaveBody(out, true), 0);
  std::istringstream in(out.str(), std::ios::binary);
  ObjectData back;
  ASSERT_EQ(back.LoadBinaryBody(in), 0);
  EXPECT_EQ(back.LoadTags(in), 1);
  ObjectData again;
  EXPECT_EQ(LoadLevel(again, out.str()), 0);
  EXPECT_EQ(again.NFaces(), 6);
}

TEST(LevelFile, ATagListWithoutItsEndFails)
{
  ObjectData level;
  MakeRichLevel(level);
  std::string bytes = SaveLevel(level, true);
  // The end tag takes 1 + 11 + 1 + 4 = 17 bytes, so cutting 16 leaves the first byte of a header
  // that cannot be completed.
  std::string cut = bytes.substr(0, bytes.size() - 16);
  ObjectData back;
  EXPECT_EQ(LoadLevel(back, cut), -1);
}

TEST(LevelFile, FindTagStopsAtTheNamedTag)
{
  ObjectData level;
  MakeRichLevel(level);
  std::string bytes = SaveLevel(level, true);
  std::istringstream in(bytes, std::ios::binary);
  ObjectData body;
  ASSERT_EQ(body.LoadBinaryBody(in), 0);
  // FindTag expects the stream at a tag header, so the four signature bytes are skipped first.
  in.seekg(4, std::ios::cur);
  uint32_t size = 0;
  // The tag is found without regard to case and the stream is left at its data, eight floats or 32
  // bytes, the first of them the mass of point 0.
  ASSERT_TRUE(FindTag(in, "#mass#", size));
  EXPECT_EQ(size, 32u);
  float first;
  in.read(reinterpret_cast<char *>(&first), 4);
  EXPECT_EQ(first, 0.5f);
  EXPECT_FALSE(FindTag(in, "#NoSuchTag#", size));
}

TEST(LevelFile, WritingAPhaseLevelStoresThePointsIntoTheCurrentPhase)
{
  ObjectData level;
  MakeRichLevel(level);
  level.UseAnimation(1);
  // Clears the flag after the change of phase, so the dirty state checked below comes from the
  // save.
  level.ClearDirty();
  level.Point(0).SetPosition(Vector3P(5, 5, 5));
  SaveLevel(level, true);
  EXPECT_TRUE(level.IsDirty());
  EXPECT_EQ((*level.GetAnimation(1))[0], Vector3P(5, 5, 5));
}

// The cube starts without normals, so those found after the save were made by it.
TEST(LevelFile, ALevelFileIsSavedWithNormalsAndLoadedBack)
{
  ObjectData level;
  MakeCube(level);
  level.Face(0).texture.SetText("box.paa");
  std::string path = TempFileName("level.p3d");
  ASSERT_EQ(level.Save(path.c_str(), true, false), 0);
  EXPECT_GT(level.NNormals(), 0) << "normals are calculated before saving";
  ObjectData back;
  ASSERT_EQ(back.Load(path.c_str()), 0);
  ExpectSameLevel(level, back);
  EXPECT_STREQ(back.Face(0).texture.Data(), "box.paa");
  std::remove(path.c_str());
  // The file is gone by now: a missing file gives -1.
  EXPECT_EQ(back.Load(path.c_str()), -1);
}

// Damaged and crafted data.

namespace
{
// A valid level with three values left open: n is the face's vertex count, point the index in its
// second corner. The end tag closes it with 17 bytes, which other tests cut off to append tags of
// their own after TAGG.
std::string TriangleBody(uint32_t n, uint32_t point, uint32_t normalCount = 1)
{
  LeBytes b;
  b.Text("P3DM").U32(28).U32(0x100).U32(3).U32(normalCount).U32(1).U32(0);
  for (int i = 0; i < 3; ++i) b.F32(float(i)).F32(0).F32(0).U32(0);
  for (uint32_t i = 0; i < normalCount; ++i) b.F32(0).F32(1).F32(0);
  b.U32(n);
  for (uint32_t j = 0; j < 4; ++j) b.U32(j == 1 ? point : j % 3).U32(0).F32(0).F32(0);
  b.U32(0).Z("").Z("");
  b.Text("TAGG").Tag("#EndOfFile#", 0);
  return b.Str();
}
} // namespace

TEST(LevelFileDamage, VertexCountsAboveFourFailTheLevel)
{
  // As a signed number 0xFFFFFFFF is -1, so a plain signed test for more than four would let it
  // through.
  for (uint32_t n : {5u, 0xFFFFFFFFu})
  {
    ObjectData level;
    EXPECT_EQ(LoadLevel(level, TriangleBody(n, 1)), -1) << n;
  }
  for (uint32_t n : {0u, 1u, 2u, 3u, 4u})
  {
    ObjectData level;
    EXPECT_EQ(LoadLevel(level, TriangleBody(n, 1)), 0) << n;
    EXPECT_EQ(level.Face(0).n, int32_t(n)) << "kept as read";
  }
}

TEST(LevelFileDamage, IndicesOutOfRangeFailTheLevel)
{
  ObjectData level;
  // Index 3 is the first beyond the three points, and 0x80000000 turns negative when signed, so
  // both ends of the range are tested.
  EXPECT_EQ(LoadLevel(level, TriangleBody(3, 3)), -1);
  EXPECT_EQ(LoadLevel(level, TriangleBody(3, 0x80000000u)), -1);
  EXPECT_EQ(LoadLevel(level, TriangleBody(3, 2, 0)), 0) << "normal index 0 without normals: not yet calculated";

  LeBytes edges;
  edges.Raw(TriangleBody(3, 1));
  std::string bytes = edges.Str().substr(0, edges.Size() - 17);
  LeBytes tags;
  tags.Raw(bytes).Tag("#SharpEdges#", 8).U32(0).U32(3).Tag("#EndOfFile#", 0);
  EXPECT_EQ(LoadLevel(level, tags.Str()), -1) << "a sharp edge to a point the level lacks";
}

TEST(LevelFileDamage, HugeCountsFailWithoutSizingArraysToThem)
{
  LeBytes b;
  // 0x10000000 points of 16 bytes are 4 GiB, a product that wraps to 0 in 32 bits. One point
  // follows, so the reader must find the end of the data before it trusts the count.
  b.Text("P3DM").U32(28).U32(0x100).U32(0x10000000).U32(0x10000000).U32(0x10000000).U32(0);
  b.F32(1).F32(2).F32(3).U32(0);
  ObjectData level;
  EXPECT_EQ(LoadLevel(level, b.Str()), -1);
  EXPECT_EQ(level.NPoints(), 1) << "the points read whole stay";

  LeBytes old;
  // The body is empty while the tag block claims 0x1FFFFFFF points and as many faces.
  old.Text("SP3D").U32(0).U32(0).U32(0).Text("SS3D").U32(0x1FFFFFFF).U32(0x1FFFFFFF).U32(0).U32(0);
  EXPECT_EQ(LoadLevel(level, old.Str()), -1);

  LeBytes uv;
  uv.Raw(TriangleBody(3, 1).substr(0, TriangleBody(3, 1).size() - 17));
  // A size of 0 has no room even for the four-byte id, and no end tag follows.
  for (int i = 0; i < 1000; ++i) uv.Tag("#UVSet#", 0);
  EXPECT_EQ(LoadLevel(level, uv.Str()), -1);
}

TEST(LevelFileDamage, OverlongNamesFailTheStream)
{
  LeBytes b;
  // With all counts at zero the tag list starts right after the header, and the overlong name is
  // the first thing read there.
  b.Text("P3DM").U32(28).U32(0x100).U32(0).U32(0).U32(0).U32(0).Text("TAGG").Byte(1);
  b.Raw(std::string(ModelIo::MaxNameLength + 1, 'x')).Byte(0).U32(0);
  ObjectData level;
  EXPECT_EQ(LoadLevel(level, b.Str()), -1);

  std::string longName(ModelIo::MaxNameLength + 50, 'y');
  ObjectData named;
  MakeCube(named);
  named.GetSelection()->SetPointSelected(0, true);
  named.SaveNamedSel(longName.c_str());
  named.Face(0).texture.SetText(longName.c_str());
  ObjectData back;
  ASSERT_EQ(LoadLevel(back, SaveLevel(named, true)), 0) << "the writer cuts names so that they read back";
  EXPECT_EQ(std::string(back.NamedSelName(0)), longName.substr(0, ModelIo::MaxNameLength));
  EXPECT_EQ(back.Face(0).texture.GetLength(), ModelIo::MaxNameLength);
}

TEST(LevelFileDamage, EveryCutOfALevelFailsCleanly)
{
  ObjectData level;
  MakeRichLevel(level);
  for (bool p3dm : {true, false})
  {
    std::string bytes = SaveLevel(level, p3dm);
    std::ostringstream body(std::ios::binary);
    level.SaveBody(body, p3dm);
    // The body is saved separately to learn where it ends, since the P3DM length varies with the
    // names.
    const size_t bodyEnd = body.str().size();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
      ObjectData back;
      int32_t result = LoadLevel(back, bytes.substr(0, length));
      // A stream that ends where the tag list would begin holds a level without tags.
      int32_t expected = length >= bodyEnd && length < bodyEnd + 4 ? 0 : -1;
      ASSERT_EQ(result, expected) << "cut at " << length;
    }
  }
}

namespace
{
// Takes limit bytes, then fails every write, as a full disk does.
class FullBuffer : public std::streambuf
{
  // The bytes still accepted. No put area is set up, so single characters arrive in overflow and
  // blocks in xsputn; both draw on this one budget.
  size_t _left;

public:
  explicit FullBuffer(size_t limit) : _left(limit) {}

protected:
  int_type overflow(int_type c) override
  {
    if (_left == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    --_left;
    return c;
  }
  std::streamsize xsputn(const char *, std::streamsize n) override
  {
    // A count below n tells the stream that the write failed, and it sets its bad bit.
    std::streamsize taken = std::min<std::streamsize>(n, std::streamsize(_left));
    _left -= size_t(taken);
    return taken;
  }
};
} // namespace

TEST(LevelFileDamage, AStreamThatFailsMakesTheSaveFail)
{
  ObjectData level;
  MakeRichLevel(level);
  size_t total = SaveLevel(level, true).size();
  // The limits stop the save at once, inside the 28-byte header, among the faces (which start at
  // 28 + 128 + 24 = 180) and at the very last byte.
  for (size_t limit : {size_t(0), size_t(20), size_t(300), total - 1})
  {
    FullBuffer buffer(limit);
    std::ostream out(&buffer);
    EXPECT_EQ(level.SaveBinary(out, true, false, true), -1) << limit;
  }
  // Room for exactly the full length is enough, so nothing beyond it is written.
  FullBuffer room(total);
  std::ostream out(&room);
  EXPECT_EQ(level.SaveBinary(out, true, false, true), 0);
}

// The writer's buffer grows while it writes: runs of every size, across each growth and
// larger than the largest buffer, reach the stream whole and in order.
TEST(ByteWriter, HandsOnEveryByteInOrderWhateverTheRunSizes)
{
  std::string expected;
  std::ostringstream out(std::ios::binary);
  {
    ModelIo::ByteWriter writer(out);
    // The number runs on over the rounds, so a lost, doubled or swapped word shows.
    uint32_t serial = 0;
    for (size_t run : {size_t(1), size_t(3), size_t(70000), size_t(5), size_t(1) << 20, size_t(200000), size_t(3) << 20,
                       size_t(7)})
    {
      // 160000 bytes in small pieces go before each block, so the blocks meet the buffer at
      // different fill levels.
      for (int32_t k = 0; k < 40000; ++k, ++serial)
      {
        writer.U32(serial);
        char bytes[4];
        ModelIo::StoreU32(bytes, serial);
        expected.append(bytes, 4);
      }
      std::string block(run, char('a' + run % 26));
      // Marks the start of the block, which otherwise repeats one letter.
      block[0] = 'X';
      writer.Write(block.data(), block.size());
      expected += block;
      // Room lends space in the buffer and Commit counts it as written, so it is filled and
      // committed before the next write.
      char *room = writer.Room(run % 1000 + 1);
      std::memset(room, 'r', run % 1000 + 1);
      writer.Commit(run % 1000 + 1);
      expected.append(run % 1000 + 1, 'r');
    }
    EXPECT_TRUE(writer.Flush());
  }
  EXPECT_EQ(out.str().size(), expected.size());
  // Compared as a bool, because EXPECT_EQ would print both strings, several megabytes, on a
  // mismatch.
  EXPECT_TRUE(out.str() == expected) << "the bytes written equal the bytes given";
}

TEST(ByteWriter, AFailedStreamShowsInFlush)
{
  std::ostringstream out(std::ios::binary);
  out.setstate(std::ios::badbit);
  ModelIo::ByteWriter writer(out);
  // The call itself returns no error; the bad stream becomes visible in Flush.
  writer.U32(1);
  EXPECT_FALSE(writer.Flush());
}
