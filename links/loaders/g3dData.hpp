// The renderer layer's data readers: texture lists (a text file of "index name" lines),
// bitmap fonts ("G3DFONT": 256 glyph records and their rasters), and the mipmap step. Both
// files come from outside: indices, counts and rasters are checked before use.
#pragma once

#include "formats/raster.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The path with its extension (after the last dot behind the last backslash) replaced by
// the given one, or with it appended.
std::string ReplaceExtension(const std::string& path, const char* extension);

struct TextureListLine {
  int32_t index;
  std::string name;
};

// The largest index a texture list may use.
inline constexpr int32_t MaxTextureListIndex = 65535;

// The lines of a texture list: a decimal index, blanks, and the rest of the line as the
// name (line ends "\r\n" or "\n"). Lines without a digit first, with an index above
// MaxTextureListIndex or without a name are skipped.
std::vector<TextureListLine> ParseTextureList(const char* text, size_t size);

// The list's ids: as many entries as the largest index plus one, entry index holding the id
// getTexture gives for its name (0 where no line names one).
template <class GetTexture>
std::vector<uint32_t> BuildTextureList(const std::vector<TextureListLine>& lines, GetTexture&& getTexture) {
  int32_t largest = -1;
  for (const TextureListLine& line : lines) largest = line.index > largest ? line.index : largest;
  std::vector<uint32_t> ids(size_t(largest + 1), 0);
  for (const TextureListLine& line : lines) ids[size_t(line.index)] = getTexture(line.name);
  return ids;
}

struct RasterFree {
  void operator()(Raster* r) const;
};
using RasterPtr = std::unique_ptr<Raster, RasterFree>;

struct G3dGlyph {
  float left, top, right, bottom;
  // The raster of the glyph: an index into G3dFontData::rasters.
  uint32_t raster;
};

struct G3dFontData {
  G3dGlyph glyphs[256];
  std::vector<RasterPtr> rasters;
  // The height of the last raster read.
  int32_t height = 0;
};

inline constexpr char G3dFontMagic[8] = {'G', '3', 'D', 'F', 'O', 'N', 'T', 0};
inline constexpr size_t G3dGlyphRecordSize = 20;
inline constexpr size_t G3dFontHeaderSize = 8 + 256 * G3dGlyphRecordSize;

// A whole font file: the magic, 256 glyph records, then one UNIPIC picture for each glyph
// whose texture reference differs from the previous glyph's (the first always has one).
// False for a missing magic, short glyph records, or a picture that is missing or does not
// read as a sound UNIPIC file.
bool ParseG3dFont(const uint8_t* data, size_t size, G3dFontData& font);

// The next mipmap level of a picture of width x height pixels of 1 to 4 bytes, rows packed:
// half width and height (at least 1). average: each byte whose bit is set in byteMask is the
// mean of the 2x2 block (rounded down), the others come from the block's first pixel; not
// average: every second pixel. False for a pixel size outside 1..4 or an empty picture.
bool MipmapStep(const uint8_t* source, int32_t width, int32_t height, int32_t bytesPerPixel, uint32_t byteMask,
                bool average, uint8_t* destination);
