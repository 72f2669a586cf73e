// Vertex properties: the flag groups as a point shows them, merging chosen points, the
// mask that keeps the bits the dialog does not show, the command and its record, and the
// filter.
#include "tools/props/vertexPropModel.hpp"
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "tools/tests/stripFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace
{
// Points 0, 1 and 3 of the strip are selected and point 2 is not, so an ordinal within the
// selection and a point index part ways from the third selected point on.
class VertexPropTest : public StripToolTest
{
protected:
  void SetUp() override
  {
    StripToolTest::SetUp();
    SetSel(*Level().GetSelection(), "#+.#", "");
    Ready();
  }
  PointRecord &Point(int32_t i) { return Level().Point(i); }

  // Ordinals count along the selected points: {0, 1, 2} means points 0, 1 and 3. The fields become
  // a value and a mask, and only what the mask covers is written. Returns the result of the
  // action, 0 on success.
  int32_t Apply(const VertexPropFields &fields, std::initializer_list<int32_t> ordinals)
  {
    VertexPropPoint value, mask;
    BuildVertexMask(fields, value, mask);
    auto *command = new CISetVertexProp(value, mask, int32_t(ordinals.size()));
    for (int32_t o : ordinals) command->AddOrdinal(o);
    return Action("Vertex Properties", {command});
  }
};
} // namespace

TEST(VertexFlagGroupTest, APointShowsItsHighestListedBit)
{
  struct Case
  {
    int32_t group;
    uint32_t flags;
    int32_t choice;
  };
  // Choices do not follow the order of the bits: in the surface group 0x40 is choice 4, while 0xF0
  // shows choice 3 because of its higher bit 0x80. Bits outside the group are ignored, so
  // 0x1000000 gives 0 for the normals, and -1 means a set bit that no choice stands for, as with
  // decal 0x1000.
  const Case cases[] = {
    {VertexSurface, 0, 0},        {VertexSurface, 0x10, 1},     {VertexSurface, 0x30, 2},
    {VertexSurface, 0xF0, 3},     {VertexSurface, 0x40, 4},     {VertexFog, 0x300, 2},
    {VertexFog, 0x100, 1},        {VertexDecal, 0x1000, -1},    {VertexDecal, 0x3000, 1},
    {VertexLighting, 0xF, 4},     {VertexLighting, 0x3, 2},     {VertexNormals, 0x6000000, 1},
    {VertexNormals, 0x2000000, 2}, {VertexNormals, 0x1000000, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ShownVertexChoice(c.group, c.flags), c.choice) << c.group << " " << std::hex << c.flags;
}

TEST_F(VertexPropTest, ListLinesAndMergedFields)
{
  // The user value is the byte at bits 16 to 23, here 0x23 or 35. Above it 0x1000000 is the hidden
  // bit, and 0x20 is surface choice 2.
  Point(3).flags = 0x1230000 | 0x20;
  EXPECT_EQ(VertexListLine(Level(), 3), "    3\t   1.000\t   1.000\t   0.000\t35\t01230020");
  VertexPropFields one = MergeVertexFields(Level(), {3});
  EXPECT_EQ(one.x, "1.000");
  EXPECT_EQ(one.user, "35");
  EXPECT_EQ(one.groups[VertexSurface], 2);
  EXPECT_EQ(one.hidden, CheckState::Checked);
  // A field on which the points agree keeps its value. Where they differ, text becomes empty, a
  // group -1 and a check box mixed, which BuildVertexMask later reads as "leave alone".
  VertexPropFields two = MergeVertexFields(Level(), {3, 1});
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.x, "") << "points that differ in x";
  EXPECT_EQ(two.y, "1.000");
  EXPECT_EQ(two.user, "");
  EXPECT_EQ(two.groups[VertexSurface], -1);
  EXPECT_EQ(two.groups[VertexFog], 0);
  EXPECT_EQ(two.hidden, CheckState::Mixed);
}

TEST_F(VertexPropTest, ApplyKeepsWhatTheFieldsLeaveOpenAndUndoReverts)
{
  Point(0).flags = 0x1000000 | 0x1000;
  Point(1).flags = 0x20;
  // The flags were set directly on the points, so the interpreter has to start again from here;
  // Undo would otherwise not return to these flags.
  interp.Reset(&model);
  VertexPropFields fields = MergeVertexFields(Level(), {0, 1, 3});
  EXPECT_EQ(fields.hidden, CheckState::Mixed);
  EXPECT_EQ(fields.groups[VertexDecal], -1) << "the decal value without a button";
  // A comma is taken as the decimal point, so this is 2.5.
  fields.y = "2,5";
  fields.groups[VertexFog] = 2;
  std::string start = ModelBytes(model);
  // The third ordinal is point 3, which is why point 2 keeps its y.
  EXPECT_EQ(Apply(fields, {0, 1, 2}), 0);
  EXPECT_EQ(Point(0).x, 0.0f) << "an empty X leaves every x";
  EXPECT_EQ(Point(3).x, 1.0f);
  for (int32_t i : {0, 1, 3}) EXPECT_EQ(Point(i).y, 2.5f) << i;
  EXPECT_EQ(Point(2).y, 0.0f) << "a point not selected";
  EXPECT_EQ(Point(0).flags, 0x1000000u | 0x1000u | 0x200u) << "hidden and decal kept";
  EXPECT_EQ(Point(1).flags, 0x20u | 0x200u);
  EXPECT_EQ(Point(3).flags, 0x200u);
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);

  // The fields still hold the y and the fog choice from before the undo, so point 1 gets 0x200
  // again along with the hidden bit.
  fields.hidden = CheckState::Checked;
  EXPECT_EQ(Apply(fields, {1}), 0);
  EXPECT_EQ(Point(1).flags, 0x1000000u | 0x20u | 0x200u);
  EXPECT_EQ(Point(0).flags, 0x1000000u | 0x1000u) << "only the chosen ordinal";
}

TEST_F(VertexPropTest, BitsTheDialogDoesNotShowSurviveEveryApply)
{
  // The complement of this is 0x7FF33FF, the full mask expected below when every field is filled
  // in.
  const uint32_t unseen = 0xF800CC00;
  for (int32_t i : {0, 1, 3}) Point(i).flags = unseen | 0x1FF00FF;
  VertexPropFields fields = MergeVertexFields(Level(), {0, 1, 3});
  // Choice 0 clears a group's bits, unlike -1, which leaves them alone. With hidden unchecked as
  // well, only the user value 7 << 16 and the unseen bits remain.
  for (int32_t &choice : fields.groups) choice = 0;
  fields.hidden = CheckState::Unchecked;
  fields.user = "7";
  VertexPropPoint value, mask;
  BuildVertexMask(fields, value, mask);
  EXPECT_EQ(mask.flags & unseen, 0u);
  EXPECT_EQ(mask.flags, 0x7FF33FFu);
  EXPECT_EQ(Apply(fields, {0, 1, 2}), 0);
  for (int32_t i : {0, 1, 3}) EXPECT_EQ(Point(i).flags, unseen | 0x70000u) << i;

  // Fields left at their defaults are all open and give an empty mask.
  VertexPropFields none;
  BuildVertexMask(none, value, mask);
  EXPECT_EQ(mask.flags, 0u);
  EXPECT_EQ(mask.x + mask.y + mask.z, 0.0f);
}

TEST_F(VertexPropTest, RecordIsThirtyTwoBytesAndReplayActsOnTheSelectionThen)
{
  VertexPropPoint value{1.5f, 0, -2, 0x1000010}, mask{1, 0, 1, 0x10000F0};
  CISetVertexProp command(value, mask, 1);
  // The ordinal is not part of the record: the body is eight values of four bytes, the value's
  // four and then the mask's.
  command.AddOrdinal(0);
  std::ostringstream out(std::ios::binary);
  command.Save(out);
  std::string body = LeF32(1.5f) + LeF32(0) + LeF32(-2) + Le32(0x1000010) + LeF32(1) + LeF32(0) + LeF32(1) +
                     Le32(0x10000F0);
  EXPECT_EQ(out.str(), body);

  // Save writes the body alone; the type number 18 in front is what lets the factory choose the
  // command.
  std::istringstream in(Le32(18) + body, std::ios::binary);
  std::unique_ptr<CICommand> read(CreateCommandFromStream(in));
  ASSERT_NE(read, nullptr);
  auto &setProp = static_cast<CISetVertexProp &>(*read);
  EXPECT_FALSE(setProp.HasOrdinals());
  EXPECT_EQ(setProp.Value().flags, 0x1000010u);
  EXPECT_EQ(setProp.Mask().z, 1.0f);

  // One byte short of the full 32.
  std::istringstream cut(Le32(18) + body.substr(0, 31), std::ios::binary);
  EXPECT_EQ(CreateCommandFromStream(cut), nullptr) << "a record cut short";

  LODObject start(model);
  LODObject expected(model);
  // A command read back has no ordinals and acts on every selected point, not just ordinal 0 as
  // the saved one did. The mask leaves y out, so y is not touched here.
  for (int32_t i : {0, 1, 3})
  {
    PointRecord &p = expected.Active()->Point(i);
    p.x = 1.5f, p.z = -2;
    p.flags = 0x1000010;
  }
  ExpectReplay(start, Le32(18) + body, ModelBytes(expected));
}

TEST_F(VertexPropTest, FilterComparesFixedBitsCoordinatesAndUser)
{
  // User value 5 in bits 16 to 23 and surface choice 1.
  Point(0).flags = 0x50010;
  VertexPropFields fields;
  fields.groups[VertexSurface] = 1;
  // Point 0 has x = 0, so 0.004 still counts as equal, while the 0.006 tried at the end does not.
  fields.x = "0.004";
  VertexPropPoint value, mask;
  BuildVertexMask(fields, value, mask);
  EXPECT_TRUE(VertexMatches(Level(), 0, value, mask));
  EXPECT_FALSE(VertexMatches(Level(), 3, value, mask));
  fields.user = "5";
  BuildVertexMask(fields, value, mask);
  EXPECT_TRUE(VertexMatches(Level(), 0, value, mask));
  fields.user = "4";
  BuildVertexMask(fields, value, mask);
  EXPECT_FALSE(VertexMatches(Level(), 0, value, mask));
  // An empty user field drops out of the mask again, so the last check turns on x alone.
  fields.user = "";
  fields.x = "0.006";
  BuildVertexMask(fields, value, mask);
  EXPECT_FALSE(VertexMatches(Level(), 0, value, mask));
}
