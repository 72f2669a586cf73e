// The host's source control, opening its project at the first request that needs one.
#include "materialhost/sccAtRequest.hpp"

// Forwards source control calls to the project in _project, which starts null and is set by
// EnsureProject. Operations go through Opening, which may make the user choose a project first;
// state queries go through Looking, which never does. Each call names the answer to give when
// there is no project. Once a project is stored it stays until this object is destroyed, so later
// calls go straight to it.
SccAtRequest::SccAtRequest(MsSccProvider &provider, MsSccProjectBase::WindowCallback activeWindow)
    : _provider(provider), _activeWindow(activeWindow)
{
}

SccAtRequest::~SccAtRequest() = default;

bool SccAtRequest::EnsureProject()
{
  if (_project)
    return true;
  if (!_provider.IsLoaded())
    return false;
  auto project = std::make_unique<MsSccProject>(_provider, nullptr);
  // The callback has to be in place before the choice below, whose dialog already needs a parent
  // window.
  project->SetWindowCallback(_activeWindow);
  // Only 0 counts as a picked project. On any other code the local project is destroyed on return
  // and _project stays null, so the next opening request asks again.
  if (project->SelectProjectDefault() != 0)
    return false;
  // Stored only after the choice succeeded, because Opening and Looking take a non-null _project
  // as ready for use.
  _project = std::move(project);
  return true;
}

template <class Result, class Call> Result SccAtRequest::Opening(Result otherwise, Call call)
{
  // After a cancelled choice the call is never run: CheckOut, for example, hands in NoProject and
  // returns -50.
  return EnsureProject() ? call(*_project) : otherwise;
}

template <class Result, class Call> Result SccAtRequest::Looking(Result otherwise, Call call)
{
  return _project ? call(*_project) : otherwise;
}

int32_t SccAtRequest::Open(const char *projectName, const char *localPath, const char *auxPath, const char *user)
{
  // The names given here play no part in the choice EnsureProject may offer; they reach the
  // project afterwards. Capturing by reference works because the lambda runs before this method
  // returns.
  return Opening(NoProject, [&](SccFunctions &p) { return p.Open(projectName, localPath, auxPath, user); });
}

int32_t SccAtRequest::Close()
{
  // With no project yet, one is chosen and opened and then closed. _project stays set after a
  // close, so IsOpen then gives the project's own answer instead of its default.
  return Opening(0, [](SccFunctions &p) { return p.Close(); });
}

bool SccAtRequest::IsOpen()
{
  return Looking(true, [](SccFunctions &p) { return p.IsOpen(); });
}

int32_t SccAtRequest::SelectProjectDefault()
{
  // A cancelled choice answers 0 here, not NoProject.
  return Opening(0, [](SccFunctions &p) { return p.SelectProjectDefault(); });
}

int32_t SccAtRequest::SelectProjectEx(const char *projectName, const char *localPath, const char *auxPath,
                                      const char *user)
{
  return Opening(NoProject,
                 [&](SccFunctions &p) { return p.SelectProjectEx(projectName, localPath, auxPath, user); });
}

int32_t SccAtRequest::GetFiles(const char *const *files, int32_t count)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.GetFiles(files, count); });
}

int32_t SccAtRequest::GetFile(const char *path)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.GetFile(path); });
}

int32_t SccAtRequest::GetFolder(const char *path, bool recursive)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.GetFolder(path, recursive); });
}

int32_t SccAtRequest::CheckOutFiles(const char *const *files, int32_t count, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.CheckOutFiles(files, count, comment); });
}

int32_t SccAtRequest::CheckOut(const char *path, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.CheckOut(path, comment); });
}

int32_t SccAtRequest::CheckInFiles(const char *const *files, int32_t count, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.CheckInFiles(files, count, comment); });
}

int32_t SccAtRequest::CheckIn(const char *path, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.CheckIn(path, comment); });
}

int32_t SccAtRequest::UndoCheckOutFiles(const char *const *files, int32_t count)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.UndoCheckOutFiles(files, count); });
}

int32_t SccAtRequest::UndoCheckOut(const char *path)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.UndoCheckOut(path); });
}

int32_t SccAtRequest::AddFiles(const char *const *files, int32_t count, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.AddFiles(files, count, comment); });
}

int32_t SccAtRequest::Add(const char *path, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.Add(path, comment); });
}

int32_t SccAtRequest::RemoveFiles(const char *const *files, int32_t count, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.RemoveFiles(files, count, comment); });
}

int32_t SccAtRequest::Remove(const char *path, const char *comment)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.Remove(path, comment); });
}

int32_t SccAtRequest::Diff(const char *path)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.Diff(path); });
}

int32_t SccAtRequest::HistoryFiles(const char *const *files, int32_t count)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.HistoryFiles(files, count); });
}

int32_t SccAtRequest::History(const char *path)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.History(path); });
}

int32_t SccAtRequest::Properties(const char *path)
{
  return Opening(NoProject, [&](SccFunctions &p) { return p.Properties(path); });
}

int32_t SccAtRequest::GetStatus(const char *path)
{
  return Looking(-1, [&](SccFunctions &p) { return p.GetStatus(path); });
}

bool SccAtRequest::IsControlled(const char *path)
{
  // True without a project, while IsFolderControlled says false and GetStatus says -1. The
  // defaults are set separately, so one cannot be worked out from another.
  return Looking(true, [&](SccFunctions &p) { return p.IsControlled(path); });
}

bool SccAtRequest::IsCheckedOut(const char *path)
{
  return Looking(false, [&](SccFunctions &p) { return p.IsCheckedOut(path); });
}

bool SccAtRequest::IsDeleted(const char *path)
{
  return Looking(false, [&](SccFunctions &p) { return p.IsDeleted(path); });
}

const char *SccAtRequest::GetUserName()
{
  // The literal decays to const char *, which makes Result the getter's own return type. Before a
  // project exists the caller gets an empty string, not null.
  return Looking("", [](SccFunctions &p) { return p.GetUserName(); });
}

const char *SccAtRequest::GetProjectName()
{
  return Looking("", [](SccFunctions &p) { return p.GetProjectName(); });
}

const char *SccAtRequest::GetLocalPath()
{
  return Looking("", [](SccFunctions &p) { return p.GetLocalPath(); });
}

const char *SccAtRequest::GetAuxPath()
{
  return Looking("", [](SccFunctions &p) { return p.GetAuxPath(); });
}

SccFunctions *SccAtRequest::Clone()
{
  // Created before the project is asked for, so the caller gets an object even after a cancelled
  // choice. The caller owns it.
  auto *copy = new SccAtRequest(_provider, _activeWindow);
  // The copy takes ownership of a separate project and does not share this one's. Without a
  // project it keeps null and asks for itself at its first opening request.
  if (EnsureProject())
    copy->_project.reset(_project->Clone());
  return copy;
}

bool SccAtRequest::IsFolderControlled(const char *path)
{
  return Looking(false, [&](SccFunctions &p) { return p.IsFolderControlled(path); });
}
