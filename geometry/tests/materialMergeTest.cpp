// Material files rewritten for merged textures in a temporary data root: new "Me_"
// files, reuse of equal content, numbered names, procedural textures left alone, names
// that would lead out of the root, and writes that fail without touching the old file.
#include "base/tests/support/faultyFileServer.hpp"
#include "geometry/tests/geometryFiles.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/texmerge/materialMerge.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using MeshFixtures::Face;
using MeshFixtures::Point;

namespace
{
// A data root with a description that packs wall_co.paa and floor_co.paa into
// merged\atlas_co.paa, and the merged folder.
class MaterialMerge : public testing::Test
{
protected:
  // Names are appended straight to this string, so it ends in a separator. The folder must start
  // out empty: two tests compare whole directory listings, and MaterialNames uses the same folder
  // name.
  std::string root = GeometryFiles::Root("geometry_materials");
  TexMergeInfo info;

  // Loads a description whose merged texture is named by file; extra adds more items after A and
  // B. The ASSERT leaves only this helper, so a description that fails to load marks the test
  // failed but the test body still runs on.
  void Describe(const std::string &file = "merged\\atlas_co.paa", const std::string &extra = "")
  {
    GeometryFiles::Write(root, "merge.cfg",
                         "class InfTexMerge\r\n{\r\n  class Atlas\r\n  {\r\n    w = 1024; h = 1024;\r\n"
                         "    file = \"" +
                             file +
                             "\";\r\n    class Items\r\n    {\r\n"
                             "      class A { name = \"data\\wall_co.paa\"; w = 512; h = 512; };\r\n"
                             "      class B { name = \"data\\floor_co.paa\"; x = 512; w = 512; h = 512; };\r\n" +
                             extra + "    };\r\n  };\r\n};\r\n");
    ASSERT_EQ(info.LoadConfig((root + "merge.cfg").c_str()), 0);
    // Always "merged", whatever folder file names. A test that passes another folder therefore
    // gets a description whose target folder does not exist.
    std::filesystem::create_directories(GeometryFiles::Native(root, "merged"));
  }

  static std::string Material(const std::string &stages, const std::string &extra = "")
  {
    return "ambient[] = {1, 1, 1, 1};\r\n" + extra + stages;
  }
  static std::string Stage(int32_t n, const std::string &texture, const std::string &body = "")
  {
    return "class Stage" + std::to_string(n) + "\r\n{\r\n  texture = \"" + texture + "\";\r\n" + body + "};\r\n";
  }

  // A level with one triangle per material name.
  static void AddFaces(ObjectData &level, std::initializer_list<const char *> materials)
  {
    // The first point index is taken before the points are added, so each face stands on its own
    // three points. An empty name gives a face without a material.
    for (const char *material : materials)
    {
      int32_t o = level.NPoints();
      Point(level, 0, 0, 0);
      Point(level, 1, 0, 0);
      Point(level, 0, 1, 0);
      FaceT(&level, Face(level, {o, o + 1, o + 2})).SetMaterial(material);
    }
  }
  static std::string MaterialOf(const ObjectData &level, int32_t f) { return level.Face(f).material.Data(); }

  // A stage or texture that is absent comes back as a text in brackets, so the comparison in the
  // test fails with a readable value and no null entry is followed.
  std::string Parsed(const std::string &name, const char *stage)
  {
    ParamFile file;
    EXPECT_EQ(file.Parse((root + name).c_str()), 0);
    ParamEntryPtr cls = file.FindEntry(stage);
    if (!cls) return "(no stage)";
    ParamEntryPtr texture = cls->FindEntry("texture");
    return texture ? texture->GetValue().Data() : "(no texture)";
  }

  std::vector<std::string> Files(const std::string &folder)
  {
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(GeometryFiles::Native(root, folder)))
      out.push_back(entry.path().filename().string());
    // The directory iterator gives names in no set order; sorting lets the tests compare against
    // fixed lists. Subfolders are listed by name too, but not entered.
    std::sort(out.begin(), out.end());
    return out;
  }
};
} // namespace

TEST_F(MaterialMerge, StagesPointAtTheMergedTextureOfTheirKindInANewMaterialFile)
{
  Describe();
  std::string wall = Material(Stage(1, "data\\wall_nm.paa", "  uvSource = \"tex\";\r\n") +
                              Stage(2, "data\\wall_co.paa") + Stage(3, "#(argb,8,8,3)color(0.3,0,0,0.5)") +
                              "class Other { texture = \"data\\wall_co.paa\"; };\r\n");
  GeometryFiles::Write(root, "data\\wall.qvmat", wall);
  ObjectData level;
  // The first two names differ only in case and must end on one file; the third face has no
  // material and must stay that way.
  AddFaces(level, {"data\\wall.qvmat", "DATA\\WALL.QVMAT", ""});

  EXPECT_TRUE(info.MergeMaterialsOfObject(root.c_str(), level));
  // The new name takes its folder from the merged texture and its file name from the material,
  // with "Me_" in front.
  EXPECT_EQ(MaterialOf(level, 0), "merged\\Me_wall.qvmat");
  EXPECT_EQ(MaterialOf(level, 1), "merged\\Me_wall.qvmat");
  EXPECT_EQ(MaterialOf(level, 2), "");
  // The description lists only wall_co.paa. The normal map is matched by the part before its
  // suffix, data\wall, and its own suffix replaces that of the merged texture: atlas_co becomes
  // atlas_nm.
  EXPECT_EQ(Parsed("merged\\Me_wall.qvmat", "Stage1"), "merged\\atlas_nm.paa");
  EXPECT_EQ(Parsed("merged\\Me_wall.qvmat", "Stage2"), "merged\\atlas_co.paa");
  EXPECT_EQ(Parsed("merged\\Me_wall.qvmat", "Stage3"), "#(argb,8,8,3)color(0.3,0,0,0.5)");
  EXPECT_EQ(Parsed("merged\\Me_wall.qvmat", "Other"), "data\\wall_co.paa") << "only stages are rewritten";
  EXPECT_EQ(GeometryFiles::Read(root, "data\\wall.qvmat"), wall) << "the old material stays as it was";
  EXPECT_EQ(Files("merged"), (std::vector<std::string>{"Me_wall.qvmat"})) << "no temporary file is left";
}

TEST_F(MaterialMerge, MaterialsWithNothingToRewriteKeepTheirNames)
{
  Describe("merged\\atlas_co.paa", "      class C { name = \"data\\wall_nohq_xx.paa\"; w = 4; h = 4; };\r\n");
  GeometryFiles::Write(root, "data\\color.qvmat", Material(Stage(1, "#(argb,8,8,3)color(0.3,0,0,0.5)")));
  GeometryFiles::Write(root, "data\\other.qvmat", Material(Stage(1, "data\\roof_co.paa")));
  GeometryFiles::Write(root, "data\\broken.qvmat", "class Stage1 { texture = ");
  // A four-letter suffix is part of the prefix: wall_nohq.paa looks for wall_nohq_xx.paa.
  GeometryFiles::Write(root, "data\\nohq.qvmat", Material(Stage(1, "data\\wall_nohq.paa")));
  GeometryFiles::Write(root, "data\\co.qvmat", Material(Stage(1, "data\\wall_CO.paa")));
  ObjectData level;
  AddFaces(level, {"data\\color.qvmat", "data\\other.qvmat", "data\\broken.qvmat", "data\\missing.qvmat",
                   "data\\nohq.qvmat", "data\\co.qvmat"});

  // True means that at least one face got a new material, not that all did: four of these six keep
  // their names, among them one whose file does not parse and one whose file was never written.
  EXPECT_TRUE(info.MergeMaterialsOfObject(root.c_str(), level));
  EXPECT_EQ(MaterialOf(level, 0), "data\\color.qvmat");
  EXPECT_EQ(MaterialOf(level, 1), "data\\other.qvmat");
  EXPECT_EQ(MaterialOf(level, 2), "data\\broken.qvmat");
  EXPECT_EQ(MaterialOf(level, 3), "data\\missing.qvmat");
  EXPECT_EQ(MaterialOf(level, 4), "merged\\Me_nohq.qvmat");
  // With no suffix counted on wall_nohq, the merged name loses its own: atlas_co.paa becomes
  // atlas.paa.
  EXPECT_EQ(Parsed("merged\\Me_nohq.qvmat", "Stage1"), "merged\\atlas.paa");
  EXPECT_EQ(MaterialOf(level, 5), "merged\\Me_co.qvmat");
  // The suffix is matched without regard to case but carried over as the material spells it.
  EXPECT_EQ(Parsed("merged\\Me_co.qvmat", "Stage1"), "merged\\atlas_CO.paa");

  ObjectData untouched;
  AddFaces(untouched, {"data\\color.qvmat"});
  EXPECT_FALSE(info.MergeMaterialsOfObject(root.c_str(), untouched));
}

TEST_F(MaterialMerge, EqualContentIsReusedAndOtherContentGetsNumberedNames)
{
  Describe();
  // Two materials that differ only in their uvTransform classes rewrite to one content.
  GeometryFiles::Write(root, "data\\wall.qvmat",
                       Material(Stage(1, "data\\wall_co.paa", "  class uvTransform { aside[] = {1, 0, 0}; };\r\n")));
  GeometryFiles::Write(root, "data\\wall2.qvmat",
                       Material(Stage(1, "data\\wall_co.paa", "  class uvTransform { aside[] = {2, 0, 0}; };\r\n")));
  // Me_floor.qvmat exists with other content: the new file takes the next free number.
  GeometryFiles::Write(root, "merged\\Me_floor.qvmat", "something = 1;\r\n");
  GeometryFiles::Write(root, "merged\\Me_floor_0.qvmat", "something = 2;\r\n");
  GeometryFiles::Write(root, "data\\floor.qvmat", Material(Stage(1, "data\\floor_co.paa")));
  ObjectData level;
  AddFaces(level, {"data\\wall.qvmat", "data\\wall2.qvmat", "data\\floor.qvmat"});

  EXPECT_TRUE(info.MergeMaterialsOfObject(root.c_str(), level));
  EXPECT_EQ(MaterialOf(level, 0), "merged\\Me_wall.qvmat");
  // No Me_wall2 appears, because the comparison ignores what a uvTransform class holds, so the
  // file just written for the first material already counts as equal.
  EXPECT_EQ(MaterialOf(level, 1), "merged\\Me_wall.qvmat");
  EXPECT_EQ(MaterialOf(level, 2), "merged\\Me_floor_1.qvmat");
  EXPECT_EQ(Files("merged"), (std::vector<std::string>{"Me_floor.qvmat", "Me_floor_0.qvmat", "Me_floor_1.qvmat",
                                                       "Me_wall.qvmat"}));
  EXPECT_EQ(GeometryFiles::Read(root, "merged\\Me_floor.qvmat"), "something = 1;\r\n");

  // A later level finds the files written for the earlier one.
  LODObject model;
  AddFaces(*model.Level(0), {"data\\floor.qvmat", "data\\wall2.qvmat"});
  EXPECT_TRUE(info.MergeMaterialsOfLODs(model, root.c_str()));
  // Without reuse this would be Me_floor_2.qvmat, since the plain name and the numbers 0 and 1 are
  // all taken by now.
  EXPECT_EQ(MaterialOf(*model.Level(0), 0), "merged\\Me_floor_1.qvmat");
  EXPECT_EQ(MaterialOf(*model.Level(0), 1), "merged\\Me_wall.qvmat");
  EXPECT_EQ(Files("merged").size(), 4u);
}

TEST_F(MaterialMerge, MergedTexturesOutsideTheRootWriteNoFile)
{
  // A material of the rewritten content waits outside the root: it is not looked for.
  const char *escape = "..\\escape_of_merge_test\\atlas_co.paa";
  // This is exactly what the first name in the loop would rewrite to. If the lookup reached
  // outside the root, the file would be reused, the call would return true and the face would be
  // renamed.
  GeometryFiles::Write(root, "..\\escape_of_merge_test\\Me_wall.qvmat",
                       Material(Stage(1, "..\\escape_of_merge_test\\atlas_co.paa")));
  // The names climb out directly, climb out after entering a folder, start at a separator or a
  // drive, or mix both slashes. In the sixth, merged and a go two levels down and three ".." go
  // back up, ending one level above the root.
  for (const char *file : {escape, "..\\outside\\atlas_co.paa", "merged\\..\\..\\atlas_co.paa", "\\atlas_co.paa",
                           "C:\\atlas_co.paa", "merged\\a/../../..\\atlas_co.paa", "merged\\...\\atlas_co.paa"})
  {
    // Each pass needs a description with nothing left from the one before, so the fixture's member
    // is destroyed and built again in place. The two lines belong together: the fixture destroys
    // the member once more at the end.
    info.~TexMergeInfo();
    new (&info) TexMergeInfo;
    Describe(file);
    GeometryFiles::Write(root, "data\\wall.qvmat", Material(Stage(1, "data\\wall_co.paa")));
    ObjectData level;
    AddFaces(level, {"data\\wall.qvmat"});
    EXPECT_FALSE(info.MergeMaterialsOfObject(root.c_str(), level)) << file;
    EXPECT_EQ(MaterialOf(level, 0), "data\\wall.qvmat") << file;
  }
  EXPECT_TRUE(Files("merged").empty());
  // Only this folder can be checked for absence; the escape folder exists because the test itself
  // wrote a file there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(GeometryFiles::Native(root, "..\\outside"))));
}

TEST_F(MaterialMerge, AFailedWriteLeavesTheOldFileAndTheFacesAsTheyWere)
{
  GeometryFiles::Write(root, "keep.qvmat", "old = 1;\r\n");
  ParamFile file;
  file.Add("texture", "merged\\atlas_co.paa");
  {
    // The faulty server is in force only inside this block. It has to be gone before the second
    // save below, which repeats the same call and must succeed.
    FaultyFileServer faulty;
    faulty.writeLimit = 5;
    EXPECT_NE(SaveMaterialFile(file, (root + "keep.qvmat").c_str()), 0);
  }
  EXPECT_EQ(GeometryFiles::Read(root, "keep.qvmat"), "old = 1;\r\n");
  // The listing also shows that the failed save left no temporary file. It has to come before
  // Describe, which adds merge.cfg and the merged folder to the root.
  EXPECT_EQ(Files(""), (std::vector<std::string>{"keep.qvmat"}));
  ASSERT_EQ(SaveMaterialFile(file, (root + "keep.qvmat").c_str()), 0);
  EXPECT_EQ(GeometryFiles::Read(root, "keep.qvmat"), "texture=\"merged\\atlas_co.paa\";\r\n");

  // Merging into a folder that cannot take the file keeps the faces' material.
  Describe("absent\\atlas_co.paa");
  GeometryFiles::Write(root, "data\\wall.qvmat", Material(Stage(1, "data\\wall_co.paa")));
  ObjectData level;
  AddFaces(level, {"data\\wall.qvmat"});
  // The material does have a texture to rewrite, but Describe created only "merged", so
  // Me_wall.qvmat cannot be written into "absent". The face may be renamed only once its new file
  // is there.
  EXPECT_FALSE(info.MergeMaterialsOfObject(root.c_str(), level));
  EXPECT_EQ(MaterialOf(level, 0), "data\\wall.qvmat");
}

TEST(MaterialCompare, EntriesCompareByKindNameAndValue)
{
  // Integers and floats are different kinds, so 1 and 1.0 differ, while floats may be slightly
  // apart: 0.5 equals 0.5000001 but not 0.5001. Names and strings ignore case, and entries may
  // come in any order. A nested array counts only by its length, so {1, 2} equals {3, 4} but not
  // {3}. An entry named uvTransform must be present on both sides, but its kind and content do not
  // matter.
  struct Case
  {
    const char *a, *b;
    bool equal;
  } cases[] = {
      {"x[] = {1, 2};", "x[] = {1, 2};", true},
      {"x[] = {1, 2};", "x[] = {1.0, 2.0};", false},
      {"x[] = {1, 2};", "x[] = {1, 2, 3};", false},
      {"x[] = {0.5, \"Tex\"};", "x[] = {0.5000001, \"tEX\"};", true},
      {"x[] = {0.5};", "x[] = {0.5001};", false},
      {"x[] = {{1, 2}};", "x[] = {{3, 4}};", true},
      {"x[] = {{1, 2}};", "x[] = {{3}};", false},
      {"x = 1;", "x = 1.0;", false},
      {"x = 1;", "X = 1;", true},
      {"x = \"A.paa\";", "x = \"a.PAA\";", true},
      {"x = 2;", "x = 3;", false},
      {"a = 1; b = 2;", "b = 2; a = 1;", true},
      {"a = 1;", "a = 1; b = 2;", false},
      {"a = 1; c = 2;", "a = 1; b = 2;", false},
      {"class S { t = 1; class uvTransform { a = 1; }; };", "class S { t = 1; class uvTransform { a = 2; b = 3; }; };",
       true},
      {"class S { t = 1; class uvTransform {}; };", "class S { t = 1; uvTransform = 1; };", true},
      {"class S { t = 1; class uvTransform {}; };", "class S { t = 1; w = 1; };", false},
      {"class S { t = 1; };", "S = 1;", false},
  };
  for (const Case &c : cases)
  {
    ParamFile a, b;
    QIStrStream ina(c.a, std::strlen(c.a)), inb(c.b, std::strlen(c.b));
    ASSERT_EQ(a.ParseStream(ina), 0) << c.a;
    ASSERT_EQ(b.ParseStream(inb), 0) << c.b;
    EXPECT_EQ(MaterialsEqual(a, b), c.equal) << c.a << " against " << c.b;
  }
}

TEST(MaterialNames, UniqueNamesAndNamesThatStayUnderTheRoot)
{
  std::string root = GeometryFiles::Root("geometry_materials");
  EXPECT_STREQ(UniqueMaterialName("m\\Me_a.qvmat", root.c_str()), "m\\Me_a.qvmat");
  // An empty file is enough to take the name; content plays no part here. The number goes before
  // the extension and counts from 0.
  GeometryFiles::Write(root, "m\\Me_a.qvmat", "");
  EXPECT_STREQ(UniqueMaterialName("m\\Me_a.qvmat", root.c_str()), "m\\Me_a_0.qvmat");
  GeometryFiles::Write(root, "m\\Me_a_0.qvmat", "");
  EXPECT_STREQ(UniqueMaterialName("m\\Me_a.qvmat", root.c_str()), "m\\Me_a_1.qvmat");

  // The name is judged by its text alone, with no root passed in and no file needed. A part that
  // is exactly ".." is refused even where the path would stay inside, as in m/../x, while dots
  // within a longer part, as in a..b, are fine. "C:Me.qvmat" has no separator but still names a
  // drive, so it is refused as well.
  struct Case
  {
    const char *name;
    bool under;
  } cases[] = {
      {"merged\\Me_a.qvmat", true}, {"Me_a.qvmat", true},         {".\\Me_a.qvmat", true},
      {"a..b\\Me.qvmat", true},     {"", false},                  {"..\\Me_a.qvmat", false},
      {"m\\..\\..\\x", false},      {"m/../x", false},            {"\\x\\Me.qvmat", false},
      {"/x/Me.qvmat", false},       {"C:\\x\\Me.qvmat", false},   {"C:Me.qvmat", false},
      {"m\\...\\x", false},         {"m\\..", false},
  };
  for (const Case &c : cases) EXPECT_EQ(IsNameUnderRoot(c.name), c.under) << c.name;
}
