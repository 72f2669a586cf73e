// The renderer driver's entry table.
#include "links/loaders/g3dDriver.hpp"

#include "base/Debugging/diag.hpp"
#include "links/loaders/outsideLibrary.hpp"

#include <atomic>

// Binds a renderer library's exports by name into a table of slots, with a stub wherever no export
// is bound. A name's position here is its slot number, so the G3dSlot values and the plug-ins
// handed the table depend on this order. Load first empties the table through Unload, and Unload
// puts the stub back, so a call through a slot below G3dEntryCount does not meet a null pointer.
const char* const G3dEntryNames[G3dEntryCount] = {
  "g3dSwap", "g3dClearScreen", "g3dInitHardware3D_", "g3dResetHardware3D", "g3dCloseHardware3D_",
  "g3dSetCullMode", "g3dEnableZBuffer", "g3dFinish", "g3dDrawVertexArray", "g3dClipWindow",
  "g3dQueryHardware", "g3dSelectHardware", "g3dQueryVertexFormat", "g3dGetZBufferValue", "g3dSetRenderTarget",
  "g3dQuerySettingInt", "g3dPutScreenClip", "g3dDestroyClip", "g3dConvertClip", "g3dGetConvClipSize",
  "g3dDebugPointSupport", "g3dSpawnToWindow", "g3dSpawnBack", "g3dSwitchToGDI", "g3dUnload",
  "g3dNewClip", "g3dUpdateScreenClip", "g3dCreateClip", "g3dIsSuspended", "g3dGetStat",
  "g3dClearStat", "g3dEnableFog", "g3dLoadFogTable", "g3dGetFogW", "g3dDrawPrimitive",
  "g3dGetSelfName", "g3dGetModuleClass", "g3dEnumDisplayModes", "g3dtInitTexManager", "g3dtDoneTexManager",
  "g3dtRegisterTexture", "g3dtUnregisterTexture", "g3dtSelectTexture", "g3dtFlushBuffers", "g3dtSetTexMax",
  "g3dDirectToScreen", "g3dtGetTexInfo", "g3dtRegisterClip", "g3dtEnableMipMapGen", "g3dtMipMapMax",
};

namespace {

std::atomic<uint32_t> GStubCalls{0};

// Every missing entry: the callers of the x86-64 convention clean up their own arguments,
// so one stub without parameters serves every slot; its 0 reads as "nothing done".
intptr_t MissingEntry() {
  // The post-increment gives 0 to a single caller even when threads race, so the first call
  // reports and later ones just count.
  if (GStubCalls++ == 0) DiagError("Function was not found in DLL\n");
  return 0;
}

void* Stub() { return reinterpret_cast<void*>(&MissingEntry); }

} // namespace

uint32_t G3dDriver::StubCalls() { return GStubCalls.load(); }

G3dDriver::G3dDriver() {
  for (size_t i = 0; i < G3dEntryCount; ++i) _slots[i] = Stub();
  // The slot after the names is no entry: it starts null instead of holding the stub, and Load and
  // Unload leave it alone.
  _slots[G3dEntryCount] = nullptr;
}

int32_t G3dDriver::Load(const char* path) {
  Unload(0);
  void* module = OutsideLibrary::Load(path);
  // By now the previous driver is gone and the named slots hold the stub.
  if (!module) return 255;
  _module = module;
  for (size_t i = 0; i < G3dEntryCount; ++i) {
    void* entry = OutsideLibrary::Find(module, G3dEntryNames[i]);
    _slots[i] = entry ? entry : Stub();
  }
  return 0;
}

void G3dDriver::Unload(int32_t value) {
  // Must run before the library is released, because the function's code lives in it.
  if (IsBound(G3dSlotUnload)) Entry<void (*)(int32_t)>(G3dSlotUnload)(value);
  OutsideLibrary::Release(_module);
  _module = nullptr;
  for (size_t i = 0; i < G3dEntryCount; ++i) _slots[i] = Stub();
}

bool G3dDriver::IsBound(size_t slot) const { return slot < G3dEntryCount && _slots[slot] != Stub(); }
