// 3D Studio fixtures for the format tests: chunks written byte by byte as the file
// format gives them, and small scenes built from them.
#pragma once

#include "formats/tests/fixtureBytes.hpp"

#include <bit>
#include <initializer_list>
#include <string>
#include <vector>

namespace Fixture3ds
{
inline Bytes &F32(Bytes &b, float v) { return b.U32(std::bit_cast<uint32_t>(v)); }

// A chunk: id, length of header, data and children, then the content.
inline Bytes Chunk(uint32_t id, const Bytes &content)
{
  Bytes b;
  b.U16(id).U32(uint32_t(content.Size() + 6)).Raw(content);
  return b;
}
inline Bytes Chunk(uint32_t id, std::initializer_list<Bytes> children)
{
  Bytes content;
  for (const Bytes &c : children) content.Raw(c);
  return Chunk(id, content);
}
inline Bytes Text(const std::string &text)
{
  Bytes b;
  b.Text(text.c_str()).U8(0);
  return b;
}
// A u16 count and that many records of floats.
inline Bytes FloatRecords(uint32_t id, std::initializer_list<std::initializer_list<float>> records)
{
  Bytes b;
  b.U16(uint32_t(records.size()));
  for (auto &r : records)
    for (float v : r) F32(b, v);
  return Chunk(id, b);
}
inline Bytes Points(std::initializer_list<std::initializer_list<float>> points) { return FloatRecords(0x4110, points); }
inline Bytes Uvs(std::initializer_list<std::initializer_list<float>> uvs) { return FloatRecords(0x4140, uvs); }
// Faces (a, b, c, flags 0) followed by child chunks (material groups, smoothing).
inline Bytes Faces(std::initializer_list<std::initializer_list<uint32_t>> faces, std::initializer_list<Bytes> children = {})
{
  Bytes b;
  b.U16(uint32_t(faces.size()));
  for (auto &f : faces)
  {
    for (uint32_t v : f) b.U16(v);
    b.U16(0);
  }
  for (const Bytes &c : children) b.Raw(c);
  return Chunk(0x4120, b);
}
inline Bytes MaterialGroup(const std::string &name, std::initializer_list<uint32_t> faces)
{
  Bytes b = Text(name);
  b.U16(uint32_t(faces.size()));
  for (uint32_t f : faces) b.U16(f);
  return Chunk(0x4130, b);
}
inline Bytes Smoothing(std::initializer_list<uint32_t> masks)
{
  Bytes b;
  for (uint32_t m : masks) b.U32(m);
  return Chunk(0x4150, b);
}
// A named object holding a triangle mesh of the given chunks.
inline Bytes Mesh(const std::string &name, std::initializer_list<Bytes> meshChunks)
{
  Bytes b = Text(name);
  b.Raw(Chunk(0x4100, meshChunks));
  return Chunk(0x4000, b);
}
inline Bytes Material(const std::string &name, const std::string &map)
{
  Bytes mapChunk = Chunk(0xA200, {Chunk(0x0030, Bytes().U16(100)), Chunk(0xA300, Text(map))});
  return Chunk(0xAFFF, {Chunk(0xA000, Text(name)), mapChunk});
}
inline Bytes Segment(uint32_t first, uint32_t last) { return Chunk(0xB008, Bytes().U32(first).U32(last)); }
inline Bytes NodeHeader(const std::string &name, int32_t parent)
{
  Bytes b = Text(name);
  b.U16(0).U16(0).U16(uint32_t(parent));
  return Chunk(0xB010, b);
}
struct XYZKey
{
  uint32_t frame;
  float x, y, z;
};
inline Bytes XYZTrack(uint32_t id, std::initializer_list<XYZKey> keys)
{
  Bytes b;
  b.U16(0).U32(0).U32(0).U32(uint32_t(keys.size()));
  for (const XYZKey &k : keys)
  {
    b.U32(k.frame).U16(0);
    F32(F32(F32(b, k.x), k.y), k.z);
  }
  return Chunk(id, b);
}
struct RotKey
{
  uint32_t frame;
  float angle, x, y, z;
};
inline Bytes RotTrack(std::initializer_list<RotKey> keys)
{
  Bytes b;
  b.U16(0).U32(0).U32(0).U32(uint32_t(keys.size()));
  for (const RotKey &k : keys)
  {
    b.U32(k.frame).U16(0);
    F32(F32(F32(F32(b, k.angle), k.x), k.y), k.z);
  }
  return Chunk(0xB021, b);
}
inline Bytes Pivot(float x, float y, float z)
{
  Bytes b;
  F32(F32(F32(b, x), y), z);
  return Chunk(0xB013, b);
}
inline Bytes Node(std::initializer_list<Bytes> children) { return Chunk(0xB002, children); }
// A whole file: main, version 3, mesh data with the given chunks, keyframe data with
// the segment and the nodes.
inline Bytes File(std::initializer_list<Bytes> meshData, std::initializer_list<Bytes> keyframes)
{
  return Chunk(0x4D4D, {Chunk(0x0002, Bytes().U32(3)), Chunk(0x3D3D, meshData), Chunk(0xB000, keyframes)});
}
} // namespace Fixture3ds
