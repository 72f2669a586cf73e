// Bitmap files for the tests of setup's pictures: a 24-bit colour gradient of any size,
// written byte by byte from the file layout.
#pragma once

#include <cstdint>
#include <string>

inline void AppendLittle(std::string &out, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

inline std::string BitmapBytes(int width, int height, uint32_t seed)
{
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  std::string pixels(size_t(stride) * size_t(height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      char *pixel = &pixels[size_t(y) * stride + size_t(x) * 3];
      pixel[0] = char((x * 255 / (width > 1 ? width - 1 : 1) + int(seed) * 40) & 0xFF);
      pixel[1] = char((y * 255 / (height > 1 ? height - 1 : 1) + int(seed) * 90) & 0xFF);
      pixel[2] = char((seed * 70 + 60) & 0xFF);
    }
  // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER (40 bytes).
  std::string bytes = "BM";
  AppendLittle(bytes, uint32_t(54 + pixels.size()), 4);
  AppendLittle(bytes, 0, 4);
  AppendLittle(bytes, 54, 4);
  AppendLittle(bytes, 40, 4);
  AppendLittle(bytes, uint32_t(width), 4);
  AppendLittle(bytes, uint32_t(height), 4);
  AppendLittle(bytes, 1, 2);
  AppendLittle(bytes, 24, 2);
  AppendLittle(bytes, 0, 4);
  AppendLittle(bytes, uint32_t(pixels.size()), 4);
  for (int i = 0; i < 4; ++i) AppendLittle(bytes, 0, 4);
  return bytes + pixels;
}
