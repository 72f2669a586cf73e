// The renderer layer: driver start with status boxes, texture manager, lists and fonts.
#include "links/loaders/g3dRenderer.hpp"

#include "base/Debugging/diag.hpp"
#include "formats/rasterLoad.hpp"
#include "links/loaders/g3dData.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Both globals live here so that the renderer, which shuts the plug-ins down, goes first at
// the process's end.
G3dPluginChain GG3dPlugins;
G3dRenderer GG3dRenderer(GG3dPlugins);

bool ReadG3dDataFile(const char* path, std::string& bytes) {
  bytes.clear();
  Platform::FileHandle file = Platform::OpenFileRead(path ? path : "");
  if (file == Platform::InvalidFile) return false;
  uint64_t size = Platform::GetFileSizeOf(file);
  // The size limit also keeps the 32-bit cast below lossless.
  bool ok = size != UINT64_MAX && size <= MaxG3dDataFile;
  if (ok) {
    bytes.resize(size_t(size));
    // A short read counts as a failure, and the partial bytes are dropped below.
    ok = Platform::ReadFileAt(file, 0, bytes.data(), uint32_t(size)) == int64_t(size);
  }
  Platform::CloseFile(file);
  if (!ok) bytes.clear();
  return ok;
}

// ---- texture manager

size_t G3dTextureManager::Bucket(const char* name) {
  // 32-bit FNV-1a, reduced to a bucket number: "a" hashes to 3826002220 and lands in bucket 40.
  // The cast to uint8_t keeps characters above 127 from being sign-extended.
  uint32_t hash = 2166136261u;
  for (const char* c = name; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
  return hash % BucketCount;
}

bool G3dTextureManager::Init() {
  // Done clears the prefix too, so SetTexturePath has to be called after Init, and thus after
  // StartG3dDriver.
  Done();
  try {
    // A non-empty bucket vector is also the ready flag that IsReady and the lookups test.
    _buckets.assign(BucketCount, {});
    return true;
  } catch (const std::bad_alloc&) {
    _buckets.clear();
    return false;
  }
}

void G3dTextureManager::Done() {
  // Goes first because unregistering needs the entries, and the driver must still be open for it.
  ClearTextures();
  _buckets.clear();
  _buckets.shrink_to_fit();
  _prefix.clear();
}

void G3dTextureManager::Unregister(uint32_t id) const {
  if (id != 0) _driver.Entry<void (*)(uint32_t)>(G3dSlotUnregisterTexture)(id);
}

uint32_t G3dTextureManager::FindTexture(const char* name) const {
  // The empty test also protects the index below, since Bucket assumes the full table.
  if (_buckets.empty() || !name || std::strlen(name) > MaxNameLength) return 0;
  for (const Entry& entry : _buckets[Bucket(name)])
    if (std::strcmp(entry.name, name) == 0) return entry.id;
  return 0;
}

uint32_t G3dTextureManager::LoadTexture(const char* name) const {
  if (!name) return 0;
  Raster* picture = LoadRasterFile((_prefix + name).c_str());
  if (!picture) return 0;
  uint32_t id = _driver.Entry<uint32_t (*)(const Raster*)>(G3dSlotRegisterTexture)(picture);
  // The driver has its own copy, so the picture is freed whether or not it was accepted.
  std::free(picture);
  return id;
}

uint32_t G3dTextureManager::GetTexture(const char* name) {
  if (_buckets.empty() || !name || std::strlen(name) > MaxNameLength) return 0;
  if (uint32_t id = FindTexture(name)) return id;
  uint32_t id = LoadTexture(name);
  // Failures are not entered, so the next request for the name tries the file again.
  if (id == 0) return 0;
  Entry entry{};
  // The entry is zeroed, so a name of 63 characters fills bytes 0 to 62 and byte 63 remains the
  // terminator.
  std::memcpy(entry.name, name, std::strlen(name));
  entry.id = id;
  _buckets[Bucket(name)].push_back(entry);
  return id;
}

void G3dTextureManager::RemoveTexture(const char* name) {
  if (_buckets.empty() || !name || std::strlen(name) > MaxNameLength) return;
  std::vector<Entry>& bucket = _buckets[Bucket(name)];
  for (size_t i = 0; i < bucket.size(); ++i)
    if (std::strcmp(bucket[i].name, name) == 0) {
      Unregister(bucket[i].id);
      bucket.erase(bucket.begin() + ptrdiff_t(i));
      // One match is enough, because GetTexture looks a name up before entering it.
      return;
    }
}

// Only a backslash counts as an ending: "tex" becomes "tex\" and "tex/" becomes "tex/\". Entries
// are keyed by the name without the prefix, so names already entered keep their textures after a
// change of folder.
void G3dTextureManager::SetTexturePath(const char* folder) {
  _prefix = folder ? folder : "";
  if (!_prefix.empty() && _prefix.back() != '\\') _prefix += '\\';
}

// The buckets themselves stay, so the manager is still ready and can take new names.
void G3dTextureManager::ClearTextures() {
  for (std::vector<Entry>& bucket : _buckets) {
    for (const Entry& entry : bucket) Unregister(entry.id);
    bucket.clear();
  }
}

size_t G3dTextureManager::Count() const {
  size_t n = 0;
  for (const std::vector<Entry>& bucket : _buckets) n += bucket.size();
  return n;
}

// ---- driver start and stop

class G3dRenderer::StatusReport final : public IG3dStatusReport {
public:
  // Hands the chain's statuses to the renderer's private Report; it lives on StartG3dDriver's
  // stack for the length of one initialisation.
  explicit StatusReport(G3dRenderer& renderer) : _renderer(renderer) {}
  bool Report(const char* path, int32_t status) override { return _renderer.Report(path, status); }

private:
  G3dRenderer& _renderer;
};

G3dRenderer::~G3dRenderer() {
  // The members are still alive in this body, so the plug-ins and textures are ended while the
  // driver can be called.
  if (_started) ShutdownG3d();
}

int32_t G3dRenderer::LoadG3dDriver(const char* path) {
  if (_started) ShutdownG3d();
  return _driver.Load(path);
}

int32_t G3dRenderer::Setting(int32_t id) const {
  // Tests the slot first, so asking without a driver neither counts nor reports a stub call.
  return _driver.IsBound(G3dSlotQuerySettingInt) ? _driver.Entry<int32_t (*)(int32_t)>(G3dSlotQuerySettingInt)(id) : 0;
}

void G3dRenderer::SwitchToGdi(int32_t on) {
  if (_driver.IsBound(G3dSlotSwitchToGDI)) _driver.Entry<void (*)(int32_t)>(G3dSlotSwitchToGDI)(on);
}

// True lets the initialisation go on. Status 254 stops it without a box, 253 stops it after one,
// and an unknown status shows a box and continues.
bool G3dRenderer::Report(const char* path, int32_t status) {
  G3dStatusAction action = G3dStatusActionOf(status);
  if (action == G3dStatusAction::Pass) return true;
  if (action == G3dStatusAction::Stop) return false;
  char text[600];
  // A long path is cut to fit the buffer, terminator included.
  std::snprintf(text, sizeof text, action == G3dStatusAction::Unknown ? G3dUnknownStatusText : G3dFailedStatusText,
                path);
  // The box needs the desktop while the driver may hold the whole screen.
  SwitchToGdi(1);
  if (_messages)
    _messages->ShowStatusBox(text);
  else
    DiagError("%s", text);
  SwitchToGdi(0);
  // A plug-in that failed badly stops the renderer's start, never the program.
  return action == G3dStatusAction::Unknown;
}

int32_t G3dRenderer::StartG3dDriver(const int32_t values[5]) {
  if (_started) ShutdownG3d();
  // A driver without its start cannot be started: the missing-entry stub reports it, and
  // its answer 0 must not read as a started renderer.
  if (!_driver.IsBound(G3dSlotInitHardware)) {
    _driver.Entry<intptr_t (*)()>(G3dSlotInitHardware)();
    return G3dPluginRefused;
  }
  int32_t result = _driver.Entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(G3dSlotInitHardware)(
    values[0], values[1], values[2], values[3], values[4]);
  if (result != 0) return result;
  // Set before the remaining steps, so that ShutdownG3d closes the hardware when one of them
  // fails.
  _started = true;
  bool ready = _textures.Init();
  // A driver without this entry is accepted; only a non-zero answer from a bound one fails the
  // start.
  if (ready && _driver.IsBound(G3dSlotInitTexManager))
    ready = _driver.Entry<int32_t (*)()>(G3dSlotInitTexManager)() == 0;
  if (!ready) {
    ShutdownG3d();
    return G3dPluginRefused;
  }
  _draw.Reset();
  G3dServiceTable& services = _plugins.Services();
  // Must precede InitG3dPlugins, which zeroes the renderer values when the size does not match.
  services.size = sizeof(G3dServiceTable);
  for (int i = 0; i < 5; ++i) services.renderer[i] = uint32_t(values[i]);
  // Only the table differs: values 1, 2, 3, 4, 5 reach the driver unchanged, while the plug-ins
  // read 1, 2, 3, 16, 5.
  services.renderer[3] = 16;
  _driver.SetInitPluginSlot(reinterpret_cast<void*>(_plugins.LastInitPlugin()));
  _plugins.SetEntryTable(_driver.Table());
  StatusReport report(*this);
  // Only pending plug-ins are initialised; those active since start-up are not called again, but
  // they were given this same table.
  if (_plugins.InitG3dPlugins(&report) != 0) {
    ShutdownG3d();
    return G3dPluginRefused;
  }
  return 0;
}

// The order matters: plug-ins end while the entry table is still set, textures are unregistered
// while the driver is open, and the hardware closes last.
void G3dRenderer::ShutdownG3d() {
  _plugins.ShutdownPlugins();
  _plugins.SetEntryTable(nullptr);
  // Read before Done, which empties the table and with it the ready flag.
  bool hadTextures = _textures.IsReady();
  _textures.Done();
  if (hadTextures && _driver.IsBound(G3dSlotDoneTexManager)) _driver.Entry<void (*)()>(G3dSlotDoneTexManager)();
  if (_started) _driver.Entry<void (*)()>(G3dSlotCloseHardware)();
  _started = false;
}

// Without a started renderer, plug-ins made active by LoadImagePlugins stay active and loaded;
// only pending ones are freed.
void G3dRenderer::UnloadG3dDriver(int32_t value) {
  if (_started) ShutdownG3d();
  _driver.Unload(value);
  _plugins.FreePending();
}

// ---- texture lists and fonts

std::vector<uint32_t> G3dRenderer::LoadTextureList(const char* path, const char* extension) {
  std::string bytes;
  if (!ReadG3dDataFile(ReplaceExtension(path ? path : "", extension).c_str(), bytes)) return {};
  // The ids belong to the texture manager, which shares one id between equal names and unregisters
  // it in Done, so the list's holder must not unregister them.
  return BuildTextureList(ParseTextureList(bytes.data(), bytes.size()),
                          [this](const std::string& name) { return _textures.GetTexture(name.c_str()); });
}

std::unique_ptr<G3dFont> G3dRenderer::LoadFont(const char* path) {
  std::string bytes;
  if (!ReadG3dDataFile(path, bytes)) return nullptr;
  auto data = std::make_unique<G3dFontData>();
  if (!ParseG3dFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *data)) return nullptr;
  // Runs parallel to data->rasters, so a glyph's raster number picks both its picture and its id.
  // A refused picture leaves 0, which FreeFont skips.
  std::vector<uint32_t> ids;
  for (const RasterPtr& raster : data->rasters)
    ids.push_back(_driver.Entry<uint32_t (*)(const Raster*)>(G3dSlotRegisterTexture)(raster.get()));
  auto font = std::make_unique<G3dFont>();
  for (int i = 0; i < 256; ++i) {
    const G3dGlyph& in = data->glyphs[i];
    const Raster& raster = *data->rasters[in.raster];
    // Width and height are copied because the rasters are freed with data on return. These ids are
    // not entered in the texture manager, so only FreeFont unregisters them, and it must run
    // before the driver is unloaded.
    font->glyphs[i] = {in.left, in.top, in.right, in.bottom, ids[in.raster], raster.width, raster.height};
  }
  font->height = data->height;
  return font;
}

void G3dRenderer::FreeFont(std::unique_ptr<G3dFont> font) {
  if (!font) return;
  std::vector<uint32_t> ids;
  for (const G3dFont::Glyph& glyph : font->glyphs)
    if (glyph.texture != 0) ids.push_back(glyph.texture);
  // Glyphs share textures, and std::unique drops only neighbours, hence the sort: 7, 3, 7 becomes
  // 3, 7, 7 and then 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (uint32_t id : ids) _driver.Entry<void (*)(uint32_t)>(G3dSlotUnregisterTexture)(id);
}
