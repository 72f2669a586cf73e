// The renderer driver ("g3d" entry points) as a table of 50 slots bound by name. The editor
// never starts a driver; the table keeps the missing-entry stub in every slot the driver does
// not fill. The stub reports and makes the renderer unusable instead of ending the program.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t G3dEntryCount = 50;
extern const char* const G3dEntryNames[G3dEntryCount];

// The names' slots, for the calls the host makes itself.
enum G3dSlot : uint32_t {
  G3dSlotInitHardware = 2,
  G3dSlotCloseHardware = 4,
  G3dSlotSetCullMode = 5,
  G3dSlotClipWindow = 9,
  G3dSlotSetRenderTarget = 14,
  G3dSlotQuerySettingInt = 15,
  G3dSlotSwitchToGDI = 23,
  G3dSlotUnload = 24,
  G3dSlotDrawPrimitive = 34,
  G3dSlotInitTexManager = 38,
  G3dSlotDoneTexManager = 39,
  G3dSlotRegisterTexture = 40,
  G3dSlotUnregisterTexture = 41,
  G3dSlotSelectTexture = 42,
  G3dSlotGetTexInfo = 46,
};

class G3dDriver {
public:
  G3dDriver();
  ~G3dDriver() { Unload(0); }
  G3dDriver(const G3dDriver&) = delete;
  G3dDriver& operator=(const G3dDriver&) = delete;

  // 0, or 255 when the library does not load; every name is looked up and a missing one
  // keeps the stub.
  int32_t Load(const char* path);
  // "g3dUnload" with the value when bound, the library freed, the stub in every slot.
  void Unload(int32_t value);
  bool IsBound(size_t slot) const;
  // The 50 slots and, after them, the last "g3dInitPlugin" the plug-in chain looked up.
  void* const* Table() const { return _slots; }
  void SetInitPluginSlot(void* entry) { _slots[G3dEntryCount] = entry; }
  template <class F>
  F Entry(size_t slot) const {
    return reinterpret_cast<F>(_slots[slot]);
  }

  // Calls of the stub since the process started; the stub shows "Function was not found in
  // DLL\n" once through the diagnostics and returns 0.
  static uint32_t StubCalls();

private:
  void* _module = nullptr;
  void* _slots[G3dEntryCount + 1];
};
