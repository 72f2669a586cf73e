// The read-only guard's decisions: before, around and after its warning.
#include "links/rocheck/roCheck.hpp"

#include "links/scc/sccFunctions.hpp"

namespace
{
// One slot for each thread, so guards on different threads do not see each other's project. It
// carries the project to the dialog, as RunDialog has no parameter for it.
thread_local SccFunctions *TProject = nullptr;

// Gives the slot back however the dialog ends: cleared, or the outer guard's project
// when a guard's dialog opened another guard's dialog.
class ThreadProject
{
public:
  explicit ThreadProject(SccFunctions *project) : _outer(TProject) { TProject = project; }
  ~ThreadProject() { TProject = _outer; }
  ThreadProject(const ThreadProject &) = delete;
  ThreadProject &operator=(const ThreadProject &) = delete;

private:
  SccFunctions *_outer;
};
} // namespace

SccFunctions *RoCheckThreadProject() { return TProject; }

int32_t RoCheckResultOf(int32_t flags, RoDialogEnd end, bool changed, bool existsAfter, bool writableAfter)
{
  switch (end)
  {
  case RoDialogEnd::Failed:
    return RoCheckStillReadOnly;
  case RoDialogEnd::Accepted:
    // An accepted warning is judged by the flags and the change alone; whether the file is
    // writable now is not looked at.
    if (!(flags & RoCheckGetLatest))
      return RoCheckSaveAs;
    return changed ? RoCheckGetLatestChanged : RoCheckGetLatestSame;
  case RoDialogEnd::Closed:
  default:
    // A file that has gone no longer stands in the way, so it counts like a writable one.
    if (!existsAfter || writableAfter)
      return changed ? RoCheckChangedWritable : RoCheckGoOn;
    return RoCheckStillReadOnly;
  }
}

RoCheckButtons RoCheckButtonsFor(int32_t flags, SccFunctions *project, const char *path)
{
  bool controlled = project && project->IsOpen() && project->IsControlled(path);
  RoCheckButtons buttons{};
  buttons.saveAsIsGetLatest = (flags & RoCheckGetLatest) != 0;
  // With flags 5 the button reads "Get Latest" (4) but stays disabled (1), even for a controlled
  // file.
  buttons.saveAs = !(flags & RoCheckNoSaveAs) && (!buttons.saveAsIsGetLatest || controlled);
  buttons.explore = !(flags & RoCheckNoExplore);
  buttons.checkOut = controlled;
  return buttons;
}

int32_t RoCheckOutFile(SccFunctions *project, const char *path)
{
  if (!project)
    return -1;
  // The latest version comes first; if that fails, nothing is checked out.
  int32_t code = project->GetFile(path);
  if (code != 0)
    return code;
  return project->CheckOut(path, nullptr);
}

int32_t ROCheckCore::Check(const char *path, int32_t flags)
{
  // Existence is asked first, as a missing file cannot be written either but needs no warning.
  if (!path || !_files->Exists(path) || _files->CanWrite(path))
    return RoCheckGoOn;
  uint64_t before = _files->WriteTime(path);
  RoDialogEnd end;
  {
    ThreadProject slot(_project);
    end = RunDialog(path, flags);
  }
  uint64_t after = _files->WriteTime(path);
  // Without flag 8 a newer file still counts as unchanged.
  bool changed = (flags & RoCheckCompareTime) && before != after;
  bool exists = _files->Exists(path);
  return RoCheckResultOf(flags, end, changed, exists, exists && _files->CanWrite(path));
}
