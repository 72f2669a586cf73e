// An image loader plug-in of our own for the tests, built once and copied as "rasjpg.dll",
// "rasgif.dll" and "raspac.dll". Its reader knows "STUBPIC" files (the magic, then one byte:
// a 1 x 1 ARGB picture of that grey) and hands every other file to the reader it found in
// front of the chain.
//
// The environment steers it, read at every call:
//   VX_RASSTUB_LOG     a file every call appends a line to: "entry|name", "init|name|status",
//                      "shutdown|name" (name: the library's file name)
//   VX_RASSTUB_ACCEPT  what g3dInitPlugin answers (default 0)
//   VX_RASSTUB_STATUS  "name=status": what that library's initialisation answers (default 0)
#include "links/loaders/g3dPlugins.hpp"

#include "links/stubs/stubLog.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string GName;
RasterLoader GPrevious = nullptr;
G3dServiceTable* GTable = nullptr;

std::string Env(const char* name) { return StubEnv(name); }
void Log(const std::string& line) { StubLog("VX_RASSTUB_LOG", line); }

int32_t StatusOf(const std::string& name) {
  std::string wanted = Env("VX_RASSTUB_STATUS");
  size_t eq = wanted.find('=');
  if (eq == std::string::npos || _stricmp(wanted.substr(0, eq).c_str(), name.c_str()) != 0) return 0;
  return std::atoi(wanted.c_str() + eq + 1);
}

Raster* StubReader(Platform::FileHandle file) {
  HANDLE h = reinterpret_cast<HANDLE>(file);
  unsigned char head[8] = {};
  DWORD got = 0;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  if (ReadFile(h, head, sizeof head, &got, nullptr) && got == 8 && std::memcmp(head, "STUBPIC", 7) == 0 && GTable) {
    Raster* picture = GTable->createRaster(1, 1, "ARGB8888", 1, 0);
    if (picture) {
      uint32_t pixel = 0xFF000000u | head[7] * 0x010101u;
      std::memcpy(picture->Pixels(), &pixel, 4);
    }
    return picture;
  }
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  return GPrevious ? GPrevious(file) : nullptr;
}

int32_t Init(G3dServiceTable* table) {
  int32_t status = StatusOf(GName);
  Log("init|" + GName + "|" + std::to_string(status));
  if (status != 0) return status;
  GTable = table;
  if (table->size >= sizeof(G3dServiceTable) && table->loaderChain) {
    GPrevious = *table->loaderChain;
    *table->loaderChain = &StubReader;
  }
  return 0;
}

void Shutdown(G3dServiceTable* table) {
  Log("shutdown|" + GName);
  if (table->loaderChain && *table->loaderChain == &StubReader) *table->loaderChain = GPrevious;
  GTable = nullptr;
}

} // namespace

extern "C" __declspec(dllexport) int32_t g3dInitPlugin(G3dPluginRecord* record) {
  const char* path = record && record->path ? record->path : "";
  const char* slash = std::strrchr(path, '\\');
  const char* forward = std::strrchr(path, '/');
  if (forward && (!slash || forward > slash)) slash = forward;
  GName = slash ? slash + 1 : path;
  Log("entry|" + GName);
  std::string accept = Env("VX_RASSTUB_ACCEPT");
  if (!accept.empty() && std::atoi(accept.c_str()) != 0) return std::atoi(accept.c_str());
  record->init = &Init;
  record->shutdown = &Shutdown;
  return 0;
}
