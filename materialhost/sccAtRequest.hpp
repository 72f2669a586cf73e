#pragma once
// The material editor host's source control: the project opens only when the plug-in first
// asks for something that needs one. Until then the object answers as if everything were
// fine and under control, so that a plug-in that merely looks never makes the provider ask
// the user for a project. Operations that need a project ("opening" ones) ask for it once
// per request until the user picks one; a cancelled choice answers -50 and the next
// request asks again. Nothing here shows anything of its own.

#include "links/scc/msSccProject.hpp"
#include "links/scc/sccFunctions.hpp"

#include <cstdint>
#include <memory>

class SccAtRequest final : public SccFunctions
{
public:
  // What an opening operation answers when no project can be had.
  static constexpr int32_t NoProject = -50;

  // The provider is shared, not owned. activeWindow gives the parent of the provider's
  // dialogs at each call (the thread's active window); null gives none.
  explicit SccAtRequest(MsSccProvider &provider, MsSccProjectBase::WindowCallback activeWindow = nullptr);
  // Deleting the project closes it and ends the provider context.
  ~SccAtRequest() override;
  SccAtRequest(const SccAtRequest &) = delete;
  SccAtRequest &operator=(const SccAtRequest &) = delete;

  // True when a project is open afterwards: an existing one, or one the user picked now
  // through the provider's own choice. A provider that is not loaded gives false.
  bool EnsureProject();
  // The project, null until one was picked.
  SccFunctions *Project() const { return _project.get(); }

  // OpenEx, SelectProject, QueryInfoFiles and Rename keep the "no source control" answers
  // of SccFunctions: the host never passes them on.
  int32_t Open(const char *projectName, const char *localPath, const char *auxPath, const char *user) override;
  int32_t Close() override;
  bool IsOpen() override;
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
  int32_t GetStatus(const char *path) override;
  bool IsControlled(const char *path) override;
  bool IsCheckedOut(const char *path) override;
  bool IsDeleted(const char *path) override;
  const char *GetUserName() override;
  const char *GetProjectName() override;
  const char *GetLocalPath() override;
  const char *GetAuxPath() override;
  // A new SccAtRequest on the same provider; this one asks for its project first, and the
  // new one gets that project's own clone (none when there is none).
  SccFunctions *Clone() override;
  bool IsFolderControlled(const char *path) override;

private:
  // Runs the call on the project after EnsureProject, else answers the default.
  template <class Result, class Call> Result Opening(Result otherwise, Call call);
  // Runs the call on the project when there is one, else answers the default.
  template <class Result, class Call> Result Looking(Result otherwise, Call call);

  MsSccProvider &_provider;
  MsSccProjectBase::WindowCallback _activeWindow;
  std::unique_ptr<SccFunctions> _project;
};
