// The texture converter's slots, its loading, and the checked reading of its texture data.
#include "links/loaders/textureConverter.hpp"

#include "base/Debugging/debugWindow.hpp"
#include "links/loaders/outsideLibrary.hpp"
#include "links/scc/fileFacts.hpp"

#include <string>
#include <utility>

// The module pointer doubles as the "loaded" flag. An entry can be null while the module is set,
// so callers test the slot they need. With constinit the slots are ready before any dynamic
// initialiser runs.
constinit TextureConverterEntries GTextureConverter;

bool LoadTextureConverter(const char* folder) {
  if (GTextureConverter.module) return false;
  std::string path = folder ? folder : "";
  // An empty folder gets no backslash, as "\rasconv.dll" would point to the root of the current
  // drive.
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += TextureConverterName;
  DebugWindowPrintf("LoadLib %s", path.c_str());
  void* module = OutsideLibrary::Load(path.c_str());
  // Nothing has been stored yet, so after a failure the slots stay empty and another folder can be
  // tried.
  if (!module) return false;
  DebugWindowPrintf("LoadLib End");
  GTextureConverter.module = module;
  GTextureConverter.updateTexture = OutsideLibrary::FindAs<UpdateTextureFn>(module, "_UpdateTexture@12");
  GTextureConverter.createTextureData = OutsideLibrary::FindAs<CreateTextureDataFn>(module, "_CreateTextureData@8");
  GTextureConverter.destroyTextureData =
    OutsideLibrary::FindAs<DestroyTextureDataFn>(module, "_DestroyTextureData@4");
  return true;
}

void UnloadTextureConverter() {
  // Released first, because the reset below drops the only handle. That reset also clears the
  // entries, which would otherwise point into a library that is gone.
  OutsideLibrary::Release(GTextureConverter.module);
  GTextureConverter = TextureConverterEntries{};
}

bool IsTextureConverterLoaded() { return GTextureConverter.module != nullptr; }

bool TextureConverterUpdate(const char* target, const char* source, int32_t flags) {
  if (!GTextureConverter.updateTexture) return false;
  GTextureConverter.updateTexture(target, source, flags);
  return true;
}

ConverterTexture TextureConverterRead(const char* path) {
  ConverterTexture texture;
  if (!GTextureConverter.createTextureData) return texture;
  TextureData* data = GTextureConverter.createTextureData(path, 0);
  if (!data) return texture;
  // Checked before the sizes are multiplied: a negative side would turn into a huge size_t, while
  // the largest accepted picture, 32768 x 32768, is 2^30 words.
  if (data->width >= 0 && data->height >= 0 && data->width <= MaxConverterTextureSide &&
      data->height <= MaxConverterTextureSide) {
    texture.width = data->width;
    texture.height = data->height;
    const uint32_t* pixels = data->Pixels();
    // Copied here because the block is handed back below.
    texture.argb.assign(pixels, pixels + size_t(data->width) * size_t(data->height));
  }
  // A block the converter made goes back to it; without its release entry it stays.
  if (GTextureConverter.destroyTextureData) GTextureConverter.destroyTextureData(data);
  return texture;
}

bool ConverterTextureConversion::IsFileNewer(const char* source, const char* target) {
  IFileFacts& files = SystemFileFacts();
  // A missing target counts as out of date, and the times are compared only when it exists. Equal
  // times don't count as newer.
  return !files.Exists(target) || files.WriteTime(source) > files.WriteTime(target);
}

// A target that does not exist yet may be written; one that exists must be writable.
bool ConverterTextureConversion::CanWrite(const char* path) {
  IFileFacts& files = SystemFileFacts();
  return !files.Exists(path) || files.CanWrite(path);
}

void ConverterTextureConversion::UpdateTexture(const char* target, const char* source, int32_t flags) {
  // The result is dropped because the interface has no way to return it.
  TextureConverterUpdate(target, source, flags);
}

bool ConverterTextureSource::LoadTexture(const char* path, int32_t& width, int32_t& height,
                                         std::vector<uint32_t>& argb) {
  if (!IsTextureConverterLoaded()) {
    // Never cleared here, so one flag covers a whole run of textures until the caller resets it.
    converterMissing = true;
    width = height = 0;
    argb.clear();
    return true;
  }
  ConverterTexture texture = TextureConverterRead(path);
  // No pixels means failure, whether the picture was unreadable, refused or had a side of 0. The
  // caller's width, height and argb are left untouched then.
  if (texture.argb.empty()) return false;
  width = texture.width;
  height = texture.height;
  argb = std::move(texture.argb);
  return true;
}
