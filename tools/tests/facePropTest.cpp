// Face properties: merging chosen faces into fields, the mask and value faces they make,
// the command through the interpreter and its empty record, the filter, and procedural
// colour names.
#include "tools/props/facePropModel.hpp"
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/tests/stripFixture.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace
{
class FacePropTest : public StripToolTest
{
protected:
  void SetUp() override
  {
    StripToolTest::SetUp();
    ObjectData &level = Level();
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      FaceT face(&level, f);
      // Corner k gets U = 0.25 * k. The dialog's uv fields alternate U and V, so uv[2] is the U of
      // corner 1 and starts at 0.25.
      for (int32_t k = 0; k < 4; ++k) face.SetUV(k, 0.25f * float(k), 0.5f);
      face.SetTexture("data\\wall.paa");
      face.SetMaterial("data\\wall.qvmat");
    }
    // Face 1 differs from the others only in its texture, so merging it with face 0 gives one
    // mixed field.
    FaceT(&level, 1).SetTexture("data\\roof.paa");
    // With all faces selected an ordinal equals the face index. Tests that select fewer faces
    // break that equality on purpose.
    SetSel(*level.GetSelection(), "", "####");
    Ready();
    // Taken last, so that it holds the whole setup and undo can be compared with it.
    start = ModelBytes(model);
  }
  std::string start;
  // Takes a face index, not an ordinal, and writes through to the level.
  FaceT Face(int32_t f) { return FaceT(&Level(), f); }

  // Applies the fields to the chosen ordinals as the dialog's Apply does.
  int32_t Apply(const FacePropFields &fields, std::initializer_list<int32_t> ordinals)
  {
    FacePropFace value, mask;
    BuildFaceMask(fields, value, mask);
    // The command gets the number of ordinals up front and the ordinals themselves one by one
    // afterwards.
    auto *command = new CISetFaceProp(int32_t(ordinals.size()), value, mask);
    for (int32_t o : ordinals) command->AddOrdinal(o);
    return Action("Face Properties", {command});
  }
};
} // namespace

TEST_F(FacePropTest, TwoTexturesMergeToDotsAndApplyKeepsEachOwn)
{
  FacePropFields fields = MergeFaceFields(Level(), {0, 1});
  EXPECT_EQ(fields.count, 2);
  // Three dots stand for differing values, and on Apply they mean that each face keeps its own.
  EXPECT_EQ(fields.texture, "...");
  EXPECT_EQ(fields.material, "data\\wall.qvmat");
  EXPECT_EQ(fields.uv[2], "0.2500000000");
  fields.user = "5";
  fields.material = "data\\new.qvmat";
  EXPECT_EQ(Apply(fields, {0, 1}), 0);
  EXPECT_STREQ(Face(0).GetTexture().Data(), "data\\wall.paa");
  EXPECT_STREQ(Face(1).GetTexture().Data(), "data\\roof.paa");
  for (int32_t f : {0, 1})
  {
    EXPECT_STREQ(Face(f).GetMaterial().Data(), "data\\new.qvmat");
    // The user value sits in the top seven bits of the flags, from bit 25 up.
    EXPECT_EQ(Face(f).GetFlags() >> 25, 5u);
  }
  EXPECT_STREQ(Face(2).GetMaterial().Data(), "data\\wall.qvmat") << "an ordinal not chosen is left alone";
  EXPECT_TRUE(TakeTextureNamesChanged());
  // Both faces are changed in one step, so a single undo brings back the whole model.
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
  EXPECT_STREQ(Face(0).GetMaterial().Data(), "data\\wall.qvmat");
  EXPECT_EQ(Face(0).GetFlags(), 0u);
}

TEST_F(FacePropTest, OrdinalsCountSelectedFacesOnly)
{
  // Faces 1 and 3 are selected, so ordinal 0 is face 1 and ordinal 1 is face 3. The merge below is
  // given the face index 3, Apply the ordinal 1.
  SetSel(*Level().GetSelection(), "", ".#.#");
  FacePropFields fields = MergeFaceFields(Level(), {3});
  fields.texture = "picked.paa";
  EXPECT_EQ(Apply(fields, {1}), 0);
  EXPECT_STREQ(Face(3).GetTexture().Data(), "picked.paa");
  for (int32_t f : {0, 1, 2}) EXPECT_STRNE(Face(f).GetTexture().Data(), "picked.paa") << f;
}

TEST_F(FacePropTest, FieldsShowFlagsAndMixedStates)
{
  struct Case
  {
    uint32_t a, b;
    int32_t lighting, zBias;
    CheckState shadow, merging;
  };
  // Flags a go to face 0 and b to face 2. Lighting and Z bias show -1 when the two differ, the
  // check boxes show Mixed. Bits 0x10 and 0x1000000 work in reverse: a set bit means shadow or
  // merging is unchecked.
  const Case cases[] = {
    {0x100, 0x100, 0, 1, CheckState::Checked, CheckState::Checked}, // Z bias "Low"
    {0x300, 0x200, 0, -1, CheckState::Checked, CheckState::Checked},
    {0x20 | 0x80, 0xA0, 2, 0, CheckState::Checked, CheckState::Checked}, // the last lighting bit shown
    {0x200000, 0x100000, -1, 0, CheckState::Checked, CheckState::Checked},
    {0x10, 0, 0, 0, CheckState::Mixed, CheckState::Checked},
    {0x1000010, 0x1000010, 0, 0, CheckState::Unchecked, CheckState::Unchecked},
    {0x1000000, 0, 0, 0, CheckState::Checked, CheckState::Mixed},
  };
  for (const Case &c : cases)
  {
    Face(0).SetFlags(c.a);
    Face(2).SetFlags(c.b);
    FacePropFields fields = MergeFaceFields(Level(), {0, 2});
    EXPECT_EQ(fields.lighting, c.lighting) << std::hex << c.a;
    EXPECT_EQ(fields.zBias, c.zBias) << std::hex << c.a;
    EXPECT_EQ(fields.shadow, c.shadow) << std::hex << c.a;
    EXPECT_EQ(fields.merging, c.merging) << std::hex << c.a;
  }
  Face(0).SetFlags(3u << 25);
  Face(2).SetFlags(4u << 25);
  EXPECT_EQ(MergeFaceFields(Level(), {0}).user, "3");
  // Differing user values show as an empty field, not as three dots.
  EXPECT_EQ(MergeFaceFields(Level(), {0, 2}).user, "");
}

TEST_F(FacePropTest, VertexFourShowsOnlyWhenAQuadIsMergedFirst)
{
  Face(0).SetUV(3, 0.9f, 0.1f);
  FacePropFields quadFirst = MergeFaceFields(Level(), {0, 3});
  EXPECT_EQ(quadFirst.uv[0], "0.0000000000");
  EXPECT_EQ(quadFirst.uv[4], "0.5000000000");
  // The float nearest to 0.9, written with ten decimals.
  EXPECT_EQ(quadFirst.uv[6], "0.8999999762");
  // The first face decides whether corner 4 is shown: after a triangle the last two fields stay
  // blank, even though a quad follows.
  FacePropFields triangleFirst = MergeFaceFields(Level(), {3, 0});
  EXPECT_EQ(triangleFirst.uv[4], "0.5000000000");
  EXPECT_EQ(triangleFirst.uv[6], "");
  EXPECT_EQ(triangleFirst.uv[7], "");
}

TEST_F(FacePropTest, MaskAndValueFromFields)
{
  FacePropFields fields;
  fields.uv[0] = "0.5";
  // A leading blank and trailing letters do no harm; the number in front is read as -1.25.
  fields.uv[3] = " -1.25x";
  fields.uv[5] = "abc";
  fields.lighting = 4;
  fields.zBias = 2;
  fields.shadow = CheckState::Unchecked;
  fields.merging = CheckState::Checked;
  fields.texture = "";
  fields.material = "...";
  fields.user = "127";
  FacePropFace value, mask;
  BuildFaceMask(fields, value, mask);
  EXPECT_EQ(mask.u[0], 1);
  EXPECT_EQ(value.u[0], 0.5f);
  EXPECT_EQ(mask.v[1], 1);
  EXPECT_EQ(value.v[1], -1.25f);
  EXPECT_EQ(mask.v[2], 0) << "a field that does not read as a number is not applied";
  // The parts are user, lighting, Z bias, shadow and merging. A part that is applied puts its
  // whole bit group in the mask, whatever its value.
  EXPECT_EQ(mask.flags, 0xFE000000u | 0x3000A7u | 0x300u | 0x10u | 0x1000000u);
  // User 127 << 25 is 0xFE000000, lighting 4 is 0x200000, Z bias 2 is 0x200, and unchecked shadow
  // sets 0x10. Checked merging adds no bit, so its mask bit clears the flag.
  EXPECT_EQ(value.flags, 0xFE000000u | 0x200000u | 0x200u | 0x10u);
  // Any text in the mask marks the name as applied. The value alone could not tell, because an
  // empty name is a valid value.
  EXPECT_STREQ(mask.texture.Data(), "A");
  EXPECT_STREQ(value.texture.Data(), "") << "an empty field sets an empty texture";
  EXPECT_STREQ(mask.material.Data(), "");
}

TEST_F(FacePropTest, ApplyingALightingChoiceClearsTheLowBitsToo)
{
  Face(0).SetFlags(0x7 | 0x80 | 0x400);
  FacePropFields fields = MergeFaceFields(Level(), {0});
  fields.lighting = 1;
  EXPECT_EQ(Apply(fields, {0}), 0);
  // The lighting mask 0x3000A7 includes the low three bits and 0x80, so these go and choice 1
  // leaves 0x20. Bit 0x400 is outside the mask and stays.
  EXPECT_EQ(Face(0).GetFlags(), 0x20u | 0x400u);
}

TEST_F(FacePropTest, FilterTakesUVWithinTheToleranceAndNamesWithCase)
{
  struct Case
  {
    const char *u, *texture;
    bool matches;
  };
  // Face 0 has U = 0.25 at corner 1. A difference of 0.0049 still matches and 0.0051 does not. An
  // empty U is not compared, so only the name decides there.
  const Case cases[] = {
    {"0.2549", "...", true},  {"0.2451", "...", true}, {"0.2551", "...", false},
    {"", "data\\wall.paa", true}, {"", "DATA\\wall.paa", false}, {"0.25", "data\\roof.paa", false},
  };
  for (const Case &c : cases)
  {
    FacePropFields fields;
    fields.uv[2] = c.u;
    fields.texture = c.texture;
    fields.material = "...";
    FacePropFace value, mask;
    BuildFaceMask(fields, value, mask);
    EXPECT_EQ(FaceMatches(Level(), 0, value, mask), c.matches) << c.u << " " << c.texture;
  }
  FacePropFields flags;
  flags.zBias = 1;
  // Without the dots an empty name would be part of the filter and would have to match too.
  flags.texture = flags.material = "...";
  FacePropFace value, mask;
  BuildFaceMask(flags, value, mask);
  EXPECT_FALSE(FaceMatches(Level(), 0, value, mask));
  // Bit 0x40 lies outside the Z bias group and must not disturb the match.
  Face(0).SetFlags(0x100 | 0x40);
  EXPECT_TRUE(FaceMatches(Level(), 0, value, mask));
}

TEST_F(FacePropTest, TheRecordIsEmptyAndABodylessReplayChangesNothing)
{
  FacePropFace value, mask;
  // With these fields an Apply would overwrite all flags, yet nothing of them may reach the
  // record.
  mask.flags = 0xFFFFFFFF;
  value.flags = 0x300;
  std::ostringstream out(std::ios::binary);
  CISetFaceProp(1, value, mask).Save(out);
  EXPECT_EQ(out.str(), "");

  // The type number 19 alone is the complete record.
  std::istringstream in(Le32(19), std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(static_cast<CISetFaceProp &>(*read).HasFields());
  std::string before = ModelBytes(model);
  // A command read without fields reports success and leaves the model alone, so a replay can go
  // on past it.
  EXPECT_EQ(read->Execute(&model), 0);
  EXPECT_EQ(ModelBytes(model), before);

  LODObject copy(model);
  ExpectReplay(copy, Le32(19), ModelBytes(copy));
}

TEST(ProceduralColourTest, NamesReadAndWrite)
{
  struct Case
  {
    const char *name;
    int32_t red, green, blue;
    const char *tag;
  };
  // Components are scaled to 255 and rounded, so 0.5 gives 127.5 and then 128; 2 and -1 are
  // limited to 255 and 0. A name that is no colour gives black, and a missing or empty tag gives
  // "CO".
  const Case cases[] = {
    {"#(argb,8,8,3)color(1,0.5,0,1.0,CO)", 255, 128, 0, "CO"},
    {"#(argb,8,8,3)color(0.2,0.4,0.6,1,NOHQ)", 51, 102, 153, "NOHQ"},
    {"#(rgb,1,1,1)color( 1, 1, 1,0.5,SKY)", 255, 255, 255, "SKY"},
    {"data\\wall.paa", 0, 0, 0, "CO"},
    {"", 0, 0, 0, "CO"},
    {"#(argb,8,8,3)color(1,1,0.5", 255, 255, 128, "CO"}, // parts read before the end stay
    {"#(argb,8,8,3)color(1,1,1,1,)", 255, 255, 255, "CO"},
    {"#(argb,8,8,3)color(2,-1,0,1,DT)", 255, 0, 0, "DT"},
  };
  for (const Case &c : cases)
  {
    ProceduralColour colour = ParseProceduralColour(c.name);
    EXPECT_EQ(ColourComponentByte(colour.red), c.red) << c.name;
    EXPECT_EQ(ColourComponentByte(colour.green), c.green) << c.name;
    EXPECT_EQ(ColourComponentByte(colour.blue), c.blue) << c.name;
    EXPECT_EQ(colour.tag, c.tag) << c.name;
  }
  std::string longTag(60, 'T');
  // A tag is cut after 49 characters.
  EXPECT_EQ(ParseProceduralColour(("#(argb,8,8,3)color(1,1,1,1," + longTag + ")").c_str()).tag, std::string(49, 'T'));
  // 128 / 255 is written with six digits as 0.501961, which reads back as 128.
  EXPECT_EQ(FormatProceduralColour(1, 128.0f / 255, 0, "CO"), "#(argb,8,8,3)color(1,0.501961,0,1.0,CO)");
  EXPECT_EQ(FormatProceduralColour(0.25f, 0, 1, "MCO"), "#(argb,8,8,3)color(0.25,0,1,1.0,MCO)");
}
