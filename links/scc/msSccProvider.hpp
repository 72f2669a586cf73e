#pragma once
// The source-control provider library: found through the registry, loaded by its full
// path, and bound by the names of its 31 entry points. The application holds one for
// the life of the process, the script services another; projects (MsSccProject) call the
// provider through it. A provider that lacks any entry point is refused as a whole, so
// a project never calls an entry that is not there.

#include "links/scc/sccProviderApi.h"

#include <cstdint>
#include <string>

// The provider's entry points, in the order of MsSccProvider::EntryNames.
struct SccProviderApi
{
  SccGetVersionFn *SccGetVersion;
  SccInitializeFn *SccInitialize;
  SccUninitializeFn *SccUninitialize;
  SccOpenProjectFn *SccOpenProject;
  SccCloseProjectFn *SccCloseProject;
  SccGetProjPathFn *SccGetProjPath;
  SccGetFn *SccGet;
  SccCheckoutFn *SccCheckout;
  SccUncheckoutFn *SccUncheckout;
  SccCheckinFn *SccCheckin;
  SccAddFn *SccAdd;
  SccRemoveFn *SccRemove;
  SccBeginBatchFn *SccBeginBatch;
  SccEndBatchFn *SccEndBatch;
  SccRenameFn *SccRename;
  SccDiffFn *SccDiff;
  SccDirDiffFn *SccDirDiff;
  SccHistoryFn *SccHistory;
  SccPropertiesFn *SccProperties;
  SccQueryInfoFn *SccQueryInfo;
  SccDirQueryInfoFn *SccDirQueryInfo;
  SccPopulateListFn *SccPopulateList;
  SccGetEventsFn *SccGetEvents;
  SccRunSccFn *SccRunScc;
  SccGetCommandOptionsFn *SccGetCommandOptions;
  SccAddFromSccFn *SccAddFromScc;
  SccSetOptionFn *SccSetOption;
  SccCreateSubProjectFn *SccCreateSubProject;
  SccGetParentProjectPathFn *SccGetParentProjectPath;
  SccIsMultiCheckoutEnabledFn *SccIsMultiCheckoutEnabled;
  SccWillCreateSccFileFn *SccWillCreateSccFile;
};

class MsSccProvider
{
public:
  static constexpr int32_t EntryCount = 31;
  static const char *const EntryNames[EntryCount];
  // The codes of Load.
  static constexpr int32_t NoProvider = -100;
  static constexpr int32_t LibraryNotLoaded = -101;
  static constexpr int32_t EntryMissing = -102;

  MsSccProvider() = default;
  ~MsSccProvider();
  MsSccProvider(const MsSccProvider &) = delete;
  MsSccProvider &operator=(const MsSccProvider &) = delete;

  // The provider library named in the registry (FindProviderPath), or the one given.
  // 0 at once when the provider is usable already; NoProvider when no path is known;
  // LibraryNotLoaded when the library does not load or the path is not a full path
  // (a bare name would be looked for in the current folder); EntryMissing when any of
  // the 31 entry points is missing (the library stays loaded, but the provider is not
  // usable and a later Load binds again); else 0.
  int32_t Load(const char *path = nullptr);
  // Whether the provider is loaded and every entry point bound.
  bool IsLoaded() const { return _bound; }
  // Frees the library; the provider is not loaded afterwards.
  void Unload();
  // Reads the registry into the path; any failure leaves the path unset.
  void FindProviderPath();
  const char *GetPath() const { return _path.c_str(); }

  // Binds the entry points through the lookup: 0, or EntryMissing with nothing bound.
  // Load uses the library's table; tests bind fakes.
  using EntryLookup = void *(*)(void *context, const char *name);
  int32_t Bind(EntryLookup lookup, void *context);
  // The bound entry points; call only while IsLoaded.
  const SccProviderApi &Api() const { return _api; }

  // The process-wide text-output callback, handed to every project that opens (the
  // application sets it before it makes a project); null: the provider's texts are lost.
  static void SetTextOutput(SccTextOutputFn callback);
  static SccTextOutputFn GetTextOutput();

private:
  std::string _path;
  void *_module = nullptr;
  std::string _modulePath;
  bool _bound = false;
  SccProviderApi _api{};
};

// Whether the path names a file by its full path: a drive, a colon and a backslash, or
// a share (two backslashes).
bool IsFullFilePath(const char *path);
