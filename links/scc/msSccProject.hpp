#pragma once
// One project of the source-control provider: the provider's context (SccInitialize at
// construction, SccUninitialize at destruction), the open project's texts and the
// window the provider's dialogs belong to. MsSccProject implements the editor's
// interface (SccFunctions) over it: every call passes the context and the window first,
// then the file count and list, then the comment where the call takes one, and zero for
// the remaining options; the provider's code comes back unchanged.

#include "links/scc/msSccProvider.hpp"
#include "links/scc/sccFunctions.hpp"

#include <cstdint>

class MsSccProjectBase
{
public:
  // Gives the window for the provider's dialogs; when it gives null the parent window is
  // used.
  using WindowCallback = void *(*)();

  MsSccProjectBase(MsSccProvider &provider, void *parentWindow);
  virtual ~MsSccProjectBase();
  MsSccProjectBase(const MsSccProjectBase &) = delete;
  MsSccProjectBase &operator=(const MsSccProjectBase &) = delete;

  virtual bool IsValid() { return true; }

  void SetWindowCallback(WindowCallback callback) { _windowCallback = callback; }
  WindowCallback GetWindowCallback() const { return _windowCallback; }
  void *GetParentWindow() const { return _parent; }
  // What SccInitialize reported about the provider.
  const char *GetProviderName() const { return _providerName; }

protected:
  // The window of the next provider call.
  void *Window() const;

  MsSccProvider &_provider;
  void *_context = nullptr;
  bool _initialized = false;
  void *_parent;
  char _user[SccUserLength] = {};
  char _project[SccPathLength] = {};
  char _auxPath[SccPathLength] = {};
  char _localPath[SccPathLength] = {};
  bool _open = false;
  WindowCallback _windowCallback = nullptr;
  char _providerName[SccProviderNameLength] = {};
  char _auxPathLabel[SccAuxLabelLength] = {};
  int32_t _capabilities = 0;
  int32_t _checkoutCommentLength = 0;
  int32_t _commentLength = 0;
};

class MsSccProject : public SccFunctions, public MsSccProjectBase
{
public:
  // The code every call gives while the provider is not loaded (a project made before
  // the provider, or after it was unloaded).
  static constexpr int32_t NotLoaded = MsSccProvider::NoProvider;

  // Initialises a provider context with the editor's own program path as caller name.
  MsSccProject(MsSccProvider &provider, void *parentWindow);
  // Closes an open project, then ends the provider context.
  ~MsSccProject() override;

  // A null user takes the Windows user name; a null project or auxiliary path is empty.
  int32_t Open(const char *projectName, const char *localPath, const char *auxPath, const char *user) override;
  int32_t Close() override;
  bool IsOpen() override { return _open; }
  bool SelectProject(const char *projectName, const char *localPath, const char *auxPath, const char *user) override;
  int32_t SelectProjectDefault() override;
  int32_t SelectProjectEx(const char *projectName, const char *localPath, const char *auxPath,
                          const char *user) override;
  int32_t GetFiles(const char *const *files, int32_t count) override;
  int32_t GetFile(const char *path) override;
  int32_t GetFolder(const char *path, bool recursive) override;
  int32_t CheckOutFiles(const char *const *files, int32_t count, const char *comment) override;
  int32_t CheckOut(const char *path, const char *comment) override;
  int32_t CheckInFiles(const char *const *files, int32_t count, const char *comment) override;
  int32_t CheckIn(const char *path, const char *comment) override;
  int32_t UndoCheckOutFiles(const char *const *files, int32_t count) override;
  int32_t UndoCheckOut(const char *path) override;
  int32_t AddFiles(const char *const *files, int32_t count, const char *comment) override;
  int32_t Add(const char *path, const char *comment) override;
  int32_t RemoveFiles(const char *const *files, int32_t count, const char *comment) override;
  int32_t Remove(const char *path, const char *comment) override;
  int32_t Diff(const char *path) override;
  int32_t HistoryFiles(const char *const *files, int32_t count) override;
  int32_t History(const char *path) override;
  int32_t Properties(const char *path) override;
  int32_t QueryInfoFiles(const char *const *files, int32_t count, int32_t *status) override;
  int32_t GetStatus(const char *path) override;
  bool IsControlled(const char *path) override;
  bool IsCheckedOut(const char *path) override;
  bool IsDeleted(const char *path) override;
  const char *GetUserName() override { return _user; }
  const char *GetProjectName() override { return _project; }
  const char *GetLocalPath() override { return _localPath; }
  const char *GetAuxPath() override { return _auxPath; }
  SccFunctions *Clone() override;
  bool IsFolderControlled(const char *path) override;
  bool Rename(const char *oldPath, const char *newPath) override;

private:
  // The provider's table, null while it is not loaded.
  const SccProviderApi *Api() const;
  void StoreTexts(const char *projectName, const char *localPath, const char *auxPath, const char *user);
  // SccOpenProject with the stored texts; sets the open flag on 0.
  int32_t OpenStored();
  // The picker from the stored texts, then the choice opened.
  int32_t Select(const char *projectName, const char *localPath, const char *auxPath, const char *user,
                 bool allowNew);
  // Terminates the text buffers after the provider wrote into them.
  void TerminateTexts();
};
