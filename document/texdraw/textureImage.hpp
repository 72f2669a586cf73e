// Reading background images: the loader that CTextureMapping::LoadTexture uses, over the
// raster image library (every format it reads, converted to "ARGB8888").
#pragma once

#include "document/view/textureMapping.hpp"

#include <memory>

// The image file's pixels in "ARGB8888"; none when the file cannot be read or converted.
std::unique_ptr<TexImage> LoadTexImage(const char *path);
// Makes LoadTexImage the mappings' loader (the editor does so at start-up).
void InstallTextureImageLoader();
