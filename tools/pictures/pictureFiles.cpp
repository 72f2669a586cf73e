// Mask pictures and picture sizes from files through the raster library.
#include "tools/pictures/pictureFiles.hpp"

#include "formats/raster.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Loads picture files and hands out plain copies of their pixels or size, with each raster
// released on return by a unique_ptr whose deleter calls free.
struct FreeRaster
{
  void operator()(Raster *picture) const { std::free(picture); }
};
using RasterPtr = std::unique_ptr<Raster, FreeRaster>;
} // namespace

bool LoadMaskPicture(const char *name, MaskPicture &picture)
{
  RasterPtr loaded(LoadRasterFile(name));
  if (!loaded) return false;
  RasterPtr converted(ConvertRaster(loaded.get(), "R8", 1));
  if (!converted || converted->width <= 0 || converted->height <= 0 || converted->pitch < converted->width) return false;
  // Rows may be padded, so the copy counts whole pitches: pitch 128 and height 50 need 6400 bytes,
  // which must fit in the raster's own size. The output is written only after these checks.
  size_t bytes = size_t(converted->pitch) * size_t(converted->height);
  if (bytes > size_t(converted->size)) return false;
  picture.width = converted->width;
  picture.height = converted->height;
  picture.pitch = converted->pitch;
  picture.pixels.assign(converted->Pixels(), converted->Pixels() + bytes);
  return true;
}

bool ReadPictureSize(const char *path, int32_t &width, int32_t &height)
{
  RasterPtr loaded(LoadRasterFile(path));
  if (!loaded) return false;
  width = loaded->width;
  height = loaded->height;
  return true;
}
