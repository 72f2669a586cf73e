// The UV editor window's portable logic: filter list and choices, loaded records, title,
// the lightness table, the stored short-cut keys.
#include "tools/uv/uvEditorLogic.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The strip of three quads and a triangle with names, UVs and one colour group.
void NamedStrip(ObjectData &level)
{
  StripLevel(level);
  // Faces 0 and 1 name one texture in two spellings, and face 2 has a procedural name, told by its
  // leading #.
  const char *textures[4] = {"data\\wood.paa", "data\\Wood.paa", "#procedural", "data\\stone.paa"};
  const char *materials[4] = {"", "a.qvmat", "a.qvmat", ""};
  for (int32_t f = 0; f < 4; ++f)
  {
    FaceT face(&level, f);
    face.SetTexture(RString(textures[f]));
    face.SetMaterial(RString(materials[f]));
    // Face 1 has UVs of zero at every corner, which counts as unmapped when records are loaded.
    // The others get u = 0.1, 0.2, 0.3 and so on at v = 0.5.
    for (int32_t k = 0; k < face.N(); ++k) face.SetUV(k, f == 1 ? 0.0f : 0.1f * float(k + 1), f == 1 ? 0.0f : 0.5f);
  }
  // The colour group sits in the flags from bit 12 up, so face 3 is in group 2.
  level.Face(3).flags |= 2u << 12;
}

std::vector<RString> Names(std::initializer_list<const char *> list)
{
  std::vector<RString> out;
  for (const char *s : list) out.emplace_back(s);
  return out;
}
} // namespace

TEST(UVEditorLogic, FilterListHasTexturesMaterialsAndTheirReferences)
{
  std::string root = TestFolder("uvfilter") + "/";
  // The material names a plain and a procedural texture; only the plain one may reach the list.
  WriteWholeFile(root + "a.qvmat", "texture=\"data\\detail.paa\";\r\nother=\"#proc.paa\";\r\n");
  ObjectData level;
  NamedStrip(level);
  std::vector<UVFilterEntry> list = BuildUVFilterList(level, root.c_str());
  std::vector<std::pair<int32_t, std::string>> got;
  for (const UVFilterEntry &e : list) got.emplace_back(e.kind, e.name.Data());
  // As the choices below show, kind 0 is a texture to filter by, 1 a material, 2 a texture named
  // inside a material, and 3 a texture offered only as background.
  std::vector<std::pair<int32_t, std::string>> expected = {
      {0, "data\\stone.paa"}, {3, "data\\stone.paa"}, {0, "data\\wood.paa"},   {3, "data\\wood.paa"},
      {1, "a.qvmat"},    {2, "data\\detail.paa"}, {3, "data\\detail.paa"}};
  EXPECT_EQ(got, expected) << "one name per spelling, procedural textures left out";

  // The old entry x shows that a choice without Ctrl replaces the filter. The returned flag tells
  // whether the choice also gives a background picture.
  std::vector<RString> filter = Names({"x"});
  EXPECT_TRUE(ChooseUVFilterEntry(list, 0, false, filter, root.c_str()));
  EXPECT_EQ(filter, Names({"data\\stone.paa"}));
  EXPECT_FALSE(ChooseUVFilterEntry(list, 4, true, filter, root.c_str())) << "a material is no background";
  EXPECT_EQ(filter, Names({"data\\stone.paa", "a.qvmat"})) << "Ctrl adds";
  EXPECT_TRUE(ChooseUVFilterEntry(list, 5, false, filter, root.c_str()));
  EXPECT_EQ(filter, Names({"a.qvmat"})) << "a material's texture filters by the materials naming it";
  EXPECT_TRUE(ChooseUVFilterEntry(list, 6, false, filter, root.c_str()));
  EXPECT_EQ(filter, Names({"a.qvmat"})) << "a background entry leaves the filter";
}

TEST(UVEditorLogic, FilterMatchesTextureOrMaterialAndTheSelection)
{
  ObjectData level;
  NamedStrip(level);
  // One character for each face, # for a face that passes. Names match a texture or a material
  // regardless of case, and several entries widen the choice.
  struct Case
  {
    std::vector<RString> filter;
    const char *shown;
  } cases[] = {
      {{}, "####"},
      {Names({"DATA\\WOOD.PAA"}), "##.."},
      {Names({"a.qvmat"}), ".##."},
      {Names({"data\\stone.paa", "a.qvmat"}), ".###"},
      {Names({""}), "...#"},
  };
  // Needed by the last case: an empty name takes the level's selected faces. Face 0 has an empty
  // material too, yet does not pass.
  level.GetSelection()->SetFaceFlag(3, 1);
  for (const Case &c : cases)
  {
    std::string shown;
    for (int32_t f = 0; f < 4; ++f) shown += FacePassesUVFilter(level, f, c.filter) ? '#' : '.';
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(UVEditorLogic, LoadedRecordsLeaveOutHiddenAndUnmappedFaces)
{
  ObjectData level;
  NamedStrip(level);
  level.GetHidden()->SetFaceFlag(2, 1);
  // The table is indexed by colour group; only group 2 has a colour here, so face 0 in group 0
  // gets 0.
  uint32_t colours[16] = {};
  colours[2] = 0x00AA00;
  UVRecords records = LoadUVRecords(level, {}, colours);
  ASSERT_EQ(records.size(), 2u) << "face 1 has all-zero UVs, face 2 is hidden";
  EXPECT_EQ(records[0].face, 0);
  EXPECT_EQ(records[0].color, 0u);
  EXPECT_EQ(records[1].face, 3);
  EXPECT_EQ(records[1].n, 3);
  EXPECT_EQ(records[1].color, 0x00AA00u);
  // Corner 2 was given 0.1 x 3.
  EXPECT_EQ(records[1].uv[2][0], 0.3f);
  EXPECT_EQ(records[1].selMask, 0u);
}

TEST(UVEditorLogic, Title)
{
  EXPECT_EQ(UVEditorTitle("UV Editor", {}), "UV Editor");
  // Folders are cut off, for materials as for textures, and the names are joined with a plus sign.
  EXPECT_EQ(UVEditorTitle("UV Editor", Names({"data\\wood.paa", "mat\\a.qvmat", "plain"})),
            "wood.paa+a.qvmat+plain - UV Editor");
}

TEST(UVEditorLogic, LightnessTable)
{
  uint8_t table[256];
  // The first number is the lightness and the second the contrast, both neutral at 50. Lightness 0
  // or 100 at neutral contrast turns every input black or white.
  UVLightnessTable(50, 50, table);
  for (int32_t p = 0; p < 256; ++p) EXPECT_EQ(table[p], p) << "50 and 50 change nothing";
  UVLightnessTable(0, 50, table);
  for (int32_t p = 0; p < 256; ++p) EXPECT_EQ(table[p], 0);
  UVLightnessTable(100, 50, table);
  for (int32_t p = 0; p < 256; ++p) EXPECT_EQ(table[p], 255);
  // Without contrast the inputs all meet at mid grey, and the lightness of 70 no longer matters.
  UVLightnessTable(70, 0, table);
  for (int32_t p = 0; p < 256; ++p) EXPECT_EQ(table[p], 128) << "no contrast: 127.5, half to even";
  UVLightnessTable(75, 50, table);
  // Lightness above 50 lifts the dark end and leaves white in place: input 0 becomes 0.5 x 255 =
  // 127.5, rounded to 128.
  EXPECT_EQ(table[0], 128) << "t = 1 - 2 x 0.25 = 0.5";
  EXPECT_EQ(table[255], 255);
  for (int32_t b : {10, 40, 60, 90})
    for (int32_t c : {20, 50, 80, 100})
    {
      UVLightnessTable(b, c, table);
      // Whatever the setting, a lighter input may not come out darker than the one before it.
      for (int32_t p = 1; p < 256; ++p) ASSERT_GE(table[p], table[p - 1]) << b << " " << c << " " << p;
    }
}

TEST(UVEditorLogic, HotkeysReadBackAsSizeOverSixEntries)
{
  std::vector<UVAccelEntry> keys = {{0x09, 'Z', 57643}, {0x01, 0x2E, 32933}};
  std::vector<uint8_t> bytes = WriteUVHotkeys(keys);
  // Each entry takes 6 bytes: flags, key and command as 16-bit numbers, low byte first. The flags
  // 0x09 are therefore followed by a 0, and the command 57643 begins with 43.
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bytes[0], 0x09);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 'Z');
  EXPECT_EQ(bytes[4], 57643 & 255);
  std::vector<UVAccelEntry> back;
  ASSERT_TRUE(ReadUVHotkeys(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back, keys);
  // A size that is no multiple of 6 reads its whole entries.
  ASSERT_TRUE(ReadUVHotkeys(bytes.data(), 11, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], keys[0]);
  // Fewer than 6 bytes hold no whole entry: the read fails and also clears the entry left from the
  // call above.
  EXPECT_FALSE(ReadUVHotkeys(bytes.data(), 5, back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(ReadUVHotkeys(bytes.data(), 0, back));
}

TEST(UVEditorLogic, PlacementFromTheProfile)
{
  // A right of 0 and a bottom of -1 stand for an empty rectangle. In the second case the size is
  // 500 - 100 = 400 by 500 - 50 = 450, and centring gives left (1024 - 400) / 2 = 312 and top (768
  // - 450) / 2 = 159.
  struct Case
  {
    UVWindowRect stored, expected;
  } cases[] = {
      {{0, 0, 0, -1}, {262, 134, 762, 634}},       // nothing stored: 500 x 500, centred on 1024 x 768
      {{100, 50, 0, -1}, {312, 159, 712, 609}},    // empty: from the stored corner to (500, 500)
      {{10, 20, 610, 420}, {10, 20, 610, 420}},    // a stored rectangle as it is
      {{900, 700, 0, -1}, {262, 134, 762, 634}},   // past (500, 500): the default size
  };
  for (const Case &c : cases) EXPECT_EQ(UVEditorPlacement(c.stored, 1024, 768), c.expected) << c.stored.left;
}

TEST(UVEditorLogic, PlacementIsStoredInScreenCoordinates)
{
  // The two rectangles differ by 40 in top and bottom, so a result shows which one was used and
  // whether the work area's corner was added.
  const UVWindowRect window{70, 120, 490, 480}, normal{70, 80, 490, 440};
  struct Case
  {
    bool minimizedOrMaximized;
    int32_t workX, workY;
    UVWindowRect expected;
  } cases[] = {
      {false, 0, 40, window},                  // shown: where it stands on the screen
      {true, 0, 40, {70, 120, 490, 480}},      // minimized below a top task bar: the normal position moved down
      {true, 60, 0, {130, 80, 550, 440}},      // a task bar at the left
      {true, 0, 0, normal},                    // no task bar on those sides: both systems agree
  };
  for (const Case &c : cases)
    EXPECT_EQ(UVStoredPlacement(c.minimizedOrMaximized, window, normal, c.workX, c.workY), c.expected)
        << c.minimizedOrMaximized << " " << c.workX << " " << c.workY;
}

namespace
{
// An uncompressed 24-bit TGA of w x h pixels, every byte = value.
std::string Tga(int32_t w, int32_t h, uint8_t value)
{
  std::string bytes(18, '\0');
  bytes[2] = 2;
  // Width and height go in low byte first: 5000 is stored as 136 and 19, since 19 x 256 + 136 =
  // 5000.
  bytes[12] = char(w & 255), bytes[13] = char(w >> 8);
  bytes[14] = char(h & 255), bytes[15] = char(h >> 8);
  bytes[16] = 24;
  bytes.append(size_t(w) * size_t(h) * 3, char(value));
  return bytes;
}

// The top byte is widened to unsigned first, because shifting it as a signed int could run into
// the sign bit.
int32_t DibInt(const uint8_t *dib, size_t at) { return int32_t(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | uint32_t(dib[at + 3]) << 24); }
} // namespace

TEST(UVEditorLogic, BackgroundThroughLightnessAndTheSizeLimit)
{
  std::string folder = TestFolder("uvbackground") + "/";
  WriteWholeFile(folder + "grey.tga", Tga(2, 2, 100));
  uint8_t *dib = LoadUVBackground((folder + "grey.tga").c_str(), 50, 50, false);
  ASSERT_NE(dib, nullptr);
  // The bitmap starts with its 40-byte header: the width is at byte 4, the height at byte 8 and
  // the first pixel at byte 40.
  EXPECT_EQ(DibInt(dib, 4), 2);
  EXPECT_EQ(DibInt(dib, 8), 2);
  EXPECT_EQ(dib[40], 100) << "50 and 50 leave the picture as it is";
  // The picture belongs to the caller and is released with free, not delete.
  std::free(dib);
  dib = LoadUVBackground((folder + "grey.tga").c_str(), 100, 50, false);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib[40], 255);
  std::free(dib);

  WriteWholeFile(folder + "wide.tga", Tga(5000, 1, 7));
  dib = LoadUVBackground((folder + "wide.tga").c_str(), 50, 50, false);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibInt(dib, 4), 2500) << "reduced by 2 to fit 4096";
  std::free(dib);

  // A missing file and one that is no picture both give null, so a caller has to check before
  // reading the header.
  EXPECT_EQ(LoadUVBackground((folder + "missing.tga").c_str(), 50, 50, false), nullptr);
  WriteWholeFile(folder + "broken.tga", "not a picture");
  EXPECT_EQ(LoadUVBackground((folder + "broken.tga").c_str(), 50, 50, false), nullptr);
}
