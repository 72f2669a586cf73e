// Finding, loading and binding the source-control provider library.
#include "links/scc/msSccProvider.hpp"

#include "links/scc/sccPlatform.hpp"

#include <atomic>
#include <cstring>
#include <type_traits>

namespace
{
// Shared by all providers in the process; atomic, so one thread may set it while another opens a
// project.
std::atomic<SccTextOutputFn> GTextOutput{nullptr};

// Gives FindEntry the shape of an EntryLookup; the context is the module handle.
void *LookupInModule(void *module, const char *name) { return SccPlatform::FindEntry(module, name); }
} // namespace

// The order must match the fields of SccProviderApi, because Bind copies by position. The size
// check below catches a missing entry, but not two that are swapped.
const char *const MsSccProvider::EntryNames[EntryCount] = {
  "SccGetVersion",        "SccInitialize",        "SccUninitialize",        "SccOpenProject",
  "SccCloseProject",      "SccGetProjPath",       "SccGet",                 "SccCheckout",
  "SccUncheckout",        "SccCheckin",           "SccAdd",                 "SccRemove",
  "SccBeginBatch",        "SccEndBatch",          "SccRename",              "SccDiff",
  "SccDirDiff",           "SccHistory",           "SccProperties",          "SccQueryInfo",
  "SccDirQueryInfo",      "SccPopulateList",      "SccGetEvents",           "SccRunScc",
  "SccGetCommandOptions", "SccAddFromScc",        "SccSetOption",           "SccCreateSubProject",
  "SccGetParentProjectPath", "SccIsMultiCheckoutEnabled", "SccWillCreateSccFile"};

static_assert(sizeof(SccProviderApi) == MsSccProvider::EntryCount * sizeof(void *),
              "one pointer per entry point, in the order of the names");

bool IsFullFilePath(const char *path)
{
  if (!path)
    return false;
  // Setting bit 0x20 turns a capital into its small letter: 'C' (0x43) becomes 'c' (0x63).
  char letter = char(path[0] | 0x20);
  // The tests run left to right and stop at the first mismatch, so a short text such as "C" is not
  // read past its terminator. "C:\x.dll" passes; "C:x.dll", relative to the drive's current
  // folder, does not.
  bool drive = letter >= 'a' && letter <= 'z' && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  bool share = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  return drive || share;
}

MsSccProvider::~MsSccProvider() { Unload(); }

void MsSccProvider::Unload()
{
  if (_module)
    SccPlatform::FreeProviderLibrary(_module);
  _module = nullptr;
  _modulePath.clear();
  _bound = false;
  // Clears the pointers into the freed library. _path is kept, so GetPath still names the last
  // provider.
  _api = {};
}

void MsSccProvider::FindProviderPath() { _path = SccPlatform::FindProviderPath(); }

int32_t MsSccProvider::Bind(EntryLookup lookup, void *context)
{
  // Collected here first, so a lookup that fails halfway never leaves a partly filled table. A
  // failure also drops an earlier binding.
  void *entries[EntryCount];
  for (int32_t i = 0; i < EntryCount; ++i)
  {
    entries[i] = lookup(context, EntryNames[i]);
    if (!entries[i])
    {
      _bound = false;
      _api = {};
      return EntryMissing;
    }
  }
  // The table is the entries in name order (checked above), so it is filled as a whole.
  static_assert(std::is_trivially_copyable_v<SccProviderApi>);
  std::memcpy(&_api, entries, sizeof _api);
  _bound = true;
  return 0;
}

int32_t MsSccProvider::Load(const char *path)
{
  // While bound, the path argument is ignored; changing to another library takes an Unload first.
  if (_bound)
    return 0;
  if (path && *path)
    _path = path;
  else
    FindProviderPath();
  if (_path.empty())
    return NoProvider;
  // A library kept from a refused binding is used again only when it is still the one
  // named.
  if (_module && _modulePath != _path)
    Unload();
  if (!_module)
  {
    if (!IsFullFilePath(_path.c_str()))
      return LibraryNotLoaded;
    _module = SccPlatform::LoadProviderLibrary(_path.c_str());
    if (!_module)
      return LibraryNotLoaded;
    // Noted only after a successful load, for the comparison above in a later Load.
    _modulePath = _path;
  }
  return Bind(&LookupInModule, _module);
}

void MsSccProvider::SetTextOutput(SccTextOutputFn callback) { GTextOutput.store(callback); }

SccTextOutputFn MsSccProvider::GetTextOutput() { return GTextOutput.load(); }
