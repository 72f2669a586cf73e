// Picture fixtures for the format tests: file bytes written field by field as the format
// tables give them, and pictures held until the test ends.
#pragma once

#include "formats/raster.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class Bytes
{
  std::vector<uint8_t> _bytes;

public:
  Bytes &U8(uint32_t v)
  {
    _bytes.push_back(uint8_t(v));
    return *this;
  }
  Bytes &U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes &U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes &Text(const char *text)
  {
    while (*text) U8(uint8_t(*text++));
    return *this;
  }
  Bytes &Fill(size_t n, uint8_t v)
  {
    _bytes.insert(_bytes.end(), n, v);
    return *this;
  }
  Bytes &Raw(const Bytes &other)
  {
    _bytes.insert(_bytes.end(), other._bytes.begin(), other._bytes.end());
    return *this;
  }
  Bytes &Raw(std::initializer_list<uint8_t> values)
  {
    _bytes.insert(_bytes.end(), values);
    return *this;
  }
  // Pads with zeros up to the size.
  Bytes &PadTo(size_t size)
  {
    if (_bytes.size() < size) _bytes.resize(size, 0);
    return *this;
  }
  const uint8_t *Data() const { return _bytes.data(); }
  size_t Size() const { return _bytes.size(); }
  std::vector<uint8_t> &Vector() { return _bytes; }
  std::string Str() const { return std::string(_bytes.begin(), _bytes.end()); }
};

struct FreeRaster
{
  void operator()(void *p) const { std::free(p); }
};
using RasterPtr = std::unique_ptr<Raster, FreeRaster>;

// The picture's pixel rows, top row first, each cut to width x bytes per pixel.
inline std::vector<uint8_t> RowBytes(const Raster &picture, int32_t bytesPerPixel)
{
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < picture.height; ++y)
  {
    const uint8_t *row = picture.Pixels() + size_t(y) * size_t(picture.pitch);
    out.insert(out.end(), row, row + size_t(picture.width) * size_t(bytesPerPixel));
  }
  return out;
}
