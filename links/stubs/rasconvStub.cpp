// A texture converter of our own for the tests: reads a TGA or BMP (or anything the raster
// library reads) and writes the picture as a UNIPIC file to the target; gives pictures as
// ARGB texture data. Exported by rasconv.def under the names the editor binds.
//
// The environment steers it, read at every call:
//   VX_RASCONV_LOG   a file every call appends a line to: "UpdateTexture|target|source|flags",
//                    "CreateTextureData|path", "DestroyTextureData"
//   VX_RASCONV_MODE  "fail": UpdateTexture answers -1 and writes nothing; "nooutput": it
//                    answers 0 and writes nothing; CreateTextureData gives null in both
#include "formats/raster.hpp"
#include "formats/rasterConvert.hpp"
#include "formats/rasterLoad.hpp"
#include "formats/unipic.hpp"
#include "links/loaders/textureConverter.hpp"

#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Env(const char* name) { return StubEnv(name); }
void Log(const std::string& line) { StubLog("VX_RASCONV_LOG", line); }

bool Refusing() {
  std::string mode = Env("VX_RASCONV_MODE");
  return mode == "fail" || mode == "nooutput";
}

} // namespace

// The raster library keeps per-thread state (the LZW coder) whose destructors run when a
// thread ends, so the library stays in memory once loaded: freeing it would leave those
// destructors pointing into unmapped code.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE pinned = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(instance), &pinned);
  }
  return TRUE;
}

extern "C" int32_t RasconvUpdateTexture(const char* target, const char* source, int32_t flags) {
  Log(std::string("UpdateTexture|") + (target ? target : "") + "|" + (source ? source : "") + "|" +
      std::to_string(flags));
  std::string mode = Env("VX_RASCONV_MODE");
  if (mode == "fail") return -1;
  if (mode == "nooutput" || !target || !source) return 0;
  Raster* picture = LoadRasterFile(source);
  if (!picture) return -1;
  bool saved = SaveUnipicFile(target, picture);
  std::free(picture);
  return saved ? 0 : -1;
}

extern "C" TextureData* RasconvCreateTextureData(const char* path, int32_t) {
  Log(std::string("CreateTextureData|") + (path ? path : ""));
  if (Refusing() || !path) return nullptr;
  Raster* picture = LoadRasterFile(path);
  if (!picture) return nullptr;
  Raster* argb = ConvertRaster(picture, "ARGB8888", 1);
  std::free(picture);
  if (!argb) return nullptr;
  size_t count = size_t(argb->width) * size_t(argb->height);
  auto* data = static_cast<TextureData*>(std::malloc(sizeof(TextureData) + count * 4));
  if (data) {
    data->width = argb->width;
    data->height = argb->height;
    for (int32_t y = 0; y < argb->height; ++y)
      std::memcpy(data->Pixels() + size_t(y) * size_t(argb->width), argb->Pixels() + size_t(y) * size_t(argb->pitch),
                  size_t(argb->width) * 4);
  }
  std::free(argb);
  return data;
}

extern "C" void RasconvDestroyTextureData(TextureData* data) {
  Log("DestroyTextureData");
  std::free(data);
}
