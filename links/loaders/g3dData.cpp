// Texture lists, G3DFONT files and the mipmap step.
#include "links/loaders/g3dData.hpp"

#include "formats/unipic.hpp"

#include <cstdlib>
#include <cstring>

// Reads texture lists and font files from memory and halves pictures for mipmaps. The two parsers
// walk their input with a position that is checked against the size before each read; ParseG3dFont
// passes each picture to DecodeUnipic and keeps the result in a RasterPtr, which releases it with
// free.
void RasterFree::operator()(Raster* r) const { std::free(r); }

std::string ReplaceExtension(const std::string& path, const char* extension) {
  size_t slash = path.find_last_of('\\');
  size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: maps.v2\level with ".txt" becomes maps.v2\level.txt.
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + (extension ? extension : "");
}

std::vector<TextureListLine> ParseTextureList(const char* text, size_t size) {
  std::vector<TextureListLine> lines;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    size_t stop = end > at && text[end - 1] == '\r' ? end - 1 : end;
    size_t p = at;
    int64_t index = -1;
    if (p < stop && text[p] >= '0' && text[p] <= '9') {
      index = 0;
      // Stopping once the index passes the maximum keeps it at 655359 or less, so a long row of
      // digits cannot overflow.
      while (p < stop && text[p] >= '0' && text[p] <= '9' && index <= MaxTextureListIndex)
        index = index * 10 + (text[p++] - '0');
    }
    // The number must end at a blank or the line's end, so "12abc" is skipped rather than read as
    // index 12.
    bool digitsEnded = p >= stop || text[p] == ' ' || text[p] == '\t';
    while (p < stop && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (index >= 0 && index <= MaxTextureListIndex && digitsEnded && p < stop)
      lines.push_back({int32_t(index), std::string(text + p, stop - p)});
    at = end + 1;
  }
  return lines;
}

namespace {
uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float LoadF32(const uint8_t* p) {
  uint32_t bits = LoadU32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
} // namespace

// Clears the font first and fills it as it reads, so after a false result it may hold only some of
// the glyphs and pictures.
bool ParseG3dFont(const uint8_t* data, size_t size, G3dFontData& font) {
  font.rasters.clear();
  font.height = 0;
  if (!data || size < G3dFontHeaderSize || std::memcmp(data, G3dFontMagic, 8) != 0) return false;
  size_t at = G3dFontHeaderSize;
  uint32_t previous = 0;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* record = data + 8 + size_t(i) * G3dGlyphRecordSize;
    G3dGlyph& glyph = font.glyphs[i];
    glyph.left = LoadF32(record);
    glyph.top = LoadF32(record + 4);
    glyph.right = LoadF32(record + 8);
    glyph.bottom = LoadF32(record + 12);
    uint32_t reference = LoadU32(record + 16);
    // Only the previous record is compared: references 7, 7, 9, 7 take three pictures from the
    // file, not two.
    if (i == 0 || reference != previous) {
      if (size - at < UnipicHeaderSize || !IsUnipicHeader(data + at)) return false;
      uint32_t stored = LoadU32(data + at + 16);
      // The position never passes the size and the header is known to fit, so this subtraction
      // cannot wrap.
      if (stored > size - at - UnipicHeaderSize) return false;
      RasterPtr raster(DecodeUnipic(data + at, UnipicHeaderSize + size_t(stored)));
      if (!raster) return false;
      font.height = raster->height;
      font.rasters.push_back(std::move(raster));
      at += UnipicHeaderSize + size_t(stored);
    }
    glyph.raster = uint32_t(font.rasters.size() - 1);
    previous = reference;
  }
  return true;
}

bool MipmapStep(const uint8_t* source, int32_t width, int32_t height, int32_t bytesPerPixel, uint32_t byteMask,
                bool average, uint8_t* destination) {
  if (bytesPerPixel < 1 || bytesPerPixel > 4 || width < 1 || height < 1) return false;
  int32_t w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
  size_t bpp = size_t(bytesPerPixel), pitch = size_t(width) * bpp;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // An odd last column or row is left out: width 5 gives 2 pixels, from columns 0-1 and 2-3.
      // At width or height 1 both samples fall on the same line of pixels.
      size_t x0 = size_t(width > 1 ? 2 * x : 0), y0 = size_t(height > 1 ? 2 * y : 0);
      size_t x1 = width > 1 ? x0 + 1 : x0, y1 = height > 1 ? y0 + 1 : y0;
      const uint8_t* a = source + y0 * pitch + x0 * bpp;
      const uint8_t* b = source + y0 * pitch + x1 * bpp;
      const uint8_t* c = source + y1 * pitch + x0 * bpp;
      const uint8_t* d = source + y1 * pitch + x1 * bpp;
      uint8_t* out = destination + (size_t(y) * size_t(w) + size_t(x)) * bpp;
      for (size_t k = 0; k < bpp; ++k)
        out[k] = average && (byteMask >> k & 1) ? uint8_t((a[k] + b[k] + c[k] + d[k]) / 4) : a[k];
    }
  return true;
}
