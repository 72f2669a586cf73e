// The benchmark's peer image decoder: stb_image when its header was found.
#include "stbPeer.hpp"

#ifdef VX_HAVE_STB
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>

bool StbAvailable() { return true; }

size_t StbDecode(const uint8_t *data, size_t size)
{
  int width = 0, height = 0, channels = 0;
  stbi_uc *pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 0);
  if (!pixels) return 0;
  stbi_image_free(pixels);
  // Each factor is widened to size_t before multiplying, so the product is not computed in int; a
  // 4 x 2 image with 3 channels gives 24.
  return size_t(width) * size_t(height) * size_t(channels);
}
#else
bool StbAvailable() { return false; }
// The same 0 as a failed decode, so only StbAvailable tells the two apart.
size_t StbDecode(const uint8_t *, size_t) { return 0; }
#endif
