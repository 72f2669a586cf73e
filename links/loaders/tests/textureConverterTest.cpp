// The texture converter's loading and the checks on what it hands back.
#include "links/loaders/textureConverter.hpp"

#include "fakeLibraries.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The fake entries are plain functions called through C pointers and can't carry state, so their
// records and settings live in globals that SetUp resets before each test.
std::vector<std::string> GUpdates;
int GDestroyed = 0;
// The sizes Create reports. Its block has room for two pixels whatever they say, so a test may set
// a larger picture only where the reader refuses the sizes before copying.
int32_t GWidth = 2, GHeight = 1;

int32_t Update(const char* target, const char* source, int32_t flags) {
  // One call becomes one text, for example "P:\a.paa<P:\a.tga|-1".
  GUpdates.push_back(std::string(target) + "<" + source + "|" + std::to_string(flags));
  return 0;
}
TextureData* Create(const char* path, int32_t) {
  if (std::string(path) == "missing") return nullptr;
  // One block holds the 8-byte header and two 4-byte pixels, 16 bytes in all, with the pixels
  // directly behind the sizes, where Pixels() looks for them.
  auto* data = static_cast<TextureData*>(std::malloc(sizeof(TextureData) + 2 * sizeof(uint32_t)));
  data->width = GWidth;
  data->height = GHeight;
  data->Pixels()[0] = 0xFF102030u;
  data->Pixels()[1] = 0x80405060u;
  return data;
}
void Destroy(TextureData* data) {
  // The count lets a test see that each block was handed back. The free pairs with the malloc in
  // Create.
  ++GDestroyed;
  std::free(data);
}

// Replaces the outside libraries with two fakes: one with all three entries under the names the
// loader looks up, and one with none.
class TextureConverter : public ::testing::Test {
protected:
  void SetUp() override {
    GUpdates.clear();
    GDestroyed = 0;
    GWidth = 2;
    GHeight = 1;
    FakeLibrary& rasconv = libraries.Add("C:\\tools\\dll\\rasconv.dll");
    rasconv.entries = {{"_UpdateTexture@12", Entry(&Update)},
                       {"_CreateTextureData@8", Entry(&Create)},
                       {"_DestroyTextureData@4", Entry(&Destroy)}};
    libraries.Add("C:\\bare\\rasconv.dll");
  }
  void TearDown() override {
    // Unloading has to come before the count, which then shows that every library loaded by the
    // test was released.
    UnloadTextureConverter();
    EXPECT_EQ(libraries.Loaded(), 0);
  }
  FakeLibraries libraries;
};

} // namespace

TEST_F(TextureConverter, LoadsOnceFromTheFolderWithABackslashAddedAndBindsTheThreeNames) {
  EXPECT_FALSE(IsTextureConverterLoaded());
  EXPECT_FALSE(TextureConverterUpdate("a.paa", "a.tga", -1)) << "nothing loaded yet";
  ASSERT_TRUE(LoadTextureConverter("C:\\tools\\dll"));
  EXPECT_EQ(libraries.asked.back(), "C:\\tools\\dll\\rasconv.dll");
  EXPECT_TRUE(IsTextureConverterLoaded());
  // The call is refused because a converter is loaded, before the folder is looked at, so the
  // trailing backslash plays no part.
  EXPECT_FALSE(LoadTextureConverter("C:\\tools\\dll\\")) << "already loaded";
  EXPECT_TRUE(TextureConverterUpdate("P:\\a.paa", "P:\\a.tga", -1));
  ASSERT_EQ(GUpdates.size(), 1u);
  EXPECT_EQ(GUpdates[0], "P:\\a.paa<P:\\a.tga|-1");
  ConverterTextureConversion conversion;
  conversion.UpdateTexture("t", "s", -1);
  EXPECT_EQ(GUpdates.size(), 2u) << "the interface formats/ asks for goes to the same entry";
}

TEST_F(TextureConverter, ARelativeFolderOrAMissingLibraryLoadsNothing) {
  // "dll" becomes "dll\rasconv.dll" and the empty folder gives just "rasconv.dll". Neither is a
  // full path, so the fake loader is not asked at all.
  EXPECT_FALSE(LoadTextureConverter("dll"));
  EXPECT_FALSE(LoadTextureConverter(""));
  EXPECT_EQ(libraries.asked.size(), 0u) << "only a full path is ever asked for";
  // This path is full and passes that check, but no fake library stands there.
  EXPECT_FALSE(LoadTextureConverter("C:\\nowhere\\"));
  EXPECT_FALSE(IsTextureConverterLoaded());
}

TEST_F(TextureConverter, ALibraryWithoutTheEntriesLoadsButConvertsAndReadsNothing) {
  // Loading succeeds on the module alone. Each later call tests its own slot, so the missing
  // entries show up only as false or an empty picture.
  ASSERT_TRUE(LoadTextureConverter("C:\\bare"));
  EXPECT_FALSE(TextureConverterUpdate("a.paa", "a.tga", -1));
  ConverterTexture texture = TextureConverterRead("x.tga");
  EXPECT_EQ(texture.width, 0);
  EXPECT_TRUE(texture.argb.empty());
}

TEST_F(TextureConverter, TextureDataIsCopiedOutCheckedAndHandedBack) {
  ASSERT_TRUE(LoadTextureConverter("C:\\tools\\dll"));
  ConverterTexture texture = TextureConverterRead("x.tga");
  EXPECT_EQ(texture.width, 2);
  EXPECT_EQ(texture.height, 1);
  ASSERT_EQ(texture.argb.size(), 2u);
  EXPECT_EQ(texture.argb[1], 0x80405060u);
  // The block has already gone back while the pixels are still readable, so they must be a copy.
  EXPECT_EQ(GDestroyed, 1);
  // A null block is not handed back, so the count stays at 1.
  EXPECT_EQ(TextureConverterRead("missing").width, 0);
  struct Case {
    int32_t w, h;
  };
  // A negative width, a negative height, and a width one above the limit. The last has height 0
  // and so no pixels at all, which shows that each side is checked and not just the product.
  for (Case c : {Case{-1, 1}, Case{1, -5}, Case{MaxConverterTextureSide + 1, 0}}) {
    GWidth = c.w;
    GHeight = c.h;
    ConverterTexture bad = TextureConverterRead("x.tga");
    EXPECT_EQ(bad.width, 0) << c.w << "x" << c.h;
    EXPECT_TRUE(bad.argb.empty());
  }
  // One good read and three refused ones make 4.
  EXPECT_EQ(GDestroyed, 4) << "every block goes back, the refused ones too";
}

TEST_F(TextureConverter, TheExportReadsTexturesThroughTheTextureDataAndNothingWithoutIt) {
  ConverterTextureSource source;
  // The odd starting values, and the one pixel in argb, show that the call really overwrites its
  // outputs.
  int32_t width = -7, height = -7;
  std::vector<uint32_t> argb{1};
  EXPECT_TRUE(source.LoadTexture("x.tga", width, height, argb)) << "no converter: an empty texture";
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(argb.empty());
  EXPECT_TRUE(source.converterMissing);
  // LoadTexture only ever sets this flag, so it is cleared by hand before the loaded case.
  source.converterMissing = false;
  ASSERT_TRUE(LoadTextureConverter("C:\\tools\\dll"));
  ASSERT_TRUE(source.LoadTexture("x.tga", width, height, argb));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(argb, (std::vector<uint32_t>{0xFF102030u, 0x80405060u}));
  EXPECT_FALSE(source.LoadTexture("missing", width, height, argb));
  EXPECT_FALSE(source.converterMissing);
}

TEST(OutsideLibraryPaths, OnlyFullPathsCount) {
  struct Case {
    const char* path;
    bool full;
  };
  // "C:b.dll" depends on the current folder of drive C and "\b.dll" on the current drive, so
  // neither counts as full. Forward slashes do count, but a digit is no drive letter.
  const Case cases[] = {{"C:\\a\\b.dll", true}, {"z:\\b.dll", true},   {"\\\\server\\share\\b.dll", true},
                        {"b.dll", false},       {"C:b.dll", false},    {"\\b.dll", false},
                        {"\\\\\\b.dll", false}, {"..\\b.dll", false}, {"C:/a/b.dll", true},  {"", false},
                        {nullptr, false},       {"1:\\b.dll", false}};
  for (const Case& c : cases) EXPECT_EQ(OutsideLibrary::IsFullPath(c.path), c.full) << (c.path ? c.path : "null");
}
