// Texture merge descriptions read from configuration files and mapped to UV tables:
// positions, scales, angles, strict types and the refusal of sizes and scales that
// would write infinite coordinates.
#include "geometry/tests/geometryFiles.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/texmerge/texMergeInfo.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <string>

using MeshFixtures::Face;
using MeshFixtures::Point;

namespace
{
// A description of one merged texture of size w x h named file, with the items' classes.
std::string Description(const std::string &size, const std::string &items,
                        const std::string &file = "merged\\atlas_co.paa")
{
  // size and items go into the text unchecked, so a caller can leave a field out or give it a
  // wrong type; file is always written, as a text.
  return "class InfTexMerge\r\n{\r\n  class Atlas\r\n  {\r\n    " + size + "\r\n    file = \"" + file +
         "\";\r\n    class Items\r\n    {\r\n" + items + "    };\r\n  };\r\n};\r\n";
}

// className decides inheritance and overriding, while name is the texture the item is looked up
// by; two items of different classes may therefore name the same texture.
std::string Item(const std::string &className, const std::string &name, const std::string &fields)
{
  return "      class " + className + " { name = \"" + name + "\"; " + fields + " };\r\n";
}

// Passes the text through a real file, because LoadConfig takes a path, and returns its code,
// which is 0 on success.
int32_t Load(TexMergeInfo &info, const std::string &text)
{
  std::string root = GeometryFiles::Root("geometry_texmerge");
  GeometryFiles::Write(root, "merge.cfg", text);
  return info.LoadConfig((root + "merge.cfg").c_str());
}

// A quad textured name with the corners' coordinates (0, 0), (1, 0), (1, 1), (0, 1).
int32_t UnitQuad(ObjectData &level, const char *name)
{
  // Counting from the points already there lets one level hold several of these quads, each with
  // its own corners.
  int32_t o = level.NPoints();
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 1, 1, 0);
  Point(level, 0, 1, 0);
  int32_t f = Face(level, {o, o + 1, o + 2, o + 3});
  FaceT face(&level, f);
  face.SetTexture(name);
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t j = 0; j < 4; ++j) face.SetUV(j, uv[j][0], uv[j][1]);
  return f;
}
} // namespace

TEST(TexMerge, ItemsMapCoordinatesByPositionScaleAndAngle)
{
  // An item at (256, 0) of 256 x 256 pixels in a 1024 x 512 merged texture; the corners
  // (0, 0) and (1, 1) of the small texture land at the given places.
  struct Case
  {
    const char *fields;
    // Expected places are pixels divided by 1024 and 512. Unscaled, (1, 1) lands at pixel (256 +
    // 256, 256), giving 0.5 and 0.5. The scale is a power of two: -1 halves the item to 128
    // pixels, giving 384 / 1024 = 0.375, and 1 doubles it to 512. A reversed axis starts at the
    // item's last pixel and runs down: at angle 2, (0, 0) is pixel (511, 255) and (1, 1) is (255,
    // -1).
    float u0, v0, u1, v1;
  } cases[] = {
      {"x = 256; y = 0; w = 256; h = 256; scale = 0; angle = 0;", 0.25f, 0, 0.5f, 0.5f},
      {"x = 256; y = 0; w = 256; h = 256; scale = -1; angle = 0;", 0.25f, 0, 0.375f, 0.25f},
      {"x = 256; y = 0; w = 256; h = 256; scale = 1; angle = 0;", 0.25f, 0, 0.75f, 1},
      {"x = 256; y = 0; w = 256; h = 256; angle = 1;", 0.25f, 255.0f / 512, 0.5f, -1.0f / 512},
      {"x = 256; y = 0; w = 256; h = 256; angle = 2;", 511.0f / 1024, 255.0f / 512, 255.0f / 1024, -1.0f / 512},
      {"x = 256; y = 0; w = 256; h = 256; angle = 3;", 511.0f / 1024, 0, 255.0f / 1024, 0.5f},
      {"x = 256; y = 0; w = 256; h = 256; angle = 4;", 0.25f, 0, 0.25f, 0},
      {"x = 256; y = 64; w = 100; h = 3; scale = -1;", 0.25f, 0.125f, 306.0f / 1024, 66.0f / 512},
      {"w = 256; h = 256;", 0, 0, 0.25f, 0.5f},
      {"x = 256.0; y = \"64\"; w = 256; h = 256;", 0, 0, 0.25f, 0.5f},
  };
  // The 100 x 3 item at scale -1 measures 50 x 2, since 1.5 goes up to a whole pixel: 256 + 50 =
  // 306 and 64 + 2 = 66. Missing x, y, scale and angle count as 0, and so do x as a float and y as
  // a text, which load without an error.
  for (const Case &c : cases)
  {
    TexMergeInfo info;
    ASSERT_EQ(Load(info, Description("w = 1024; h = 512;", Item("Wall", "data\\wall_co.paa", c.fields))), 0)
        << c.fields;
    ObjectData level;
    UnitQuad(level, "data\\wall_co.paa");
    ASSERT_TRUE(info.ApplyToObject(level)) << c.fields;
    FaceT face(&level, 0);
    EXPECT_STREQ(face.GetTexture(), "merged\\atlas_co.paa");
    EXPECT_FLOAT_EQ(face.GetUV(0).u, c.u0) << c.fields;
    EXPECT_FLOAT_EQ(face.GetUV(0).v, c.v0) << c.fields;
    EXPECT_FLOAT_EQ(face.GetUV(2).u, c.u1) << c.fields;
    EXPECT_FLOAT_EQ(face.GetUV(2).v, c.v1) << c.fields;
  }
}

// The size of a merged texture is read strictly, unlike an item's x and y: a wrong type is refused
// instead of counting as 0. Zero and negative sizes are refused too, as pixels are divided by
// them.
TEST(TexMerge, DescriptionsWithMissingWrongTypedOrOutOfRangeFieldsAreRefusedWithThree)
{
  // Valid in itself, so a refusal in the cases that use it comes from the merged texture's size.
  const std::string item = Item("Wall", "wall_co.paa", "w = 256; h = 256;");
  struct Case
  {
    const char *what;
    std::string text;
  } cases[] = {
      {"no description", "class Other {};\r\n"},
      {"description not a class", "InfTexMerge = 3;\r\n"},
      {"no merged texture", "class InfTexMerge { x = 1; };\r\n"},
      {"width as a float", Description("w = 1024.0; h = 512;", item)},
      {"width as a text", Description("w = \"1024\"; h = 512;", item)},
      {"width missing", Description("h = 512;", item)},
      {"width zero", Description("w = 0; h = 512;", item)},
      {"height negative", Description("w = 1024; h = -512;", item)},
      {"scale above 16",
       Description("w = 1024; h = 512;", Item("Wall", "wall_co.paa", "w = 256; h = 256; scale = 17;"))},
      {"scale below -16",
       Description("w = 1024; h = 512;", Item("Wall", "wall_co.paa", "w = 256; h = 256; scale = -40;"))},
      {"file missing", "class InfTexMerge { class A { w = 4; h = 4; class Items {}; }; };\r\n"},
      {"file not a text", "class InfTexMerge { class A { w = 4; h = 4; file = 3; class Items {}; }; };\r\n"},
      {"items not a class", "class InfTexMerge { class A { w = 4; h = 4; file = \"a.paa\"; Items = 1; }; };\r\n"},
  };
  for (const Case &c : cases)
  {
    TexMergeInfo info;
    EXPECT_EQ(Load(info, c.text), TexMergeBadDescription) << c.what;
  }

  // The parser's own code for text it cannot read; a missing file has no description.
  TexMergeInfo broken;
  int32_t code = Load(broken, "class InfTexMerge { class A { w = ; \r\n");
  EXPECT_NE(code, 0);
  TexMergeInfo missing;
  std::string none = GeometryFiles::Root("geometry_texmerge") + "none.cfg";
  EXPECT_EQ(missing.LoadConfig(none.c_str()), TexMergeBadDescription);
}

TEST(TexMerge, ItemsReadBeforeAFailedClassStayAndTheFirstItemOfANameWins)
{
  std::string text = "class InfTexMerge\r\n{\r\n"
                     "  class A { w = 1024; h = 1024; file = \"a_co.paa\"; class Items {\r\n" +
                     Item("One", "wall_co.paa", "x = 512; w = 512; h = 512;") +
                     Item("Two", "WALL_CO.PAA", "x = 0; w = 512; h = 512;") +
                     "  }; };\r\n"
                     "  class B { w = 0; h = 1024; file = \"b_co.paa\"; class Items {\r\n" +
                     Item("Three", "floor_co.paa", "w = 512; h = 512;") +
                     "  }; };\r\n"
                     "  class C { w = 64; h = 64; file = \"c_co.paa\"; class Items {\r\n" +
                     Item("Four", "roof_co.paa", "w = 64; h = 64;") + "  }; };\r\n};\r\n";
  TexMergeInfo info;
  EXPECT_EQ(Load(info, text), TexMergeBadDescription);
  // Two repeats One's name in other case and is dropped, B fails on its zero width before Three is
  // stored, and the load stops there, so Four is missing too although C is valid.
  EXPECT_EQ(info.Items().Size(), 1);
  ObjectData level;
  UnitQuad(level, "Wall_CO.paa");
  UnitQuad(level, "floor_co.paa");
  EXPECT_TRUE(info.ApplyToObject(level));
  EXPECT_STREQ(FaceT(&level, 0).GetTexture(), "a_co.paa");
  // One puts the left edge at 512 / 1024 = 0.5; Two would have given 0.
  EXPECT_FLOAT_EQ(FaceT(&level, 0).GetUV(0).u, 0.5f);
  EXPECT_STREQ(FaceT(&level, 1).GetTexture(), "floor_co.paa");
  EXPECT_FLOAT_EQ(FaceT(&level, 1).GetUV(2).u, 1);
}

TEST(TexMerge, InheritedEntriesComeFirstUnlessTheClassDefinesItsOwn)
{
  std::string text = "class BaseItems\r\n{\r\n" + Item("A", "a_co.paa", "x = 0; w = 16; h = 16;") +
                     Item("B", "b_co.paa", "x = 0; w = 16; h = 16;") +
                     "};\r\n"
                     "class BaseAtlas { w = 64; h = 64; };\r\n"
                     "class InfTexMerge\r\n{\r\n"
                     "  class Atlas : BaseAtlas\r\n  {\r\n    file = \"atlas_co.paa\";\r\n"
                     "    class Items : BaseItems\r\n    {\r\n" +
                     Item("C", "a_co.paa", "x = 32; w = 16; h = 16;") +
                     Item("B", "c_co.paa", "x = 48; w = 16; h = 16;") + "    };\r\n  };\r\n};\r\n";
  TexMergeInfo info;
  // Atlas has no w or h itself, so success shows that the 64 x 64 of BaseAtlas is read.
  ASSERT_EQ(Load(info, text), 0);
  // A, inherited, comes before C and takes a_co.paa; B is the class's own.
  ASSERT_NE(info.FindItem("a_co.paa"), nullptr);
  // mapping(0, 2) is the u offset, x divided by the merged width: 0 / 64 for A, where C would give
  // 32 / 64 = 0.5.
  EXPECT_FLOAT_EQ(info.FindItem("a_co.paa")->mapping(0, 2), 0);
  // The class's own B replaces the inherited one entirely, so b_co.paa is no longer listed.
  EXPECT_EQ(info.FindItem("b_co.paa"), nullptr);
  ASSERT_NE(info.FindItem("c_co.paa"), nullptr);
  EXPECT_FLOAT_EQ(info.FindItem("c_co.paa")->mapping(0, 2), 0.75f);
}

TEST(TexMerge, EveryLevelOfTheModelIsRewrittenAndUnlistedTexturesStay)
{
  TexMergeInfo info;
  ASSERT_EQ(Load(info, Description("w = 512; h = 512;", Item("Wall", "wall_co.paa", "w = 256; h = 256;"))), 0);
  LODObject model;
  UnitQuad(*model.Level(0), "other.paa");
  ObjectData second;
  UnitQuad(second, "wall_co.paa");
  model.AddLevel(second, 1);
  // False means that no face used a listed texture.
  EXPECT_FALSE(info.ApplyToObject(*model.Level(0)));
  // A changed face in one level is enough for true, though level 0 has none.
  EXPECT_TRUE(info.MergeTexturesOfLODs(model));
  EXPECT_STREQ(FaceT(model.Level(0), 0).GetTexture(), "other.paa");
  EXPECT_FLOAT_EQ(FaceT(model.Level(0), 0).GetUV(2).u, 1);
  EXPECT_STREQ(FaceT(model.Level(1), 0).GetTexture(), "merged\\atlas_co.paa");
  // The 256 pixel item fills half of the 512 pixel texture, so the corner at 1 moves to 0.5.
  EXPECT_FLOAT_EQ(FaceT(model.Level(1), 0).GetUV(2).u, 0.5f);
  // A second run finds only faces whose new name is itself listed.
  EXPECT_FALSE(info.MergeTexturesOfLODs(model));
}
