/*
 * Checks how faces are sorted by texture, gathered into sections, packed into section descriptors
 * and selected again from them. Small levels are built by TexturedFaces, where a face's index is
 * its texture's place in the list, so expected orders and run starts can be read off the list.
 * GetSections fills a map from the level, Sections lists it in map order, and a listed section can
 * become bytes that SelectSectionFromDescriptor turns back into selected faces. The listed
 * pointers are used while their map is alive, and descriptor bytes are released with std::free.
 */
#include "geometry/order/faceSections.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace MeshFixtures;

namespace
{
// A level of one triangle per texture name, over three shared points.
void TexturedFaces(ObjectData &level, std::initializer_list<const char *> textures, const char *material = "")
{
  // Points are added only to a level without any, so the corners 0, 1 and 2 exist before the first
  // face names them.
  if (level.NPoints() == 0) Point(level, 0, 0, 0), Point(level, 1, 0, 0), Point(level, 0, 1, 0);
  for (const char *texture : textures)
  {
    FaceT face(&level, Face(level, {0, 1, 2}));
    face.SetTexture(RString(texture));
    face.SetMaterial(RString(material));
  }
}

std::vector<const FaceSection *> Sections(const SectionMap &map)
{
  // The vector is sized first because ListSections writes through the bare pointer; the count it
  // returns must equal that size.
  std::vector<const FaceSection *> out(size_t(map.Size()));
  EXPECT_EQ(map.ListSections(out.data()), map.Size());
  return out;
}

std::vector<std::string> Textures(const ObjectData &level)
{
  std::vector<std::string> out;
  for (int32_t f = 0; f < level.NFaces(); ++f) out.emplace_back(level.Face(f).texture.Data());
  return out;
}
} // namespace

TEST(SortFacesByTexture, GroupsByTypeSuffixDescendingThenByName)
{
  ObjectData level;
  // The ending hq.paa sorts above co.paa, so a_nohq.paa leads although x_co.paa came first.
  // X_CO.paa ties with x_co.paa and stays behind it, which shows the sort is stable.
  TexturedFaces(level, {"x_co.paa", "a_nohq.paa", "b_co.paa", "X_CO.paa"});
  SortFacesByTexture(level);
  EXPECT_EQ(Textures(level), (std::vector<std::string>{"a_nohq.paa", "b_co.paa", "x_co.paa", "X_CO.paa"}))
      << "hq.paa comes before co.paa; equal names without case keep their order";
}

TEST(SortFacesByTexture, ShortNamesCompareWhole)
{
  ObjectData level;
  TexturedFaces(level, {"b.paa", "", "a.paa", "zz_co.paa"});
  SortFacesByTexture(level);
  EXPECT_EQ(Textures(level), (std::vector<std::string>{"", "a.paa", "b.paa", "zz_co.paa"}));
}

TEST(SortFacesByTexture, FacesCarryTheirMappingAndTheirFlagsInEverySelection)
{
  ObjectData level;
  // The names are in reverse order, so sorting swaps faces 0 and 2 and leaves face 1 in place; the
  // checks below follow from that.
  TexturedFaces(level, {"c_co.paa", "b_co.paa", "a_co.paa"});
  for (int32_t f = 0; f < 3; ++f)
    for (int32_t k = 0; k < 3; ++k) FaceT(&level, f).SetUV(k, float(f), float(k));
  // Each of the three selections flags a different face, so flags written to the wrong selection
  // would show up as well as flags left at the old index.
  level.GetHidden()->SetFaceFlag(0, 1);
  level.GetLocked()->SetFaceFlag(1, 1);
  level.GetSelection()->SetFaceFlag(2, 1);
  Selection named(&level);
  named.SetFaceFlag(0, 1);
  // Point 1 gets an unusual weight because sorting faces must not touch the point half of a
  // selection.
  named.SetPointWeight(1, 77);
  level.SaveNamedSel("part", &named);
  SortFacesByTexture(level);
  EXPECT_EQ(Textures(level), (std::vector<std::string>{"a_co.paa", "b_co.paa", "c_co.paa"}));
  EXPECT_TRUE(level.GetHidden()->FaceSelected(2)) << "the hidden face is still hidden";
  EXPECT_FALSE(level.GetHidden()->FaceSelected(0));
  EXPECT_TRUE(level.GetLocked()->FaceSelected(1));
  EXPECT_TRUE(level.GetSelection()->FaceSelected(0));
  const NamedSelection *part = level.GetNamedSelByName("part");
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->FaceSelected(2));
  EXPECT_EQ(part->PointWeight(1), 77) << "point weights stay";
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(FaceT(&level, 0).GetU(k), 2.0f) << "a_co.paa was face 2";
}

TEST(SectionAlphaTexture, NamesFromTheirFileName)
{
  struct Case
  {
    const char *name;
    bool alpha;
  };
  // The _ca.tga ending is matched by exact case and needs something before it within the file name
  // itself, so x\_ca.tga fails while a\b_ca.tga passes. The .paa ending is matched without case
  // and may stand alone.
  const Case cases[] = {{"wall_ca.tga", true},  {"data\\glass.PAA", true}, {"wall_CA.tga", false},
                        {"wall.pac", false},    {"_ca.tga", false},        {"x\\_ca.tga", false},
                        {"a\\b_ca.tga", true},  {".paa", true},            {"paa", false}, {"", false}};
  for (const Case &c : cases) EXPECT_EQ(IsSectionAlphaTexture(c.name), c.alpha) << c.name;
}

TEST(GetSections, AlternatingPlainTexturesMakeTwoSectionsAndAlphaOnesOnePerRun)
{
  ObjectData level;
  // Faces 0 to 3 are plain and merge by texture across gaps, giving two sections of two faces.
  // Faces 4 to 7 are alpha and a change of texture ends a run, giving four sections of one face:
  // six in all.
  TexturedFaces(level, {"a.tga", "b.tga", "a.tga", "b.tga", "g_ca.tga", "h.paa", "g_ca.tga", "h.paa"});
  SectionMap map;
  GetSections(level, map);
  auto sections = Sections(map);
  ASSERT_EQ(sections.size(), 6u);
  for (int32_t k = 0; k < 4; ++k)
  {
    EXPECT_EQ(sections[k]->alpha, 1) << "alpha sections come first";
    EXPECT_EQ(sections[k]->runStart, 4 + k);
    EXPECT_EQ(sections[k]->faceCount, 1);
  }
  for (int32_t k = 4; k < 6; ++k)
  {
    EXPECT_EQ(sections[k]->alpha, 0);
    EXPECT_EQ(sections[k]->faceCount, 2);
  }
}

TEST(GetSections, ColourGroupsDoNotSplitASectionButOtherFlagsDo)
{
  ObjectData level;
  TexturedFaces(level, {"a.tga", "a.tga", "a.tga"});
  // 0x1000 and 0x2000 both reduce to 0 once the colour group is cleared, so faces 0 and 1 share a
  // section; 0x10 survives and sets face 2 apart.
  level.Face(0).flags = 0x1000;
  level.Face(1).flags = 0x2000;
  level.Face(2).flags = 0x10;
  SectionMap map;
  GetSections(level, map);
  auto sections = Sections(map);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0]->flags, 0u);
  EXPECT_EQ(sections[0]->faceCount, 2);
  EXPECT_EQ(sections[1]->flags, 0x10u);
}

TEST(FaceSection, TheDescriptorIsPackedLittleEndianFieldByField)
{
  ObjectData level;
  TexturedFaces(level, {"t.paa", "t.paa", "t.paa"}, "m.qvmat");
  for (int32_t f = 0; f < 3; ++f) level.Face(f).flags = 0x12345;
  SectionMap map;
  GetSections(level, map);
  ASSERT_EQ(map.Size(), 1);
  const FaceSection *section = Sections(map)[0];
  size_t size = 0;
  uint8_t *bytes = section->ToDescriptor(0x44332200, &size);
  ASSERT_NE(bytes, nullptr);
  // The fixed 19 bytes are the tag (4), two terminating zeros (2), the flags (4), the alpha byte
  // (1), the run start (4) and the face count (4); the two names add 5 and 7.
  ASSERT_EQ(size, 31u) << "5 + 7 + 19";
  const uint8_t expected[31] = {0x00, 0x22, 0x33, 0x44, 't', '.', 'p', 'a', 'a', 0,    'm',  '.', 'q', 'v', 'm', 'a',
                                't',  0,    0x45, 0x03, 0x01, 0,  1,   0,   0,   0,    0,    3,   0,   0,   0};
  EXPECT_EQ(std::memcmp(bytes, expected, 31), 0);

  // The texture and material read back are bare char pointers, so the buffer is freed only after
  // the last check.
  SectionDescriptor back;
  ASSERT_TRUE(back.FromDescriptor(bytes, size));
  EXPECT_EQ(back.tag, 0x44332200u);
  EXPECT_STREQ(back.texture, "t.paa");
  EXPECT_STREQ(back.material, "m.qvmat");
  EXPECT_EQ(back.flags, 0x10345u) << "the colour group is cleared";
  EXPECT_EQ(back.alpha, 1);
  EXPECT_EQ(back.runStart, 0);
  EXPECT_EQ(back.faceCount, 3);
  // Lengths 0 to 30 each cut the descriptor short somewhere, inside a name or a number, and all
  // must be refused.
  for (size_t cut = 0; cut < size; ++cut) EXPECT_FALSE(SectionDescriptor().FromDescriptor(bytes, cut)) << cut;
  std::free(bytes);
}

TEST(SelectSection, APlainSectionFlagsEveryMatchingFaceInANewTarget)
{
  ObjectData level;
  TexturedFaces(level, {"A.tga", "b.tga", "a.TGA"});
  // Point 3 belongs to no face. With everything selected in the level, its zero weight in the
  // target proves that the level's selection did not leak in.
  Point(level, 5, 5, 5);
  level.GetSelection()->SelectAll();
  SectionDescriptor section;
  // The texture matches without case, so A.tga and a.TGA both count, although b.tga lies between
  // them.
  section.texture = "a.tga";
  Selection target(&level);
  SelectSection(level, section, &target);
  EXPECT_TRUE(target.FaceSelected(0));
  EXPECT_FALSE(target.FaceSelected(1));
  EXPECT_TRUE(target.FaceSelected(2));
  EXPECT_EQ(target.PointWeight(0), 255);
  EXPECT_EQ(target.PointWeight(3), 0);
}

TEST(SelectSection, AnAlphaSectionSelectsItsRunOnly)
{
  ObjectData level;
  // Faces 0 and 1 form one run and face 3 another with the same texture, so matching by texture
  // alone would select three faces instead of two.
  TexturedFaces(level, {"g.paa", "g.paa", "b.tga", "g.paa"});
  SectionMap map;
  GetSections(level, map);
  size_t size;
  uint8_t *bytes = Sections(map)[0]->ToDescriptor(0, &size);
  Selection target(&level);
  ASSERT_TRUE(SelectSectionFromDescriptor(bytes, size, level, &target));
  EXPECT_EQ(target.NFaces(), 2);
  EXPECT_FALSE(target.FaceSelected(3));
  std::free(bytes);

  SectionDescriptor late;
  // Four faces have indices 0 to 3, so a run start of 4 is the first one out of range. With a null
  // target the level's own selection is examined.
  late.texture = "g.paa", late.alpha = 1, late.runStart = 4;
  SelectSection(level, late, nullptr);
  EXPECT_EQ(level.GetSelection()->NFaces(), 0) << "a run start past the faces selects nothing";
}
