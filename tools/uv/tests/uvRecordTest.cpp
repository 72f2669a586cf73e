// The UV record's byte form and the clipboard block that carries records between levels.
#include "tools/uv/uvRecord.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
UVFaceRecord Quad(int32_t face, uint32_t mask)
{
  UVFaceRecord r;
  r.face = face;
  r.n = 4;
  float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::memcpy(r.uv, corners, sizeof corners);
  r.selMask = mask;
  // Three different bytes, so that a wrong byte order would show in the written form.
  r.color = 0x123456;
  return r;
}
} // namespace

TEST(UVFaceRecord, WritesItsFortyEightBytesFieldByField)
{
  UVFaceRecord r = Quad(7, 5);
  r.uv[2][1] = -0.5f;
  uint8_t bytes[48];
  r.Write(bytes);
  const uint8_t expectedStart[8] = {7, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expectedStart, 8), 0);
  float v;
  // The face takes 4 bytes and each vertex 8, so v of vertex 2 lies at 4 + 16 + 4 = 24.
  std::memcpy(&v, bytes + 4 + 2 * 8 + 4, 4);
  EXPECT_EQ(v, -0.5f);
  const uint8_t tail[12] = {4, 0, 0, 0, 5, 0, 0, 0, 0x56, 0x34, 0x12, 0};
  // The tail starts after the face and four UV pairs, 4 + 4 * 8 = 36, and holds n, the mask and
  // the colour, low byte first. The UV area has room for four vertices.
  EXPECT_EQ(std::memcmp(bytes + 36, tail, 12), 0);
  UVFaceRecord back = UVFaceRecord::Read(bytes);
  // Compares whole objects, so a member that the byte form does not carry would have to come back
  // equal as well.
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(UVFaceRecord, SelectionStates)
{
  UVFaceRecord r = Quad(0, 0);
  EXPECT_FALSE(r.IsSelected());
  r.selMask = 3;
  EXPECT_TRUE(r.IsSelected());
  EXPECT_FALSE(r.IsFullySelected());
  r.selMask = 15;
  EXPECT_TRUE(r.IsFullySelected());
  // The mask stays 15: a bit beyond n also keeps the record from counting as fully selected.
  r.n = 3;
  EXPECT_FALSE(r.IsFullySelected()) << "a triangle's full mask is 7";
}

TEST(UVClipboardBlock, HoldsTheSelectedRecordsInOrder)
{
  UVRecords records = {Quad(1, 15), Quad(2, 0), Quad(3, 2)};
  std::vector<uint8_t> block = MakeUVClipboardBlock(records);
  // A 4-byte count and 48 bytes per record; face 2 has no selected vertex and is left out.
  ASSERT_EQ(block.size(), 4u + 2 * 48);
  UVRecords back;
  ASSERT_TRUE(ReadUVClipboardBlock(block.data(), block.size(), 10, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].face, 1);
  EXPECT_EQ(back[1].face, 3);
  EXPECT_EQ(back[1].selMask, 2u) << "a partly selected record keeps its partial mask";
}

TEST(UVClipboardBlock, RefusesShortBlocksAndDropsBadRecords)
{
  UVRecords records = {Quad(1, 15), Quad(9, 15), Quad(2, 15), Quad(3, 15), Quad(4, 15)};
  // Each of the last four records has one defect of its own. The read still succeeds, because a
  // bad record is dropped without refusing the block.
  records[2].n = 5;
  records[3].uv[1][0] = std::numeric_limits<float>::quiet_NaN();
  records[4].face = -1;
  std::vector<uint8_t> block = MakeUVClipboardBlock(records);
  UVRecords back;
  ASSERT_TRUE(ReadUVClipboardBlock(block.data(), block.size(), 5, back));
  ASSERT_EQ(back.size(), 1u) << "face 9 is beyond the level, n 5, NaN and face -1 are dropped";
  EXPECT_EQ(back[0].face, 1);

  struct Case
  {
    const char *what;
    size_t size;
    int32_t count;
  } cases[] = {{"no count", 3, 0}, {"count beyond the bytes", 4 + 48, 2}, {"negative count", 4, -1}};
  for (const Case &c : cases)
  {
    // At least 4 bytes are allocated so that the count can be copied in even for the 3-byte case;
    // the reader is told the real size.
    std::vector<uint8_t> bytes(std::max<size_t>(c.size, 4), 0);
    std::memcpy(bytes.data(), &c.count, 4);
    EXPECT_FALSE(ReadUVClipboardBlock(bytes.data(), c.size, 100, back)) << c.what;
    // `back` still holds face 1 from the read above, so the first case also shows that a refusal
    // empties the output.
    EXPECT_TRUE(back.empty()) << c.what;
  }
  EXPECT_FALSE(ReadUVClipboardBlock(nullptr, 0, 1, back));
}
