// One source-control project over the provider library.
#include "links/scc/msSccProject.hpp"

#include "links/scc/sccPlatform.hpp"
#include "platform/fileIo.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies at most size - 1 characters and terminates the result; a null text copies as empty and a
// longer one is cut without notice. With size 4, "abcdef" leaves "abc" and the terminator at index
// 3. The size must be at least 1, because size - 1 would wrap round at 0.
void CopyText(char *target, size_t size, const char *text)
{
  if (!text)
    text = "";
  size_t length = std::strlen(text);
  if (length >= size)
    length = size - 1;
  std::memcpy(target, text, length);
  target[length] = '\0';
}

// The provider takes writable arrays of names; it only reads them.
const char **Names(const char *const *files) { return const_cast<const char **>(files); }
} // namespace

MsSccProjectBase::MsSccProjectBase(MsSccProvider &provider, void *parentWindow)
    : _provider(provider), _parent(parentWindow)
{
}

MsSccProjectBase::~MsSccProjectBase() = default;

// Asked afresh for each provider call, so a callback set later, or one that changes its answer,
// takes effect with the next call.
void *MsSccProjectBase::Window() const
{
  void *window = _windowCallback ? _windowCallback() : nullptr;
  return window ? window : _parent;
}

MsSccProject::MsSccProject(MsSccProvider &provider, void *parentWindow) : MsSccProjectBase(provider, parentWindow)
{
  // Without a loaded provider the object is still built; _initialized stays false and the
  // destructor then skips SccUninitialize.
  if (const SccProviderApi *api = Api())
  {
    std::string caller = Platform::GetExecutablePath();
    // The plain parent is passed, not Window(): no callback can be set before construction ends.
    _initialized = api->SccInitialize(&_context, _parent, caller.c_str(), _providerName, &_capabilities,
                                      _auxPathLabel, &_checkoutCommentLength, &_commentLength) == 0;
    // The provider fills these arrays itself, so the last byte is forced to zero in case it wrote
    // them full.
    _providerName[sizeof _providerName - 1] = '\0';
    _auxPathLabel[sizeof _auxPathLabel - 1] = '\0';
  }
}

MsSccProject::~MsSccProject()
{
  // Closing comes first because SccCloseProject still needs the context that SccUninitialize ends.
  if (_open)
    Close();
  // Only a context that SccInitialize answered with 0 is ended, and only while the provider's
  // table is still bound.
  if (const SccProviderApi *api = Api(); api && _initialized)
    api->SccUninitialize(_context);
}

// Looked up anew by each operation, so after the provider is unloaded a call answers NotLoaded
// instead of jumping through an old pointer.
const SccProviderApi *MsSccProject::Api() const { return _provider.IsLoaded() ? &_provider.Api() : nullptr; }

void MsSccProject::TerminateTexts()
{
  // The buffers are handed over without their sizes. A shorter text keeps its own terminator; only
  // one that fills the array loses its last character.
  _user[sizeof _user - 1] = '\0';
  _project[sizeof _project - 1] = '\0';
  _auxPath[sizeof _auxPath - 1] = '\0';
  _localPath[sizeof _localPath - 1] = '\0';
}

void MsSccProject::StoreTexts(const char *projectName, const char *localPath, const char *auxPath, const char *user)
{
  // Only a null user is replaced; an empty one stays empty. A temporary string made here lives
  // until the end of the statement, so its characters stay valid during the copy.
  CopyText(_user, sizeof _user, user ? user : SccPlatform::UserName().c_str());
  CopyText(_project, sizeof _project, projectName);
  CopyText(_localPath, sizeof _localPath, localPath);
  CopyText(_auxPath, sizeof _auxPath, auxPath);
}

int32_t MsSccProject::OpenStored()
{
  const SccProviderApi *api = Api();
  if (!api)
    return NotLoaded;
  // The four texts go out as the member buffers themselves, so what the provider writes there
  // becomes the stored text. They are terminated before the code is looked at, as a failing call
  // may have written too.
  int32_t code = api->SccOpenProject(_context, Window(), _user, _project, _localPath, _auxPath, "",
                                     MsSccProvider::GetTextOutput(), 0);
  TerminateTexts();
  // Any other code, a positive one such as 2 for a cancel included, leaves the flag as it was.
  if (code == 0)
    _open = true;
  return code;
}

int32_t MsSccProject::Open(const char *projectName, const char *localPath, const char *auxPath, const char *user)
{
  // The old project is closed before its texts are overwritten.
  if (_open)
    Close();
  StoreTexts(projectName, localPath, auxPath, user);
  return OpenStored();
}

int32_t MsSccProject::Close()
{
  if (!_open)
    return -2;
  const SccProviderApi *api = Api();
  if (!api)
    return NotLoaded;
  int32_t code = api->SccCloseProject(_context);
  // When the provider refuses to close, the flag stays set, so IsOpen still answers true and a
  // later Close asks again.
  if (code == 0)
    _open = false;
  return code;
}

int32_t MsSccProject::Select(const char *projectName, const char *localPath, const char *auxPath, const char *user,
                             bool allowNew)
{
  if (_open)
    Close();
  const SccProviderApi *api = Api();
  if (!api)
    return NotLoaded;
  // The presets go into the same buffers that the picker edits in place, which is how OpenStored
  // later opens the choice without being given it.
  StoreTexts(projectName, localPath, auxPath, user);
  // Tells the provider whether a new project may be made; what it writes back is not used.
  int32_t isNew = allowNew ? 1 : 0;
  int32_t code = api->SccGetProjPath(_context, Window(), _user, _project, _localPath, _auxPath, 1, &isNew);
  TerminateTexts();
  // After a cancel (2) the project that was open before is not opened again, and its texts have
  // already been replaced by the presets.
  if (code != 0)
    return code;
  // A chosen project that does not open is no success: the caller would go on with a
  // closed project and store its texts as the one to use.
  return OpenStored();
}

bool MsSccProject::SelectProject(const char *projectName, const char *localPath, const char *auxPath,
                                 const char *user)
{
  // Every nonzero code turns into true: a cancel (2), an error from the opening, or NotLoaded
  // (-100).
  return Select(projectName, localPath, auxPath, user, true) != 0;
}

// The nulls become empty texts, except the user, which becomes the Windows user name.
int32_t MsSccProject::SelectProjectDefault() { return Select(nullptr, nullptr, nullptr, nullptr, false); }

int32_t MsSccProject::SelectProjectEx(const char *projectName, const char *localPath, const char *auxPath,
                                      const char *user)
{
  return Select(projectName, localPath, auxPath, user, false);
}

int32_t MsSccProject::GetFiles(const char *const *files, int32_t count)
{
  const SccProviderApi *api = Api();
  return api ? api->SccGet(_context, Window(), count, Names(files), 0, nullptr) : NotLoaded;
}

// The address of the parameter serves as a list of one name, valid until the call returns; the
// other single-file methods do the same.
int32_t MsSccProject::GetFile(const char *path) { return GetFiles(&path, 1); }

int32_t MsSccProject::GetFolder(const char *path, bool recursive)
{
  const SccProviderApi *api = Api();
  // The recursive flag is added to the folder flag and does not replace it: the one name passed is
  // a folder in both cases.
  int32_t options = recursive ? SccGetFolder | SccGetRecursive : SccGetFolder;
  return api ? api->SccGet(_context, Window(), 1, &path, options, nullptr) : NotLoaded;
}

int32_t MsSccProject::CheckOutFiles(const char *const *files, int32_t count, const char *comment)
{
  const SccProviderApi *api = Api();
  // A null comment goes out as an empty text, here and in the check-in, add and remove calls.
  return api ? api->SccCheckout(_context, Window(), count, Names(files), comment ? comment : "", 0, nullptr)
             : NotLoaded;
}

int32_t MsSccProject::CheckOut(const char *path, const char *comment) { return CheckOutFiles(&path, 1, comment); }

int32_t MsSccProject::CheckInFiles(const char *const *files, int32_t count, const char *comment)
{
  const SccProviderApi *api = Api();
  return api ? api->SccCheckin(_context, Window(), count, Names(files), comment ? comment : "", 0, nullptr)
             : NotLoaded;
}

int32_t MsSccProject::CheckIn(const char *path, const char *comment) { return CheckInFiles(&path, 1, comment); }

int32_t MsSccProject::UndoCheckOutFiles(const char *const *files, int32_t count)
{
  const SccProviderApi *api = Api();
  return api ? api->SccUncheckout(_context, Window(), count, Names(files), 0, nullptr) : NotLoaded;
}

int32_t MsSccProject::UndoCheckOut(const char *path) { return UndoCheckOutFiles(&path, 1); }

int32_t MsSccProject::AddFiles(const char *const *files, int32_t count, const char *comment)
{
  const SccProviderApi *api = Api();
  if (!api)
    return NotLoaded;
  // One option word per file, all zero.
  std::vector<int32_t> options(size_t(count > 0 ? count : 1), 0);
  // The vector has at least one element, so options.data() points at real storage even for a count
  // of 0.
  return api->SccAdd(_context, Window(), count, Names(files), comment ? comment : "", options.data(), nullptr);
}

int32_t MsSccProject::Add(const char *path, const char *comment) { return AddFiles(&path, 1, comment); }

int32_t MsSccProject::RemoveFiles(const char *const *files, int32_t count, const char *comment)
{
  const SccProviderApi *api = Api();
  return api ? api->SccRemove(_context, Window(), count, Names(files), comment ? comment : "", 0, nullptr)
             : NotLoaded;
}

int32_t MsSccProject::Remove(const char *path, const char *comment) { return RemoveFiles(&path, 1, comment); }

int32_t MsSccProject::Diff(const char *path)
{
  const SccProviderApi *api = Api();
  return api ? api->SccDiff(_context, Window(), path, 0, nullptr) : NotLoaded;
}

int32_t MsSccProject::HistoryFiles(const char *const *files, int32_t count)
{
  const SccProviderApi *api = Api();
  return api ? api->SccHistory(_context, Window(), count, Names(files), 0, nullptr) : NotLoaded;
}

int32_t MsSccProject::History(const char *path) { return HistoryFiles(&path, 1); }

int32_t MsSccProject::Properties(const char *path)
{
  const SccProviderApi *api = Api();
  return api ? api->SccProperties(_context, Window(), path) : NotLoaded;
}

// The status array must have room for count words. It is left untouched when the provider is not
// loaded, so callers must look at the code first. No window is passed to this query.
int32_t MsSccProject::QueryInfoFiles(const char *const *files, int32_t count, int32_t *status)
{
  const SccProviderApi *api = Api();
  return api ? api->SccQueryInfo(_context, count, Names(files), status) : NotLoaded;
}

int32_t MsSccProject::GetStatus(const char *path)
{
  // Starts as unknown, so a provider that answers 0 without writing the word still gives -1.
  int32_t status = -1;
  // A failed query tells nothing about the file.
  if (QueryInfoFiles(&path, 1, &status) != 0)
    return -1;
  return status;
}

// An unknown status of -1 has all bits set, so a plain mask would call the file controlled;
// SccStatusHas answers false for it. Each of these three tests queries the provider again, as
// nothing is cached.
bool MsSccProject::IsControlled(const char *path) { return SccStatusHas(GetStatus(path), SccStatusControlled); }

bool MsSccProject::IsCheckedOut(const char *path) { return SccStatusHas(GetStatus(path), SccStatusOutByUser); }

bool MsSccProject::IsDeleted(const char *path) { return SccStatusHas(GetStatus(path), SccStatusDeleted); }

bool MsSccProject::IsFolderControlled(const char *path)
{
  const SccProviderApi *api = Api();
  int32_t status = -1;
  // A provider that is not loaded and a failed query both read as not controlled.
  if (!api || api->SccDirQueryInfo(_context, 1, &path, &status) != 0)
    return false;
  return SccStatusHas(status, SccStatusControlled);
}

bool MsSccProject::Rename(const char *oldPath, const char *newPath)
{
  const SccProviderApi *api = Api();
  // Only 0 counts as renamed; the provider's code itself is not passed on.
  return api && api->SccRename(_context, Window(), oldPath, newPath) == 0;
}

SccFunctions *MsSccProject::Clone()
{
  // The copy gets a provider context of its own, and the window valid now becomes its fixed
  // parent. The callback follows separately, since the constructor does not take one.
  auto *copy = new MsSccProject(_provider, Window());
  copy->_windowCallback = _windowCallback;
  // A closed project gives a closed copy, without the stored texts. An open one is opened again
  // from its texts, and any code but 0 gives up the copy.
  if (_open && copy->Open(_project, _localPath, _auxPath, _user) != 0)
  {
    // The destructor also ends the context the copy has just made.
    delete copy;
    return nullptr;
  }
  return copy;
}
