/*
 * Checks the ISAAC generator against stored reference output, then the random tables that are
 * filled from it. ValueAt and the bit functions read table A, whose seed is the second constructor
 * argument. Next walks through table B from the counter given as the first argument, and Range and
 * Triangular are computed from its draws. Two objects built with equal arguments therefore give
 * equal sequences, which many of the tests use to predict a result.
 */
#include "base/Debugging/diag.hpp"
#include "base/Math/isaac.hpp"
#include "base/Math/randomTables.hpp"
#include "base/tests/support/testFiles.hpp"


#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Isaac = QTIsaac<8, unsigned>;

// The reference generator's output for the all-zero seed: blocks of 256 words in the
// order the reference program prints them (index 0 first).
std::vector<std::vector<uint32_t>> ReadReferenceBlocks()
{
  std::vector<std::vector<uint32_t>> blocks;
  FILE *file = std::fopen(TestDataPath("isaac-zero-seed.txt").c_str(), "r");
  // A file that cannot be opened gives no blocks, and the callers' ASSERT_EQ on the block count
  // then ends the test before it indexes into them.
  if (!file) return blocks;
  std::vector<uint32_t> words;
  char line[256];
  while (std::fgets(line, sizeof(line), file))
  {
    if (line[0] == '#') continue;
    // The words are eight hex digits each with nothing between them, hence the step of 8. Testing
    // for '\r' as well lets a file with Windows line ends read the same.
    for (const char *p = line; p[0] && p[0] != '\n' && p[0] != '\r'; p += 8)
    {
      unsigned word = 0;
      if (std::sscanf(p, "%8x", &word) != 1) break;
      words.push_back(word);
    }
  }
  std::fclose(file);
  // Only whole blocks are kept, so callers can index 0 to 255 in each; 600 words would give two
  // blocks and drop the last 88.
  for (size_t at = 0; at + 256 <= words.size(); at += 256)
    blocks.emplace_back(words.begin() + long(at), words.begin() + long(at) + 256);
  return blocks;
}

std::vector<uint32_t> Draw(Isaac &generator, int count)
{
  std::vector<uint32_t> words(size_t(count), 0);
  for (uint32_t &word : words) word = generator.Rand();
  return words;
}

// A block as the generator hands it out: its last word first.
std::vector<uint32_t> Reversed(const std::vector<uint32_t> &block)
{
  return std::vector<uint32_t>(block.rbegin(), block.rend());
}
} // namespace

TEST(Isaac, MatchesTheReferenceOutputForTheZeroSeed)
{
  std::vector<std::vector<uint32_t>> reference = ReadReferenceBlocks();
  ASSERT_EQ(reference.size(), 2u) << "testdata/isaac-zero-seed.txt holds two blocks";

  // The initialisation makes one block that the reference program never prints; the
  // generator hands that block out first, so the printed blocks are its second and
  // third.
  Isaac generator;
  std::vector<uint32_t> initialBlock = Draw(generator, 256);
  EXPECT_NE(initialBlock, Reversed(reference[0]));
  EXPECT_EQ(Draw(generator, 256), Reversed(reference[0]));
  EXPECT_EQ(Draw(generator, 256), Reversed(reference[1]));
}

TEST(Isaac, TheSeedEntersAsTheFirstAccumulatorNotAsASeedWord)
{
  // With the flag, the initialisation keeps the accumulators, so seed 120 changes the
  // output although the result array stays all zeros.
  Isaac zero, accumulator, sameAccumulator, seedWord;
  accumulator.Seed(120, 0, 0, nullptr);
  sameAccumulator.Seed(120, 0, 0, nullptr);
  std::vector<unsigned> words(256, 0);
  words[0] = 120;
  seedWord.Seed(0, 0, 0, words.data());

  // 768 draws are three blocks: the one made by the initialisation and the two after it.
  std::vector<uint32_t> fromZero = Draw(zero, 768);
  std::vector<uint32_t> fromAccumulator = Draw(accumulator, 768);
  EXPECT_NE(fromAccumulator, fromZero);
  EXPECT_EQ(Draw(sameAccumulator, 768), fromAccumulator) << "the same seed gives the same numbers";
  EXPECT_NE(Draw(seedWord, 768), fromAccumulator) << "a seed word is not an accumulator";
}

TEST(Isaac, InitialisingWithoutTheSeedFlagClearsTheAccumulators)
{
  Isaac seeded, plain;
  seeded.Seed(120, 7, 9, nullptr);
  Isaac::RandCtx ctx{};
  std::vector<unsigned> results(256, 0), memory(256, 0);
  ctx.randrsl = results.data();
  ctx.randmem = memory.data();
  // These leftovers must not reach the output. With the flag false the accumulators start from 0,
  // so the one block made leaves randc at 1; had the 9 been kept, it would end at 10. randcnt ends
  // at 256, a full block ready to hand out, whatever it held before.
  ctx.randa = 120;
  ctx.randb = 7;
  ctx.randc = 9;
  ctx.randcnt = 5;
  seeded.Init(&ctx, false);
  Isaac::RandCtx cleared{};
  std::vector<unsigned> results2(256, 0), memory2(256, 0);
  cleared.randrsl = results2.data();
  cleared.randmem = memory2.data();
  plain.Init(&cleared, false);
  EXPECT_EQ(results, results2);
  EXPECT_EQ(memory, memory2);
  EXPECT_EQ(ctx.randcnt, 256u);
  EXPECT_EQ(ctx.randc, 1u) << "one block made after clearing";
}

TEST(RandomTables, TableAWithSeedZeroIsTheReferenceOutputMaskedTo15Bits)
{
  std::vector<std::vector<uint32_t>> reference = ReadReferenceBlocks();
  ASSERT_EQ(reference.size(), 2u);
  auto tables = std::make_unique<RandomTables>(0, 0);
  for (int block = 0; block < 2; ++block)
  {
    for (int i = 0; i < 256; ++i)
    {
      // Entries 0 to 255 come from the block that the reference does not print, so printed block 0
      // starts at entry 256. Each block is handed out last word first: entry 256 is word 255 of
      // printed block 0, and entry 767 is word 0 of printed block 1.
      int32_t index = 256 * (block + 1) + i;
      EXPECT_EQ(tables->ValueAt(index), int32_t(reference[size_t(block)][size_t(255 - i)] & 0x7FFF))
          << "entry " << index;
    }
  }
}

TEST(RandomTables, BothTablesAreTheSameInEveryRunWithTheDefaultApplicationObject)
{
  // The explicit seeds 3256 and 0 match the default constructor while the tick value is 0, so this
  // is checked before anything is built.
  ASSERT_EQ(DiagGetTickValue(), 0);
  auto built = std::make_unique<RandomTables>();
  auto explicitSeeds = std::make_unique<RandomTables>(3256, 0);
  std::vector<int16_t> b(RandomTables::TableSize);
  FillRandomTable(b.data(), RandomTables::TableSize, 120);
  for (int32_t i = 0; i < RandomTables::TableSize; ++i)
  {
    ASSERT_EQ(built->ValueAt(i), explicitSeeds->ValueAt(i)) << i;
    ASSERT_GE(built->ValueAt(i), 0);
    ASSERT_LE(built->ValueAt(i), 32767);
  }
  // The first draw reads table B at 3256.
  EXPECT_EQ(built->Next(), b[3256] / 32768.0f);
  // Dividing a 15-bit value by a power of two is exact in a float, so the draws can be compared
  // with EXPECT_EQ. The largest value, 32767 / 32768, stays below 1.
  EXPECT_EQ(built->Next(), b[3257] / 32768.0f);
  EXPECT_EQ(GRandomTables.ValueAt(100), built->ValueAt(100)) << "the program's tables are built the same way";
}

TEST(RandomTables, DrawsRepeatAfter32768AndWrapThroughTheCounter)
{
  // The start is 16 below the end of the signed 32-bit range, so the 17th draw takes the counter
  // past 0x7FFFFFFF. The table index wraps at the same draw, since 0x7FFFFFF0 masked to 15 bits is
  // 32752. Both happen within the 64 draws that are compared.
  auto tables = std::make_unique<RandomTables>(0x7FFFFFF0, 5);
  std::vector<float> first;
  for (int i = 0; i < 64; ++i) first.push_back(tables->Next());
  for (int i = 64; i < RandomTables::TableSize; ++i) tables->Next();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(tables->Next(), first[size_t(i)]) << i;
}

TEST(RandomTables, DrawsFromSeveralThreadsAdvanceTheCounterOncePerDraw)
{
  auto tables = std::make_unique<RandomTables>(0, 0);
  auto fresh = std::make_unique<RandomTables>(0, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2 * RandomTables::TableSize; ++i)
      {
        float value = tables->Next();
        // Written as a negated range test so that a NaN fails too. ADD_FAILURE is used because an
        // ASSERT would only return from the thread's lambda, not from the test.
        if (!(value >= 0.0f && value < 1.0f)) ADD_FAILURE() << value;
      }
    });
  for (std::thread &thread : threads) thread.join();
  // 8 full turns of the counter: the next draws are the first ones again.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(tables->Next(), fresh->Next()) << i;
}

TEST(RandomTables, RangeAndTriangularStayInsideTheirBounds)
{
  auto tables = std::make_unique<RandomTables>(0, 0);
  for (int i = 0; i < RandomTables::TableSize; ++i)
  {
    float t = tables->Triangular(0, 0, 1);
    ASSERT_GE(t, 0.0f);
    ASSERT_LT(t, 1.0f);
    float r = tables->Range(10, 2);
    ASSERT_GE(r, 8.0f);
    ASSERT_LT(r, 12.0f);
  }
  // Range and Triangular are built from Next in a fixed way.
  auto a = std::make_unique<RandomTables>(7, 0);
  // b is a twin of a: it gives the same draws, so the results of a can be worked out by hand.
  // Range uses up one draw and Triangular four, and b must take as many to stay in step.
  auto b = std::make_unique<RandomTables>(7, 0);
  float n = b->Next();
  EXPECT_EQ(a->Range(1.5f, 0.25f), n * 2 * 0.25f + (1.5f - 0.25f));
  // The four calls may run in any order, but the sum is the same: each draw is a multiple of
  // 1/32768, so adding four of them needs no rounding in a float.
  float t = (b->Next() + b->Next() + b->Next() + b->Next()) / 4;
  // The middle argument is where the two halves meet: t = 0.25 gives 2 + 1 * 0.5 = 2.5, and t =
  // 0.75 gives 3 + 4 * 0.5 = 5.
  float expected = t < 0.5f ? 2 + (3 - 2) * 2 * t : 3 + (7 - 3) * (2 * t - 1);
  EXPECT_EQ(a->Triangular(2, 3, 7), expected);
}

TEST(RandomTables, LookupsMaskTheirIndices)
{
  auto tables = std::make_unique<RandomTables>(0, 9);
  for (int32_t index : {0, 1, 4095, 32767})
  {
    EXPECT_EQ(tables->ValueAt(index + 32768), tables->ValueAt(index));
    // Negative indices must wrap as well: 1 - 32768 is -32767, whose low 15 bits are 1. A
    // remainder with % would stay negative here.
    EXPECT_EQ(tables->ValueAt(index - 32768), tables->ValueAt(index));
    EXPECT_EQ(tables->FloatAt(index + 65536), tables->FloatAt(index));
  }
}

TEST(RandomTables, BitsInterleaveTheLowBitsOfTableAValues)
{
  auto tables = std::make_unique<RandomTables>(0, 0);
  int32_t one = -1, zero = -1;
  for (int32_t i = 0; i < RandomTables::TableSize && (one < 0 || zero < 0); ++i)
  {
    // Six bits are tested because Bits2 uses six bits of each value; Bits3 uses four, which these
    // include.
    if ((tables->ValueAt(i) & 63) == 1 && one < 0) one = i;
    if ((tables->ValueAt(i) & 63) == 0 && zero < 0) zero = i;
  }
  ASSERT_GE(one, 0);
  ASSERT_GE(zero, 0);
  EXPECT_EQ(tables->Bits2(one, zero), 0x800);
  EXPECT_EQ(tables->Bits2(zero, one), 0x400);
  EXPECT_EQ(tables->Bits3(one, zero, zero), 0x200) << "X0 is bit 9";
  EXPECT_EQ(tables->Bits3(zero, one, zero), 0x800) << "Y0 is bit 11";
  EXPECT_EQ(tables->Bits3(zero, zero, one), 0x400) << "Z0 is bit 10";

  // Every bit position against a plain reading of the layout.
  for (int32_t x = 0; x < 200; x += 7)
  {
    int32_t y = x * 13 + 5, z = x * 31 + 11;
    int32_t vx = tables->ValueAt(x), vy = tables->ValueAt(y), vz = tables->ValueAt(z);
    int32_t two = 0, three = 0;
    // Bit 0 goes in first and is shifted up by the later rounds, so the low bits of the values end
    // on top. With vx = 1 and vy = 0, the first round gives 2, and five shifts by two make it
    // 0x800.
    for (int k = 0; k < 6; ++k) two = (two << 2) | (((vx >> k) & 1) << 1) | ((vy >> k) & 1);
    for (int k = 0; k < 4; ++k)
      three = (three << 3) | (((vy >> k) & 1) << 2) | (((vz >> k) & 1) << 1) | ((vx >> k) & 1);
    EXPECT_EQ(tables->Bits2(x, y), two);
    EXPECT_EQ(tables->Bits3(x, y, z), three);
  }
}
