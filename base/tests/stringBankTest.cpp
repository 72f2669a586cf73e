/*
 * Tests the string banks, which keep one shared block per distinct text, and the hashed map
 * MapStringToClass. Holders such as BankedRString and LockedRString look their text up on
 * construction, adding it when it is new, and the last one to go takes it out again; the tests
 * follow this through item counts, block addresses and reference counts. The map is checked
 * against std::unordered_map with random operations, then for its hash, growth and replacement
 * rules. Tests on the process-wide bank share the StringBank fixture, which needs it empty before
 * and after.
 */
#include "base/Strings/bankedRString.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
// Every test leaves the process-wide banks as it found them.
class StringBank : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(GRStringBank.NItems(), 0);
  }
  void TearDown() override
  {
    EXPECT_EQ(GRStringBank.NItems(), 0) << "every banked text left with its last holder";
  }
};

struct Entry
{
  RString name;
  int value = 0;
  const char *GetKey() const { return name; }
};

// The same element keeping the hash of its key, which the map fills and compares first.
struct HashedEntry
{
  RString name;
  int value = 0;
  uint32_t hash = 0;
  const char *GetKey() const { return name; }
};
} // namespace

TEST_F(StringBank, EqualTextsShareOneBlockAndCaseMatters)
{
  BankedRString a("Tex");
  int afterFirst = GRStringBank.NItems();
  BankedRString b("Tex");
  BankedRString c("tex");
  EXPECT_EQ(a.GetRef(), b.GetRef());
  EXPECT_TRUE(a == b);
  EXPECT_NE(a.GetRef(), c.GetRef());
  EXPECT_TRUE(a != c);
  EXPECT_EQ(afterFirst, 1);
  EXPECT_EQ(GRStringBank.NItems(), 2) << "banking Tex again adds nothing";
  EXPECT_EQ(a.GetRef()->GetRefCount(), 3) << "the bank and two holders";
}

TEST_F(StringBank, TheCaseFoldingBankSharesTextsThatDifferInCase)
{
  // The fixture watches only the case-sensitive bank, so this test compares against its own
  // starting count.
  int before = GRStringBankNoCase.NItems();
  {
    BankedRStringNoCase a("Tex");
    BankedRStringNoCase b("tEX");
    EXPECT_EQ(a.GetRef(), b.GetRef());
    EXPECT_STREQ(b.Data(), "Tex") << "the first text banked is the one kept";
    EXPECT_EQ(GRStringBankNoCase.NItems(), before + 1);
  }
  EXPECT_EQ(GRStringBankNoCase.NItems(), before);
}

TEST_F(StringBank, TheEmptyTextIsBankedOnceAsAnEmptyEntry)
{
  {
    BankedRString none(static_cast<const char *>(nullptr));
    EXPECT_EQ(GRStringBank.NItems(), 0) << "a null text does not touch the bank";
    BankedRString empty("");
    EXPECT_EQ(empty.GetRef(), nullptr);
    EXPECT_EQ(GRStringBank.NItems(), 1);
    // Braces are needed: with parentheses this would declare a function.
    BankedRString again{RString()};
    EXPECT_EQ(GRStringBank.NItems(), 1) << "later empty texts find the entry";
    // NotNull separates a stored empty text from a missing one; here the entry exists although it
    // has no block.
    EXPECT_TRUE(GRStringBank.NotNull(GRStringBank.Get("")));
  }
  // The empty entry has no block for a holder to release; it stays until cleared.
  EXPECT_TRUE(GRStringBank.Remove(""));
}

TEST_F(StringBank, TheLastHolderTakesTheTextOutOfTheBank)
{
  {
    BankedRString a("only");
    BankedRString b = a;
    EXPECT_EQ(GRStringBank.NTables(), 15);
    b = BankedRString("other");
    EXPECT_EQ(GRStringBank.NItems(), 2);
  }
  EXPECT_TRUE(GRStringBank.IsNull(GRStringBank.Get("only")));
  EXPECT_EQ(GRStringBank.NTables(), 0) << "an empty bank has no table";
  EXPECT_EQ(GRStringBank.GetTableSize(), 15);
}

TEST_F(StringBank, BankingAStringUsesItsText)
{
  RString plain("from a string");
  {
    BankedRString banked(plain);
    EXPECT_STREQ(banked.Data(), "from a string");
    BankedRString second("from a string");
    EXPECT_EQ(banked.GetRef(), second.GetRef());
  }
  EXPECT_EQ(plain.GetRefCount(), 1);
}

TEST_F(StringBank, TheTableGrowsAfter240TextsAndKeepsEveryText)
{
  std::vector<BankedRString> held;
  for (int i = 0; i < 240; ++i) held.emplace_back(("name" + std::to_string(i)).c_str());
  EXPECT_EQ(GRStringBank.NTables(), 15);
  // The limit is 16 texts per table: 15 * 16 = 240 still fit, and the 241st makes the bank grow to
  // 2 * 15 + 1 = 31.
  held.emplace_back("name240");
  EXPECT_EQ(GRStringBank.NTables(), 31);
  for (int i = 0; i <= 240; ++i)
  {
    std::string name = "name" + std::to_string(i);
    // Growth must leave each text in the block its holder already points to, or a later equal text
    // would no longer share it.
    const RString &found = GRStringBank.Get(name.c_str());
    ASSERT_TRUE(GRStringBank.NotNull(found)) << name;
    EXPECT_EQ(found.GetRef(), held[size_t(i)].GetRef());
  }
  for (int t = 0; t < GRStringBank.NTables(); ++t)
  {
    int capacity = GRStringBank.GetTable(t).MaxSize();
    EXPECT_EQ(capacity & (capacity - 1), 0) << "bucket capacities are powers of two";
  }
}

TEST(RStringBankDestruction, ReportsTextsThatAreStillHeld)
{
  // Must exist before the bank's scope ends, because the destructor's log lines are what it has to
  // catch.
  RecordingAppFrame recorder;
  RString kept("kept");
  {
    RStringBank bank;
    bank.Add(kept);
    // Only the bank holds this one, so it is not reported; kept has two holders, the bank and the
    // local, hence the (2) below.
    bank.Add(RString("dropped"));
  }
  EXPECT_THAT(recorder.Texts(RecordingAppFrame::Kind::Log),
              testing::ElementsAre("RStringBank destruct", "Error: String kept late release (2)"));
  EXPECT_EQ(kept.GetRefCount(), 1);
}

// Runs 30000 random steps on the map and on a std::unordered_map that serves as the model,
// comparing results and item counts as it goes. About half the steps add, a quarter remove and a
// quarter look up. The element type is a parameter so that the same run covers elements with and
// without a stored hash.
template <class Traits, class Entry = ::Entry>
void ExpectMapMatchesUnorderedMap(bool foldCase)
{
  // Folds the model's key as the map's traits should, so K7 and k7 are one entry for both when
  // case is ignored.
  auto keyOf = [foldCase](std::string key) {
    if (foldCase)
      for (char &c : key) c = ToLowerAscii(c);
    return key;
  };
  std::mt19937 random(foldCase ? 5 : 6);
  MapStringToClass<Entry, AutoArray<Entry>, Traits> map;
  std::unordered_map<std::string, int> model;
  for (int step = 0; step < 30000; ++step)
  {
    // With only 3000 numbers, adds often hit an existing key and removes often find one; the
    // random capital K doubles the possible keys when case matters.
    std::string key = "k" + std::to_string(random() % 3000);
    if (random() % 2) key[0] = 'K';
    int op = int(random() % 4);
    if (op < 2)
    {
      int value = int(random());
      map.Add(Entry{RString(key.c_str()), value});
      model[keyOf(key)] = value;
    }
    else if (op == 2)
    {
      bool removed = map.Remove(key.c_str());
      ASSERT_EQ(removed, model.erase(keyOf(key)) == 1);
    }
    else
    {
      const Entry &found = map.Get(key.c_str());
      auto it = model.find(keyOf(key));
      ASSERT_EQ(map.NotNull(found), it != model.end());
      if (it != model.end()) { ASSERT_EQ(found.value, it->second); }
    }
    ASSERT_EQ(map.NItems(), int(model.size()));
    ASSERT_LE(map.NItems(), 16 * map.GetTableSize());
  }
  int counted = 0;
  map.ForEach([&](const Entry &) { ++counted; });
  EXPECT_EQ(counted, int(model.size()));
  map.Compact();
  map.Clear();
  EXPECT_EQ(map.NTables(), 0);
}

TEST(MapStringToClass, MatchesUnorderedMapCaseSensitive)
{
  ExpectMapMatchesUnorderedMap<MapClassTraits<Entry>>(false);
}

TEST(MapStringToClass, MatchesUnorderedMapIgnoringCase)
{
  ExpectMapMatchesUnorderedMap<MapClassTraitsNoCase<Entry>>(true);
}

TEST(MapStringToClass, ElementsKeepingTheirHashMatchUnorderedMapWithAndWithoutCase)
{
  static_assert(HashKeepingElement<HashedEntry> && !HashKeepingElement<Entry>);
  ExpectMapMatchesUnorderedMap<MapClassTraits<HashedEntry>, HashedEntry>(false);
  ExpectMapMatchesUnorderedMap<MapClassTraitsNoCase<HashedEntry>, HashedEntry>(true);
}

TEST(MapStringToClass, KeepsTheHashOfEveryStoredElementThroughReplacementAndRebuild)
{
  MapStringToClass<HashedEntry, AutoArray<HashedEntry>, MapClassTraitsNoCase<HashedEntry>> map;
  // The map must not keep the 12345 given here. The next Add replaces this element, since the two
  // keys are equal when case is ignored.
  map.Add(HashedEntry{RString("Wall"), 1, 12345});
  map.Add(HashedEntry{RString("WALL"), 2});
  // Together with Wall this makes 1001 elements, past the limits of 240 (15 * 16) and 496 (31 *
  // 16), so stored hashes have to survive rebuilding.
  for (int i = 0; i < 1000; ++i) map.Add(HashedEntry{RString(("n" + std::to_string(i)).c_str()), i});
  EXPECT_GT(map.GetTableSize(), 15) << "the table was rebuilt";
  uint32_t wall = MapClassTraitsNoCase<HashedEntry>::CalculateHashValue("wall");
  EXPECT_EQ(map.Get("wall").hash, wall) << "a given hash is replaced by the key's";
  EXPECT_EQ(map.Get("wAll").value, 2);
  map.ForEach([](const HashedEntry &entry) {
    EXPECT_EQ(entry.hash, MapClassTraitsNoCase<HashedEntry>::CalculateHashValue(entry.name)) << entry.name.Data();
  });
  EXPECT_TRUE(map.Remove("WaLL"));
  EXPECT_TRUE(map.IsNull(map.Get("wall")));
}

TEST_F(StringBank, ReleaseRemovesTheHoldersBlockNotAnotherWithTheSameText)
{
  RString stray("shared text");
  {
    BankedRString banked("shared text");
    EXPECT_NE(banked.GetRef(), stray.GetRef());
    EXPECT_EQ(GRStringBank.NItems(), 1);
    EXPECT_FALSE(GRStringBank.RemoveBlock(stray)) << "an equal text in another block is not the bank's";
    EXPECT_EQ(GRStringBank.NItems(), 1);
  }
  EXPECT_EQ(GRStringBank.NItems(), 0) << "the last holder removed the bank's block";
  EXPECT_EQ(stray.GetRefCount(), 1);
}

TEST(MapStringToClass, HashesByTimes33AndGrowsTheTableByDoublingPlusOne)
{
  // Each step multiplies by 33 and adds the next byte: 97 for a, then 97 * 33 + 98 = 3299. Without
  // case, AB hashes as ab.
  EXPECT_EQ(MapClassTraits<Entry>::CalculateHashValue("ab"), 97u * 33 + 98);
  EXPECT_EQ(MapClassTraitsNoCase<Entry>::CalculateHashValue("AB"), 97u * 33 + 98);
  EXPECT_EQ(MapClassTraits<Entry>::CalculateHashValue("\xFF"), 255u) << "bytes count as unsigned";
  MapStringToClass<Entry> map;
  map.Reserve(240);
  EXPECT_EQ(map.GetTableSize(), 15);
  map.Reserve(2000);
  // 63 * 16 = 1008 is too small and 127 * 16 = 2032 is enough.
  EXPECT_EQ(map.GetTableSize(), 127) << "15, 31, 63, 127: the first size with room for 2000";
  map.Add(Entry{RString("x"), 1});
  EXPECT_EQ(map.NTables(), 127);
  // Add returns the bucket index: the hash of x is its byte 120, and 120 % 127 = 120.
  EXPECT_EQ(map.Add(Entry{RString("x"), 2}), int(MapClassTraits<Entry>::CalculateHashValue("x") % 127));
  EXPECT_EQ(map.NItems(), 1);
  EXPECT_EQ(map.Get("x").value, 2) << "adding an equal key replaces the element";

  MapStringToClass<Entry> reserved;
  reserved.Reserve(2000);
  reserved.Clear();
  EXPECT_EQ(reserved.GetTableSize(), 15) << "clearing sets the size back to 15, with or without a table";
}

TEST_F(StringBank, LockedNamesCompareByBlockAndSetTheirText)
{
  static_assert(sizeof(LockedRString) == sizeof(void *), "a face name is one pointer wide");
  LockedRString a("Wood");
  LockedRString b("Wood");
  LockedRString c("wood");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  c.SetText("Wood");
  EXPECT_TRUE(a == c);
  c.SetBanked(RString("Stone"));
  EXPECT_STREQ(c.Data(), "Stone");
  c.SetText(nullptr);
  EXPECT_TRUE(c.IsEmpty());
  // Only Wood is left, held by a and b; neither wood nor Stone stays behind.
  EXPECT_EQ(GRStringBank.NItems(), 1);
}

// Four threads create, copy, drop and compare names over four texts, so one thread often releases
// a text while another looks it up. Each thread has its own array, so only the bank and the blocks
// are shared. A mismatch goes into an atomic flag that is read after the threads have joined.
TEST_F(StringBank, ThreadsCopyingAndReleasingLockedNamesKeepTheBankConsistent)
{
  const char *texts[] = {"brick", "glass", "steel", "sand"};
  LockedRString kept("glass");
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random{unsigned(t)};
      std::vector<LockedRString> mine(8);
      for (int i = 0; i < 20000; ++i)
      {
        size_t slot = random() % mine.size();
        switch (random() % 4)
        {
        case 0:
          mine[slot] = LockedRString(texts[random() % 4]);
          break;
        case 1:
          // Both indexes may be the same, so this also covers self-assignment.
          mine[slot] = mine[random() % mine.size()];
          break;
        case 2:
          mine[slot] = LockedRString();
          break;
        default:
        {
          LockedRString copy(mine[slot]);
          // The copy keeps the text alive, so a new name for the same text must find the same
          // block; names compare by block.
          if (!copy.IsEmpty() && copy != LockedRString(copy.Data())) failed = true;
        }
        }
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_FALSE(failed) << "equal texts always shared one block";
  EXPECT_EQ(GRStringBank.NItems(), 1) << "only the text somebody still holds is banked";
  EXPECT_TRUE(GRStringBank.NotNull(GRStringBank.Get("glass")));
  // The bank and kept; the threads' arrays went with their threads.
  EXPECT_EQ(kept.GetRef()->GetRefCount(), 2);
}
