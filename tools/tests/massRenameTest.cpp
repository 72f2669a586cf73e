// Renaming textures and materials by mask: the wildcard walk and the command over levels.
#include "tools/props/massRename.hpp"

#include "tools/tests/stripFixture.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

TEST(RenameByMaskTest, Cases)
{
  struct Case
  {
    const char *name, *mask, *replacement, *expected;
  };
  // A "*" takes characters up to the first one that equals the next mask character, and the choice
  // is not tried again. In "a_b_01.paa" it takes "a", then "01.paa" fails against "b_01.paa", and
  // the name comes back unchanged. With "*wall*" it takes "data\", "wall" matches without case,
  // and the last "*" takes "01.paa". A name that does not fit the mask is returned as it was.
  const Case cases[] = {
    {"wall_01.paa", "*_01.paa", "*_02.paa", "wall_02.paa"},
    {"wall_01.paa", "*.tga", "*.paa", "wall_01.paa"},
    {"Wall_01.PAA", "wall_01.paa", "x\\y.paa", "x\\y.paa"}, // no wildcard: the whole name, without case
    {"wall_02.paa", "wall_01.paa", "x", "wall_02.paa"},
    {"data\\wall.paa", "*wall.paa", "new.paa", "new.paa"}, // "*" without one in the replacement drops
    {"a_b_01.paa", "*_01.paa", "*_02.paa", "a_b_01.paa"},  // only the first "_" is tried
    {"aXaXb", "*aXb", "*Y", "aXaXb"},
    {"x_y_z", "*_*_*", "*-*-*", "x-y-z"},
    {"data\\Wall01.paa", "*wall*", "*brick*", "data\\brick01.paa"}, // "*" at both ends, the name's case
    {"ab", "ab?", "ab?", "ab"},                                      // "?" past the end
    {"wall_01.paa", "wall_0?.paa", "room_0?.paa", "room_01.paa"},
    {"ab12", "ab??", "x*", "x12"},
    {"ab1", "ab?", "xy", "xy"},        // the replacement ended: the output is complete
    {"ab1", "ab?", "xy.", "xy."},
    {"ab1", "a??", "x?y", "ab1"},       // a literal where the mask has "?"
    {"ab", "abc", "x", "ab"},
    {"", "", "x", "x"},
    {"a", "", "x", "a"},
    {"abc", "*", "*", "abc"},
    {"abc", "*", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(RenameByMask(c.name, c.mask, c.replacement), c.expected)
      << c.name << " " << c.mask << " " << c.replacement;
}

namespace
{
class MassRenameTest : public StripToolTest
{
protected:
  void SetUp() override
  {
    StripToolTest::SetUp();
    ObjectData &level = Level();
    // Two names differ only in case, one has nothing to rename and one is empty, so one mask over
    // these faces covers all of these situations.
    const char *textures[] = {"data\\wall_01.paa", "data\\WALL_01.paa", "data\\roof.paa", ""};
    for (int32_t f = 0; f < 4; ++f)
    {
      FaceT face(&level, f);
      face.SetTexture(textures[f]);
      // Only face 2 has a material with "_01" in it, which shows that materials are renamed as
      // well as textures and independently of them.
      face.SetMaterial(f == 2 ? "data\\wall_01.qvmat" : "data\\roof.qvmat");
    }
    second = model.AddLevel(level, 5.0f);
    // AddLevel may place the new level before or after the first one. The one that was there
    // before is made active in both cases.
    model.SetActive(second == 0 ? 1 : 0);
    // The reset follows the building of the model, so that the undo history holds only what a test
    // does.
    interp.Reset(&model);
    // Taken last, so that an undo can be compared with the finished model byte for byte.
    start = ModelBytes(model);
  }
  const char *Texture(int32_t level, int32_t f) { return FaceT(model.Level(level), f).GetTexture().Data(); }
  const char *Material(int32_t level, int32_t f) { return FaceT(model.Level(level), f).GetMaterial().Data(); }

  int32_t second = -1;
  std::string start;
};
} // namespace

TEST_F(MassRenameTest, RenamesEveryLevelAndUndoReverts)
{
  // The "*" parts are carried over from the name, so "WALL" keeps its capitals while "_01."
  // becomes "_02.". The true asks for all levels.
  EXPECT_EQ(Action("Replace *_01.* with *_02.*", {new CIMassRenameTextures("*_01.*", "*_02.*", true)}), 0);
  for (int32_t l : {0, 1})
  {
    EXPECT_STREQ(Texture(l, 0), "data\\wall_02.paa");
    EXPECT_STREQ(Texture(l, 1), "data\\WALL_02.paa");
    EXPECT_STREQ(Texture(l, 2), "data\\roof.paa");
    EXPECT_STREQ(Texture(l, 3), "");
    EXPECT_STREQ(Material(l, 2), "data\\wall_02.qvmat");
    EXPECT_STREQ(Material(l, 0), "data\\roof.qvmat");
  }
  // Both levels change in one step, so a single undo has to bring back both.
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
}

TEST_F(MassRenameTest, TheActiveLevelOnly)
{
  // The mask has no wildcard, so the whole name is replaced and the "data\" folder goes with it.
  EXPECT_EQ(CIMassRenameTextures("data\\roof.paa", "sky.paa", false).Execute(&model), 0);
  int32_t active = model.ActiveIndex();
  EXPECT_STREQ(Texture(active, 2), "sky.paa");
  // There are exactly two levels, so 1 - active is the index of the other one, which must not
  // change.
  EXPECT_STREQ(Texture(1 - active, 2), "data\\roof.paa");
  EXPECT_FALSE(CIMassRenameTextures("a", "b", true).IsRecordable());
}

TEST_F(MassRenameTest, TheCollectorGivesEachNameOnceWithoutCaseAndStops)
{
  std::atomic<bool> stop{false};
  std::vector<std::string> names;
  // Names arrive in face order, texture before material. Face 1 adds nothing new, and the empty
  // texture of face 3 is left out.
  CollectFaceNames(model, stop, [&](const std::string &name) { names.push_back(name); });
  // Both levels hold the same names; "data\\WALL_01.paa" is "data\\wall_01.paa" again.
  EXPECT_EQ(names, (std::vector<std::string>{"data\\wall_01.paa", "data\\roof.qvmat", "data\\roof.paa",
                                             "data\\wall_01.qvmat"}));
  names.clear();
  // The flag is set before the call, so the collector has to look at it before it reports a first
  // name.
  stop = true;
  CollectFaceNames(model, stop, [&](const std::string &name) { names.push_back(name); });
  EXPECT_TRUE(names.empty()) << "a set stop flag reads no face";
}
