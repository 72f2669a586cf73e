// Background images read through the raster image library.
#include "document/texdraw/textureImage.hpp"

#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"

#include <cstdlib>
#include <cstring>

// Reads an image file, converts it to 32-bit ARGB and copies it into a TexImage without row
// padding, giving null on failure; once InstallTextureImageLoader has run, CTextureMapping has
// this function as its image loader.
std::unique_ptr<TexImage> LoadTexImage(const char *path)
{
  Raster *loaded = LoadRasterFile(path);
  if (!loaded) return nullptr;
  Raster *argb = ConvertRaster(loaded, "ARGB8888", 1);
  std::free(loaded);
  if (!argb) return nullptr;
  std::unique_ptr<TexImage> image;
  // Rows may be padded, so the pitch is checked against the buffer, in 64 bits to avoid overflow.
  if (argb->width > 0 && argb->height > 0 && argb->pitch >= argb->width * 4 &&
      int64_t(argb->pitch) * argb->height <= argb->size)
  {
    image = std::make_unique<TexImage>();
    image->width = argb->width, image->height = argb->height;
    image->pixels.resize(size_t(argb->width) * size_t(argb->height));
    for (int32_t r = 0; r < argb->height; ++r)
    {
      const uint8_t *row = argb->Pixels() + size_t(r) * size_t(argb->pitch);
      uint32_t *out = image->pixels.data() + size_t(r) * size_t(argb->width);
      // Byte 3 becomes the top byte, alpha, whatever the machine's byte order.
      for (int32_t c = 0; c < argb->width; ++c)
        out[c] = uint32_t(row[4 * c]) | uint32_t(row[4 * c + 1]) << 8 | uint32_t(row[4 * c + 2]) << 16 |
                 uint32_t(row[4 * c + 3]) << 24;
    }
  }
  std::free(argb);
  return image;
}

void InstallTextureImageLoader() { CTextureMapping::SetImageLoader(&LoadTexImage); }
