// The face visibility set: one bit per face, in a header of its own so that the document
// can hold one without the drawing context's device headers.
#pragma once

#include <cstdint>
#include <vector>

// One bit per face (bit i in byte i / 8, mask 1 << (i mod 8)); Resize gives room for n
// bits, whose values are then undefined.
class CFaceVisList
{
  std::vector<uint8_t> _bits;

public:
  void Resize(int32_t n) { _bits.resize(size_t((n + 7) / 8)); }
  int32_t ByteSize() const { return int32_t(_bits.size()); }
  void Set(int32_t i, bool on)
  {
    uint8_t &b = _bits[size_t(i) >> 3];
    b = on ? uint8_t(b | (1u << (i & 7))) : uint8_t(b & ~(1u << (i & 7)));
  }
  bool Test(int32_t i) const { return (_bits[size_t(i) >> 3] >> (i & 7)) & 1; }
};
