/*
 * Tests the path from a string table id to a text: the platform loader, the CStringRes cache above
 * it, and the CString functions that format or load by id. Replacing the protected LoadText with
 * one that reads a map and records its calls lets the cache tests see how often, and with what
 * buffer size, a text is loaded, without the real table.
 */
#include "base/Strings/stringRes.hpp"
#include "platform/resourceString.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

TEST(StringTable, ThePlatformLoaderAnswersTheCompiledTexts)
{
  // In the Windows build the loader reads the resources compiled from the same source
  // as the table; in the native build it reads the table itself.
  ASSERT_GT(Platform::GStringTableCount, 0);
  char buffer[512];
  for (int32_t i = 0; i < Platform::GStringTableCount; ++i)
  {
    const Platform::StringTableEntry &entry = Platform::GStringTable[i];
    int32_t length = Platform::LoadResourceString(nullptr, entry.id, buffer, int32_t(sizeof(buffer)));
    EXPECT_EQ(length, int32_t(std::string(entry.text).size())) << entry.id;
    EXPECT_STREQ(buffer, entry.text) << entry.id;
  }
  // Id 1 is not in the table, so the buffer must be emptied, not left with the last text.
  EXPECT_EQ(Platform::LoadResourceString(nullptr, 1, buffer, int32_t(sizeof(buffer))), 0);
  EXPECT_STREQ(buffer, "");
  // Five bytes hold four characters and the terminator.
  EXPECT_EQ(Platform::LoadResourceString(nullptr, 156, buffer, 5), 4) << "cut to the buffer";
  EXPECT_STREQ(buffer, "Geom");
}

TEST(StringTable, HoldsTheLevelNamesAndTheModelTexts)
{
  CStringRes texts;
  EXPECT_STREQ(texts.Get(156), "Geometry");
  EXPECT_STREQ(texts.Get(157), "???");
  EXPECT_STREQ(texts.Get(171), "View - Commander -Geometry");
  EXPECT_STREQ(texts.Get(177), "ShadowVolume");
  EXPECT_STREQ(texts.Get(182), "ShadowVolume - View Gunner");
  EXPECT_STREQ(texts.Get(246), "proxy:");
  EXPECT_STREQ(texts.Get(387), "No coordinates points in %1");
  EXPECT_STREQ(texts.Get(264), "Operation in progress: \n %s") << "\\n in the table is a line break";
  EXPECT_STREQ(GStringRes.Get(158), "Memory");
}

namespace
{
// A string table of its own that counts the loads, cut as the platform loader cuts.
class CountingStringRes : public CStringRes
{
public:
  // Fill in an id before its first Get, because the loaded text is kept from then on.
  std::map<uint32_t, std::string> table;
  int loads = 0;
  std::vector<int32_t> sizes;

protected:
  int32_t LoadText(uint32_t id, char *buffer, int32_t size) override
  {
    ++loads;
    sizes.push_back(size);
    auto it = table.find(id);
    std::string text = it == table.end() ? "" : it->second;
    // A cut text returns size - 1, the same as one that exactly fits, so the caller can't tell the
    // two apart by the length.
    if (text.size() > size_t(size - 1)) text.resize(size_t(size - 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return int32_t(text.size());
  }
};
} // namespace

TEST(CStringRes, LoadsEachIdOnceAndKeepsItsText)
{
  CountingStringRes texts;
  texts.table[10] = "ten";
  const char *first = texts.Get(10);
  const char *second = texts.Get(10);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "ten");
  EXPECT_EQ(texts.loads, 1) << "the second call does not load";
  EXPECT_STREQ(texts.Get(11), "") << "a missing id gives the empty text";
  texts.Get(11);
  EXPECT_EQ(texts.loads, 2) << "the empty text is kept like any other";
}

TEST(CStringRes, LongTextsAreLoadedAgainIntoLargerBuffers)
{
  CountingStringRes texts;
  texts.table[1] = std::string(255, 'a');
  texts.table[2] = std::string(300, 'b');
  texts.table[3] = std::string(254, 'c');
  EXPECT_EQ(std::string(texts.Get(1)), std::string(255, 'a'));
  // A result of 255 from a 256-byte buffer may be a cut text, so the buffer is doubled and the
  // text loaded again; 255 is below the 511 that would fill the second.
  EXPECT_EQ(texts.sizes, (std::vector<int32_t>{256, 512})) << "255 characters fill the first buffer";
  texts.sizes.clear();
  EXPECT_EQ(std::string(texts.Get(2)), std::string(300, 'b'));
  EXPECT_EQ(texts.sizes, (std::vector<int32_t>{256, 512}));
  texts.sizes.clear();
  EXPECT_EQ(std::string(texts.Get(3)), std::string(254, 'c'));
  // 254 leaves room to spare, which proves the text whole after one load.
  EXPECT_EQ(texts.sizes, (std::vector<int32_t>{256}));
}

TEST(FormatResourceString, FormatsTheTableTextOfTheId)
{
  EXPECT_TRUE(FormatResourceString(246) == "proxy:");
  EXPECT_TRUE(FormatResourceString(156) == "Geometry");
  EXPECT_TRUE(FormatResourceString(1).IsEmpty()) << "an id the table does not hold formats nothing";

  CString loaded;
  EXPECT_TRUE(loaded.LoadString(387));
  EXPECT_STREQ(loaded, "No coordinates points in %1");
  EXPECT_FALSE(loaded.LoadString(1));
  EXPECT_EQ(loaded.GetLength(), 0);
}

TEST(CString, FormatsTextsOfAnyLength)
{
  CString text;
  text.Format("%s-%d", std::string(600, 'x').c_str(), 7);
  // 600 for the text, 1 for the dash and 1 for the digit.
  EXPECT_EQ(text.GetLength(), 602);
  EXPECT_EQ(std::string(text), std::string(600, 'x') + "-7");
  text.Format("%s", "");
  EXPECT_TRUE(text.IsEmpty());
}
