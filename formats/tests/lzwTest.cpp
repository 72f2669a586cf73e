// The LZW coder of UNIPIC files: its code stream, the table's end and unsound streams.
#include "formats/lzw.hpp"
#include "platform/globalHeap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Codes = std::vector<uint32_t>;
using ByteVector = std::vector<uint8_t>;

// Packs codes least significant bit first at the widths a decoder reads them: 9 bits
// after a start or a clear code, one more each time the next free code reaches
// 2^width - 1 (the first code after a start adds no entry).
ByteVector Pack(const Codes &codes, uint64_t *bitCount = nullptr)
{
  ByteVector out;
  uint64_t bits = 0;
  uint32_t width = 9, next = 258;
  bool first = true;
  for (uint32_t code : codes)
  {
    for (uint32_t i = 0; i < width; ++i, ++bits)
    {
      if (bits % 8 == 0) out.push_back(0);
      if (code >> i & 1) out.back() |= uint8_t(1u << (bits % 8));
    }
    if (code == 256)
    {
      width = 9;
      next = 258;
      first = true;
    }
    else if (code != 257)
    {
      if (!first && ++next == (1u << width) - 1) ++width;
      first = false;
    }
  }
  if (bitCount) *bitCount = bits;
  return out;
}

// The encoder as the format describes it, with the table's child and sibling lists, as
// codes with their widths.
struct Written
{
  uint32_t code, width;
};
std::vector<Written> ReferenceCodes(const ByteVector &in)
{
  struct Entry
  {
    int16_t prefix, suffix, child, sibling;
  } table[4096];
  std::vector<Written> out;
  uint32_t next = 258, width = 9;
  auto reset = [&] {
    for (auto &e : table) e = {-1, -1, -1, -1};
    next = 258;
    width = 9;
  };
  reset();
  int32_t w = in[0];
  for (size_t i = 1; i < in.size(); ++i)
  {
    int32_t k = in[i], found = -1;
    for (int32_t c = table[w].child; c >= 0; c = table[c].sibling)
      if (table[c].suffix == k) found = c;
    if (found >= 0)
    {
      w = found;
      continue;
    }
    out.push_back({uint32_t(w), width});
    uint32_t code = next++;
    table[code] = {int16_t(w), int16_t(k), -1, table[w].child};
    table[w].child = int16_t(code);
    if (next == 1u << width) ++width;
    if (code == 4095)
    {
      out.push_back({uint32_t(k), width});
      out.push_back({256, width});
      reset();
      w = ++i < in.size() ? in[i] : -1;
    }
    else
      w = k;
  }
  if (w >= 0) out.push_back({uint32_t(w), width});
  out.push_back({257, width});
  return out;
}

ByteVector PackWritten(const std::vector<Written> &codes)
{
  ByteVector out;
  uint64_t bits = 0;
  for (const Written &c : codes)
    for (uint32_t i = 0; i < c.width; ++i, ++bits)
    {
      if (bits % 8 == 0) out.push_back(0);
      if (c.code >> i & 1) out.back() |= uint8_t(1u << (bits % 8));
    }
  // (bits + 8) / 8 bytes: a stream ending on a byte boundary gets one zero byte more.
  out.resize(size_t((bits + 8) / 8), 0);
  return out;
}

int64_t Encode(const ByteVector &in, ByteVector *out)
{
  out->assign(in.size() + 1, 0xCC);
  int64_t n = ThreadLzwCoder().Encode(in.data(), out->data(), in.size());
  if (n >= 0) out->resize(size_t(n));
  return n;
}

ByteVector Decode(const ByteVector &packed, size_t capacity, int64_t *count)
{
  ByteVector out(capacity);
  *count = ThreadLzwCoder().Decode(packed.data(), packed.size(), out.data(), capacity);
  if (*count >= 0) out.resize(size_t(*count));
  return out;
}

// Inputs that exercise the table: more than 4096 distinct byte pairs, long runs, text.
std::vector<ByteVector> Inputs()
{
  std::vector<ByteVector> inputs;
  ByteVector pairs;
  for (uint32_t i = 0; i < 256; ++i)
    for (uint32_t j = 0; j < 64; ++j)
    {
      pairs.push_back(uint8_t(i));
      pairs.push_back(uint8_t(j * 3));
    }
  // A long run after them makes the whole pay for packing.
  pairs.insert(pairs.end(), 200000, 0);
  inputs.push_back(pairs);
  ByteVector runs;
  for (uint32_t i = 0; i < 200000; ++i) runs.push_back(uint8_t(i / 5000));
  inputs.push_back(runs);
  std::mt19937 random(5);
  ByteVector skewed;
  for (uint32_t i = 0; i < 300000; ++i) skewed.push_back(uint8_t(random() % 7 * (random() % 3)));
  inputs.push_back(skewed);
  return inputs;
}

TEST(Lzw, WritesTheCodesOfTheFormatDescription)
{
  // Twelve 'a's: a, aa, aaa, aaaa, then aa and the end code, 9 bits each.
  ByteVector twelve(12, 'a'), packed;
  uint64_t bits = 0;
  ByteVector expected = Pack({97, 258, 259, 260, 258, 257}, &bits);
  expected.resize(size_t((bits + 8) / 8), 0);
  ASSERT_EQ(Encode(twelve, &packed), 7);
  EXPECT_EQ(packed, expected);
  for (const ByteVector &in : Inputs())
  {
    ASSERT_GT(Encode(in, &packed), 0);
    EXPECT_EQ(packed, PackWritten(ReferenceCodes(in))) << in.size() << " bytes";
  }
}

TEST(Lzw, RoundTripsThroughTheTablesEnd)
{
  for (const ByteVector &in : Inputs())
  {
    ByteVector packed;
    ASSERT_GT(Encode(in, &packed), 0);
    int64_t count = 0;
    EXPECT_EQ(Decode(packed, in.size(), &count), in);
  }
  // The first input holds 16384 distinct pairs: the table fills and is cleared.
  std::vector<Written> codes = ReferenceCodes(Inputs()[0]);
  size_t clears = 0;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i].code == 256)
    {
      ++clears;
      EXPECT_EQ(codes[i].width, 13u);
      EXPECT_EQ(codes[i - 1].width, 13u);  // the byte just read, written before the clear
    }
  EXPECT_GE(clears, 3u);
}

TEST(Lzw, PacksRunsAndGivesUpWhenPackingDoesNotPay)
{
  ByteVector zeros(100, 0), packed;
  int64_t size = Encode(zeros, &packed);
  EXPECT_GT(size, 0);
  EXPECT_LT(size, 100);
  int64_t count = 0;
  EXPECT_EQ(Decode(packed, 100, &count), zeros);
  // "ab" is 97, 98 and the end code: 27 bits for 16 bits of input.
  EXPECT_EQ(Encode({'a', 'b'}, &packed), -1);
  ByteVector ab = Pack({97, 98, 257});
  EXPECT_EQ(ab.size(), 4u);
  EXPECT_EQ(Decode(ab, 2, &count), (ByteVector{'a', 'b'}));
  EXPECT_EQ(Encode({}, &packed), -1);
}

TEST(Lzw, StopsAtTheCapacity)
{
  ByteVector zeros(5000, 0), packed;
  ASSERT_GT(Encode(zeros, &packed), 0);
  int64_t count = 0;
  EXPECT_EQ(Decode(packed, 777, &count), ByteVector(777, 0));
  EXPECT_EQ(count, 777);
}

TEST(Lzw, RefusesStreamsThatAreNotSound)
{
  Codes overflow = {97};
  for (uint32_t i = 258; i < 4096; ++i) overflow.push_back(97);  // fills entries 258 to 4095
  overflow.push_back(97);                                         // one more without a clear
  struct Case
  {
    const char *what;
    Codes codes;
  } cases[] = {
    {"a first code past the bytes", {300, 257}},
    {"a code past the next free one", {97, 259, 257}},
    {"the end code is missing", {97, 98}},
    {"a full table without a clear", overflow},
  };
  for (const Case &c : cases)
  {
    int64_t count = 0;
    Decode(Pack(c.codes), 1 << 20, &count);
    EXPECT_EQ(count, -1) << c.what;
  }
  // A clear code restarts; the end code right after it ends an empty tail.
  int64_t count = 0;
  EXPECT_EQ(Decode(Pack({97, 256, 98, 257}), 10, &count), (ByteVector{'a', 'b'}));
  EXPECT_EQ(Decode(Pack({97, 258, 257}), 10, &count), (ByteVector{'a', 'a', 'a'}));
  EXPECT_EQ(Decode(Pack({257}), 10, &count), ByteVector{});
}

// Each thread's coder (with its tables) ends with the thread and leaves the heap sound.
TEST(Lzw, CodersOfEndedThreadsLeaveTheHeapSound)
{
  const ByteVector in = Inputs()[1];
  for (int i = 0; i < 50; ++i)
    std::thread([&in] {
      ByteVector packed;
      ASSERT_GT(Encode(in, &packed), 0);
      int64_t count = 0;
      EXPECT_EQ(Decode(packed, in.size(), &count), in);
    }).join();
  EXPECT_TRUE(Platform::HeapsAreSound());
}
} // namespace
