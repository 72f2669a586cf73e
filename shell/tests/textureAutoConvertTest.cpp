// Chosen texture names with and without option 1038, over a fake texture converter.
#include "shell/app/textureAutoConvert.hpp"

#include "links/loaders/tests/fakeLibraries.hpp"
#include "links/loaders/textureConverter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The fake converter appends here and the test reads it. It is cleared before each case, so a
// count of one call belongs to that case alone.
std::vector<std::string> GCalls;
int32_t Update(const char *target, const char *source, int32_t flags)
{
  // Recorded as target<source|flags, so one string comparison checks all three arguments and their
  // order.
  GCalls.push_back(std::string(target) + "<" + source + "|" + std::to_string(flags));
  return 0;
}
} // namespace

TEST(TextureAutoConvert, TgaAndGifBecomeGameTexturesThroughTheConverterWhenTheOptionIsSet)
{
  FakeLibraries libraries;
  libraries.Add("C:\\dll\\rasconv.dll").entries = {{"_UpdateTexture@12", Entry(&Update)}};
  ASSERT_TRUE(LoadTextureConverter("C:\\dll"));
  GCalls.clear();
  struct Case
  {
    const char *path;
    bool convert;
    const char *name;
    // Null where the converter must not be called at all.
    const char *call;
  };
  const Case cases[] = {
    {"P:\\data\\a.TGA", true, "data\\a.paa", "P:\\data\\a.paa<P:\\data\\a.TGA|-1"},
    {"P:\\data\\b.gif", true, "data\\b.pac", "P:\\data\\b.pac<P:\\data\\b.gif|-1"},
    {"P:\\data\\c.tga", false, "data\\c.tga", nullptr},
    {"P:\\data\\d.paa", true, "data\\d.paa", nullptr},
    {"P:\\data.tga\\e", true, "data.tga\\e", nullptr},
    {"C:\\other\\f.tga", true, "C:\\other\\f.paa", "C:\\other\\f.paa<C:\\other\\f.tga|-1"},
    {"", true, "", nullptr},
  };
  for (const Case &c : cases)
  {
    GCalls.clear();
    AutoConvertResult result = AutoConvertTexture(c.path, "P:\\", c.convert);
    EXPECT_EQ(result.name, c.name) << c.path;
    EXPECT_FALSE(result.converterMissing) << c.path;
    if (c.call)
    {
      ASSERT_EQ(GCalls.size(), 1u) << c.path;
      EXPECT_EQ(GCalls[0], c.call);
    }
    else
    {
      EXPECT_TRUE(GCalls.empty()) << c.path;
    }
  }
  // The next test expects no converter, so this one must not stay loaded.
  UnloadTextureConverter();
}

TEST(TextureAutoConvert, WithoutTheConverterTheChangedNameIsStillGivenAndTheCallerToldOnce)
{
  AutoConvertResult result = AutoConvertTexture("P:\\data\\a.tga", "P:\\", true);
  EXPECT_EQ(result.name, "data\\a.paa");
  EXPECT_TRUE(result.converterMissing);
  // With the option off no converter is needed, so its absence is not reported.
  EXPECT_FALSE(AutoConvertTexture("P:\\data\\a.tga", "P:\\", false).converterMissing);
}
