// The texture converter library "rasconv.dll": loaded once at start-up from the DLL folder
// and called by the document, the import code and the application to write the game's
// textures and to read pictures as plain ARGB data.
//
// How callers use it:
// - convert a file: TextureConverterUpdate(target, source, -1), or ConverterTextureConversion
//   where formats/ asks for an ITextureConversion (import clean-up, 3DS texture conversion);
//   success is the target file existing afterwards;
// - read a picture: TextureConverterRead(path) gives a ConverterTexture (width, height, rows of
//   ARGB words top row first), empty (0 x 0) when the converter is not loaded or cannot read it.
#pragma once

#include "formats/export3ds.hpp"
#include "formats/importCleanup.hpp"

#include <cstdint>
#include <string>
#include <vector>

// The converter's texture data: a block it allocates and frees; the pixels follow the two
// sizes, width x height ARGB words (alpha in the top byte), rows top first.
struct TextureData {
  int32_t width;
  int32_t height;
  uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* Pixels() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(TextureData) == 8, "the converter's texture data starts with two i32");

// The three entry points, exported undecorated under the names "_UpdateTexture@12",
// "_CreateTextureData@8" and "_DestroyTextureData@4".
using UpdateTextureFn = int32_t (*)(const char* target, const char* source, int32_t flags);
// flags: 0; null when the picture cannot be read.
using CreateTextureDataFn = TextureData* (*)(const char* path, int32_t flags);
using DestroyTextureDataFn = void (*)(TextureData* data);

struct TextureConverterEntries {
  void* module = nullptr;
  UpdateTextureFn updateTexture = nullptr;
  CreateTextureDataFn createTextureData = nullptr;
  DestroyTextureDataFn destroyTextureData = nullptr;
};
// The process-wide slots; empty until LoadTextureConverter.
extern constinit TextureConverterEntries GTextureConverter;

inline constexpr const char* TextureConverterName = "rasconv.dll";

// folder, a backslash when missing, and "rasconv.dll": false when the converter is already
// loaded or does not load; "LoadLib %s" and "LoadLib End" go to the debug output window.
// The entry points it lacks stay null.
bool LoadTextureConverter(const char* folder);
void UnloadTextureConverter();
bool IsTextureConverterLoaded();

// False when the converter or its entry is missing; the converter's own result is not used
// (callers look for the target file).
bool TextureConverterUpdate(const char* target, const char* source, int32_t flags);

// A picture read through the converter, checked and copied out of the converter's block.
struct ConverterTexture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;
};
// The largest side accepted from the converter.
inline constexpr int32_t MaxConverterTextureSide = 32768;
// Empty (0 x 0) when the converter is not loaded, cannot read the file, or gives sizes
// outside 0..MaxConverterTextureSide.
ConverterTexture TextureConverterRead(const char* path);

// The converter behind the interface formats/ asks for: file times and write access from
// the file system, conversion through the library.
class ConverterTextureConversion final : public ITextureConversion {
public:
  bool IsFileNewer(const char* source, const char* target) override;
  bool CanWrite(const char* path) override;
  void UpdateTexture(const char* target, const char* source, int32_t flags) override;
};

// The converter's texture data as the 3DS export reads its textures: false when the picture
// cannot be read. Without the converter every texture is empty (0 x 0) and converterMissing
// tells the caller that one was asked for.
class ConverterTextureSource final : public I3dsTextureSource {
public:
  bool LoadTexture(const char* path, int32_t& width, int32_t& height, std::vector<uint32_t>& argb) override;
  bool converterMissing = false;
};
