// The image loader plug-ins ("rasjpg.dll", "rasgif.dll", "raspac.dll"): libraries that
// export "g3dInitPlugin", get a record of their own, and at initialisation a table of the
// host's services through which they put a reader in front of the raster library's loader
// chain. The record and the table keep the field order the plug-ins are built against;
// their pointer fields are pointer-sized, and each starts with its real size.
#pragma once

#include "formats/raster.hpp"
#include "formats/rasterLoad.hpp"

#include <cstddef>
#include <cstdint>

struct G3dServiceTable;

using G3dPluginInitFn = int32_t (*)(G3dServiceTable* services);
using G3dPluginShutdownFn = void (*)(G3dServiceTable* services);

// One loaded plug-in, made by the host.
struct G3dPluginRecord {
  uint32_t size; // sizeof(G3dPluginRecord)
  void* module;
  char* path; // a copy of the library's path
  G3dPluginRecord* next;
  G3dPluginInitFn init;         // set by the plug-in: 0 = ready
  G3dPluginShutdownFn shutdown; // set by the plug-in, may stay null
};

// "g3dInitPlugin": 0 accepts the record.
using G3dInitPluginFn = int32_t (*)(G3dPluginRecord* record);

// The host's services, one per process.
struct G3dServiceTable {
  uint32_t size;        // sizeof(G3dServiceTable) once initialised
  uint32_t renderer[5]; // the started renderer's values, all 0 when none is started
  void* const* entryTable; // the driver's 50 slots, then the last "g3dInitPlugin" looked up
  Raster* (*createRaster)(int32_t width, int32_t height, const char* format, int32_t alignment, int32_t extra);
  Raster* (*createRasterMips)(int32_t width, int32_t height, const char* format, int32_t levels, int32_t extra);
  void* (*allocate)(size_t bytes);
  void (*release)(void* block);
  const char* (*currentFileName)();
  // Appended to the fields the plug-ins were first built against: the address of the raster
  // library's loader chain (GRasterLoader). A plug-in keeps the reader it finds there, puts
  // its own in, and hands the files it does not know to the kept one.
  RasterLoader* loaderChain;
};

// What a plug-in's initialisation status means while a renderer starts: 0 and 255 pass;
// 1 to 252 are unknown (reported, the plug-in stays pending); 253 means the plug-in failed
// badly and 254 asks to stop: both shut the renderer down and stop the initialisation.
enum class G3dStatusAction { Pass, Unknown, Fatal, Stop };
G3dStatusAction G3dStatusActionOf(int32_t status);

// Who hears the statuses while a renderer starts (the renderer layer: message boxes, the
// switch to the desktop display, the shutdown).
class IG3dStatusReport {
public:
  // False stops the initialisation.
  virtual bool Report(const char* path, int32_t status) = 0;

protected:
  ~IG3dStatusReport() = default;
};

inline constexpr int32_t G3dPluginRefused = 0xFF;

// The plug-in chain of the process.
class G3dPluginChain {
public:
  G3dPluginChain();
  ~G3dPluginChain();
  G3dPluginChain(const G3dPluginChain&) = delete;
  G3dPluginChain& operator=(const G3dPluginChain&) = delete;

  // 0 on success: the record goes to the head of the pending list. 0xFF when the library
  // lacks "g3dInitPlugin" (the library then stays loaded); another result of the entry
  // frees record and library and is returned; a library that does not load gives 0xFF.
  int32_t LoadG3dPlugin(const char* path);
  // Initialises the pending plug-ins in list order; a zero status makes a plug-in active.
  // With a report, statuses go to it; 0xFF when it stopped the initialisation.
  int32_t InitG3dPlugins(IG3dStatusReport* report);
  // Every active plug-in's shutdown (when it has one), the record back to pending; the
  // table's size is cleared and the loader chain is as it was before the plug-ins.
  void ShutdownPlugins();
  // Frees every pending record, its path copy and its library.
  void FreePending();

  G3dServiceTable& Services() { return _services; }
  const G3dPluginRecord* Pending() const { return _pending; }
  const G3dPluginRecord* Active() const { return _active; }
  void SetEntryTable(void* const* table) { _entryTable = table; }
  // The "g3dInitPlugin" LoadG3dPlugin last found (null before the first).
  G3dInitPluginFn LastInitPlugin() const { return _lastInitPlugin; }

private:
  G3dServiceTable _services{};
  G3dPluginRecord* _pending = nullptr;
  G3dPluginRecord* _active = nullptr;
  // The loader chain before the first plug-in became active: put back once none is, so that
  // no reader of a library about to be freed stays in the chain.
  RasterLoader _chainBefore = nullptr;
  void* const* _entryTable = nullptr;
  G3dInitPluginFn _lastInitPlugin = nullptr;
};

extern G3dPluginChain GG3dPlugins;

inline constexpr const char* const ImagePluginNames[] = {"rasjpg.dll", "rasgif.dll", "raspac.dll"};

// Start-up: the three image loaders of the DLL folder (a backslash added when missing), in
// this order, then their initialisation without status reports.
void LoadImagePlugins(const char* dllFolder);
