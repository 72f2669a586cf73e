#pragma once
// The picture files the weight automation and texel measuring read, through the raster
// library: a library of its own above both, since the raster library sits above the tools.

#include "tools/weights/weightAutomation.hpp"

#include <cstdint>

// The texture's picture converted to "R8" with factor 1 (its red channel); false when the
// file cannot be loaded or converted.
bool LoadMaskPicture(const char *name, MaskPicture &picture);
// The pixel size of a picture file; false when it cannot be read.
bool ReadPictureSize(const char *path, int32_t &width, int32_t &height);
