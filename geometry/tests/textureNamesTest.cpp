// Texture and material name sets, selection by name, and the file references a material
// file holds.
#include "geometry/names/textureNames.hpp"
#include "geometry/tests/geometryFiles.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MeshFixtures::Face;
using MeshFixtures::Point;

namespace
{
// A level of triangles, one per (texture, material) pair.
void NamedFaces(ObjectData &level, std::initializer_list<std::pair<const char *, const char *>> names)
{
  for (auto [texture, material] : names)
  {
    // Each triangle adds three points of its own, so face f has the points 3f to 3f + 2: face 2
    // has 6, 7 and 8. The selection test below works out point indices by this rule.
    int32_t o = level.NPoints();
    Point(level, 0, 0, 0);
    Point(level, 1, 0, 0);
    Point(level, 0, 1, 0);
    FaceT face(&level, Face(level, {o, o + 1, o + 2}));
    face.SetTexture(texture);
    face.SetMaterial(material);
  }
}

std::vector<std::string> Names(const TextureNameSet &set)
{
  std::vector<std::string> out;
  // The walk follows the set's own order, so the expected lists are sorted by name and not in the
  // order of the faces.
  BTreeIterator<TextureNameItem> walk(set);
  while (const TextureNameItem *item = walk.Next()) out.push_back(item->name.Data());
  return out;
}

std::vector<std::string> Texts(const StringSetNoCase &set)
{
  std::vector<std::string> out;
  for (int32_t i = 0; i < set.Size(); ++i) out.push_back(set.At(i).Data());
  return out;
}

std::vector<int32_t> Flagged(const ObjectData &level, const Selection &sel)
{
  std::vector<int32_t> out;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (sel.FaceSelected(f)) out.push_back(f);
  return out;
}
} // namespace

TEST(TextureNames, CollectAddsEachNameOnceWithoutCaseAndKeepsItemsAlreadyThere)
{
  ObjectData level;
  // Three faces but two different textures: the second repeats the first in capitals, and the
  // spelling met first is the one expected to stay.
  NamedFaces(level, {{"data\\wall_co.paa", "data\\wall.qvmat"},
                     {"DATA\\WALL_CO.PAA", "data\\floor.qvmat"},
                     {"data\\a.paa", ""}});
  TextureNameSet set;
  TextureNameItem old;
  old.name = "data\\a.paa";
  // Goes in with its default exists, which has to read 0 after collecting as well. Newly collected
  // items count as existing, so an overwritten item would show.
  set.Insert(old);
  CollectTextures(level, set, NameKindTexture);
  EXPECT_EQ(Names(set), (std::vector<std::string>{"data\\a.paa", "data\\wall_co.paa"}));
  EXPECT_EQ(set.Find(old)->exists, 0) << "an item already in the set is left as it is";

  TextureNameSet materials;
  CollectTextures(level, materials, NameKindMaterial);
  // The third face's empty material is collected as a name too, so a caller that opens files by
  // these names has to skip it, as MergeMaterialsOfObject does.
  EXPECT_EQ(Names(materials), (std::vector<std::string>{"", "data\\floor.qvmat", "data\\wall.qvmat"}));

  TextureNameSet either;
  CollectTextures(level, either, NameKindEither);
  CollectTextures(level, either, 7);
  EXPECT_EQ(either.Size(), 0);
}

TEST(TextureNames, ExistenceUnderTheRootDecidesWhatTheListHolds)
{
  std::string root = GeometryFiles::Root("geometry_names");
  GeometryFiles::Write(root, "data\\here.paa", "x");
  ObjectData level;
  NamedFaces(level, {{"data\\here.paa", ""}, {"data\\gone.paa", ""}});
  TextureNameSet set;
  CollectTextures(level, set, NameKindTexture);
  AutoArray<RString> list;
  // Filling replaces what the list held: were this entry kept, the size below would be 3 instead
  // of 2.
  list.Add(RString("stale"));
  TextureSetToArray(list, set);
  EXPECT_EQ(list.Size(), 2) << "fresh items exist until checked";
  CheckTexturesExist(set, root.c_str());
  TextureSetToArray(list, set);
  // A wrong size ends the test here, because the next line reads element 0.
  ASSERT_EQ(list.Size(), 1);
  EXPECT_STREQ(list[0].Data(), "data\\here.paa");
}

TEST(TextureNames, SelectByNameFlagsFacesByKindAndSelectsTheirPoints)
{
  ObjectData level;
  NamedFaces(level, {{"wall.paa", "a.qvmat"}, {"other.paa", "WALL.PAA"}, {"WALL.paa", ""}});
  struct Case
  {
    int32_t kind;
    std::vector<int32_t> faces;
  } cases[] = {
      {NameKindTexture, {0, 2}},
      {NameKindMaterial, {1}},
      {NameKindEither, {0, 1, 2}},
  };
  for (const Case &c : cases)
  {
    Selection sel(&level);
    sel.Validate();
    // Face 1 is flagged before the call, yet the texture case expects faces 0 and 2 alone: a known
    // kind also clears the flags of faces that do not match.
    sel.SetFaceFlag(1, 1);
    // Point 8 is the last corner of face 2. The material kind matches face 1 alone, points 3 to 5,
    // so in that case the weight 7 has to survive.
    sel.SetPointWeight(8, 7);
    SelectByTextureName(level, "wall.paa", c.kind, sel);
    EXPECT_EQ(Flagged(level, sel), c.faces) << c.kind;
    for (int32_t f : c.faces) EXPECT_EQ(sel.PointWeight(3 * f), 255) << c.kind;
    if (c.kind == NameKindMaterial)
    {
      EXPECT_EQ(sel.PointWeight(8), 7) << "other weights stay";
    }
  }
  Selection sel(&level);
  sel.Validate();
  sel.SetFaceFlag(1, 1);
  SelectByTextureName(level, "wall.paa", 3, sel);
  EXPECT_EQ(Flagged(level, sel), (std::vector<int32_t>{1})) << "an unknown kind writes no flag";
  EXPECT_EQ(sel.PointWeight(3), 255) << "but the points of a face flagged already are selected";
  EXPECT_EQ(sel.PointWeight(0), 0);
}

TEST(TextureNames, SetOfSelectedRenamesTheFlaggedFacesOnly)
{
  ObjectData level;
  NamedFaces(level, {{"a.paa", "a.qvmat"}, {"b.paa", "b.qvmat"}});
  level.GetSelection()->SetFaceFlag(1, 1);
  SetTextureOfSelected(NameKindTexture, level, "new.paa");
  SetTextureOfSelected(NameKindMaterial, level, "new.qvmat");
  // Called last, so a write by this kind would replace new.paa or new.qvmat and fail the checks
  // below.
  SetTextureOfSelected(NameKindEither, level, "never.paa");
  EXPECT_STREQ(level.Face(0).texture.Data(), "a.paa");
  EXPECT_STREQ(level.Face(1).texture.Data(), "new.paa");
  EXPECT_STREQ(level.Face(1).material.Data(), "new.qvmat");
}

TEST(TextureNames, MaterialFileReferencesAreTheQuotedFileNamesOfKnownKinds)
{
  std::string root = GeometryFiles::Root("geometry_names");
  // Quoted values that name no file ("tex", "0.5") must not be listed. The "open" line has no
  // closing quote: its name has to end at the line break, and the reference to x\y.qvmat two lines
  // later must still be found. The text ends right after the last quote, without a semicolon or
  // line break.
  GeometryFiles::Write(root, "m.qvmat",
                       "class Stage1\r\n{\r\n"
                       "  texture = \"data\\wall_nm.paa\";\r\n"
                       "  uvSource = \"tex\";\r\n"
                       "  alpha = \"0.5\";\r\n"
                       "  file = \"data\\sky.tga\";\r\n"
                       "};\r\n"
                       "pair[] = {\"data\\one.paa\", 3, \"data\\two.pac\"};\r\n"
                       "caps = \"data\\WALL_NM.PAA\"; up = \"DATA\\Caps.PAA\";\r\n"
                       "open = \"data\\cut.qzsurf\r\n"
                       "next = \"data\\no.dds\";\r\n"
                       "shader = \"x\\y.qvmat\";\r\n"
                       "last = \"data\\end.tga");
  StringSetNoCase set;
  // The file holds the same name in small letters, so the set must keep this spelling and gain no
  // second entry.
  set.Insert("DATA\\ONE.PAA");
  // The file name is appended directly, so the root has to end with its separator.
  ScanMaterialFileReferences((root + "m.qvmat").c_str(), set);
  EXPECT_EQ(Texts(set), (std::vector<std::string>{"DATA\\Caps.PAA", "data\\cut.qzsurf", "data\\end.tga",
                                                  "DATA\\ONE.PAA", "data\\sky.tga", "data\\two.pac",
                                                  "data\\wall_nm.paa", "x\\y.qvmat"}));

  StringSetNoCase none;
  ScanMaterialFileReferences((root + "missing.qvmat").c_str(), none);
  EXPECT_EQ(none.Size(), 0);
}
