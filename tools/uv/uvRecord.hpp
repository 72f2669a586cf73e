// One face's UVs as the UV editor holds them, and the clipboard block that carries them
// between levels and programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The UVs of one face in the active UV set of its level, with the editor's selection of its
// vertices. Its byte form (Write/Read) is 48 bytes, little-endian: i32 face, 4 x (f32 u,
// f32 v), i32 n, u32 selMask, u32 color.
struct UVFaceRecord
{
  static constexpr size_t ByteSize = 48;

  int32_t face = 0;
  // (u, v) of vertices 0-3; slots beyond n hold 0.
  float uv[4][2] = {};
  // 3 or 4.
  int32_t n = 0;
  // Bit i: vertex i is selected.
  uint32_t selMask = 0;
  // Outline colour (0x00BBGGRR) of the face's colour group; 0 = none.
  uint32_t color = 0;

  uint32_t FullMask() const { return n > 0 && n <= 4 ? (1u << n) - 1 : 0; }
  bool IsSelected() const { return selMask != 0; }
  bool IsFullySelected() const { return selMask != 0 && selMask == FullMask(); }
  bool IsVertexSelected(int32_t i) const { return (selMask >> i) & 1u; }

  void Write(uint8_t out[ByteSize]) const;
  static UVFaceRecord Read(const uint8_t in[ByteSize]);
};

using UVRecords = std::vector<UVFaceRecord>;

// The clipboard block of Copy: i32 count, then count records; only the records with a
// non-zero mask, in the given order.
std::vector<uint8_t> MakeUVClipboardBlock(const UVRecords &records);

// The records of a clipboard block that can land on a level of faceCount faces. The block
// comes from any process: it must hold 4 + count x 48 bytes (false otherwise, with out
// empty); records whose n is not 3 or 4, whose face is outside the level or whose UVs are
// not finite are dropped.
bool ReadUVClipboardBlock(const uint8_t *block, size_t size, int32_t faceCount, UVRecords &out);
