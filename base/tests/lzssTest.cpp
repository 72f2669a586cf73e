/*
 * Pins the coded form of an LZSS block to known bytes and checks that decoding from memory and
 * from streams gives the input back. The cases show the form: a flag byte, low bit first, tells
 * literals (1) from two-byte matches (0) for up to eight items, and a four-byte sum of the plain
 * bytes, low byte first, ends the block. Damaged blocks go through the same helper as good ones,
 * so the decoders must agree on refusals too.
 */
#include "base/QStream/lzss.hpp"
#include "base/Debugging/perfLog.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes Encode(const std::string &text)
{
  // The encoder is kept between calls, so encoding the same data twice also shows that nothing of
  // an earlier block leaks into the next.
  static LzssEncoder encoder;
  QOStrStream out;
  encoder.Encode(out, text.data(), QFileSize(text.size()));
  return Bytes(out.GetData(), out.GetData() + out.GetWrittenSize());
}

Bytes Encode(const Bytes &data)
{
  return Encode(std::string(data.begin(), data.end()));
}

std::string Hex(const Bytes &bytes)
{
  std::string text;
  char part[4];
  for (unsigned char b : bytes)
  {
    std::snprintf(part, sizeof(part), "%02X ", b);
    text += part;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// Decodes with every decoder and checks that they agree.
bool DecodeAll(const Bytes &coded, size_t n, Bytes *result)
{
  // The extra byte gives the decoders a real buffer even when n is 0; it is cut off again before
  // the results are compared.
  Bytes memory(n + 1), stream(n + 1);
  bool memoryOk = LzssDecode(coded.data(), coded.size(), memory.data(), QFileSize(n));
  QIStrStream in1(coded.data(), QFileSize(coded.size()));
  bool streamOk = LzssDecode(in1, stream.data(), QFileSize(n));
  QIStrStream in2(coded.data(), QFileSize(coded.size()));
  QOStrStream out;
  bool toStreamOk = LzssDecode(in2, out, QFileSize(n));
  QIStrStream in3(coded.data(), QFileSize(coded.size()));
  bool skipOk = LzssSkip(in3, QFileSize(n));
  EXPECT_EQ(memoryOk, streamOk);
  EXPECT_EQ(memoryOk, toStreamOk);
  if (memoryOk)
  {
    EXPECT_TRUE(skipOk) << "a block every decoder takes is skipped as well";
    memory.resize(n);
    stream.resize(n);
    EXPECT_EQ(memory, stream);
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetWrittenSize()), memory);
    *result = memory;
  }
  return memoryOk;
}
} // namespace

TEST(Lzss, EncodesTheKnownBlocksByteForByte)
{
  // In the second block the flags 06 read 0, 1, 1 from the low bit: the match 12 0F has distance
  // 0x012 and length 15 + 3 = 18, taken from the initial window of spaces, and two literals
  // follow. The sum is 20 * 32 = 0x280.
  struct Case
  {
    std::string input;
    std::string coded;
  } cases[] = {
      {"abc", "07 61 62 63 26 01 00 00"},
      {std::string(20, ' '), "06 12 0F 20 20 80 02 00 00"},
      {"abcabcabcabc", "07 61 62 63 03 06 98 04 00 00"},
  };
  for (const Case &c : cases) EXPECT_EQ(Hex(Encode(c.input)), c.coded) << "input of " << c.input.size() << " bytes";
}

TEST(Lzss, FourThousandIdenticalBytesTakeFourHundredNinetyBytes)
{
  Bytes coded = Encode(std::string(4096, 'x'));
  // One literal and 228 matches (227 of length 18, one of 9) are 229 items in 29 groups: 29 flag
  // bytes + 1 + 456 + 4 bytes of sum = 490.
  ASSERT_EQ(coded.size(), 490u);
  EXPECT_EQ(Hex(Bytes(coded.begin(), coded.begin() + 4)), "01 78 01 0F");
  // The last match is 01 06 (length 9), then the sum 4096 * 0x78.
  EXPECT_EQ(Hex(Bytes(coded.end() - 6, coded.end())), "01 06 00 80 07 00");
}

TEST(Lzss, EmptyBlockReadsNothing)
{
  EXPECT_TRUE(Encode(std::string()).empty());
  unsigned char none = 0;
  EXPECT_TRUE(LzssDecode(&none, 0, &none, 0));
  QIStrStream in(&none, 0);
  EXPECT_TRUE(LzssDecode(in, &none, 0));
  EXPECT_FALSE(in.Eof()) << "not even a sum is read";
}

TEST(Lzss, RandomBlocksRoundTripThroughEveryDecoder)
{
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round)
  {
    size_t n = random() % (round < 30 ? 300 : 70000);
    int alphabet = 1 + int(random() % 255);
    Bytes data(n);
    // The copied index is at least i - 20, so the condition i > 20 keeps it inside the block. Such
    // copies give the encoder matches to find, and the later rounds, up to 69999 bytes, outgrow
    // the 4095 that a match can reach back.
    for (size_t i = 0; i < n; ++i)
      data[i] = (random() % 4 == 0 && i > 20) ? data[i - 1 - random() % 20] : (unsigned char)(random() % alphabet);
    Bytes coded = Encode(data);
    EXPECT_EQ(Encode(data), coded) << "the same input always gives the same bytes";
    Bytes decoded;
    ASSERT_TRUE(DecodeAll(coded, n, &decoded)) << "round " << round;
    EXPECT_EQ(decoded, data) << "round " << round;
  }
}

TEST(Lzss, DamagedBlocksAreRefusedNotFatal)
{
  Bytes coded = Encode(std::string("abcabcabcabc"));
  Bytes out;
  // A sum that differs in any bit.
  for (int bit = 0; bit < 32; ++bit)
  {
    Bytes damaged = coded;
    damaged[damaged.size() - 4 + bit / 8] ^= (unsigned char)(1u << (bit % 8));
    EXPECT_FALSE(DecodeAll(damaged, 12, &out)) << "bit " << bit;
  }
  // Cut short anywhere: inside the groups or inside the sum.
  for (size_t cut = 0; cut < coded.size(); ++cut)
    EXPECT_FALSE(DecodeAll(Bytes(coded.begin(), coded.begin() + cut), 12, &out)) << "cut at " << cut;
  // A match that runs past the end of the block.
  EXPECT_FALSE(DecodeAll(coded, 10, &out));
}

TEST(Lzss, MatchesBeforeTheFirstByteReadTheInitialWindow)
{
  // A match at distance 4095 before any byte reaches the places the first bytes will
  // take, which read as zeros; one at distance 18 then takes 15 of the initial spaces
  // and the three zeros just produced.
  Bytes coded = {0x00, 0xFF, 0xF0, 0x12, 0x0F};
  Bytes expected(3, 0);
  expected.insert(expected.end(), 15, ' ');
  expected.insert(expected.end(), 3, 0);
  uint32_t sum = 15 * 32;
  for (int i = 0; i < 4; ++i) coded.push_back((unsigned char)(sum >> (8 * i)));
  Bytes out;
  ASSERT_TRUE(DecodeAll(coded, 21, &out));
  EXPECT_EQ(out, expected);
}

TEST(Lzss, DecodingTimeGoesToTheDecoderCounterOnlyWhileItIsTimed)
{
  Bytes coded = Encode(std::string(5000, 'q'));
  Bytes result;
  ASSERT_TRUE(DecodeAll(coded, 5000, &result)); // every decoder has registered its counter
  int32_t slot = GPerfTiming.Find("ssDec");
  ASSERT_GE(slot, 0);
  int32_t before = GPerfTiming.Slot(slot)._count;
  ASSERT_TRUE(DecodeAll(coded, 5000, &result));
  EXPECT_EQ(GPerfTiming.Slot(slot)._count, before) << "not timed: nothing is added";

  // Timing another name is enough for ssDec to count. The 4 is made of the three decoders and
  // LzssSkip, which DecodeAll runs once each. The switch is global, so it is turned off again for
  // the tests that follow.
  GPerfTiming.SetTimed("other", true);
  ASSERT_TRUE(DecodeAll(coded, 5000, &result));
  GPerfTiming.SetTimed("other", false);
  EXPECT_EQ(GPerfTiming.Slot(slot)._count, before + 4) << "one addition per successful decode";
}
