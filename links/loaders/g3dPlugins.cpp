// The image loader plug-ins' records, lists and service table.
#include "links/loaders/g3dPlugins.hpp"

#include "links/loaders/outsideLibrary.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Allocation and release share the host's C heap, so a block a plug-in takes through the table can
// be freed by host code with std::free, as LoadTexture does with a picture.
void* HostAllocate(size_t bytes) { return std::malloc(bytes); }
void HostRelease(void* block) { std::free(block); }

// The record must already be out of its list, since nothing here repairs links. A null path is
// fine for std::free.
void FreeRecord(G3dPluginRecord* record) {
  OutsideLibrary::Release(record->module);
  std::free(record->path);
  delete record;
}

// Appends to the end of a list, keeping the order plug-ins were initialised in.
void Append(G3dPluginRecord*& list, G3dPluginRecord* record) {
  record->next = nullptr;
  // Walks the addresses of links, not the records, so an empty list needs no case of its own: end
  // then points at the head.
  G3dPluginRecord** end = &list;
  while (*end) end = &(*end)->next;
  *end = record;
}

} // namespace

// Values outside a byte, such as -1 or 256, also come out as Unknown.
G3dStatusAction G3dStatusActionOf(int32_t status) {
  if (status == 0 || status == 255) return G3dStatusAction::Pass;
  if (status == 253) return G3dStatusAction::Fatal;
  if (status == 254) return G3dStatusAction::Stop;
  return G3dStatusAction::Unknown;
}

G3dPluginChain::G3dPluginChain() = default;

G3dPluginChain::~G3dPluginChain() {
  // At the process's end the libraries are left to the system; only our blocks go.
  for (G3dPluginRecord* list : {_pending, _active})
    while (list) {
      G3dPluginRecord* next = list->next;
      std::free(list->path);
      delete list;
      list = next;
    }
}

int32_t G3dPluginChain::LoadG3dPlugin(const char* path) {
  void* module = OutsideLibrary::Load(path);
  if (!module) return G3dPluginRefused;
  auto entry = OutsideLibrary::FindAs<G3dInitPluginFn>(module, "g3dInitPlugin");
  if (!entry) return G3dPluginRefused;
  // Kept even when the entry then refuses the record and its library is released.
  _lastInitPlugin = entry;
  auto* record = new G3dPluginRecord{};
  // The record starts zeroed and gets its size, module and path before the entry sees it; init and
  // shutdown stay null unless the plug-in sets them.
  record->size = sizeof(G3dPluginRecord);
  record->module = module;
  record->path = static_cast<char*>(std::malloc(std::strlen(path) + 1));
  if (record->path) std::strcpy(record->path, path);
  int32_t result = entry(record);
  if (result != 0) {
    FreeRecord(record);
    return result;
  }
  // Pushing at the head reverses the order: loading A, B, C leaves C, B, A, and InitG3dPlugins
  // runs them that way.
  record->next = _pending;
  _pending = record;
  return 0;
}

int32_t G3dPluginChain::InitG3dPlugins(IG3dStatusReport* report) {
  // A matching size marks the renderer values as filled in. StartG3dDriver sets it before calling
  // here so that its values survive; after ShutdownPlugins has cleared it, old values are wiped.
  if (_services.size != sizeof(G3dServiceTable)) std::memset(_services.renderer, 0, sizeof _services.renderer);
  _services.size = sizeof(G3dServiceTable);
  _services.entryTable = _entryTable;
  _services.createRaster = &CreateRaster;
  _services.createRasterMips = &CreateRasterMips;
  _services.allocate = &HostAllocate;
  _services.release = &HostRelease;
  _services.currentFileName = &CurrentRasterFileName;
  _services.loaderChain = &GRasterLoader;
  // Saved only while no plug-in is active; otherwise the saved chain could already hold a
  // plug-in's reader.
  if (!_active) _chainBefore = GRasterLoader;
  // link addresses the pointer that leads to the current record. A success unlinks the record and
  // leaves link in place, now seeing the follower; any other status steps past it, so the plug-in
  // stays pending for a later try.
  G3dPluginRecord** link = &_pending;
  while (G3dPluginRecord* record = *link) {
    int32_t status = record->init ? record->init(&_services) : 0;
    if (status == 0) {
      *link = record->next;
      Append(_active, record);
    } else {
      link = &record->next;
    }
    // The record has already changed lists when its status is reported, so a stop leaves earlier
    // successes active and the rest pending; the caller must then shut them down.
    if (report && !report->Report(record->path ? record->path : "", status)) return G3dPluginRefused;
  }
  return 0;
}

// Runs in activation order and appends to the pending list, so a later InitG3dPlugins can start
// the same libraries again without loading them.
void G3dPluginChain::ShutdownPlugins() {
  while (G3dPluginRecord* record = _active) {
    _active = record->next;
    if (record->shutdown) record->shutdown(&_services);
    Append(_pending, record);
  }
  // Put back after the last shutdown call, so it overrides whatever those calls left in the chain.
  if (_chainBefore) GRasterLoader = _chainBefore;
  _chainBefore = nullptr;
  _services.size = 0;
}

// Active plug-ins are not touched; they have to go through ShutdownPlugins first.
void G3dPluginChain::FreePending() {
  while (G3dPluginRecord* record = _pending) {
    _pending = record->next;
    FreeRecord(record);
  }
}

void LoadImagePlugins(const char* dllFolder) {
  std::string folder = dllFolder ? dllFolder : "";
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  // Results are ignored, so one absent library does not keep the others from loading. With an
  // empty folder the bare names are used.
  for (const char* name : ImagePluginNames) GG3dPlugins.LoadG3dPlugin((folder + name).c_str());
  GG3dPlugins.InitG3dPlugins(nullptr);
}
