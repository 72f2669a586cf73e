// Reads arbitrary bytes as a G3DFONT file: no crash or read outside the bytes; a font that
// reads has every glyph pointing at one of its rasters, each a sound picture record.
#include "links/loaders/g3dData.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static G3dFontData font;
  if (!ParseG3dFont(data, size, font)) return 0;
  if (font.rasters.empty()) std::abort();
  for (const G3dGlyph& glyph : font.glyphs)
    if (glyph.raster >= font.rasters.size()) std::abort();
  for (const RasterPtr& raster : font.rasters)
    if (!IsRasterRecordSound(reinterpret_cast<const uint8_t*>(raster.get()), raster->RecordSize())) std::abort();
  return 0;
}
