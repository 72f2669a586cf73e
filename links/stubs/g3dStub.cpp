// A renderer driver of our own for the tests. It exports the names the renderer layer calls
// (start and stop, settings, the desktop switch, textures, 2D state and primitives) and
// leaves the others out, so the host keeps its missing-entry stub in those slots. Textures
// are kept as their sizes; primitives are counted, not drawn.
//
// The environment steers it, read at every call:
//   VX_G3DSTUB_LOG   a file every call appends a line to: "init|a,b,c,d,e", "close",
//                    "query|id", "gdi|on", "texinit", "texdone", "register|w x h|id",
//                    "unregister|id", "select|id", "clip|l,t,r,b", "target|t", "cull|m",
//                    "draw|kind|count", "unload|value"
//   VX_G3DSTUB_INIT  what g3dInitHardware3D_ answers (default 0)
#include "formats/raster.hpp"
#include "links/loaders/g3dDraw2D.hpp"
#include "links/stubs/stubLog.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {
void Log(const std::string& line) { StubLog("VX_G3DSTUB_LOG", line); }

std::map<uint32_t, std::pair<int32_t, int32_t>> GTextures;
uint32_t GNextTexture = 1;
int32_t GTarget = 0, GCull = 1;
} // namespace

#define G3D_EXPORT extern "C" __declspec(dllexport)

G3D_EXPORT const char* g3dGetSelfName() { return "g3d stand-in"; }

G3D_EXPORT int32_t g3dInitHardware3D_(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  Log("init|" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) +
      "," + std::to_string(e));
  return std::atoi(StubEnv("VX_G3DSTUB_INIT").c_str());
}

G3D_EXPORT void g3dCloseHardware3D_() { Log("close"); }

// The screen is 640 x 480 with depths 0 to 1; every other setting answers its id times two,
// so the caller can tell the answer came from here.
G3D_EXPORT int32_t g3dQuerySettingInt(int32_t id) {
  Log("query|" + std::to_string(id));
  return id == 1 ? 640 : id == 2 ? 480 : id == 9 ? 0 : id == 10 ? 1 : id * 2;
}

G3D_EXPORT void g3dSwitchToGDI(int32_t on) { Log("gdi|" + std::to_string(on)); }

G3D_EXPORT int32_t g3dtInitTexManager() {
  Log("texinit");
  return 0;
}

G3D_EXPORT void g3dtDoneTexManager() {
  Log("texdone");
  GTextures.clear();
}

G3D_EXPORT uint32_t g3dtRegisterTexture(const Raster* picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0) return 0;
  uint32_t id = GNextTexture++;
  GTextures[id] = {picture->width, picture->height};
  Log("register|" + std::to_string(picture->width) + "x" + std::to_string(picture->height) + "|" + std::to_string(id));
  return id;
}

G3D_EXPORT void g3dtUnregisterTexture(uint32_t id) {
  Log("unregister|" + std::to_string(id));
  GTextures.erase(id);
}

G3D_EXPORT int32_t g3dtGetTexInfo(uint32_t id, int32_t* width, int32_t* height) {
  auto it = GTextures.find(id);
  if (it == GTextures.end() || !width || !height) return 1;
  *width = it->second.first;
  *height = it->second.second;
  return 0;
}

G3D_EXPORT void g3dtSelectTexture(uint32_t id) { Log("select|" + std::to_string(id)); }

G3D_EXPORT void g3dClipWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Log("clip|" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
      std::to_string(bottom));
}

G3D_EXPORT int32_t g3dSetRenderTarget(int32_t target) {
  Log("target|" + std::to_string(target));
  return std::exchange(GTarget, target);
}

G3D_EXPORT int32_t g3dSetCullMode(int32_t mode) {
  Log("cull|" + std::to_string(mode));
  return std::exchange(GCull, mode);
}

G3D_EXPORT void g3dDrawPrimitive(int32_t kind, const G3dVertex2D* vertices, int32_t count) {
  Log("draw|" + std::to_string(kind) + "|" + std::to_string(vertices ? count : 0));
}

G3D_EXPORT void g3dUnload(int32_t value) { Log("unload|" + std::to_string(value)); }
