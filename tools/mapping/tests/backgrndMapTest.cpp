// Background mapping through the interpreter: records pair with the selected faces by
// position, the record and its replay, refused records.
#include "tools/mapping/backgrndMap.hpp"
#include "tools/mapping/tests/mappingFixture.hpp"

#include "document/commands/commandFactory.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Runs background mapping commands on a strip level whose faces 1 and 3 are selected, so that a
// face's index differs from its record's. Numbered supplies records whose values tell which record
// and vertex they came from, and results are checked face by face or by comparing the bytes of the
// whole model. The tests of saved data build the expected bytes by hand, and put the type id in
// front when the record is to be read back.
class BackgrndMapTest : public MappingCommandTest
{
protected:
  void SetUp() override
  {
    MappingCommandTest::SetUp();
    StripLevel(level());
    SetSel(*level().GetSelection(), "", ".#.#");
    Restart();
  }
};

// Record j holds u = 10 j + i and v = -(10 j + i) for vertex i.
CIBackgrndMap *Numbered(int32_t count, const char *name)
{
  auto *command = new CIBackgrndMap(count, name);
  for (int32_t j = 0; j < count; ++j)
    for (int32_t i = 0; i < 4; ++i) command->SetUV(i, j, float(10 * j + i), -float(10 * j + i));
  return command;
}
} // namespace

TEST_F(BackgrndMapTest, TheKthSelectedFaceTakesRecordKAndTheTexture)
{
  std::string before = ModelBytes(model);
  // Cleared first, so that the later check can only pass if running the command set it.
  interp.SetTextureListsStale(false);
  EXPECT_EQ(Action("Background Mapping", {Numbered(2, "bg.paa")}), 0);
  EXPECT_TRUE(interp.IsTextureListsStale());
  // Face 1 is the first selected face and takes record 0, hence 2 and -3; face 3 takes record 1,
  // hence 10 and -12.
  EXPECT_EQ(Face(1).GetU(2), 2.0f);
  EXPECT_EQ(Face(1).GetV(3), -3.0f);
  EXPECT_EQ(Face(3).GetU(0), 10.0f);
  EXPECT_EQ(Face(3).GetV(2), -12.0f);
  EXPECT_STREQ(Face(1).GetTexture().Data(), "bg.paa");
  EXPECT_STREQ(Face(3).GetTexture().Data(), "bg.paa");
  // Face 0 is not selected and must keep its empty texture and zero coordinates.
  EXPECT_STREQ(Face(0).GetTexture().Data(), "");
  EXPECT_EQ(Face(0).GetU(1), 0.0f);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), before);
}

TEST_F(BackgrndMapTest, FewerRecordsThanFacesLeaveTheLaterFacesAndNoneChangesNothing)
{
  std::string before = ModelBytes(model);
  interp.SetTextureListsStale(false);
  EXPECT_EQ(Action("none", {Numbered(0, "x")}), 0);
  // The lists are marked stale even though no record reached a face.
  EXPECT_TRUE(interp.IsTextureListsStale());
  EXPECT_EQ(ModelBytes(model), before);

  EXPECT_EQ(Action("one", {Numbered(1, "y")}), 0);
  EXPECT_STREQ(Face(1).GetTexture().Data(), "y");
  // Face 3 is the second selected face, but there is only record 0, so its texture is not touched
  // either.
  EXPECT_STREQ(Face(3).GetTexture().Data(), "");
}

TEST_F(BackgrndMapTest, RecordBytesAndAReplayMapsTheFacesSelectedThen)
{
  std::ostringstream out(std::ios::binary);
  std::unique_ptr<CIBackgrndMap>(Numbered(1, "t"))->Save(out);
  // The whole record is 38 bytes: 4 for the count, 16 for u, 16 for v and 2 for the name with its
  // zero byte.
  std::string expected = Le32(1);
  for (int i = 0; i < 4; ++i) expected += LeF32(float(i));
  for (int i = 0; i < 4; ++i) expected += LeF32(-float(i));
  // The explicit length keeps the zero byte, which a plain literal would lose on conversion to a
  // string.
  expected += std::string("t\0", 2);
  EXPECT_EQ(out.str(), expected);

  // Replayed with faces 0 and 2 selected: face 0 takes the record, face 2 nothing.
  LODObject start(model);
  SetSel(*start.Active()->GetSelection(), "", "#.#.");
  // Copied after the selection is set, so the two models differ only in what the mapping should
  // write to face 0.
  LODObject result(start);
  {
    FaceT face(result.Active(), 0);
    for (int32_t i = 0; i < 4; ++i) face.SetUV(i, float(i), -float(i));
    face.SetTexture("t");
  }
  ExpectReplay(start, Le32(CIBackgrndMap::TypeId) + expected, ModelBytes(result));
}

TEST_F(BackgrndMapTest, ALongNameReadsBackCutAndTheNextRecordStillReads)
{
  std::string name(256, 'n');
  std::ostringstream out(std::ios::binary);
  CIBackgrndMap(0, name.c_str()).Save(out);
  // 4 bytes of count, 256 characters and the zero byte: the cut to 255 happens on reading, not on
  // saving.
  EXPECT_EQ(out.str().size(), 4 + 257u) << "saved whole";
  // The second record directly follows the long name. It reads correctly only if the first read
  // consumed the name up to its zero byte instead of stopping at 255 characters.
  std::istringstream in(Le32(16) + out.str() + Le32(16) + Le32(0) + std::string("z\0", 2), std::ios::binary);
  std::unique_ptr<CICommand> first(CreateCommandFromStream(in)), second(CreateCommandFromStream(in));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<CIBackgrndMap &>(*first).GetTexture(), std::string(255, 'n'));
  EXPECT_EQ(static_cast<CIBackgrndMap &>(*second).GetTexture(), "z");
}

TEST_F(BackgrndMapTest, DamagedRecordsAreRefused)
{
  struct Case
  {
    const char *what;
    std::string bytes;
  };
  // Each entry breaks one thing. Two records need 64 bytes, but only 34 follow the count in the
  // second case; in the fourth the count of 0 is valid and just the zero byte after the name is
  // absent.
  const Case cases[] = {
      {"negative count", Le32(uint32_t(-1)) + std::string("a\0", 2)},
      {"count beyond the stream", Le32(2) + std::string(32, '\0') + std::string("a\0", 2)},
      {"huge count", Le32(0x7fffffff) + std::string("a\0", 2)},
      {"no name end", Le32(0) + "abc"},
      {"no count", std::string("\1\0", 2)},
  };
  for (const Case &c : cases)
  {
    // The type id in front is valid, so the factory reaches this command's reader and the damage
    // lies behind it.
    std::istringstream in(Le32(16) + c.bytes, std::ios::binary);
    std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
    EXPECT_EQ(read, nullptr) << c.what;
  }
}

TEST(BackgrndMapFaces, TheViewsFacesBecomeRecordsInOrder)
{
  std::vector<BackgrndMapFace> faces(2);
  // Only the second face is filled, at different vertices for u and v, so a mix-up of faces, of
  // vertices or of u with v would show.
  faces[1].u[3] = 0.75f;
  faces[1].v[0] = 0.25f;
  std::unique_ptr<CIBackgrndMap> command(CIBackgrndMap::FromFaces(faces, "w.paa"));
  ASSERT_EQ(command->Count(), 2);
  EXPECT_EQ(command->GetRecord(1).u[3], 0.75f);
  EXPECT_EQ(command->GetRecord(1).v[0], 0.25f);
  EXPECT_EQ(command->GetRecord(0).u[3], 0.0f);
  EXPECT_EQ(command->GetTexture(), "w.paa");
}
