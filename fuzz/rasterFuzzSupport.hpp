// What every picture reader's fuzz target does with a picture it read: convert it and
// show it as a bitmap, so the converters meet every header the readers let through.
#pragma once

#include "formats/rasterConvert.hpp"

#include <cstdlib>

inline void ExercisePicture(Raster *picture)
{
  if (!picture) return;
  std::free(ConvertRaster(picture, "ARGB8888", 1));
  std::free(ConvertRaster(picture, "I8", 2));
  std::free(RasterToDIB(picture, true, 64, 64));
  std::free(picture);
}
