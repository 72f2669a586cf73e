// The renderer layer over a "g3d" driver library: starting and stopping the driver with the
// image plug-ins' status reports, the texture manager (names to registered texture ids),
// texture lists and G3DFONT fonts, and the default 2D drawing context (g3dDraw2D.hpp). The editor itself starts
// no driver; the layer is whole so that a host which does gets the plug-ins' statuses right.
//
// The driver's calls the layer makes, with the signatures our drivers export (the names and
// their order are fixed, the signatures are ours):
//   int32_t  g3dInitHardware3D_(int32_t, int32_t, int32_t, int32_t, int32_t)  0 = started
//   void     g3dCloseHardware3D_()
//   int32_t  g3dQuerySettingInt(int32_t id)   1 width, 2 height, 9 near, 10 far depth
//   void     g3dSwitchToGDI(int32_t on)
//   int32_t  g3dtInitTexManager()             0 = ready
//   void     g3dtDoneTexManager()
//   uint32_t g3dtRegisterTexture(const Raster*)  the driver copies the picture; 0 = refused
//   void     g3dtUnregisterTexture(uint32_t id)
#pragma once

#include "links/loaders/g3dDraw2D.hpp"
#include "links/loaders/g3dDriver.hpp"
#include "links/loaders/g3dPlugins.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where the renderer's status boxes go (the editor: a task-modal message box).
class IG3dMessages {
public:
  virtual void ShowStatusBox(const char* text) = 0;

protected:
  ~IG3dMessages() = default;
};

// The boxes' texts; %s is the plug-in's path.
inline constexpr const char* G3dUnknownStatusText = "Plug-in \" %s \" returns unknown status!";
inline constexpr const char* G3dFailedStatusText = "Plug-in \" %s \" failed and dropped application!";

// Names to texture ids: a hash table of 1001 buckets of names of at most 63 characters.
class G3dTextureManager {
public:
  static constexpr size_t BucketCount = 1001;
  static constexpr size_t MaxNameLength = 63;

  explicit G3dTextureManager(const G3dDriver& driver) : _driver(driver) {}
  ~G3dTextureManager() { Done(); }
  G3dTextureManager(const G3dTextureManager&) = delete;
  G3dTextureManager& operator=(const G3dTextureManager&) = delete;

  // The table; false when it cannot be made.
  bool Init();
  // Every entered texture unregistered, the table and the prefix freed.
  void Done();
  bool IsReady() const { return !_buckets.empty(); }

  // The id entered for the name, or 0.
  uint32_t FindTexture(const char* name) const;
  // The picture at prefix + name, registered with the driver; 0 when it does not read or
  // the driver refuses it. Not entered.
  uint32_t LoadTexture(const char* name) const;
  // Found, or loaded and entered; 0 for a name longer than MaxNameLength (never cut short,
  // so two long names cannot meet in one entry) or a picture that does not load.
  uint32_t GetTexture(const char* name);
  // Unregisters the texture and takes it out of the table.
  void RemoveTexture(const char* name);
  // The folder names are taken from (a backslash added); empty: none.
  void SetTexturePath(const char* folder);
  const std::string& TexturePath() const { return _prefix; }
  // Every entered texture unregistered, the table emptied.
  void ClearTextures();
  size_t Count() const;

private:
  struct Entry {
    char name[64];
    uint32_t id;
  };
  static size_t Bucket(const char* name);
  void Unregister(uint32_t id) const;

  const G3dDriver& _driver;
  std::vector<std::vector<Entry>> _buckets;
  std::string _prefix;
};

// The largest texture list or font file read whole.
inline constexpr uint64_t MaxG3dDataFile = 64ull << 20;

class G3dRenderer {
public:
  explicit G3dRenderer(G3dPluginChain& plugins) : _plugins(plugins), _textures(_driver), _draw(_driver) {}
  ~G3dRenderer();
  G3dRenderer(const G3dRenderer&) = delete;
  G3dRenderer& operator=(const G3dRenderer&) = delete;

  void SetMessages(IG3dMessages* messages) { _messages = messages; }

  // The driver's names bound (0), or 255 when the library does not load.
  int32_t LoadG3dDriver(const char* path);
  // "g3dInitHardware3D_" with the values (its non-zero result is returned; 0xFF when the
  // driver lacks it, or when no driver is loaded); the texture
  // manager and the default drawing context (a failure of the texture table shuts everything down: 0xFF); the values in the plug-ins' table (the
  // fourth is 16); the pending plug-ins initialised with status boxes. 0xFF when a status
  // stopped the initialisation: the renderer is then shut down again, the program goes on.
  int32_t StartG3dDriver(const int32_t values[5]);
  // The active plug-ins back to pending, the texture manager ended, "g3dCloseHardware3D_".
  void ShutdownG3d();
  // "g3dUnload" with the value, the library freed, the pending plug-ins freed.
  void UnloadG3dDriver(int32_t value);
  bool IsStarted() const { return _started; }

  const G3dDriver& Driver() const { return _driver; }
  G3dTextureManager& Textures() { return _textures; }
  // Its default context is set up by StartG3dDriver.
  G3dDraw2D& Draw2D() { return _draw; }
  // "g3dQuerySettingInt", 0 without a driver.
  int32_t Setting(int32_t id) const;

  // The path with its extension replaced by (or appended with) the given one, read as
  // "index name" lines; entry index holds the id GetTexture gives for the name. Empty when
  // the file does not read.
  std::vector<uint32_t> LoadTextureList(const char* path, const char* extension);
  // Null when the file does not read as a font; the glyph textures are registered.
  std::unique_ptr<G3dFont> LoadFont(const char* path);
  // Unregisters each distinct glyph texture once.
  void FreeFont(std::unique_ptr<G3dFont> font);

private:
  class StatusReport;
  bool Report(const char* path, int32_t status);
  void SwitchToGdi(int32_t on);

  G3dPluginChain& _plugins;
  G3dDriver _driver;
  G3dTextureManager _textures;
  G3dDraw2D _draw;
  IG3dMessages* _messages = nullptr;
  bool _started = false;
};

// The renderer layer of the process, over its image plug-ins (GG3dPlugins).
extern G3dRenderer GG3dRenderer;

// A whole file of at most MaxG3dDataFile bytes; false when it does not read.
bool ReadG3dDataFile(const char* path, std::string& bytes);
